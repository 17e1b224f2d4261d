/*
 * Carries work from an originating thread to the simulation thread and settles which of the two
 * deletes the event. For waitable events, execute, cancel and wait each decide under the mutex,
 * through the shared state; whichever side finds the other finished with the event deletes it.
 * Events that are not waitable skip the mutex and delete themselves.
 */
#include "Framework/zg/support/AsyncEvent.h"

#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/Messages.h"
#include "Framework/zg/support/Runnable.h"

namespace zg {

AsyncEvent::~AsyncEvent() = default;

}  // namespace zg

ZGAsyncEvent::ZGAsyncEvent(bool waitable) : waitable_(waitable), state_(Pending), lock_(nullptr), done_(nullptr)
{
    os_mutex_create(&lock_);
    os_event_create(&done_, false, false);
}

ZGAsyncEvent::~ZGAsyncEvent()
{
    os_close_handle(done_);
    os_mutex_destroy(lock_);
}

bool ZGAsyncEvent::execute()
{
    if (!waitable_) {
        bool result = false;
        if (state_ == Pending) {
            result = run();
            state_ = Executed;
        }
        // The result sits in a local because no member may be read after this.
        delete this;
        return result;
    }
    os_mutex_lock(lock_);
    if (state_ == Abandoned) {
        os_mutex_unlock(lock_);
        delete this;
        return false;
    }
    bool const result = run();
    state_ = Executed;
    os_event_set(done_);
    // From here on the originator may delete the event.
    os_mutex_unlock(lock_);
    return result;
}

void ZGAsyncEvent::cancel()
{
    if (!waitable_) {
        delete this;
        return;
    }
    os_mutex_lock(lock_);
    if (state_ == Abandoned) {
        os_mutex_unlock(lock_);
        delete this;
        return;
    }
    state_ = Cancelled;
    os_event_set(done_);
    os_mutex_unlock(lock_);
}

bool ZGAsyncEvent::wait(std::int32_t milliseconds)
{
    if (!waitable_)
        return false;
    bool signalled = false;
    zg::ThreadWait waiting(zg::msg::kWaitForQueuedEvent);
    if (milliseconds > 0)
        signalled = !os_event_wait(done_, static_cast<unsigned>(milliseconds));
    else if (milliseconds == 0)
        signalled = !os_event_wait_forever(done_);
    // Needed even when signalled: execute and cancel set done_ while still holding the mutex,
    // which the destructor destroys. With wait(-1) on a pending event, state_ becomes Abandoned
    // and a later execute deletes it without calling run.
    os_mutex_lock(lock_);
    // Completion may have raced with the time limit: the state tells.
    if (signalled || state_ == Executed || state_ == Cancelled) {
        os_mutex_unlock(lock_);
        delete this;
        return false;
    }
    state_ = Abandoned;
    os_mutex_unlock(lock_);
    return true;
}

ZGRunnableVOKAEvent::ZGRunnableVOKAEvent(zg::Runnable* runnable) : ZGAsyncEvent(true), runnable_(runnable) {}

bool ZGRunnableVOKAEvent::run()
{
    // A null runnable still ends as Executed, so wait completes normally.
    if (runnable_ != nullptr)
        runnable_->run();
    return false;
}
