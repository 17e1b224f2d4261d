#ifndef DEBUG_VOKA_SERVER_VOKASERVER_H
#define DEBUG_VOKA_SERVER_VOKASERVER_H

#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKAProfiling.h"
#include "debug/voka_server/VOKAWire.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vexal {

class VOKAHostInterface;
class VOKAServerCallback;
class VOKAServerErrorCallback;
class VOKAServerSimulationCallback;
class VOKAServerRelay;
class VOKAWrapperHostInterface;

/// Serves one debug target, or the broker, to any number of remote clients:
/// reads each call body of a bound channel, performs it and replies on the
/// same channel, and passes the target's, the broker's and the simulation's
/// notifications on to the clients that asked for them.
///
/// Each request is read and answered at its channel's protocol version (the
/// server's last announcement for a channel that never announced), each
/// notification encoded at its channel's version when sent.
///
/// Threads: handleRequest and channelClosed on the transport's receiver
/// thread, one at a time; notifications on the simulation thread (target) or
/// any thread (broker, simulation). The lock serialises the client lists
/// between them; a notification that waits for a client's answer holds it.
///
/// The broker, a factory and a profiling target are handed a relay in place
/// of the server's own parts: the relay outlives the server and goes quiet
/// when it is destroyed, since no interface lets the server take an error
/// callback back.
class VOKAServer : public VOKACallbackObj,
                   public VOKAProfilingCallbacks,
                   public VOKAErrorCallback,
                   public VOKASimulationCallback,
                   public IRequestServer
{
public:
    /// Records that a list call prepares at most, whatever the client asks.
    static constexpr uint32_t kMaxListRecords = 4096;
    /// Bytes a data buffer sized from a request may take at most; a buffer
    /// that goes into the reply is bounded tighter, by the frame
    /// (Call::fits).
    static constexpr uint64_t kMaxDataBytes = 64u << 20;
    /// A request's buffers are kept for the next request up to this size
    /// and given back after their request above it.
    static constexpr size_t kKeptBufferBytes = size_t(1) << 20;
    /// A bypass command must stay below this length.
    static constexpr uint32_t kMaxCommandLength = 100000;

    /// replyPath, sender: not owned, outlive the server.
    VOKAServer(IResponseReceiver* replyPath, ICallSender* sender);
    ~VOKAServer() override;
    VOKAServer(VOKAServer const&) = delete;
    VOKAServer& operator=(VOKAServer const&) = delete;

    /// Serves target through entry (neither owned): registers as its callback
    /// object with every flag set and takes its profiling interface.
    void connectToTarget(VOKA* target, VOKAWrapperHostInterface* entry);
    void disconnectFromTarget();
    void setBroker(VOKABroker* broker);
    /// Told of simulation selection and client shutdown requests; may be null.
    void setHostInterface(VOKAHostInterface* host) { host_ = host; }
    uint32_t version() const { return version_.load(std::memory_order_acquire); }
    /// What the broker, factories and the profiling interface are given.
    VOKAServerRelay* relay() const { return relay_; }

    Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;

    // Request-server part.
    void handleRequest(Packet const& packet) override;
    void channelClosed(IChannel* channel) override;

    // Callback part: the target's notifications.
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
    /// The target's disassembler, none for the broker server.
    VOKADisassembler* getDisassembler();

    // Profiling-callbacks, error-callback and simulation-callback parts.
    void profileResourceAccess(char const* name, uint32_t value) override;
    void profileRegisterHazard(VOKAProfileHazardEntry_t const& entry) override;
    void Error(uint32_t severity, uint32_t errorCode, uint32_t erroneousParameterId, char const* message) override;
    void simMessage(char const* text) override;
    void simShutdown() override;
    void simKilled() override;

    /// One request in progress: its reader, the reply being built and the
    /// channel. Public for the call table only.
    struct Call;
    using Handler = bool (VOKAServer::*)(Call&);

private:
    /// Removes the channel's client objects of all three lists and wakes a
    /// console-input wait. Caller holds lock_.
    void removeChannelLocked(IChannel* channel);
    bool channelHasClientLocked(IChannel* channel) const;
    void readConsoleInput(uint32_t count, uint32_t* actualCount, char* buffer);
    /// Counts a notification in progress, so that destruction waits for it.
    class Busy;

    // The call table; each returns false when the body ended before its fields.
    bool addRef(Call& c);
    bool release(Call& c);
    bool getFeatures(Call& c);
    bool getError(Call& c);
    bool addCallback(Call& c);
    bool removeCallback(Call& c);
    bool xfaceBypass(Call& c);
    bool getTargetInfo(Call& c);
    bool bptGetList(Call& c);
    bool bptSet(Call& c);
    bool bptClear(Call& c);
    bool bptConfigure(Call& c);
    bool bptRead(Call& c);
    bool execGetModes(Call& c);
    bool execGetResetLevels(Call& c);
    bool execSetMode(Call& c);
    bool execGetMode(Call& c);
    bool execSingleStep(Call& c);
    bool execReset(Call& c);
    bool execContinue(Call& c);
    bool execStop(Call& c);
    bool execGetExceptions(Call& c);
    bool execAssertException(Call& c);
    bool execGetPipeStages(Call& c);
    bool execGetPipeStageFields(Call& c);
    bool execSetApplication(Call& c);
    bool execGetInstructionCount(Call& c);
    bool execGetCycleCount(Call& c);
    bool getPC(Call& c);
    bool getPC2(Call& c);
    bool execGetLoadedApplications(Call& c);
    bool execLoadApplication(Call& c);
    bool execUnloadApplication(Call& c);
    bool getCommitedPCs(Call& c);
    bool memGetSpaces(Call& c);
    bool memGetBlocks(Call& c);
    bool memWrite(Call& c);
    bool memRead(Call& c);
    bool memGetOverlays(Call& c);
    bool virtualToPhysical(Call& c);
    bool physicalToVirtual(Call& c);
    bool regGetGroups(Call& c);
    bool regGetMap(Call& c);
    bool regGetCompound(Call& c);
    bool regWrite(Call& c);
    bool regRead(Call& c);
    bool cacheGetInfo(Call& c);
    bool cacheRead(Call& c);
    bool cacheWrite(Call& c);
    bool getParameters(Call& c);
    bool setParameters(Call& c);
    bool getParameterInfo(Call& c);
    bool getParameterValues(Call& c);
    bool shutdownCall(Call& c);
    bool selectSimulation(Call& c);
    bool simulationGetTargetInfos(Call& c);
    bool simulationRelease(Call& c);
    bool factoryGetParameterInfos(Call& c);
    bool factoryInstantiate(Call& c);
    bool profileSetup(Call& c);
    bool profileControl(Call& c);
    bool profileTraceControl(Call& c);
    bool profileGetExecution(Call& c);
    bool profileGetTrace(Call& c);
    bool profileGetRegAccesses(Call& c);
    bool profileSetRegAccesses(Call& c);
    bool profileGetMemAccesses(Call& c);
    bool profileSetMemAccesses(Call& c);
    bool profileGetAddrExecutionFrequency(Call& c);
    bool profileSetAddrExecutionFrequency(Call& c);
    bool getNumberOfInstructions(Call& c);
    bool profileInitInstructionResultArray(Call& c);
    bool profileGetInstructionExecutionFrequency(Call& c);
    bool profileSetInstructionExecutionFrequency(Call& c);
    bool registerProfileResourceAccess(Call& c);
    bool unregisterProfileResourceAccess(Call& c);
    bool profileRegisterCallBack(Call& c);
    bool profileUnregisterCallBack(Call& c);
    bool getDisassemblerCall(Call& c);
    bool disasmGetType(Call& c);
    bool disasmGetModeCount(Call& c);
    bool disasmGetModeNames(Call& c);
    bool disasmGetCurrentMode(Call& c);
    bool disasmGetSourceReference(Call& c);
    bool disasmGetAddressForSource(Call& c);
    bool disasmGetDisassembly(Call& c);
    bool disasmGetInstructionType(Call& c);
    bool semiHostingGetInputChannels(Call& c);
    bool semiHostingSendInput(Call& c);
    bool consoleNotifyInput(Call& c);
    bool execToWhile(Call& c);
    bool execSetApplicationParameters(Call& c);

    friend struct VOKAServerCallTable;

    PlexonRegistry interfaces_;
    std::vector<std::unique_ptr<VOKAServerCallback>> clientCallbacks_;
    std::vector<std::unique_ptr<VOKAServerErrorCallback>> errorCallbacks_;
    std::vector<std::unique_ptr<VOKAServerSimulationCallback>> simulationCallbacks_;
    std::mutex lock_;
    std::condition_variable inputWake_;
    std::condition_variable idle_;
    unsigned busy_ = 0;
    bool stopping_ = false;
    VOKASimulation* simulation_ = nullptr;
    bool callbackRegistered_ = false;
    std::map<IChannel*, std::string> pendingInputNames_;
    VOKA* target_ = nullptr;
    VOKAWrapperHostInterface* entry_ = nullptr;
    VOKABroker* broker_ = nullptr;
    VOKAHostInterface* host_ = nullptr;
    IResponseReceiver* replyPath_;
    std::atomic<uint32_t> version_{0x20000};
    VOKAProfiling* profiling_ = nullptr;
    std::atomic<bool> consoleInputAvailable_{false};
    ICallSender* sender_;
    VOKAServerRelay* relay_;
    // Buffers of the request in progress, kept between requests up to
    // kKeptBufferBytes.
    WireBytes reply_;
    std::vector<uint8_t> scratch_;
    std::vector<char> command_;
    std::vector<VOKAReg_t> regs_;
};

}  // namespace vexal

#endif
