#include "platform/board_devices/QD70_Watchdog.h"

#include "Framework/components/VOKABase.h"
#include "Framework/scheduler/components/ClockTimerThread.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <iterator>

namespace qd70_watchdog_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("QD70_Watchdog", "SystemIP", "Orvan Watchdog Module(QD70)", "11.23.25");

constexpr std::uint32_t kLoad = 0x000;
constexpr std::uint32_t kValue = 0x004;
constexpr std::uint32_t kControl = 0x008;
constexpr std::uint32_t kInterruptClear = 0x00C;
constexpr std::uint32_t kRawStatus = 0x010;
constexpr std::uint32_t kMaskedStatus = 0x014;
constexpr std::uint32_t kLock = 0xC00;

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {kLoad,           "QD70_WDOG_Load",              "Default", 32, "Load Register",                    0xFFFFFFFFu, DebugWrite::ReadWrite},
    {kValue,          "QD70_WDOG_VALUE",             "Default", 32, "Value Register",                   0, DebugWrite::ReadWrite},
    {kControl,        "QD70_WDOG_CONTROL",           "Default", 32, "Control Register",                 0, DebugWrite::ReadWrite},
    {kInterruptClear, "QD70_WDOG_INT_CLR",           "Default", 32, "Interrupt Clear Register",         0, DebugWrite::ReadWrite},
    {kRawStatus,      "QD70_WDOG_RAW_INT_STATUS",    "Default", 32, "Raw Interrupt Status Register",    0, DebugWrite::ReadWrite},
    {kMaskedStatus,   "QD70_WDOG_MASKED_INT_STATUS", "Default", 32, "Masked Interrupt Status Register", 0, DebugWrite::ReadWrite},
    {kLock,           "QD70_WDOG_LOCK",              "Default", 32, "Lock Register",                    0, DebugWrite::ReadWrite},
};
// clang-format on

/// Identification words at 0xFE0 to 0xFFC.
constexpr std::uint32_t kIdentification[8] = {0x05, 0x18, 0x14, 0x00, 0x0D, 0xF0, 0x05, 0xB1};

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"busslave", &host_blocks::makeBusSlaveFactory, &host_blocks::makeSlaveSizeFilter, nullptr,
     host_blocks::kWindowSize},
    {"clocktimer", &Meridan_NMS::makeFactory<Meridan_NMS::ClockTimerThread_ComponentFactoryClass>, nullptr, nullptr,
     nullptr},
};

constexpr std::uint32_t kAbort = 2;

/// 8-, 16- and 32-bit reads and 32-bit writes, each at a multiple of its
/// width; every other access aborts without a report.
Meridan_NMS::RegisterDevicePolicy const kPolicy = {
    {(1u << 0) | (1u << 1) | (1u << 2), true}, {1u << 2, true}, pv::Tx_Result(kAbort), false};

}  // namespace qd70_watchdog_detail

