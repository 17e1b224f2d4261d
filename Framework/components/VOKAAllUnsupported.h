#ifndef FRAMEWORK_COMPONENTS_VOKAALLUNSUPPORTED_H
#define FRAMEWORK_COMPONENTS_VOKAALLUNSUPPORTED_H

#include "Framework/zg/interfaces/VOKA.h"

/// A debug target that supports nothing: every status operation answers
/// VOKA_STATUS_CmdNotSupported, program counters are 0, the disassembler is
/// null and translated addresses are all zero. Small targets derive from it
/// and implement only the operations they serve; ObtainInterface stays theirs.
class VOKAAllUnsupported : public vexal::VOKA
{
public:
    vexal::VOKAReturn_t VOKAXfaceGetFeatures(vexal::VOKATargetFeatures_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAXfaceGetError(uint32_t, uint32_t*, char*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAXfaceAddCallback(vexal::VOKACallbackObj*, uint8_t const*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAXfaceRemoveCallback(vexal::VOKACallbackObj*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAXfaceBypass(uint32_t, char const*, uint32_t, char*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAGetTargetInfo(vexal::VOKATargetInfo_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAGetParameters(uint32_t, uint32_t, uint32_t*, vexal::VOKAParameterInfo_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAGetParameterInfo(char const*, vexal::VOKAParameterInfo_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAGetParameterValues(uint32_t, uint32_t*, vexal::VOKAParameterValue_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKASetParameters(uint32_t, vexal::VOKAParameterValue_t*,
                                          vexal::VOKAFactoryErrorMessage_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAExecGetModes(uint32_t, uint32_t, uint32_t*, vexal::VOKAExecMode_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAExecGetResetLevels(uint32_t, uint32_t, uint32_t*, vexal::VOKAResetLevel_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAExecSetMode(uint32_t) override { return vexal::VOKA_STATUS_CmdNotSupported; }
    vexal::VOKAReturn_t VOKAExecGetMode(uint32_t*) override { return vexal::VOKA_STATUS_CmdNotSupported; }
    vexal::VOKAReturn_t VOKAExecSingleStep(uint32_t, bool, bool) override { return vexal::VOKA_STATUS_CmdNotSupported; }
    vexal::VOKAReturn_t VOKAExecReset(uint32_t) override { return vexal::VOKA_STATUS_CmdNotSupported; }
    vexal::VOKAReturn_t VOKAExecContinue() override { return vexal::VOKA_STATUS_CmdNotSupported; }
    vexal::VOKAReturn_t VOKAExecStop() override { return vexal::VOKA_STATUS_CmdNotSupported; }
    vexal::VOKAReturn_t VOKAExecGetExceptions(uint32_t, uint32_t, uint32_t*, vexal::VOKAException_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAExecAssertException(uint32_t, uint32_t) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAExecGetPipeStages(uint32_t, uint32_t, uint32_t*, vexal::VOKAPipeStage_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAExecGetPipeStageFields(uint32_t, uint32_t, uint32_t*, vexal::VOKAPipeStageField_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAExecLoadApplication(char const*, bool, bool, char const*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAExecUnloadApplication(char const*) override { return vexal::VOKA_STATUS_CmdNotSupported; }
    vexal::VOKAReturn_t VOKAExecGetLoadedApplications(uint32_t, uint32_t, uint32_t*, char*, uint32_t, char*,
                                                      uint32_t) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAGetInstructionCount(uint64_t*) override { return vexal::VOKA_STATUS_CmdNotSupported; }
    vexal::VOKAReturn_t VOKAGetCycleCount(uint64_t*, bool) override { return vexal::VOKA_STATUS_CmdNotSupported; }
    vexal::VOKAReturn_t VOKARegGetGroups(uint32_t, uint32_t, uint32_t*, vexal::VOKARegGroup_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKARegGetMap(uint32_t, uint32_t, uint32_t, uint32_t*, vexal::VOKARegInfo_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKARegGetCompound(uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKARegWrite(uint32_t, vexal::VOKAReg_t const*, uint32_t*, bool) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKARegRead(uint32_t, vexal::VOKAReg_t*, uint32_t*, bool) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    uint64_t VOKAGetPC(bool&) override { return 0; }
    uint64_t VOKAGetPC_bool() override { return 0; }
    vexal::VOKAReturn_t VOKAGetCommitedPCs(uint32_t, uint32_t, uint32_t*, uint64_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAMemGetSpaces(uint32_t, uint32_t, uint32_t*, vexal::VOKAMemSpaceInfo_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAMemGetBlocks(uint32_t, uint32_t, uint32_t, uint32_t*, vexal::VOKAMemBlockInfo_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAMemWrite(vexal::VOKAAddrComplete_t, uint32_t, uint32_t, uint8_t const*, uint32_t*,
                                     bool) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAMemRead(vexal::VOKAAddrComplete_t, uint32_t, uint32_t, uint8_t*, uint32_t*, bool) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAMemGetOverlays(uint32_t, uint32_t, uint32_t*, uint32_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKABptGetList(uint32_t, uint32_t, uint32_t*, vexal::VOKABptDescription_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKABptRead(uint32_t, vexal::VOKABptRequest_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKABptSet(vexal::VOKABptRequest_t const*, uint32_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKABptClear(uint32_t) override { return vexal::VOKA_STATUS_CmdNotSupported; }
    vexal::VOKAReturn_t VOKABptConfigure(uint32_t, vexal::VOKABptConfigure_t) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKAGetCacheInfo(uint32_t, vexal::VOKACacheInfo_t*) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKACacheRead(vexal::VOKALocation_t, uint32_t, uint8_t*, uint8_t*, uint8_t*, uint8_t*,
                                      uint32_t*, bool) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKAReturn_t VOKACacheWrite(vexal::VOKALocation_t, uint32_t, uint8_t const*, uint8_t const*, uint8_t const*,
                                       uint8_t const*, uint32_t*, bool) override
    {
        return vexal::VOKA_STATUS_CmdNotSupported;
    }
    vexal::VOKADisassembler* VOKAGetDisassembler() override { return nullptr; }
    vexal::VOKAAddrComplete_t VOKAVirtualToPhysical(vexal::VOKAAddrComplete_t) override
    {
        return vexal::VOKAAddrComplete_t{};
    }
    vexal::VOKAAddrComplete_t VOKAPhysicalToVirtual(vexal::VOKAAddrComplete_t) override
    {
        return vexal::VOKAAddrComplete_t{};
    }
};

#endif
