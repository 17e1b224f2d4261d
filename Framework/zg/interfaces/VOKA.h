#ifndef FRAMEWORK_ZG_INTERFACES_VOKA_H
#define FRAMEWORK_ZG_INTERFACES_VOKA_H

// The VOKA debug interface of one target ("vexal.VOKA2") and the callback
// interface through which a target notifies its debugger
// ("vexal.VOKACallbackObj2"). Slot order is the declaration order.

#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/support/Export.h"

#include <cstdint>

namespace vexal {

/// A target's disassembler; only passed around by pointer here.
class VOKADisassembler;

/// Notifications and requests a target sends to its debugger.
class KELVANE_EXPORT VOKACallbackObj : public Plexon
{
public:
    static char const* IFNAME();
    static uint32_t IFREVISION();

    VOKACallbackObj() = default;
    VOKACallbackObj(VOKACallbackObj const&) = default;
    VOKACallbackObj(VOKACallbackObj&&) = default;
    VOKACallbackObj& operator=(VOKACallbackObj const&) { return *this; }
    VOKACallbackObj& operator=(VOKACallbackObj&&) noexcept { return *this; }
    ~VOKACallbackObj() override;

    virtual uint32_t appliOpen(char const* sFileName, char const* mode) = 0;
    virtual void appliInput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char* buffer) = 0;
    virtual void appliOutput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char const* buffer) = 0;
    virtual uint32_t appliClose(uint32_t streamID) = 0;
    virtual void doString(char const* stringArg) = 0;
    virtual void modeChange(uint32_t newMode, uint32_t bptNumber) = 0;
    virtual void reset(uint32_t resetLevel) = 0;
    virtual void cycleTick() = 0;
    virtual void killInterface() = 0;
    virtual uint32_t bypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                            char* response) = 0;
    virtual uint32_t lookupSymbol(uint32_t symbolLength, char const* symbol, uint32_t maxResponseLength,
                                  char* response) = 0;
    virtual void refresh(uint32_t refreshReason) = 0;
};

/// The debug interface of one target. Every operation may be called from any
/// debugger thread; implementations carry model accesses to the simulation
/// thread themselves.
class KELVANE_EXPORT VOKA : public Plexon
{
public:
    static char const* IFNAME();
    static uint32_t IFREVISION();

    VOKA() = default;
    VOKA(const VOKA&) = default;
    VOKA(VOKA&&) = default;
    VOKA& operator=(const VOKA&) { return *this; }
    VOKA& operator=(VOKA&&) noexcept { return *this; }
    ~VOKA() override;

