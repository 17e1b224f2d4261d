/*
 * Plays a debug target whose answers are fixed or follow from the arguments by simple formulas, so
 * a test can recognise each value after it has travelled through the server. Many calls also leave
 * their arguments as a line of text that last() returns; a newer line replaces the older one.
 * Registers, breakpoints and memory are really stored, so what was written can be read back. One
 * mutex guards the text, the callbacks, the registers and the breakpoints. The flag given to the
 * constructor decides whether optional parts such as profiling and disassembly are offered.
 */
#include "tests/debug/voka_server/support/ScriptedTarget.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace voka_server_test {

using namespace vexal;

namespace {

// The id that VOKAMemGetSpaces gives its second space and the only one VOKAGetCacheInfo accepts,
// so both must use this constant.
constexpr uint32_t kCacheSpace = 5;
// Bytes in a cache line. VOKACacheRead writes this many for each line, so the caller's buffer
// needs 16 times the number of lines returned.
constexpr uint16_t kCacheLine = 16;

}  // namespace

void ScriptedDisassembler::GetModeNames(VOKADisassemblerCB* callback)
{
    callback->ReceiveModeName(0, "A32");
    callback->ReceiveModeName(1, "T32");
}

VOKADisassemblerStatus_t ScriptedDisassembler::GetSourceReferenceForAddress(VOKADisassemblerCB* callback,
                                                                            VOKALocation_t& address)
{
    // The reported address is one higher than the one asked for, so a test can tell the callback's
    // location from an echo of its own argument.
    callback->ReceiveSourceReference(VOKALocation_t{address.spaceId, address.addr + 1}, "main.c", 42);
    return VOKA_DISASSEMBLER_STATUS_OK;
}

VOKADisassemblerStatus_t ScriptedDisassembler::GetAddressForSourceReference(char const* sourceFile, uint32_t sourceLine,
                                                                            VOKALocation_t& address)
{
    address = VOKALocation_t{7, std::strlen(sourceFile) * 1000 + sourceLine};
    return VOKA_DISASSEMBLER_STATUS_OK;
}

// Reports at most three lines, each 4 bytes after the one before, through the callback. Ten lines
// asked for at 0x100 give 0x100, 0x104 and 0x108, with 0x10C as the next address.
VOKADisassemblerStatus_t ScriptedDisassembler::GetDisassembly(VOKADisassemblerCB* callback,
                                                              VOKALocation_t const& address, VOKALocation_t& nextAddr,
                                                              uint32_t mode, uint32_t desiredCount)
{
    uint32_t const lines = std::min<uint32_t>(desiredCount, 3);
    for (uint32_t i = 0; i < lines; ++i) {
        char text[32];
        // Line number and mode are both in the text, as in "op0 m1". Even with two ten-digit
        // numbers it needs 25 bytes with the terminator, so it fits.
        std::snprintf(text, sizeof text, "op%u m%u", i, mode);
        callback->ReceiveDisassembly(VOKALocation_t{address.spaceId, address.addr + 4 * i}, "e1a00000", text);
    }
    // Counts only the lines delivered; if none were asked for, the next address equals the start.
    nextAddr = VOKALocation_t{address.spaceId, address.addr + 4 * lines};
    return VOKA_DISASSEMBLER_STATUS_OK;
}

VOKADisassemblerStatus_t ScriptedDisassembler::GetInstructionType(VOKALocation_t const& address,
                                                                  VOKADisassemblerInstructionType_t& insn_type)
{
    // Odd addresses are calls and even ones are not. The type is filled in although the status
    // returned is an error, so a caller receives both.
    insn_type =
        address.addr % 2 != 0 ? VOKA_DISASSEMBLER_INSTRUCTION_TYPE_CALL : VOKA_DISASSEMBLER_INSTRUCTION_TYPE_NOCALL;
    return VOKA_DISASSEMBLER_STATUS_ILLEGAL_ADDRESS;
}

// Memory holds 4194304 bytes, and addresses index it directly from 0. Without full, the target has
// no profiling interface, disassembler or error text and refuses callbacks.
ScriptedTarget::ScriptedTarget(bool full) : memory(4u << 20), full_(full) {}

// Formats like printf and replaces the last recorded line; text beyond 511 characters is cut off.
// It takes the mutex itself, so a method that already holds it must assign last_ directly, as
// VOKARegWrite and VOKABptSet do.
void ScriptedTarget::note(char const* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> guard(lock_);
    last_ = text;
}

