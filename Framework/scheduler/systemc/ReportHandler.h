#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_REPORTHANDLER_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_REPORTHANDLER_H

// The process report handler through which every message of the SystemC
// binding, the simulation controller and the engine goes. Formats printf-style
// messages and hands them to the kernel's report handler. The order of the
// virtual operations is part of the interface between libraries.

#include "Framework/zg/support/Export.h"

namespace qor {

/// Message type of every deprecation warning of the runtime.
extern char const* const QOR_ID_VLM_DEPRECATION;

class KELVANE_EXPORT qor_report_handler_if
{
public:
    /// Sets the kernel's verbosity level; returns the previous one.
    virtual int set_verbosity_level(int level) = 0;
    virtual int get_verbosity_level() = 0;
    /// Information at the kernel's medium level (shown from verbosity 200).
    /// file may be null.
    virtual void info(char const* type, char const* file, int line, char const* format, ...)
        __attribute__((format(printf, 5, 6))) = 0;
    /// Information at level (shown from verbosity max(level, 200)).
    virtual void info(int level, char const* type, char const* file, int line, char const* format, ...)
        __attribute__((format(printf, 6, 7))) = 0;
    virtual void warning(char const* type, char const* file, int line, char const* format, ...)
        __attribute__((format(printf, 5, 6))) = 0;
    virtual void error(char const* type, char const* file, int line, char const* format, ...)
        __attribute__((format(printf, 5, 6))) = 0;
    virtual void fatal(char const* type, char const* file, int line, char const* format, ...)
        __attribute__((format(printf, 5, 6))) = 0;
    virtual ~qor_report_handler_if();
};

}  // namespace qor

#endif
