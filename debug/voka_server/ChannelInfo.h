#ifndef DEBUG_VOKA_SERVER_CHANNELINFO_H
#define DEBUG_VOKA_SERVER_CHANNELINFO_H

#include "debug/voka_server/IChannel.h"

#include <atomic>
#include <memory>

class TCPIPConnection;

namespace vexal {

class IPCReceiver;

/// One accepted connection as the layers above see it. Owned by its
/// receiver, which deletes it after reporting it gone (or at stop).
class ChannelInfo : public IChannel
{
public:
    ChannelInfo(TCPIPConnection* connection, IPCReceiver* receiver);
    ~ChannelInfo() override;

    uint32_t getIntAttribute() const override { return intAttribute_.load(std::memory_order_acquire); }
    void setIntAttribute(uint32_t value) override { intAttribute_.store(value, std::memory_order_release); }
    void* getUserData() const override { return userData_.load(std::memory_order_acquire); }
    void setUserData(void* data) override { userData_.store(data, std::memory_order_release); }
    bool send(Packet const& packet) override;
    bool send(uint8_t const* data, uint32_t size) override;
    bool isConnected() const override { return true; }
    void disconnect() override;
    uint32_t getChannelId() const override;

    bool isClosed() const { return closed_.load(std::memory_order_acquire); }
    TCPIPConnection& connection() { return *connection_; }

private:
    std::atomic<void*> userData_{nullptr};
    std::unique_ptr<TCPIPConnection> connection_;
    std::atomic<uint32_t> intAttribute_{0};
    IPCReceiver* receiver_;
    std::atomic<bool> closed_{false};
};

}  // namespace vexal

#endif
