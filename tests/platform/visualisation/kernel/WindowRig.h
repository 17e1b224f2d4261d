#ifndef TESTS_PLATFORM_VISUALISATION_KERNEL_WINDOWRIG_H
#define TESTS_PLATFORM_VISUALISATION_KERNEL_WINDOWRIG_H

// The window component with a window, in a test composition: four fake cores
// on cluster0_ticks[0..3] and one on scp_ticks (counts and run states set by
// the test), recorders on keyboard, mouse, touch_screen, poreset and
// lcd_layout, a host clock the test moves, and the idler's callback called
// by the test (the idler's own period is set out of reach).

#include "Framework/scheduler/clocks/GUIPoll.h"
#include "platform/visualisation/Dashboard.h"
#include "platform/visualisation/Visualisation_sdl2.h"

#include "tests/Framework/scheduler/components/kernel/ComponentKernelSupport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace window_test {

using Window = Meridan_NMS::Component__Visualisation_sdl2;

/// A host clock that moves only when the test says, or by what is slept
/// when sleepMoves; sleeps are recorded.
struct TestTicks final : Meridan_NMS::HostTicks
{
    std::uint32_t nowMs() override { return now; }
    void sleepMs(std::uint32_t ms) override
    {
        slept.push_back(ms);
        if (sleepMoves)
            now += ms;
    }
    std::uint32_t now = 1000;
    bool sleepMoves = false;
    std::vector<std::uint32_t> slept;
};

/// One core: its count and run state, read through its port.
struct FakeCore
{
    FakeCore()
    {
        port.getValue.bind(this, [](void* self) -> unsigned long long { return static_cast<FakeCore*>(self)->count; });
        port.getRunState.bind(this, [](void* self) -> unsigned { return static_cast<FakeCore*>(self)->state; });
    }
    Meridan_NMS::InstructionCount_63 port;
    unsigned long long count = 0;
    unsigned state = 0;
};

/// What the board side received, in order, as text: "down 49", "up 49",
/// "move 100 0", "button 1 1", "abs 10 20", "poreset 0", "layout 0 0 8 8".
struct Board
{
    Board()
    {
        keyboard.keyDown.bind(&log, [](void* log, ATKeyCode code) {
            static_cast<Log*>(log)->push_back("down " + std::to_string(static_cast<long>(code)));
        });
        keyboard.keyUp.bind(&log, [](void* log, ATKeyCode code) {
            static_cast<Log*>(log)->push_back("up " + std::to_string(static_cast<long>(code)));
        });
        mouse.mouseMove.bind(&log, [](void* log, int dx, int dy) {
            static_cast<Log*>(log)->push_back("move " + std::to_string(dx) + " " + std::to_string(dy));
        });
        mouse.mouseButton.bind(&log, [](void* log, unsigned char button, bool down) {
            static_cast<Log*>(log)->push_back("button " + std::to_string(button) + " " + std::to_string(down));
        });
        touch.mouseMove.bind(&log, [](void* log, int x, int y) {
            static_cast<Log*>(log)->push_back("abs " + std::to_string(x) + " " + std::to_string(y));
        });
        touch.mouseButton.bind(&log, [](void* log, unsigned char button, bool down) {
            static_cast<Log*>(log)->push_back("touch " + std::to_string(button) + " " + std::to_string(down));
        });
        poreset.setValue.bind(&log, [](void* log, zg::Signal::State state) {
            static_cast<Log*>(log)->push_back("poreset " + std::to_string(static_cast<unsigned>(state)));
        });
        layout.setLayoutInfo.bind(&log, [](void* log, int x, int y, unsigned w, unsigned h) {
            static_cast<Log*>(log)->push_back("layout " + std::to_string(x) + " " + std::to_string(y) + " " +
                                              std::to_string(w) + " " + std::to_string(h));
        });
    }
    using Log = std::vector<std::string>;
    /// The entries starting with `prefix`.
    Log only(std::string const& prefix) const
    {
        Log out;
        for (std::string const& entry : log)
            if (entry.compare(0, prefix.size(), prefix) == 0)
                out.push_back(entry);
        return out;
    }

    Meridan_NMS::KeyboardStatus_63 keyboard;
    Meridan_NMS::MouseStatus_63 mouse;
    Meridan_NMS::MouseStatus_63 touch;
    Meridan_NMS::Signal_63 poreset;
    Meridan_NMS::LCDLayoutInfo_63 layout;
    Log log;
};

inline zg::Params parameters(std::vector<std::pair<char const*, std::string>> const& entries)
{
    zg::Params params;
    zg::Params::Entry(params, "idler.delay_ms").setCString("100000000");
    for (auto const& entry : entries)
        zg::Params::Entry(params, entry.first).setCString(entry.second.c_str());
    return params;
}

struct WindowRig
{
    /// `cores` ports of cluster0_ticks from `core`; `others` gives the core
    /// counts of clusters 1, 2 ... (cores in `more`).
    WindowRig(kernel_test::KernelHarness& harness, zg::Params const& params, unsigned cores = 4,
              std::vector<unsigned> const& others = {})
        : window(harness, "top:vis_dashboard", params)
    {
        component().setHostTicks(ticks);
        for (unsigned i = 0; i < cores; ++i)
            zg::Port::connectToWithResult(&core[i].port, component().getIndexedPort("cluster0_ticks", i));
        for (std::size_t n = 0; n < others.size(); ++n) {
            std::string const name = "cluster" + std::to_string(n + 1) + "_ticks";
            for (unsigned i = 0; i < others[n]; ++i) {
                more.emplace_back(new FakeCore);
                zg::Port::connectToWithResult(&more.back()->port, component().getIndexedPort(name, i));
            }
        }
        zg::Port::connectToWithResult(&scp.port, window.port("scp_ticks"));
        zg::Port::connectToWithResult(window.port("keyboard"), &board.keyboard);
        zg::Port::connectToWithResult(window.port("mouse"), &board.mouse);
        zg::Port::connectToWithResult(window.port("touch_screen"), &board.touch);
        zg::Port::connectToWithResult(window.port("poreset"), &board.poreset);
        zg::Port::connectToWithResult(window.port("lcd_layout"), &board.layout);
        zg::Port::connectToWithResult(&lcd, window.port("lcd"));
    }
    Window& component() { return static_cast<Window&>(window.component()); }
    Meridan_NMS::Dashboard const& dash() { return component().dashboard(); }
    /// One call of the idler's callback, as its thread asks for it.
    void poll() { static_cast<GUIPoll*>(component().idler())->gui_callback.updateCallback(); }
    /// Enough polls and host time for one status refresh.
    void refresh()
    {
        ticks.now += 600;
        for (int i = 0; i < 4; ++i)
            poll();
    }

    TestTicks ticks;
    std::array<FakeCore, 16> core;
    std::vector<std::unique_ptr<FakeCore>> more;
    FakeCore scp;
    Board board;
    Meridan_NMS::LCD_63 lcd;
    components_kernel_test::Instance<Visualisation_sdl2_ComponentFactoryClass> window;
};

inline std::string text(Clabel const* label)
{
    return label != nullptr ? std::string(label->text.get()) : std::string("<none>");
}

}  // namespace window_test

#endif
