#include "platform/host/Halvo_Host.h"

#include "Framework/engine/shim/ShimFactory.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitorFactory.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/components/FrequencyProbe.h"
#include "Framework/scheduler/components/SwitchedClockControl.h"
#include "Framework/zg/objects/ComponentBase.h"
#include "models/counter_module/MemoryMappedCounterModuleComponentFactory.h"
#include "models/firewall/FirewallFactory.h"
#include "models/interrupt_router/Interrupt_Router_Factory.h"
#include "models/mhu/MHUv2ComponentFactory.h"
#include "models/pchannel_listener/PChannelListenerFactory.h"
#include "models/ppu/PPUv1ComponentFactory.h"
#include "models/terminal/TelnetTerminal_Factory.h"
#include "platform/external_system/QD62_Uart.h"
#include "platform/host/HostParameterFilters.h"
#include "platform/host_blocks/GIC_adaptor.h"
#include "platform/host_blocks/Halvo_Boot_InstructionRegs.h"
#include "platform/host_blocks/Halvo_Host_System_CtrlRegs.h"
#include "platform/host_blocks/Halvo_Host_System_Id.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Labeller.h"
#include "platform/host_blocks/MemoryMappedGenericTimer.h"
#include "platform/host_blocks/MemoryMappedGenericWatchdog.h"
#include "platform/host_blocks/QD64_RTC.h"
#include "platform/host_blocks/WideOrGate.h"

#include <iterator>
#include <limits>

