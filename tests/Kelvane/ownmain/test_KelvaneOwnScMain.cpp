// A host with its own sc_main: it initialises the export runtime itself,
// builds the platform's module into its simulation, sets a parameter, runs
// the kernel on its main thread and drives the platform from a thread of its
// own through the debug interfaces the module's subsystem holds.

#include "Framework/engine/Kivhold.h"
#include "Framework/engine/QorApi.h"
#include "Framework/scheduler/systemc/SimController.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Kelvane/MeridanModule.h"

#include "tests/support/WaitForExecMode.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <systemc>
#include <thread>

namespace {

std::atomic<Meridan_NMS::qor_kiv_Meridan*> platform{nullptr};

// Publishes the platform once the simulation has stopped itself at its
// start: a run asked for before that stop would be overtaken by it.
struct PublishAtFirstStop : qor::qor_simcallback_if
{
    Meridan_NMS::qor_kiv_Meridan* module = nullptr;
    void notify_running() override {}
    void notify_stopped() override { platform.store(module); }
    void notify_idle() override {}
};
std::string kind;
bool parameterTaken = false;

vexal::VOKA* waitForTop()
{
    for (int i = 0; i < 10000; ++i) {
        if (Meridan_NMS::qor_kiv_Meridan* module = platform.load()) {
            auto const& map = module->kivhold()->vokaMap();
            auto const top = map.find("Meridan");
            if (top != map.end())
                return static_cast<vexal::VOKA*>(top->second->ObtainInterface("vexal.VOKA2", 0, nullptr));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

TEST(KelvaneOwnScMain, HostBuildsRunsAndShutsThePlatformDown)
{
    uint32_t readBefore = 0;
    uint32_t readRunning = 0;
    int64_t diagnostics = -1;
    bool stoppedAtStart = false;
    bool ranAndStopped = false;
    std::thread host([&] {
        vexal::VOKA* top = waitForTop();
        if (top == nullptr) {
            qor::get_simcontroller()->shutdown();
            return;
        }
        stoppedAtStart = zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop);
        vexal::VOKAReg_t reg{};
        top->VOKARegRead(1, &reg, &readBefore, false);
        vexal::VOKAParameterValue_t value;
        value.parameterID = 0x10000000;
        uint32_t count = 0;
        top->VOKAGetParameterValues(1, &count, &value);
        diagnostics = value.intValue;
        top->VOKAExecContinue();
        bool const ran = zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Run);
        top->VOKARegRead(1, &reg, &readRunning, false);
        top->VOKAExecStop();
        ranAndStopped = ran && zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop);
        qor::get_simcontroller()->shutdown();
    });
    EXPECT_EQ(0, sc_core::sc_elab_and_sim(0, nullptr));
    host.join();
    EXPECT_EQ("qor_kiv_Meridan", kind);
    EXPECT_TRUE(parameterTaken);
    EXPECT_TRUE(stoppedAtStart);
    EXPECT_EQ(1u, readBefore);
    EXPECT_EQ(2, diagnostics);
    EXPECT_EQ(1u, readRunning);
    EXPECT_TRUE(ranAndStopped);
}

}  // namespace

// Visible, so that the kernel calls it instead of the library's own.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    qor::qor_initialize("Meridan", qor::get_simcontroller());
    Meridan_NMS::qor_kiv_Meridan module(Meridan_NMS::getTopComponentName().c_str());
    kind = module.kind();
    parameterTaken = qor::qor_set_parameter("Meridan.diagnostics", "2");
    qor::qor_enable_debug(false, false, true);
    PublishAtFirstStop publisher;
    publisher.module = &module;
    qor::get_simcontroller()->add_callback(&publisher);
    sc_core::sc_start();
    qor::get_simcontroller()->remove_callback(&publisher);
    platform.store(nullptr);
    return 0;
}
