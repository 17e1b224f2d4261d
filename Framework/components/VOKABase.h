#ifndef FRAMEWORK_COMPONENTS_VOKABASE_H
#define FRAMEWORK_COMPONENTS_VOKABASE_H

#include "Framework/components/Breakpoint.h"
#include "Framework/components/SVOKA.h"
#include "Framework/components/UserVOKAImplementationProtocol.h"
#include "Framework/components/VOKAParameterStore.h"
#include "Framework/components/VOKAProtocol.h"
#include "Framework/components/VOKARunnables.h"
#include "Framework/components/VOKAViewTables.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/ports/SimExecutionControlProtocolFennick.h"
#include "Framework/zg/ports/VOKAExecutionControlProtocolFennick.h"
#include "Framework/zg/support/OSSync.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zg {

class ComponentBase;

/// The generic debug view ("vexal.VOKA2") of one component.
///
/// A component creates its view while it is configured, describes its
/// registers, memory spaces and parameters to it (the set-up operations below,
/// elaborating thread only), and links the view's VOKAProtocol port to its own.
/// From then on every VOKA operation may be called from any debugger thread.
/// Whatever reaches the model runs where the model may be touched: the worker
/// slots, every call into the component (its VOKAProtocol port) and into a
/// user implementation are carried to the simulation thread through the
/// engine's "runRunnable" when the engine asks for it ("getProxyingOK"), the
/// calling thread waiting (onSimulationThread). The view's own state is
/// served on the calling thread: the descriptions, fixed once set up; the
/// breakpoint lists, the string caches and the last error text, guarded by
/// locks of their own; the callback list, by the callback object's recursive
/// lock, held while callbacks run. Run, stop and reset go to the engine,
/// which takes them from any thread. No lock of the view is held while a
/// request waits for the simulation thread; the view's own notifications of
/// an operation (refresh) come after the carried part, on the calling thread.
class VOKABase : public vexal::VOKA
{
public:
    /// Relays the view's notifications to every registered debugger callback.
    class CallbackObj : public vexal::VOKACallbackObj
    {
    public:
        CallbackObj();
        ~CallbackObj() override;
        CallbackObj(CallbackObj const&) = delete;
        CallbackObj& operator=(CallbackObj const&) = delete;

        vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
        uint32_t appliOpen(char const* sFileName, char const* mode) override;
        void appliInput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char* buffer) override;
        void appliOutput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char const* buffer) override;
        uint32_t appliClose(uint32_t streamID) override;
        void doString(char const* stringArg) override;
        void modeChange(uint32_t newMode, uint32_t bptNumber) override;
        void reset(uint32_t resetLevel) override;
        void cycleTick() override;
        void killInterface() override;
        uint32_t bypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                        char* response) override;
        uint32_t lookupSymbol(uint32_t symbolLength, char const* symbol, uint32_t maxResponseLength,
                              char* response) override;
        void refresh(uint32_t refreshReason) override;

        /// Registers the object or replaces its flags (VOKA_CB_Last of them).
        void add(vexal::VOKACallbackObj* object, uint8_t const* enable);
        /// False when the object is not registered.
        bool remove(vexal::VOKACallbackObj* object);
        /// Whether any registration has that kind enabled.
        bool anyEnabled(uint32_t kind);
        uint32_t getRegistrationCount();
        void setOwner(VOKABase* owner) { owner_ = owner; }

    private:
        struct Registration
        {
            vexal::VOKACallbackObj* object;  ///< null once removed during a walk
            uint8_t enable[vexal::VOKA_CB_Last];
        };
        class Walk;

        os_mutex_t lock_;
        std::vector<Registration> registrations_;
        uint32_t registrationCount_ = 0;
        VOKABase* owner_ = nullptr;
        vexal::PlexonRegistry registry_;
        uint32_t walkDepth_ = 0;  // walks in progress on the lock's owner thread
        bool removedDuringWalk_ = false;
    };

    /// `engine` offers the ports "vokaExec" and "simExec" (the simulation
    /// engine), or is null for a view that stays unconnected.
    VOKABase(std::string const& instanceName, ComponentBase* engine);
    ~VOKABase() override;
    VOKABase(VOKABase const&) = delete;
    VOKABase& operator=(VOKABase const&) = delete;

    /// Lists `iface` (not owned) among the interfaces ObtainInterface
    /// answers, until unregisterInterface; the owner registers it while the
    /// platform is built or initialised, before any query overlaps.
    void registerInterface(char const* name, uint32_t revision, vexal::Plexon* iface)
    {
        registry_.RegisterInterface(name, revision, iface);
    }
    void unregisterInterface(char const* name) { registry_.UnregisterInterface(name); }

    // vexal::VOKA
    vexal::Plexon* ObtainInterface(char const* ifName, uint32_t minRev, uint32_t* actualRev) override;
    vexal::VOKAReturn_t VOKAXfaceGetFeatures(vexal::VOKATargetFeatures_t* features) override;
    /// A text that does not fit the caller's buffer with its terminator is
    /// kept, so that the caller can ask again with a larger buffer.
    vexal::VOKAReturn_t VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t* actualMessageLength,
                                          char* errorMessage) override;
    vexal::VOKAReturn_t VOKAXfaceAddCallback(vexal::VOKACallbackObj* callbackObj, uint8_t const* enable) override;
    vexal::VOKAReturn_t VOKAXfaceRemoveCallback(vexal::VOKACallbackObj* callbackObj) override;
    vexal::VOKAReturn_t VOKAXfaceBypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                                        char* response) override;
    vexal::VOKAReturn_t VOKAGetTargetInfo(vexal::VOKATargetInfo_t* targetInfo) override;
    vexal::VOKAReturn_t VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams, uint32_t* actualNumOfParams,
                                          vexal::VOKAParameterInfo_t* params) override;
    vexal::VOKAReturn_t VOKAGetParameterInfo(char const* parameterName, vexal::VOKAParameterInfo_t* param) override;
    vexal::VOKAReturn_t VOKAGetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                               vexal::VOKAParameterValue_t* paramValuesOut) override;
    vexal::VOKAReturn_t VOKASetParameters(uint32_t parameterCount, vexal::VOKAParameterValue_t* parameters,
                                          vexal::VOKAFactoryErrorMessage_t* error) override;
    vexal::VOKAReturn_t VOKAExecGetModes(uint32_t startModeIndex, uint32_t desiredNumOfModes,
                                         uint32_t* actualNumOfModes, vexal::VOKAExecMode_t* execModes) override;
    vexal::VOKAReturn_t VOKAExecGetResetLevels(uint32_t startResetLevelIndex, uint32_t desiredNumOfResetLevels,
                                               uint32_t* actualNumOfResetLevels,
                                               vexal::VOKAResetLevel_t* resetLevels) override;
    vexal::VOKAReturn_t VOKAExecSetMode(uint32_t execMode) override;
    vexal::VOKAReturn_t VOKAExecGetMode(uint32_t* execMode) override;
    vexal::VOKAReturn_t VOKAExecSingleStep(uint32_t instructionCount, bool stepCycle, bool stepOver) override;
    vexal::VOKAReturn_t VOKAExecReset(uint32_t resetLevel) override;
    vexal::VOKAReturn_t VOKAExecContinue() override;
    vexal::VOKAReturn_t VOKAExecStop() override;
    vexal::VOKAReturn_t VOKAExecGetExceptions(uint32_t, uint32_t, uint32_t*, vexal::VOKAException_t*) override;
    vexal::VOKAReturn_t VOKAExecAssertException(uint32_t, uint32_t) override;
    vexal::VOKAReturn_t VOKAExecGetPipeStages(uint32_t, uint32_t, uint32_t*, vexal::VOKAPipeStage_t*) override;
    vexal::VOKAReturn_t VOKAExecGetPipeStageFields(uint32_t, uint32_t, uint32_t*,
                                                   vexal::VOKAPipeStageField_t*) override;
    vexal::VOKAReturn_t VOKAExecLoadApplication(char const* filename, bool loadData, bool verbose,
                                                char const* parameters) override;
    vexal::VOKAReturn_t VOKAExecUnloadApplication(char const*) override;
    /// Entry i of the result goes to filenamesOut + i * filenamesLength and
    /// parametersOut + i * parametersLength, so both buffers must hold
    /// desiredNumberOfApplications entries of their length.
    vexal::VOKAReturn_t VOKAExecGetLoadedApplications(uint32_t startIndex, uint32_t desiredNumberOfApplications,
                                                      uint32_t* actualNumberOfApplications, char* filenamesOut,
                                                      uint32_t filenamesLength, char* parametersOut,
                                                      uint32_t parametersLength) override;
    vexal::VOKAReturn_t VOKAGetInstructionCount(uint64_t* instructionCount) override;
    vexal::VOKAReturn_t VOKAGetCycleCount(uint64_t* cycleCount, bool systemCycles) override;
    vexal::VOKAReturn_t VOKARegGetGroups(uint32_t groupIndex, uint32_t desiredNumOfRegGroups,
                                         uint32_t* actualNumOfRegGroups, vexal::VOKARegGroup_t* reg) override;
    vexal::VOKAReturn_t VOKARegGetMap(uint32_t groupID, uint32_t startRegisterIndex, uint32_t desiredNumOfRegisters,
                                      uint32_t* actualNumOfRegisters, vexal::VOKARegInfo_t* reg) override;
    vexal::VOKAReturn_t VOKARegGetCompound(uint32_t reg, uint32_t componentIndex, uint32_t desiredNumOfComponents,
                                           uint32_t* actualNumOfcomponents, uint32_t* components) override;
    vexal::VOKAReturn_t VOKARegWrite(uint32_t regCount, vexal::VOKAReg_t const* reg, uint32_t* numOfRegsWritten,
                                     bool doSideEffects) override;
    vexal::VOKAReturn_t VOKARegRead(uint32_t regCount, vexal::VOKAReg_t* reg, uint32_t* numRegsRead,
                                    bool doSideEffects) override;
    uint64_t VOKAGetPC(bool& is_virtual) override;
    uint64_t VOKAGetPC_bool() override;
    vexal::VOKAReturn_t VOKAGetCommitedPCs(uint32_t, uint32_t, uint32_t*, uint64_t*) override;
    vexal::VOKAReturn_t VOKAMemGetSpaces(uint32_t startMemSpaceIndex, uint32_t desiredNumOfMemSpaces,
                                         uint32_t* actualNumOfMemSpaces, vexal::VOKAMemSpaceInfo_t* memSpaces) override;
    vexal::VOKAReturn_t VOKAMemGetBlocks(uint32_t memorySpace, uint32_t memBlockIndex, uint32_t desiredNumOfMemBlocks,
                                         uint32_t* actualNumOfMemBlocks, vexal::VOKAMemBlockInfo_t* memBlocks) override;
    vexal::VOKAReturn_t VOKAMemWrite(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToWrite,
                                     uint32_t unitSizeInBytes, uint8_t const* data, uint32_t* actualNumOfUnitsWritten,
                                     bool doSideEffects) override;
    vexal::VOKAReturn_t VOKAMemRead(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToRead,
                                    uint32_t unitSizeInBytes, uint8_t* data, uint32_t* actualNumOfUnitsRead,
                                    bool doSideEffects) override;
    vexal::VOKAReturn_t VOKAMemGetOverlays(uint32_t, uint32_t, uint32_t*, uint32_t*) override;
    vexal::VOKAReturn_t VOKABptGetList(uint32_t startIndex, uint32_t desiredNumOfBpts, uint32_t* actualNumOfBpts,
                                       vexal::VOKABptDescription_t* breakpoints) override;
    vexal::VOKAReturn_t VOKABptRead(uint32_t breakpointId, vexal::VOKABptRequest_t* breakpoint) override;
    vexal::VOKAReturn_t VOKABptSet(vexal::VOKABptRequest_t const* request, uint32_t* breakpointId) override;
    vexal::VOKAReturn_t VOKABptClear(uint32_t breakpointId) override;
    vexal::VOKAReturn_t VOKABptConfigure(uint32_t breakpointId, vexal::VOKABptConfigure_t configuration) override;
    vexal::VOKAReturn_t VOKAGetCacheInfo(uint32_t, vexal::VOKACacheInfo_t*) override;
    vexal::VOKAReturn_t VOKACacheRead(vexal::VOKALocation_t, uint32_t, uint8_t*, uint8_t*, uint8_t*, uint8_t*,
                                      uint32_t*, bool) override;
    vexal::VOKAReturn_t VOKACacheWrite(vexal::VOKALocation_t, uint32_t, uint8_t const*, uint8_t const*, uint8_t const*,
                                       uint8_t const*, uint32_t*, bool) override;
    vexal::VOKADisassembler* VOKAGetDisassembler() override;
    vexal::VOKAAddrComplete_t VOKAVirtualToPhysical(vexal::VOKAAddrComplete_t vaddr) override;
    vexal::VOKAAddrComplete_t VOKAPhysicalToVirtual(vexal::VOKAAddrComplete_t paddr) override;

    // Notifications (engine and component side).
    virtual void notifyRunning();
    virtual void notifyStopped();
    virtual void notifyKillInterface();
    virtual void notifyDoString(char const* text);
    virtual void notifyRunUnconditionally(uint32_t level);
    virtual void notifyModeChange(uint32_t mode, uint32_t breakpointId);
    virtual void forwardSimShutdown();
    virtual void notifyRefresh(uint32_t reason);
    /// The component saw breakpoint `id` hit (simulation thread).
    virtual void notifyBreakpointHit(uint32_t id);
    virtual void stopSimulation();
    virtual vexal::VOKAReturn_t handleBypassCommand(uint32_t commandLength, char const* command,
                                                    uint32_t maxResponseLength, char* response);

    // Workers: run where the caller may touch the model.
    /// VOKAExecSingleStep's work: the user implementation's step when it has
    /// one, else a run through the engine that the view ends after the step.
    virtual vexal::VOKAReturn_t singleStep(uint32_t instructionCount, bool stepCycle, bool stepOver);
    /// The counts of VOKAGetInstructionCount and VOKAGetCycleCount: the user
    /// implementation's, else the component's; CmdNotSupported with neither.
    virtual vexal::VOKAReturn_t readInstructionCount(uint64_t& instructionCount);
    virtual vexal::VOKAReturn_t readCycleCount(uint64_t& cycleCount, bool systemCycles);
    virtual vexal::VOKAReturn_t writeRegisters(uint32_t regCount, vexal::VOKAReg_t const* reg,
                                               uint32_t* numOfRegsWritten, bool doSideEffects);
    virtual vexal::VOKAReturn_t readRegisters(uint32_t regCount, vexal::VOKAReg_t* reg, uint32_t* numRegsRead,
                                              bool doSideEffects);
    virtual vexal::VOKAReturn_t writeMemory(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToWrite,
                                            uint32_t unitSizeInBytes, uint8_t const* data,
                                            uint32_t* actualNumOfUnitsWritten, bool doSideEffects);
    virtual vexal::VOKAReturn_t readMemory(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToRead,
                                           uint32_t unitSizeInBytes, uint8_t* data, uint32_t* actualNumOfUnitsRead,
                                           bool doSideEffects);
    virtual vexal::VOKAReturn_t loadApplication(char const* filename, bool loadData, bool verbose,
                                                char const* parameters);
    virtual vexal::VOKAReturn_t setParameterValuesChecked(uint32_t count, vexal::VOKAParameterValue_t* parameters,
                                                          vexal::VOKAFactoryErrorMessage_t* error);
    virtual vexal::VOKAReturn_t unsupportedOperation();

    // Default access functions of registers without storage.
    virtual AccessFuncResult RegisterRead(uint32_t registerId, uint64_t* words, bool doSideEffects);
    virtual AccessFuncResult RegisterReadString(uint32_t registerId, std::string& text, bool doSideEffects);
    virtual AccessFuncResult RegisterWrite(uint32_t registerId, uint64_t* words, bool doSideEffects);
    virtual AccessFuncResult RegisterWriteString(uint32_t registerId, std::string const& text, bool doSideEffects);

    // Set-up, on the elaborating thread while the component is configured.
    /// False when the entry names a compound register that does not exist.
    bool AddRegister(VOKARegisterTableEntry const& entry, VOKARegisterAccessFunctions const* functions);
    bool addRegisterWithFunctions(
        char const* name, char const* groups, uint32_t registerId, uint32_t bitWidth, uint32_t display,
        char const* description, uint32_t attribute, VOKAFunction<RegisterByteFunction> byteRead,
        VOKAFunction<RegisterByteFunction> byteWrite, void* handle, bool hasSideEffects, bool isPipeStageField,
        char const* fpFormat, uint32_t numSymbols, char const** symbols, bool isPseudo, bool hasAccessFunctions,
        VOKAFunction<RegisterWideFunction> wideRead, VOKAFunction<RegisterStringReadFunction> stringRead,
        VOKAFunction<RegisterWideFunction> wideWrite, VOKAFunction<RegisterStringWriteFunction> stringWrite,
        uint32_t dwarfIndex, uint32_t reserved1, uint32_t reserved2, uint8_t reserved3, bool canBreakOnRead,
        bool canBreakOnWrite);
    bool addRegisterField(char const* name, uint32_t compoundRegisterId, uint32_t bitWidth, uint32_t display,
                          char const* description, uint32_t lsbOffset, bool hasSideEffects, char const* fpFormat,
                          uint32_t numSymbols, char const** symbols);
    /// Adds the table once: entries with hasAccessFunctions take the next set
    /// of `functions`, which must hold one set per such entry.
    void setupView(VOKARegisterTableEntry const* table, uint32_t count, VOKARegisterAccessFunctions const* functions,
                   VOKAParameterAccessor const* accessors, uint32_t accessorCount,
                   vexal::VOKAParameterInfo_t const* infos, uint32_t infoCount);
    void AddMemorySpace(char const* name, char const* description, uint32_t id, uint32_t bitsPerMau,
                        uint64_t maxAddress, bool isProgramMemory, uint8_t endianness, uint8_t invariance,
                        uint32_t isVirtualMemory, uint32_t isCache);
    /// The new block, owned by the view, on which the caller sets its
    /// functions; null for an unknown memory-space id.
    VOKAMemoryBlockEntry* addMemoryBlock(uint32_t spaceId, char const* name, char const* description, uint16_t parentID,
                                         uint64_t startAddr, uint64_t size, uint32_t cyclesToAccess, uint32_t readWrite,
                                         uint32_t const supportedMultiplesOfMAU[32], uint64_t handle,
                                         uint8_t endianness, uint8_t invariance);
    /// The memory space with that own id, or null.
    VOKAMemorySpaceEntry* findMemorySpace(uint32_t id);
    void registerParameterAccessors(VOKAParameterAccessor const* accessors, uint32_t accessorCount,
                                    vexal::VOKAParameterInfo_t const* infos, uint32_t infoCount);
    /// A parameter store for a component that serves no parameters itself:
    /// the values of `parameters` (by name) or the defaults, read-only.
    void setupParameters(vexal::VOKAParameterInfo_t const* infos, uint32_t infoCount,
                         std::map<std::string, std::string> const& parameters);
    void markSubcomponentsPending();
    /// Enters a subcomponent's view for the merge; the view is not owned.
    void addSubcomponentView(std::string const& hierarchicalName, vexal::VOKA* view);

    /// "Error in VOKA: " and the formatted message become the last error text.
    void reportError(char const* format, ...) __attribute__((format(printf, 2, 3)));
    static vexal::VOKAReturn_t AccessFuncResultToVokaStatus(AccessFuncResult result);
    /// The keyword test of bypass commands; never reads past commandLength bytes.
    static bool matchCommand(uint32_t commandLength, char const* command, char const* keyword, std::string* rest);
    static bool matchCommand(uint32_t commandLength, char const* command, char const* keyword);

    /// Computes the active-kind masks from the lists. Caller holds the breakpoint lock.
    void updateActiveBreakpointKinds();

    // Accessors for the owning component and generated views.
    vexal::VOKATargetFeatures_t& targetFeatures() { return features_; }
    std::string const& getInstanceName() const { return instanceName_; }
    /// The component's trace sources, registered as "ComponentTraceInterface1"
    /// and "zg.ComponentTrace"; it lives as long as the view.
    ComponentTrace& getComponentTrace() { return componentTrace_; }
    VOKAProtocol& vokaProtocolPort() { return vokaPort_; }
    UserVOKAImplementationProtocol& userImplementationPort() { return userPort_; }
    VOKAExecutionControlProtocolFennick& executionControlPort() { return execPort_; }
    SimExecutionControlProtocolFennick& simulationControlPort() { return simPort_; }
    CallbackObj& callbackObject() { return callbackObj_; }
    uint32_t getPlainBreakpointMask();
    uint32_t getModifyBreakpointMask();
    /// The id of the step in progress: 0xFFFFFFFF when none, 0 for a step
    /// that the component counts, else the step's temporary breakpoint.
    uint32_t getSteppingBreakpointId();
    uint32_t getRegisterCount() const { return static_cast<uint32_t>(registerEntries_.size()); }

