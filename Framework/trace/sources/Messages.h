#ifndef FRAMEWORK_TRACE_SOURCES_MESSAGES_H
#define FRAMEWORK_TRACE_SOURCES_MESSAGES_H

// Message texts of the trace sources, each exactly as the system prints it.

namespace zg {
namespace msg {
namespace trace {

}  // namespace trace
}  // namespace msg
}  // namespace zg

#endif
