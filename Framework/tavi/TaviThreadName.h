#ifndef FRAMEWORK_TAVI_TAVITHREADNAME_H
#define FRAMEWORK_TAVI_TAVITHREADNAME_H

// Thread names for debuggers: the codec's one call into the operating system,
// kept in this file so that no other part of the codec includes a system
// header. The system's entry point is looked up at run time, once per
// process, so that the codec also runs on C libraries without it.

#include <string_view>

namespace tavi {
namespace q0lyn {

/// Names the calling thread for debuggers with the first 15 characters of
/// name. Does nothing where the system offers no thread names; failures of
/// the system call are ignored. Any thread may call it, at any time.
void setThreadName(std::string_view name);

}  // namespace q0lyn
}  // namespace tavi

#endif
