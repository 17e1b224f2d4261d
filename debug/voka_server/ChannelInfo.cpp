#include "debug/voka_server/ChannelInfo.h"

#include "debug/voka_server/IPCReceiver.h"
#include "debug/voka_server/Messages.h"
#include "debug/voka_server/TCPIPConnection.h"
#include "debug/voka_server/VOKACommLog.h"

namespace vexal {

ChannelInfo::ChannelInfo(TCPIPConnection* connection, IPCReceiver* receiver)
    : connection_(connection), receiver_(receiver)
{
}

ChannelInfo::~ChannelInfo() = default;

bool ChannelInfo::send(Packet const& packet)
{
    return send(packet.data, packet.size);
}

bool ChannelInfo::send(uint8_t const* data, uint32_t size)
{
    if (isClosed())
        return false;
    return receiver_->send(data, size, this);
}

void ChannelInfo::disconnect()
{
    if (closed_.exchange(true))
        return;
    vokaCommLog(CommLine::trace, msg::kDisconnecting, static_cast<int>(getChannelId()));
    connection_->shutdown();
    receiver_->wake();
}

uint32_t ChannelInfo::getChannelId() const
{
    return connection_->channelId();
}

}  // namespace vexal
