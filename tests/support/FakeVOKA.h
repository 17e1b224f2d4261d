#ifndef TESTS_SUPPORT_FAKEVOKA_H
#define TESTS_SUPPORT_FAKEVOKA_H

#include "Framework/zg/interfaces/VOKA.h"

// A VOKA target for tests: every operation answers VOKA_STATUS_CmdNotSupported
// until a test overrides it.
class FakeVOKA : public vexal::VOKA
{
public:
    using R = vexal::VOKAReturn_t;
    static constexpr R kNo = vexal::VOKA_STATUS_CmdNotSupported;

    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    R VOKAXfaceGetFeatures(vexal::VOKATargetFeatures_t*) override { return kNo; }
    R VOKAXfaceGetError(uint32_t, uint32_t*, char*) override { return kNo; }
    R VOKAXfaceAddCallback(vexal::VOKACallbackObj*, uint8_t const*) override { return kNo; }
    R VOKAXfaceRemoveCallback(vexal::VOKACallbackObj*) override { return kNo; }
    R VOKAXfaceBypass(uint32_t, char const*, uint32_t, char*) override { return kNo; }
    R VOKAGetTargetInfo(vexal::VOKATargetInfo_t*) override { return kNo; }
    R VOKAGetParameters(uint32_t, uint32_t, uint32_t*, vexal::VOKAParameterInfo_t*) override { return kNo; }
    R VOKAGetParameterInfo(char const*, vexal::VOKAParameterInfo_t*) override { return kNo; }
    R VOKAGetParameterValues(uint32_t, uint32_t*, vexal::VOKAParameterValue_t*) override { return kNo; }
    R VOKASetParameters(uint32_t, vexal::VOKAParameterValue_t*, vexal::VOKAFactoryErrorMessage_t*) override
    {
        return kNo;
    }
    R VOKAExecGetModes(uint32_t, uint32_t, uint32_t*, vexal::VOKAExecMode_t*) override { return kNo; }
    R VOKAExecGetResetLevels(uint32_t, uint32_t, uint32_t*, vexal::VOKAResetLevel_t*) override { return kNo; }
    R VOKAExecSetMode(uint32_t) override { return kNo; }
    R VOKAExecGetMode(uint32_t*) override { return kNo; }
    R VOKAExecSingleStep(uint32_t, bool, bool) override { return kNo; }
    R VOKAExecReset(uint32_t) override { return kNo; }
    R VOKAExecContinue() override { return kNo; }
    R VOKAExecStop() override { return kNo; }
    R VOKAExecGetExceptions(uint32_t, uint32_t, uint32_t*, vexal::VOKAException_t*) override { return kNo; }
    R VOKAExecAssertException(uint32_t, uint32_t) override { return kNo; }
    R VOKAExecGetPipeStages(uint32_t, uint32_t, uint32_t*, vexal::VOKAPipeStage_t*) override { return kNo; }
    R VOKAExecGetPipeStageFields(uint32_t, uint32_t, uint32_t*, vexal::VOKAPipeStageField_t*) override { return kNo; }
    R VOKAExecLoadApplication(char const*, bool, bool, char const*) override { return kNo; }
    R VOKAExecUnloadApplication(char const*) override { return kNo; }
    R VOKAExecGetLoadedApplications(uint32_t, uint32_t, uint32_t*, char*, uint32_t, char*, uint32_t) override
    {
        return kNo;
    }
    R VOKAGetInstructionCount(uint64_t*) override { return kNo; }
    R VOKAGetCycleCount(uint64_t*, bool) override { return kNo; }
    R VOKARegGetGroups(uint32_t, uint32_t, uint32_t*, vexal::VOKARegGroup_t*) override { return kNo; }
    R VOKARegGetMap(uint32_t, uint32_t, uint32_t, uint32_t*, vexal::VOKARegInfo_t*) override { return kNo; }
    R VOKARegGetCompound(uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*) override { return kNo; }
    R VOKARegWrite(uint32_t, vexal::VOKAReg_t const*, uint32_t*, bool) override { return kNo; }
    R VOKARegRead(uint32_t, vexal::VOKAReg_t*, uint32_t*, bool) override { return kNo; }
    uint64_t VOKAGetPC(bool&) override { return 0; }
    uint64_t VOKAGetPC_bool() override { return 0; }
    R VOKAGetCommitedPCs(uint32_t, uint32_t, uint32_t*, uint64_t*) override { return kNo; }
    R VOKAMemGetSpaces(uint32_t, uint32_t, uint32_t*, vexal::VOKAMemSpaceInfo_t*) override { return kNo; }
    R VOKAMemGetBlocks(uint32_t, uint32_t, uint32_t, uint32_t*, vexal::VOKAMemBlockInfo_t*) override { return kNo; }
    R VOKAMemWrite(vexal::VOKAAddrComplete_t, uint32_t, uint32_t, uint8_t const*, uint32_t*, bool) override
    {
        return kNo;
    }
    R VOKAMemRead(vexal::VOKAAddrComplete_t, uint32_t, uint32_t, uint8_t*, uint32_t*, bool) override { return kNo; }
    R VOKAMemGetOverlays(uint32_t, uint32_t, uint32_t*, uint32_t*) override { return kNo; }
    R VOKABptGetList(uint32_t, uint32_t, uint32_t*, vexal::VOKABptDescription_t*) override { return kNo; }
    R VOKABptRead(uint32_t, vexal::VOKABptRequest_t*) override { return kNo; }
    R VOKABptSet(vexal::VOKABptRequest_t const*, uint32_t*) override { return kNo; }
    R VOKABptClear(uint32_t) override { return kNo; }
    R VOKABptConfigure(uint32_t, vexal::VOKABptConfigure_t) override { return kNo; }
    R VOKAGetCacheInfo(uint32_t, vexal::VOKACacheInfo_t*) override { return kNo; }
    R VOKACacheRead(vexal::VOKALocation_t, uint32_t, uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint32_t*, bool) override
    {
        return kNo;
    }
    R VOKACacheWrite(vexal::VOKALocation_t, uint32_t, uint8_t const*, uint8_t const*, uint8_t const*, uint8_t const*,
                     uint32_t*, bool) override
    {
        return kNo;
    }
    vexal::VOKADisassembler* VOKAGetDisassembler() override { return nullptr; }
    vexal::VOKAAddrComplete_t VOKAVirtualToPhysical(vexal::VOKAAddrComplete_t) override { return {}; }
    vexal::VOKAAddrComplete_t VOKAPhysicalToVirtual(vexal::VOKAAddrComplete_t) override { return {}; }
};

#endif
