/*
 * Presents a child counter as a bus peripheral with control, value, reload and interrupt status
 * registers. Bus accesses arrive through the bus slave child and the register device, which calls
 * the access methods here; these translate offsets into reads and changes of the counter. The
 * clock input passes through a divider child to the counter, and the counter's interrupt output is
 * wired straight to the component's own. All timer state lives in the counter, so the register
 * methods and reset work on that one object.
 */
#include "platform/external_system/Tobral_Timer.h"

#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "Framework/scheduler/components/CounterModule.h"
#include "platform/external_system/TobralIdentification.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <iterator>

namespace tobral_timer_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("Tobral_Timer", "Peripheral", "ORVAN Timer Module", "unreleased", "../#KVR2716#");

constexpr std::uint32_t kControl = 0x000;
constexpr std::uint32_t kValue = 0x004;
constexpr std::uint32_t kReload = 0x008;
constexpr std::uint32_t kStatusClear = 0x00C;
// Both bits belong to the control register: writing 0x9 enables counting and the interrupt, while
// 0x1 enables counting alone.
constexpr std::uint32_t kEnable = 1u << 0;
constexpr std::uint32_t kInterruptEnable = 1u << 3;

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {kControl,     "TimerControl",      "Default", 32, "", 0, DebugWrite::ReadWrite},
    {kValue,       "TimerValue",        "Default", 32, "", 0, DebugWrite::ReadWrite},
    {kReload,      "TimerReload",       "Default", 32, "", 0, DebugWrite::ReadWrite},
    {kStatusClear, "TimerStatusIntClr", "Default", 32, "", 0, DebugWrite::ReadWrite},
};
// clang-format on

/// Identification words at 0xFD0 to 0xFFC.
constexpr std::uint32_t kIdentification[12] = {0x04, 0x00, 0x00, 0x00, 0x22, 0xB8, 0x1B, 0x00, 0x0D, 0xF0, 0x05, 0xB1};

// The row order is a contract: the constructor fetches the divider as child 0, connects the bus
// slave as child 1 and casts child 2 to the counter.
Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"clk_div", &Meridan_NMS::makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, nullptr},
    {"busslave", &host_blocks::makeBusSlaveFactory,
     &Meridan_NMS::makeParameterFilter<Meridan_NMS::ParameterFilter_busslave_of_WendraSlave_to_Tobral_Timer>, nullptr,
     host_blocks::kWindowSize},
    {"counter", &Meridan_NMS::makeFactory<Meridan_NMS::CounterModule_ComponentFactoryClass>, nullptr, nullptr, nullptr},
};

}  // namespace tobral_timer_detail

namespace Meridan_NMS {

// The leading hex digit 9 is binary 1001, so bit 31 is set and the parameter is hidden. The bus
// slave's size is supplied by its child row instead.
FilterOverrideRow const kTobralBusSlaveFilterRows[1] = {
    {0x9000000Fu, "size", vexal::VOKA_PARAM_INT, "Addressable range of device (0 means 2^64)", INT64_MIN, INT64_MAX, 0,
     "0"},
};

GeneratedRegisterTable const Component__Tobral_Timer::kRegisterTable = {tobral_timer_detail::kRegisters,
                                                                        std::size(tobral_timer_detail::kRegisters)};

GeneratedTypeDescription const Component__Tobral_Timer::kType = {
    ComponentType::Tobral_Timer,
    "unreleased",
    "ORVAN Timer Module",
    "Peripheral",
    tobral_timer_detail::kProperties.entries,
    nullptr,
    0,
    tobral_timer_detail::kChildren,
    std::size(tobral_timer_detail::kChildren),
    &generatedRegisterTable<Component__Tobral_Timer>,
};

// The counter pointer is taken from children_, so children_ must stay declared before counter_ in
// the class; members are initialized in declaration order.
Component__Tobral_Timer::Component__Tobral_Timer(std::string const& instancePath, zg::SimulationContext* context,
                                                 zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, tobral_timer_detail::kChildren), device_(*this, tobral::kRegisterPolicy, kNoDiagnostics),
      counter_(dynamic_cast<Component__CounterModule*>(children_.child(2)))
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Tobral_Timer::configure>(this);
    controlPort().reset.bindMember<&Component__Tobral_Timer::reset>(this);
    children_.bindLifecycle();

