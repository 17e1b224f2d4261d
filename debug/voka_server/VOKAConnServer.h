#ifndef DEBUG_VOKA_SERVER_VOKACONNSERVER_H
#define DEBUG_VOKA_SERVER_VOKACONNSERVER_H

#include "debug/voka_server/ConnServer.h"
#include "debug/voka_server/VOKAWire.h"

#include <cstdint>

namespace vexal {

class QEDIRegistry;
class ServerDescription;

/// Answers the connection-level requests of unbound channels: who the
/// server is and which targets it offers, heartbeats, features, the broker's
/// simulation factories and shutdown. Called on the receiver thread, one
/// request at a time; the description and the registry outlive it.
class VOKAConnServer : public IConnectionRequests
{
public:
    /// Reads QEDICONNSERVER_DEBUG (decimal) into the debug level.
    VOKAConnServer(ServerDescription* description, QEDIRegistry* registry);

    /// The whole reply of one request (first word 0, then the request id);
    /// empty for a message too short for its words.
    WireBytes handleRequest(uint8_t const* message, uint32_t size);
    WireBytes handleConnectionRequest(IChannel* channel, uint8_t const* message, uint32_t size) override;

    ServerDescription* description() const { return description_; }

private:
    int debugLevel_ = 0;
    ServerDescription* description_;
    QEDIRegistry* registry_;
};

}  // namespace vexal

#endif
