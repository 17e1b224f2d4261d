#include "platform/visualisation/Visualisation_sdl2.h"

#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/GUIPollFactory.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "Framework/zg/objects/IndexedPortBehaviour.h"
#include "platform/display/VisEvent.h"
#include "platform/visualisation/Dashboard.h"
#include "platform/visualisation/VisEventRecorder.h"
#include "platform/visualisation/VisualisationProperties.h"

#include <iterator>
#include <limits>
#include <utility>

namespace visualisation_sdl2_detail {

using Window = Meridan_NMS::Component__Visualisation_sdl2;

constexpr char const kDescription[] = "Display window for Ostra using sdl2 Visualisation library.";

constexpr Meridan_NMS::VisualisationProperties kProperties =
    Meridan_NMS::makeVisualisationProperties("Visualisation_sdl2", kDescription, "unreleased");

constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

/// The field of cluster N's name.
template <std::size_t N>
Meridan_NMS::GeneratedParameterField clusterNameField(FennickComponent* component)
{
    if (component == nullptr)
        return {nullptr, Meridan_NMS::ParameterFieldKind::Text};
    return {&static_cast<Window*>(component)->cluster_name[N], Meridan_NMS::ParameterFieldKind::Text};
}

char const* const kIdlerOverridden[] = {"delay_ms", nullptr};

/// The idler polls only while a window may be open.
void idlerHasGui(FennickComponent const& window, zg::Params& idlerParams)
{
    zg::Params::Entry(idlerParams, "has_gui").setBool(!window.getBoolParameter("disable_visualisation", false));
}

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"idler", &Meridan_NMS::makeFactory<GUIPollFactory>,
     &Meridan_NMS::makeParameterFilter<Meridan_NMS::ParameterFilter_idler_of_GUIPoll_to_Visualisation_sdl2>,
     kIdlerOverridden, nullptr, &idlerHasGui},
    {"timer", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer>>, nullptr, nullptr, nullptr},
    {"recorder", &Meridan_NMS::makeFactory<Meridan_NMS::VisEventRecorder_ComponentFactoryClass>, nullptr, nullptr,
     nullptr},
};
constexpr std::size_t kIdler = 0;
constexpr std::size_t kTimer = 1;
constexpr std::size_t kRecorder = 2;

void connect(zg::Port* from, zg::Port* to)
{
    if (from != nullptr && to != nullptr)
        zg::Port::connectToWithResult(from, to);
}

zg::Port* childPort(zg::ComponentBase* child, char const* name)
{
    return child != nullptr ? child->getPort(name) : nullptr;
}

}  // namespace visualisation_sdl2_detail

