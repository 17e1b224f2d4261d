#include "debug/voka_server/VOKACommLog.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace vexal {

namespace {

std::atomic<int> logLevel{0};

std::mutex& lineLock()
{
    static std::mutex lock;
    return lock;
}

constexpr int kMessageLimit = 499;

void writeLine(CommLine kind, int error, char const* format, va_list args)
{
    char message[kMessageLimit + 1];
    std::vsnprintf(message, sizeof message, format, args);
    std::lock_guard<std::mutex> guard(lineLock());
    if (kind == CommLine::trace) {
        std::fprintf(stdout, "server:VOKAComm: %s\n", message);
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "server:VOKAComm: %s, GetLastError = %d\n", message, error);
        std::fflush(stderr);
    }
}

bool enabled(CommLine kind)
{
    int const level = logLevel.load(std::memory_order_relaxed);
    switch (kind) {
    case CommLine::error:
        return true;
    case CommLine::detail:
        return level >= 1;
    case CommLine::trace:
        return level >= 2;
    }
    return false;
}

}  // namespace

int commLogLevel()
{
    return logLevel.load(std::memory_order_relaxed);
}

void setCommLogLevel(int level)
{
    logLevel.store(level, std::memory_order_relaxed);
}

void vokaCommLog(CommLine kind, char const* format, ...)
{
    int const error = errno;
    if (!enabled(kind))
        return;
    va_list args;
    va_start(args, format);
    writeLine(kind, error, format, args);
    va_end(args);
}

void vokaCommLogErrno(CommLine kind, int error, char const* format, ...)
{
    if (!enabled(kind))
        return;
    va_list args;
    va_start(args, format);
    writeLine(kind, error, format, args);
    va_end(args);
}

void vokaPlainPrint(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    std::lock_guard<std::mutex> guard(lineLock());
    std::vprintf(format, args);
    std::fflush(stdout);
    va_end(args);
}

}  // namespace vexal
