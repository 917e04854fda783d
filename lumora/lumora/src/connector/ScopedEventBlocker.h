#ifndef Lumora_Connector_ScopedEventBlocker_INCLUDED
#define Lumora_Connector_ScopedEventBlocker_INCLUDED

namespace lumora {
namespace connector {

class Connector;

/// Holds back a connector's "properties changed" event (12) for a batch of
/// property writes and raises it once at the end. Nested blockers raise a
/// single event when the outermost one ends. Use on one thread; the
/// connector must outlive the blocker.
class ScopedEventBlocker
{
public:
    explicit ScopedEventBlocker(Connector& connector);
    ~ScopedEventBlocker();

    ScopedEventBlocker(const ScopedEventBlocker&) = delete;
    ScopedEventBlocker& operator=(const ScopedEventBlocker&) = delete;

private:
    Connector& _connector;
    bool _wasOff;
};

} // namespace connector
} // namespace lumora

#endif
