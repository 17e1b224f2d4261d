/*
 * Turns a trace call into one information report: checks the verbosity, formats into a stack
 * buffer, and falls back to a per-thread buffer for long text. The group mask is not tested here;
 * callers do that with on().
 */
#include "Framework/scheduler/systemc/Trace.h"

#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/support/ThreadKept.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace qor {

namespace trace_detail {
constexpr int kTraceLevel = 500;
constexpr std::size_t kStackText = 1024;

// Formats into buffer, growing the thread's long-text buffer when needed;
// returns the text.
__attribute__((format(printf, 3, 0))) char const* formatText(char* buffer, std::size_t size, char const* format,
                                                             va_list args)
{
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_list again;
    va_copy(again, args);
    int const length = std::vsnprintf(buffer, size, format, args);
    // The length excludes the terminating zero: 1023 characters still fit the 1024 bytes, 1024 do
    // not.
    if (length < 0 || static_cast<std::size_t>(length) < size) {
        va_end(again);
        return length < 0 ? "" : buffer;
    }
    struct LongText;
    // The returned text stays valid only until this thread formats its next long one.
    std::vector<char>& longText = zg::threadKept<std::vector<char>, LongText>();
    longText.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(longText.data(), longText.size(), format, again);
    va_end(again);
    return longText.data();
}
}  // namespace trace_detail

void trace_gate::report(char const* type, char const* file, int line, char const* format, ...) const
{
    qor_report_handler_if* handler = get_report_handler();
    if (handler->get_verbosity_level() < trace_detail::kTraceLevel)
        return;
    char buffer[trace_detail::kStackText];
    va_list args;
    va_start(args, format);
    char const* text = trace_detail::formatText(buffer, sizeof buffer, format, args);
    va_end(args);
    handler->info(trace_detail::kTraceLevel, type, file, line, "%s", text);
}

}  // namespace qor
