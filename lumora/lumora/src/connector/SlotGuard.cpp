#include "connector/SlotGuard.h"

#include <algorithm>
#include <vector>

namespace lumora {
namespace connector {

namespace {

// The guards whose slots the current thread runs (slots may raise further
// signals), so that a slot which destroys its own owner does not wait for
// itself.
thread_local std::vector<const void*> tInside;

} // namespace

SlotGuard::Inside::Inside(const State* state)
{
    tInside.push_back(state);
}

SlotGuard::Inside::~Inside()
{
    tInside.pop_back();
}

bool SlotGuard::isInside(const State* state)
{
    return std::find(tInside.begin(), tInside.end(), state) != tInside.end();
}

SlotGuard::SlotGuard() :
    _state(std::make_shared<State>())
{
    std::shared_ptr<State> state = _state;
    // The last copy of the token goes when the last running call returns.
    _token = std::shared_ptr<int>(new int(0), [state](int* token) {
        delete token;
        std::lock_guard<std::mutex> lock(state->mutex);
        state->done = true;
        state->released.notify_all();
    });
}

SlotGuard::~SlotGuard()
{
    close();
}

void SlotGuard::close()
{
    {
        std::lock_guard<std::mutex> lock(_tokenMutex);
        _token.reset();
    }
    if (isInside(_state.get()))
        return;
    std::unique_lock<std::mutex> lock(_state->mutex);
    _state->released.wait(lock, [this] { return _state->done; });
}

} // namespace connector
} // namespace lumora
