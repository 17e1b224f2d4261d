/*
 * Holds two process-wide pointers, the report handler and the engine scheduler, each published by
 * a setter and read back by a getter. A getter that finds its pointer still null ends the process,
 * so callers need no null check.
 */
#include "Framework/scheduler/systemc/RuntimeHooks.h"

#include "Framework/scheduler/systemc/Messages.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qor {

namespace runtime_hooks {
std::atomic<qor_report_handler_if*> reportHandler{nullptr};
std::atomic<zg::v1_scheduler::SchedulerInterfaceForComponents*> engineScheduler{nullptr};

// Flushes before exiting, and being noreturn lets both getters go on to return a non-null pointer.
[[noreturn]] void notInitialized()
{
    std::fputs(msg::kNotInitialized, stderr);
    std::fflush(stderr);
    std::exit(1);
}
}  // namespace runtime_hooks

void set_process_report_handler(qor_report_handler_if* handler)
{
    // The release store pairs with the getter's acquire load, so a reader also sees the handler's
    // construction.
    runtime_hooks::reportHandler.store(handler, std::memory_order_release);
}

qor_report_handler_if* get_report_handler()
{
    qor_report_handler_if* handler = runtime_hooks::reportHandler.load(std::memory_order_acquire);
    if (handler == nullptr)
        runtime_hooks::notInitialized();
    return handler;
}

void set_engine_scheduler(zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler)
{
    runtime_hooks::engineScheduler.store(scheduler, std::memory_order_release);
}

zg::v1_scheduler::SchedulerInterfaceForComponents* engine_scheduler()
{
    auto* scheduler = runtime_hooks::engineScheduler.load(std::memory_order_acquire);
    if (scheduler == nullptr)
        runtime_hooks::notInitialized();
    return scheduler;
}

}  // namespace qor