    publishPorts(*this, {{"irq_out", &irq_out}, {"clock", &clock}, {"wendra", &wendra}});
    host_blocks::connectFrameSlave(children_, 1, wendra, device_.port);
    // The counter drives the interrupt line directly, so no register method here has to update it.
    zg::Port::connectToWithResult(&counter_->intr_out, &irq_out);
    zg::ComponentBase* const divider = children_.child(0);
    // The two connections put the divider in series: the clock input feeds clk_in, and clk_out
    // feeds the counter.
    zg::Port::connectToWithResult(&clock, divider->getPort("clk_in"));
    zg::Port::connectToWithResult(divider->getPort("clk_out"), &counter_->clk_in);
    bindGeneratedBehaviours(this);
}

Component__Tobral_Timer::~Component__Tobral_Timer() = default;

void Component__Tobral_Timer::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__Tobral_Timer::reset(int level)
{
    // The children are reset first, so the values set below override whatever the counter's own
    // reset leaves behind.
    children_.reset(level);
    counter_->setLoad(0);
    counter_->mode = 1;
    // Restarting comes after the load and mode are set, so the new period begins from those
    // values.
    counter_->restartPeriod();
    counter_->interruptEnable = false;
}

std::uint32_t Component__Tobral_Timer::readRegister(std::uint32_t offset)
{
    using namespace tobral_timer_detail;
    switch (offset) {
    case kControl:
        // With both flags on this returns 0x8 | 0x1 = 0x9. Other bits read as 0, even if they were
        // written as 1.
        return (counter_->interruptEnable ? kInterruptEnable : 0u) | (counter_->enabled ? kEnable : 0u);
    case kValue:
        return counter_->currentValue();
    case kReload:
        return counter_->load;
    case kStatusClear:
        // This is the raw status: it reads 1 for a pending interrupt even while the interrupt
        // enable is off.
        return counter_->rawInterrupt ? 1u : 0u;
    default:
        // Offset 0xFE0 gives index (0xFE0 - 0xFD0) / 4 = 4, the word 0x22. Offsets with neither a
        // register nor an identification word read 0.
        return tobral::identification(kIdentification, offset);
    }
}

void Component__Tobral_Timer::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    using namespace tobral_timer_detail;
    switch (offset) {
    case kControl:
        // Enabling goes through a setter, whereas the interrupt enable is a plain assignment. Each
        // control write replaces both flags, so software must repeat the one it wants to keep.
        counter_->setEnabled((value & kEnable) != 0);
        counter_->interruptEnable = (value & kInterruptEnable) != 0;
        break;
    case kValue:
    case kReload:
        counter_->setLoad(value);
        break;
    case kStatusClear:
        // Writing 1 to bit 0 clears the interrupt; a write with that bit 0 changes nothing.
        if ((value & 1u) != 0)
            counter_->clearInterrupt();
        break;
    default:
        break;
    }
}

pv::Tx_Result Component__Tobral_Timer::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/,
                                                  std::uint64_t& value, bool /*debug*/)
{
    // Narrow reads may start inside a word, so the low two bits are dropped: a byte read at 0x005
    // selects the register at 0x004.
    value = readRegister(static_cast<std::uint32_t>(offset & ~std::uint64_t{3}));
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__Tobral_Timer::writeAccess(std::uint64_t offset, std::uint32_t value,
                                                   pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    // No rounding is needed here, because kRegisterPolicy admits only 32-bit writes at multiples
    // of four.
    writeRegister(static_cast<std::uint32_t>(offset), value);
    return pv::Tx_Result(1);
}

}  // namespace Meridan_NMS
