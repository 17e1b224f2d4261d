// The window component on the real scheduler mapping, without a window:
// its parameters as read and as the debug view accesses them, the idler's
// forced parameters, the LCD without a display, the debug map, and events
// replayed from a file reaching the board's keyboard.

#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/scheduler/clocks/GUIPoll.h"
#include "platform/display/VisRasterLayout.h"
#include "platform/visualisation/VisEventRecorder.h"
#include "platform/visualisation/Visualisation_sdl2.h"

#include "tests/Framework/scheduler/components/kernel/ComponentKernelSupport.h"
#include "tests/platform/visualisation/VisrecScript.h"
#include "tests/support/ProcessMaps.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_visualisation_sdl2_kernel {

using components_kernel_test::Instance;
using Window = Meridan_NMS::Component__Visualisation_sdl2;
using visrec_test::quoted;
using visrec_test::runScript;
using zg_test::mapsLibrary;

/// Whether a thread of the process has that name.
bool hasThread(std::string const& name)
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return false;
    bool found = false;
    while (dirent const* entry = readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        if (std::getline(comm, text) && text == name)
            found = true;
    }
    closedir(tasks);
    return found;
}

zg::Params parameters(std::vector<std::pair<char const*, std::string>> const& entries)
{
    zg::Params params;
    for (auto const& entry : entries)
        zg::Params::Entry(params, entry.first).setCString(entry.second.c_str());
    return params;
}

struct Rig
{
    Rig(kernel_test::KernelHarness& harness, zg::Params const& params, char const* path = "top:vis_dashboard")
        : window(harness, path, params)
    {
    }
    Window& component() { return static_cast<Window&>(window.component()); }
    GUIPoll* idler() { return dynamic_cast<GUIPoll*>(component().idler()); }

    Instance<Visualisation_sdl2_ComponentFactoryClass> window;
};

TEST(Visualisation_sdl2Kernel, RangesApplyAtConstructionAndNotToDebugWrites)
{
    kernel_test::KernelHarness harness;
    Rig rig(harness, parameters({{"diagnostics", "9"}, {"display_object", "5"}, {"num_cps", "3"}}));
    Window& window = rig.component();
    EXPECT_EQ(window.diagnostics, 4u);
    EXPECT_EQ(window.display_object, 2u);
    EXPECT_EQ(window.num_cps, 3u);
    EXPECT_EQ(window.window_title, "Velmont - %cpu%");
    std::int64_t value = 9;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(&window, Window::kType, 0x10000000u, &value),
              zg::AccessFuncResult(vexal::VOKA_STATUS_OK));
    EXPECT_EQ(window.diagnostics, 9u);
    value = 0x100000007;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(&window, Window::kType, 0x10000004u, &value),
              zg::AccessFuncResult(vexal::VOKA_STATUS_OK));
    EXPECT_EQ(window.display_object, 7u) << "the low 32 bits, unclamped";
    EXPECT_EQ(window.displayMode(), Meridan_NMS::DisplayMode::PanelsOnly) << "the dashboard takes it as 2";
}

TEST(Visualisation_sdl2Kernel, ParameterFunctionsAnswerTheirKindAndRefuseTheOther)
{
    kernel_test::KernelHarness harness;
    Rig rig(harness, parameters({{"cluster0_name", "big"}, {"cluster3_name", "LITTLE"}, {"rate_limit-enable", "1"}}));
    Window& window = rig.component();
    auto const& type = Window::kType;
    zg::AccessFuncResult const ok(vexal::VOKA_STATUS_OK);

    std::int64_t value = 5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(&window, type, 0x10000002u, &value),
              zg::AccessFuncResult(vexal::VOKA_STATUS_GeneralError));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error: Component__Visualisation_sdl2::parameter_read_func: undefined parameter id '0x10000002'\n");
    std::string text;
    EXPECT_EQ(Meridan_NMS::readGeneratedStringParameter(&window, type, 0x10000002u, &text), ok);
    EXPECT_EQ(text, "big");
    EXPECT_EQ(Meridan_NMS::readGeneratedStringParameter(&window, type, 0x100000CAu, &text), ok);
    EXPECT_EQ(text, "LITTLE");
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(&window, type, 0x100000C6u, &value), ok);
    EXPECT_EQ(value, 1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(&window, type, 0x100000C5u, nullptr),
              zg::AccessFuncResult(vexal::VOKA_STATUS_IllegalArgument));
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(&window, type, 0x100000C5u, nullptr),
              zg::AccessFuncResult(vexal::VOKA_STATUS_IllegalArgument));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a missing buffer is refused silently";
    EXPECT_EQ(window.trap_key, 74u);
}

