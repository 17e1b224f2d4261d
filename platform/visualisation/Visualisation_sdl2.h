#ifndef PLATFORM_VISUALISATION_VISUALISATION_SDL2_H
#define PLATFORM_VISUALISATION_VISUALISATION_SDL2_H

#include "Framework/components/ParameterFilter.h"
#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/scheduler/clocks/GUIPoll.h"
#include "platform/display/VisRasterLayout.h"
#include "platform/visualisation/DashboardClock.h"
#include "platform/visualisation/DashboardLayout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class VisRenderRegion;

namespace Meridan_NMS {

class Component__VisEventRecorder;
struct Dashboard;

/// The platform's display window component "Visualisation_sdl2": its
/// parameters, its ports toward the board (LCD, keyboard, mouse, touch
/// screen, power-on reset, instruction counters, frequency and temperature
/// sources) and its three children: `idler` (a GUIPoll whose has_gui is
/// always the negation of disable_visualisation), `timer` (a ClockTimer on
/// clock_50Hz) and `recorder` (the event recorder, reading core 0 of cluster
/// 0 through cluster0_ticks[0]).
///
/// At init the dashboard opens the window (unless disable_visualisation is
/// set or no window can open: the component then runs on without one): a
/// tree of clusters and cores, a general panel (rate limiter and power-on
/// reset buttons, time or performance index, temperature, control
/// processors), the selected cluster's status and the board's LCD, as
/// display_object chooses. Host input goes to the board's keyboard, mouse
/// and touch screen and through the recorder. Without a window the LCD's
/// lock answers a layout marked noDisplay, the other LCD behaviours and the
/// GUI callback do nothing, and events the recorder plays back still reach
/// the board (keys on `keyboard`) and go back to the recorder.
///
/// Every behaviour runs on the simulation thread.
class Component__Visualisation_sdl2 : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static constexpr std::size_t kClusters = 16;
    static constexpr std::size_t kCoresPerCluster = 16;
    /// clock_50Hz ticks between two calls of the rate limiter.
    static constexpr std::uint32_t kLimiterTicks = 5;

    Component__Visualisation_sdl2(std::string const& instancePath, zg::SimulationContext* context,
                                  zg::Params const& params);
    ~Component__Visualisation_sdl2() override;

    // Parameters, in table order; integers as read at construction (clamped),
    // later as written by the debug view (unclamped).
    std::uint32_t trap_key = 74;
    bool rate_limit_enable = false;
    bool disable_visualisation = false;
    std::string window_title;
    std::string torv_spec;
    std::array<std::string, kClusters> cluster_name;
    bool display_poreset_button = false;
    std::uint32_t diagnostics = 0;
    std::string scp_name;
    std::string mcp_name;
    std::uint32_t num_cps = 1;
    std::uint32_t display_object = 0;
    std::string platform_name;
    bool per_core_clock = false;
    bool is_heterogeneous_cluster = false;

    // Internal ports, joined to the children at construction.
    TimerCallback_63 timer_callback_in;
    GUIPollCallback gui_callback_in;

    // External ports, in publication order.
    LCDLayoutInfo_63 lcd_layout;
    LCD_63 lcd;
    ClockSignal_63 clock_50Hz;
    MouseStatus_63 touch_screen;
    std::array<std::array<InstructionCount_63, kCoresPerCluster>, kClusters> cluster_ticks;
    InstructionCount_63 scp_ticks;
    InstructionCount_63 mcp_ticks;
    Signal_63 poreset;
    KeyboardStatus_63 keyboard;
    MouseStatus_63 mouse;
    std::array<ValueState_63, kClusters> cluster_freq;
    ValueState_63 scp_freq;
    ValueState_63 mcp_freq;
    std::array<ValueState_63, 16> sys_temperature;
    std::array<std::array<ValueState_63, kCoresPerCluster>, kClusters> core_freq;

    VisEventRecorderProtocol_63 recorder_control;
    TimerControl_63 timer_control_out;

    /// The children, null where a factory made none.
    zg::ComponentBase* idler() const;
    zg::ComponentBase* timer() const;
    Component__VisEventRecorder* recorder() const;