protected:
    void connectToEngine(ComponentBase* engine);
    /// Sets the set-up flag and the memory-space count once.
    void finishSetup();
    void mergeSubcomponentViews();
    void runPendingMerge();
    /// Whether a call on the connector reaches an implementation. Any thread:
    /// the connector chooses its call safely when several threads ask first.
    template <class Connector>
    static bool isConnected(Connector& connector)
    {
        return connector.reachesImplementation();
    }
    /// Calls a behaviour of the engine's port; an unbound one takes the
    /// undefined-behaviour path.
    template <class Connector, class... Args>
    static auto callEngine(Connector& connector, Args... args)
    {
        return connector(args...);
    }
    /// True when the engine asks for requests to be carried to the simulation
    /// thread; false without an engine that answers. Any thread.
    bool proxyingOK() { return execPort_.getProxyingOK.callOr(false); }
    /// VOKABase's register read, the body of its readRegisters, for a view
    /// whose readRegisters cannot be overridden further and is this one: the
    /// leading records of registers with a direct read, the common request,
    /// are read inline; the rest take the general path. Where the model may
    /// be touched.
    vexal::VOKAReturn_t readOwnRegisters(uint32_t regCount, vexal::VOKAReg_t* reg, uint32_t* numRegsRead,
                                         bool doSideEffects)
    {
        if (__builtin_expect(reg == nullptr || numRegsRead == nullptr, 0))
            return vexal::VOKA_STATUS_IllegalArgument;
        // One register, the common request, without the loop.
        if (__builtin_expect(regCount == 1, 1)) {
            if (__builtin_expect(readDirect(reg[0], doSideEffects), 1)) {
                *numRegsRead = 1;
                return vexal::VOKA_STATUS_OK;
            }
            return readRemainingRegisters(1, reg, numRegsRead, 0, doSideEffects);
        }
        uint32_t done = 0;
        while (done < regCount && readDirect(reg[done], doSideEffects))
            ++done;
        if (done == regCount) {
            *numRegsRead = done;
            return vexal::VOKA_STATUS_OK;
        }
        return readRemainingRegisters(regCount, reg, numRegsRead, done, doSideEffects);
    }
    /// The read that VOKARegRead carries to the simulation thread through the
    /// engine (readRegisters there); the engine's refusal, or the read's result.
    vexal::VOKAReturn_t readRegistersOnSimulationThread(uint32_t regCount, vexal::VOKAReg_t* reg, uint32_t* numRegsRead,
                                                        bool doSideEffects);
    /// Runs `runnable` through the engine; the engine's refusal, or OK.
    vexal::VOKAReturn_t runOnSimulationThread(Runnable& runnable);
    /// Runs `call` (a callable returning a VOKA status) where the model may be
    /// touched and waits for it: here when the engine asks for no hand-over
    /// (on its own threads, or without an engine), else on the simulation
    /// thread. The engine's refusal (VOKA_STATUS_TargetBusy once the run
    /// ends), or the call's status. Calls made inside `call` run where it
    /// runs. `call` must not wait for the simulation thread in other ways
    /// (requests it queues itself), nor for a debugger: while the simulation
    /// stands still the engine may run it on this thread under its lock.
    template <class Call>
    vexal::VOKAReturn_t onSimulationThread(Call const& call)
    {
        if (!proxyingOK())
            return call();
        VOKACallRunnable<Call> runnable(call);
        vexal::VOKAReturn_t const status = runOnSimulationThread(runnable);
        return status != vexal::VOKA_STATUS_OK ? status : runnable.result();
    }
    bool engineReportsRunning();

