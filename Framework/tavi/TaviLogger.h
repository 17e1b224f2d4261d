#ifndef FRAMEWORK_TAVI_TAVILOGGER_H
#define FRAMEWORK_TAVI_TAVILOGGER_H

#include "Framework/zg/support/LockOrder.h"

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>

namespace tavi {
namespace q0lyn {

/// Console logger of one protocol participant: error, warning and
/// information lines and traces of the messages that pass, on the standard
/// output. Every line starts with the logger's name. All loggers share one
/// process-wide console lock, so lines from different threads never
/// interleave; it is taken last (zg::LockRank::Leaf), so that a line may be
/// written under any other lock, and nothing but the writing is done under
/// it. Any thread may log; the owner sets flags and namer before sharing the
/// logger.
class TaviLogger
{
public:
    /// Turns an instance id into a readable name; may return "" for "unknown".
    using InstanceNamer = std::function<std::string(uint64_t)>;

    /// Flag bits.
    static constexpr uint32_t kTraceModeMask = 0x07;  ///< 0 none, 1 summary, 2 JSON text, 3 dump
    static constexpr uint32_t kTraceWords = 0x08;     ///< also the raw words of every traced message
    static constexpr uint32_t kAbsoluteTime = 0x10;   ///< seconds within the current 1000 s
    static constexpr uint32_t kDeltaTime = 0x20;      ///< microseconds since this logger's last line

    explicit TaviLogger(std::string const& name);
    TaviLogger(TaviLogger const&) = delete;
    TaviLogger& operator=(TaviLogger const&) = delete;

    std::string const& getName() const { return name_; }
    uint32_t getFlags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }
    void setInstanceNamer(InstanceNamer namer) { namer_ = std::move(namer); }

    /// The prefix, "Error:" / "Warning:" / "Info:" and the printf-style text,
    /// which supplies its own leading words and newline.
    void logError(char const* format, ...) __attribute__((format(printf, 2, 3)));
    void logWarning(char const* format, ...) __attribute__((format(printf, 2, 3)));
    void logInfo(char const* format, ...) __attribute__((format(printf, 2, 3)));

    /// The namer's name when it gives one; else "framework.GlobalInstance"
    /// for 0 and "instance.<id>" for any other id.
    std::string describeInstance(uint64_t id) const;

    /// Writes the trace of one message selected by the flags, under the
    /// console lock; the summary, which asks the namer, is made before it is
    /// taken. Reader errors of a malformed message propagate and nothing of
    /// that trace is written.
    void traceMessage(uint64_t const* words);
    /// The same to any stream, without the lock.
    std::ostream& traceMessageTo(std::ostream& stream, uint64_t const* words);
    /// One line: "REQ:<n>: <caller> -> <dest> method(params)", "NOT: -> ...",
    /// or "RES:<n>: <dest> <- result=..." / "<- error.code=...".
    std::string summarizeMessage(uint64_t const* words) const;

    /// Holds the console lock for callers that write to the standard output
    /// themselves; nothing else is done while it is held.
    static std::unique_lock<zg::OrderedMutex> lockConsole();

    /// The absolute time stamp of a line at wall-clock seconds: the seconds
    /// within the current thousand, capped at 999.999999, as "%010.6f:".
    static std::string absoluteTimeStamp(double seconds);

private:
    void logLine(char const* level, char const* format, va_list args);
    /// traceMessageTo with the summary line (mode 1) made already.
    std::ostream& writeTrace(std::ostream& stream, uint64_t const* words, std::string const& summary);
    /// The name, ":" and the time stamps that the flags ask for; updates the
    /// last time when the delta stamp is on. Call with the console lock held.
    std::string linePrefix();

    std::string name_;
    InstanceNamer namer_;
    uint32_t flags_ = 0;
    double lastTime_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
