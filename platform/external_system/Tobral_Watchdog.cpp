/*
 * Presents a watchdog core as a bus peripheral that can raise an interrupt and a reset output. Bus
 * accesses reach the register methods through the bus slave child and the register device, and
 * most of them are passed on to the core, which shares its timer control with the clock timer
 * child. The component itself keeps only the test mode flag, which lets software force the core's
 * interrupt and reset conditions. A control port reset and the reset input both end in the same
 * state routine, after the children have been reset. While the core is locked, register writes
 * other than to the lock register are dropped.
 */
#include "platform/external_system/Tobral_Watchdog.h"

#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "platform/external_system/TobralIdentification.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <iterator>

namespace tobral_watchdog_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("Tobral_Watchdog", "Peripheral", "ORVAN Watchdog Module", "unreleased", "../#KVR2716#");

constexpr std::uint32_t kLoad = 0x000;
constexpr std::uint32_t kValue = 0x004;
constexpr std::uint32_t kControl = 0x008;
constexpr std::uint32_t kInterruptClear = 0x00C;
constexpr std::uint32_t kRawStatus = 0x010;
constexpr std::uint32_t kMaskedStatus = 0x014;
constexpr std::uint32_t kLock = 0xC00;
constexpr std::uint32_t kTestControl = 0xF00;
constexpr std::uint32_t kTestOutput = 0xF04;
// Reset puts this count into the timer. It equals the reset value listed for the load and value
// registers below.
constexpr std::uint32_t kFullCount = 0xFFFFFFFFu;

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {kLoad,           "Tobral_WDOG_Load",              "Default", 32, "", 0xFFFFFFFFu, DebugWrite::ReadWrite},
    {kValue,          "Tobral_WDOG_VALUE",             "Default", 32, "", 0xFFFFFFFFu, DebugWrite::ReadWrite},
    {kControl,        "Tobral_WDOG_CONTROL",           "Default", 32, "", 0, DebugWrite::ReadWrite},
    {kInterruptClear, "Tobral_WDOG_INT_CLR",           "Default", 32, "", 0, DebugWrite::ReadWrite},
    {kRawStatus,      "Tobral_WDOG_RAW_INT_STATUS",    "Default", 32, "", 0, DebugWrite::ReadWrite},
    {kMaskedStatus,   "Tobral_WDOG_MASKED_INT_STATUS", "Default", 32, "", 0, DebugWrite::ReadWrite},
    {kLock,           "Tobral_WDOG_LOCK",              "Default", 32, "", 0, DebugWrite::ReadWrite},
    {kTestControl,    "Tobral_WDOG_TEST_CONTROL",      "Default", 32, "", 0, DebugWrite::ReadWrite},
    {kTestOutput,     "Tobral_WDOG_TEST_OUTPUT",       "Default", 32, "", 0, DebugWrite::ReadWrite},
};
// clang-format on

/// Identification words at 0xFD0 to 0xFFC.
constexpr std::uint32_t kIdentification[12] = {0x04, 0x00, 0x00, 0x00, 0x24, 0xB8, 0x1B, 0x00, 0x0D, 0xF0, 0x05, 0xB1};

// The constructor addresses these rows by position: the bus slave is child 0 and the clock timer
// child 1, so reordering them would break its connections.
Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"busslave", &host_blocks::makeBusSlaveFactory,
     &Meridan_NMS::makeParameterFilter<Meridan_NMS::ParameterFilter_busslave_of_WendraSlave_to_Tobral_Watchdog>,
     nullptr, host_blocks::kWindowSize},
    {"clocktimer", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer>>, nullptr, nullptr,
     nullptr},
};

}  // namespace tobral_watchdog_detail

namespace Meridan_NMS {

// The row ties the parameter to the simhalt member, which the constructor also hands to the core.
// Its default is false.
GeneratedParameterRow const kTobralWatchdogParameters[] = {
    {0x10000025u, "simhalt", "Halt on reset.", INT64_MIN, INT64_MAX, 0, "false", true,
     &generatedParameterField<&Component__Tobral_Watchdog::simhalt>},
};

GeneratedRegisterTable const Component__Tobral_Watchdog::kRegisterTable = {
    tobral_watchdog_detail::kRegisters, std::size(tobral_watchdog_detail::kRegisters)};

GeneratedTypeDescription const Component__Tobral_Watchdog::kType = {
    ComponentType::Tobral_Watchdog,
    "unreleased",
    "ORVAN Watchdog Module",
    "Peripheral",
    tobral_watchdog_detail::kProperties.entries,
    kTobralWatchdogParameters,
    std::size(kTobralWatchdogParameters),
    tobral_watchdog_detail::kChildren,
    std::size(tobral_watchdog_detail::kChildren),
    &generatedRegisterTable<Component__Tobral_Watchdog>,
};

// The core works on this component's outputs, timer control and simhalt member, so it can drive
// both lines without calling back into the register methods.
Component__Tobral_Watchdog::Component__Tobral_Watchdog(std::string const& instancePath, zg::SimulationContext* context,
                                                       zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, tobral_watchdog_detail::kChildren), device_(*this, tobral::kRegisterPolicy, kNoDiagnostics),
      core_(*this, irq_out, reset_out, timerControl_, simhalt)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Tobral_Watchdog::configure>(this);
    controlPort().init.bindMember<&Component__Tobral_Watchdog::init>(this);
    controlPort().reset.bindMember<&Component__Tobral_Watchdog::reset>(this);
    children_.bindLifecycle();
    // The timer's expiry arrives through this callback, not through a register access.
    timerCallback_.signal.bindMember<&Component__Tobral_Watchdog::expire>(this);
    // The reset input is bound to its own handler, because it carries a signal state rather than a
    // reset level.
    reset_in.setValue.bindMember<&Component__Tobral_Watchdog::resetInput>(this);

