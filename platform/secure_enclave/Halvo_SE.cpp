/*
 * Assembles the secure enclave as one component from a table of children, the values forced on
 * them and the joins between their ports. The constructor reads the enclave's own parameters, has
 * the children made, publishes the outer ports and connects clocks, resets, interrupts and buses.
 * The core and the crypto accelerator each reach the bus through a labeller and a decoder, and
 * share the memories and the firewall path to the host. Reset requests meet in an OR gate whose
 * output enters onDirectReset, which resets the children and pulses the core. The simulation's
 * reset comes through the control port instead.
 */
#include "platform/secure_enclave/Halvo_SE.h"

#include "Framework/engine/shim/ShimFactory.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitorFactory.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "Framework/scheduler/components/FrequencyProbe.h"
#include "Framework/scheduler/components/SwitchedClockControl.h"
#include "Framework/zg/objects/ComponentBase.h"
#include "models/firewall/FirewallFactory.h"
#include "models/flash_loader/FlashLoaderComponentFactory.h"
#include "models/mhu/MHUv2ComponentFactory.h"
#include "models/pchannel_listener/PChannelListenerFactory.h"
#include "models/ppu/PPUv1ComponentFactory.h"
#include "models/sarnic/SarnicComponentFactory.h"
#include "models/terminal/TelnetTerminal_Factory.h"
#include "platform/board_devices/IntelStrataFlashJ3.h"
#include "platform/board_devices/RAMDevice.h"
#include "platform/external_system/QD62_Uart.h"
#include "platform/external_system/Tobral_Timer.h"
#include "platform/external_system/Tobral_Watchdog.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Labeller.h"
#include "platform/host_blocks/WideOrGate.h"
#include "platform/secure_enclave/Halvo_SEFilters.h"
#include "platform/secure_enclave/Halvo_SE_Chassis_CtrlRegs.h"
#include "platform/secure_enclave/Halvo_SE_Interrupt_Collator.h"
#include "platform/secure_enclave/Halvo_SE_System_CtrlRegs.h"
#include "platform/secure_enclave/Messages.h"
#include "platform/secure_enclave/NVM_OTP.h"

#include <cstdio>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace halvo_se_detail {

using Composition = Meridan_NMS::Component__Halvo_SE;
using Meridan_NMS::ForcedParameter;

// With kMax, the bounds of the three flag rows among the parameters, which have no range of their
// own to state.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

constexpr host_blocks::PropertyTable kProperties = host_blocks::makeProperties("Halvo_SE", "", "", "1.0");

// The cast is unchecked, so the compute functions below may be used only in this composition's
// child table, where the component they get is the enclave. They read its fields, which must be
// set before a child's parameters are computed.
Composition const& enclave(FennickComponent const& component)
{
    return static_cast<Composition const&>(component);
}

// The values the enclave writes over whatever its caller gave, in the order
// it writes them; flags as "1" and "0".
ForcedParameter const kCpuForced[] = {{"NUM_MPU_REGION", "8"}, {"WIC", "0"}, {nullptr, nullptr}};
ForcedParameter const kLabelForced[] = {{"label", "0"}, {nullptr, nullptr}};
// The multiplier is the rate in Hz, as the dividers run from the master clock: 32000000 over 1
// gives 32 MHz.
ForcedParameter const kClk32MhzForced[] = {{"mul", "32000000"}, {"div", "1"}, {nullptr, nullptr}};
ForcedParameter const kClk25khzForced[] = {{"mul", "25000"}, {"div", "1"}, {nullptr, nullptr}};
ForcedParameter const kUartForced[] = {{"revision", "r1p5"}, {nullptr, nullptr}};
ForcedParameter const kPpuForced[] = {{"device_channels", "0"},    {"default_pwr_dyn_en", "1"}, {"mem_ret", "2"},
                                      {"logic_ret", "0"},          {"full_ret", "0"},           {"mem_off", "0"},
                                      {"func_ret", "0"},           {"dynamic_off", "1"},        {"dynamic_on", "1"},
                                      {"dynamic_warm_reset", "0"}, {"use_active_signal", "0"},  {"num_opmode_cfg", "0"},
                                      {"revision", "r1p1"},        {nullptr, nullptr}};
// Both mailboxes towards the host share this set with 32 channels; both towards the external
// system share the next one with 4.
ForcedParameter const kHostMailboxForced[] = {
    {"NUM_CH", "32"}, {"minor_revision", "1"}, {"product_id", "118"}, {nullptr, nullptr}};
ForcedParameter const kExtsysMailboxForced[] = {
    {"NUM_CH", "4"}, {"minor_revision", "1"}, {"product_id", "118"}, {nullptr, nullptr}};
// BYPASS_IF_ST, from the enclave's SECENC_FW_BYPASS, is written after these.
ForcedParameter const kFirewallForced[] = {{"NUM_FC", "1"},
                                           {"LDE_LVL", "0"},
                                           {"SE_LVL", "1"},
                                           {"SRE_LVL", "0"},
                                           {"PE_LVL", "0x1,0x2"},
                                           {"ME_LVL", "0x0,0x2"},
                                           {"TE_LVL", "0x0,0x2"},
                                           {"RSE_LVL", "0x1,0x0"},
                                           {"NUM_RGN", "0x2,0x7"},
                                           {"MNRS", "0x7,0x7"},
                                           {"MXRS", "0x15,0x20"},
                                           {"NUM_MPE", "0x0,0x0"},
                                           {"SINGLE_MST", "0x1,0x1"},
                                           {"MA_SPT", "0x0,0x1"},
                                           {"SH_SPT", "0x0,0x0"},
                                           {"INST_SPT", "0x1,0x1"},
                                           {"PRIV_SPT", "0x1,0x1"},
                                           {"MST_ID_WIDTH", "0x0,0x0"},
                                           {"PROT_SIZE", "0x15,0x20"},
                                           {nullptr, nullptr}};
ForcedParameter const kNvmForced[] = {
    {"fill1", "0"}, {"fill2", "0"}, {"otp_enabled", "0"}, {"size", "8192"}, {nullptr, nullptr}};

