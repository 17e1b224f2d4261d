#ifndef DEBUG_VOKA_SERVER_VOKASERVERCALLBACK_H
#define DEBUG_VOKA_SERVER_VOKASERVERCALLBACK_H

// The forwarders through which a per-target server passes notifications to
// its remote clients, one per client channel and kind, and the collector of
// one disassembler call's results.
//
// A forwarder encodes at the version of its channel when it sends (the
// server's last announcement for a channel that never announced), so clients
// of one target with different versions each get their own encoding. Bodies
// leave through the call sender with eight free bytes in front, where the
// sender writes the sequence prefix. Forwarders are called by their server
// under the server's lock, which also guards their body buffers.

#include "Framework/voka_logger/VOKADisassembler.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKAProfiling.h"
#include "debug/voka_server/VOKAWire.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace vexal {

/// Where a forwarder sends and at which version it encodes.
class ForwarderLink
{
public:
    /// serverVersion: the server's last announcement; outlives the link.
    ForwarderLink(IChannel* channel, ICallSender* sender, std::atomic<uint32_t> const* serverVersion)
        : channel_(channel), sender_(sender), serverVersion_(serverVersion)
    {
    }

    IChannel* channel() const { return channel_; }
    uint32_t version() const;
    /// A body writer at version() with the kind and number written.
    WireWriter begin(uint32_t kind, uint32_t number);
    /// Sends the body begun; wait: through call, returning a reader over the
    /// answer behind its sequence prefix, kind and number; without an answer
    /// (or without waiting) the reader is failed.
    WireReader finish(bool wait);

private:
    IChannel* channel_;
    ICallSender* sender_;
    std::atomic<uint32_t> const* serverVersion_;
    WireBytes body_;
    VOKAAnswer answer_;
};

class VOKAServerCallback : public VOKACallbackObj, public VOKAProfilingCallbacks
{
public:
    /// enable: VOKA_CB_Last flags. The appliInput flag is cleared when the
    /// channel's version is 0x70000 or below.
    VOKAServerCallback(ForwarderLink const& link, uint8_t const* enable);

    Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    uint32_t appliOpen(char const* sFileName, char const* mode) override;
    void appliInput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char* buffer) override;
    void appliOutput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char const* buffer) override;
    uint32_t appliClose(uint32_t streamID) override;
    void doString(char const* stringArg) override;
    void modeChange(uint32_t newMode, uint32_t bptNumber) override;
    void reset(uint32_t resetLevel) override;
    void cycleTick() override;
    void killInterface() override;
    uint32_t bypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength, char* response) override;
    uint32_t lookupSymbol(uint32_t symbolLength, char const* symbol, uint32_t maxResponseLength,
                          char* response) override;
    void refresh(uint32_t refreshReason) override;
    void profileResourceAccess(char const* name, uint32_t value) override;
    void profileRegisterHazard(VOKAProfileHazardEntry_t const& entry) override;

    IChannel* channel() const { return link_.channel(); }
    bool enabled(uint32_t flag) const { return enable_[flag] != 0; }
    /// The console-input registration: appliInput on, the client's name.
    void acceptInput(std::string const& name);
    std::string const& name() const { return name_; }

private:
    ForwarderLink link_;
    uint32_t createdAt_;
    uint8_t enable_[VOKA_CB_Last] = {};
    std::string name_;
};

class VOKAServerErrorCallback : public VOKAErrorCallback
{
public:
    VOKAServerErrorCallback(ForwarderLink const& link, uint64_t handle) : link_(link), handle_(handle) {}

    Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    void Error(uint32_t severity, uint32_t errorCode, uint32_t erroneousParameterId, char const* message) override;
    IChannel* channel() const { return link_.channel(); }

private:
    ForwarderLink link_;
    uint64_t handle_;
};

class VOKAServerSimulationCallback : public VOKASimulationCallback
{
public:
    /// flags: simMessage, simShutdown, simKilled.
    VOKAServerSimulationCallback(ForwarderLink const& link, uint64_t handle, uint8_t const* flags);

    Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    void simMessage(char const* text) override;
    void simShutdown() override;
    void simKilled() override;
    IChannel* channel() const { return link_.channel(); }

private:
    ForwarderLink link_;
    uint64_t handle_;
    bool flags_[3];
};

/// Gathers what a disassembler delivers during one remote call.
class VOKAServerDisassemblerCB : public VOKADisassemblerCB
{
public:
    struct Line
    {
        VOKALocation_t address;
        std::string opcodes;
        std::string disassembly;
    };

    Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    void ReceiveModeName(uint32_t mode, char const* modename) override;
    void ReceiveSourceReference(VOKALocation_t const& addr, char const* sourceFile, uint32_t sourceLine) override;
    void ReceiveDisassembly(VOKALocation_t const& addr, char const* opcodes, char const* disassembly) override;

    uint32_t received = 0;
    std::vector<uint32_t> modes;
    std::vector<std::string> modeNames;
    VOKALocation_t address{};
    std::string sourceFile;
    uint32_t sourceLine = 0;
    std::vector<Line> lines;
};

}  // namespace vexal

#endif
