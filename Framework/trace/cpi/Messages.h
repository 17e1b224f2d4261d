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

// --- cpireader ---

// Forms of the definition reader's reports: file name, line number, quoted
// line text and message as arguments.
constexpr char const kReportLineText[] = "ERROR [%s, Line:%u] \"%s\" %s\n";
constexpr char const kReportLineNumber[] = "ERROR [%s, Line:%u] %s\n";
constexpr char const kReportFile[] = "ERROR [%s] %s\n";

// Reader messages, printed in one of the forms above.
constexpr char const kFileNotOpened[] = "File could not be opened";
constexpr char const kLineContainsErrors[] = "Line Contains Errors";
// What stopped the reading of a file: the exception's text.
constexpr char const kReadingStopped[] = "Reading stopped: ";
constexpr char const kEqualsMissingLeftHandSide[] = "Syntax Error: '=' missing Left Hand Side";
constexpr char const kNameUnmatchedQuote[] = "Contains un-matched '\"'";
constexpr char const kUnexpectedToken[] = "Syntax Error: Unexpected token";
constexpr char const kValueUnmatchedQuote[] = "Contians un-matched '\"'";
constexpr char const kIllFormedList[] = "Ill Formed Comma-separated list";
constexpr char const kListNotEmpty[] = "Internal Error: CPIPerClassParser::GetStringListAttribute";
constexpr char const kInvalidClassName[] =
    "Invalid Instruction class name. Alphanumerical values only with '_ 'and '-' characters.";
constexpr char const kMissingClassName[] = "Missing Instruction Class Name property";
constexpr char const kMissingMask[] = "Missing Mask attribute";
constexpr char const kMissingValue[] = "Missing Value attribute";
constexpr char const kMissingISet[] = "Missing ISet attribute";
constexpr char const kUnpairedProhibited[] =
    "ProhibitedMask and ProhibitedValue attributes must be present as matched pairs if either are present.";
constexpr char const kClassUnknownAttribute[] = "Unknown attribute present. Accepts Mask, Value, ISet and optionally "
                                                "CpuType, ProhibitedMask and ProhibitedValue";
constexpr char const kInvalidGroupName[] =
    "Invalid Instruction group name. Alphanumerical values only with '_ 'and '-' characters.";
constexpr char const kMissingGroupName[] = "Missing Instruction Class Group property";
constexpr char const kGroupAttributeCount[] =
    "Should have attributes ISet and Classes with optional attributes CpuType and Mix";
constexpr char const kMissingClasses[] = "Missing Classes attribute";
constexpr char const kGroupUnknownAttribute[] =
    "Unknown attribute present. Accepts ISet and Classes and optionally CpuType and Mix.";
constexpr char const kInvalidMixInName[] =
    "Invalid Mix-In name. Alphanumerical values only with '_ 'and '-' characters.";
constexpr char const kMissingMixInName[] = "Missing Mix In Class Name property";
constexpr char const kMixInAttributeCount[] = "Should have attributes Mask, Value and Suffix";
constexpr char const kMissingSuffix[] = "Missing Suffix attribute";
constexpr char const kInvalidSuffix[] =
    "Invalid Mix-In Suffix. Alphanumerical values only with '_ 'and '-' characters.";