    virtual VOKAReturn_t VOKAXfaceGetFeatures(VOKATargetFeatures_t* features) = 0;
    /// Copies at most `maxMessageLength` characters of the last error text.
    virtual VOKAReturn_t VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t* actualMessageLength,
                                           char* errorMessage) = 0;
    /// `enable` holds VOKA_CB_Last one-byte flags indexed by the VOKA_CB_ kinds.
    virtual VOKAReturn_t VOKAXfaceAddCallback(VOKACallbackObj* callbackObj, uint8_t const* enable) = 0;
    virtual VOKAReturn_t VOKAXfaceRemoveCallback(VOKACallbackObj* callbackObj) = 0;
    virtual VOKAReturn_t VOKAXfaceBypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                                         char* response) = 0;
    virtual VOKAReturn_t VOKAGetTargetInfo(VOKATargetInfo_t* targetInfo) = 0;
    virtual VOKAReturn_t VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams,
                                           uint32_t* actualNumOfParams, VOKAParameterInfo_t* params) = 0;
    virtual VOKAReturn_t VOKAGetParameterInfo(char const* parameterName, VOKAParameterInfo_t* param) = 0;
    /// The caller fills parameterID and dataType of each record.
    virtual VOKAReturn_t VOKAGetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                                VOKAParameterValue_t* paramValuesOut) = 0;
    virtual VOKAReturn_t VOKASetParameters(uint32_t parameterCount, VOKAParameterValue_t* parameters,
                                           VOKAFactoryErrorMessage_t* error) = 0;
    virtual VOKAReturn_t VOKAExecGetModes(uint32_t startModeIndex, uint32_t desiredNumOfModes,
                                          uint32_t* actualNumOfModes, VOKAExecMode_t* execModes) = 0;
    virtual VOKAReturn_t VOKAExecGetResetLevels(uint32_t startResetLevelIndex, uint32_t desiredNumOfResetLevels,
                                                uint32_t* actualNumOfResetLevels, VOKAResetLevel_t* resetLevels) = 0;
    virtual VOKAReturn_t VOKAExecSetMode(uint32_t execMode) = 0;
    virtual VOKAReturn_t VOKAExecGetMode(uint32_t* execMode) = 0;
    virtual VOKAReturn_t VOKAExecSingleStep(uint32_t instructionCount, bool stepCycle, bool stepOver) = 0;
    virtual VOKAReturn_t VOKAExecReset(uint32_t resetLevel) = 0;
    virtual VOKAReturn_t VOKAExecContinue() = 0;
    virtual VOKAReturn_t VOKAExecStop() = 0;
    virtual VOKAReturn_t VOKAExecGetExceptions(uint32_t startExceptionIndex, uint32_t desiredNumOfExceptions,
                                               uint32_t* actualNumOfExceptions, VOKAException_t* exceptions) = 0;
    /// `action` is one of VOKA_EXCEPTION_Raise, _Lower, _Pulse.
    virtual VOKAReturn_t VOKAExecAssertException(uint32_t exception, uint32_t action) = 0;
    virtual VOKAReturn_t VOKAExecGetPipeStages(uint32_t startPipeStageIndex, uint32_t desiredNumOfPipeStages,
                                               uint32_t* actualNumOfPipeStages, VOKAPipeStage_t* pipeStages) = 0;
    virtual VOKAReturn_t VOKAExecGetPipeStageFields(uint32_t startPipeStageFieldIndex,
                                                    uint32_t desiredNumOfPipeStageFields,
                                                    uint32_t* actualNumOfPipeStageFields,
                                                    VOKAPipeStageField_t* pipeStageFields) = 0;
    virtual VOKAReturn_t VOKAExecLoadApplication(char const* filename, bool loadData, bool verbose,
                                                 char const* parameters) = 0;
    virtual VOKAReturn_t VOKAExecUnloadApplication(char const* filename) = 0;
    virtual VOKAReturn_t VOKAExecGetLoadedApplications(uint32_t startIndex, uint32_t desiredNumberOfApplications,
                                                       uint32_t* actualNumberOfApplications, char* filenamesOut,
                                                       uint32_t filenamesLength, char* parametersOut,
                                                       uint32_t parametersLength) = 0;
    virtual VOKAReturn_t VOKAGetInstructionCount(uint64_t* instructionCount) = 0;
    virtual VOKAReturn_t VOKAGetCycleCount(uint64_t* cycleCount, bool systemCycles) = 0;
    virtual VOKAReturn_t VOKARegGetGroups(uint32_t groupIndex, uint32_t desiredNumOfRegGroups,
                                          uint32_t* actualNumOfRegGroups, VOKARegGroup_t* reg) = 0;
    virtual VOKAReturn_t VOKARegGetMap(uint32_t groupID, uint32_t startRegisterIndex, uint32_t desiredNumOfRegisters,
                                       uint32_t* actualNumOfRegisters, VOKARegInfo_t* reg) = 0;
    virtual VOKAReturn_t VOKARegGetCompound(uint32_t reg, uint32_t componentIndex, uint32_t desiredNumOfComponents,
                                            uint32_t* actualNumOfcomponents, uint32_t* components) = 0;
    virtual VOKAReturn_t VOKARegWrite(uint32_t regCount, VOKAReg_t const* reg, uint32_t* numOfRegsWritten,
                                      bool doSideEffects) = 0;
    virtual VOKAReturn_t VOKARegRead(uint32_t regCount, VOKAReg_t* reg, uint32_t* numRegsRead, bool doSideEffects) = 0;
    /// The program counter; sets `is_virtual`.
    virtual uint64_t VOKAGetPC(bool& is_virtual) = 0;
    /// The program counter, 0 when there is none.
    virtual uint64_t VOKAGetPC_bool() = 0;
    virtual VOKAReturn_t VOKAGetCommitedPCs(uint32_t startIndex, uint32_t desiredCount, uint32_t* actualCount,
                                            uint64_t* pcs) = 0;
    virtual VOKAReturn_t VOKAMemGetSpaces(uint32_t startMemSpaceIndex, uint32_t desiredNumOfMemSpaces,
                                          uint32_t* actualNumOfMemSpaces, VOKAMemSpaceInfo_t* memSpaces) = 0;
    virtual VOKAReturn_t VOKAMemGetBlocks(uint32_t memorySpace, uint32_t memBlockIndex, uint32_t desiredNumOfMemBlocks,
                                          uint32_t* actualNumOfMemBlocks, VOKAMemBlockInfo_t* memBlocks) = 0;
    virtual VOKAReturn_t VOKAMemWrite(VOKAAddrComplete_t startAddress, uint32_t unitsToWrite, uint32_t unitSizeInBytes,
                                      uint8_t const* data, uint32_t* actualNumOfUnitsWritten, bool doSideEffects) = 0;
    virtual VOKAReturn_t VOKAMemRead(VOKAAddrComplete_t startAddress, uint32_t unitsToRead, uint32_t unitSizeInBytes,
                                     uint8_t* data, uint32_t* actualNumOfUnitsRead, bool doSideEffects) = 0;
    virtual VOKAReturn_t VOKAMemGetOverlays(uint32_t activeOverlayIndex, uint32_t desiredNumOfActiveOverlays,
                                            uint32_t* actualNumOfActiveOverlays, uint32_t* overlays) = 0;
    virtual VOKAReturn_t VOKABptGetList(uint32_t startIndex, uint32_t desiredNumOfBpts, uint32_t* actualNumOfBpts,
                                        VOKABptDescription_t* breakpoints) = 0;
    virtual VOKAReturn_t VOKABptRead(uint32_t breakpointId, VOKABptRequest_t* breakpoint) = 0;
    virtual VOKAReturn_t VOKABptSet(VOKABptRequest_t const* request, uint32_t* breakpointId) = 0;
    virtual VOKAReturn_t VOKABptClear(uint32_t breakpointId) = 0;
    virtual VOKAReturn_t VOKABptConfigure(uint32_t breakpointId, VOKABptConfigure_t configuration) = 0;
    virtual VOKAReturn_t VOKAGetCacheInfo(uint32_t memSpaceID, VOKACacheInfo_t* cacheInfo) = 0;
    virtual VOKAReturn_t VOKACacheRead(VOKALocation_t addr, uint32_t linesToRead, uint8_t* data, uint8_t* tags,
                                       uint8_t* is_dirty, uint8_t* is_valid, uint32_t* numLinesRead,
                                       bool doSideEffects) = 0;
    virtual VOKAReturn_t VOKACacheWrite(VOKALocation_t addr, uint32_t linesToWrite, uint8_t const* data,
                                        uint8_t const* tags, uint8_t const* is_dirty, uint8_t const* is_valid,
                                        uint32_t* numLinesWritten, bool doSideEffects) = 0;
    virtual VOKADisassembler* VOKAGetDisassembler() = 0;
    virtual VOKAAddrComplete_t VOKAVirtualToPhysical(VOKAAddrComplete_t vaddr) = 0;
    virtual VOKAAddrComplete_t VOKAPhysicalToVirtual(VOKAAddrComplete_t paddr) = 0;
};

}  // namespace vexal

#endif
