#include "Framework/tavi/server/TaviEventThread.h"

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviThreadName.h"
#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/zg/support/LockOrder.h"

#include <atomic>
#include <mutex>

namespace tavi {
namespace impl {

namespace {

constexpr auto kStopPollStep = std::chrono::milliseconds(1);

thread_local bool servingConnections = false;

}  // namespace

bool TaviEventThread::isServingConnections()
{
    return servingConnections;
}

TaviEventThread::ServingScope::ServingScope() : previous_(servingConnections)
{
    servingConnections = true;
}

TaviEventThread::ServingScope::~ServingScope()
{
    servingConnections = previous_;
}

TaviProcessEventsInterface::~TaviProcessEventsInterface() = default;

struct TaviEventThread::State
{
    State(TaviProcessEventsInterface* t, std::string const& loggerName) : target(t), logger(loggerName) {}

    TaviProcessEventsInterface* target;
    std::atomic<bool> stopRequested{false};
    /// Set when the thread object went away on the event thread: the target
    /// is no longer called.
    std::atomic<bool> released{false};
    q0lyn::TaviLogger logger;
    bool started = false;
    bool finished = false;
    /// Held while the target is called on the stop's thread and at the
    /// start: nothing that waits for another thread may be done there.
    zg::OrderedMutex mutex{"TaviEventThread", zg::LockRank::TaviEventThread};
    zg::OrderedCondition condition;
};

TaviEventThread::TaviEventThread(TaviProcessEventsInterface* target, std::string const& loggerName)
    : state_(std::make_shared<State>(target, loggerName))
{
    // The id is stored before the thread can compare against it.
    std::unique_lock<zg::OrderedMutex> lock(state_->mutex);
    thread_ = std::thread(&TaviEventThread::run, state_);
    threadId_ = thread_.get_id();
}

TaviEventThread::~TaviEventThread()
{
    if (isEventThread()) {
        state_->stopRequested.exchange(true);
        state_->released.store(true);
        thread_.detach();
        return;
    }
    requestStop();
    if (thread_.joinable()) {
        zg::ThreadWait waiting(msg::kWaitForServerThread);
        thread_.join();
    }
}

void TaviEventThread::requestStop()
{
    State& state = *state_;
    {
        zg::ThreadWait waiting(msg::kWaitForEventThreadStart);
        std::unique_lock<zg::OrderedMutex> lock(state.mutex);
        state.condition.wait(lock, [&state] { return state.started; });
    }
    std::lock_guard<zg::OrderedMutex> lock(state.mutex);
    state.target->onBeforeWait();
    state.stopRequested.exchange(true);
    state.target->stopWaitForEvent();
    state.target->onAfterWait();
}

bool TaviEventThread::isFinished()
{
    std::lock_guard<zg::OrderedMutex> lock(state_->mutex);
    return state_->finished;
}

void TaviEventThread::stop(q0lyn::TaviConnectionInterface* connection, std::function<void()> const& release)
{
    requestStop();
    auto const grace = std::chrono::steady_clock::now() + kStopGrace;
    bool released = false;
    waitDelivering(connection, [&] {
        if (isFinished())
            return true;
        if (!released && std::chrono::steady_clock::now() >= grace) {
            released = true;
            if (release)
                release();
        }
        return false;
    });
}

void TaviEventThread::waitDelivering(q0lyn::TaviConnectionInterface* connection, std::function<bool()> const& done)
{
    waitDelivering(connection, done, std::chrono::milliseconds::max());
}

bool TaviEventThread::waitDelivering(q0lyn::TaviConnectionInterface* connection, std::function<bool()> const& done,
                                     std::chrono::milliseconds bound)
{
    zg::ThreadWait waiting(msg::kWaitForServerThread);
    auto const start = std::chrono::steady_clock::now();
    bool ownQueue = connection != nullptr;
    while (!done()) {
        // In milliseconds: the unbounded wait's bound does not fit nanoseconds.
        if (std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start) >= bound)
            return false;
        if (ownQueue &&
            connection->processAsyncMessages(false) == q0lyn::E_current_thread_does_not_have_a_message_queue)
            ownQueue = false;
        std::this_thread::sleep_for(kStopPollStep);
    }
    return true;
}

void TaviEventThread::run(std::shared_ptr<State> const& state)
{
    ServingScope serving;
    q0lyn::setThreadName(msg::kEventThreadName);
    {
        std::lock_guard<zg::OrderedMutex> lock(state->mutex);
        state->started = true;
        state->target->onThreadStarted();
    }
    state->condition.notify_all();
    TaviProcessEventsInterface* target = state->target;
    target->onBeforeWait();
    while (!state->stopRequested.load()) {
        target->waitForEvent();
        target->onAfterWait();
        target->processEvents();
        if (state->released.load())
            break;
        target->onBeforeWait();
    }
    if (!state->released.load())
        target->onAfterWait();
    std::lock_guard<zg::OrderedMutex> lock(state->mutex);
    state->finished = true;
}

}  // namespace impl
}  // namespace tavi
