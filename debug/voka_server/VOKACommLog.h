#ifndef DEBUG_VOKA_SERVER_VOKACOMMLOG_H
#define DEBUG_VOKA_SERVER_VOKACOMMLOG_H

#include <cstdarg>

// The log lines of the transport and the call channel: "server:VOKAComm: ",
// the message (cut at 499 characters) and, for errors, ", GetLastError = "
// and errno; errors on the standard error stream, traces on the standard
// output, one whole line at a time under one process-wide lock.

namespace vexal {

/// Which lines are written: 0 only the unconditional errors, 1 adds detailed
/// errors, 2 and 3 add trace lines. Process-wide; 0 at start.
int commLogLevel();
void setCommLogLevel(int level);

enum class CommLine
{
    error,   ///< standard error with the error number, always
    detail,  ///< standard error with the error number, from level 1
    trace,   ///< standard output, from level 2
};

/// Writes one line when the level lets it through. The error number is read
/// before anything else, so the caller's errno is the one reported.
void vokaCommLog(CommLine kind, char const* format, ...) __attribute__((format(printf, 2, 3)));
/// The same, with the error number given.
void vokaCommLogErrno(CommLine kind, int error, char const* format, ...) __attribute__((format(printf, 3, 4)));

/// A plain print on the standard output under the same lock (texts that are
/// not log lines, such as the call channel's drop messages).
void vokaPlainPrint(char const* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vexal

#endif
