#include "Framework/zg/interfaces/VOKA2Proxy.h"

#include "Framework/zg/interfaces/Messages.h"

#include <cstring>

namespace vexal {
namespace voka2proxy_detail {

/// The target of every proxy made on a null pointer. Stateless, so one
/// instance serves all threads.
class NoTargetVOKA final : public VOKA
{
public:
    Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    VOKAReturn_t VOKAXfaceGetFeatures(VOKATargetFeatures_t*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t* actualMessageLength,
                                   char* errorMessage) override
    {
        return copyErrorText(maxMessageLength, actualMessageLength, errorMessage);
    }
    VOKAReturn_t VOKAXfaceAddCallback(VOKACallbackObj*, uint8_t const*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAXfaceRemoveCallback(VOKACallbackObj*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAXfaceBypass(uint32_t, char const*, uint32_t, char*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAGetTargetInfo(VOKATargetInfo_t*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAGetParameters(uint32_t, uint32_t, uint32_t*, VOKAParameterInfo_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAGetParameterInfo(char const*, VOKAParameterInfo_t*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAGetParameterValues(uint32_t, uint32_t*, VOKAParameterValue_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKASetParameters(uint32_t, VOKAParameterValue_t*, VOKAFactoryErrorMessage_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAExecGetModes(uint32_t, uint32_t, uint32_t*, VOKAExecMode_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAExecGetResetLevels(uint32_t, uint32_t, uint32_t*, VOKAResetLevel_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAExecSetMode(uint32_t) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAExecGetMode(uint32_t*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAExecSingleStep(uint32_t, bool, bool) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAExecReset(uint32_t) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAExecContinue() override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAExecStop() override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAExecGetExceptions(uint32_t, uint32_t, uint32_t*, VOKAException_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAExecAssertException(uint32_t, uint32_t) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAExecGetPipeStages(uint32_t, uint32_t, uint32_t*, VOKAPipeStage_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAExecGetPipeStageFields(uint32_t, uint32_t, uint32_t*, VOKAPipeStageField_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAExecLoadApplication(char const*, bool, bool, char const*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAExecUnloadApplication(char const*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAExecGetLoadedApplications(uint32_t, uint32_t, uint32_t*, char*, uint32_t, char*, uint32_t) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAGetInstructionCount(uint64_t*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAGetCycleCount(uint64_t*, bool) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKARegGetGroups(uint32_t, uint32_t, uint32_t*, VOKARegGroup_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKARegGetMap(uint32_t, uint32_t, uint32_t, uint32_t*, VOKARegInfo_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKARegGetCompound(uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKARegWrite(uint32_t, VOKAReg_t const*, uint32_t*, bool) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKARegRead(uint32_t, VOKAReg_t*, uint32_t*, bool) override { return VOKA_STATUS_GeneralError; }
    uint64_t VOKAGetPC(bool&) override { return 0; }
    uint64_t VOKAGetPC_bool() override { return 0; }
    VOKAReturn_t VOKAGetCommitedPCs(uint32_t, uint32_t, uint32_t*, uint64_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAMemGetSpaces(uint32_t, uint32_t, uint32_t*, VOKAMemSpaceInfo_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAMemGetBlocks(uint32_t, uint32_t, uint32_t, uint32_t*, VOKAMemBlockInfo_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAMemWrite(VOKAAddrComplete_t, uint32_t, uint32_t, uint8_t const*, uint32_t*, bool) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAMemRead(VOKAAddrComplete_t, uint32_t, uint32_t, uint8_t*, uint32_t*, bool) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKAMemGetOverlays(uint32_t, uint32_t, uint32_t*, uint32_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKABptGetList(uint32_t, uint32_t, uint32_t*, VOKABptDescription_t*) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKABptRead(uint32_t, VOKABptRequest_t*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKABptSet(VOKABptRequest_t const*, uint32_t*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKABptClear(uint32_t) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKABptConfigure(uint32_t, VOKABptConfigure_t) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKAGetCacheInfo(uint32_t, VOKACacheInfo_t*) override { return VOKA_STATUS_GeneralError; }
    VOKAReturn_t VOKACacheRead(VOKALocation_t, uint32_t, uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint32_t*,
                               bool) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKAReturn_t VOKACacheWrite(VOKALocation_t, uint32_t, uint8_t const*, uint8_t const*, uint8_t const*,
                                uint8_t const*, uint32_t*, bool) override
    {
        return VOKA_STATUS_GeneralError;
    }
    VOKADisassembler* VOKAGetDisassembler() override { return nullptr; }
    VOKAAddrComplete_t VOKAVirtualToPhysical(VOKAAddrComplete_t) override { return VOKAAddrComplete_t{}; }
    VOKAAddrComplete_t VOKAPhysicalToVirtual(VOKAAddrComplete_t) override { return VOKAAddrComplete_t{}; }

private:
    static VOKAReturn_t copyErrorText(uint32_t maxMessageLength, uint32_t* actualMessageLength, char* errorMessage)
    {
        auto const length = static_cast<uint32_t>(sizeof(zg::msg::kProxyNoTarget) - 1);
        if (actualMessageLength != nullptr) {
            *actualMessageLength = length;
        }
        if (errorMessage == nullptr || maxMessageLength == 0) {
            return VOKA_STATUS_BufferSize;
        }
        uint32_t const copied = length < maxMessageLength ? length : maxMessageLength - 1;
        std::memcpy(errorMessage, zg::msg::kProxyNoTarget, copied);
        errorMessage[copied] = '\0';
        return copied == length ? VOKA_STATUS_OK : VOKA_STATUS_BufferSize;
    }
};

VOKA* targetOrStandIn(VOKA* target)
{
    static NoTargetVOKA standIn;
    return target != nullptr ? target : &standIn;
}

}  // namespace voka2proxy_detail

char const* VOKA2Proxy::IFNAME()
{
    return VOKA::IFNAME();
}
uint32_t VOKA2Proxy::IFREVISION()
{
    return VOKA::IFREVISION();
}

VOKA2Proxy::VOKA2Proxy(VOKA* target) : m_target(voka2proxy_detail::targetOrStandIn(target)) {}

VOKA2Proxy::VOKA2Proxy(VOKA2Proxy const& other) : VOKA(other), m_target(other.m_target) {}

VOKA2Proxy& VOKA2Proxy::operator=(VOKA2Proxy const& other)
{
    if (this != &other) {
        VOKA::operator=(other);
        m_target = other.m_target;
    }
    return *this;
}

VOKA2Proxy::~VOKA2Proxy() = default;

Plexon* VOKA2Proxy::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return m_target->ObtainInterface(name, minRevision, actualRevision);
}

VOKAReturn_t VOKA2Proxy::VOKAXfaceGetFeatures(VOKATargetFeatures_t* features)
{
    return m_target->VOKAXfaceGetFeatures(features);
}

VOKAReturn_t VOKA2Proxy::VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t* actualMessageLength, char* errorMessage)
{
    return m_target->VOKAXfaceGetError(maxMessageLength, actualMessageLength, errorMessage);
}

VOKAReturn_t VOKA2Proxy::VOKAXfaceAddCallback(VOKACallbackObj* callbackObj, uint8_t const* enable)
{
    return m_target->VOKAXfaceAddCallback(callbackObj, enable);
}

VOKAReturn_t VOKA2Proxy::VOKAXfaceRemoveCallback(VOKACallbackObj* callbackObj)
{
    return m_target->VOKAXfaceRemoveCallback(callbackObj);
}

VOKAReturn_t VOKA2Proxy::VOKAXfaceBypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                                         char* response)
{
    return m_target->VOKAXfaceBypass(commandLength, command, maxResponseLength, response);
}

VOKAReturn_t VOKA2Proxy::VOKAGetTargetInfo(VOKATargetInfo_t* targetInfo)
{
    return m_target->VOKAGetTargetInfo(targetInfo);
}

VOKAReturn_t VOKA2Proxy::VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams,
                                           uint32_t* actualNumOfParams, VOKAParameterInfo_t* params)
{
    return m_target->VOKAGetParameters(startIndex, desiredNumOfParams, actualNumOfParams, params);
}

VOKAReturn_t VOKA2Proxy::VOKAGetParameterInfo(char const* parameterName, VOKAParameterInfo_t* param)
{
    return m_target->VOKAGetParameterInfo(parameterName, param);
}

VOKAReturn_t VOKA2Proxy::VOKAGetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                                VOKAParameterValue_t* paramValuesOut)
{
    return m_target->VOKAGetParameterValues(parameterCount, actualNumOfParamsRead, paramValuesOut);
}

VOKAReturn_t VOKA2Proxy::VOKASetParameters(uint32_t parameterCount, VOKAParameterValue_t* parameters,
                                           VOKAFactoryErrorMessage_t* error)
{
    return m_target->VOKASetParameters(parameterCount, parameters, error);
}

VOKAReturn_t VOKA2Proxy::VOKAExecGetModes(uint32_t startModeIndex, uint32_t desiredNumOfModes,
                                          uint32_t* actualNumOfModes, VOKAExecMode_t* execModes)
{
    return m_target->VOKAExecGetModes(startModeIndex, desiredNumOfModes, actualNumOfModes, execModes);
}

VOKAReturn_t VOKA2Proxy::VOKAExecGetResetLevels(uint32_t startResetLevelIndex, uint32_t desiredNumOfResetLevels,
                                                uint32_t* actualNumOfResetLevels, VOKAResetLevel_t* resetLevels)
{
    return m_target->VOKAExecGetResetLevels(startResetLevelIndex, desiredNumOfResetLevels, actualNumOfResetLevels,
                                            resetLevels);
}

VOKAReturn_t VOKA2Proxy::VOKAExecSetMode(uint32_t execMode)
{
    return m_target->VOKAExecSetMode(execMode);
}

VOKAReturn_t VOKA2Proxy::VOKAExecGetMode(uint32_t* execMode)
{
    return m_target->VOKAExecGetMode(execMode);
}

VOKAReturn_t VOKA2Proxy::VOKAExecSingleStep(uint32_t instructionCount, bool stepCycle, bool stepOver)
{
    return m_target->VOKAExecSingleStep(instructionCount, stepCycle, stepOver);
}

VOKAReturn_t VOKA2Proxy::VOKAExecReset(uint32_t resetLevel)
{
    return m_target->VOKAExecReset(resetLevel);
}

VOKAReturn_t VOKA2Proxy::VOKAExecContinue()
{
    return m_target->VOKAExecContinue();
}

VOKAReturn_t VOKA2Proxy::VOKAExecStop()
{
    return m_target->VOKAExecStop();
}

VOKAReturn_t VOKA2Proxy::VOKAExecGetExceptions(uint32_t startExceptionIndex, uint32_t desiredNumOfExceptions,
                                               uint32_t* actualNumOfExceptions, VOKAException_t* exceptions)
{
    return m_target->VOKAExecGetExceptions(startExceptionIndex, desiredNumOfExceptions, actualNumOfExceptions,
                                           exceptions);
}

VOKAReturn_t VOKA2Proxy::VOKAExecAssertException(uint32_t exception, uint32_t action)
{
    return m_target->VOKAExecAssertException(exception, action);
}

VOKAReturn_t VOKA2Proxy::VOKAExecGetPipeStages(uint32_t startPipeStageIndex, uint32_t desiredNumOfPipeStages,
                                               uint32_t* actualNumOfPipeStages, VOKAPipeStage_t* pipeStages)
{
    return m_target->VOKAExecGetPipeStages(startPipeStageIndex, desiredNumOfPipeStages, actualNumOfPipeStages,
                                           pipeStages);
}

VOKAReturn_t VOKA2Proxy::VOKAExecGetPipeStageFields(uint32_t startPipeStageFieldIndex,
                                                    uint32_t desiredNumOfPipeStageFields,
                                                    uint32_t* actualNumOfPipeStageFields,
                                                    VOKAPipeStageField_t* pipeStageFields)
{
    return m_target->VOKAExecGetPipeStageFields(startPipeStageFieldIndex, desiredNumOfPipeStageFields,
                                                actualNumOfPipeStageFields, pipeStageFields);
}

VOKAReturn_t VOKA2Proxy::VOKAExecLoadApplication(char const* filename, bool loadData, bool verbose,
                                                 char const* parameters)
{
    return m_target->VOKAExecLoadApplication(filename, loadData, verbose, parameters);
}

VOKAReturn_t VOKA2Proxy::VOKAExecUnloadApplication(char const* filename)
{
    return m_target->VOKAExecUnloadApplication(filename);
}

VOKAReturn_t VOKA2Proxy::VOKAExecGetLoadedApplications(uint32_t startIndex, uint32_t desiredNumberOfApplications,
                                                       uint32_t* actualNumberOfApplications, char* filenamesOut,
                                                       uint32_t filenamesLength, char* parametersOut,
                                                       uint32_t parametersLength)
{
    return m_target->VOKAExecGetLoadedApplications(startIndex, desiredNumberOfApplications, actualNumberOfApplications,
                                                   filenamesOut, filenamesLength, parametersOut, parametersLength);
}

VOKAReturn_t VOKA2Proxy::VOKAGetInstructionCount(uint64_t* instructionCount)
{
    return m_target->VOKAGetInstructionCount(instructionCount);
}

VOKAReturn_t VOKA2Proxy::VOKAGetCycleCount(uint64_t* cycleCount, bool systemCycles)
{
    return m_target->VOKAGetCycleCount(cycleCount, systemCycles);
}

VOKAReturn_t VOKA2Proxy::VOKARegGetGroups(uint32_t groupIndex, uint32_t desiredNumOfRegGroups,
                                          uint32_t* actualNumOfRegGroups, VOKARegGroup_t* reg)
{
    return m_target->VOKARegGetGroups(groupIndex, desiredNumOfRegGroups, actualNumOfRegGroups, reg);
}

VOKAReturn_t VOKA2Proxy::VOKARegGetMap(uint32_t groupID, uint32_t startRegisterIndex, uint32_t desiredNumOfRegisters,
                                       uint32_t* actualNumOfRegisters, VOKARegInfo_t* reg)
{
    return m_target->VOKARegGetMap(groupID, startRegisterIndex, desiredNumOfRegisters, actualNumOfRegisters, reg);
}

VOKAReturn_t VOKA2Proxy::VOKARegGetCompound(uint32_t reg, uint32_t componentIndex, uint32_t desiredNumOfComponents,
                                            uint32_t* actualNumOfcomponents, uint32_t* components)
{
    return m_target->VOKARegGetCompound(reg, componentIndex, desiredNumOfComponents, actualNumOfcomponents, components);
}

VOKAReturn_t VOKA2Proxy::VOKARegWrite(uint32_t regCount, VOKAReg_t const* reg, uint32_t* numOfRegsWritten,
                                      bool doSideEffects)
{
    return m_target->VOKARegWrite(regCount, reg, numOfRegsWritten, doSideEffects);
}

VOKAReturn_t VOKA2Proxy::VOKARegRead(uint32_t regCount, VOKAReg_t* reg, uint32_t* numRegsRead, bool doSideEffects)
{
    return m_target->VOKARegRead(regCount, reg, numRegsRead, doSideEffects);
}

uint64_t VOKA2Proxy::VOKAGetPC(bool& is_virtual)
{
    return m_target->VOKAGetPC(is_virtual);
}

uint64_t VOKA2Proxy::VOKAGetPC_bool()
{
    return m_target->VOKAGetPC_bool();
}

VOKAReturn_t VOKA2Proxy::VOKAGetCommitedPCs(uint32_t startIndex, uint32_t desiredCount, uint32_t* actualCount,
                                            uint64_t* pcs)
{
    return m_target->VOKAGetCommitedPCs(startIndex, desiredCount, actualCount, pcs);
}

VOKAReturn_t VOKA2Proxy::VOKAMemGetSpaces(uint32_t startMemSpaceIndex, uint32_t desiredNumOfMemSpaces,
                                          uint32_t* actualNumOfMemSpaces, VOKAMemSpaceInfo_t* memSpaces)
{
    return m_target->VOKAMemGetSpaces(startMemSpaceIndex, desiredNumOfMemSpaces, actualNumOfMemSpaces, memSpaces);
}

VOKAReturn_t VOKA2Proxy::VOKAMemGetBlocks(uint32_t memorySpace, uint32_t memBlockIndex, uint32_t desiredNumOfMemBlocks,
                                          uint32_t* actualNumOfMemBlocks, VOKAMemBlockInfo_t* memBlocks)
{
    return m_target->VOKAMemGetBlocks(memorySpace, memBlockIndex, desiredNumOfMemBlocks, actualNumOfMemBlocks,
                                      memBlocks);
}

VOKAReturn_t VOKA2Proxy::VOKAMemWrite(VOKAAddrComplete_t startAddress, uint32_t unitsToWrite, uint32_t unitSizeInBytes,
                                      uint8_t const* data, uint32_t* actualNumOfUnitsWritten, bool doSideEffects)
{
    return m_target->VOKAMemWrite(startAddress, unitsToWrite, unitSizeInBytes, data, actualNumOfUnitsWritten,
                                  doSideEffects);
}

VOKAReturn_t VOKA2Proxy::VOKAMemRead(VOKAAddrComplete_t startAddress, uint32_t unitsToRead, uint32_t unitSizeInBytes,
                                     uint8_t* data, uint32_t* actualNumOfUnitsRead, bool doSideEffects)
{
    return m_target->VOKAMemRead(startAddress, unitsToRead, unitSizeInBytes, data, actualNumOfUnitsRead, doSideEffects);
}

VOKAReturn_t VOKA2Proxy::VOKAMemGetOverlays(uint32_t activeOverlayIndex, uint32_t desiredNumOfActiveOverlays,
                                            uint32_t* actualNumOfActiveOverlays, uint32_t* overlays)
{
    return m_target->VOKAMemGetOverlays(activeOverlayIndex, desiredNumOfActiveOverlays, actualNumOfActiveOverlays,
                                        overlays);
}

VOKAReturn_t VOKA2Proxy::VOKABptGetList(uint32_t startIndex, uint32_t desiredNumOfBpts, uint32_t* actualNumOfBpts,
                                        VOKABptDescription_t* breakpoints)
{
    return m_target->VOKABptGetList(startIndex, desiredNumOfBpts, actualNumOfBpts, breakpoints);
}

VOKAReturn_t VOKA2Proxy::VOKABptRead(uint32_t breakpointId, VOKABptRequest_t* breakpoint)
{
    return m_target->VOKABptRead(breakpointId, breakpoint);
}

VOKAReturn_t VOKA2Proxy::VOKABptSet(VOKABptRequest_t const* request, uint32_t* breakpointId)
{
    return m_target->VOKABptSet(request, breakpointId);
}

VOKAReturn_t VOKA2Proxy::VOKABptClear(uint32_t breakpointId)
{
    return m_target->VOKABptClear(breakpointId);
}

VOKAReturn_t VOKA2Proxy::VOKABptConfigure(uint32_t breakpointId, VOKABptConfigure_t configuration)
{
    return m_target->VOKABptConfigure(breakpointId, configuration);
}

VOKAReturn_t VOKA2Proxy::VOKAGetCacheInfo(uint32_t memSpaceID, VOKACacheInfo_t* cacheInfo)
{
    // Proxies do not offer the wrapped target's caches.
    (void)memSpaceID;
    (void)cacheInfo;
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKA2Proxy::VOKACacheRead(VOKALocation_t addr, uint32_t linesToRead, uint8_t* data, uint8_t* tags,
                                       uint8_t* is_dirty, uint8_t* is_valid, uint32_t* numLinesRead, bool doSideEffects)
{
    return m_target->VOKACacheRead(addr, linesToRead, data, tags, is_dirty, is_valid, numLinesRead, doSideEffects);
}

VOKAReturn_t VOKA2Proxy::VOKACacheWrite(VOKALocation_t addr, uint32_t linesToWrite, uint8_t const* data,
                                        uint8_t const* tags, uint8_t const* is_dirty, uint8_t const* is_valid,
                                        uint32_t* numLinesWritten, bool doSideEffects)
{
    return m_target->VOKACacheWrite(addr, linesToWrite, data, tags, is_dirty, is_valid, numLinesWritten, doSideEffects);
}

VOKADisassembler* VOKA2Proxy::VOKAGetDisassembler()
{
    return m_target->VOKAGetDisassembler();
}

VOKAAddrComplete_t VOKA2Proxy::VOKAVirtualToPhysical(VOKAAddrComplete_t vaddr)
{
    return m_target->VOKAVirtualToPhysical(vaddr);
}

VOKAAddrComplete_t VOKA2Proxy::VOKAPhysicalToVirtual(VOKAAddrComplete_t paddr)
{
    return m_target->VOKAPhysicalToVirtual(paddr);
}

}  // namespace vexal
