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
/// connection. The registry that owns the channels (the global instance)
/// implements it beside its TaviConnectionInterface. Any thread may call it;
/// answers reflect the registry at the time of the call.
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

protected:
    virtual ~TaviChannelMembership() = default;
};

}  // namespace impl
}  // namespace tavi

#endif
