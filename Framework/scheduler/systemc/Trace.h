#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_TRACE_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_TRACE_H

// The gate in front of the binding's trace messages. Each message belongs to
// a group (a mask); it is produced only when the gate's flags intersect the
// mask and the process report handler's verbosity is at least 500, and then
// goes out as an information report at level 500.
//
// Callers test on() first so that a closed gate costs one AND and formats
// nothing:
//     if (gate.on(kMask)) gate.report(kType, __FILE__, __LINE__, msg::kText, name);
// Names and values always travel as arguments of the format.

#include <cstdint>

namespace qor {

class trace_gate
{
public:
    /// Trace groups; every mask includes the bit 0x1 that stands for all
    /// messages.
    static constexpr std::uint32_t kAll = 0x1;
    static constexpr std::uint32_t kKernel = 0x3;
    static constexpr std::uint32_t kTimers = 0x11;
    static constexpr std::uint32_t kThreads = 0x21;
    static constexpr std::uint32_t kThreadSignals = 0x41;
    static constexpr std::uint32_t kCallbacks = 0x81;
    static constexpr std::uint32_t kAsync = 0x101;
    static constexpr std::uint32_t kQuantum = 0x801;
    /// Gates on the verbosity level only.
    static constexpr std::uint32_t kLevelOnly = ~std::uint32_t{0};

    constexpr explicit trace_gate(std::uint32_t flags = 0) : flags_(flags) {}

    std::uint32_t flags() const { return flags_; }
    bool on(std::uint32_t mask) const { return (flags_ & mask) != 0; }

    /// Formats and reports the message at level 500 when the report handler's
    /// verbosity is at least 500. Simulation thread or any thread the report
    /// handler accepts; ends the process when no report handler is set.
    void report(char const* type, char const* file, int line, char const* format, ...) const
        __attribute__((format(printf, 5, 6)));

private:
    std::uint32_t flags_;
};

}  // namespace qor

#endif
