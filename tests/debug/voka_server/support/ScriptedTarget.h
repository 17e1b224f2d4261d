#ifndef TESTS_DEBUG_VOKA_SERVER_SUPPORT_SCRIPTEDTARGET_H
#define TESTS_DEBUG_VOKA_SERVER_SUPPORT_SCRIPTEDTARGET_H

// A debug target for the remote server's tests: memory, registers and
// breakpoints that keep what is written, fixed lists of two entries, a cache
// (memory space 5, lines of 16 bytes), optionally a profiling interface and a
// disassembler. Every call is described in `last` ("name arg arg ...") so a
// client can check what the target saw. Calls come from the receiver thread;
// `last` is read from the test's command thread under the lock.

#include "Framework/voka_logger/VOKADisassembler.h"
#include "debug/voka_server/VOKAProfiling.h"

#include "tests/support/FakeVOKA.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace voka_server_test {

class ScriptedDisassembler : public vexal::VOKADisassembler
{
public:
    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    vexal::VOKADisassemblerType_t GetType() override { return vexal::VOKA_DISASSEMBLER_TYPE_SOURCELEVEL; }
    uint32_t GetModeCount() override { return 2; }
    void GetModeNames(vexal::VOKADisassemblerCB* callback) override;
    uint32_t GetCurrentMode() override { return 1; }
    vexal::VOKADisassemblerStatus_t GetSourceReferenceForAddress(vexal::VOKADisassemblerCB* callback,
                                                                 vexal::VOKALocation_t& address) override;
    vexal::VOKADisassemblerStatus_t GetAddressForSourceReference(char const* sourceFile, uint32_t sourceLine,
                                                                 vexal::VOKALocation_t& address) override;
    vexal::VOKADisassemblerStatus_t GetDisassembly(vexal::VOKADisassemblerCB* callback,
                                                   vexal::VOKALocation_t const& address,
                                                   vexal::VOKALocation_t& nextAddr, uint32_t mode,
                                                   uint32_t desiredCount) override;
    vexal::VOKADisassemblerStatus_t GetInstructionType(vexal::VOKALocation_t const& address,
                                                       vexal::VOKADisassemblerInstructionType_t& insn_type) override;
};

class ScriptedTarget : public FakeVOKA, public vexal::VOKAProfiling
{
public:
    /// full: callbacks accepted, profiling and disassembler offered.
    explicit ScriptedTarget(bool full);

    std::string last();
    vexal::VOKACallbackObj* callback();
    /// Bytes of memory (space 0) from address 0.
    std::vector<uint8_t> memory;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;

