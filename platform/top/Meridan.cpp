#include "platform/top/Meridan.h"

#include "platform/external_system/Halvo_External_System.h"
#include "platform/external_system/Halvo_External_System_Harness_0.h"
#include "platform/host/Halvo_Host.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/WideOrGate.h"
#include "platform/secure_enclave/Halvo_SE.h"
#include "platform/soc/Halvo_SoC.h"
#include "platform/top/Brenik_Board.h"
#include "platform/top/Messages.h"
#include "platform/visualisation/Visualisation_sdl2.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace meridan_detail {

using Top = Meridan_NMS::Component__Meridan;
using Meridan_NMS::ForcedParameter;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

constexpr host_blocks::PropertyTable kProperties = host_blocks::makeProperties("Meridan", "", "", "1.0");

// What the platform's dashboard shows: its two control processors, the
// cluster's and their names, the power-on reset button, a clock per core and
// both the LCD and the status panel. disable_visualisation is the top's own
// (computed below).
ForcedParameter const kDashboardForced[] = {
    {"torv_spec", "Meridan"},
    {"num_cps", "2"},
    {"scp_name", "Sec Enc: Vantel-L11"},
    {"mcp_name", "Ext Sys: Vantel-L13"},
    {"cluster0_name", "Host: Vantel-H52"},
    {"display_poreset_button", "1"},
    {"per_core_clock", "1"},
    {"display_object", "0"},
    {nullptr, nullptr},
};

void computeDashboardVisualisation(FennickComponent const& component, zg::Params& params)
{
    zg::Params::Entry(params, "disable_visualisation")
        .setCString(static_cast<Top const&>(component).disable_visualisation ? "1" : "0");
}

template <class Filter>
ParameterFilter* filter()
{
    return new Filter;
}

using namespace Meridan_NMS;

