#ifndef TESTS_SUPPORT_QUIETCONTROLLER_H
#define TESTS_SUPPORT_QUIETCONTROLLER_H

// A simulation controller for programs that make the engine without the
// SystemC kernel and without GoogleTest (fuzz targets, file writers for
// outside readers): its scheduler is the manual scheduler, and its reports
// are recorded at no verbosity at all.

#include "Framework/scheduler/systemc/SimControl.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/RecordingReportHandler.h"

namespace zg_test {

/// A simulation controller without a kernel, whose reports go nowhere.
class QuietController : public qor::qor_simcontrol_if
{
public:
    QuietController()
    {
        scheduler.setSchedulerTimeUnit(1e-9);
        reports.set_verbosity_level(-1000);
    }
    vexal::Plexon* get_scheduler() override { return &scheduler; }
    qor::qor_report_handler_if* get_report_handler() override { return &reports; }
    void run() override {}
    void stop() override {}
    bool is_running() override { return false; }
    void stop_acknowledge(zg::v1_scheduler::SchedulerRunnable*) override {}
    void process_idle() override {}
    void shutdown() override {}
    void add_callback(qor::qor_simcallback_if*) override {}
    void remove_callback(qor::qor_simcallback_if*) override {}

    zg_test::ManualScheduler scheduler;
    zg_test::RecordingReportHandler reports;
};

}  // namespace zg_test

#endif
