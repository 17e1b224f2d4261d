/*
 * Asks for the report handler without any initialization, in a child process because the call is
 * expected to end it with a message on standard error.
 */
#include "Framework/scheduler/systemc/RuntimeHooks.h"

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(NotInitialized, AskingForTheReportHandlerEndsTheProcess)
{
    auto const result = runInChildSplit([] {
        qor::get_report_handler();
        // Reached only if the call returns; status 0 then fails the test.
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Fatal: simulation not properly initialized: did you forget to call qor_initialize()?\n");
    EXPECT_EQ(result.out, "");
}

}  // namespace