// Filter entries the children keep visible: an absent value gets the
// enclave's default.
char const* const kCpuOverridden[] = {"VTOR", nullptr};
char const* const kSarnicOverridden[] = {"OTP_ADDR_WIDTH_DEF", nullptr};

// The system block gets the configuration codes, not sizes in bytes. The sizes of ROM and SRAM are
// computed from the same two fields below, so the block and the memories agree.
void computeSysCtrl(FennickComponent const& component, zg::Params& params)
{
    zg::Params::Entry(params, "BootROM_config").setUint(static_cast<std::uint32_t>(enclave(component).BootROM_config));
    zg::Params::Entry(params, "trustedSRAM_config")
        .setUint(static_cast<std::uint32_t>(enclave(component).trustedSRAM_config));
}

void computeChassis(FennickComponent const& component, zg::Params& params)
{
    zg::Params::Entry(params, "HOST_CPUWAIT_WEN").setBool(enclave(component).HOST_CPUWAIT_WEN);
}

/// 16 KB shifted by the configuration: 16 to 128 KB. The flash clamps it to
/// its own minimum; the ROM's window stays 128 KB.
void computeBootROM(FennickComponent const& component, zg::Params& params)
{
    // The default code 1 gives 16384 << 1 = 32768 bytes, and the largest, 3, gives 131072. The
    // parameter row limits the code to 0 to 3; a larger one would make a ROM that its bus window
    // cannot show in full.
    zg::Params::Entry(params, "size").setInt(static_cast<std::int32_t>(16384u << enclave(component).BootROM_config));
}

/// 8 KB shifted by the configuration: 8 KB to 1 MB, the whole window.
void computeSRAM(FennickComponent const& component, zg::Params& params)
{
    // The default code 4 gives 8192 << 4 = 131072 bytes. The largest, 7, gives 1048576, which
    // still fits the signed 32-bit cast.
    zg::Params::Entry(params, "size").setInt(static_cast<std::int32_t>(8192u << enclave(component).trustedSRAM_config));
}

void computeProbeDiagnostics(FennickComponent const& component, zg::Params& params)
{
    // The probe's level is an integer, so the flag becomes 0 or 1 here.
    zg::Params::Entry(params, "diagnostics").setInt(enclave(component).monitor_clocks ? 1 : 0);
}

void computeFirewall(FennickComponent const& component, zg::Params& params)
{
    zg::Params::Entry(params, "BYPASS_IF_ST").setBool(enclave(component).SECENC_FW_BYPASS);
}

/// The factory a model's own create makes.
template <class Factory>
zg::ComponentFactory* createFactory()
{
    // Wraps a static create in a plain function, so that the table can hold one pointer type
    // whatever class derived from zg::ComponentFactory that create returns.
    return Factory::create();
}

using namespace Meridan_NMS;

// The columns are name, factory, parameter filter, names kept visible, forced values and a
// function for values that depend on the enclave's own parameters. The rows must stay in the order
// of the index constants (kClkCtrl, kCpu and so on), because the connect methods reach children by
// index; a row moved alone would join the wrong ports. Surplus rows fail to compile against
// kChildCount, but missing ones leave empty rows at the end.
CompositionChildRow const kChildren[Composition::kChildCount] = {
    {"ClkCtrl", &makeFactory<SwitchedClockControl_ComponentFactoryClass>, nullptr, nullptr, nullptr},
    {"cpu", &createEnclaveCoreFactory, &makeParameterFilter<ParameterFilter_cpu_of_ORVANVantelL11CT_to_Halvo_SE>,
     kCpuOverridden, kCpuForced},
    {"cpu_labeller", &Labeller_ComponentFactoryClass::create,
     &makeParameterFilter<ParameterFilter_cpu_labeller_of_Labeller_to_Halvo_SE>, nullptr, kLabelForced},
    {"clk32Mhz", &makeFactory<zg::ClockDividerFactory>,
     &makeParameterFilter<ParameterFilter_clk32Mhz_of_ClockDivider_to_Halvo_SE>, nullptr, kClk32MhzForced},
    {"clk25khz", &makeFactory<zg::ClockDividerFactory>,
     &makeParameterFilter<ParameterFilter_clk25khz_of_ClockDivider_to_Halvo_SE>, nullptr, kClk25khzForced},
    {"ahbdecoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"mhubus_decoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"SysCtrlRegs", &Halvo_SE_System_CtrlRegs_ComponentFactoryClass::create,
     &makeParameterFilter<ParameterFilter_SysCtrlRegs_of_Halvo_SE_System_CtrlRegs_to_Halvo_SE>, nullptr, nullptr,
     &computeSysCtrl},
    {"ChassisCtrlRegs", &Halvo_SE_Chassis_CtrlRegs_ComponentFactoryClass::create,
     &makeParameterFilter<ParameterFilter_ChassisCtrlRegs_of_Halvo_SE_Chassis_CtrlRegs_to_Halvo_SE>, nullptr, nullptr,
     &computeChassis},
    {"secenc_terminal", &createFactory<TelnetTerminal_Factory>, nullptr, nullptr, nullptr},
    {"uart0", &makeFactory<QD62_Uart_ComponentFactoryClass>,
     &makeParameterFilter<ParameterFilter_uart0_of_QD62_Uart_to_Halvo_SE>, nullptr, kUartForced},
    {"trustedBootROM", &IntelStrataFlashJ3_ComponentFactoryClass::create,
     &makeParameterFilter<ParameterFilter_trustedBootROM_of_IntelStrataFlashJ3_to_Halvo_SE>, nullptr, nullptr,
     &computeBootROM},
    {"trustedBootROMloader", &makeFactory<FlashLoaderComponentFactory>, nullptr, nullptr, nullptr},
    {"trustedSRAM", &RAMDevice_ComponentFactoryClass::create,
     &makeParameterFilter<ParameterFilter_trustedSRAM_of_RAMDevice_to_Halvo_SE>, nullptr, nullptr, &computeSRAM},
    {"s32k_watchdog", &Tobral_Watchdog_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"watchdog", &Tobral_Watchdog_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"wdresetOrGate", &WideOrGate_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"timer0", &Tobral_Timer_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"timer1", &Tobral_Timer_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"clockWatcher", &makeFactory<FrequencyProbe_ComponentFactoryClass>,
     &makeParameterFilter<ParameterFilter_clockWatcher_of_FrequencyProbe_to_Halvo_SE>, nullptr, nullptr,
     &computeProbeDiagnostics},
    {"resetOrGate", &WideOrGate_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"ppu", &createFactory<PPUv1ComponentFactory<PPUv1NS::PPUv1BaseRegisters>>,
     &makeParameterFilter<ParameterFilter_ppu_of_PPUv1_to_Halvo_SE>, nullptr, kPpuForced},
    {"ppu_pchannel_listener", &makeFactory<PChannelListener_Component::PChannelListenerFactory>, nullptr, nullptr,
     nullptr},
    {"secenc2ap_mhu_s", &createFactory<MHUv2ComponentFactory>,
     &makeParameterFilter<ParameterFilter_secenc2ap_mhu_s_of_MessageHandlingUnitV2_to_Halvo_SE>, nullptr,
     kHostMailboxForced},
    {"secenc2ap_mhu_ns", &createFactory<MHUv2ComponentFactory>,
     &makeParameterFilter<ParameterFilter_secenc2ap_mhu_ns_of_MessageHandlingUnitV2_to_Halvo_SE>, nullptr,
     kHostMailboxForced},
    {"se_to_extsys0_mhu_s", &createFactory<MHUv2ComponentFactory>,
     &makeParameterFilter<ParameterFilter_se_to_extsys0_mhu_s_of_MessageHandlingUnitV2_to_Halvo_SE>, nullptr,
     kExtsysMailboxForced},
    {"se_to_extsys0_mhu_ns", &createFactory<MHUv2ComponentFactory>,
     &makeParameterFilter<ParameterFilter_se_to_extsys0_mhu_ns_of_MessageHandlingUnitV2_to_Halvo_SE>, nullptr,
     kExtsysMailboxForced},
    {"firewall", &createFactory<FirewallFactory>,
     &makeParameterFilter<ParameterFilter_firewall_of_Firewall_to_Halvo_SE>, nullptr, kFirewallForced,
     &computeFirewall},
    {"interrupt_collator", &Halvo_SE_Interrupt_Collator_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"sarnic", &createFactory<SarnicComponentFactory>,
     &makeParameterFilter<ParameterFilter_sarnic_of_Sarnic_to_Halvo_SE>, kSarnicOverridden, nullptr},
    {"sarnic_labeller", &Labeller_ComponentFactoryClass::create,
     &makeParameterFilter<ParameterFilter_sarnic_labeller_of_Labeller_to_Halvo_SE>, nullptr, kLabelForced},
    {"crypto_decoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"nvm", &NVM_OTP_ComponentFactoryClass::create, &makeParameterFilter<ParameterFilter_nvm_of_NVM_OTP_to_Halvo_SE>,
     nullptr, kNvmForced},
    {"exclusive_monitor_to_fc1", &createFactory<pv::WendraExclusiveMonitorFactory>, nullptr, nullptr, nullptr},
    {"exclusive_monitor_to_SE_RAM", &createFactory<pv::WendraExclusiveMonitorFactory>, nullptr, nullptr, nullptr},
    {"exclusive_monitor_to_SE_ROM", &createFactory<pv::WendraExclusiveMonitorFactory>, nullptr, nullptr, nullptr},
};

