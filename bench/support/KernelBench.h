#ifndef BENCH_SUPPORT_KERNELBENCH_H
#define BENCH_SUPPORT_KERNELBENCH_H

// What a benchmark that runs the SystemC kernel needs besides the mapping: a
// report handler that reports nothing (every trace stays closed) and just
// enough controller to own the mapping. The benchmark never stops it.

#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/scheduler/systemc/SimControl.h"

namespace kernel_bench {

class QuietReports : public qor::qor_report_handler_if
{
public:
    int set_verbosity_level(int level) override { return level; }
    int get_verbosity_level() override { return 0; }
    void info(char const*, char const*, int, char const*, ...) override {}
    void info(int, char const*, char const*, int, char const*, ...) override {}
    void warning(char const*, char const*, int, char const*, ...) override {}
    void error(char const*, char const*, int, char const*, ...) override {}
    void fatal(char const*, char const*, int, char const*, ...) override {}
};

class BenchController : public qor::qor_simcontrol_if
{
public:
    ~BenchController() override { delete mapping_; }
    vexal::Plexon* get_scheduler() override
    {
        if (mapping_ == nullptr)
            mapping_ = qor::create_scheduler_mapping(this);
        return mapping_;
    }
    qor::qor_report_handler_if* get_report_handler() override { return &reports_; }
    void run() override {}
    void stop() override {}
    bool is_running() override { return true; }
    void stop_acknowledge(zg::v1_scheduler::SchedulerRunnable*) override {}
    void process_idle() override {}
    void shutdown() override {}
    void add_callback(qor::qor_simcallback_if*) override {}
    void remove_callback(qor::qor_simcallback_if*) override {}
    QuietReports& reports() { return reports_; }

private:
    vexal::Plexon* mapping_ = nullptr;
    QuietReports reports_;
};

}  // namespace kernel_bench

#endif