namespace Meridan_NMS {

namespace {

using visualisation_sdl2_detail::clusterNameField;
using visualisation_sdl2_detail::kMax64;
using visualisation_sdl2_detail::kMin64;
using W = Component__Visualisation_sdl2;

}  // namespace

GeneratedParameterRow const kVisualisation_sdl2Parameters[] = {
    {0x100000C5u, "trap_key", "Trap key that works with left Ctrl to toggle mouse display.", kMin64, kMax64, 74, "74",
     false, &generatedParameterField<&W::trap_key>},
    {0x100000C6u, "rate_limit-enable", "Rate limit simulation.", 0, 1, 0, "false", false,
     &generatedParameterField<&W::rate_limit_enable>},
    {0x10000001u, "disable_visualisation", "Enable/disable visualisation", 0, 1, 0, "false", false,
     &generatedParameterField<&W::disable_visualisation>},
    {0x100000C7u, "window_title", "Window title(%cpu% will be replaced by torv_spec)", 0, 0, 0, "Velmont - %cpu%",
     false, &generatedParameterField<&W::window_title>},
    {0x10000003u, "torv_spec", "Platform specification displayed in window title", 0, 0, 0, "Ferrow mid", false,
     &generatedParameterField<&W::torv_spec>},
    {0x10000002u, "cluster0_name", "Cluster0 name", 0, 0, 0, "", false, &clusterNameField<0>},
    {0x100000C8u, "cluster1_name", "Cluster1 name", 0, 0, 0, "", false, &clusterNameField<1>},
    {0x100000C9u, "cluster2_name", "Cluster2 name", 0, 0, 0, "", false, &clusterNameField<2>},
    {0x100000CAu, "cluster3_name", "Cluster3 name", 0, 0, 0, "", false, &clusterNameField<3>},
    {0x100000CBu, "cluster4_name", "Cluster4 name", 0, 0, 0, "", false, &clusterNameField<4>},
    {0x100000CCu, "cluster5_name", "Cluster5 name", 0, 0, 0, "", false, &clusterNameField<5>},
    {0x100000CDu, "cluster6_name", "Cluster6 name", 0, 0, 0, "", false, &clusterNameField<6>},
    {0x100000CEu, "cluster7_name", "Cluster7 name", 0, 0, 0, "", false, &clusterNameField<7>},
    {0x100000CFu, "cluster8_name", "Cluster8 name", 0, 0, 0, "", false, &clusterNameField<8>},
    {0x100000D0u, "cluster9_name", "Cluster9 name", 0, 0, 0, "", false, &clusterNameField<9>},
    {0x100000D1u, "cluster10_name", "Cluster10 name", 0, 0, 0, "", false, &clusterNameField<10>},
    {0x100000D2u, "cluster11_name", "Cluster11 name", 0, 0, 0, "", false, &clusterNameField<11>},
    {0x100000D3u, "cluster12_name", "Cluster12 name", 0, 0, 0, "", false, &clusterNameField<12>},
    {0x100000D4u, "cluster13_name", "Cluster13 name", 0, 0, 0, "", false, &clusterNameField<13>},
    {0x100000D5u, "cluster14_name", "Cluster14 name", 0, 0, 0, "", false, &clusterNameField<14>},
    {0x100000D6u, "cluster15_name", "Cluster15 name", 0, 0, 0, "", false, &clusterNameField<15>},
    {0x10000005u, "display_poreset_button", "Display power-on reset button", 0, 1, 0, "false", false,
     &generatedParameterField<&W::display_poreset_button>},
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false, &generatedParameterField<&W::diagnostics>},
    {0x10000009u, "scp_name", "SCP name", 0, 0, 0, "SCP: Vantel-L17", false, &generatedParameterField<&W::scp_name>},
    {0x10000006u, "mcp_name", "MCP name", 0, 0, 0, "MCP: Vantel-L17", false, &generatedParameterField<&W::mcp_name>},
    {0x10000007u, "num_cps", "Number of Control Processors", kMin64, kMax64, 1, "0x1", false,
     &generatedParameterField<&W::num_cps>},
    {0x10000004u, "display_object", "Display objects: LCD only (1), status only (2), or both (0)", 0, 2, 0, "0", false,
     &generatedParameterField<&W::display_object>},
    {0x100000D7u, "platform_name", "Platform Name", 0, 0, 0, "Application Processors", false,
     &generatedParameterField<&W::platform_name>},
    {0x10000008u, "per_core_clock", "Per-core clock connection", 0, 1, 0, "false", false,
     &generatedParameterField<&W::per_core_clock>},
    {0x100000D8u, "is_heterogeneous_cluster", "Is Heterogeneous cluster", 0, 1, 0, "false", false,
     &generatedParameterField<&W::is_heterogeneous_cluster>},
};

GeneratedTypeDescription const Component__Visualisation_sdl2::kType = {
    ComponentType::Visualisation_sdl2,
    "unreleased",
    visualisation_sdl2_detail::kDescription,
    "Peripheral",
    visualisation_sdl2_detail::kProperties.entries,
    kVisualisation_sdl2Parameters,
    std::size(kVisualisation_sdl2Parameters),
    visualisation_sdl2_detail::kChildren,
    std::size(visualisation_sdl2_detail::kChildren),
    nullptr,
};

ParameterFilter_idler_of_GUIPoll_to_Visualisation_sdl2::ParameterFilter_idler_of_GUIPoll_to_Visualisation_sdl2()
{
    findOrAddOverride(overrides, "delay_ms") =
        vexal::VOKAParameterInfo_t(0x100000D9u, "delay_ms", vexal::VOKA_PARAM_INT,
                                   "Determines the period, in milliseconds of real time, between gui_callback() calls.",
                                   0, kMin64, kMax64, 50, "50");
    findOrAddOverride(overrides, "has_gui") = vexal::VOKAParameterInfo_t(
        0x900000DAu, "has_gui", vexal::VOKA_PARAM_BOOL, "Set to false if GUI is disabled.", 0, 0, 1, 1, "true");
}

ParameterFilter_idler_of_GUIPoll_to_Visualisation_sdl2::~ParameterFilter_idler_of_GUIPoll_to_Visualisation_sdl2() =
    default;

template <std::size_t... Cluster>
void Component__Visualisation_sdl2::bindCoreFrequencies(std::index_sequence<Cluster...> /*clusters*/)
{
    auto bindCluster = [this](auto cluster) {
        constexpr std::size_t n = decltype(cluster)::value;
        for (std::size_t i = 0; i < kCoresPerCluster; ++i)
            zg::bindIndexedPortBehaviour<&W::coreFrequency<n>>(core_freq[n][i].setValue, static_cast<std::int32_t>(i),
                                                               this);
    };
    (bindCluster(std::integral_constant<std::size_t, Cluster>{}), ...);
}

