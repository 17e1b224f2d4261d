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

}  // namespace cpi
}  // namespace msg
}  // namespace zg

#endif