/// The core's interrupt inputs that only the spare lines hold.
constexpr std::uint32_t kSpareInterrupts[] = {1, 2, 4, 9, 10, 13, 14, 15};

}  // namespace halvo_se_detail

namespace Meridan_NMS {

using halvo_se_detail::kMax;
using halvo_se_detail::kMin;

namespace {

// The order of the rows is fixed by OwnParameter, which indexes this table. A default stands
// twice, as a number and as text, and the two have to be changed together: the constructor reads
// the number.
GeneratedParameterRow const kHalvoSEParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_SE::diagnostics>},
    {0x100000ADu, "BootROM_config", "Trusted Boot ROM size (0=16KB, 1=32KB, 2=64KB,  3=128KB)", 0, 3, 1, "1", false,
     &generatedParameterField<&Component__Halvo_SE::BootROM_config>},
    {0x1000003Eu, "trustedSRAM_config",
     "Trusted SRAM size (0=8KB 1=16KB, 2=32KB, 3=64KB, 4=128KB, 5=256KB, 6=512KB, 7=1024KB )", 0, 7, 4, "4", false,
     &generatedParameterField<&Component__Halvo_SE::trustedSRAM_config>},
    {0x10000028u, "monitor_clocks", "Monitor clock changes", kMin, kMax, 0, "false", false,
     &generatedParameterField<&Component__Halvo_SE::monitor_clocks>},
    {0x100000AEu, "SECENC_FW_BYPASS", "Secure Enclave Firewall Bypass interface", kMin, kMax, 1, "true", false,
     &generatedParameterField<&Component__Halvo_SE::SECENC_FW_BYPASS>},
    {0x100000AFu, "HOST_CPUWAIT_WEN", "HOST_SYS_RST_CTRL CPU WAIT field write enable", kMin, kMax, 1, "true", false,
     &generatedParameterField<&Component__Halvo_SE::HOST_CPUWAIT_WEN>},
};

// Each value is the position of a row in kHalvoSEParameters, so a row added or moved there needs
// the same change here. Otherwise a field is filled from another parameter's name and range.
enum OwnParameter : std::size_t
{
    kDiagnostics,
    kBootROMConfig,
    kTrustedSRAMConfig,
    kMonitorClocks,
    kFirewallBypass,
    kHostCpuwaitWen
};

// Name, default and bounds come from the row, so that the constructor and the published
// description cannot disagree. The cast to 32 bits loses nothing for the integer rows, whose upper
// bounds are 4, 3 and 7; a row spanning kMin to kMax would not fit.
std::int32_t readOwnInteger(FennickComponent const& component, std::size_t row)
{
    GeneratedParameterRow const& parameter = kHalvoSEParameters[row];
    return static_cast<std::int32_t>(
        component.getIntParameter(parameter.name, parameter.defaultValue, parameter.minimum, parameter.maximum));
}

