#ifndef TESTS_FRAMEWORK_ENGINE_UNITREPORTS_H
#define TESTS_FRAMEWORK_ENGINE_UNITREPORTS_H

// The process report handler of the engine's unit tests, installed on first
// use: the engine's classes trace through it.

#include "Framework/scheduler/systemc/RuntimeHooks.h"

#include "tests/support/RecordingReportHandler.h"

namespace engine_test {

inline zg_test::RecordingReportHandler& unitReports()
{
    static zg_test::RecordingReportHandler* const handler = [] {
        auto* made = new zg_test::RecordingReportHandler;
        qor::set_process_report_handler(made);
        return made;
    }();
    return *handler;
}

}  // namespace engine_test

#endif
