#ifndef Lumora_Connector_SlotGuard_INCLUDED
#define Lumora_Connector_SlotGuard_INCLUDED

#include <boost/signals2/signal.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace lumora {
namespace connector {

/// Keeps an object's slots from running into its destruction. A connector
/// raises its signals on its notification thread, so a slot bound to another
/// object (a member function through this) can still be running when that
/// object's destructor starts; disconnecting alone does not wait for it.
///
/// Connect every such slot through connect(): the signal then holds the
/// guard's token for the whole of each call and skips the slot once the
/// token is gone. close(), the first statement of the owner's destructor
/// (before any member it reads goes), releases the token and waits until the
/// calls already running have returned; a call that destroys its own owner
/// does not wait for itself. Thread-safe; close() more than once is harmless.
class SlotGuard
{
public:
    SlotGuard();
    /// Closes the guard.
    ~SlotGuard();

    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;

    /// Connects function to signal, guarded; the connection is returned as
    /// boost gives it (keep it in a scoped_connection). After close() the
    /// slot is connected but never called.
    template <class Signal, class Function>
    boost::signals2::connection connect(Signal& signal, Function function);

    /// Releases the token and waits for running calls (except one on the
    /// calling thread). Returns at once when already closed.
    void close();

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable released;
        bool done = false;
    };

    /// Marks the calling thread as inside a call of this guard's slots.
    class Inside
    {
    public:
        explicit Inside(const State* state);
        ~Inside();
    };

    static bool isInside(const State* state);

    std::shared_ptr<State> _state;
    std::mutex _tokenMutex;
    std::shared_ptr<int> _token;  // owned; the signal locks copies during calls
};

// inlines

template <class Signal, class Function>
boost::signals2::connection SlotGuard::connect(Signal& signal, Function function)
{
    std::shared_ptr<int> token;
    {
        std::lock_guard<std::mutex> lock(_tokenMutex);
        token = _token;
    }
    const State* state = _state.get();
    typename Signal::slot_type slot([state, function](auto&&... arguments) {
        Inside inside(state);
        function(std::forward<decltype(arguments)>(arguments)...);
    });
    if (!token)
        return boost::signals2::connection();
    slot.track_foreign(std::weak_ptr<int>(token));
    return signal.connect(slot);
}

} // namespace connector
} // namespace lumora

#endif