namespace Meridan_NMS {

GeneratedParameterRow const kQD70WatchdogParameters[] = {
    {0x10000025u, "simhalt", "Halt on reset.", 0, 1, 0, "false", true,
     &generatedParameterField<&Component__QD70_Watchdog::simhalt>},
    {0x10000026u, "unlock_value", "Value that unlocks the registers when written to the lock register.", 0,
     0xFFFFFFFFll, 0x55AA0D70ll, "0x55AA0D70", false,
     &generatedParameterField<&Component__QD70_Watchdog::unlock_value>},
};

GeneratedRegisterTable const Component__QD70_Watchdog::kRegisterTable = {qd70_watchdog_detail::kRegisters,
                                                                         std::size(qd70_watchdog_detail::kRegisters)};

GeneratedTypeDescription const Component__QD70_Watchdog::kType = {
    ComponentType::QD70_Watchdog,
    "11.23.25",
    "Orvan Watchdog Module(QD70)",
    "SystemIP",
    qd70_watchdog_detail::kProperties.entries,
    kQD70WatchdogParameters,
    std::size(kQD70WatchdogParameters),
    qd70_watchdog_detail::kChildren,
    std::size(qd70_watchdog_detail::kChildren),
    &generatedRegisterTable<Component__QD70_Watchdog>,
};

Component__QD70_Watchdog::Component__QD70_Watchdog(std::string const& instancePath, zg::SimulationContext* context,
                                                   zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, qd70_watchdog_detail::kChildren), device_(*this, qd70_watchdog_detail::kPolicy, kNoDiagnostics),
      core_(*this, irq_out, reset_out, timerControl_, simhalt)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__QD70_Watchdog::configure>(this);
    controlPort().init.bindMember<&Component__QD70_Watchdog::init>(this);
    controlPort().reset.bindMember<&Component__QD70_Watchdog::reset>(this);
    children_.bindLifecycle();
    timerCallback_.signal.bindMember<&Component__QD70_Watchdog::expire>(this);
    reset_in.setValue.bindMember<&Component__QD70_Watchdog::resetInput>(this);

    publishPorts(*this, {{"irq_out", &irq_out},
                         {"reset_out", &reset_out},
                         {"clk_in", &clk_in},
                         {"wendra_s", &wendra_s},
                         {"reset_in", &reset_in}});
    host_blocks::connectClockTimer(children_.child(1), clk_in, timerCallback_, timerControl_);
    host_blocks::connectFrameSlave(children_, 0, wendra_s, device_.port);
    bindGeneratedBehaviours(this);
}

Component__QD70_Watchdog::~Component__QD70_Watchdog() = default;

void Component__QD70_Watchdog::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__QD70_Watchdog::init()
{
    children_.init();
    core_.clear();
}

void Component__QD70_Watchdog::reset(int level)
{
    children_.reset(level);
    resetState();
}

// As the control reset with level 1, without its report of earlier errors.
void Component__QD70_Watchdog::resetInput(zg::Signal::State state)
{
    if (state != zg::Signal::Set)
        return;
    host_blocks::resetChildrenTraced(children_, 1, nullptr);
    resetState();
}

void Component__QD70_Watchdog::resetState()
{
    core_.clear();
    timerControl_.cancel();
    core_.updateInterrupt();
    core_.updateResetSide();
}

std::uint32_t Component__QD70_Watchdog::readRegister(std::uint32_t offset)
{
    using namespace qd70_watchdog_detail;
    switch (offset) {
    case kLoad:
        return core_.load;
    case kValue:
        return core_.value();
    case kControl:
        return core_.control();
    case kRawStatus:
        return core_.rawInterrupt ? 1u : 0u;
    case kMaskedStatus:
        return core_.maskedInterrupt();
    case kLock:
        return core_.locked ? 1u : 0u;
    default:
        if (offset >= 0xFE0 && offset <= 0xFFC && offset % 4 == 0)
            return kIdentification[(offset - 0xFE0) / 4];
        return 0;
    }
}

void Component__QD70_Watchdog::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    using namespace qd70_watchdog_detail;
    if (core_.locked && offset != kLock)
        return;
    switch (offset) {
    case kLoad:
        core_.writeLoad(value);
        break;
    case kControl:
        core_.writeControl(value);
        break;
    case kInterruptClear:
        core_.clearInterrupt();
        break;
    case kLock:
        core_.writeLock(value, unlock_value);
        break;
    default:
        break;
    }
}

pv::Tx_Result Component__QD70_Watchdog::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/,
                                                   std::uint64_t& value, bool /*debug*/)
{
    value = readRegister(static_cast<std::uint32_t>(offset & ~std::uint64_t{3}));
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__QD70_Watchdog::writeAccess(std::uint64_t offset, std::uint32_t value,
                                                    pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    writeRegister(static_cast<std::uint32_t>(offset), value);
    return pv::Tx_Result(1);
}

}  // namespace Meridan_NMS
