#ifndef FRAMEWORK_TRACE_PLUGINS_MESSAGES_H
#define FRAMEWORK_TRACE_PLUGINS_MESSAGES_H

// Message texts of the trace plugins, each exactly as the system prints it.

namespace zg {
namespace msg {
namespace plugins {

}  // namespace plugins
}  // namespace msg
}  // namespace zg

#endif