constexpr char const kCpiAttributeCount[] = "Should have attributes ISet and Cpi with optional attribute CpuType.";
constexpr char const kMissingCpi[] = "Missing Cpi attribute";
constexpr char const kCpiNotPositive[] = "Cpi needs to be a positive non-zero number";
constexpr char const kCpiUnknownAttribute[] = "Unknown attribute present. Accepts ISet, Cpi and CpuType";
constexpr char const kMissingCpuTypeName[] = "Missing CPU Type Name property";
constexpr char const kCpuTypeAttributeCount[] = "Should have attribute ISets";
constexpr char const kMissingISets[] = "Missing ISets attribute";
constexpr char const kMissingInstanceName[] = "Missing CPU Instance Name property";
constexpr char const kMapCpuAttributeCount[] = "Should have attribute ToCpuType";
constexpr char const kMissingToCpuType[] = "Missing ToCpuType attribute";
constexpr char const kIncludeAttributeCount[] = "Should have a single attribute FilePath";
constexpr char const kMissingFilePath[] = "Missing FilePath attribute";
// The include path as written and the including file's name.
constexpr char const kIncludeUnreadable[] = "The File \"%s\" included in \"%s\" could not be read.";
// One line per path tried, each after a line end.
constexpr char const kIncludeTried[] = "\n\tINFO: Tried to read \"%s\"";
constexpr char const kPvlibHomeUnset[] =
    "PVLIB_HOME enviroment variable not defined. Is the Include file path relative to it?";
// Followed by the names of the files being read, outermost first, and the
// file that would be read again, joined by kIncludes.
constexpr char const kIncludeCycle[] = "Include cycle: ";
constexpr char const kIncludes[] = " includes ";
// Written after a failed sort or ambiguity check, without a form.
constexpr char const kFailedToSort[] = "Failed to sort or deal with ambiguity\n";

// Store messages: whole lines without file or line.
constexpr char const kUnknownCpuType[] =
    "Unknown Cpu Type: '%s' (Any user defined CPU Types must be defined before use)\n";
constexpr char const kValueNotMasked[] = "ERROR: The Value isn't masked by the Mask\n";
constexpr char const kProhibitedValueNotMasked[] = "ERROR: The prohibited value isn't masked by the prohibited mask\n";
constexpr char const kProhibitedMaskOverlaps[] = "ERROR: The Value Mask and Prohibited Mask have bits in common.\n";
constexpr char const kSameName[] =
    "ERROR: The same name \"%s\" is used within the same instruction set and CPU type.\n";
// The refused class and the class defined before with its encoding.
constexpr char const kSameEncoding[] =
    "Error: Instruction class \"%s\" has the same encoding as \"%s\" for the same instruction set and cpu type.\n";
constexpr char const kSameMixInName[] = "ERROR: The same name \"%s\" is used for a Mix-In as already exists.\n";
constexpr char const kMapToAnyCpu[] = "ERROR: Nonsense to MapCPU to * (any) CPU\n";
constexpr char const kNoMixIn[] = "ERROR: Unable to find a definition for the Mix type:%s\n";
constexpr char const kNoMemberDefinition[] = "No definition for the group named:\"%s\"\n";
// The mix-in's name, then the group's or class's name.
constexpr char const kUnableToMixGroup[] = "Unable to Mix \"%s\" with the Group \"%s\" (See above in the error log)\n";
constexpr char const kUnableToMixClass[] = "Unable to Mix \"%s\" with the Class \"%s\" (See above in the error log)\n";
constexpr char const kMixMaskConflict[] = "Unable to Mix \"%s\" with the Class \"%s\" as their Mask|Value conflicit.\n";
// The mixed name, the class's name and the mix-in's name.
constexpr char const kMixedClassConflict[] = "There already exists an Instruction Class \"%s\" which conflicts with "
                                             "the Mixed Class formed from Instruction Class \"%s\" and MixInType "
                                             "\"%s\"\n";
constexpr char const kMoreThanOneDefault[] =
    "Error: More than one default CPI matching any ISet with any CPU Typename.\n";
// The CPU type and the instruction set's name.
constexpr char const kTwoDefaults[] =
    "ERROR: Two defaults for CPI that could apply for CPU \"%s\" with the instruction set as %s\n";
// The class name, the CPU type and the instruction set's name.
constexpr char const kTwoClassCpis[] =
    "ERROR: Two CPI values for Class \"%s\" that could apply for CPU \"%s\" with the instruction set as \"%s\"\n";
constexpr char const kAmbiguityFound[] = "ERROR: Ambiguity found in the CPI Per Class file. Cases Listed above.\n";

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
