#ifndef FRAMEWORK_TRACE_SOURCES_KEPTSTRINGS_H
#define FRAMEWORK_TRACE_SOURCES_KEPTSTRINGS_H

#include <cstddef>

namespace zg {

/// A copy of `text` that lives until the library unloads, for declarations
/// that keep text pointers without copying them (enumeration value names of
/// trace fields). Null gives null. Any thread.
char const* keepStaticString(char const* text);

/// The load-time step: room for `count` texts, made before any component.
void reserveKeptStrings(std::size_t count);
/// The unload step: frees every kept text, then the list. Pointers handed out
/// are dangling afterwards.
void releaseKeptStrings();

}  // namespace zg

#endif
