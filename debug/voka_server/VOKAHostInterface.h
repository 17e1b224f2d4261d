#ifndef DEBUG_VOKA_SERVER_VOKAHOSTINTERFACE_H
#define DEBUG_VOKA_SERVER_VOKAHOSTINTERFACE_H

// What the remote server asks of the program that hosts it: the host
// interface (simulation events, the request hook, target descriptions) and
// one target entry per served target. The remote-connection plug-in
// implements both. Slot order is the declaration order.

#include "Framework/zg/interfaces/VOKA.h"
#include "debug/voka_server/IChannel.h"
#include "debug/voka_server/VOKACallChannel.h"

#include <cstdint>

namespace vexal {

class VOKAServer;
class TargetEntry;

/// Its request hook (IRequestHook::handleRequest) decides on which thread
/// the call receiver runs each request.
class VOKAHostInterface : public IRequestHook
{
public:
    /// A client selected a simulation through the broker server.
    virtual void simulationSelected() = 0;
    /// A client (or the connection request "QEDI_CONN_SHUTDOWN", with false)
    /// asked for the end of the simulation.
    virtual void shutdown(bool flag) = 0;
    /// The description of a listed target: the stored one when the host knows
    /// the entry's instance name, else only its target and instance names.
    virtual void getTargetInfo(TargetEntry const& entry, VOKATargetInfo_t* info) = 0;
};

/// One served target as its server sees it. Called on the receiver thread,
/// readInput also on the simulation thread.
class VOKAWrapperHostInterface
{
public:
    virtual ~VOKAWrapperHostInterface() = default;
    virtual void setServer(VOKAServer* server) = 0;
    /// The target's debug interface (its call logger when logging is on).
    virtual VOKA* getVOKA() = 0;
    /// The reference count of the remote client: in and out.
    virtual uint32_t addRef(uint16_t* count) = 0;
    virtual uint32_t release(uint16_t* count) = 0;
    virtual void releaseLegacy() = 0;
    virtual void setProtocolVersion(uint32_t version) = 0;
    virtual uint32_t setApplication(char const* fileName) = 0;
    virtual void outputText(char const* text) = 0;
    /// Console input that no client takes: stream 0 reads one line of the
    /// standard input into buffer (size bytes), count receives its length.
    virtual void readInput(uint32_t stream, uint32_t size, uint32_t* count, char* buffer) = 0;
};

}  // namespace vexal

#endif
