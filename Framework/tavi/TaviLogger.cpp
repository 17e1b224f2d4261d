#include "Framework/tavi/TaviLogger.h"

#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonReader.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <system_error>

namespace tavi {
namespace q0lyn {

namespace {

// Created by the first logger and never destroyed, so that loggers of
// objects destroyed at exit can still log.
std::atomic<zg::OrderedMutex*> consoleLock{nullptr};

void createConsoleLock()
{
    try {
        static zg::OrderedMutex creation("TaviLogger console creation", zg::LockRank::Leaf);
        std::lock_guard<zg::OrderedMutex> guard(creation);
        if (consoleLock.load() == nullptr) {
            consoleLock.store(new zg::OrderedMutex("TaviLogger console", zg::LockRank::Leaf));
        }
    } catch (std::system_error const& e) {
        std::fputs(msg::kLockCreationFailed, stderr);
        std::fprintf(stderr, "%s%s:%d\n", msg::kLockErrorCode, e.code().category().name(), e.code().value());
        std::fprintf(stderr, "%s%s\n", msg::kLockErrorMeaning, e.what());
    }
}

// Wall-clock seconds since 1970, from 100-nanosecond ticks.
double wallClockSeconds()
{
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    auto const ticks = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<double>(ticks.count()) / 1e7;
}

std::string decimal(uint64_t value)
{
    return std::to_string(value);
}

// The style-3 text of the value at value, which must lie before end.
std::string valueText(uint64_t const* value, uint64_t const* end)
{
    const uint64_t size = getU64JsonValueSize(value[0]);
    const uint64_t available = static_cast<uint64_t>(end - value);
    std::string text;
    appendU64JsonWordsAsJsonText(3, value, static_cast<size_t>(size < available ? size : available), text);
    return text;
}

}  // namespace

TaviLogger::TaviLogger(std::string const& name) : name_(name), lastTime_(wallClockSeconds())
{
    if (consoleLock.load() == nullptr) {
        createConsoleLock();
    }
}

std::unique_lock<zg::OrderedMutex> TaviLogger::lockConsole()
{
    zg::OrderedMutex* lock = consoleLock.load();
    if (lock == nullptr) {
        return std::unique_lock<zg::OrderedMutex>();
    }
    return std::unique_lock<zg::OrderedMutex>(*lock);
}

std::string TaviLogger::absoluteTimeStamp(double now)
{
    double seconds = now - 1000.0 * std::floor(now / 1000.0);
    if (seconds > 999.999999) {
        seconds = 999.999999;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, msg::kLogAbsoluteTime, seconds);
    return buffer;
}

std::string TaviLogger::linePrefix()
{
    std::string prefix = name_;
    prefix += ':';
    if ((flags_ & (kAbsoluteTime | kDeltaTime)) == 0) {
        return prefix;
    }
    double const now = wallClockSeconds();
    char buffer[64];
    if (flags_ & kAbsoluteTime) {
        prefix += absoluteTimeStamp(now);
    }
    if (flags_ & kDeltaTime) {
        std::snprintf(buffer, sizeof buffer, msg::kLogDeltaTime,
                      static_cast<long long>(std::llround((now - lastTime_) * 1e6)));
        prefix += buffer;
        lastTime_ = now;
    }
    return prefix;
}

void TaviLogger::logLine(char const* level, char const* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char buffer[512];
    int const length = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    std::string text;
    if (length >= 0 && static_cast<size_t>(length) < sizeof buffer) {
        text.assign(buffer, static_cast<size_t>(length));
    } else if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<size_t>(length));
    }
    std::unique_lock<zg::OrderedMutex> lock = lockConsole();
    std::string line = linePrefix();
    line += level;
    line += text;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void TaviLogger::logError(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    logLine(msg::kLogError, format, args);
    va_end(args);
}

void TaviLogger::logWarning(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    logLine(msg::kLogWarning, format, args);
    va_end(args);
}

void TaviLogger::logInfo(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    logLine(msg::kLogInfo, format, args);
    va_end(args);
}

std::string TaviLogger::describeInstance(uint64_t id) const
{
    if (namer_) {
        std::string name = namer_(id);
        if (!name.empty()) {
            return name;
        }
    }
    if (id == 0) {
        return msg::kGlobalInstanceName;
    }
    return msg::kInstancePrefix + decimal(id);
}

std::string TaviLogger::summarizeMessage(uint64_t const* words) const
{
    if (words == nullptr) {
        return msg::kNullMessage;
    }
    const uint64_t size = getU64JsonValueSize(words[0]);
    unsigned const type = u64json::topByte(words[0]);
    TaviU64JsonReader reader(words, static_cast<size_t>(size));
    std::string line;
    if (type == 0xE0 || type == 0xE1) {
        std::string method;
        uint64_t const* messageEnd;
        {
            TaviU64JsonRequestView request = reader.readRequest();
            method = request.method;
            messageEnd = request.messageEnd();
        }
        uint64_t const* methodWord = words + 3;
        if (methodWord >= messageEnd) {
            throw TaviErrorU64JsonEncodingError(msg::kOutOfData);
        }
        uint64_t const* params = methodWord + getU64JsonValueSize(methodWord[0]);
        if (params > messageEnd) {
            throw TaviErrorU64JsonEncodingError(msg::kOutOfData);
        }
        if (type == 0xE0) {
            line = msg::kSummaryRequest;
            line += decimal(words[1] & 0xFFFFFFFFu);
            line += ':';
            if (method != "instanceRegistry_registerInstance") {
                line += ' ';
                line += describeInstance(words[1] >> 32);
            }
        } else {
            line = msg::kSummaryNotification;
        }
        line += msg::kSummaryTo;
        line += describeInstance(words[2]);
        line += ' ';
        line += method;
        line += '(';
        if (params < messageEnd) {
            const std::string text = valueText(params, messageEnd);
            if (text.size() >= 2) {
                line.append(text, 1, text.size() - 2);
            }
        }
        line += ')';
        return line;
    }
    uint64_t const* messageEnd;
    {
        TaviU64JsonResponseView response = reader.readResponse();
        messageEnd = response.messageEnd();
    }
    line = msg::kSummaryResponse;
    line += decimal(words[1] & 0xFFFFFFFFu);
    line += ": ";
    line += describeInstance(words[2]);
    line += msg::kSummaryFrom;
    const int32_t code = static_cast<int32_t>(words[3] & 0xFFFFFFFFu);
    if (code == 0) {
        line += msg::kSummaryResult;
        line += valueText(words + 4, messageEnd);
        return line;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(code));
    line += msg::kSummaryErrorCode;
    line += errorCodeToString(code);
    line += " (0x";
    line += hex;
    line += msg::kSummaryErrorMessage;
    TaviU64JsonReader message(words + 4, messageEnd);
    line += message.readString();
    if (message.cur() < messageEnd) {
        line += valueText(message.cur(), messageEnd);
    }
    return line;
}

std::ostream& TaviLogger::traceMessageTo(std::ostream& stream, uint64_t const* words)
{
    if ((flags_ & kTraceModeMask) != 1)
        return writeTrace(stream, words, std::string());
    return writeTrace(stream, words, summarizeMessage(words));
}

std::ostream& TaviLogger::writeTrace(std::ostream& stream, uint64_t const* words, std::string const& summary)
{
    const uint32_t mode = flags_ & kTraceModeMask;
    if ((mode == 0 || mode > 3) && (flags_ & kTraceWords) == 0) {
        return stream;
    }
    // Everything that can fail is built before the line is started.
    std::string body;
    if (mode == 1) {
        body = summary;
    } else if (mode == 2) {
        body = u64JsonToJsonString(words, 3);
    } else if ((mode == 3 || (flags_ & kTraceWords)) && words != nullptr) {
        getU64JsonValueSize(words[0]);
    }
    const std::string prefix = linePrefix();
    if (mode == 1 || mode == 2) {
        stream << prefix << body << '\n';
    } else if (mode == 3) {
        writeMessageDump(prefix, stream, words, false);
    }
    if (flags_ & kTraceWords) {
        writeU64JsonDump(prefix, stream, words);
    }
    return stream;
}

void TaviLogger::traceMessage(uint64_t const* words)
{
    // The namer asks the instance registry, whose lock ranks before the
    // console lock.
    const std::string summary = (flags_ & kTraceModeMask) == 1 ? summarizeMessage(words) : std::string();
    std::unique_lock<zg::OrderedMutex> lock = lockConsole();
    writeTrace(std::cout, words, summary);
    std::cout.flush();
}

}  // namespace q0lyn
}  // namespace tavi