    publishPorts(*this, {{"irq_out", &irq_out},
                         {"reset_out", &reset_out},
                         {"clk_in", &clk_in},
                         {"wendra_s", &wendra_s},
                         {"reset_in", &reset_in}});
    host_blocks::connectFrameSlave(children_, 0, wendra_s, device_.port);
    // This links the clock timer to clk_in, to the callback bound above and to timerControl_,
    // through which resetState sets the count.
    host_blocks::connectClockTimer(children_.child(1), clk_in, timerCallback_, timerControl_);
    bindGeneratedBehaviours(this);
}

Component__Tobral_Watchdog::~Component__Tobral_Watchdog() = default;

void Component__Tobral_Watchdog::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

// Clears the core and the test mode but neither sets the timer nor refreshes the outputs;
// resetState does that.
void Component__Tobral_Watchdog::init()
{
    children_.init();
    core_.clear();
    testMode_ = false;
}

void Component__Tobral_Watchdog::reset(int level)
{
    // Reports earlier errors, then resets the children.
    children_.reset(level);
    resetState(level);
}

void Component__Tobral_Watchdog::resetInput(zg::Signal::State state)
{
    // Only the change to Set triggers a reset; releasing the input does nothing.
    if (state != zg::Signal::Set)
        return;
    // The children are reset before the component's own state, the same order as in reset.
    host_blocks::resetChildrenTraced(children_, 1, nullptr);
    resetState(1);
}

void Component__Tobral_Watchdog::resetState(int /*level*/)
{
    // The core is cleared before the outputs are refreshed at the end, so the interrupt and reset
    // lines are worked out from cleared flags and not from those left by the last run.
    core_.clear();
    testMode_ = false;
    timerControl_.set(tobral_watchdog_detail::kFullCount);
    core_.updateInterrupt();
    core_.updateResetSide();
}

// The interrupt clear and test output registers have no case here. They fall to the default and
// read 0, since 0x00C and 0xF04 lie outside the identification range.
std::uint32_t Component__Tobral_Watchdog::readRegister(std::uint32_t offset)
{
    using namespace tobral_watchdog_detail;
    switch (offset) {
    case kLoad:
        return core_.load;
    case kValue:
        return core_.value();
    case kControl:
        return core_.control();
    case kRawStatus:
        // The raw status shows the interrupt condition itself; the next case lets the core apply
        // its mask.
        return core_.rawInterrupt ? 1u : 0u;
    case kMaskedStatus:
        return core_.maskedInterrupt();
    case kLock:
        // Reads back only the state, 1 for locked and 0 for unlocked, never the key that was
        // written.
        return core_.locked ? 1u : 0u;
    case kTestControl:
        return testMode_ ? 1u : 0u;
    default:
        return tobral::identification(kIdentification, offset);
    }
}

void Component__Tobral_Watchdog::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    using namespace tobral_watchdog_detail;
    // The lock register is exempt, as otherwise a locked watchdog could not be unlocked by a
    // register write.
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
        // Any written value clears the interrupt, including 0, because the value is not examined.
        core_.clearInterrupt();
        break;
    case kLock:
        // The core receives both the written value and the key, and does the comparison itself.
        core_.writeLock(value, board_devices::WatchdogCore::kUnlockKey);
        break;
    case kTestControl:
        testMode_ = (value & 1u) != 0;
        // Entering test mode marks both conditions as pending but does not refresh the output
        // lines here. Writing 0 leaves the mode without withdrawing those two flags.
        if (testMode_) {
            core_.rawInterrupt = true;
            core_.resetPending = true;
        }
        break;
    case kTestOutput:
        if (testMode_) {
            // Bits are only added: writing 2 turns on the reset enable and leaves the interrupt
            // enable as it was, and writing 0 turns nothing off.
            core_.interruptEnable = core_.interruptEnable || (value & 1u) != 0;
            core_.resetEnable = core_.resetEnable || (value & 2u) != 0;
        }
        // The outputs are refreshed on each accepted write to this register, even outside test
        // mode, when the enables have not changed.
        core_.updateInterrupt();
        core_.updateResetSide();
        break;
    // Writes to the value, status and identification offsets end here and are ignored.
    default:
        break;
    }
}

pv::Tx_Result Component__Tobral_Watchdog::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/,
                                                     std::uint64_t& value, bool /*debug*/)
{
    // Rounds down to the word, so a byte read at 0xFE1 selects the identification word at 0xFE0.
    value = readRegister(static_cast<std::uint32_t>(offset & ~std::uint64_t{3}));
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__Tobral_Watchdog::writeAccess(std::uint64_t offset, std::uint32_t value,
                                                      pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    // The debug flag is unused, so a debug write arriving here obeys the lock and has the same
    // effects as one from the bus.
    writeRegister(static_cast<std::uint32_t>(offset), value);
    // The same result is returned even when the lock or an unhandled offset caused the write to be
    // dropped, so the bus master cannot tell from it.
    return pv::Tx_Result(1);
}

}  // namespace Meridan_NMS