std::string ScriptedTarget::last()
{
    // The copy is made under the lock, so the caller can go on using it while other threads record
    // new lines.
    std::lock_guard<std::mutex> guard(lock_);
    return last_;
}

VOKACallbackObj* ScriptedTarget::callback()
{
    // Only the pointer is read under the lock. The caller invokes it after the lock is released,
    // so the callback can call back into this target without a deadlock.
    std::lock_guard<std::mutex> guard(lock_);
    return callback_;
}

VOKAProfilingCallbacks* ScriptedTarget::profilingCallbacks()
{
    std::lock_guard<std::mutex> guard(lock_);
    return profilingCallbacks_;
}

// Serves the list queries as if each list had exactly two elements: it fills out from its
// beginning with the elements from start onwards and stores how many there were. With start 1 and
// desired 5, out[0] gets element 1 and the count is 1. The fill argument is a plain function
// pointer, so the lambdas passed to it cannot capture anything.
template <typename T>
ScriptedTarget::R ScriptedTarget::two(uint32_t start, uint32_t desired, uint32_t* actual, T* out,
                                      void (*fill)(T&, uint32_t))
{
    // A start of 2 is just past the end and gives an empty result with OK, which suits callers
    // that page until nothing comes. Beyond that the call fails and the count is left unwritten.
    if (start > 2)
        return VOKA_STATUS_IllegalArgument;
    uint32_t n = 0;
    // Two indexes are needed: i selects the element and n the place in the output, and they differ
    // whenever start is not 0.
    for (uint32_t i = start; i < 2 && n < desired; ++i, ++n)
        fill(out[n], i);
    *actual = n;
    return VOKA_STATUS_OK;
}

Plexon* ScriptedTarget::ObtainInterface(char const* name, uint32_t /*minRevision*/, uint32_t* /*actualRevision*/)
{
    // The cast selects the base class that belongs to the name, since this object implements both
    // interfaces and each is reached through its own base.
    if (std::strcmp(name, VOKA::IFNAME()) == 0)
        return static_cast<VOKA*>(this);
    // A target that is not full answers this name like an unknown one, with null.
    if (full_ && std::strcmp(name, VOKAProfiling::IFNAME()) == 0)
        return static_cast<VOKAProfiling*>(this);
    return nullptr;
}

