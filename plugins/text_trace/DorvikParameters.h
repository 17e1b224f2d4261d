#ifndef PLUGINS_TEXT_TRACE_DORVIKPARAMETERS_H
#define PLUGINS_TEXT_TRACE_DORVIKPARAMETERS_H

#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstddef>
#include <cstdint>

// The descriptions of the text trace's parameters, in three levels: the base
// instance's 25 (ids 0 to 24), the memory-system level's 11 (ids 101 to 111)
// and the 64-bit level's 5 (ids 201 to 205). The tables are made when the
// library loads and never change.

namespace dorvik {

/// Ids of the base parameters, which the instance applies itself.
enum BaseParameter : uint32_t
{
    kTraceFile = 0,
    kTraceFilePerComp = 1,
    kTraceInstStem = 2,
    kTraceInstructions = 3,
    kTraceCoreRegisters = 4,
    kTraceVfp = 5,
    kTraceMaskSRegs = 6,
    kTraceCp15 = 7,
    kTraceLoadsStores = 8,
    kTraceTagLoadsStores = 9,
    kTraceBusAccesses = 10,
    kTraceEvents = 11,
    kTraceBranches = 12,
    kTraceGenericEvents = 13,
    kStartInstructionCount = 14,
    kEndInstructionCount = 15,
    kQuantumSize = 16,
    kLoadstoreDisplayWidth = 17,
    kUpdatedRegisters = 18,
    kQuiet = 19,
    kUnbuffered = 20,
    kTraceAarch64VfpFullWidth = 21,
    kInstructionCountIsPerTarget = 22,
    kUseInstrCntAsTimestamp = 23,
    kUseInstEndForInstCounter = 24,
};

constexpr uint32_t kBaseParameterCount = 25;
constexpr uint32_t kPirnParameterCount = 11;
constexpr uint32_t kV8ParameterCount = 5;
constexpr uint32_t kAllParameterCount = kBaseParameterCount + kPirnParameterCount + kV8ParameterCount;

/// The quantum size the instance starts with; an explicit value equal to it
/// leaves the current one.
constexpr uint64_t kDefaultQuantumSize = 10000;
/// The display width the instance starts with (the factory reports 8).
constexpr int32_t kInitialDisplayWidth = 4;
constexpr int64_t kReportedDisplayWidth = 8;

vexal::VOKAParameterInfo_t const* baseParameterInfos();
vexal::VOKAParameterInfo_t const* pirnParameterInfos();
vexal::VOKAParameterInfo_t const* v8ParameterInfos();

/// The base description named exactly `name`, or null.
vexal::VOKAParameterInfo_t const* findBaseParameterInfo(char const* name);

}  // namespace dorvik

#endif
