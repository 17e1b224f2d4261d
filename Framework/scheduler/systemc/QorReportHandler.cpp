/*
 * Formats printf-style messages and passes them to the SystemC report handler, optionally moving
 * display and logging to a worker thread. The public methods go through vreport, which formats the
 * text and calls the kernel under a lock. The kernel then calls its installed handler: its default
 * one, or asyncHandler, which queues a copy for the worker and carries out the remaining actions
 * on the reporting thread. The worker is reached through the global activeWorker, which the
 * constructor sets before installing asyncHandler and the destructor clears after removing it.
 */
#include "Framework/scheduler/systemc/QorReportHandler.h"

#include "Framework/scheduler/systemc/Messages.h"
#include "Framework/scheduler/systemc/TxActiveObject.h"
#include "Framework/scheduler/systemc/TxSharedQueue.h"
#include "Framework/zg/support/ThreadKept.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <systemc>
#include <vector>

namespace qor {

class qor_report_handler::worker_t
    : public TxActiveObject<qor_report_handler::report_t, TxSharedQueue<qor_report_handler::report_t>>
{
public:
    using TxActiveObject::TxActiveObject;
};

namespace qor_report_handler_detail {

// The small buffer lives on the stack and serves ordinary messages; the large one, 1,114,112
// bytes, is used only for messages that fill the small one.
constexpr std::size_t kSmallBuffer = 1024;
constexpr std::size_t kLargeBuffer = 0x110000;
constexpr std::uint64_t kDefaultQueueCapacity = 4096;
// Kernel action bits that the worker takes over, and those that end it.
constexpr std::uint32_t kDisplayAndLog = sc_core::SC_DISPLAY | sc_core::SC_LOG;
// These bits make showQueued report an entry as the last one. They do not make the worker throw,
// stop or abort, since it passes only the display and log bits on.
constexpr std::uint32_t kEndsWorker = sc_core::SC_THROW | sc_core::SC_STOP | sc_core::SC_ABORT;
static_assert(kDisplayAndLog == 0xC && kEndsWorker == 0xC2, "kernel action bits");

// The worker that the installed asynchronous kernel handler feeds. The kernel
// handler is a plain function, so it finds the worker here.
std::atomic<qor_report_handler::worker_t*> activeWorker{nullptr};

// Shows and logs a queued report; the report that throws, stops or aborts is
// the worker's last.
bool showQueued(qor_report_handler::report_t& entry)
{
    bool const last = (entry.actions & kEndsWorker) != 0;
    if (entry.report) {
        // The other action bits are masked out because asyncHandler handles them on the reporting
        // thread; passing them here would carry them out twice.
        sc_core::sc_report_handler::default_handler(*entry.report, entry.actions & kDisplayAndLog);
        entry.report.reset();
    }
    return !last;
}

// Installed as the kernel's handler while the worker runs. Runs on the
// reporting thread.
void asyncHandler(sc_core::sc_report const& report, sc_core::sc_actions const& actions)
{
    // The acquire load pairs with the release store in the constructor, so a thread that sees the
    // pointer also sees the finished worker.
    qor_report_handler::worker_t* worker = activeWorker.load(std::memory_order_acquire);
    if (worker == nullptr) {
        sc_core::sc_report_handler::default_handler(report, actions);
        return;
    }
    qor_report_handler::report_t entry;
    // The entry needs its own copy because the kernel's report is only a reference for the length
    // of this call, while the worker reads it later.
    entry.report = std::make_unique<sc_core::sc_report>(report);
    entry.actions = actions;
    if (!worker->post(entry)) {
        // The worker has ended: nobody would show the report later.
        sc_core::sc_report_handler::default_handler(report, actions);
        return;
    }
    // Runs after the report is queued, because the default handler may throw and the report would
    // otherwise never reach the worker. Example: actions 0x16 (throw, log, cache) leave 0x12 for
    // this thread, while the worker uses only 0x4.
    sc_core::sc_actions const rest = actions & ~kDisplayAndLog;
    if (rest != 0)
        sc_core::sc_report_handler::default_handler(report, rest);
}

bool envInt(char const* name, int& value)
{
    std::string text;
    if (!VLMEnvironmentVariables::get_env_if_present(name, text, true))
        return false;
    // Text that does not start with a number gives 0, so callers cannot tell "abc" from "0". When
    // the variable is absent, value keeps what it held.
    value = std::atoi(text.c_str());
    return true;
}

// Formats into a fixed buffer; a message that fills it is formatted again into
// the thread's large buffer, cut at its size.
__attribute__((format(printf, 6, 0))) void vreport(sc_core::sc_severity severity, int verbosity, char const* type,
                                                   char const* file, int line, char const* format, va_list args)
{
    char small[kSmallBuffer];
    char const* message = small;
    small[0] = '\0';
    if (format != nullptr && format[0] != '\0') {
        va_list again;
        // The first vsnprintf consumes args, so the copy has to be taken beforehand for a possible
        // second pass.
        va_copy(again, args);
        int const length = std::vsnprintf(small, sizeof small, format, args);
        // vsnprintf returns the length the whole message needs, not what it wrote. A result of
        // 1022 keeps the small buffer; 1023 or more formats again into the large one. A negative
        // result, an encoding error, also stays with the small buffer.
        if (length >= static_cast<int>(kSmallBuffer) - 1) {
            struct Large;
            std::vector<char>& large = zg::threadKept<std::vector<char>, Large>();
            large.resize(kLargeBuffer);
            std::vsnprintf(large.data(), large.size(), format, again);
            message = large.data();
        }
        va_end(again);
    }
    if (file == nullptr)
        file = msg::kUnknownFile;
    // The kernel keeps its message types and counts without a lock of its
    // own; reports of this handler reach it one at a time. Recursive: the
    // kernel's actions may report again on the same thread.
    static std::recursive_mutex kernelReports;
    std::lock_guard<std::recursive_mutex> guard(kernelReports);
    // Only the overload for info messages takes a verbosity, which the kernel compares with its
    // own level; the other severities are not filtered by it.
    if (severity == sc_core::SC_INFO)
        sc_core::sc_report_handler::report(severity, type, message, verbosity, file, line);
    else
        sc_core::sc_report_handler::report(severity, type, message, file, line);
}

bool infoShown(int level)
{
    // Levels below SC_MEDIUM are raised to it, so lowering the kernel's verbosity under 200 hides
    // even SC_LOW messages: level 100 needs 200, level 300 needs 300. Callers ask before
    // formatting, so hidden messages cost no formatting.
    int const needed = level > sc_core::SC_MEDIUM ? level : static_cast<int>(sc_core::SC_MEDIUM);
    return sc_core::sc_report_handler::get_verbosity_level() >= needed;
}

}  // namespace qor_report_handler_detail

// These members are defaulted here, not in the header, because the header only forward-declares
// sc_report and deleting it through unique_ptr needs the complete type.
qor_report_handler::report_t::report_t() = default;
qor_report_handler::report_t::report_t(report_t&&) noexcept = default;
qor_report_handler::report_t& qor_report_handler::report_t::operator=(report_t&&) noexcept = default;
qor_report_handler::report_t::~report_t() = default;

qor_report_handler::qor_report_handler()
{
    using namespace qor_report_handler_detail;
    int value = 0;
    // An unset variable leaves the warnings on. Set to "0" or to text that is no number, it
    // silences them; "1" does not.
    if (envInt("VLM_QOR_DEPRECATION_WARNINGS", value) && value <= 0)
        sc_core::sc_report_handler::set_actions(QOR_ID_VLM_DEPRECATION, sc_core::SC_DO_NOTHING);
    if (envInt("VLM_QOR_VERBOSITY_LEVEL", value))
        sc_core::sc_report_handler::set_verbosity_level(value);
    if (VLMEnvironmentVariables::is_env_present("VLM_QOR_ENABLE_ASYNC_REPORT")) {
        std::uint64_t capacity = kDefaultQueueCapacity;
        // Values below 2 become 1, which also keeps a negative number from turning into a huge
        // unsigned capacity: -5 gives 1, 100 gives 100.
        if (envInt("VLM_QOR_ASYNC_REPORT_MAX_SIZE", value))
            capacity = value < 2 ? 1 : static_cast<std::uint64_t>(value);
        worker_ = std::make_unique<worker_t>(capacity, msg::kReportWorkerName, &showQueued);
        activeWorker.store(worker_.get(), std::memory_order_release);
        sc_core::sc_report_handler::set_handler(&asyncHandler);
    }
}

qor_report_handler::~qor_report_handler()
{
    using namespace qor_report_handler_detail;
    // The default handler goes back first, so that new reports no longer take the route through
    // asyncHandler while the worker is being ended.
    sc_core::sc_report_handler::set_handler(&sc_core::sc_report_handler::default_handler);
    if (worker_) {
        qor_report_handler::worker_t* expected = worker_.get();
        // Clears the pointer only if it still names this object's worker; one set by another
        // instance stays.
        activeWorker.compare_exchange_strong(expected, nullptr);
        report_t last;
        // SC_STOP serves only as the end mark: the entry has no report, so showQueued displays
        // nothing, returns false and does not stop the simulation.
        last.actions = sc_core::SC_STOP;
        worker_->stop(std::move(last));
        worker_.reset();
    }
    // Comes after the handler is restored, so the summary is shown on this thread.
    if (sc_core::sc_report_handler::get_count(QOR_ID_VLM_DEPRECATION) > 0)
        sc_core::sc_report_handler::report(sc_core::SC_INFO, QOR_ID_VLM_DEPRECATION, msg::kDeprecationSummary, __FILE__,
                                           __LINE__);
}

std::uint64_t qor_report_handler::async_queue_capacity() const
{
    return worker_ ? worker_->capacity() : 0;
}

int qor_report_handler::set_verbosity_level(int level)
{
    return sc_core::sc_report_handler::set_verbosity_level(level);
}

int qor_report_handler::get_verbosity_level()
{
    return sc_core::sc_report_handler::get_verbosity_level();
}

void qor_report_handler::info(char const* type, char const* file, int line, char const* format, ...)
{
    if (!qor_report_handler_detail::infoShown(sc_core::SC_MEDIUM))
        return;
    va_list args;
    va_start(args, format);
    qor_report_handler_detail::vreport(sc_core::SC_INFO, sc_core::SC_MEDIUM, type, file, line, format, args);
    va_end(args);
}

void qor_report_handler::info(int level, char const* type, char const* file, int line, char const* format, ...)
{
    if (!qor_report_handler_detail::infoShown(level))
        return;
    va_list args;
    va_start(args, format);
    qor_report_handler_detail::vreport(sc_core::SC_INFO, level, type, file, line, format, args);
    va_end(args);
}

void qor_report_handler::warning(char const* type, char const* file, int line, char const* format, ...)
{
    va_list args;
    va_start(args, format);
    qor_report_handler_detail::vreport(sc_core::SC_WARNING, 0, type, file, line, format, args);
    va_end(args);
}

// With the kernel's default actions an error throws, so the caller may not get control back.
void qor_report_handler::error(char const* type, char const* file, int line, char const* format, ...)
{
    va_list args;
    va_start(args, format);
    qor_report_handler_detail::vreport(sc_core::SC_ERROR, 0, type, file, line, format, args);
    va_end(args);
}

void qor_report_handler::fatal(char const* type, char const* file, int line, char const* format, ...)
{
    va_list args;
    va_start(args, format);
    qor_report_handler_detail::vreport(sc_core::SC_FATAL, 0, type, file, line, format, args);
    va_end(args);
}

// The first call applies the environment settings, since it runs the constructor.
qor_report_handler_if* report_handler_instance()
{
    static qor_report_handler instance;
    return &instance;
}

}  // namespace qor
