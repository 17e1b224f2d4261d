#ifndef PLATFORM_EXTERNAL_SYSTEM_TOBRAL_TIMER_H
#define PLATFORM_EXTERNAL_SYSTEM_TOBRAL_TIMER_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/generated/RowTableFilter.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

class Component__CounterModule;

extern FilterOverrideRow const kTobralBusSlaveFilterRows[1];
/// What the timer and the watchdog show of their bus slave: "size", which
/// they set to 4096 themselves, hidden.
using ParameterFilter_busslave_of_WendraSlave_to_Tobral_Timer = RowTableFilter<kTobralBusSlaveFilterRows>;

/// A 32-bit down-counting timer with a reload value and an interrupt, a 4 KB
/// register window. It keeps no counting state: the child "counter" (a
/// Component__CounterModule in periodic mode) holds reload, enable,
/// interrupt enable and status and drives "irq_out"; "clk_div" divides the
/// "clock" input for it; "busslave" serves the window. Debugger register
/// accesses have the bus accesses' side effects.
///
/// Built on the elaborating thread; accesses, expiries and the lifecycle run
/// on the simulation thread.
class Component__Tobral_Timer : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    Component__Tobral_Timer(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__Tobral_Timer() override;

    Signal_63 irq_out;
    ClockSignal_63 clock;
    Wendra_63 wendra;

    /// The register at `offset` (word aligned); 0 where none is.
    std::uint32_t readRegister(std::uint32_t offset);
    void writeRegister(std::uint32_t offset, std::uint32_t value);
    std::uint32_t debugReadRegister(std::uint32_t offset) { return readRegister(offset); }
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value) { writeRegister(offset, value); }

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);

    void configure(zg::Params const& params);
    void reset(int level);

    static constexpr std::uint32_t kNoDiagnostics = 0;

    CompositionChildren children_;
    RegisterDevice device_;
    Component__CounterModule* counter_ = nullptr;
};

/// Makes timers; describes the timer, then clk_div, busslave (its "size"
/// hidden) and counter.
class Tobral_Timer_ComponentFactoryClass final : public GeneratedComponentFactory<Component__Tobral_Timer>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Tobral_Timer_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
