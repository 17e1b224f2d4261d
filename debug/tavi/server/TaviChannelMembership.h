#ifndef DEBUG_TAVI_SERVER_TAVICHANNELMEMBERSHIP_H
#define DEBUG_TAVI_SERVER_TAVICHANNELMEMBERSHIP_H

#include <cstdint>

namespace tavi {
namespace impl {

/// What a connection asks the instance registry before it passes on a
/// peer's request: which instances were registered through its channel. The
/// registry that owns the channels (the global instance) implements it beside
/// its TaviConnectionInterface. Any thread may call it; answers reflect the
/// registry at the time of the call.
class TaviChannelMembership
{
public:
    /// Whether instance instId is registered and bound to channel channelId.
    virtual bool isInstanceOnChannel(uint64_t instId, uint64_t channelId) = 0;
    /// Whether any instance is bound to channel channelId.
    virtual bool hasInstancesOnChannel(uint64_t channelId) = 0;

protected:
    virtual ~TaviChannelMembership() = default;
};

}  // namespace impl
}  // namespace tavi

#endif
