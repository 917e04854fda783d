#ifndef Lumora_Knx_GreedyFormatter_INCLUDED
#define Lumora_Knx_GreedyFormatter_INCLUDED

#include "knx/AbstractFormatter.h"

#include <vector>

namespace lumora {
namespace knx {

/// Raw bytes: read takes all remaining bytes, or at most maxLength when
/// maxLength is 0 or more; write writes data.
class GreedyFormatter : public AbstractFormatter
{
public:
    int size() const override;
    bool isValid() const override;
    int read(const Buffer& buffer) override;
    int write(Buffer& buffer) override;

    std::vector<uint8_t> data;
    /// -1: no limit.
    int maxLength = -1;
};

/// A greedy formatter of at most N bytes (N again after reset).
template <int N>
class DelimitedGreedyFormatter : public GreedyFormatter
{
public:
    DelimitedGreedyFormatter() { maxLength = N; }
    void reset() override
    {
        GreedyFormatter::reset();
        maxLength = N;
    }
};

} // namespace knx
} // namespace lumora

#endif
