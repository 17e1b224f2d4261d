#ifndef FRAMEWORK_TAVI_SERVER_TAVICHANNELMEMBERSHIP_H
#define FRAMEWORK_TAVI_SERVER_TAVICHANNELMEMBERSHIP_H

#include <cstdint>
#include <memory>
#include <string_view>

namespace tavi {
namespace q0lyn {
class TaviRegistration;
}

namespace impl {

/// What a connection asks the instance registry before it passes on a
/// peer's message: which instances were registered through its channel, and
/// whether the message may be handled on the thread that serves the
/// connection; and what it tells the registry when its peer has gone. The
/// registry that owns the channels (the global instance) implements it
/// beside its TaviConnectionInterface. Any thread may call it; answers
/// reflect the registry at the time of the call.
class TaviChannelMembership
{
public:
    /// The current registration of instance instId when it is bound to
    /// channel channelId; null otherwise.
    virtual std::shared_ptr<q0lyn::TaviRegistration const> getRegistrationOnChannel(uint64_t instId,
                                                                                    uint64_t channelId) = 0;
    /// Whether instance instId is registered and bound to channel channelId.
    bool isInstanceOnChannel(uint64_t instId, uint64_t channelId)
    {
        return getRegistrationOnChannel(instId, channelId) != nullptr;
    }
    /// Whether any instance is bound to channel channelId.
    virtual bool hasInstancesOnChannel(uint64_t channelId) = 0;
    /// Whether a request or notification to destInstId calling `method` is
    /// handled at once on the thread that delivers it: its handler waits for
    /// no other instance's answer and takes no lock that such a waiting
    /// handler may hold. A connection hands every other message to a thread
    /// of its own, since the answer a handler waits for may be one that only
    /// the thread serving the connections reads.
    virtual bool isAnsweredAtOnce(uint64_t destInstId, std::string_view method) = 0;
    /// The peer behind channel channelId has gone: the channel takes no new
    /// registrations, and the instances bound to it leave the registry now,
    /// so that from the moment this returns a message to one of them is
    /// answered as to an unknown instance and no listing shows them. Waits
    /// for no other thread (a thread that serves connections calls it); what
    /// may wait, such as sending the instances' "removed" events, is left to
    /// unregisterChannel, which still follows. Nothing for a channel that is
    /// gone or already departed.
    virtual void departChannel(uint64_t channelId) = 0;

protected:
    virtual ~TaviChannelMembership() = default;
};

}  // namespace impl
}  // namespace tavi

#endif
