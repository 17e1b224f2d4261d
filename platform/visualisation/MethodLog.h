#ifndef PLATFORM_VISUALISATION_METHODLOG_H
#define PLATFORM_VISUALISATION_METHODLOG_H

#include <cstdint>
#include <string>

/// The entry and exit trace of the status display at diagnostics 4: the
/// constructor prints "==Method entry== <name>()", the destructor
/// "==Method exit==  <name>()", each indented by the nesting depth, which
/// grows by 4 inside. Lines go to the standard output, flushed. The depth is
/// one process-wide counter without a lock: the simulation thread alone
/// traces.
class MethodLog
{
public:
    explicit MethodLog(char const* name);
    ~MethodLog();
    MethodLog(MethodLog const&) = delete;
    MethodLog& operator=(MethodLog const&) = delete;

    /// The current depth, in blanks.
    static std::uint32_t depth();

private:
    std::string name_;
};

#endif
