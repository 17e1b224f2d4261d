#ifndef TESTS_FRAMEWORK_VOKA_LOGGER_SUPPORT_SLOTCALLS_H
#define TESTS_FRAMEWORK_VOKA_LOGGER_SUPPORT_SLOTCALLS_H

// One call of each of the 52 slots the call logger forwards, with the element
// it logs and the names of its records, for the slot table test and for the
// program whose logs the independent reader checks. Each call takes its
// buffers from one SlotArgs, so that two calls made with the same SlotArgs
// pass the target the same addresses. The arguments are chosen so that the
// logger passes them through unchanged (no callback object, another
// interface than the logger's own).

#include "Framework/zg/interfaces/VOKA.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace voka_logger_test {

struct SlotArgs
{
    uint32_t actual = 0;
    char text[64] = {};
    char text2[64] = {};
    uint8_t bytes[64] = {};
    uint8_t dirty[8] = {};
    uint8_t valid[8] = {};
    uint64_t wide[8] = {};
    uint32_t numbers[8] = {};
    bool flag = false;
    vexal::VOKATargetFeatures_t features;
    vexal::VOKATargetInfo_t targetInfo;
    vexal::VOKAParameterInfo_t params[4];
    vexal::VOKAParameterValue_t values[4];
    vexal::VOKAFactoryErrorMessage_t error{};
    vexal::VOKAExecMode_t modes[4] = {};
    vexal::VOKAResetLevel_t levels[4] = {};
    vexal::VOKAException_t exceptions[4] = {};
    vexal::VOKAPipeStage_t stages[4] = {};
    vexal::VOKAPipeStageField_t fields[4] = {};
    vexal::VOKARegGroup_t groups[4];
    vexal::VOKARegInfo_t regInfos[4];
    vexal::VOKAReg_t regs[2] = {};
    vexal::VOKAMemSpaceInfo_t spaces[4];
    vexal::VOKAMemBlockInfo_t blocks[4] = {};
    vexal::VOKABptDescription_t bpts[4] = {};
    vexal::VOKABptRequest_t request{};
    vexal::VOKACacheInfo_t cache{};
};

struct SlotCall
{
    /// The logged name, as the call element is named.
    char const* element;
    /// Makes the call; its result widened to 64 bits (an address by its
    /// space id, a pointer by its value).
    std::function<uint64_t(vexal::VOKA&, SlotArgs&)> call;
    /// The element names of its records, in order, after its return time.
    std::vector<std::string> records;
};

inline uint64_t widened(vexal::VOKAAddrComplete_t address)
{
    return (uint64_t{address.location.spaceId} << 48) ^ address.location.addr ^ (uint64_t{address.overlay} << 40);
}

