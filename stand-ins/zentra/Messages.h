#ifndef STAND_INS_ZENTRA_MESSAGES_H
#define STAND_INS_ZENTRA_MESSAGES_H

// Texts of the Zentra stand-in.

namespace zentra_msg {

constexpr char const kUnknownModel[] = "Zentra has no model named \"%s\"\n";
constexpr char const kVersion[] = "11.23.25";
// What the stand-in is, said once by libZentra.so on its first model with
// cores.
constexpr char const kStandIn[] = "Zentra stand-in: the processor models execute no instructions; each core counts "
                                  "one instruction per cycle of its clock\n";

constexpr char const kElfNotElf[] = "not an ELF file";
constexpr char const kElfNotLittleEndian[] = "not a little-endian ELF file";
constexpr char const kElfBadClass[] = "neither a 32-bit nor a 64-bit ELF file";
constexpr char const kElfTruncated[] = "ELF file truncated";
constexpr char const kElfTooLarge[] = "ELF segments larger than 1 GiB";
// File name, then the reason.
constexpr char const kLoadFailed[] = "%s: cannot load: %s";
constexpr char const kCannotRead[] = "cannot read the file";
// Address of the first byte that the bus refused.
constexpr char const kWriteFailed[] = "the bus refused a write at 0x%llx";
// The entry point, then the width of the core's PC in bits.
constexpr char const kEntryTooWide[] = "the entry point 0x%llx does not fit the core's %u-bit PC";

constexpr char const kCoreGroup[] = "Core";

// The recorded-event file: its variable, the prefix of a refusal (before
// "line N: " and the reason), and the reasons.
constexpr char const kEventsVariable[] = "ZENTRA_STANDIN_EVENTS";
constexpr char const kEventsRefused[] = "ZENTRA_STANDIN_EVENTS: ";
constexpr char const kEventsUnreadable[] = "ZENTRA_STANDIN_EVENTS: cannot read \"%s\"\n";
constexpr char const kScriptLineTooLong[] = "the line is longer than 1 MiB";
constexpr char const kScriptTooFewWords[] = "expected <core path> <count> <instance path> <source> [FIELD=value]...";
constexpr char const kScriptUnknownCore[] = "unknown core \"%s\"";
constexpr char const kScriptBadCount[] = "\"%s\" is no instruction count";
constexpr char const kScriptCountBehind[] = "count %s is behind the previous one of \"%s\"";
constexpr char const kScriptUnknownInstance[] = "unknown instance \"%s\"";
constexpr char const kScriptUnknownSource[] = "\"%s\" has no source \"%s\"";
constexpr char const kScriptOpenQuote[] = "a quoted text is not closed";
constexpr char const kScriptNotAField[] = "\"%s\" is not FIELD=value";
constexpr char const kScriptUnknownField[] = "source \"%s\" has no field \"%s\"";
constexpr char const kScriptFieldTwice[] = "field \"%s\" is given twice";
constexpr char const kScriptBadValue[] = "field \"%s\" cannot take the value %s";

// The model's clock timer, after the model's instance name and ".".
constexpr char const kSliceTimer[] = "sliceTimer";
// The source a cache dumps its type with.
constexpr char const kCacheInfoSource[] = "CACHE_INFO";
constexpr char const kPcName[] = "PC";
constexpr char const kPcDescription[] = "Program counter";
constexpr char const kInstructionCountName[] = "InstructionCount";
constexpr char const kInstructionCountDescription[] = "Instructions executed: one per cycle of the core's clock";
constexpr char const kMemorySpace[] = "Memory";
constexpr char const kMemorySpaceDescription[] = "Memory seen through the core's bus master";
constexpr char const kCoreTargetSuffix[] = "_core";
constexpr char const kCoreDescription[] = "Core";
constexpr char const kStepTimer[] = "step";
constexpr char const kStepCommand[] = "Tovaro-Step64:";

constexpr char const kPortMasterBus[] = "wendra_m";
constexpr char const kPortMasterControl[] = "control";
constexpr char const kPortSlaveDevice[] = "device";
constexpr char const kPortSlaveBus[] = "wendra_s";
constexpr char const kPortClock[] = "clk_in";
constexpr char const kMasterSuffix[] = "master";
constexpr char const kSlaveSuffix[] = "slave";

// The register group that shows what reached a model's input ports.
constexpr char const kInputsGroup[] = "Inputs";
constexpr char const kInputCountSuffix[] = ".count";
constexpr char const kInputValueDescription[] = "Last value received; all ones before the first";
constexpr char const kInputCountDescription[] = "Values received";

}  // namespace zentra_msg

#endif
