/*
 * Collects formatted reports in memory so that a test can query them by kind and message type. The
 * printf-style entry points differ only in kind and level, and hand their argument list to one
 * private function that filters, formats and stores. The verbosity is atomic and the list is
 * guarded by a mutex, so reporting and querying may happen on different threads. Queries work on
 * copies and stay valid after a later clear.
 */
#ifndef TESTS_SUPPORT_RECORDINGREPORTHANDLER_H
#define TESTS_SUPPORT_RECORDINGREPORTHANDLER_H

// A process report handler for tests: keeps every report it lets through
// (information gated like the real handler, at max(level, 200)) with its kind,
// message type and text. Any thread.

#include "Framework/scheduler/systemc/ReportHandler.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace zg_test {

class RecordingReportHandler : public qor::qor_report_handler_if
{
public:
    struct Report
    {
        std::string kind;
        std::string type;
        std::string text;
    };

    // Returns the previous level, so a caller can put it back afterwards.
    int set_verbosity_level(int level) override { return verbosity_.exchange(level); }
    int get_verbosity_level() override { return verbosity_.load(); }
    void info(char const* type, char const* file, int line, char const* format, ...) override
    {
        va_list args;
        va_start(args, format);
        add("info", 200, type, format, args);
        va_end(args);
        (void)file;
        (void)line;
    }
    void info(int level, char const* type, char const* file, int line, char const* format, ...) override
    {
        va_list args;
        va_start(args, format);
        // Levels below 200 are raised to 200: a report at 100 is still dropped when the verbosity
        // is 150, and one at 300 needs a verbosity of at least 300.
        add("info", level < 200 ? 200 : level, type, format, args);
        va_end(args);
        (void)file;
        (void)line;
    }
    void warning(char const* type, char const* file, int line, char const* format, ...) override
    {
        va_list args;
        va_start(args, format);
        // Level 0 passes at any verbosity from 0 up; only a negative verbosity silences warnings,
        // errors and fatals.
        add("warning", 0, type, format, args);
        va_end(args);
        (void)file;
        (void)line;
    }
    void error(char const* type, char const* file, int line, char const* format, ...) override
    {
        va_list args;
        va_start(args, format);
        add("error", 0, type, format, args);
        va_end(args);
        (void)file;
        (void)line;
    }
    void fatal(char const* type, char const* file, int line, char const* format, ...) override
    {
        va_list args;
        va_start(args, format);
        add("fatal", 0, type, format, args);
        // Only records: control returns to the caller even after a fatal report.
        va_end(args);
        (void)file;
        (void)line;
    }

    std::vector<Report> reports() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.clear();
    }
    /// The texts of the reports of the kind ("info", "warning", "error",
    /// "fatal") and message type.
    std::vector<std::string> texts(std::string const& kind, std::string const& type) const
    {
        std::vector<std::string> result;
        // Iterates over the copy that reports() returns, so the mutex is not held while the
        // strings are compared.
        for (Report const& report : reports())
            if (report.kind == kind && report.type == type)
                result.push_back(report.text);
        return result;
    }
    /// The texts of the information reports of type.
    std::vector<std::string> texts(std::string const& type) const { return texts("info", type); }

private:
    // The format is argument 5 because the implicit this counts as the first; the 0 says the
    // arguments come as a va_list, which the compiler cannot check.
    __attribute__((format(printf, 5, 0))) void add(char const* kind, int level, char const* type, char const* format,
                                                   va_list args)
    {
        if (level > verbosity_.load())
            return;
        char buffer[4096];
        // Texts longer than 4095 characters are cut to fit, with the terminating null. Formatting
        // happens before the lock is taken, which keeps the locked section short.
        std::vsnprintf(buffer, sizeof buffer, format, args);
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.push_back({kind, type != nullptr ? type : "", buffer});
    }

    std::atomic<int> verbosity_{200};
    mutable std::mutex mutex_;
    std::vector<Report> reports_;
};

}  // namespace zg_test

#endif