inline std::vector<SlotCall> const& slotCalls()
{
    using vexal::VOKA;
    static vexal::VOKAAddrComplete_t const at{0, {1, 0x8000}};
    static std::vector<SlotCall> const calls = {
        {"VOKA.Plexon.ObtainInterface",
         [](VOKA& v, SlotArgs& a) {
             return static_cast<uint64_t>(
                 reinterpret_cast<std::uintptr_t>(v.ObtainInterface("vexal.Other", 0, &a.actual)));
         },
         {"ifName_in_", "minRev_in_", "actualRev_out_"}},
        {"VOKAXfaceGetFeatures", [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAXfaceGetFeatures(&a.features)}; },
         {"features_out_", "return"}},
        {"VOKAXfaceGetError",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAXfaceGetError(sizeof a.text, &a.actual, a.text)}; },
         {"maxMessageLength_in_", "actualMessageLength_out_", "errorMessage_out_", "return"}},
        {"VOKAXfaceAddCallback",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAXfaceAddCallback(nullptr, a.bytes)}; },
         {"callback_in_", "enable_in_", "return"}},
        {"VOKAXfaceRemoveCallback", [](VOKA& v, SlotArgs&) { return uint64_t{v.VOKAXfaceRemoveCallback(nullptr)}; },
         {"callback_in_", "return"}},
        {"VOKAXfaceBypass",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAXfaceBypass(5, "trace", sizeof a.text, a.text)}; },
         {"commandLength_in_", "command_in_", "maxResponseLength_in_", "response_out_", "return"}},
        {"VOKAGetTargetInfo", [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAGetTargetInfo(&a.targetInfo)}; },
         {"targetInfo_out_", "return"}},
        {"VOKAGetParameters",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAGetParameters(0, 4, &a.actual, a.params)}; },
         {"startIndex", "desiredNumOfParams", "actualNumOfParams", "params_actualNumber_", "return"}},
        {"VOKAGetParameterInfo",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAGetParameterInfo("clock", a.params)}; },
         {"parameterName_in_", "param_out_", "return"}},
        {"VOKAGetParameterValues",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAGetParameterValues(1, &a.actual, a.values)}; },
         {"parameterCount_in_", "actualNumOfParamsRead_out_", "paramValuesOut_out__desiredNumber_", "return"}},
        {"VOKASetParameters",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKASetParameters(2, a.values, &a.error)}; },
         {"parameterCount_in_", "parameters", "error", "return"}},
        {"VOKAExecGetModes",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAExecGetModes(0, 4, &a.actual, a.modes)}; },
         {"startModeIndex_in_", "desiredNumOfModes_in_", "actualNumOfModes_out_", "execModes_out__actualNumber_",
          "return"}},
        {"VOKAExecGetResetLevels",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAExecGetResetLevels(0, 4, &a.actual, a.levels)}; },
         {"startResetLevelIndex_in_", "desiredNumOfResetLevels_in_", "actualNumOfResetLevels_out_",
          "resetLevels_out__actualNumber_", "return"}},
        {"VOKAExecSetMode", [](VOKA& v, SlotArgs&) { return uint64_t{v.VOKAExecSetMode(vexal::VOKA_EXECMODE_Run)}; },
         {"execMode_in_", "return"}},
        {"VOKAExecGetMode", [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAExecGetMode(&a.actual)}; },
         {"execMode_out_", "return"}},
        {"VOKAExecSingleStep", [](VOKA& v, SlotArgs&) { return uint64_t{v.VOKAExecSingleStep(3, false, true)}; },
         {"instructionCount_in_", "stepCycle_in_", "stepOver_in_", "return"}},
        {"VOKAExecReset", [](VOKA& v, SlotArgs&) { return uint64_t{v.VOKAExecReset(1)}; },
         {"resetLevel0_in_", "return"}},
        {"VOKAExecContinue", [](VOKA& v, SlotArgs&) { return uint64_t{v.VOKAExecContinue()}; }, {"return"}},
        {"VOKAExecStop", [](VOKA& v, SlotArgs&) { return uint64_t{v.VOKAExecStop()}; }, {"return"}},
        {"VOKAExecGetExceptions",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAExecGetExceptions(0, 1, &a.actual, a.exceptions)}; },
         {"startExceptionIndex_in_", "desiredNumOfExceptions_in_", "actualNumOfExceptions_out_",
          "exceptions_out__desiredNumber_", "return"}},
        {"VOKAExecAssertException",
         [](VOKA& v, SlotArgs&) { return uint64_t{v.VOKAExecAssertException(4, vexal::VOKA_EXCEPTION_Pulse)}; },
         {"exception_in_", "action_in_", "return"}},
        {"VOKAExecGetPipeStages",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAExecGetPipeStages(0, 4, &a.actual, a.stages)}; },
         {"startPipeStageIndex_in_", "desiredNumOfPipeStages_in_", "actualNumOfPipeStages_out_",
          "pipeStages_out__actualNumber_", "return"}},
        {"VOKAExecGetPipeStageFields",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAExecGetPipeStageFields(0, 4, nullptr, a.fields)}; },
         {"startPipeStageFieldIndex_in_", "desiredNumOfPipeStageFields_in_", "actualNumOfPipeStageFields_out_",
          "pipeStageFields_out_", "return"}},
        {"VOKAExecLoadApplication",
         [](VOKA& v, SlotArgs&) { return uint64_t{v.VOKAExecLoadApplication("app.axf", true, false, "-v")}; },
         {"filename_in_", "loadData_in_", "verbose_in_", "parameters_in_", "return"}},
        {"VOKAExecUnloadApplication",
         [](VOKA& v, SlotArgs&) { return uint64_t{v.VOKAExecUnloadApplication("app.axf")}; },
         {"filename_in_", "return"}},
        {"VOKAExecGetLoadedApplications",
         [](VOKA& v, SlotArgs& a) {
             return uint64_t{v.VOKAExecGetLoadedApplications(0, 1, &a.actual, a.text, sizeof a.text, a.text2,
                                                             sizeof a.text2)};
         },
         {"startIndex_in_", "desiredNumberOfApplications_in_", "actualNumberOfApplicatiosReturneWriteut_out_",
          "filenamesOut_out_", "parametersOut_out_", "parametersLength_in_", "return"}},
        {"VOKAGetInstructionCount", [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAGetInstructionCount(a.wide)}; },
         {"instructionCount_out_", "return"}},
        {"VOKAGetCycleCount", [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAGetCycleCount(a.wide, true)}; },
         {"cycleCount_out_", "systemCycles_in_", "return"}},
        {"VOKARegGetGroups",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKARegGetGroups(0, 4, &a.actual, a.groups)}; },
         {"groupIndex_in_", "desiredNumOfRegGroups_in_", "actualNumOfRegGroups_out_", "reg_out__actualNumber_",
          "return"}},
        {"VOKARegGetMap",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKARegGetMap(0xFFFFFFFF, 0, 4, &a.actual, a.regInfos)}; },
         {"groupID_in_", "startRegisterIndex_in_", "desiredNumOfRegisters_in_", "actualNumOfRegisters_out_",
          "reg_out__actualNumber_", "return"}},
        {"VOKARegGetCompound",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKARegGetCompound(5, 0, 4, &a.actual, a.numbers)}; },
         {"reg_in_", "componentIndex_in_", "desiredNumOfComponents_in_", "actualNumOfcomponents_out_",
          "components_out__actualNumber_", "return"}},
        {"VOKARegWrite",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKARegWrite(2, a.regs, &a.actual, true)}; },
         {"regCount_in_", "reg_in_out__actualNumber_", "numOfRegsWritten_out_", "doSideEffects_in_", "return"}},
        {"VOKARegRead",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKARegRead(1, a.regs, &a.actual, false)}; },
         {"regCount_in_", "reg_in_out__actualNumber_", "numRegsRead_out_", "doSideEffects_in_", "return"}},
        {"VOKAGetPC", [](VOKA& v, SlotArgs& a) { return v.VOKAGetPC(a.flag); }, {"is_virtual_out_", "return"}},
        {"VOKAGetPC", [](VOKA& v, SlotArgs&) { return v.VOKAGetPC_bool(); }, {"return"}},
        {"VOKACommitedPCs",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAGetCommitedPCs(0, 4, &a.actual, a.wide)}; },
         {"startIndex_in_", "desiredCount_in_", "actualCount_out_", "pcs_out__actualNumber_", "return"}},
        {"VOKAMemGetSpaces",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAMemGetSpaces(0, 4, &a.actual, a.spaces)}; },
         {"startMemSpaceIndex_in_", "desiredNumOfMemSpaces_in_", "actualNumOfMemSpaces_out_",
          "memSpaces_out__actualNumber_", "return"}},
        {"VOKAMemGetBlocks",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAMemGetBlocks(1, 0, 4, &a.actual, a.blocks)}; },
         {"memorySpace_in_", "memBlockIndex_in_", "desiredNumOfMemBlocks_in_", "actualNumOfMemBlocks_out_",
          "memBlocks_out__actualNumber_", "return"}},
        {"VOKAMemWrite",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAMemWrite(at, 2, 4, a.bytes, &a.actual, true)}; },
         {"startAddress_in_", "unitsToWrite_in_", "unitSizeInBytes_in_", "data_in_", "actualNumOfUnitsWritten_out_",
          "doSideEffects_in_", "return"}},
        {"VOKAMemRead",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAMemRead(at, 4, 2, a.bytes, &a.actual, false)}; },
         {"startAddress_in_", "unitsToRead_in_", "unitSizeInBytes_in_", "data_out__actualNumber_",
          "actualNumOfUnitsRead_out_", "doSideEffects_in_", "return"}},
        {"VOKAGetOverlays",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAMemGetOverlays(0, 4, &a.actual, a.numbers)}; },
         {"activeOverlayIndex_in_", "desiredNumOfActiveOverlays_in_", "actualNumOfActiveOverlays_out_",
          "overlays_out__actualNumber_", "return"}},
        {"VOKABptGetList",
         [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKABptGetList(0, 4, &a.actual, a.bpts)}; },
         {"startIndex_in_", "desiredNumOfBpts_in_", "actualNumOfBpts_out_", "breakpoints_out__actualNumber_",
          "return"}},
        {"VOKABptRead", [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKABptRead(3, &a.request)}; },
         {"breakpointId_in_", "requestOut_out_", "return"}},
        {"VOKABptSet", [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKABptSet(&a.request, &a.actual)}; },
         {"request_in_", "breakpoint_out_", "return"}},
        {"VOKABptClear", [](VOKA& v, SlotArgs&) { return uint64_t{v.VOKABptClear(7)}; },
         {"breakpointId_in_", "return"}},
        {"VOKABptConfigure", [](VOKA& v, SlotArgs&) { return uint64_t{v.VOKABptConfigure(7, vexal::VOKA_BPT_Enable)}; },
         {"breakpointId_in_", "configuration_in_", "return"}},
        {"VOKAGetCacheInfo", [](VOKA& v, SlotArgs& a) { return uint64_t{v.VOKAGetCacheInfo(1, &a.cache)}; },
         {"memSpaceID_in_", "cacheInfo_out_", "return"}},
        {"VOKACacheRead",
         [](VOKA& v, SlotArgs& a) {
             return uint64_t{v.VOKACacheRead({2, 0x40}, 2, a.bytes, a.bytes + 32, a.dirty, a.valid, &a.actual, true)};
         },
         {"addr_in_", "linesToRead_in_", "data_out_", "tags_out_", "is_dirty_out_", "is_valid_out_",
          "numLinesRead_out_", "doSideEffects_in_", "return"}},
        {"VOKACacheWrite",
         [](VOKA& v, SlotArgs& a) {
             return uint64_t{
                 v.VOKACacheWrite({2, 0x40}, 2, a.bytes, a.bytes + 32, a.dirty, a.valid, &a.actual, false)};
         },
         {"addr_in_", "linesToWrite_in_", "data_in_", "tags_in_", "is_dirty_out_", "is_valid_out_",
          "numLinesWritten_out_", "doSideEffects_in_", "return"}},
        {"VOKAGetDisassembler",
         [](VOKA& v, SlotArgs&) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(v.VOKAGetDisassembler())); },
         {"return"}},
        {"VOKA.VirtualToPhysical", [](VOKA& v, SlotArgs&) { return widened(v.VOKAVirtualToPhysical(at)); },
         {"vaddr_in_", "return"}},
        {"VOKA.PhysicalToVirtual", [](VOKA& v, SlotArgs&) { return widened(v.VOKAPhysicalToVirtual(at)); },
         {"paddr_in_", "return"}},
    };
    return calls;
}

}  // namespace voka_logger_test

#endif