    /// Whether the window is open and drawing.
    bool windowInUse() const;
    /// The window's state as last drawn; for tests and tools that read what
    /// the user sees.
    Dashboard const& dashboard() const { return *dash_; }

    /// The mode the dashboard runs in: display_object, a value above 2 (which
    /// only a debugger's write can store) taken as 2.
    DisplayMode displayMode() const { return displayModeOf(display_object); }

    /// Replaces the host clock and sleep (the system's by default); the clock
    /// stays the caller's and must outlive the component.
    void setHostTicks(HostTicks& ticks) { ticks_ = &ticks; }
    /// The rate limiter and the time accounting of the timer callbacks.
    RateLimiter const& rateLimiter() const { return limiter_; }

private:
    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    void terminate();

    VisRasterLayout const* lcdLock();
    void lcdUnlock();
    void lcdUpdate(int x, int y, unsigned width, unsigned height);
    void lcdSetPreferredLayout(unsigned width, unsigned height, unsigned depth);
    void guiCallback();
    std::uint32_t limiterCallback();
    void clusterFrequency(std::int32_t index, std::uint32_t hertz);
    void scpFrequency(std::uint32_t hertz);
    void mcpFrequency(std::uint32_t hertz);
    void temperature(std::int32_t index, std::uint32_t value);
    template <std::size_t Cluster>
    void coreFrequency(std::int32_t index, std::uint32_t hertz)
    {
        coreFrequencyOf(Cluster, index, hertz);
    }
    void coreFrequencyOf(std::size_t cluster, std::int32_t index, std::uint32_t hertz);
    template <std::size_t... Cluster>
    void bindCoreFrequencies(std::index_sequence<Cluster...> /*clusters*/);
    /// The recorder's call: the events it plays back now.
    void processRecordedEvents() { processEvents(true); }

    // The dashboard (Visualisation_sdl2Dashboard.cpp).
    void startDashboard();
    bool setupVisualisation();
    void initLayout();
    void createRegions();
    void reconfigureWindow();
    void buildTreePanel();
    void buildGeneralPanel();
    void buildClusterPanel();
    void updateStatus(bool force);
    void updateTimeAndTemperature(std::uint32_t now);
    void updateLabels();
    void clearClusterPanel();
    void clearTreeArea();
    void redrawTree();
    void resetWindowState();
    /// The LCD region when the window shows one.
    VisRenderRegion* lcdRegion() const;

    // The event loop (Visualisation_sdl2Events.cpp).
    /// Takes every event available from the back end (or, fromRecorder,
    /// from the recorder), hands each to the recorder, then acts on it.
    void processEvents(bool fromRecorder);
    void handleEvent(VisEvent const& event);
    void handleKey(VisEvent const& event, bool down);
    void handleButton(VisEvent const& event, bool pressed);
    void handleGeneralPanelPress(VisEvent const& event);
    void handleTreeRelease(VisEvent const& event);
    void handleMotion(VisEvent const& event);
    void forwardPointerMotion(VisEvent const& event);

    CompositionChildren children_;
    /// What lock gives without a window.
    VisRasterLayout noDisplay_{};
    std::unique_ptr<Dashboard> dash_;
    HostTicks* ticks_ = &HostTicks::system();
    RateLimiter limiter_;
};

/// What the window shows of its idler: delay_ms published with default 50,
/// has_gui hidden (the window sets it).
class ParameterFilter_idler_of_GUIPoll_to_Visualisation_sdl2 final : public ParameterFilter
{
public:
    ParameterFilter_idler_of_GUIPoll_to_Visualisation_sdl2();
    ~ParameterFilter_idler_of_GUIPoll_to_Visualisation_sdl2() override;
};

}  // namespace Meridan_NMS

/// Makes window components; describes the component, then its children
/// (`idler` through its filter, `timer`, `recorder`).
class Visualisation_sdl2_ComponentFactoryClass final
    : public Meridan_NMS::GeneratedComponentFactory<Meridan_NMS::Component__Visualisation_sdl2>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Visualisation_sdl2_ComponentFactoryClass; }
};

#endif