TEST(Visualisation_sdl2Kernel, TheIdlerTakesItsDelayAndHasGuiFollowsTheWindow)
{
    struct Case
    {
        char const* name;
        std::vector<std::pair<char const*, std::string>> given;
        unsigned delay;
        bool hasGui;
        char const* path;
    } const cases[] = {
        {"defaults", {}, 50, true, "top:a"},
        {"delay given, has_gui replaced", {{"idler.delay_ms", "20"}, {"idler.has_gui", "false"}}, 20, true, "top:b"},
        {"disabled", {{"disable_visualisation", "true"}, {"idler.has_gui", "true"}}, 50, false, "top:c"},
    };
    kernel_test::KernelHarness harness;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(harness, parameters(c.given), c.path);
        ASSERT_NE(rig.idler(), nullptr);
        EXPECT_EQ(rig.idler()->getDelayMs(), c.delay);
        EXPECT_EQ(rig.idler()->hasGui(), c.hasGui);
        EXPECT_NE(rig.component().recorder(), nullptr);
        EXPECT_NE(rig.component().timer(), nullptr);
    }
}

TEST(Visualisation_sdl2Kernel, WithoutAWindowTheLcdHasNoDisplayAndResetDrivesNothing)
{
    kernel_test::KernelHarness harness;
    Rig rig(harness, parameters({{"disable_visualisation", "true"}}));
    Meridan_NMS::LCD_63 controller;
    ASSERT_TRUE(zg::Port::connectToWithResult(&controller, rig.window.port("lcd")));
    Meridan_NMS::Signal_63 reset;
    int driven = 0;
    reset.setValue.bind(&driven, [](void* count, zg::Signal::State) { ++*static_cast<int*>(count); });
    ASSERT_TRUE(zg::Port::connectToWithResult(rig.window.port("poreset"), &reset));
    rig.window.elaborate();
    harness.run(sc_core::sc_time(1, sc_core::SC_SEC));

    VisRasterLayout const* layout = controller.lock();
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->noDisplay);
    EXPECT_EQ(layout->pixels, nullptr);
    controller.update(0, 0, 10, 10);
    controller.unlock();
    controller.setPreferredLayout(456, 603, 16);
    EXPECT_EQ(driven, 0);
    EXPECT_FALSE(mapsLibrary("libSDL2")) << "no SDL library is loaded";
    EXPECT_FALSE(hasThread("VLM GUI")) << "the idler polls only for a window";
}

// No display named and no SDL driver chosen (a run on a machine without a
// desktop): the window is off with the setup warning alone, SDL never loaded
// (so it cannot probe its drivers aloud or draw into memory unseen). What the
// framework itself prints about its libraries may stand.
TEST(Visualisation_sdl2Kernel, WithoutADisplayTheSetupWarnsOnceAndSdlStaysUnloaded)
{
    zg_test::ScopedEnv display("DISPLAY", nullptr);
    zg_test::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    zg_test::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    kernel_test::KernelHarness harness;
    testing::internal::CaptureStderr();
    Rig rig(harness, zg::Params());
    rig.window.elaborate();
    harness.run(sc_core::sc_time(10, sc_core::SC_MS));
    std::string const err = testing::internal::GetCapturedStderr();
    for (char const* text : {"error", "XDG_RUNTIME_DIR", "SDL"})
        EXPECT_EQ(err.find(text), std::string::npos) << text << " in:\n" << err;
    EXPECT_FALSE(rig.component().windowInUse());
    std::vector<std::pair<std::string, int>> const expected = {
        {"vis_dashboard:: Visualisation setup failed - the model will run with the Visualisation window disabled\n",
         0}};
    EXPECT_EQ(rig.window.messages, expected);
    EXPECT_FALSE(mapsLibrary("libSDL2"));
}

TEST(Visualisation_sdl2Kernel, WithTheWindowAllowedTheIdlerPolls)
{
    kernel_test::KernelHarness harness;
    Rig rig(harness, zg::Params());
    rig.window.elaborate();
    // The thread names itself once running: wait for it, bounded.
    bool named = false;
    for (int i = 0; i < 500 && !named; ++i) {
        named = hasThread("VLM GUI");
        if (!named)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(named);
    harness.run(sc_core::sc_time(10, sc_core::SC_MS));
}

TEST(Visualisation_sdl2Kernel, TheDebugMapHoldsTheChildrenOnceAfterTwoCalls)
{
    kernel_test::KernelHarness harness;
    Rig rig(harness, zg::Params());
    rig.window.elaborate();
    zg::ComponentBase::VOKAMap first;
    zg::ComponentBase::VOKAMap second;
    rig.window.parent().populateVOKAMap(first, "");
    rig.window.parent().populateVOKAMap(second, "p.");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), second.size());
    std::vector<std::string> keys;
    for (auto const& entry : first) {
        keys.push_back(entry.first);
        EXPECT_EQ(second.count("p." + entry.first), 1u) << entry.first;
    }
    bool recorder = false;
    for (std::string const& key : keys)
        recorder = recorder || key.find("recorder") != std::string::npos;
    EXPECT_TRUE(recorder) << "the recorder's view is in the map";
}

