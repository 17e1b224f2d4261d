#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIINTERFACE_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIINTERFACE_H

#include <cstdint>

namespace tavi {
namespace q0lyn {

class TaviProxyInterface;

/// A message sink. `message` is the first word of one complete U64JSON
/// message (request, notification or response); the words stay valid only
/// for the duration of the call, so the callee copies what it keeps.
class TaviInterface
{
public:
    virtual void taviHandleMessage(uint64_t const* message) = 0;
    /// Whether handling `message` here never waits for another instance's
    /// answer, nor changes what the simulation thread is doing, so that a
    /// thread that waits for an answer itself may handle it meanwhile
    /// (zg::DebuggerWait); what may wait is deferred until that wait is
    /// over. False by default: a sink that cannot tell has its messages
    /// deferred. Any thread; reads `message` only.
    virtual bool neverWaits(uint64_t const* message) const
    {
        (void)message;
        return false;
    }
    /// Whether handling `message` asks for the run's end, which answers
    /// whatever its sender has deferred: a thread that waits for an answer
    /// handles it also ahead of those. False by default. Any thread.
    virtual bool endsTheRun(uint64_t const* message) const
    {
        (void)message;
        return false;
    }
    virtual ~TaviInterface();
};

/// How an in-process instance reaches the global instance. Any thread may
/// call it; implementations lock what they share.
class TaviConnectionInterface
{
public:
    /// Adds `sink` (not owned; it must outlive its channel) as a message
    /// channel and returns the channel id.
    virtual uint64_t registerChannel(TaviInterface* sink) = 0;
    /// Unregisters every instance bound to the channel, then removes it.
    virtual void unregisterChannel(uint64_t channelId) = 0;
    /// Delivers queued messages of the calling thread; 0 when it did, or a
    /// TaviErrorCode: E_current_thread_does_not_have_a_message_queue when the
    /// thread has no queue (delivery then happens on other threads).
    virtual int processAsyncMessages(bool waitForMessage) = 0;
    /// The sink every instance sends all its outgoing messages to.
    virtual TaviInterface* getTaviInterface() = 0;
    /// Installs the proxy that decides on which thread routed messages are
    /// delivered; null restores the connection's default.
    virtual void setProxyInterface(TaviProxyInterface*) {}
    /// Whether the teardown of the simulation behind the connection has
    /// begun: from then on a call waits for its answer a bounded time
    /// (TaviInstance::kDefaultTeardownTimeout), since the instance that
    /// would answer may be gone or never run again. Any thread.
    virtual bool isTearingDown() const { return false; }
    virtual ~TaviConnectionInterface();
};

/// Decides on which thread a routed message is delivered.
class TaviProxyInterface
{
public:
    /// Delivers `message`, addressed to `destInstId`, to `sink`, at once or
    /// later; a message kept for later must be copied.
    virtual void forwardMessage(TaviInterface* sink, uint64_t destInstId, uint64_t const* message) = 0;
    /// As TaviConnectionInterface::processAsyncMessages.
    virtual int processAsyncMessages(bool waitForMessage) = 0;
    /// The connection of channel `channelId` is going (its channel is closed
    /// and its instances are about to be unregistered): the requests its
    /// peer's instances made that are still kept for later may be dropped
    /// unanswered, since no one is left to read the answers. Requests made on
    /// the peer's behalf by this process's instances, and every notification
    /// and response, are kept: their senders may wait for what follows. Any
    /// thread; nothing by default.
    virtual void dropRequestsOfChannel(uint64_t channelId) { (void)channelId; }
    virtual ~TaviProxyInterface();
};

}  // namespace q0lyn
}  // namespace tavi

#endif
