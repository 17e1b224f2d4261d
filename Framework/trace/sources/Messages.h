#ifndef FRAMEWORK_TRACE_SOURCES_MESSAGES_H
#define FRAMEWORK_TRACE_SOURCES_MESSAGES_H

// Message texts of the trace sources, each exactly as the system prints it.

namespace zg {
namespace msg {
namespace trace {

// Trace sources: field types.
// Debug-protocol type text of a field type code outside the known ones.
constexpr char const kInvalidFieldType[] = "(invalid RUVO field type)";

// Export of trace sources to the debug protocol.
constexpr char const kOverwritingEventSource[] =
    "Warning: EventSourceBase::createTaviEventSource(): Overwriting existing event source '";
constexpr char const kExportedFieldNotFoundPrefix[] = "addEnumElement(): Field ";
constexpr char const kExportedFieldNotFoundSuffix[] = " not found";
constexpr char const kUseByteArrayOption[] = "useByteArray";
constexpr char const kUseByteArrayDescription[] =
    "Use byte array type for data (true, default) or use uint64_t[] array for data (false).";

// The system trace manager and the bypass printer.
constexpr char const kSystemTraceRevisionTooNew[] =
    "Error: Newer revision '%u' of interface '%s' requested than available (%u).\n"
    "You need a newer release of the tool to work with this trace plugin.\n";
constexpr char const kSystemTraceRegistryHint[] = "You need a newer release of the tool to work with this plugin.\n";
constexpr char const kBypassUnknownComponent[] = "<UNKNOWN COMPONENT>";
constexpr char const kBypassUnknownPrefix[] = "<UNKNOWN ";
constexpr char const kBypassUnnamedTrace[] = "<UNNAMED TRACE>";

}  // namespace trace
}  // namespace msg
}  // namespace zg

#endif
