#ifndef FRAMEWORK_ENGINE_ENGINETRACE_H
#define FRAMEWORK_ENGINE_ENGINETRACE_H

// The call trace of the export runtime: every qor class reports its calls at
// level 500 with its class and source texts, only while the report handler's
// verbosity is 500 or more; nothing is formatted below that.

#include "Framework/engine/Messages.h"
#include "Framework/scheduler/systemc/Trace.h"

namespace qor {

constexpr trace_gate kCallTrace(trace_gate::kLevelOnly);

/// "true" or "false".
inline char const* boolText(bool value)
{
    return value ? engine_msg::kTrue : engine_msg::kFalse;
}

}  // namespace qor

#endif
