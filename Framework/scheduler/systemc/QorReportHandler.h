#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_QORREPORTHANDLER_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_QORREPORTHANDLER_H

#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/zg/support/Export.h"

#include <cstdint>
#include <memory>

namespace sc_core {
class sc_report;
}

namespace qor {

/// The process report handler: formats printf-style messages and hands them
/// to the kernel's report handler, which shows, logs, counts, throws or stops
/// as its actions say. Any thread may report.
///
/// Construction reads the environment once: VLM_QOR_DEPRECATION_WARNINGS (a
/// value that is not a number above 0 silences deprecation warnings),
/// VLM_QOR_VERBOSITY_LEVEL (the kernel's verbosity level), and
/// VLM_QOR_ENABLE_ASYNC_REPORT with VLM_QOR_ASYNC_REPORT_MAX_SIZE (display and
/// logging move to a worker thread behind a queue of that many reports, 4096
/// by default, at least 1). Destruction puts the kernel's default handler
/// back, ends the worker, and sums up deprecation warnings when there were any.
class KELVANE_EXPORT qor_report_handler : public qor_report_handler_if
{
public:
    /// One queued report: a deep copy of the kernel's report (null for the
    /// entry that ends the worker) and its action bits.
    struct report_t
    {
        std::unique_ptr<sc_core::sc_report> report;
        std::uint32_t actions = 0;

        report_t();
        report_t(report_t&&) noexcept;
        report_t& operator=(report_t&&) noexcept;
        ~report_t();
    };

    qor_report_handler();
    ~qor_report_handler() override;
    qor_report_handler(qor_report_handler const&) = delete;
    qor_report_handler& operator=(qor_report_handler const&) = delete;

    int set_verbosity_level(int level) override;
    int get_verbosity_level() override;
    void info(char const* type, char const* file, int line, char const* format, ...) override
        __attribute__((format(printf, 5, 6)));
    void info(int level, char const* type, char const* file, int line, char const* format, ...) override
        __attribute__((format(printf, 6, 7)));
    void warning(char const* type, char const* file, int line, char const* format, ...) override
        __attribute__((format(printf, 5, 6)));
    void error(char const* type, char const* file, int line, char const* format, ...) override
        __attribute__((format(printf, 5, 6)));
    void fatal(char const* type, char const* file, int line, char const* format, ...) override
        __attribute__((format(printf, 5, 6)));

    /// Capacity of the asynchronous worker's queue; 0 when reports are shown
    /// on the reporting thread.
    std::uint64_t async_queue_capacity() const;

    /// The asynchronous worker over a TxSharedQueue of report_t.
    class worker_t;

private:
    std::unique_ptr<worker_t> worker_;
};

/// The library's one report handler, made on the first call (thread-safe) and
/// destroyed at process exit.
KELVANE_EXPORT qor_report_handler_if* report_handler_instance();

}  // namespace qor

#endif