namespace halvo_host_detail {

using Composition = Meridan_NMS::Component__Halvo_Host;
using Meridan_NMS::ForcedParameter;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("Halvo_Host", "System", "Halvo Host System (4x4)", "unreleased");

Composition const& host(FennickComponent const& component)
{
    return static_cast<Composition const&>(component);
}

// The values the host writes over whatever its caller gave, in the order it
// writes them; flags as "1" and "0".
ForcedParameter const kClusterForced[] = {{"cpu0.RVBARADDR", "0"}, {"cpu1.RVBARADDR", "0"}, {"cpu2.RVBARADDR", "0"},
                                          {"cpu3.RVBARADDR", "0"}, {"CLUSTER_ID", "0"},     {"GICDISABLE", "0"},
                                          {nullptr, nullptr}};
ForcedParameter const kLabelForced[] = {{"label", "1"}, {nullptr, nullptr}};
ForcedParameter const kGicForced[] = {{"NUM_SPIS", "224"},
                                      {"NUM_CPUS", "4"},
                                      {"interface0.core_id", "0"},
                                      {"interface0.inout_port_number_to_use", "0"},
                                      {"interface1.cluster_id", "0"},
                                      {"interface1.core_id", "1"},
                                      {"interface1.inout_port_number_to_use", "1"},
                                      {"interface2.cluster_id", "0"},
                                      {"interface2.core_id", "2"},
                                      {"interface2.inout_port_number_to_use", "2"},
                                      {"interface3.cluster_id", "0"},
                                      {"interface3.core_id", "3"},
                                      {"interface3.inout_port_number_to_use", "3"},
                                      {nullptr, nullptr}};
ForcedParameter const kSysCtrlForced[] = {
    {"HOST_CPU_TYPE", "2"}, {"num_cores", "4"}, {"num_extsys", "1"}, {nullptr, nullptr}};
ForcedParameter const kSysIdForced[] = {{"NUM_EXTSYS", "1"}, {nullptr, nullptr}};
ForcedParameter const kTimerForced[] = {{"num_timers", "2"}, {"frame_security", "NS"}, {nullptr, nullptr}};
ForcedParameter const kClock32MhzForced[] = {{"mul", "32000000"}, {nullptr, nullptr}};
ForcedParameter const kNonSecureForced[] = {{"NONSECURE", "1"}, {nullptr, nullptr}};
ForcedParameter const kSecureForced[] = {{"NONSECURE", "0"}, {nullptr, nullptr}};
ForcedParameter const kBirForced[] = {{"RW_ACCESS", "0"}, {nullptr, nullptr}};
ForcedParameter const kSecureEnclaveMailboxForced[] = {
    {"NUM_CH", "32"}, {"minor_revision", "1"}, {"product_id", "118"}, {nullptr, nullptr}};
ForcedParameter const kExternalSystemMailboxForced[] = {
    {"NUM_CH", "4"}, {"minor_revision", "1"}, {"product_id", "118"}, {nullptr, nullptr}};
ForcedParameter const kRefCounterForced[] = {{"cntcidr0123_C", "233833905"},
                                             {"cntpidr0123_C", "2628782848"},
                                             {"cntpidr4567_C", "67108864"},
                                             {"cntcidr0123_R", "233833905"},
                                             {"cntpidr0123_R", "2645560064"},
                                             {"cntpidr4567_R", "67108864"},
                                             {"readonly_is_WI", "1"},
                                             {"base_frequency", "100000000"},
                                             {"use_real_time", "0"},
                                             {"non_arch_start_at_default", "1"},
                                             {nullptr, nullptr}};
ForcedParameter const kCounter32kForced[] = {
    {"base_frequency", "32768"}, {"non_arch_start_at_default", "1"}, {nullptr, nullptr}};
ForcedParameter const kRouterForced[] = {
    {"ici_dst", "0x3,0x3,0x3,0x7,0x7,0x7,0x7,0x7,0x7,0x6,0x6,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
    {"ici_en", "0x1,0x1,0x2,0x2,0x2,0x2,0x2,0x2,0x2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
    {"num_ici", "3"},
    {"num_shd_int", "96"},
    {nullptr, nullptr}};
// BYPASS_IF_ST, from the host's HOST_FW_BYPASS, is written after these.
ForcedParameter const kFirewallForced[] = {
    {"NUM_FC", "14"},
    {"LDE_LVL", "2"},
    {"SRE_LVL", "1"},
    {"SE_LVL", "1"},
    {"PE_LVL", "0x1,0x1,0x1,0x1,0x2,0x2,0x0,0x2,0x2,0x2,0x2,0x2,0x2,0x2,0x2"},
    {"ME_LVL", "0x0,0x0,0x0,0x0,0x0,0x0,0x2,0x2,0x2,0x2,0x2,0x0,0x0,0x0,0x2"},
    {"TE_LVL", "0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x2,0x2,0x2,0x2,0x0,0x0,0x0,0x2"},
    {"RSE_LVL", "0x1,0x0,0x0,0x0,0x1,0x1,0x0,0x1,0x1,0x1,0x1,0x1,0x1,0x1,0x1"},
    {"NUM_RGN", "0x2,0x15,0x0,0x27,0x1F,0x1F,0x0,0x7,0x7,0x7,0x7,0x1F,0x1F,0x1F,0x7"},
    {"MNRS", "0x7,0x7,0x7,0x7,0x7,0x3,0x0,0x7,0x7,0x7,0x7,0x3,0x3,0x7,0x7"},
    {"MXRS", "0x15,0x1D,0x1D,0x17,0x1B,0x19,0x20,0x20,0x20,0x20,0x20,0x1D,0x1D,0x1F,0x20"},
    {"NUM_MPE", "0x0,0x0,0x0,0x0,0x3,0x3,0x0,0x0,0x0,0x3,0x3,0x3,0x3,0x3,0x1"},
    {"SINGLE_MST", "0x0,0x0,0x0,0x0,0x0,0x0,0x1,0x1,0x1,0x0,0x0,0x0,0x0,0x0,0x0"},
    {"MST_ID_WIDTH", "0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7,0x7"},
    {"CONFIG_FILE", "Tarvel_FW.json"},
    {nullptr, nullptr}};
ForcedParameter const kClusterPpuForced[] = {
    {"device_channels", "0"},    {"default_pwr_dyn_en", "1"}, {"mem_ret", "2"},
    {"logic_ret", "0"},          {"full_ret", "0"},           {"mem_off", "1"},
    {"func_ret", "2"},           {"dynamic_off", "1"},        {"dynamic_on", "1"},
    {"dynamic_warm_reset", "0"}, {"use_active_signal", "0"},  {"num_opmode_cfg", "0"},
    {"revision", "r1p1"},        {nullptr, nullptr}};
ForcedParameter const kCorePpuForced[] = {
    {"is_core_ppu", "1"},    {"device_channels", "0"},    {"default_pwr_dyn_en", "1"},
    {"mem_ret", "0"},        {"logic_ret", "0"},          {"full_ret", "2"},
    {"mem_off", "0"},        {"func_ret", "0"},           {"dynamic_off", "1"},
    {"dynamic_on", "1"},     {"dynamic_warm_reset", "1"}, {"use_active_signal", "0"},
    {"num_opmode_cfg", "0"}, {"revision", "r1p1"},        {nullptr, nullptr}};
// The real-time clock counts seconds: its clock is the 32 kHz one divided
// down to 1 Hz.
ForcedParameter const kClock1HzForced[] = {{"mul", "1"}, {"div", "32768"}, {nullptr, nullptr}};

/// The sixteen semihosting parameters of the cluster, in the order the
/// constructor visits them.
char const* const kSemihostingKeys[] = {
    "cpu0.semihosting-heap_base",   "cpu0.semihosting-heap_limit",  "cpu0.semihosting-stack_base",
    "cpu0.semihosting-stack_limit", "cpu1.semihosting-heap_base",   "cpu1.semihosting-heap_limit",
    "cpu1.semihosting-stack_base",  "cpu1.semihosting-stack_limit", "cpu2.semihosting-heap_base",
    "cpu2.semihosting-heap_limit",  "cpu2.semihosting-stack_base",  "cpu2.semihosting-stack_limit",
    "cpu3.semihosting-heap_base",   "cpu3.semihosting-heap_limit",  "cpu3.semihosting-stack_base",
    "cpu3.semihosting-stack_limit"};

/// The cluster's cache-state flags from cache_state_modelled, then each
/// semihosting default the caller left unset, as the cluster's filter
/// publishes it. A caller's text is kept as given: these are defaults, not
/// forced values, and are not clamped.
void computeCluster(FennickComponent const& component, zg::Params& params)
{
    bool const caches = host(component).cache_state_modelled;
    zg::Params::Entry(params, "icache-state_modelled").setBool(caches);
    zg::Params::Entry(params, "dcache-state_modelled").setBool(caches);
    Meridan_NMS::ParameterFilter_cluster0_of_OrvanVantelH52x4CT_to_Halvo_Host const filter;
    for (char const* key : kSemihostingKeys)
        if (params.find(key) == params.end())
            filter.applyDefault(zg::Params::Entry(params, key), key);
}

void computeSysCtrl(FennickComponent const& component, zg::Params& params)
{
    zg::Params::Entry(params, "EXT_SYS0_CPUWAIT_WEN").setBool(host(component).EXT_SYS0_CPUWAIT_WEN);
}

void computeProbeDiagnostics(FennickComponent const& component, zg::Params& params)
{
    zg::Params::Entry(params, "diagnostics").setInt(host(component).monitor_clocks ? 1 : 0);
}

void computeFirewall(FennickComponent const& component, zg::Params& params)
{
    zg::Params::Entry(params, "BYPASS_IF_ST").setBool(host(component).HOST_FW_BYPASS);
}

template <class Filter>
ParameterFilter* filter()
{
    return new Filter;
}

zg::ComponentFactory* makeTerminalFactory()
{
    return TelnetTerminal_Factory::create();
}
zg::ComponentFactory* makeMonitorFactory()
{
    return pv::WendraExclusiveMonitorFactory::create();
}
zg::ComponentFactory* makeMailboxFactory()
{
    return MHUv2ComponentFactory::create();
}
zg::ComponentFactory* makeCounterFactory()
{
    return MemoryMappedCounterModuleComponentFactory::create();
}
zg::ComponentFactory* makeRouterFactory()
{
    return Interrupt_Router_Factory::create();
}
zg::ComponentFactory* makeFirewallFactory()
{
    return FirewallFactory::create();
}
zg::ComponentFactory* makePpuFactory()
{
    return PPUv1ComponentFactory<PPUv1NS::PPUv1BaseRegisters>::create();
}
zg::ComponentFactory* makeListenerFactory()
{
    return new PChannelListener_Component::PChannelListenerFactory;
}

using namespace Meridan_NMS;

CompositionChildRow const kChildren[Composition::kChildCount] = {
    {"cluster0", &createHostClusterFactory, &filter<ParameterFilter_cluster0_of_OrvanVantelH52x4CT_to_Halvo_Host>,
     nullptr, kClusterForced, &computeCluster},
    {"cluster0_label", &Labeller_ComponentFactoryClass::create,
     &filter<ParameterFilter_cluster0_label_of_Labeller_to_Halvo_Host>, nullptr, kLabelForced},
    {"gic", &createInterruptControllerFactory, &filter<ParameterFilter_gic_of_QD74_to_Halvo_Host>, nullptr, kGicForced},
    {"gic_adaptor", &GIC_adaptor_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"HostSysCtrlRegs", &Halvo_Host_System_CtrlRegs_ComponentFactoryClass::create,
     &filter<ParameterFilter_HostSysCtrlRegs_of_Halvo_Host_System_CtrlRegs_to_Halvo_Host>, nullptr, kSysCtrlForced,
     &computeSysCtrl},
    {"HostSysId", &Halvo_Host_System_Id_ComponentFactoryClass::create,
     &filter<ParameterFilter_HostSysId_of_Halvo_Host_System_Id_to_Halvo_Host>, nullptr, kSysIdForced},
    {"c0ClkCtrl", &makeFactory<SwitchedClockControl_ComponentFactoryClass>, nullptr, nullptr, nullptr},
    {"uartClkCtrl", &makeFactory<SwitchedClockControl_ComponentFactoryClass>, nullptr, nullptr, nullptr},
    {"ap_refclk", &MemoryMappedGenericTimer_ComponentFactoryClass::create,
     &filter<ParameterFilter_ap_refclk_of_MemoryMappedGenericTimer_to_Halvo_Host>, nullptr, kTimerForced},
    {"c0_clockWatcher", &makeFactory<FrequencyProbe_ComponentFactoryClass>,
     &filter<ParameterFilter_c0_clockWatcher_of_FrequencyProbe_to_Halvo_Host>, nullptr, nullptr,
     &computeProbeDiagnostics},
    {"clock32Mhz", &makeFactory<zg::ClockDividerFactory>,
     &filter<ParameterFilter_clock32Mhz_of_ClockDivider_to_Halvo_Host>, nullptr, kClock32MhzForced},
    {"generic_watchdog", &MemoryMappedGenericWatchdog_ComponentFactoryClass::create,
     &filter<ParameterFilter_generic_watchdog_of_MemoryMappedGenericWatchdog_to_Halvo_Host>, nullptr, kNonSecureForced},
    {"trusted_watchdog", &MemoryMappedGenericWatchdog_ComponentFactoryClass::create,
     &filter<ParameterFilter_trusted_watchdog_of_MemoryMappedGenericWatchdog_to_Halvo_Host>, nullptr, kSecureForced},
    {"resetOrGate", &WideOrGate_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"PPUIntrOrGate", &WideOrGate_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"rtc", &QD64_RTC_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"uart0", &makeFactory<QD62_Uart_ComponentFactoryClass>, nullptr, nullptr, nullptr},
    {"uart1", &makeFactory<QD62_Uart_ComponentFactoryClass>, nullptr, nullptr, nullptr},
    {"host_terminal_0", &makeTerminalFactory, nullptr, nullptr, nullptr},
    {"host_terminal_1", &makeTerminalFactory, nullptr, nullptr, nullptr},
    {"bir", &Halvo_Boot_InstructionRegs_ComponentFactoryClass::create,
     &filter<ParameterFilter_bir_of_Halvo_Boot_InstructionRegs_to_Halvo_Host>, nullptr, kBirForced},
    {"busdecoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"common_decoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"exclusive_monitor", &makeMonitorFactory, nullptr, nullptr, nullptr},
    {"ap2secenc_mhu_s", &makeMailboxFactory,
     &filter<ParameterFilter_ap2secenc_mhu_s_of_MessageHandlingUnitV2_to_Halvo_Host>, nullptr,
     kSecureEnclaveMailboxForced},
    {"ap2secenc_mhu_ns", &makeMailboxFactory,
     &filter<ParameterFilter_ap2secenc_mhu_ns_of_MessageHandlingUnitV2_to_Halvo_Host>, nullptr,
     kSecureEnclaveMailboxForced},
    {"host_to_extsys0_mhu_s", &makeMailboxFactory,
     &filter<ParameterFilter_host_to_extsys0_mhu_s_of_MessageHandlingUnitV2_to_Halvo_Host>, nullptr,
     kExternalSystemMailboxForced},
    {"host_to_extsys0_mhu_ns", &makeMailboxFactory,
     &filter<ParameterFilter_host_to_extsys0_mhu_ns_of_MessageHandlingUnitV2_to_Halvo_Host>, nullptr,
     kExternalSystemMailboxForced},
    {"refcounter", &makeCounterFactory, &filter<ParameterFilter_refcounter_of_MemoryMappedCounterModule_to_Halvo_Host>,
     nullptr, kRefCounterForced},
    {"Counter32k", &makeCounterFactory, &filter<ParameterFilter_Counter32k_of_MemoryMappedCounterModule_to_Halvo_Host>,
     nullptr, kCounter32kForced},
    {"GenericTimer32k", &MemoryMappedGenericTimer_ComponentFactoryClass::create,
     &filter<ParameterFilter_GenericTimer32k_of_MemoryMappedGenericTimer_to_Halvo_Host>, nullptr, kTimerForced},
    {"HostIntrRouter", &makeRouterFactory, &filter<ParameterFilter_HostIntrRouter_of_Interrupt_Router_to_Halvo_Host>,
     nullptr, kRouterForced},
    {"firewall", &makeFirewallFactory, &filter<ParameterFilter_firewall_of_Firewall_to_Halvo_Host>, nullptr,
     kFirewallForced, &computeFirewall},
    {"clustop_ppu", &makePpuFactory, &filter<ParameterFilter_clustop_ppu_of_PPUv1_to_Halvo_Host>, nullptr,
     kClusterPpuForced},
    {"core0_ppu", &makePpuFactory, &filter<ParameterFilter_core0_ppu_of_PPUv1_to_Halvo_Host>, nullptr, kCorePpuForced},
    {"core1_ppu", &makePpuFactory, &filter<ParameterFilter_core1_ppu_of_PPUv1_to_Halvo_Host>, nullptr, kCorePpuForced},
    {"core2_ppu", &makePpuFactory, &filter<ParameterFilter_core2_ppu_of_PPUv1_to_Halvo_Host>, nullptr, kCorePpuForced},
    {"core3_ppu", &makePpuFactory, &filter<ParameterFilter_core3_ppu_of_PPUv1_to_Halvo_Host>, nullptr, kCorePpuForced},
    {"ppu_pchannel_listener", &makeListenerFactory, nullptr, nullptr, nullptr},
    {"fc2_decoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"fc1_decoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"clock1Hz", &makeFactory<zg::ClockDividerFactory>, &filter<ParameterFilter_clock1Hz_of_ClockDivider_to_Halvo_Host>,
     nullptr, kClock1HzForced},
};

}  // namespace halvo_host_detail

namespace Meridan_NMS {

using halvo_host_detail::kMax;
using halvo_host_detail::kMin;

namespace {

GeneratedParameterRow const kHalvoHostParameters[] = {
    {0x1000003Du, "cache_state_modelled", "Model the cache state.", kMin, kMax, 0, "false", false,
     &generatedParameterField<&Component__Halvo_Host::cache_state_modelled>},
    {0x10000028u, "monitor_clocks", "Monitor clock changes", kMin, kMax, 0, "false", false,
     &generatedParameterField<&Component__Halvo_Host::monitor_clocks>},
    {0x1000003Eu, "trustedSRAM_config", "Trusted SRAM size (0=128KB, 1=256KB, 2=512KB)", 0, 2, 1, "1", false,
     &generatedParameterField<&Component__Halvo_Host::trustedSRAM_config>},
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_Host::diagnostics>},
    {0x1000003Fu, "HOST_FW_BYPASS", "Host System Firewall Bypass interface", kMin, kMax, 1, "true", false,
     &generatedParameterField<&Component__Halvo_Host::HOST_FW_BYPASS>},
    {0x10000040u, "EXT_SYS0_CPUWAIT_WEN", "EXT_SYS0_RST_CTRL CPU WAIT field write enable", kMin, kMax, 1, "true", false,
     &generatedParameterField<&Component__Halvo_Host::EXT_SYS0_CPUWAIT_WEN>},
};

enum OwnParameter : std::size_t
{
    kCacheStateModelled,
    kMonitorClocks,
    kTrustedSRAMConfig,
    kDiagnostics,
    kHostFwBypass,
    kExtSys0CpuwaitWen
};

std::uint32_t readOwnInteger(FennickComponent const& component, std::size_t row)
{
    GeneratedParameterRow const& parameter = kHalvoHostParameters[row];
    return static_cast<std::uint32_t>(
        component.getIntParameter(parameter.name, parameter.defaultValue, parameter.minimum, parameter.maximum));
}

bool readOwnFlag(FennickComponent const& component, std::size_t row)
{
    GeneratedParameterRow const& parameter = kHalvoHostParameters[row];
    return component.getBoolParameter(parameter.name, parameter.defaultValue != 0);
}

/// Publishes "name[0]" to "name[N-1]".
template <class Port, std::size_t N>
void publishArray(FennickComponent& component, char const* name, Port (&ports)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        component.publishIndexedPeerPort(name, static_cast<std::uint32_t>(i), &ports[i]);
}

}  // namespace

GeneratedTypeDescription const Component__Halvo_Host::kType = {
    ComponentType::Halvo_Host,
    "unreleased",
    "Halvo Host System (4x4)",
    "System",
    halvo_host_detail::kProperties.entries,
    kHalvoHostParameters,
    std::size(kHalvoHostParameters),
    halvo_host_detail::kChildren,
    std::size(halvo_host_detail::kChildren),
    nullptr,
};

Component__Halvo_Host::Component__Halvo_Host(std::string const& instancePath, zg::SimulationContext* context,
                                             zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      cache_state_modelled(readOwnFlag(*this, kCacheStateModelled)), monitor_clocks(readOwnFlag(*this, kMonitorClocks)),
      trustedSRAM_config(readOwnInteger(*this, kTrustedSRAMConfig)), diagnostics(readOwnInteger(*this, kDiagnostics)),
      HOST_FW_BYPASS(readOwnFlag(*this, kHostFwBypass)), EXT_SYS0_CPUWAIT_WEN(readOwnFlag(*this, kExtSys0CpuwaitWen)),
      children_(*this, halvo_host_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Halvo_Host::configure>(this);
    controlPort().init.bindMember<&Component__Halvo_Host::init>(this);
    children_.bindLifecycle();
    cpuwait.setValue.bindMember<&Component__Halvo_Host::onCpuwait>(this);
    reset_requested.setValue.bindMember<&Component__Halvo_Host::onResetRequested>(this);
    poreset.setValue.bindMember<&Component__Halvo_Host::onPoreset>(this);
    publishAll();
    makeConnections(kHostConnections, kHostConnectionCount);
    bindGeneratedBehaviours(this);
}

Component__Halvo_Host::~Component__Halvo_Host() = default;

void Component__Halvo_Host::publishAll()
{
    publishPorts(*this, {{"cpuwait", &cpuwait},
                         {"reset_requested", &reset_requested},
                         {"poreset", &poreset},
                         {"master_clock_in", &master_clock_in},
                         {"REFCLK", &REFCLK},
                         {"S32KCLK", &S32KCLK},
                         {"SYSPLLCLK_IN", &SYSPLLCLK_IN},
                         {"CPUPLLCLK_IN", &CPUPLLCLK_IN}});
    publishArray(*this, "cluster0_ticks", cluster0_ticks);
    publishArray(*this, "cluster_freq", cluster_freq);
    publishPorts(*this, {{"systop_reset_out", &systop_reset_out}});
    publishArray(*this, "extsys_cpuwait", extsys_cpuwait);
    publishPorts(*this, {{"host_mhu_reset", &host_mhu_reset}});
    publishArray(*this, "extsys_reset_req", extsys_reset_req);
    publishPorts(*this, {{"se_mhu_reset", &se_mhu_reset},
                         {"fc_tamper_interrupt", &fc_tamper_interrupt},
                         {"tamper_interrupt", &tamper_interrupt},
                         {"smsc_91c111_intr", &smsc_91c111_intr},
                         {"virtio_net_intr", &virtio_net_intr},
                         {"mci_intr", &mci_intr},
                         {"mci_2_intr", &mci_2_intr}});
    publishArray(*this, "ICI0_shared_interrupts", ICI0_shared_interrupts);
    publishArray(*this, "ICI1_shared_interrupts", ICI1_shared_interrupts);
    publishArray(*this, "ICI2_shared_interrupts", ICI2_shared_interrupts);
    publishPorts(*this, {{"ap2sec_mhu0_intr_rec_m", &ap2sec_mhu0_intr_rec_m},
                         {"ap2sec_mhu1_intr_rec_m", &ap2sec_mhu1_intr_rec_m},
                         {"sec2ap_mhu0_intr_rec_s", &sec2ap_mhu0_intr_rec_s},
                         {"sec2ap_mhu1_intr_rec_s", &sec2ap_mhu1_intr_rec_s},
                         {"host_to_extsys0_mhu0_intr_rec_m", &host_to_extsys0_mhu0_intr_rec_m},
                         {"host_to_extsys0_mhu1_intr_rec_m", &host_to_extsys0_mhu1_intr_rec_m},
                         {"extsys0_to_host_mhu0_intr_rec_s", &extsys0_to_host_mhu0_intr_rec_s},
                         {"extsys0_to_host_mhu1_intr_rec_s", &extsys0_to_host_mhu1_intr_rec_s}});
    publishArray(*this, "extsys_wd_reset", extsys_wd_reset);
    publishPorts(*this, {{"host_to_se_wendra_m", &host_to_se_wendra_m},
                         {"se_to_host_wendra_s", &se_to_host_wendra_s},
                         {"se_to_host_access_wendra_s", &se_to_host_access_wendra_s}});
    publishArray(*this, "host_to_extsys_wendra_m", host_to_extsys_wendra_m);
    publishArray(*this, "extsys_to_host_wendra_s", extsys_to_host_wendra_s);
    publishPorts(*this, {{"ext_wendra_m", &ext_wendra_m}});
}

std::uint32_t Component__Halvo_Host::lookupParameterId(std::string const& name)
{
    if (name.empty())
        return 0xFFFFFFFFu;
    for (GeneratedParameterRow const& row : kHalvoHostParameters)
        if (name == row.name)
            return row.id;
    return 0;
}

zg::AccessFuncResult Component__Halvo_Host::parameter_read_func(std::uint32_t id, std::int64_t* value)
{
    return readGeneratedParameter(this, kType, id, value);
}

zg::AccessFuncResult Component__Halvo_Host::parameter_write_func(std::uint32_t id, std::int64_t* value)
{
    return writeGeneratedParameter(this, kType, id, value);
}

void Component__Halvo_Host::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__Halvo_Host::init()
{
    children_.init();
    cpuwaitState_ = zg::Signal::Set;
}

void Component__Halvo_Host::traceEntry(char const* behaviour, zg::Signal::State state)
{
    if (diagnostics == 0)
        return;
    if (path_.empty())
        path_ = zg::instancePathBelowRoot(*this);
    host_blocks::trace("%s::%s(%s) enter\n", path_.c_str(), behaviour, host_blocks::stateName(state));
}

void Component__Halvo_Host::driveCoreResets(zg::Signal::State state)
{
    for (Signal_63& line : core_reset)
        host_blocks::drive(line, state);
}

void Component__Halvo_Host::onCpuwait(zg::Signal::State state)
{
    traceEntry("cpuwait", state);
    // A release leaves the cores alone: the system control registers wake
    // them one by one.
    if (state == zg::Signal::Set)
        driveCoreResets(zg::Signal::Set);
    host_blocks::drive(cluster0_presetdbg, state);
    host_blocks::drive(cluster0_l2reset, state);
    cpuwaitState_ = state;
}

void Component__Halvo_Host::onPoreset(zg::Signal::State state)
{
    traceEntry("poreset", state);
    // Straight to the block's own input, not through a connection.
    if (auto* const regs = dynamic_cast<Component__Halvo_Host_System_CtrlRegs*>(child(kHostSysCtrlRegs))) {
        if (regs->poreset.setValue.reachesImplementation())
            regs->poreset.setValue(state);
    }
    driveHostPeripheralsReset(state);
}

void Component__Halvo_Host::onResetRequested(zg::Signal::State state)
{
    traceEntry("reset_requested", state);
    driveHostPeripheralsReset(state);
    // Once the cores run, a reset request holds them again, whatever its
    // own state; the system control registers release them.
    if (cpuwaitState_ != zg::Signal::Set) {
        driveCoreResets(zg::Signal::Set);
        host_blocks::drive(cluster0_presetdbg, zg::Signal::Set);
        host_blocks::drive(cluster0_l2reset, zg::Signal::Set);
    }
}

void Component__Halvo_Host::driveHostPeripheralsReset(zg::Signal::State state)
{
    traceEntry("drive_host_peripherals_reset", state);
    host_blocks::drive(host_peripherals_reset, state);
}

}  // namespace Meridan_NMS