private:
    struct MergedGroup
    {
        std::string prefix;
        vexal::VOKA* view = nullptr;
        uint32_t groupIndex = 0;
    };
    struct RegisterMapping
    {
        std::string prefix;
        vexal::VOKA* view = nullptr;
        uint32_t subNumber = 0;
        uint32_t remaining = 0;  ///< registers of the merged group from this one on
    };
    struct MergedMemorySpace
    {
        std::string prefix;
        vexal::VOKA* view = nullptr;
        uint32_t index = 0;
        uint32_t remaining = 0;
    };
    /// How a register whose exchanged value is one word is read without the
    /// general path: the word from its wide read, else its byte read (the
    /// first `byteMask` bits of the bytes), then bitWidth bits from lsbOffset.
    /// Neither function is set for every other register.
    struct DirectRead
    {
        VOKAFunction<RegisterWideFunction> wideRead;
        VOKAFunction<RegisterByteFunction> byteRead;
        void* handle = nullptr;
        uint64_t byteMask = 0;
        uint64_t valueMask = 0;
        uint32_t registerId = 0;
        uint32_t lsbOffset = 0;
    };
    struct RegisterGroup
    {
        vexal::VOKARegGroup_t info;
        std::vector<uint32_t> registers;
    };

    /// Reads the record's register through its direct read; false, with the
    /// record untouched, when the register has none or the record is of a
    /// write-only register.
    bool readDirect(vexal::VOKAReg_t& record, bool doSideEffects)
    {
        if (__builtin_expect(record.regNumber >= directReads_.size() ||
                                 record.attribute == vexal::VOKA_REG_WRITE_ONLY ||
                                 record.attribute == vexal::VOKA_REG_WRITE_ONLY_RESTRICTED,
                             0))
            return false;
        DirectRead const& direct = directReads_[record.regNumber];
        if (__builtin_expect(!direct.wideRead, 0))
            return direct.byteRead && readDirectBytes(direct, record, doSideEffects);
        uint64_t word = 0;
        direct.wideRead.function(direct.wideRead.object, direct.registerId, &word, doSideEffects);
        storeDirectValue(direct, word, record);
        return true;
    }
    bool readDirectBytes(DirectRead const& direct, vexal::VOKAReg_t& record, bool doSideEffects);
    /// VOKAGetParameterValues' work, its pointers checked.
    vexal::VOKAReturn_t readParameterValues(uint32_t parameterCount, uint32_t& actualNumOfParamsRead,
                                            vexal::VOKAParameterValue_t* paramValuesOut);
    /// The record's 16 value bytes, little-endian: the register's bits of
    /// `word` in the first slice, zeros in any other.
    static void storeDirectValue(DirectRead const& direct, uint64_t word, vexal::VOKAReg_t& record)
    {
        uint64_t const value = record.offset128 == 0 ? (word >> direct.lsbOffset) & direct.valueMask : 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(record.bytes, &value, sizeof value);
#else
        for (unsigned i = 0; i < 8; ++i)
            record.bytes[i] = static_cast<uint8_t>(value >> (8 * i));
#endif
        std::memset(record.bytes + 8, 0, 8);
    }
    /// readOwnRegisters from record `done` on, the records before it read.
    vexal::VOKAReturn_t readRemainingRegisters(uint32_t regCount, vexal::VOKAReg_t* reg, uint32_t* numRegsRead,
                                               uint32_t done, bool doSideEffects);
    bool isMergedRegister(uint32_t number) const;
    vexal::VOKAReturn_t readOwnRegister(uint32_t number, vexal::VOKAReg_t& record, bool doSideEffects);
    vexal::VOKAReturn_t writeOwnRegister(uint32_t number, vexal::VOKAReg_t const& record, bool doSideEffects);
    /// Fills the register's value words from its wide or byte read; leaves
    /// them as they are with neither.
    void readRegisterWords(uint32_t number, uint64_t* words, uint32_t wordCount, bool doSideEffects);
    void refillStringCache(uint32_t number, bool doSideEffects, vexal::VOKAReturn_t& status);
    vexal::VOKAReturn_t transferMemory(bool write, vexal::VOKAAddrComplete_t startAddress, uint32_t units,
                                       uint32_t unitSizeInBytes, uint8_t* readData, uint8_t const* writeData,
                                       uint32_t* actualUnits, bool doSideEffects);
    /// Reads (into `out`, which may be `in`) or writes (`out` null) the records
    /// over own and merged registers in order, up to the first failure or
    /// unknown register; adds the records done to `done`.
    vexal::VOKAReturn_t transferRegisters(uint32_t regCount, vexal::VOKAReg_t const* in, vexal::VOKAReg_t* out,
                                          uint32_t& done, bool doSideEffects);
    /// Passes the run of merged records from `index` on to their subview:
    /// reads when `out` is set (results go there), else writes. `taken` is the
    /// run's length, `done` what the subview did.
    vexal::VOKAReturn_t passMergedRegisters(uint32_t regCount, vexal::VOKAReg_t const* in, vexal::VOKAReg_t* out,
                                            uint32_t index, uint32_t* taken, uint32_t* done, bool doSideEffects);
    void addRegisterToGroups(VOKARegisterTableEntry const& entry, uint32_t number);
    uint32_t nextBreakpointId();
    bool breakpointIdInUse(uint32_t id) const;
    /// Ends a step in progress: drops its temporary breakpoint and the stepping state.
    void finishStep();
    /// Reads the watched values anew: of breakpoint `id` alone, or of every
    /// memory and register breakpoint (clearing every entry's scratch value).
    /// Takes the breakpoint lock itself, never across the reads.
    void refreshBreakpointValues(bool onlyId, uint32_t id);
    void setLastError(std::string text);
    static void engineMessageThunk(void* view, std::string const& text);

    // Target description.
    vexal::VOKATargetFeatures_t features_;
    std::vector<std::unique_ptr<VOKAMemorySpaceEntry>> memorySpaces_;
    std::map<uint32_t, uint32_t> memorySpacePositions_;
    std::string instanceName_;
    // Subcomponent views for the merge; not owned.
    std::map<std::string, vexal::VOKA*> subcomponentViews_;
    // Registers, in register-number order, and their groups.
    std::vector<VOKARegisterTableEntry> registerEntries_;
    std::vector<vexal::VOKARegInfo_t> registerInfos_;
    std::vector<std::string> stringCaches_;  // string-cache lock
    std::vector<uint32_t> registerWords_;    // 64-bit words of each register's exchanged value
    std::vector<DirectRead> directReads_;
    std::map<std::string, RegisterGroup> registerGroups_;
    std::vector<RegisterGroup*> groupsById_;
    std::map<uint32_t, std::vector<uint32_t>> compoundMap_;
    std::vector<std::string> resetLevelNames_;
    std::vector<std::string> execModeNames_;
    // Parameters.
    std::vector<VOKAParameterAccessor> parameterAccessors_;
    std::vector<vexal::VOKAParameterInfo_t> parameterInfos_;
    std::map<uint32_t, uint32_t> parameterPositions_;
    std::unique_ptr<VOKAParameterStore> parameterStore_;
    // Merged items, numbered after all own ones.
    std::vector<MergedGroup> mergedGroups_;
    std::vector<uint32_t> groupFirstRegister_;
    std::vector<RegisterMapping> registerMappings_;
    std::map<uint32_t, MergedMemorySpace> mergedMemorySpaces_;
    // The step in progress (breakpoint lock).
    uint32_t steppingBreakpointId_ = 0xFFFFFFFFu;
    uint64_t stepStartInstructionCount_ = 0;
    bool setupFinished_ = false;
    // Engine execution control, simulation control, component, user implementation.
    VOKAExecutionControlProtocolFennick execPort_;
    SimExecutionControlProtocolFennick simPort_;
    VOKAProtocol vokaPort_;
    UserVOKAImplementationProtocol userPort_;
    CallbackObj callbackObj_;
    bool mergePending_ = false;
    bool merged_ = false;
    // Breakpoints (breakpoint lock): program kinds, register, memory.
    std::list<Breakpoint> programBreakpoints_;
    std::list<Breakpoint> registerBreakpoints_;
    std::list<Breakpoint> memoryBreakpoints_;
    uint32_t breakpointIdCounter_ = 0;
    uint32_t plainBreakpointMask_ = 0;
    uint32_t modifyBreakpointMask_ = 0;
    // The last error text (error lock).
    std::string lastError_;
    std::atomic<uint32_t> refreshNesting_{0};  // a refresh caused by a refresh is dropped
    // Built before the registry that lists it, destroyed after it.
    ComponentTrace componentTrace_;
    vexal::PlexonRegistry registry_;
    // The view's minimal interface, registered as "vexal.SVOKA2".
    std::unique_ptr<SVOKA> svoka_;

    std::mutex breakpointLock_;       // the lists, the id counter, the masks, the stepping state
    std::mutex errorLock_;            // lastError_
    std::mutex stringCacheLock_;      // stringCaches_
    std::recursive_mutex mergeLock_;  // the merge, the set-up flag and the counts it changes
};

}  // namespace zg

#endif