// The row keeps a flag's default as an integer, so 1 becomes true and 0 false. Like readOwnInteger
// this runs in the constructor's initialiser list, which works because the base that holds the
// parameters is already built.
bool readOwnFlag(FennickComponent const& component, std::size_t row)
{
    GeneratedParameterRow const& parameter = kHalvoSEParameters[row];
    return component.getBoolParameter(parameter.name, parameter.defaultValue != 0);
}

// The direction counts: from drives or calls and to receives. A port of the enclave may stand in
// the middle of a chain, as se_mhu_reset does, which receives from secenc_peripherals_reset and
// passes on to the mailboxes.
void join(zg::Port* from, zg::Port* to)
{
    zg::Port::connectToWithResult(from, to);
}

}  // namespace

// Names the same child table that children_ is built from. The constructor relies on this when it
// reports child i by the name in row i.
GeneratedTypeDescription const Component__Halvo_SE::kType = {
    ComponentType::Halvo_SE,
    "1.0",
    "",
    "",
    halvo_se_detail::kProperties.entries,
    kHalvoSEParameters,
    std::size(kHalvoSEParameters),
    halvo_se_detail::kChildren,
    std::size(halvo_se_detail::kChildren),
    nullptr,
};

// The enclave's own values are initialised ahead of children_, since the compute functions in the
// child table read them back from these fields. The body then checks the children, binds the
// lifecycle, and finally publishes and connects the ports.
Component__Halvo_SE::Component__Halvo_SE(std::string const& instancePath, zg::SimulationContext* context,
                                         zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      diagnostics(readOwnInteger(*this, kDiagnostics)), BootROM_config(readOwnInteger(*this, kBootROMConfig)),
      trustedSRAM_config(readOwnInteger(*this, kTrustedSRAMConfig)), monitor_clocks(readOwnFlag(*this, kMonitorClocks)),
      SECENC_FW_BYPASS(readOwnFlag(*this, kFirewallBypass)), HOST_CPUWAIT_WEN(readOwnFlag(*this, kHostCpuwaitWen)),
      children_(*this, halvo_se_detail::kChildren)
{
    // The connect methods use the child pointers without a test, so a child that could not be made
    // has to stop the construction here. The exception names the enclave and the row.
    for (std::size_t i = 0; i < kChildCount; ++i) {
        if (children_.child(i) == nullptr) {
            // snprintf cuts the message at 159 characters and still ends it properly, so a very
            // long instance path shortens the text and cannot overrun the buffer.
            char text[160];
            std::snprintf(text, sizeof text, secure_enclave::msg::kChildNotMade, getName().c_str(),
                          kType.children[i].name);
            throw std::runtime_error(text);
        }
    }
    MTDomainSettings domains;
    parseMTDomains(domains);

    // These three phases have steps of the enclave's own besides the children's: configure
    // refreshes its parameter view, init drives the calibration value, and reset settles its
    // internal signals first.
    controlPort().configure.bindMember<&Component__Halvo_SE::configure>(this);
    controlPort().init.bindMember<&Component__Halvo_SE::init>(this);
    controlPort().reset.bindMember<&Component__Halvo_SE::reset>(this);
    children_.bindLifecycle();
    // connect() joins the output of resetOrGate to this port, so a reset request from the core and
    // the outer poreset both arrive in onDirectReset.
    directreset.setValue.bindMember<&Component__Halvo_SE::onDirectReset>(this);
    publishAll();
    connect();
    bindGeneratedBehaviours(this);
}

Component__Halvo_SE::~Component__Halvo_SE() = default;

// These are the names under which the outside finds the ports. Internal nodes such as directreset,
// cpu_poreset, secenc_peripherals_reset and the two fc1 junctions are left out on purpose of the
// wiring below, which uses them by address, so publishing is not needed to join them.
void Component__Halvo_SE::publishAll()
{
    publishPorts(*this, {{"master_clock", &master_clock},
                         {"clk32k_in", &clk32k_in},
                         {"refclk_in", &refclk_in},
                         {"sysclk_in", &sysclk_in},
                         {"se_freq", &se_freq},
                         {"ticks", &ticks},
                         {"poreset", &poreset},
                         {"soc_reset_out", &soc_reset_out},
                         {"host_cpuwait", &host_cpuwait},
                         {"host_reset_req", &host_reset_req},
                         {"se_mhu_reset", &se_mhu_reset},
                         {"host_mhu_reset", &host_mhu_reset}});
    for (std::size_t i = 0; i < kExtsysMhuResets; ++i)
        publishIndexedPeerPort("extsys_mhu_reset", static_cast<std::uint32_t>(i), &extsys_mhu_reset[i]);
    for (std::size_t i = 0; i < kExternalInterrupts; ++i)
        publishIndexedPeerPort("ext_interrupts", static_cast<std::uint32_t>(i), &ext_interrupts[i]);
    publishPorts(*this, {{"fc_tamper_interrupt", &fc_tamper_interrupt},
                         {"tamper_interrupt", &tamper_interrupt},
                         {"sec2ap_mhu0_intr_rec_m", &sec2ap_mhu0_intr_rec_m},
                         {"sec2ap_mhu1_intr_rec_m", &sec2ap_mhu1_intr_rec_m},
                         {"ap2sec_mhu0_intr_rec_s", &ap2sec_mhu0_intr_rec_s},
                         {"ap2sec_mhu1_intr_rec_s", &ap2sec_mhu1_intr_rec_s},
                         {"se_to_extsys0_mhu0_intr_rec_m", &se_to_extsys0_mhu0_intr_rec_m},
                         {"se_to_extsys0_mhu1_intr_rec_m", &se_to_extsys0_mhu1_intr_rec_m},
                         {"extsys0_to_se_mhu0_intr_rec_s", &extsys0_to_se_mhu0_intr_rec_s},
                         {"extsys0_to_se_mhu1_intr_rec_s", &extsys0_to_se_mhu1_intr_rec_s},
                         {"se_to_host_access_wendra_m", &se_to_host_access_wendra_m},
                         {"se_to_host_wendra_m", &se_to_host_wendra_m},
                         {"host_to_se_wendra_s", &host_to_se_wendra_s},
                         {"se_to_extsys_wendra_m", &se_to_extsys_wendra_m},
                         {"extsys_to_se_wendra_s", &extsys_to_se_wendra_s}});
}

// The connections, in the order the enclave makes them (clocks and resets
// first, then interrupts, then buses and the windows of the three
// decoders). Windows do not overlap, so their order decides nothing.
void Component__Halvo_SE::connect()
{
    connectClocksAndResets();
    connectInterrupts();
    connectBuses();
}

// Two reset paths are wired here. Requests to reset the enclave go through resetOrGate into
// directreset, and from there onDirectReset drives cpu_poreset, cpu_sysreset and
// secenc_peripherals_reset. Requests to reset the whole chip go through wdresetOrGate out to
// soc_reset_out.
void Component__Halvo_SE::connectClocksAndResets()
{
    // The child is used without a null test, which holds because the constructor has already
    // thrown if one is missing. The index is a row of kChildren.
    auto port = [this](std::size_t index, char const* name) { return children_.child(index)->getPort(name); };
    auto indexed = [this](std::size_t index, char const* name, std::uint32_t i) {
        return children_.child(index)->getIndexedPort(name, i);
    };

    join(&master_clock, port(kClk25khz, "clk_in"));
    join(&master_clock, port(kClk32Mhz, "clk_in"));
    join(&refclk_in, port(kClkCtrl, "refClk_in"));
    join(&sysclk_in, port(kClkCtrl, "sysClk_in"));
    // The chassis block steers the clock switch through these three joins. The switch's clk_out
    // feeds the core, the crypto accelerator and the clock watcher, so a change there affects the
    // three together.
    join(port(kChassisCtrlRegs, "secenc_clkdiv"), port(kClkCtrl, "clkDivSys"));
    join(port(kChassisCtrlRegs, "secenc_clksel"), port(kClkCtrl, "clkSel"));
    join(port(kChassisCtrlRegs, "secenc_clken"), port(kClkCtrl, "clkEnable"));
    join(port(kCpu, "io_port_out"), port(kCpu, "io_port_in"));
    // The OR gate considers its inputs from 0 up to the first one with nothing joined, so the
    // sources must fill 0, 1 and so on without a gap. Leaving out input 0 would make the gate
    // ignore poreset on input 1.
    join(port(kCpu, "sysresetreq"), indexed(kResetOrGate, "input", 0));
    join(&poreset, indexed(kResetOrGate, "input", 1));
    join(port(kResetOrGate, "output"), &directreset);
    join(port(kClkCtrl, "clk_out"), port(kCpu, "clk_in"));
    join(&clk32k_in, port(kCpu, "stclk"));
    // init() drives the value through this join, so the join has to exist before the lifecycle
    // starts.
    join(&stcalib_value, port(kCpu, "stcalib"));
    for (std::uint32_t line : halvo_se_detail::kSpareInterrupts)
        join(&spare_intisr[line], indexed(kCpu, "intisr", line));
    join(port(kCpu, "ticks"), &ticks);
    join(&cpu_sysreset, port(kCpu, "sysreset"));
    join(&cpu_poreset, port(kCpu, "poreset"));
    // The core's request goes two ways: through resetOrGate for the enclave itself, and to the
    // system block, whose secenc_reset_out is one of the two inputs that can raise soc_reset_out.
    join(port(kCpu, "sysresetreq"), port(kSysCtrlRegs, "secenc_reset"));
    join(port(kSysCtrlRegs, "secenc_reset_out"), indexed(kWdResetOrGate, "input", 0));
    join(port(kChassisCtrlRegs, "soc_reset_out"), indexed(kWdResetOrGate, "input", 1));
    join(port(kWdResetOrGate, "output"), &soc_reset_out);
    join(port(kChassisCtrlRegs, "host_cpuwait"), &host_cpuwait);
    join(port(kChassisCtrlRegs, "host_reset_req"), &host_reset_req);
    // One node resets the enclave's peripherals: both watchdogs, the firewall, the crypto
    // accelerator and, through se_mhu_reset, the mailboxes' sender sides. onDirectReset holds it
    // at the level of the request, unlike the core's lines, which it pulses.
    join(&secenc_peripherals_reset, port(kWatchdog, "reset_in"));
    join(&secenc_peripherals_reset, port(kS32kWatchdog, "reset_in"));
    join(&secenc_peripherals_reset, port(kFirewall, "reset_signal"));
    join(&secenc_peripherals_reset, &se_mhu_reset);
    // A mailbox has a reset for each side. The sender side follows the enclave, the receiver side
    // follows the peer that reads it, host or external system, so that either can restart without
    // resetting the other's half.
    for (std::size_t mailbox : {kSecenc2apMhuS, kSecenc2apMhuNS, kSeToExtsys0MhuS, kSeToExtsys0MhuNS})
        join(&se_mhu_reset, port(mailbox, "reset_snd"));
    join(&host_mhu_reset, port(kSecenc2apMhuS, "reset_rec"));
    join(&host_mhu_reset, port(kSecenc2apMhuNS, "reset_rec"));
    join(&extsys_mhu_reset[0], port(kSeToExtsys0MhuS, "reset_rec"));
    join(&extsys_mhu_reset[0], port(kSeToExtsys0MhuNS, "reset_rec"));
    join(&secenc_peripherals_reset, port(kSarnic, "sys_rst_n"));
    join(port(kClkCtrl, "clk_out"), port(kSarnic, "core_clk"));
    join(port(kClk32Mhz, "clk_out"), port(kUart0, "clk_in_ref"));
    join(&clk32k_in, port(kS32kWatchdog, "clk_in"));
    // The two watchdogs report to different blocks. The one on clk32k_in goes to the chassis block
    // as soc_watchdog_reset, the one on refclk_in to the system block as secenc_watchdog_reset.
    join(port(kS32kWatchdog, "reset_out"), port(kChassisCtrlRegs, "soc_watchdog_reset"));
    join(&refclk_in, port(kWatchdog, "clk_in"));
    join(port(kWatchdog, "reset_out"), port(kSysCtrlRegs, "secenc_watchdog_reset"));
    join(&refclk_in, port(kTimer0, "clock"));
    join(&refclk_in, port(kTimer1, "clock"));
    join(port(kPpu, "devpactive"), port(kPpuPChannelListener, "dev_pchannel_s"));
    // The watcher sits on the same clock output as the core, so se_freq reports changes of the
    // core's clock, whether they come from the selection, the divider or the input.
    join(port(kClkCtrl, "clk_out"), port(kClockWatcher, "clk_in"));
    join(port(kClockWatcher, "freq_changed"), &se_freq);
}

void Component__Halvo_SE::connectInterrupts()
{
    auto port = [this](std::size_t index, char const* name) { return children_.child(index)->getPort(name); };
    auto indexed = [this](std::size_t index, char const* name, std::uint32_t i) {
        return children_.child(index)->getIndexedPort(name, i);
    };
    auto intisr = [&](std::uint32_t line) { return indexed(kCpu, "intisr", line); };

    for (std::uint32_t i = 0; i < kExternalInterrupts; ++i)
        join(&ext_interrupts[i], indexed(kChassisCtrlRegs, "secenc_chs_intisr_input", i));
    // The index is kept from input to output: ext_interrupts[5] enters the chassis block at 5,
    // leaves it at 5 and arrives at input 5 of the collator.
    for (std::uint32_t i = 0; i < kExternalInterrupts; ++i)
        join(indexed(kChassisCtrlRegs, "secenc_chs_intisr_out", i), indexed(kInterruptCollator, "input", i));
    join(port(kInterruptCollator, "output"), intisr(0));
    join(&fc_tamper_interrupt, intisr(7));
    join(&tamper_interrupt, intisr(8));
    join(port(kFirewall, "irq_signal"), intisr(12));
    // A mailbox has an interrupt for either side. mhu_combined_irq leaves the enclave towards the
    // receiver, while snd_combined_irq returns to the core, which is the sender.
    join(port(kSecenc2apMhuS, "mhu_combined_irq"), &sec2ap_mhu0_intr_rec_m);
    join(port(kSecenc2apMhuNS, "mhu_combined_irq"), &sec2ap_mhu1_intr_rec_m);
    join(port(kSecenc2apMhuS, "snd_combined_irq"), intisr(21));
    join(port(kSecenc2apMhuNS, "snd_combined_irq"), intisr(26));
    join(&ap2sec_mhu0_intr_rec_s, intisr(23));
    join(&ap2sec_mhu1_intr_rec_s, intisr(28));
    // The external system's mailbox interrupts have no core line of their own, unlike the host's
    // on 21, 23, 26 and 28. They enter the chassis block at 64 to 67, the even inputs from the
    // sender sides and the odd ones from the incoming mailboxes.
    join(&extsys0_to_se_mhu0_intr_rec_s, indexed(kChassisCtrlRegs, "secenc_chs_intisr_input", 65));
    join(&extsys0_to_se_mhu1_intr_rec_s, indexed(kChassisCtrlRegs, "secenc_chs_intisr_input", 67));
    join(port(kSeToExtsys0MhuS, "mhu_combined_irq"), &se_to_extsys0_mhu0_intr_rec_m);
    join(port(kSeToExtsys0MhuNS, "mhu_combined_irq"), &se_to_extsys0_mhu1_intr_rec_m);
    join(port(kSeToExtsys0MhuS, "snd_combined_irq"), indexed(kChassisCtrlRegs, "secenc_chs_intisr_input", 64));
    join(port(kSeToExtsys0MhuNS, "snd_combined_irq"), indexed(kChassisCtrlRegs, "secenc_chs_intisr_input", 66));
    // Two sources on intisr[3] and on intisr[4], not combined: the last
    // change wins.
    join(port(kSarnic, "irq"), intisr(3));
    join(&intisr4_clear, intisr(4));
    join(port(kUart0, "intr"), intisr(11));
    join(port(kS32kWatchdog, "irq_out"), port(kCpu, "intnmi"));
    join(port(kWatchdog, "irq_out"), intisr(3));
    join(port(kTimer0, "irq_out"), intisr(5));
    join(port(kTimer1, "irq_out"), intisr(6));
}

// There are two masters inside, the core on ahbdecoder and the crypto accelerator on
// crypto_decoder, and two outside, host and external system, on mhubus_decoder. A window is mapped
// either to offset 0 of a child or, for buses that leave the enclave, to its own address, so that
// the receiver outside sees the address the master used.
void Component__Halvo_SE::connectBuses()
{
    auto port = [this](std::size_t index, char const* name) { return children_.child(index)->getPort(name); };
    // Bounds are inclusive, and the target's end follows from the window's length. The window
    // 0x50003000 to 0x50003FFF at target 0 covers 0x0 to 0xFFF, so an access to 0x50003010 arrives
    // at 0x10.
    auto map = [&](std::size_t decoder, std::uint64_t first, std::uint64_t last, std::uint64_t targetFirst,
                   zg::Port* target) {
        host_blocks::mapDecoderRange(*port(decoder, "wendra_m_range"), first, last, targetFirst,
                                     targetFirst + (last - first), *target);
    };

    // The labeller stands between the core and the decoder, so that an access passes it before a
    // target is chosen. The crypto accelerator's path has the same order below.
    join(port(kCpu, "wendra_m"), port(kCpuLabeller, "wendra_s"));
    join(port(kCpuLabeller, "wendra_m"), port(kAhbDecoder, "wendra_s"));
    // The host's mailboxes: sender frames at their offsets, the host's own
    // windows out unchanged, the receiver frames for the host.
    map(kAhbDecoder, 0x50003000, 0x50003FFF, 0x0, port(kSecenc2apMhuS, "wendra_s_snd"));
    map(kAhbDecoder, 0x50005000, 0x50005FFF, 0x0, port(kSecenc2apMhuNS, "wendra_s_snd"));
    map(kAhbDecoder, 0x50004000, 0x50004FFF, 0x50004000, &se_to_host_wendra_m);
    map(kAhbDecoder, 0x50006000, 0x50006FFF, 0x50006000, &se_to_host_wendra_m);
    join(&host_to_se_wendra_s, port(kMhuBusDecoder, "wendra_s"));
    // The host's receiver windows are 64 KB each, the external system's further down 4 KB. An
    // access to 0x1B830010 reaches offset 0x10 of the second mailbox's receiver frame.
    map(kMhuBusDecoder, 0x1B810000, 0x1B81FFFF, 0x0, port(kSecenc2apMhuS, "wendra_s_rec"));
    map(kMhuBusDecoder, 0x1B830000, 0x1B83FFFF, 0x0, port(kSecenc2apMhuNS, "wendra_s_rec"));
    // The same for the external system; host and external system share
    // mhubus_decoder.
    map(kAhbDecoder, 0x50010000, 0x50010FFF, 0x0, port(kSeToExtsys0MhuS, "wendra_s_snd"));
    map(kAhbDecoder, 0x50012000, 0x50012FFF, 0x0, port(kSeToExtsys0MhuNS, "wendra_s_snd"));
    map(kAhbDecoder, 0x50011000, 0x50011FFF, 0x50011000, &se_to_extsys_wendra_m);
    map(kAhbDecoder, 0x50013000, 0x50013FFF, 0x50013000, &se_to_extsys_wendra_m);
    join(&extsys_to_se_wendra_s, port(kMhuBusDecoder, "wendra_s"));
    map(kMhuBusDecoder, 0x40140000, 0x40140FFF, 0x0, port(kSeToExtsys0MhuS, "wendra_s_rec"));
    map(kMhuBusDecoder, 0x40160000, 0x40160FFF, 0x0, port(kSeToExtsys0MhuNS, "wendra_s_rec"));
    // The firewall's programming interface, and the firewall path out to the
    // host for the core and for the crypto accelerator's DMA.
    map(kAhbDecoder, 0x50200000, 0x503FFFFF, 0x0, port(kFirewall, "wendra_program_iface"));
    map(kAhbDecoder, 0x60000000, 0xDFFFFFFF, 0x60000000, &ahb_fc1_junction);
    // The core's path and the accelerator's meet at this one monitor, which therefore sees the
    // exclusive accesses of both. The junction port is needed because a decoder window is mapped
    // to a port, which is then joined onwards.
    join(&ahb_fc1_junction, port(kExclusiveMonitorToFc1, "wendra_s"));
    join(port(kSarnic, "wendra_nvm"), port(kNvm, "wendra"));
    map(kAhbDecoder, 0x2F000000, 0x2F003FFF, 0x0, port(kSarnic, "wendra_s"));
    join(port(kSarnic, "wendra_m"), port(kSarnicLabeller, "wendra_s"));
    join(port(kSarnicLabeller, "wendra_m"), port(kCryptoDecoder, "wendra_s"));
    map(kCryptoDecoder, 0x60000000, 0xDFFFFFFF, 0x60000000, &crypto_fc1_junction);
    join(&crypto_fc1_junction, port(kExclusiveMonitorToFc1, "wendra_s"));
    // The accelerator sees SRAM, ROM and the firewall path at the same addresses as the core, so
    // an address the core hands over means the same memory to both. The register windows of the
    // core's map are not in this decoder.
    map(kCryptoDecoder, 0x30000000, 0x300FFFFF, 0x0, port(kExclusiveMonitorToSeRam, "wendra_s"));
    map(kCryptoDecoder, 0x00000000, 0x0001FFFF, 0x0, port(kExclusiveMonitorToSeRom, "wendra_s"));
    // The index 1 must be the same on both sides of the firewall, since the access that enters at
    // wendra_component_s[1] is to leave at wendra_component_m[1] towards the host.
    join(port(kExclusiveMonitorToFc1, "wendra_m"), children_.child(kFirewall)->getIndexedPort("wendra_component_s", 1));
    join(children_.child(kFirewall)->getIndexedPort("wendra_component_m", 1), &se_to_host_access_wendra_m);
    map(kAhbDecoder, 0x50090000, 0x50090FFF, 0x0, port(kUart0, "wendra"));
    join(port(kUart0, "serial_out"), port(kSecencTerminal, "serial"));
    // Boot ROM and SRAM: each window as large as the largest configuration.
    map(kAhbDecoder, 0x00000000, 0x0001FFFF, 0x0, port(kExclusiveMonitorToSeRom, "wendra_s"));
    join(port(kExclusiveMonitorToSeRom, "wendra_m"), port(kTrustedBootROM, "wendra"));
    // The loader reaches the flash by a port of its own and not over the bus, so it needs no
    // window in a decoder.
    join(port(kTrustedBootROMLoader, "flash_device0"), port(kTrustedBootROM, "flashloader"));
    map(kAhbDecoder, 0x30000000, 0x300FFFFF, 0x0, port(kExclusiveMonitorToSeRam, "wendra_s"));
    join(port(kExclusiveMonitorToSeRam, "wendra_m"), port(kTrustedSRAM, "wendra"));
    // The register blocks, watchdogs, timers and power policy unit.
    map(kAhbDecoder, 0x50080000, 0x50080FFF, 0x0, port(kSysCtrlRegs, "wendra_s"));
    map(kAhbDecoder, 0x5008E000, 0x5008EFFF, 0x0, port(kChassisCtrlRegs, "wendra_s"));
    map(kAhbDecoder, 0x5008F000, 0x5008FFFF, 0x0, port(kS32kWatchdog, "wendra_s"));
    map(kAhbDecoder, 0x50081000, 0x50081FFF, 0x0, port(kWatchdog, "wendra_s"));
    map(kAhbDecoder, 0x50000000, 0x50000FFF, 0x0, port(kTimer0, "wendra"));
    map(kAhbDecoder, 0x50001000, 0x50001FFF, 0x0, port(kTimer1, "wendra"));
    map(kAhbDecoder, 0x5008D000, 0x5008DFFF, 0x0, port(kPpu, "wendra_s"));
}

// Two different results stand for failure: an empty name gives 0xFFFFFFFF, an unknown one gives 0,
// which is no row's id. The comparison is exact, so "bootrom_config" finds nothing.
std::uint32_t Component__Halvo_SE::lookupParameterId(std::string const& name)
{
    if (name.empty())
        return 0xFFFFFFFFu;
    for (GeneratedParameterRow const& row : kHalvoSEParameters)
        if (name == row.name)
            return row.id;
    return 0;
}

// Looks the id up in the rows of kType, whose accessors lead to the enclave's own fields. The
// parameters of the children are not among them.
zg::AccessFuncResult Component__Halvo_SE::parameter_read_func(std::uint32_t id, std::int64_t* value)
{
    return readGeneratedParameter(this, kType, id, value);
}

zg::AccessFuncResult Component__Halvo_SE::parameter_write_func(std::uint32_t id, std::int64_t* value)
{
    return writeGeneratedParameter(this, kType, id, value);
}

// The children get their parameters first, then the enclave brings its own view up to date.
void Component__Halvo_SE::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

// The calibration value is driven after the children's init, so that it arrives at a core that has
// been initialised. Neither reset path drives it again.
void Component__Halvo_SE::init()
{
    children_.init();
    host_blocks::drive(stcalib_value, kSysTickCalibration);
}

// The enclave's own signals are settled before the children are reset, so the core is not held by
// a reset line left Set, and the mailboxes' sender sides are released through se_mhu_reset. The
// cause Simulation then gives a full reset to each child that has one bound.
void Component__Halvo_SE::reset(int level)
{
    FennickComponent::defaultReset(this, level);
    host_blocks::drive(cpu_poreset, zg::Signal::Clear);
    host_blocks::drive(cpu_sysreset, zg::Signal::Clear);
    host_blocks::drive(se_mhu_reset, zg::Signal::Clear);
    selectClockInput0();
    host_blocks::drive(intisr4_clear, zg::Signal::Clear);
    resetChildren(level, ResetCause::Simulation);
}

// The cause decides how deep the reset goes. For Chip, the chassis and system blocks get
// resetRegisters in place of their control port's reset, and the rest are reset as usual. These
// two blocks lie on the reset path themselves, as both feed soc_reset_out.
void Component__Halvo_SE::resetChildren(int level, ResetCause cause)
{
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (cause == ResetCause::Chip) {
            zg::ComponentBase* const child = children_.child(i);
            // The block is recognised by its class and not by its index, so the special treatment
            // does not depend on the order of the child table.
            if (auto* const chassis = dynamic_cast<Component__Halvo_SE_Chassis_CtrlRegs*>(child)) {
                chassis->resetRegisters(level);
                continue;
            }
            if (auto* const system = dynamic_cast<Component__Halvo_SE_System_CtrlRegs*>(child)) {
                system->resetRegisters(level);
                continue;
            }
        }
        // A child that binds no reset is skipped, which keeps an unbound port from being called.
        Builtin__ControlProtocol_63& control = children_.port(i);
        if (!control.reset.isUnbound())
            control.reset(level);
    }
}

