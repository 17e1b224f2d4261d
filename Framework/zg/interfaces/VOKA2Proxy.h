#ifndef FRAMEWORK_ZG_INTERFACES_VOKA2PROXY_H
#define FRAMEWORK_ZG_INTERFACES_VOKA2PROXY_H

#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/support/Export.h"

namespace vexal {

/// A VOKA interface that forwards every operation, ObtainInterface included,
/// to a wrapped target and returns its result; only VOKAGetCacheInfo answers
/// VOKA_STATUS_CmdNotSupported itself. Derived proxies replace single
/// operations. The target is not owned and must outlive the proxy.
///
/// A proxy made on a null target forwards to a shared stand-in that answers
/// every status operation with VOKA_STATUS_GeneralError (VOKAXfaceGetError
/// explains why), returns null for interfaces and the disassembler and zero
/// for program counters and translated addresses, so that a host's mistake
/// shows as an error rather than a crash.
///
/// The constructors and the assignment are defined out of line: Kelvane is
/// built with inline functions hidden, and hosts construct proxies themselves.
class KELVANE_EXPORT VOKA2Proxy : public VOKA
{
public:
    static char const* IFNAME();
    static uint32_t IFREVISION();

    explicit VOKA2Proxy(VOKA* target);
    VOKA2Proxy(VOKA2Proxy const& other);
    VOKA2Proxy& operator=(VOKA2Proxy const& other);
    ~VOKA2Proxy() override;

    Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    VOKAReturn_t VOKAXfaceGetFeatures(VOKATargetFeatures_t* features) override;
    VOKAReturn_t VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t* actualMessageLength,
                                   char* errorMessage) override;
    VOKAReturn_t VOKAXfaceAddCallback(VOKACallbackObj* callbackObj, uint8_t const* enable) override;
    VOKAReturn_t VOKAXfaceRemoveCallback(VOKACallbackObj* callbackObj) override;
    VOKAReturn_t VOKAXfaceBypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                                 char* response) override;
    VOKAReturn_t VOKAGetTargetInfo(VOKATargetInfo_t* targetInfo) override;
    VOKAReturn_t VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams, uint32_t* actualNumOfParams,
                                   VOKAParameterInfo_t* params) override;
    VOKAReturn_t VOKAGetParameterInfo(char const* parameterName, VOKAParameterInfo_t* param) override;
    VOKAReturn_t VOKAGetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                        VOKAParameterValue_t* paramValuesOut) override;
    VOKAReturn_t VOKASetParameters(uint32_t parameterCount, VOKAParameterValue_t* parameters,
                                   VOKAFactoryErrorMessage_t* error) override;
    VOKAReturn_t VOKAExecGetModes(uint32_t startModeIndex, uint32_t desiredNumOfModes, uint32_t* actualNumOfModes,
                                  VOKAExecMode_t* execModes) override;
    VOKAReturn_t VOKAExecGetResetLevels(uint32_t startResetLevelIndex, uint32_t desiredNumOfResetLevels,
                                        uint32_t* actualNumOfResetLevels, VOKAResetLevel_t* resetLevels) override;
    VOKAReturn_t VOKAExecSetMode(uint32_t execMode) override;
    VOKAReturn_t VOKAExecGetMode(uint32_t* execMode) override;
    VOKAReturn_t VOKAExecSingleStep(uint32_t instructionCount, bool stepCycle, bool stepOver) override;
    VOKAReturn_t VOKAExecReset(uint32_t resetLevel) override;
    VOKAReturn_t VOKAExecContinue() override;
    VOKAReturn_t VOKAExecStop() override;
    VOKAReturn_t VOKAExecGetExceptions(uint32_t startExceptionIndex, uint32_t desiredNumOfExceptions,
                                       uint32_t* actualNumOfExceptions, VOKAException_t* exceptions) override;
    VOKAReturn_t VOKAExecAssertException(uint32_t exception, uint32_t action) override;
    VOKAReturn_t VOKAExecGetPipeStages(uint32_t startPipeStageIndex, uint32_t desiredNumOfPipeStages,
                                       uint32_t* actualNumOfPipeStages, VOKAPipeStage_t* pipeStages) override;
    VOKAReturn_t VOKAExecGetPipeStageFields(uint32_t startPipeStageFieldIndex, uint32_t desiredNumOfPipeStageFields,
                                            uint32_t* actualNumOfPipeStageFields,
                                            VOKAPipeStageField_t* pipeStageFields) override;
    VOKAReturn_t VOKAExecLoadApplication(char const* filename, bool loadData, bool verbose,
                                         char const* parameters) override;
    VOKAReturn_t VOKAExecUnloadApplication(char const* filename) override;
    VOKAReturn_t VOKAExecGetLoadedApplications(uint32_t startIndex, uint32_t desiredNumberOfApplications,
                                               uint32_t* actualNumberOfApplications, char* filenamesOut,
                                               uint32_t filenamesLength, char* parametersOut,
                                               uint32_t parametersLength) override;
    VOKAReturn_t VOKAGetInstructionCount(uint64_t* instructionCount) override;
    VOKAReturn_t VOKAGetCycleCount(uint64_t* cycleCount, bool systemCycles) override;
    VOKAReturn_t VOKARegGetGroups(uint32_t groupIndex, uint32_t desiredNumOfRegGroups, uint32_t* actualNumOfRegGroups,
                                  VOKARegGroup_t* reg) override;
    VOKAReturn_t VOKARegGetMap(uint32_t groupID, uint32_t startRegisterIndex, uint32_t desiredNumOfRegisters,
                               uint32_t* actualNumOfRegisters, VOKARegInfo_t* reg) override;
    VOKAReturn_t VOKARegGetCompound(uint32_t reg, uint32_t componentIndex, uint32_t desiredNumOfComponents,
                                    uint32_t* actualNumOfcomponents, uint32_t* components) override;
    VOKAReturn_t VOKARegWrite(uint32_t regCount, VOKAReg_t const* reg, uint32_t* numOfRegsWritten,
                              bool doSideEffects) override;
    VOKAReturn_t VOKARegRead(uint32_t regCount, VOKAReg_t* reg, uint32_t* numRegsRead, bool doSideEffects) override;
    uint64_t VOKAGetPC(bool& is_virtual) override;
    uint64_t VOKAGetPC_bool() override;
    VOKAReturn_t VOKAGetCommitedPCs(uint32_t startIndex, uint32_t desiredCount, uint32_t* actualCount,
                                    uint64_t* pcs) override;
    VOKAReturn_t VOKAMemGetSpaces(uint32_t startMemSpaceIndex, uint32_t desiredNumOfMemSpaces,
                                  uint32_t* actualNumOfMemSpaces, VOKAMemSpaceInfo_t* memSpaces) override;
    VOKAReturn_t VOKAMemGetBlocks(uint32_t memorySpace, uint32_t memBlockIndex, uint32_t desiredNumOfMemBlocks,
                                  uint32_t* actualNumOfMemBlocks, VOKAMemBlockInfo_t* memBlocks) override;
    VOKAReturn_t VOKAMemWrite(VOKAAddrComplete_t startAddress, uint32_t unitsToWrite, uint32_t unitSizeInBytes,
                              uint8_t const* data, uint32_t* actualNumOfUnitsWritten, bool doSideEffects) override;
    VOKAReturn_t VOKAMemRead(VOKAAddrComplete_t startAddress, uint32_t unitsToRead, uint32_t unitSizeInBytes,
                             uint8_t* data, uint32_t* actualNumOfUnitsRead, bool doSideEffects) override;
    VOKAReturn_t VOKAMemGetOverlays(uint32_t activeOverlayIndex, uint32_t desiredNumOfActiveOverlays,
                                    uint32_t* actualNumOfActiveOverlays, uint32_t* overlays) override;
    VOKAReturn_t VOKABptGetList(uint32_t startIndex, uint32_t desiredNumOfBpts, uint32_t* actualNumOfBpts,
                                VOKABptDescription_t* breakpoints) override;
    VOKAReturn_t VOKABptRead(uint32_t breakpointId, VOKABptRequest_t* breakpoint) override;
    VOKAReturn_t VOKABptSet(VOKABptRequest_t const* request, uint32_t* breakpointId) override;
    VOKAReturn_t VOKABptClear(uint32_t breakpointId) override;
    VOKAReturn_t VOKABptConfigure(uint32_t breakpointId, VOKABptConfigure_t configuration) override;
    VOKAReturn_t VOKAGetCacheInfo(uint32_t memSpaceID, VOKACacheInfo_t* cacheInfo) override;
    VOKAReturn_t VOKACacheRead(VOKALocation_t addr, uint32_t linesToRead, uint8_t* data, uint8_t* tags,
                               uint8_t* is_dirty, uint8_t* is_valid, uint32_t* numLinesRead,
                               bool doSideEffects) override;
    VOKAReturn_t VOKACacheWrite(VOKALocation_t addr, uint32_t linesToWrite, uint8_t const* data, uint8_t const* tags,
                                uint8_t const* is_dirty, uint8_t const* is_valid, uint32_t* numLinesWritten,
                                bool doSideEffects) override;
    VOKADisassembler* VOKAGetDisassembler() override;
    VOKAAddrComplete_t VOKAVirtualToPhysical(VOKAAddrComplete_t vaddr) override;
    VOKAAddrComplete_t VOKAPhysicalToVirtual(VOKAAddrComplete_t paddr) override;

protected:
    VOKA* target() const { return m_target; }

private:
    VOKA* m_target;
};

}  // namespace vexal

#endif
