#ifndef FRAMEWORK_TRACE_SOURCES_MESSAGES_H
#define FRAMEWORK_TRACE_SOURCES_MESSAGES_H

// Message texts of the trace sources, each exactly as the system prints it.

namespace zg {
namespace msg {
namespace trace {

// Trace sources: field types.
// Debug-protocol type text of a field type code outside the known ones.
constexpr char const kInvalidFieldType[] = "(invalid RUVO field type)";

}  // namespace trace
}  // namespace msg
}  // namespace zg

#endif
