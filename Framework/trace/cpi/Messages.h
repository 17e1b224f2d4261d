#ifndef FRAMEWORK_TRACE_CPI_MESSAGES_H
#define FRAMEWORK_TRACE_CPI_MESSAGES_H

// Message texts of the CPI plug-in, each exactly as the system prints it.

namespace zg {
namespace msg {
namespace cpi {

// Instruction sets: texts of the enumeration, in value order.
constexpr char const kInstructSetA32[] = "A32";
constexpr char const kInstructSetA64[] = "A64";
constexpr char const kInstructSetThumb[] = "Thumb";
constexpr char const kInstructSetT2EE[] = "T2EE";
constexpr char const kInstructSetMax[] = "MAX Instruct Set (alias Invalid Instruct Set)";
constexpr char const kInstructSetAny[] = "*";
// Accepted when parsing as another name of Thumb.
constexpr char const kInstructSetT32[] = "T32";

// CPU types: the name that matches every CPU type.
constexpr char const kAnyCpuType[] = "*";

// An enumeration value outside the enumeration: the line printed, then the
// text of the exception raised.
constexpr char const kUnknownEnumInstructSet[] = "Unknown Enum Instruction Set Value\n";
constexpr char const kBrokenEnumInstructSet[] = "Error with broken CPIPerClass::Utils::EnumInstructSet values";
// The length and characters of the refused instruction set text.
constexpr char const kUnknownInstructSet[] = "Unknown Instruction Set : '%.*s'\n";
// The length and characters of the instruction set text.
constexpr char const kSizeOfUnknownInstructSet[] =
    "CPIPerClass::Utils::GetInstructionSize() called with unknown Instruction Set:%.*s\n";
constexpr char const kMisidentified32Bit[] =
    "CPIPerClass:Utils::GetInstructionSize() mis-identified a instruction as being a 32-bit instruction\n";

// --- cpiplugin ---

// The plug-in and what it registers as.
constexpr char const kPluginType[] = "CPI";
constexpr char const kPluginInstanceName[] = "CPIPerClassPlugin";
constexpr char const kPluginInterfaceName[] = "CPIPluginInterface";
constexpr char const kBuiltinPluginName[] = "CPIPerClass";
constexpr char const kCpiFileParameter[] = "cpi_file";
constexpr char const kCpiFileDescription[] = "A file path to the CPI file to be used for this simulation";

// A logged line: the instance name, then one of the messages below.
constexpr char const kLogLine[] = "%s: %s\n";
constexpr char const kLoadDeferred[] = "constructed - The CPI file load has been deferred";
constexpr char const kLoadedCorrectly[] = "constructed - CPI file loaded correctly";
constexpr char const kLoadHadErrors[] = "constructed - Original CPI file had errors unfortunately";
constexpr char const kCreateReturnedNull[] = "create() returned a null interface";
constexpr char const kCreateReturns[] = "create() returns a interface";
constexpr char const kDestructed[] = "destructed";
// The instance name, then the core's instance name and type name.
constexpr char const kRequestedProfile[] = "%s: Requested Core Perfomance Profile for Instance:\"%s\" of Type:\"%s\"\n";
// The instance name, then the core's instance name, the CPU map's pattern and
// its CPU type.
constexpr char const kInstanceMapped[] = "%s:%s matched %s (mapped to %s)\n";
// The instance name, the file path and the reason.
constexpr char const kLoadAborted[] = "%s: ERROR - CPI file \"%s\" could not be loaded: %s\n";

// ComputeCpi.
constexpr char const kUnknownCodeType[] = "Unknown code type passed to ComputeCpi\n";
constexpr char const kQuindleNotSupported[] = "CPIPerClas plugin doesn't support Quindle Code\n";

}  // namespace cpi
}  // namespace msg
}  // namespace zg

#endif