CompositionChildRow const kChildren[Top::kChildCount] = {
    {"host", &Halvo_Host_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"se", &Halvo_SE_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"extsys0", &Halvo_External_System_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"soc", &Halvo_SoC_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"board", &Brenik_Board_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"resetOrGate", &WideOrGate_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"vis_dashboard", &Visualisation_sdl2_ComponentFactoryClass::create,
     &filter<ParameterFilter_vis_dashboard_of_Visualisation_sdl2_to_Meridan>, nullptr, kDashboardForced,
     &computeDashboardVisualisation},
    {"extsys_harness0", &Halvo_External_System_Harness_0_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
};

/// The top itself as an end of a connection (its two button ports).
constexpr std::size_t kTop = Top::kChildCount;

/// One end of a connection: a child's port (an element of a port array
/// where index is not negative) or one of the top's own.
struct End
{
    std::size_t child;
    char const* port;
    int index = -1;
};

/// One connection, made from its master end to its slave end.
struct Connection
{
    End from;
    End to;
};

constexpr std::size_t kH = Top::kHost;
constexpr std::size_t kS = Top::kSe;
constexpr std::size_t kE = Top::kExtsys0;
constexpr std::size_t kC = Top::kSoc;
constexpr std::size_t kB = Top::kBoard;
constexpr std::size_t kG = Top::kResetOrGate;
constexpr std::size_t kV = Top::kVisDashboard;
constexpr std::size_t kX = Top::kExtsysHarness0;

// In the order the platform makes them (their numbers 1 to 74).
Connection const kConnections[] = {
    {{kB, "clk50Hz"}, {kV, "clock_50Hz"}},
    {{kS, "se_freq"}, {kV, "scp_freq"}},
    {{kH, "cluster_freq", 0}, {kV, "cluster_freq", 0}},
    {{kB, "REFCLK"}, {kH, "REFCLK"}},
    {{kB, "S32KCLK"}, {kH, "S32KCLK"}},
    {{kB, "master_clock"}, {kH, "master_clock_in"}},
    {{kB, "master_clock"}, {kS, "master_clock"}},
    {{kB, "REFCLK"}, {kS, "refclk_in"}},
    {{kB, "S32KCLK"}, {kS, "clk32k_in"}},
    {{kV, "poreset"}, {kTop, "poreset_button_in"}},
    {{kTop, "poreset_button_out"}, {kG, "input", 0}},
    {{kB, "watchdog_reset_out"}, {kG, "input", 1}},
    {{kS, "soc_reset_out"}, {kG, "input", 2}},
    {{kG, "output"}, {kB, "reset_in"}},
    {{kG, "output"}, {kC, "soc_reset_in"}},
    {{kG, "output"}, {kH, "poreset"}},
    {{kG, "output"}, {kS, "poreset"}},
    {{kH, "systop_reset_out"}, {kB, "reset_in"}},
    {{kH, "cluster0_ticks", 0}, {kV, "cluster0_ticks", 0}},
    {{kH, "cluster0_ticks", 1}, {kV, "cluster0_ticks", 1}},
    {{kH, "cluster0_ticks", 2}, {kV, "cluster0_ticks", 2}},
    {{kH, "cluster0_ticks", 3}, {kV, "cluster0_ticks", 3}},
    {{kS, "ticks"}, {kV, "scp_ticks"}},
    {{kH, "cluster_freq", 0}, {kV, "c0_core_freq", 0}},
    {{kH, "cluster_freq", 0}, {kV, "c0_core_freq", 1}},
    {{kH, "cluster_freq", 0}, {kV, "c0_core_freq", 2}},
    {{kH, "cluster_freq", 0}, {kV, "c0_core_freq", 3}},
    {{kE, "extsys_freq"}, {kV, "mcp_freq"}},
    {{kE, "ticks"}, {kV, "mcp_ticks"}},
    {{kV, "keyboard"}, {kB, "keyboard"}},
    {{kS, "sec2ap_mhu0_intr_rec_m"}, {kH, "sec2ap_mhu0_intr_rec_s"}},
    {{kS, "sec2ap_mhu1_intr_rec_m"}, {kH, "sec2ap_mhu1_intr_rec_s"}},
    {{kH, "ap2sec_mhu0_intr_rec_m"}, {kS, "ap2sec_mhu0_intr_rec_s"}},
    {{kH, "ap2sec_mhu1_intr_rec_m"}, {kS, "ap2sec_mhu1_intr_rec_s"}},
    {{kH, "host_to_se_wendra_m"}, {kS, "host_to_se_wendra_s"}},
    {{kS, "se_to_host_wendra_m"}, {kH, "se_to_host_wendra_s"}},
    {{kS, "se_to_host_access_wendra_m"}, {kH, "se_to_host_access_wendra_s"}},
    {{kH, "host_to_extsys_wendra_m", 0}, {kX, "host_to_extsys_wendra_s"}},
    {{kX, "extsys_to_host_wendra_m"}, {kH, "extsys_to_host_wendra_s", 0}},
    {{kS, "se_to_extsys_wendra_m"}, {kX, "se_to_extsys_wendra_s"}},
    {{kX, "extsys_to_se_wendra_m"}, {kS, "extsys_to_se_wendra_s"}},
    {{kH, "ext_wendra_m"}, {kC, "wendra_s"}},
    {{kC, "wendra_m"}, {kB, "wendra_s"}},
    {{kE, "extsys_wendra_m"}, {kX, "extsys_wendra_s"}},
    {{kS, "host_cpuwait"}, {kH, "cpuwait"}},
    {{kS, "host_reset_req"}, {kH, "reset_requested"}},
    {{kH, "extsys_cpuwait", 0}, {kE, "cpuwait"}},
    {{kH, "extsys_reset_req", 0}, {kE, "extsys_reset_request"}},
    {{kH, "extsys_reset_req", 0}, {kX, "extsys_harness_reset"}},
    {{kS, "se_mhu_reset"}, {kH, "se_mhu_reset"}},
    {{kS, "se_mhu_reset"}, {kX, "se_mhu_reset"}},
    {{kH, "host_mhu_reset"}, {kS, "host_mhu_reset"}},
    {{kH, "host_mhu_reset"}, {kX, "host_mhu_reset"}},
    {{kX, "extsys_mhu_reset"}, {kS, "extsys_mhu_reset", 0}},
    {{kH, "fc_tamper_interrupt"}, {kS, "fc_tamper_interrupt"}},
    {{kH, "tamper_interrupt"}, {kS, "tamper_interrupt"}},
    {{kH, "ICI0_shared_interrupts", 0}, {kS, "ext_interrupts", 0}},
    {{kH, "ICI2_shared_interrupts", 0}, {kE, "shared_interrupts", 0}},
    {{kE, "wd_reset"}, {kH, "extsys_wd_reset", 0}},
    {{kX, "extsys_mhu0_irq_m", 0}, {kE, "irqs", 3}},
    {{kX, "extsys_mhu1_irq_m", 0}, {kE, "irqs", 5}},
    {{kX, "extsys_mhu0_irq_m", 1}, {kE, "irqs", 7}},
    {{kX, "extsys_mhu1_irq_m", 1}, {kE, "irqs", 9}},
    {{kH, "host_to_extsys0_mhu0_intr_rec_m"}, {kE, "irqs", 2}},
    {{kH, "host_to_extsys0_mhu1_intr_rec_m"}, {kE, "irqs", 4}},
    {{kX, "extsys_to_host_mhu0_intr_rec_m"}, {kH, "extsys0_to_host_mhu0_intr_rec_s"}},
    {{kX, "extsys_to_host_mhu1_intr_rec_m"}, {kH, "extsys0_to_host_mhu1_intr_rec_s"}},
    {{kS, "se_to_extsys0_mhu0_intr_rec_m"}, {kE, "irqs", 6}},
    {{kS, "se_to_extsys0_mhu1_intr_rec_m"}, {kE, "irqs", 8}},
    {{kX, "extsys_to_se_mhu0_intr_rec_m"}, {kS, "extsys0_to_se_mhu0_intr_rec_s"}},
    {{kX, "extsys_to_se_mhu1_intr_rec_m"}, {kS, "extsys0_to_se_mhu1_intr_rec_s"}},
    {{kB, "smsc_91c111_intr"}, {kH, "smsc_91c111_intr"}},
    {{kB, "mci_intr"}, {kH, "mci_intr"}},
    {{kB, "mci_2_intr"}, {kH, "mci_2_intr"}},
};
static_assert(std::size(kConnections) == 74);

constexpr std::uint32_t kDiagnosticsId = 0x10000000u;

}  // namespace meridan_detail

