/*
 * Holds the constant tables that describe the trace's parameters: id, name, type, help text, range
 * and initial value. One table covers the base parameters, and two more cover groups whose ids
 * start at 101 and 201. A small helper builds the on/off rows, while integer and string rows are
 * spelled out. Callers get a pointer to a table's first record and pair it with the matching count
 * constant; base records can also be found by name. Nothing here stores a current value or checks
 * one against its range.
 */
#include "plugins/text_trace/DorvikParameters.h"

#include <cstring>
#include <limits>

namespace dorvik {
namespace {

using vexal::VOKA_PARAM_BOOL;
using vexal::VOKA_PARAM_INT;
using vexal::VOKA_PARAM_STRING;
using vexal::VOKAParameterInfo_t;

// Upper bound of the two instruction counts. The records carry signed 64-bit bounds, so the range
// ends here although `Dorvik::Parameters` keeps the counts as uint64_t.
constexpr int64_t kCountMax = std::numeric_limits<int64_t>::max();
// Held as 64 bits to match the bounds in a record; it caps quantum-size, whose lower bound is 1,
// so a quantum of 0 is out of range.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Builds one on/off row. The name pointer is stored, not the text, so pass a string literal or
// something else that lives as long as the tables. For base rows, `initial` has to agree with the
// member initialiser in `Dorvik::Parameters`, since the two are written separately.
VOKAParameterInfo_t flag(uint32_t id, char const* name, int64_t initial, char const* description)
{
    // After the description come a 0 (among these tables only trace-file has a 1 there), the
    // bounds 0 and 1, the initial value, and an empty text that a flag has no use for.
    return {id, name, VOKA_PARAM_BOOL, description, 0, 0, 1, initial, ""};
}

// Zero-initialised before construction, so the padding inside each record
// stays zero when a record is copied whole across the plug-in boundary.
VOKAParameterInfo_t const baseInfos[kBaseParameterCount] = {
    {kTraceFile, "trace-file", VOKA_PARAM_STRING,
     "Trace output file. The default is an empty string, which means stdout unless RUVO_PELLAM_LOG is set. STDOUT "
     "means stdout. STDERR means stderr. Setting this parameter at runtime causes the current trace file to be "
     "flushed and closed and a new one to be opened. Writing at runtime, STDOUT, STDERR, and RUVO_PELLAM_LOG are not "
     "supported when trace-file-per-comp=1.",
     1, 0, 1, 1, ""},
    flag(kTraceFilePerComp, "trace-file-per-comp", 0, "Write trace to multiple files"),
    {kTraceInstStem, "trace-inst-stem", VOKA_PARAM_STRING, "Base instance path to select a group of instances to trace",
     0, 0, 1, 0, ""},
    flag(kTraceInstructions, "trace_instructions", 1, "Trace instructions"),
    flag(kTraceCoreRegisters, "trace_core_registers", 1,
         "Trace the core registers R0-R14, the CPSR, and the SPSR registers."),
    flag(kTraceVfp, "trace_vfp", 1, "Trace the VFP and Rulix registers, including FPSCR and FPEXC."),
    flag(kTraceMaskSRegs, "trace_mask_s_regs", 0, "Represent non-updated bytes as ---- in S-registers trace."),
    flag(kTraceCp15, "trace_cp15", 1, "Trace writes to CP15 registers."),
    flag(kTraceLoadsStores, "trace_loads_stores", 1,
         "Trace loads and stores that are triggered by instructions. These might go into the memory subsystem, into "
         "a cache, or into a TCM. This considerably slows down the model."),
    flag(kTraceTagLoadsStores, "trace_tag_loads_stores", 1,
         "Trace tag loads and stores that are triggered by MTE instructions. These might go into the memory "
         "subsystem, into a cache, or into a TCM. This considerably slows down the model."),
    flag(kTraceBusAccesses, "trace_bus_accesses", 0,
         "Trace bus accesses by the core. This includes accesses by the caches of the core. This considerably slows "
         "down the model."),
    flag(kTraceEvents, "trace_events", 1, "Trace events, for example exceptions and mode changes."),
    flag(kTraceBranches, "trace_branches", 0,
         "Trace changes of the program flow like direct or indirect branches and exception returns."),
    flag(kTraceGenericEvents, "trace_generic_events", 0, "Trace generic events."),
    {kStartInstructionCount, "start-instruction-count", VOKA_PARAM_INT,
     "The instruction count when the tracing should start. Default is to trace from the beginning.", 0, 0, kCountMax, 0,
     ""},
    {kEndInstructionCount, "end-instruction-count", VOKA_PARAM_INT,
     "The instruction count when the tracing should be stopped. Default is to never stop tracing.", 0, 0, kCountMax, 0,
     ""},
    {kQuantumSize, "quantum-size", VOKA_PARAM_INT,
     "Set the default quantum size used to compute when the tracing should start and stop, in instructions. This is "
     "overridden by the CORE_INFO.QUANTUM_SIZE trace source field of the component, if present.",
     0, 1, kInt32Max, static_cast<int64_t>(kDefaultQuantumSize), ""},
    {kLoadstoreDisplayWidth, "loadstore-display-width", VOKA_PARAM_INT,
     "Memory transactions can involve up to 64 bytes. For easier readability these can be broken up into multiple "
     "memory access records with a smaller number of bytes. 0 means do not break up any transaction.",
     0, 0, 64, kInitialDisplayWidth, ""},
    flag(kUpdatedRegisters, "updated-registers", 0,
         "Trace the updated value of registers rather than the written value"),
    flag(kQuiet, "quiet", 0, "Limit output to trace information"),
    flag(kUnbuffered, "unbuffered", 0,
         "Trace events as they arrive and flush each fwrite. Prints IT even when IS should be printed."),
    flag(kTraceAarch64VfpFullWidth, "trace_aarch64_vfp_full_width", 0,
         "Trace a write to an S or D register in the 64-bit execution state as a write to the corresponding V "
         "register"),
    flag(kInstructionCountIsPerTarget, "instruction-count-is-per-target", 1,
         "If true (default) then the start-instruction-count and end-instruction-count parameters apply to "
         "individual targets separately. If false, all components start and stop tracing at once when the first "
         "component reaches the instruction count."),
    flag(kUseInstrCntAsTimestamp, "use_instr_cnt_as_timestamp", 0,
         "Use the instruction count as the timestamp instead of the simulation time"),
    flag(kUseInstEndForInstCounter, "use_inst_end_for_inst_counter", 0,
         "When using the instruction count as the timestamp, if true, increase the instruction count at INST_END "
         "instead of INST. When using the simulation time as the timestamp, this parameter has no effect"),
};

// Ids run from 101 to 111 in row order. Keep the row count equal to the array size: a surplus row
// does not compile, but a shortfall leaves zeroed records with a null name at the end.
VOKAParameterInfo_t const pirnInfos[kPirnParameterCount] = {
    flag(101, "trace_mmu", 1, "Trace mmu tablewalks and associated information."),
    flag(102, "trace_cache", 1, "Trace cache fills and evictions"),
    flag(103, "trace_dap", 1, "Trace accesses on the debug access port"),
    flag(104, "trace_loads_store_memtype", 0, "Show memory type information for core loads and stores"),
    flag(105, "trace_memory", 0, "Trace memory accesses just outside the core."),
    flag(106, "trace_spe", 1, "Trace SPE data written to memory."),
    flag(107, "trace_atomic", 1, "Trace memory update by atomic operation."),
    flag(108, "trace_bte", 1, "Trace opcode rejected by BTE."),
    flag(109, "trace_ete", 1, "Trace packets generated by the ETE."),
    flag(110, "trace_gpt", 1, "Trace packets generated by the GPT."),
    flag(111, "trace_hdbss", 1, "Trace packets generated by the HDBSS."),
};

// The one row here that is not a flag, trace_gicv3_comms, is a bit mask, so its maximum is 1 + 2 +
// 4 = 7; a value of 5, for example, selects CPU and internal.
VOKAParameterInfo_t const v8Infos[kV8ParameterCount] = {
    flag(201, "trace_gicv3", 1, "Trace GICv3 memory mapped accesses"),
    flag(202, "trace_gicv3_reads", 0, "Trace GICv3 memory mapped reads"),
    {203, "trace_gicv3_comms", VOKA_PARAM_INT,
     "Trace GICv3 communications between cores and distributor. Bitfield; 1 = trace CPU; 2 = trace RD0; 4 = trace "
     "internal",
     0, 0, 7, 0, ""},
    flag(204, "trace_gicv3_its", 0, "Trace GICv3 ITS command execution"),
    flag(205, "trace_exception_reasons", 1, "Trace INFO_EXCEPTION_REASONS (M-class only so far)"),
};

}  // namespace

// The pointer carries no length: valid indexes are 0 to kBaseParameterCount - 1. The records are
// static and constant, so the caller neither frees nor changes them.
vexal::VOKAParameterInfo_t const* baseParameterInfos()
{
    return baseInfos;
}

// Bounded by kPirnParameterCount. These records are not searched by `findBaseParameterInfo`.
vexal::VOKAParameterInfo_t const* pirnParameterInfos()
{
    return pirnInfos;
}

// Bounded by kV8ParameterCount; as with the other tables, the pointer stays usable until the
// program ends.
vexal::VOKAParameterInfo_t const* v8ParameterInfos()
{
    return v8Infos;
}

// `name` must not be null, because it goes straight to strcmp. The match is exact, including case
// and the mix of hyphens and underscores: "trace-file" is found, "trace_file" is not.
vexal::VOKAParameterInfo_t const* findBaseParameterInfo(char const* name)
{
    // Iterating by reference matters, since the address handed back must be that of the table
    // record and not of a loop copy. Subtracting `baseParameterInfos()` from it therefore gives
    // the row index, for example 16 for "quantum-size".
    for (VOKAParameterInfo_t const& info : baseInfos) {
        if (std::strcmp(info.name, name) == 0)
            return &info;
    }
    // Reached for an unknown or empty name and also for names of the other two tables, such as
    // "trace_mmu", so null means "not a base parameter" rather than "no such parameter".
    return nullptr;
}

}  // namespace dorvik