Component__Visualisation_sdl2::Component__Visualisation_sdl2(std::string const& instancePath,
                                                             zg::SimulationContext* context, zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, kType.children, kType.childCount), dash_(new Dashboard)
{
    namespace detail = visualisation_sdl2_detail;
    MTDomainSettings domains;
    parseMTDomains(domains);
    noDisplay_.noDisplay = true;

    controlPort().configure.bindMember<&W::configure>(this);
    controlPort().init.bindMember<&W::init>(this);
    controlPort().reset.bindMember<&W::reset>(this);
    controlPort().terminate.bindMember<&W::terminate>(this);
    children_.bindLifecycle();

    timer_callback_in.signal.bindMember<&W::limiterCallback>(this);
    gui_callback_in.updateCallback.bindMember<&W::guiCallback>(this);
    lcd.lock.bindMember<&W::lcdLock>(this);
    lcd.unlock.bindMember<&W::lcdUnlock>(this);
    lcd.update.bindMember<&W::lcdUpdate>(this);
    lcd.setPreferredLayout.bindMember<&W::lcdSetPreferredLayout>(this);
    for (std::size_t i = 0; i < kClusters; ++i)
        zg::bindIndexedPortBehaviour<&W::clusterFrequency>(cluster_freq[i].setValue, static_cast<std::int32_t>(i),
                                                           this);
    scp_freq.setValue.bindMember<&W::scpFrequency>(this);
    mcp_freq.setValue.bindMember<&W::mcpFrequency>(this);
    for (std::size_t i = 0; i < sys_temperature.size(); ++i)
        zg::bindIndexedPortBehaviour<&W::temperature>(sys_temperature[i].setValue, static_cast<std::int32_t>(i), this);
    bindCoreFrequencies(std::make_index_sequence<kClusters>{});
    recorder_control.processEvents.bindMember<&W::processRecordedEvents>(this);

    publishPorts(
        *this,
        {{"lcd_layout", &lcd_layout}, {"lcd", &lcd}, {"clock_50Hz", &clock_50Hz}, {"touch_screen", &touch_screen}});
    for (std::size_t n = 0; n < kClusters; ++n) {
        std::string const name = "cluster" + std::to_string(n) + "_ticks";
        for (std::size_t i = 0; i < kCoresPerCluster; ++i)
            publishPorts(*this, {{name.c_str(), &cluster_ticks[n][i], static_cast<int>(i)}});
    }
    publishPorts(*this, {{"scp_ticks", &scp_ticks},
                         {"mcp_ticks", &mcp_ticks},
                         {"poreset", &poreset},
                         {"keyboard", &keyboard},
                         {"mouse", &mouse}});
    for (std::size_t i = 0; i < kClusters; ++i)
        publishPorts(*this, {{"cluster_freq", &cluster_freq[i], static_cast<int>(i)}});
    publishPorts(*this, {{"scp_freq", &scp_freq}, {"mcp_freq", &mcp_freq}});
    for (std::size_t i = 0; i < sys_temperature.size(); ++i)
        publishPorts(*this, {{"sys_temperature", &sys_temperature[i], static_cast<int>(i)}});
    for (std::size_t n = 0; n < kClusters; ++n) {
        std::string const name = "c" + std::to_string(n) + "_core_freq";
        for (std::size_t i = 0; i < kCoresPerCluster; ++i)
            publishPorts(*this, {{name.c_str(), &core_freq[n][i], static_cast<int>(i)}});
    }

    zg::ComponentBase* const idlerChild = idler();
    zg::ComponentBase* const timerChild = timer();
    zg::ComponentBase* const recorderChild = children_.child(detail::kRecorder);
    detail::connect(detail::childPort(idlerChild, "gui_callback"), &gui_callback_in);
    detail::connect(&clock_50Hz, detail::childPort(timerChild, "clk_in"));
    detail::connect(detail::childPort(timerChild, "timer_callback"), &timer_callback_in);
    detail::connect(&recorder_control, detail::childPort(recorderChild, "control"));
    detail::connect(&cluster_ticks[0][0], detail::childPort(recorderChild, "ticks"));
    detail::connect(&timer_control_out, detail::childPort(timerChild, "timer_control"));
    bindGeneratedBehaviours(this);
}

Component__Visualisation_sdl2::~Component__Visualisation_sdl2() = default;

zg::ComponentBase* Component__Visualisation_sdl2::idler() const
{
    return children_.child(visualisation_sdl2_detail::kIdler);
}

zg::ComponentBase* Component__Visualisation_sdl2::timer() const
{
    return children_.child(visualisation_sdl2_detail::kTimer);
}

Component__VisEventRecorder* Component__Visualisation_sdl2::recorder() const
{
    return dynamic_cast<Component__VisEventRecorder*>(children_.child(visualisation_sdl2_detail::kRecorder));
}

void Component__Visualisation_sdl2::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__Visualisation_sdl2::init()
{
    children_.init();
    startDashboard();
}

void Component__Visualisation_sdl2::reset(int level)
{
    children_.reset(level);
    resetWindowState();
}

void Component__Visualisation_sdl2::terminate()
{
    dash_->destroyWidgets();
    dash_->backEnd.reset();
    children_.terminate();
}

bool Component__Visualisation_sdl2::windowInUse() const
{
    return dash_->windowOpen();
}

std::uint32_t Component__Visualisation_sdl2::limiterCallback()
{
    limiter_.signal(*ticks_);
    return kLimiterTicks;
}

}  // namespace Meridan_NMS
