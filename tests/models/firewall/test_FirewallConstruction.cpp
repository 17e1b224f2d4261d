// A program of its own: the bypass printer's mode is read once per process,
// so the child that sets it must be the process's first emitter.

#include "FirewallRig.h"
#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace test_firewall_construction_detail {

using namespace firewall_test;

// Construction emits one "Initialised" and no "Resetting"; seen through the
// bypass printer, the only consumer that exists while the firewall is built.
TEST(Firewall, ConstructionEmitsInitialisedOnce)
{
    ChildSplitResult const result = runInChildSplit([] {
        setenv("VLM_TRACE_BYPASS", "1", 1);
        FirewallRig rig;
        return 0;
    });
    ASSERT_TRUE(result.exited);
    std::istringstream lines(result.err);
    std::vector<std::string> own;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Ravlen.Info.") != std::string::npos)
            own.push_back(line);
    }
    EXPECT_EQ(std::vector<std::string>{"fw.Ravlen.Info.Initialised: "}, own);
}

}  // namespace test_firewall_construction_detail
