#ifndef FRAMEWORK_COMPONENTS_GENERATED_MESSAGES_H
#define FRAMEWORK_COMPONENTS_GENERATED_MESSAGES_H

// Message texts of the generated components, each exactly as the system
// prints it.

namespace zg {
namespace msg {
namespace generated {

// Debug views.
/// The bypass command that generated views answer themselves, and its answer.
constexpr char const kGetFeaturesCommand[] = "GetFeatures";
constexpr char const kGetFeaturesReply[] = "::REZUVAVEV:";
/// Instance path below the top component, register id: a write to a
/// read-only register (a warning).
constexpr char const kReadOnlyRegisterWrite[] = "%s: Write access error: Read only register - 0x%x\n";
/// The same report as the unseparated register tables give it.
constexpr char const kReadOnlyRegisterWriteUnseparated[] = "%sWrite access error: Read only register - 0x%x\n";

// Parameters of generated components. Type name (without Component__), id:
/// a debug read or write of an id that the type does not declare.
constexpr char const kUndefinedParameterRead[] =
    "error: Component__%s::parameter_read_func: undefined parameter id '0x%08x'\n";
constexpr char const kUndefinedParameterWrite[] =
    "error: Component__%s::parameter_write_func: undefined parameter id '0x%08x'\n";
constexpr char const kUndefinedStringParameterRead[] =
    "error: Component__%s::parameter_read_string_func: undefined parameter id '0x%08x'\n";
constexpr char const kUndefinedStringParameterWrite[] =
    "error: Component__%s::parameter_write_string_func: undefined parameter id '0x%08x'\n";

// Register blocks. Instance path below the top component: a refused read.
constexpr char const kUnalignedRead[] = "%s: unaligned read - aborting\n";
constexpr char const kUnsupportedReadSize[] = "%s: ignoring read of unsupported size access\n";

// Compositions and factories.

}  // namespace generated
}  // namespace msg
}  // namespace zg

#endif