TEST(Visualisation_sdl2Kernel, PublishesElevenPortsAndThirtyFourArraysOfSixteen)
{
    kernel_test::KernelHarness harness;
    Rig rig(harness, zg::Params());
    Window& window = rig.component();
    for (char const* name : {"lcd_layout", "lcd", "clock_50Hz", "touch_screen", "scp_ticks", "mcp_ticks", "poreset",
                             "keyboard", "mouse", "scp_freq", "mcp_freq"})
        EXPECT_NE(window.findPort(name), nullptr) << name;
    std::vector<std::string> arrays = {"cluster_freq", "sys_temperature"};
    for (int n = 0; n < 16; ++n) {
        arrays.push_back("cluster" + std::to_string(n) + "_ticks");
        arrays.push_back("c" + std::to_string(n) + "_core_freq");
    }
    ASSERT_EQ(arrays.size(), 34u);
    for (std::string const& name : arrays) {
        SCOPED_TRACE(name);
        for (std::uint32_t i = 0; i < 16; ++i)
            EXPECT_NE(window.findIndexedPort(name, i), nullptr) << i;
        EXPECT_EQ(window.findIndexedPort(name, 16), nullptr);
    }
    EXPECT_EQ(window.findIndexedPort("cluster0_ticks", 0), &window.cluster_ticks[0][0]);
    EXPECT_EQ(window.findIndexedPort("c3_core_freq", 5), &window.core_freq[3][5]);
    for (char const* internal : {"timer_callback_in", "gui_callback_in", "recorder_control", "timer_control_out"})
        EXPECT_EQ(window.findPort(internal), nullptr) << internal;

    // Without a window the clock inputs store nothing and draw nothing.
    Meridan_NMS::ValueState_63 source;
    ASSERT_TRUE(zg::Port::connectToWithResult(&source, window.getIndexedPort("c3_core_freq", 5)));
    source.setValue(800000000u);
}

/// A keyboard on the board side: records key codes, down positive, up
/// negative.
struct Keyboard
{
    Keyboard()
    {
        port.keyDown.bind(&keys, [](void* keys, ATKeyCode code) {
            static_cast<std::vector<long>*>(keys)->push_back(static_cast<long>(code));
        });
        port.keyUp.bind(&keys, [](void* keys, ATKeyCode code) {
            static_cast<std::vector<long>*>(keys)->push_back(-static_cast<long>(code));
        });
    }
    Meridan_NMS::KeyboardStatus_63 port;
    std::vector<long> keys;
};

TEST(Visualisation_sdl2Kernel, ReplayedKeysReachTheKeyboardWithoutAWindow)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("vis");
    std::string const played = dir.file("played.txt");
    std::string const again = dir.file("again.txt");
    ASSERT_EQ(runScript("events " + quoted(played) +
                        " 0,0,KEYDOWN,0x31,0,0,0,0,0,NULL 0,0,KEYUP,0x31,0,0,0,0,0,NULL"
                        " 200000,0,MOUSEMOTION,0,-3,4,10,20,0,NULL 300000,0,KEYDOWN,0x30,0,0,0,0,0,NULL")
                  .status,
              0);
    Rig rig(harness, parameters({{"disable_visualisation", "true"},
                                 {"recorder.playbackFileName", played},
                                 {"recorder.recordingFileName", again}}));
    Keyboard keyboard;
    ASSERT_TRUE(zg::Port::connectToWithResult(rig.window.port("keyboard"), &keyboard.port));
    rig.window.elaborate();
    EXPECT_EQ(keyboard.keys, (std::vector<long>{0x31, -0x31})) << "the events of time 0 come at reset";
    harness.run(sc_core::sc_time(100, sc_core::SC_MS));
    EXPECT_EQ(keyboard.keys, (std::vector<long>{0x31, -0x31, 0x30}));
    rig.window.parent().terminate();

    // Every event went back to the recorder: its recording reads as the file played.
    visrec_test::ScriptResult const first = runScript("read " + quoted(played));
    visrec_test::ScriptResult const second = runScript("read " + quoted(again));
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, first.out);
}

}  // namespace test_visualisation_sdl2_kernel
