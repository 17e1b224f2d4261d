#ifndef FRAMEWORK_TAVI_SERVER_TAVIEVENTTHREAD_H
#define FRAMEWORK_TAVI_SERVER_TAVIEVENTTHREAD_H

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tavi {
namespace q0lyn {
class TaviConnectionInterface;
}

namespace impl {

/// The work an event thread drives: wait for socket activity, then process
/// it, until the thread is asked to stop. What runs under the thread object's
/// mutex (zg::LockRank::TaviEventThread) waits for no other thread and takes
/// only locks ranked after it.
class TaviProcessEventsInterface
{
public:
    /// Once, on the event thread, under the thread object's mutex, right
    /// after the thread has started.
    virtual void onThreadStarted() {}
    /// All pending work; only on the event thread.
    virtual void processEvents() = 0;
    /// Blocks until there is work or stopWaitForEvent is called; only on the
    /// event thread.
    virtual void waitForEvent() = 0;
    /// Wakes a thread blocked in waitForEvent; any thread.
    virtual void stopWaitForEvent() = 0;
    /// Before each wait, and from the thread that requests the stop (under
    /// the thread object's mutex).
    virtual void onBeforeWait() {}
    /// After each wait, after the loop, and from the thread that requests
    /// the stop (under the thread object's mutex).
    virtual void onAfterWait() {}
    virtual ~TaviProcessEventsInterface();
};

/// One thread, named "VLM Tavi Events", that drives a
/// TaviProcessEventsInterface: waitForEvent, onAfterWait, processEvents,
/// onBeforeWait, round after round, until a stop is requested. The stop flag
/// is read only between rounds; requestStop wakes a blocked wait so that the
/// round in progress completes.
///
/// The target (not owned) must outlive the thread object, except in one
/// case: the thread object may be destroyed on its own event thread (from
/// inside processEvents, when a request handled there stops the owner's
/// work). It then cannot join itself: it lets the thread go, the thread ends
/// after the round in progress without calling the target again, and the
/// owner must not touch itself after processEvents returns.
class TaviEventThread
{
public:
    /// How long stop() lets the round in progress end by itself.
    static constexpr std::chrono::milliseconds kStopGrace{500};

    /// Starts the thread at once. `loggerName` names the thread's logger
    /// ("TcpServerSock", "ServiceClientSock"). std::system_error when the
    /// system cannot create a thread.
    TaviEventThread(TaviProcessEventsInterface* target, std::string const& loggerName);
    /// requestStop and join; see the class comment for destruction on the
    /// event thread itself.
    ~TaviEventThread();
    TaviEventThread(TaviEventThread const&) = delete;
    TaviEventThread& operator=(TaviEventThread const&) = delete;

    /// Waits until the thread has started (a zg::ThreadWait: the caller holds
    /// no ordered lock), then, under the thread object's mutex: onBeforeWait,
    /// sets the stop flag, stopWaitForEvent, onAfterWait. Any thread but the
    /// event thread.
    void requestStop();
    /// The thread has left its loop and touches the target no more.
    bool isFinished();
    /// requestStop, then waits until the thread has finished. Meanwhile the
    /// calling thread delivers its own queued messages through `connection`
    /// (the round in progress may wait for them); and when the round has not
    /// ended after kStopGrace, `release` runs once: the owner closes its
    /// connections and answers their requests in flight, since a round that
    /// waits for a peer's answer would wait for ever (only the event thread
    /// reads it). Any thread but the event thread; the destructor joins.
    void stop(q0lyn::TaviConnectionInterface* connection, std::function<void()> const& release);
    /// True on the event thread itself.
    bool isEventThread() const { return std::this_thread::get_id() == threadId_; }
    /// Polls `done` every millisecond until it answers true. Meanwhile the
    /// calling thread delivers its own queued messages through `connection`
    /// (may be null), since what it waits for may itself wait for them. A
    /// zg::ThreadWait: the caller holds no ordered lock.
    static void waitDelivering(q0lyn::TaviConnectionInterface* connection, std::function<bool()> const& done);
    /// The same, giving up once `bound` has passed: whether `done` answered
    /// true.
    static bool waitDelivering(q0lyn::TaviConnectionInterface* connection, std::function<bool()> const& done,
                               std::chrono::milliseconds bound);

    /// Whether the calling thread serves protocol connections: an event
    /// thread, or a thread inside a connection's processing step. Such a
    /// thread never waits for one peer, since every other peer it serves
    /// would wait with it.
    static bool isServingConnections();
    /// Marks the calling thread as serving connections while it lives.
    /// Scopes nest. Allocates nothing.
    class ServingScope
    {
    public:
        ServingScope();
        ~ServingScope();
        ServingScope(ServingScope const&) = delete;
        ServingScope& operator=(ServingScope const&) = delete;

    private:
        bool previous_;
    };

private:
    struct State;
    static void run(std::shared_ptr<State> const& state);

    /// Shared with the thread, which may outlive this object (see above).
    std::shared_ptr<State> state_;
    std::thread thread_;
    std::thread::id threadId_;
};

}  // namespace impl
}  // namespace tavi

#endif