    R VOKAXfaceGetFeatures(vexal::VOKATargetFeatures_t* features) override;
    R VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t* actual, char* message) override;
    R VOKAXfaceAddCallback(vexal::VOKACallbackObj* callbackObj, uint8_t const* enable) override;
    R VOKAXfaceRemoveCallback(vexal::VOKACallbackObj* callbackObj) override;
    R VOKAXfaceBypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength, char* response) override;
    R VOKAGetTargetInfo(vexal::VOKATargetInfo_t* info) override;
    R VOKAGetParameters(uint32_t start, uint32_t desired, uint32_t* actual,
                        vexal::VOKAParameterInfo_t* params) override;
    R VOKAGetParameterInfo(char const* name, vexal::VOKAParameterInfo_t* param) override;
    R VOKAGetParameterValues(uint32_t count, uint32_t* actual, vexal::VOKAParameterValue_t* values) override;
    R VOKASetParameters(uint32_t count, vexal::VOKAParameterValue_t* values,
                        vexal::VOKAFactoryErrorMessage_t* error) override;
    R VOKAExecGetModes(uint32_t start, uint32_t desired, uint32_t* actual, vexal::VOKAExecMode_t* modes) override;
    R VOKAExecGetResetLevels(uint32_t start, uint32_t desired, uint32_t* actual,
                             vexal::VOKAResetLevel_t* levels) override;
    R VOKAExecSetMode(uint32_t mode) override;
    R VOKAExecGetMode(uint32_t* mode) override;
    R VOKAExecSingleStep(uint32_t count, bool stepCycle, bool stepOver) override;
    R VOKAExecReset(uint32_t level) override;
    R VOKAExecContinue() override;
    R VOKAExecStop() override;
    R VOKAExecGetExceptions(uint32_t start, uint32_t desired, uint32_t* actual,
                            vexal::VOKAException_t* exceptions) override;
    R VOKAExecAssertException(uint32_t exception, uint32_t action) override;
    R VOKAExecGetPipeStages(uint32_t start, uint32_t desired, uint32_t* actual,
                            vexal::VOKAPipeStage_t* stages) override;
    R VOKAExecGetPipeStageFields(uint32_t start, uint32_t desired, uint32_t* actual,
                                 vexal::VOKAPipeStageField_t* fields) override;
    R VOKAExecLoadApplication(char const* filename, bool loadData, bool verbose, char const* parameters) override;
    R VOKAExecUnloadApplication(char const* filename) override;
    R VOKAExecGetLoadedApplications(uint32_t start, uint32_t desired, uint32_t* actual, char* names,
                                    uint32_t nameLength, char* parameters, uint32_t parameterLength) override;
    R VOKAGetInstructionCount(uint64_t* count) override;
    R VOKAGetCycleCount(uint64_t* count, bool systemCycles) override;
    R VOKARegGetGroups(uint32_t start, uint32_t desired, uint32_t* actual, vexal::VOKARegGroup_t* groups) override;
    R VOKARegGetMap(uint32_t group, uint32_t start, uint32_t desired, uint32_t* actual,
                    vexal::VOKARegInfo_t* regs) override;
    R VOKARegGetCompound(uint32_t reg, uint32_t start, uint32_t desired, uint32_t* actual,
                         uint32_t* components) override;
    R VOKARegWrite(uint32_t count, vexal::VOKAReg_t const* regs, uint32_t* written, bool sideEffects) override;
    R VOKARegRead(uint32_t count, vexal::VOKAReg_t* regs, uint32_t* read, bool sideEffects) override;
    uint64_t VOKAGetPC(bool& isVirtual) override;
    uint64_t VOKAGetPC_bool() override;
    R VOKAGetCommitedPCs(uint32_t start, uint32_t desired, uint32_t* actual, uint64_t* pcs) override;
    R VOKAMemGetSpaces(uint32_t start, uint32_t desired, uint32_t* actual, vexal::VOKAMemSpaceInfo_t* spaces) override;
    R VOKAMemGetBlocks(uint32_t space, uint32_t start, uint32_t desired, uint32_t* actual,
                       vexal::VOKAMemBlockInfo_t* blocks) override;
    R VOKAMemWrite(vexal::VOKAAddrComplete_t address, uint32_t units, uint32_t unitSize, uint8_t const* data,
                   uint32_t* written, bool sideEffects) override;
    R VOKAMemRead(vexal::VOKAAddrComplete_t address, uint32_t units, uint32_t unitSize, uint8_t* data, uint32_t* read,
                  bool sideEffects) override;
    R VOKAMemGetOverlays(uint32_t start, uint32_t desired, uint32_t* actual, uint32_t* overlays) override;
    R VOKABptGetList(uint32_t start, uint32_t desired, uint32_t* actual, vexal::VOKABptDescription_t* bpts) override;
    R VOKABptRead(uint32_t id, vexal::VOKABptRequest_t* request) override;
    R VOKABptSet(vexal::VOKABptRequest_t const* request, uint32_t* id) override;
    R VOKABptClear(uint32_t id) override;
    R VOKABptConfigure(uint32_t id, vexal::VOKABptConfigure_t configuration) override;
    R VOKAGetCacheInfo(uint32_t space, vexal::VOKACacheInfo_t* info) override;
    R VOKACacheRead(vexal::VOKALocation_t address, uint32_t lines, uint8_t* data, uint8_t* tags, uint8_t* dirty,
                    uint8_t* valid, uint32_t* read, bool sideEffects) override;
    R VOKACacheWrite(vexal::VOKALocation_t address, uint32_t lines, uint8_t const* data, uint8_t const* tags,
                     uint8_t const* dirty, uint8_t const* valid, uint32_t* written, bool sideEffects) override;
    vexal::VOKADisassembler* VOKAGetDisassembler() override;
    vexal::VOKAAddrComplete_t VOKAVirtualToPhysical(vexal::VOKAAddrComplete_t vaddr) override;
    vexal::VOKAAddrComplete_t VOKAPhysicalToVirtual(vexal::VOKAAddrComplete_t paddr) override;

    // Profiling: each call is noted; lists answer two entries.
    R VOKAProfileSetup(uint32_t value, uint32_t count, vexal::VOKAProfileSetupEntry_t const* entries) override;
    R VOKAProfileControl(uint32_t value) override;
    R VOKAProfileTraceControl(uint32_t a, uint32_t b, uint32_t c) override;
    R VOKAProfileGetExecution(uint32_t* result, uint32_t value, uint32_t desired, uint32_t* actual,
                              uint64_t* values) override;
    R VOKAProfileGetMemory(uint32_t* result, uint32_t value, uint32_t desired, uint32_t* actual,
                           uint64_t* values) override;
    R VOKAProfileGetTrace(uint32_t value, uint32_t desired, uint32_t* actual,
                          vexal::VOKAProfileTraceEntry_t* entries) override;
    R VOKAProfileGetRegAccesses(uint32_t value, uint32_t count, vexal::VOKAProfileRegAccessEntry_t* entries,
                                uint32_t* actual) override;
    R VOKAProfileSetRegAccesses(uint32_t value, uint32_t count, vexal::VOKAProfileRegAccessEntry_t const* entries,
                                uint32_t* result) override;
    R VOKAProfileGetMemAccesses(vexal::VOKAAddrComplete_t address, uint32_t count,
                                vexal::VOKAProfileMemAccessEntry_t* entries, uint32_t* actual) override;
    R VOKAProfileSetMemAccesses(vexal::VOKAAddrComplete_t address, uint32_t count,
                                vexal::VOKAProfileMemAccessEntry_t const* entries, uint32_t* result) override;
    R VOKAProfileGetAddrExecutionFrequency(uint64_t address, uint32_t count, uint64_t* values,
                                           uint32_t* actual) override;
    R VOKAProfileSetAddrExecutionFrequency(uint64_t address, uint32_t count, uint64_t const* values,
                                           uint32_t* result) override;
    R VOKAGetNumberOfInstructions(uint32_t* count) override;
    R VOKAProfileInitInstructionResultArray(uint32_t count, vexal::VOKAProfileInstructionEntry_t* entries,
                                            uint32_t* actual) override;
    R VOKAProfileGetInstructionExecutionFrequency(uint32_t count, vexal::VOKAProfileInstructionEntry_t* entries,
                                                  uint32_t* actual) override;
    R VOKAProfileSetInstructionExecutionFrequency(uint32_t count, vexal::VOKAProfileInstructionEntry_t const* entries,
                                                  uint32_t* result) override;
    R VOKARegisterProfileResourceAccess(char const* name, uint32_t value) override;
    R VOKAUnregisterProfileResourceAccess(char const* name) override;
    R VOKAProfileRegisterCallBack(vexal::VOKAProfilingCallbacks* callbacks) override;
    R VOKAProfileUnregisterCallBack(vexal::VOKAProfilingCallbacks* callbacks) override;

    vexal::VOKAProfilingCallbacks* profilingCallbacks();

private:
    void note(char const* format, ...) __attribute__((format(printf, 2, 3)));
    template <typename T>
    R two(uint32_t start, uint32_t desired, uint32_t* actual, T* out, void (*fill)(T&, uint32_t));

    bool full_;
    std::mutex lock_;
    std::string last_;
    vexal::VOKACallbackObj* callback_ = nullptr;
    vexal::VOKAProfilingCallbacks* profilingCallbacks_ = nullptr;
    std::map<uint32_t, vexal::VOKAReg_t> regs_;
    std::map<uint32_t, vexal::VOKABptRequest_t> bpts_;
    uint32_t nextBpt_ = 1;
    uint32_t mode_ = vexal::VOKA_EXECMODE_Stop;
    ScriptedDisassembler disassembler_;
};

}  // namespace voka_server_test

#endif