// Calls the switch's own clkSel behaviour, as if the chassis block had selected 0, without going
// through that block. Nothing happens if the port has no implementation.
void Component__Halvo_SE::selectClockInput0()
{
    auto* const clocks = dynamic_cast<Component__SwitchedClockControl*>(children_.child(kClkCtrl));
    if (clocks != nullptr && clocks->clkSel.setValue.reachesImplementation())
        clocks->clkSel.setValue(0);
}

// The path is worked out at the first trace and then kept, so a run without traces does not pay
// for it. The reference stays valid as long as the component does.
std::string const& Component__Halvo_SE::path()
{
    if (path_.empty())
        path_ = zg::instancePathBelowRoot(*this);
    return path_;
}

// Runs at both edges of the combined request. Set resets the children, raises the peripherals'
// reset, selects clock input 0 and pulses the core's two reset lines; Clear lowers the
// peripherals' reset and repeats Clear on the core's lines. The core is thus released before the
// request ends, while the peripherals stay in reset until it does.
void Component__Halvo_SE::onDirectReset(zg::Signal::State state)
{
    namespace msg = secure_enclave::msg;
    char const* const name = host_blocks::stateName(state);
    if (diagnostics > 3)
        host_blocks::trace(msg::kDirectResetEnter, path().c_str(), name);
    // The children's state is reset before any reset line moves, so what the signals below set in
    // motion starts from fresh state. Doing it later would wipe out the effects of those signals.
    // On Clear the children are left alone.
    if (state == zg::Signal::Set)
        resetChildren(0, ResetCause::Chip);
    // Straight to the chassis block's own input, not through a connection.
    if (auto* const chassis = dynamic_cast<Component__Halvo_SE_Chassis_CtrlRegs*>(children_.child(kChassisCtrlRegs))) {
        if (chassis->reset_in.setValue.reachesImplementation())
            chassis->reset_in.setValue(state);
    }
    if (diagnostics > 0)
        host_blocks::trace(msg::kPeripheralsResetEnter, path().c_str(), name);
    // Follows the request in both directions and fans out to the watchdogs, the firewall, the
    // crypto accelerator and the mailboxes' sender sides.
    host_blocks::drive(secenc_peripherals_reset, state);
    if (state == zg::Signal::Set) {
        // Done ahead of the core's pulse, so that the core comes out of reset on clock input 0
        // whatever was selected before.
        selectClockInput0();
        if (diagnostics > 0)
            host_blocks::trace(msg::kDirectResetPulsing, path().c_str());
        // The rising half of the pulse. The falling half follows at the end of the same call, with
        // no wait between them.
        host_blocks::drive(cpu_poreset, zg::Signal::Set);
        host_blocks::drive(cpu_sysreset, zg::Signal::Set);
    } else if (diagnostics > 0) {
        host_blocks::trace(msg::kDirectResetClearing, path().c_str());
    }
    // Reached on both edges. After Set it ends the pulse and lets the core start; after Clear the
    // lines are already low and stay so.
    host_blocks::drive(cpu_poreset, zg::Signal::Clear);
    host_blocks::drive(cpu_sysreset, zg::Signal::Clear);
    if (diagnostics > 3)
        host_blocks::trace(msg::kDirectResetLeave, path().c_str());
}

}  // namespace Meridan_NMS
