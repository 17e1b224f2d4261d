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

// --- cpimodel ---
// Building the model: a CPI line whose class or group has no definition. The
// name, the instruction set's text and the profile's CPU type.
constexpr char const kNoClassOrGroupDefinition[] = "ERROR: Instruction Class or Group '%s' has no definition, when "
                                                   "Instruction Set is '%s' and the CPU Type is '%s'.\n";
// A class named by a group has no definition; as above.
constexpr char const kNoGroupMemberDefinition[] =
    "ERROR: Instruction Class '%s' has no definition, when Instruction Set is '%s' and the CPU Type is '%s'.\n";
// The group name, the instruction set's text and the profile's CPU type.
constexpr char const kGroupNotExpanded[] =
    "ERROR: Instruction Group '%s' could not be expanded, Instruction Set is '%s' and the CPU Type is '%s'.\n";
// The group name.
constexpr char const kNoGroupDefinition[] = "ERROR: Couldn't find definition for group named:%s\n";
// Group nesting: each text is followed by the chain of group names, joined by
// kContains, and a line feed. A cycle ends its chain with the repeated name.
constexpr char const kEndlessGroupIndirection[] = "ERROR: Aparently endless group indirection detected: ";
constexpr char const kCircularDependency[] = "ERROR: Circular dependency detected: ";
constexpr char const kContains[] = " contains ";
// The node's name and size, its root's name and size.
constexpr char const kNodeSizeMismatch[] = "ERROR: Inst \"%s\" has size %d but its root is Inst \"%s\" of size %d.\n";
constexpr char const kNoRepresentativeWord[] = "ERROR: Couldn't find an opcode which could match this instruction.\n";
// The number of search steps after which the search gave up.
constexpr char const kRepresentativeSearchBound[] =
    "ERROR: Couldn't find an opcode which could match this instruction within %lu search steps.\n";
// The word, the instruction set's text; then each class name in double
// quotes, separated by kNameSeparator, and kMultipleClassesEnd.
constexpr char const kMultipleClasses[] =
    "ERROR: Instruction with opcode:0x%x maps to multiple instruction classes in instruction set \"%s\" (";
constexpr char const kQuotedName[] = "\"%s\"";
constexpr char const kNameSeparator[] = ",";
constexpr char const kMultipleClassesEnd[] = ")\n";

}  // namespace cpi
}  // namespace msg
}  // namespace zg

#endif
