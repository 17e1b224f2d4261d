// Loads named by the start-up settings after the platform's subsystem has
// registered (as a host sets them, between CreateVOKABroker and the
// instantiation) reach it, by the instance name the listings give or the one
// relative to the top; a load that cannot be made ends the run as failed
// before it runs, with its warning, and the host hears of the end. Each case
// runs in a child process of its own.

#include "Framework/engine/StartHandshake.h"
#include "Framework/engine/StartupOptions.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/Framework/engine/kernel/support/HostSide.h"
#include "tests/Framework/engine/kernel/support/PlatformMain.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestTarget.h"

#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct LoadCase
{
    char const* name;
    char const* option;
    /// "FILE" stands for the data file's path.
    char const* value;
    /// Where the bytes land in the "ram" target's RAM; -1: the run fails.
    int at;
    /// The warning of a failed load, "FILE" again for the path.
    char const* warning;

    friend void PrintTo(LoadCase const& c, std::ostream* out) { *out << c.name; }
};

class StartupLoads : public ::testing::TestWithParam<LoadCase>
{};

std::string withFile(std::string text, std::string const& file)
{
    for (std::size_t at = text.find("FILE"); at != std::string::npos; at = text.find("FILE", at + file.size()))
        text.replace(at, 4, file);
    return text;
}

TEST_P(StartupLoads, ReachTheRegisteredSubsystemOrFailTheRun)
{
    LoadCase const& c = GetParam();
    zg_test::TempDir const dir("startup_loads");
    std::string const bytes = "\x01\x02\x03\x04\x05\x06\x07\x08 and sixteen more";
    std::string const file = dir.write("data.bin", bytes);
    ChildSplitResult const result = runInChildSplit([&c, &file, &bytes] {
        vexal::VOKABroker* broker = qor::create_host_broker("Meridan");
        if (broker == nullptr)
            return 2;
        if (qor_set_startup_option(c.option, withFile(c.value, file).c_str()) != nullptr)
            return 3;
        kernel_platform::ShutdownWaiter host;
        vexal::VOKASimulation* simulation = kernel_platform::instantiate(broker, host);
        if (simulation == nullptr)
            return 4;
        int status = 0;
        if (c.at < 0) {
            // The run ends by itself, as failed.
            if (!host.wait(std::chrono::seconds(20)))
                status = 5;
            else if (qor_run_failed() != 1)
                status = 6;
        } else {
            // The debug-only start stops once the start-up actions are done.
            vexal::VOKA* const ram = kernel_platform::stoppedTarget(simulation, 2);
            std::vector<uint8_t> read(bytes.size());
            uint32_t units = 0;
            if (ram == nullptr)
                status = 7;
            else if (ram->VOKAMemRead(TestTarget::at(space::RAM, static_cast<uint64_t>(c.at)),
                                      static_cast<uint32_t>(read.size()), 1, read.data(), &units,
                                      false) != vexal::VOKA_STATUS_OK ||
                     std::string(read.begin(), read.end()) != bytes)
                status = 8;
            else if (qor_run_failed() != 0)
                status = 9;
        }
        simulation->Release(false);
        broker->Release();
        return status;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.out << result.err;
    std::string const output = result.out + result.err;
    if (c.at < 0) {
        EXPECT_EQ(1, countOf(output, withFile(c.warning, file))) << output;
        EXPECT_EQ(1, countOf(output, "A start-up load failed.")) << output;
    } else {
        EXPECT_EQ(0, countOf(output, "Warning: ")) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupLoads,
                         ::testing::Values(LoadCase{"DataByListedName", "data", "Meridan.ram=FILE@RAM:0x10", 0x10, ""},
                                           LoadCase{"DataByRelativeName", "data", "ram=FILE@RAM:0x20", 0x20, ""},
                                           LoadCase{"DataForAnUnknownInstance", "data", "Meridan.nosuch=FILE@0x10", -1,
                                                    "target instance not found: 'Meridan.nosuch' (data: 'FILE')"},
                                           LoadCase{"DataFromAMissingFile", "data", "ram=FILE.missing@RAM:0x10", -1,
                                                    "load data failed: 'FILE.missing': cannot open file"},
                                           LoadCase{
                                               "ApplicationForAnUnknownInstance", "application", "nosuch=FILE", -1,
                                               "target instance not found: 'Meridan.nosuch' (application: 'FILE')"}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