ScriptedTarget::R ScriptedTarget::VOKAXfaceGetFeatures(VOKATargetFeatures_t* f)
{
    copyVOKAText(f->targetName, "Scripted");
    copyVOKAText(f->targetVersion, "1.0");
    f->nrBreakpointsAvailable = 8;
    f->nrExecModes = 2;
    // Matches the number VOKARegGetMap gives the register named PC; the two execution modes
    // likewise agree with VOKAExecGetModes.
    f->nPCRegNum = 15;
    f->handledBreakpoints = VOKA_TARGET_FEATURE_BPT_PROGRAM;
    note("getFeatures pc=%u", f->nPCRegNum);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t* actual, char* message)
{
    // Recorded before the check, so the request can be seen even on a target that then fails it.
    note("getError %u", maxMessageLength);
    if (!full_)
        return VOKA_STATUS_GeneralError;
    char const text[] = "last error text";
    // The text has 15 characters and is copied without a terminator. The count stored is the full
    // 15 even when less fits: with room for 4, "last" is copied and 15 is reported.
    uint32_t const n = std::min<uint32_t>(maxMessageLength, sizeof text - 1);
    std::memcpy(message, text, n);
    *actual = sizeof text - 1;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAXfaceAddCallback(VOKACallbackObj* callbackObj, uint8_t const* /*enable*/)
{
    if (!full_)
        return VOKA_STATUS_CmdNotSupported;
    std::lock_guard<std::mutex> guard(lock_);
    // There is one slot, so a second callback replaces the first.
    callback_ = callbackObj;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAXfaceRemoveCallback(VOKACallbackObj* callbackObj)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Only the callback now in the slot is cleared; any other pointer leaves it as it is, and the
    // call still succeeds.
    if (callback_ == callbackObj)
        callback_ = nullptr;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAXfaceBypass(uint32_t commandLength, char const* command,
                                                  uint32_t maxResponseLength, char* response)
{
    note("bypass %u %s %u", commandLength, command, maxResponseLength);
    // With no room the response is not touched at all. Otherwise it is cut to fit and terminated:
    // "abcdef" with room for 8 comes back as "echo:ab".
    if (maxResponseLength > 0)
        std::snprintf(response, maxResponseLength, "echo:%s", command);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAGetTargetInfo(VOKATargetInfo_t* info)
{
    *info = VOKATargetInfo_t(3, "Scripted", "core", "1.0", "a scripted core", "Core", 2, true, 0, "Sys", 1, "system",
                             false);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAGetParameters(uint32_t start, uint32_t desired, uint32_t* actual,
                                                    VOKAParameterInfo_t* params)
{
    return two<VOKAParameterInfo_t>(start, desired, actual, params, [](VOKAParameterInfo_t& p, uint32_t i) {
        // The two parameters differ in type, an integer and a string, so both kinds of description
        // are produced.
        p = VOKAParameterInfo_t(i, i == 0 ? "speed" : "name", i == 0 ? VOKA_PARAM_INT : VOKA_PARAM_STRING, "d", 0, 0,
                                100, 10, "x");
    });
}

ScriptedTarget::R ScriptedTarget::VOKAGetParameterInfo(char const* name, VOKAParameterInfo_t* param)
{
    // Any name is accepted and comes back in the description.
    note("getParameterInfo %s", name);
    *param = VOKAParameterInfo_t(0, name, VOKA_PARAM_INT, "asked", 1, 0, 9, 3, "");
    return VOKA_STATUS_OK;
}

// The array is both input and output: the ids are read from it and the values are stored beside
// them. Ids 3 and 7 give 103 and 107 and are recorded as "getParameterValues 2 3 7".
ScriptedTarget::R ScriptedTarget::VOKAGetParameterValues(uint32_t count, uint32_t* actual, VOKAParameterValue_t* values)
{
    std::string ids;
    for (uint32_t i = 0; i < count; ++i) {
        ids += " " + std::to_string(values[i].parameterID);
        values[i].intValue = 100 + values[i].parameterID;
    }
    note("getParameterValues %u%s", count, ids.c_str());
    *actual = count;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKASetParameters(uint32_t count, VOKAParameterValue_t* values,
                                                    VOKAFactoryErrorMessage_t* error)
{
    // Only the first value is recorded, and only if there is one. The error record is read rather
    // than written, so the line shows what it held when the call arrived.
    note("setParameters %u %u %lld %u", count, count > 0 ? values[0].parameterID : 0,
         count > 0 ? static_cast<long long>(values[0].intValue) : 0LL, error->erroneousParameterId);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAExecGetModes(uint32_t start, uint32_t desired, uint32_t* actual,
                                                   VOKAExecMode_t* modes)
{
    return two<VOKAExecMode_t>(start, desired, actual, modes, [](VOKAExecMode_t& m, uint32_t i) {
        m.id = i;
        copyVOKAText(m.name, i == 0 ? "Stop" : "Run");
    });
}

ScriptedTarget::R ScriptedTarget::VOKAExecGetResetLevels(uint32_t start, uint32_t desired, uint32_t* actual,
                                                         VOKAResetLevel_t* levels)
{
    return two<VOKAResetLevel_t>(start, desired, actual, levels, [](VOKAResetLevel_t& l, uint32_t i) {
        l.id = i;
        copyVOKAText(l.name, i == 0 ? "Cold" : "Warm");
    });
}

ScriptedTarget::R ScriptedTarget::VOKAExecSetMode(uint32_t mode)
{
    // Changes the mode without telling the callback, unlike VOKAExecContinue and VOKAExecStop.
    note("setMode %u", mode);
    mode_ = mode;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAExecGetMode(uint32_t* mode)
{
    *mode = mode_;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAExecSingleStep(uint32_t count, bool stepCycle, bool stepOver)
{
    note("singleStep %u %d %d", count, stepCycle, stepOver);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAExecReset(uint32_t level)
{
    note("reset %u", level);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAExecContinue()
{
    note("continue");
    // The mode is stored before the callback runs, so a client that asks for it from inside the
    // callback already sees Run.
    mode_ = VOKA_EXECMODE_Run;
    if (VOKACallbackObj* cb = callback())
        cb->modeChange(VOKA_EXECMODE_Run, 0);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAExecStop()
{
    note("stop");
    // Stored before the callback for the same reason as in VOKAExecContinue.
    mode_ = VOKA_EXECMODE_Stop;
    if (VOKACallbackObj* cb = callback())
        cb->modeChange(VOKA_EXECMODE_Stop, 0);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAExecGetExceptions(uint32_t start, uint32_t desired, uint32_t* actual,
                                                        VOKAException_t* exceptions)
{
    return two<VOKAException_t>(start, desired, actual, exceptions, [](VOKAException_t& e, uint32_t i) {
        e.number = i;
        copyVOKAText(e.name, i == 0 ? "IRQ" : "FIQ");
        // The vectors are 0x18 for IRQ and 0x1C for FIQ.
        e.vector = VOKALocation_t{0, 0x18 + 4 * i};
    });
}

ScriptedTarget::R ScriptedTarget::VOKAExecAssertException(uint32_t exception, uint32_t action)
{
    note("assertException %u %u", exception, action);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAExecGetPipeStages(uint32_t start, uint32_t desired, uint32_t* actual,
                                                        VOKAPipeStage_t* stages)
{
    return two<VOKAPipeStage_t>(start, desired, actual, stages, [](VOKAPipeStage_t& s, uint32_t i) {
        s.id = i;
        copyVOKAText(s.name, i == 0 ? "IF" : "EX");
        // The register ids are 20 and 21, apart from the 30 and 31 of the stage fields, so a
        // mix-up of the two lists would show.
        s.contentInfoRegisterId = 20 + i;
    });
}

ScriptedTarget::R ScriptedTarget::VOKAExecGetPipeStageFields(uint32_t start, uint32_t desired, uint32_t* actual,
                                                             VOKAPipeStageField_t* fields)
{
    return two<VOKAPipeStageField_t>(start, desired, actual, fields, [](VOKAPipeStageField_t& f, uint32_t i) {
        f.pipeStageId = i;
        f.registerId = 30 + i;
    });
}

ScriptedTarget::R ScriptedTarget::VOKAExecLoadApplication(char const* filename, bool loadData, bool verbose,
                                                          char const* parameters)
{
    note("load %s %d %d %s", filename, loadData, verbose, parameters);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAExecUnloadApplication(char const* filename)
{
    note("unload %s", filename);
    return VOKA_STATUS_OK;
}

// Offers one application at most. The start index is recorded but does not affect the result.
ScriptedTarget::R ScriptedTarget::VOKAExecGetLoadedApplications(uint32_t start, uint32_t desired, uint32_t* actual,
                                                                char* names, uint32_t nameLength, char* parameters,
                                                                uint32_t parameterLength)
{
    note("loaded %u %u %u %u", start, desired, nameLength, parameterLength);
    *actual = 0;
    // Both buffers need room for at least one character and the terminator; otherwise the count
    // stays 0 and neither is written. Longer texts are cut, so a name length of 4 yields "app".
    if (desired > 0 && nameLength > 1 && parameterLength > 1) {
        std::snprintf(names, nameLength, "app.axf");
        std::snprintf(parameters, parameterLength, "-v");
        *actual = 1;
    }
    return VOKA_STATUS_OK;
}

// The value needs 33 bits, so it would come back as 0x23456789 if it were cut to 32 somewhere on
// the way.
ScriptedTarget::R ScriptedTarget::VOKAGetInstructionCount(uint64_t* count)
{
    *count = 0x123456789ULL;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAGetCycleCount(uint64_t* count, bool systemCycles)
{
    *count = systemCycles ? 2000 : 1000;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKARegGetGroups(uint32_t start, uint32_t desired, uint32_t* actual,
                                                   VOKARegGroup_t* groups)
{
    return two<VOKARegGroup_t>(start, desired, actual, groups, [](VOKARegGroup_t& g, uint32_t i) {
        g = VOKARegGroup_t(i, i == 0 ? "Core" : "System", 16, "registers", false);
    });
}

ScriptedTarget::R ScriptedTarget::VOKARegGetMap(uint32_t group, uint32_t start, uint32_t desired, uint32_t* actual,
                                                VOKARegInfo_t* regs)
{
    // The first element is read before it is filled, so the line shows what the caller put in the
    // array; -2 is recorded when no element was asked for and none may be read.
    note("regGetMap %u dwarf=%d", group, desired > 0 ? regs[0].dwarfIndex : -2);
    return two<VOKARegInfo_t>(start, desired, actual, regs, [](VOKARegInfo_t& r, uint32_t i) {
        copyVOKAText(r.name, i == 0 ? "R0" : "PC");
        // The numbers are 0 and 15, so a register's number cannot be confused with its position in
        // the list.
        r.regNumber = i == 0 ? 0 : 15;
        r.bitsWide = 32;
    });
}

ScriptedTarget::R ScriptedTarget::VOKARegGetCompound(uint32_t reg, uint32_t start, uint32_t desired, uint32_t* actual,
                                                     uint32_t* components)
{
    note("regGetCompound %u", reg);
    return two<uint32_t>(start, desired, actual, components, [](uint32_t& c, uint32_t i) { c = 100 + i; });
}

ScriptedTarget::R ScriptedTarget::VOKARegWrite(uint32_t count, VOKAReg_t const* regs, uint32_t* written,
                                               bool sideEffects)
{
    // Held for the whole batch, so a read on another thread sees all of these writes or none.
    std::lock_guard<std::mutex> guard(lock_);
    for (uint32_t i = 0; i < count; ++i)
        regs_[regs[i].regNumber] = regs[i];
    *written = count;
    // Assigned directly because note() would lock the mutex that is already held here.
    last_ = "regWrite " + std::to_string(count) + " " + std::to_string(sideEffects);
    return VOKA_STATUS_OK;
}

// Each element names its register on entry. One written earlier is replaced by the stored record;
// for one that was not, only the bytes are set, to the pattern 0x11, and the other fields stay as
// the caller gave them.
ScriptedTarget::R ScriptedTarget::VOKARegRead(uint32_t count, VOKAReg_t* regs, uint32_t* read, bool /*sideEffects*/)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (uint32_t i = 0; i < count; ++i) {
        auto const found = regs_.find(regs[i].regNumber);
        if (found != regs_.end())
            regs[i] = found->second;
        else
            std::memset(regs[i].bytes, 0x11, sizeof regs[i].bytes);
    }
    *read = count;
    return VOKA_STATUS_OK;
}

uint64_t ScriptedTarget::VOKAGetPC(bool& isVirtual)
{
    isVirtual = true;
    return 0x8000;
}

uint64_t ScriptedTarget::VOKAGetPC_bool()
{
    return 0x8000;
}

ScriptedTarget::R ScriptedTarget::VOKAGetCommitedPCs(uint32_t start, uint32_t desired, uint32_t* actual, uint64_t* pcs)
{
    // The first of the two, 0x8000, equals the current program counter; the second is 0x8004.
    return two<uint64_t>(start, desired, actual, pcs, [](uint64_t& pc, uint32_t i) { pc = 0x8000 + 4 * i; });
}

ScriptedTarget::R ScriptedTarget::VOKAMemGetSpaces(uint32_t start, uint32_t desired, uint32_t* actual,
                                                   VOKAMemSpaceInfo_t* spaces)
{
    return two<VOKAMemSpaceInfo_t>(start, desired, actual, spaces, [](VOKAMemSpaceInfo_t& s, uint32_t i) {
        // The ids are 0 and 5, so a space's id differs from its place in the list.
        s = VOKAMemSpaceInfo_t(i == 0 ? "Memory" : "Cache", "space", i == 0 ? 0 : kCacheSpace, 8, 0xFFFFFFFF, 1, 1, 0,
                               0, i, 0, 0, -1);
    });
}

ScriptedTarget::R ScriptedTarget::VOKAMemGetBlocks(uint32_t space, uint32_t start, uint32_t desired, uint32_t* actual,
                                                   VOKAMemBlockInfo_t* blocks)
{
    // The space is only recorded; each one reports the same two blocks.
    note("memGetBlocks %u", space);
    return two<VOKAMemBlockInfo_t>(start, desired, actual, blocks, [](VOKAMemBlockInfo_t& b, uint32_t i) {
        copyVOKAText(b.memBlockName, i == 0 ? "RAM" : "ROM");
        b.id = static_cast<uint16_t>(i);
        b.endAddr = 0xFFFF;
    });
}

// Writes all units or none. The space is recorded but does not select separate storage, so a write
// through one space is visible through any other.
ScriptedTarget::R ScriptedTarget::VOKAMemWrite(VOKAAddrComplete_t address, uint32_t units, uint32_t unitSize,
                                               uint8_t const* data, uint32_t* written, bool sideEffects)
{
    // Widened before multiplying: 0x40000000 units of 4 bytes would give 0 in 32 bits and slip
    // past the size check.
    uint64_t const bytes = uint64_t(units) * unitSize;
    // Recorded before the range check, so refused writes leave a line as well.
    note("memWrite %u %llu %u %u %d", address.location.spaceId, static_cast<unsigned long long>(address.location.addr),
         units, unitSize, sideEffects);
    if (address.location.addr + bytes > memory.size()) {
        *written = 0;
        return VOKA_STATUS_IllegalArgument;
    }
    std::memcpy(memory.data() + address.location.addr, data, bytes);
    *written = units;
    return VOKA_STATUS_OK;
}

// Leaves no recorded line, so the text from an earlier call is still there after a read. A refused
// read does not touch the data buffer.
ScriptedTarget::R ScriptedTarget::VOKAMemRead(VOKAAddrComplete_t address, uint32_t units, uint32_t unitSize,
                                              uint8_t* data, uint32_t* read, bool /*sideEffects*/)
{
    uint64_t const bytes = uint64_t(units) * unitSize;
    if (address.location.addr + bytes > memory.size()) {
        // Claims more than asked: the server must not believe it.
        *read = units + 5;
        return VOKA_STATUS_IllegalArgument;
    }
    std::memcpy(data, memory.data() + address.location.addr, bytes);
    *read = units;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAMemGetOverlays(uint32_t start, uint32_t desired, uint32_t* actual,
                                                     uint32_t* overlays)
{
    return two<uint32_t>(start, desired, actual, overlays, [](uint32_t& o, uint32_t i) { o = 50 + i; });
}

// Pages through the stored breakpoints in the order of the map. With three of them, start 1 and
// desired 1, the first is skipped, the second goes to bpts[0] and the loop ends at the third. A
// start past the end gives an empty list with OK.
ScriptedTarget::R ScriptedTarget::VOKABptGetList(uint32_t start, uint32_t desired, uint32_t* actual,
                                                 VOKABptDescription_t* bpts)
{
    std::lock_guard<std::mutex> guard(lock_);
    uint32_t n = 0;
    uint32_t index = 0;
    for (auto const& [id, request] : bpts_) {
        if (index++ < start)
            continue;
        // Tested before anything is stored, so a desired count of 0 never touches the array.
        if (n == desired)
            break;
        bpts[n].bptNumber = id;
        bpts[n].bptInfo = request;
        ++n;
    }
    *actual = n;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKABptRead(uint32_t id, VOKABptRequest_t* request)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto const found = bpts_.find(id);
    // An unknown id fails and leaves the caller's request unchanged.
    if (found == bpts_.end())
        return VOKA_STATUS_IllegalArgument;
    *request = found->second;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKABptSet(VOKABptRequest_t const* request, uint32_t* id)
{
    std::lock_guard<std::mutex> guard(lock_);
    *id = nextBpt_++;
    // The id comes from a counter that clearing does not turn back, so a removed breakpoint's id
    // is not handed out to the next one.
    bpts_[*id] = *request;
    last_ = "bptSet useFormalCondition=" + std::to_string(request->useFormalCondition);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKABptClear(uint32_t id)
{
    std::lock_guard<std::mutex> guard(lock_);
    // The number of erased entries tells whether the id existed, so clearing the same breakpoint
    // twice fails the second time.
    return bpts_.erase(id) != 0 ? VOKA_STATUS_OK : VOKA_STATUS_IllegalArgument;
}

ScriptedTarget::R ScriptedTarget::VOKABptConfigure(uint32_t id, VOKABptConfigure_t configuration)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto const found = bpts_.find(id);
    if (found == bpts_.end())
        return VOKA_STATUS_IllegalArgument;
    // The configuration goes into the stored request, where VOKABptRead and VOKABptGetList will
    // show it.
    found->second.enabled = configuration;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAGetCacheInfo(uint32_t space, VOKACacheInfo_t* info)
{
    // Ordinary memory spaces have no cache description and are refused.
    if (space != kCacheSpace)
        return VOKA_STATUS_IllegalArgument;
    *info = VOKACacheInfo_t{kCacheLine, 20, 4, 1};
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKACacheRead(VOKALocation_t address, uint32_t lines, uint8_t* data, uint8_t* tags,
                                                uint8_t* dirty, uint8_t* valid, uint32_t* read, bool /*sideEffects*/)
{
    // Returns four lines at most, so a caller has to use the count it gets back rather than the
    // one it asked for.
    uint32_t const n = std::min<uint32_t>(lines, 4);
    for (uint32_t i = 0; i < n; ++i) {
        // Each line is filled with the low byte of its address plus its index: from address 0x20
        // the first line holds 0x20 throughout and the second 0x21. Tags run from 0x70 and the
        // dirty flags alternate, beginning with 0.
        std::memset(data + i * kCacheLine, static_cast<int>(address.addr + i), kCacheLine);
        tags[i] = static_cast<uint8_t>(0x70 + i);
        dirty[i] = static_cast<uint8_t>(i % 2);
        valid[i] = 1;
    }
    *read = n;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKACacheWrite(VOKALocation_t address, uint32_t lines, uint8_t const* data,
                                                 uint8_t const* tags, uint8_t const* dirty, uint8_t const* valid,
                                                 uint32_t* written, bool sideEffects)
{
    // The line samples the first data byte, dirty flag and valid flag but the last tag, so a tag
    // array that was cut short would be noticed. With no lines nothing is read. Nothing is stored
    // either, so VOKACacheRead still returns its pattern.
    note("cacheWrite %llu %u %02x %02x %u %u %d", static_cast<unsigned long long>(address.addr), lines,
         lines > 0 ? data[0] : 0, lines > 0 ? tags[lines - 1] : 0, lines > 0 ? dirty[0] : 0, lines > 0 ? valid[0] : 0,
         sideEffects);
    *written = lines;
    return VOKA_STATUS_OK;
}

VOKADisassembler* ScriptedTarget::VOKAGetDisassembler()
{
    // The target keeps ownership: the pointer is to a member and is valid only as long as the
    // target lives.
    return full_ ? &disassembler_ : nullptr;
}

VOKAAddrComplete_t ScriptedTarget::VOKAVirtualToPhysical(VOKAAddrComplete_t vaddr)
{
    // The argument is a copy, so the caller's address is unchanged. The fixed offset is undone by
    // VOKAPhysicalToVirtual: 0x8000 becomes 0x9000 and then 0x8000 again.
    vaddr.location.addr += 0x1000;
    return vaddr;
}

VOKAAddrComplete_t ScriptedTarget::VOKAPhysicalToVirtual(VOKAAddrComplete_t paddr)
{
    paddr.location.addr -= 0x1000;
    return paddr;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileSetup(uint32_t value, uint32_t count,
                                                   VOKAProfileSetupEntry_t const* entries)
{
    // The first entry's resource is recorded only if there is an entry to read.
    note("profileSetup %u %u %u", value, count, count > 0 ? entries[0].resource : 0);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileControl(uint32_t value)
{
    note("profileControl %u", value);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileTraceControl(uint32_t a, uint32_t b, uint32_t c)
{
    note("profileTraceControl %u %u %u", a, b, c);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileGetExecution(uint32_t* result, uint32_t value, uint32_t desired,
                                                          uint32_t* actual, uint64_t* values)
{
    *result = value + 1;
    // Gives 10 and 11 with a result of value + 1, while VOKAProfileGetMemory gives 20 and 21 with
    // value + 2, so an answer shows which of the two calls produced it. The start is fixed at 0,
    // so the helper never refuses.
    return two<uint64_t>(0, desired, actual, values, [](uint64_t& v, uint32_t i) { v = 10 + i; });
}

ScriptedTarget::R ScriptedTarget::VOKAProfileGetMemory(uint32_t* result, uint32_t value, uint32_t desired,
                                                       uint32_t* actual, uint64_t* values)
{
    *result = value + 2;
    return two<uint64_t>(0, desired, actual, values, [](uint64_t& v, uint32_t i) { v = 20 + i; });
}

ScriptedTarget::R ScriptedTarget::VOKAProfileGetTrace(uint32_t /*value*/, uint32_t desired, uint32_t* actual,
                                                      VOKAProfileTraceEntry_t* entries)
{
    return two<VOKAProfileTraceEntry_t>(0, desired, actual, entries, [](VOKAProfileTraceEntry_t& e, uint32_t i) {
        e.kind = 1;
        e.value = 30 + i;
    });
}

ScriptedTarget::R ScriptedTarget::VOKAProfileGetRegAccesses(uint32_t /*value*/, uint32_t count,
                                                            VOKAProfileRegAccessEntry_t* entries, uint32_t* actual)
{
    for (uint32_t i = 0; i < count; ++i)
        entries[i].reads = entries[i].regNumber * 2;
    *actual = count;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileSetRegAccesses(uint32_t /*value*/, uint32_t count,
                                                            VOKAProfileRegAccessEntry_t const* /*entries*/,
                                                            uint32_t* result)
{
    *result = count;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileGetMemAccesses(VOKAAddrComplete_t address, uint32_t count,
                                                            VOKAProfileMemAccessEntry_t* entries, uint32_t* actual)
{
    // At most two entries are returned, holding the given address and the one after it.
    uint32_t const n = std::min<uint32_t>(count, 2);
    for (uint32_t i = 0; i < n; ++i)
        entries[i].address = address.location.addr + i;
    *actual = n;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileSetMemAccesses(VOKAAddrComplete_t /*address*/, uint32_t count,
                                                            VOKAProfileMemAccessEntry_t const* /*entries*/,
                                                            uint32_t* result)
{
    *result = count;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileGetAddrExecutionFrequency(uint64_t address, uint32_t count,
                                                                       uint64_t* values, uint32_t* actual)
{
    // Each value is derived from the address, so 0x100 gives 0x100 and 0x101; a larger count still
    // yields two.
    uint32_t const n = std::min<uint32_t>(count, 2);
    for (uint32_t i = 0; i < n; ++i)
        values[i] = address + i;
    *actual = n;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileSetAddrExecutionFrequency(uint64_t /*address*/, uint32_t count,
                                                                       uint64_t const* values, uint32_t* result)
{
    *result = count > 0 ? static_cast<uint32_t>(values[count - 1]) : 0;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAGetNumberOfInstructions(uint32_t* count)
{
    *count = 77;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileInitInstructionResultArray(uint32_t count,
                                                                        VOKAProfileInstructionEntry_t* entries,
                                                                        uint32_t* actual)
{
    uint32_t const n = std::min<uint32_t>(count, 2);
    for (uint32_t i = 0; i < n; ++i) {
        // These values, 0 and 1, are what VOKAProfileGetInstructionExecutionFrequency later
        // computes its counts from.
        entries[i].value = i;
        copyVOKAText(entries[i].mnemonic, i == 0 ? "add" : "sub");
        entries[i].count = 5 + i;
    }
    *actual = n;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileGetInstructionExecutionFrequency(uint32_t count,
                                                                              VOKAProfileInstructionEntry_t* entries,
                                                                              uint32_t* actual)
{
    for (uint32_t i = 0; i < count; ++i)
        entries[i].count = uint64_t(entries[i].value) * 3;
    *actual = count;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileSetInstructionExecutionFrequency(
    uint32_t count, VOKAProfileInstructionEntry_t const* entries, uint32_t* result)
{
    *result = count > 0 ? static_cast<uint32_t>(entries[count - 1].count + entries[count - 1].value) : 0;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKARegisterProfileResourceAccess(char const* name, uint32_t value)
{
    note("registerResource %s %u", name, value);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAUnregisterProfileResourceAccess(char const* name)
{
    note("unregisterResource %s", name);
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileRegisterCallBack(VOKAProfilingCallbacks* callbacks)
{
    std::lock_guard<std::mutex> guard(lock_);
    // As with the target's own callback there is one slot, and the latest registration wins.
    profilingCallbacks_ = callbacks;
    return VOKA_STATUS_OK;
}

ScriptedTarget::R ScriptedTarget::VOKAProfileUnregisterCallBack(VOKAProfilingCallbacks* callbacks)
{
    std::lock_guard<std::mutex> guard(lock_);
    // A pointer that is not the registered one changes nothing, so a late unregistration cannot
    // remove its successor.
    if (profilingCallbacks_ == callbacks)
        profilingCallbacks_ = nullptr;
    return VOKA_STATUS_OK;
}

}  // namespace voka_server_test