namespace Meridan_NMS {

// The dashboard's own records of the names the platform sets, each under its
// id with bit 31 set (bit 30 for disable_visualisation, which follows the
// top's parameter of that name).
FilterOverrideRow const kMeridanDashboardFilterRows[9] = {
    {0x50000001u, "disable_visualisation", vexal::VOKA_PARAM_BOOL, "Enable/disable visualisation", 0, 1, 0, "false"},
    {0x90000003u, "torv_spec", vexal::VOKA_PARAM_STRING, "Platform specification displayed in window title", 0, 0, 0,
     "Ferrow mid"},
    {0x90000007u, "num_cps", vexal::VOKA_PARAM_INT, "Number of Control Processors", meridan_detail::kMin,
     meridan_detail::kMax, 1, "0x1"},
    {0x90000009u, "scp_name", vexal::VOKA_PARAM_STRING, "SCP name", 0, 0, 0, "SCP: Vantel-L17"},
    {0x90000006u, "mcp_name", vexal::VOKA_PARAM_STRING, "MCP name", 0, 0, 0, "MCP: Vantel-L17"},
    {0x90000002u, "cluster0_name", vexal::VOKA_PARAM_STRING, "Cluster0 name", 0, 0, 0, ""},
    {0x90000005u, "display_poreset_button", vexal::VOKA_PARAM_BOOL, "Display power-on reset button", 0, 1, 0, "false"},
    {0x90000008u, "per_core_clock", vexal::VOKA_PARAM_BOOL, "Per-core clock connection", 0, 1, 0, "false"},
    {0x90000004u, "display_object", vexal::VOKA_PARAM_INT,
     "Display objects: LCD only (1), status only (2), or both (0)", 0, 2, 0, "0"},
};

namespace {

GeneratedParameterRow const kMeridanParameters[] = {
    {meridan_detail::kDiagnosticsId, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Meridan::diagnostics>},
    {0x10000001u, "disable_visualisation", "Enable/disable visualisation", 0, 1, 0, "false", false,
     &generatedParameterField<&Component__Meridan::disable_visualisation>},
};

}  // namespace

GeneratedTypeDescription const Component__Meridan::kType = {
    ComponentType::Meridan,
    "1.0",
    "",
    "",
    meridan_detail::kProperties.entries,
    kMeridanParameters,
    std::size(kMeridanParameters),
    meridan_detail::kChildren,
    std::size(meridan_detail::kChildren),
    nullptr,
};

Component__Meridan::Component__Meridan(std::string const& instanceName, zg::SimulationContext* context,
                                       zg::Params const& params)
    : FennickComponent(instanceName.c_str(), context, params, kType.properties),
      diagnostics(static_cast<std::uint32_t>(getIntParameter("diagnostics", 0, 0, 4))),
      disable_visualisation(getBoolParameter("disable_visualisation", false)),
      children_(*this, meridan_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Meridan::configure>(this);
    children_.bindLifecycle();
    debugPort().SetParameters.bindMember<&Component__Meridan::setParameters>(this);
    poreset_button_in.setValue.bindMember<&Component__Meridan::onPoresetButton>(this);
    connect();
    bindGeneratedBehaviours(this);
}

Component__Meridan::~Component__Meridan() = default;

zg::AccessFuncResult Component__Meridan::parameter_read_func(std::uint32_t id, std::int64_t* value)
{
    return readGeneratedParameter(this, kType, id, value);
}

zg::AccessFuncResult Component__Meridan::parameter_write_func(std::uint32_t id, std::int64_t* value)
{
    if (id == meridan_detail::kDiagnosticsId && value != nullptr) {
        std::int64_t clamped = std::clamp<std::int64_t>(*value, 0, 4);
        return writeGeneratedParameter(this, kType, id, &clamped);
    }
    return writeGeneratedParameter(this, kType, id, value);
}

vexal::VOKAReturn_t Component__Meridan::setParameters(std::uint32_t count, vexal::VOKAParameterValue_t* values,
                                                      vexal::VOKAFactoryErrorMessage_t* error)
{
    for (std::uint32_t i = 0; values != nullptr && i < count; ++i) {
        if (values[i].parameterID == meridan_detail::kDiagnosticsId)
            values[i].intValue = std::clamp<std::int64_t>(values[i].intValue, 0, 4);
    }
    return setGeneratedParameters(this, kType, count, values, error);
}

void Component__Meridan::connect()
{
    using meridan_detail::End;
    auto port = [this](End const& end) -> zg::Port* {
        if (end.child == meridan_detail::kTop)
            return std::string(end.port) == "poreset_button_in" ? &poreset_button_in : &poreset_button_out;
        zg::ComponentBase* const component = children_.child(end.child);
        if (end.index >= 0)
            return component->getIndexedPort(end.port, static_cast<std::uint32_t>(end.index));
        return component->getPort(end.port);
    };
    for (meridan_detail::Connection const& connection : meridan_detail::kConnections) {
        zg::Port* const to = port(connection.to);
        zg::Port* const from = port(connection.from);
        zg::Port::connectToWithResult(from, to);
    }
}

void Component__Meridan::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__Meridan::onPoresetButton(zg::Signal::State state)
{
    if (diagnostics != 0)
        printMessage(kSeverityInfo, top::msg::kPoresetButton, state == zg::Signal::Set ? "Set" : "Clear");
    host_blocks::drive(poreset_button_out, state);
}

}  // namespace Meridan_NMS
