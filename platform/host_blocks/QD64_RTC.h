#ifndef PLATFORM_HOST_BLOCKS_QD64_RTC_H
#define PLATFORM_HOST_BLOCKS_QD64_RTC_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/ports/Signal.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The real-time clock: a 32-bit counter (RTCDR) that counts one per tick of
/// "clock" once software has started it through RTCCR, a match register
/// RTCMR whose match raises "intr" unless masked, a load register RTCLR and
/// interrupt mask, status and clear registers on "wendra". Init and every
/// reset load the counter with the host's time of day in whole seconds since
/// 1970 (truncated to 32 bits), or with RTCDR_reset_value, and stop it. The
/// child "timer" (a clock timer thread) calls tick() once per clock tick
/// while the counter runs.
///
/// Built on the elaborating thread; accesses, ticks and the lifecycle run on
/// the simulation thread.
class Component__QD64_RTC : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    Component__QD64_RTC(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__QD64_RTC() override;

    // Parameters.
    /// The counter's reset value while RTCDR_use_current_time is false.
    std::uint32_t RTCDR_reset_value = 0;
    bool RTCDR_use_current_time = true;

    Signal_63 intr;
    ClockSignal_63 clock;
    Wendra_63 wendra;

    /// The time of day in microseconds since 1 January 1601 (UTC), read at
    /// each state reset; tests replace it.
    std::uint64_t (*hostTime)() = &systemTime;
    static std::uint64_t systemTime();

    /// The register at `offset`, without side effects; 0 where none is.
    std::uint32_t readRegister(std::uint32_t offset) const;
    void writeRegister(std::uint32_t offset, std::uint32_t value);
    /// The debug view's accessors: the same as the bus's.
    std::uint32_t debugReadRegister(std::uint32_t offset) { return readRegister(offset); }
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value) { writeRegister(offset, value); }

    /// One clock tick of the running counter; the ticks until the next call.
    std::uint32_t tick();

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);

    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    /// The counter from the time of day or the reset value; every other
    /// register 0. Leaves the timer and "intr" alone.
    void resetState();
    void updateInterrupt();
    void driveInterrupt(bool set);

    /// The register device's diagnostics: the clock reports no refused access.
    static constexpr std::uint32_t kNoDiagnostics = 0;

    CompositionChildren children_;
    RegisterDevice device_;
    TimerCallback_63 timerCallback_;
    /// Reaches the child's timer_control.
    TimerControl_63 timerControl_;

    std::uint32_t counter_ = 0;
    std::uint32_t rtcmr_ = 0;
    std::uint32_t rtclr_ = 0;
    std::uint32_t rtccr_ = 0;
    std::uint32_t rtcimsc_ = 0;
    std::uint32_t rtcris_ = 0;
    std::uint32_t rtcmis_ = 0;
};

/// Makes real-time clocks; describes the clock and then its children
/// busslave and timer.
class QD64_RTC_ComponentFactoryClass final : public GeneratedComponentFactory<Component__QD64_RTC>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new QD64_RTC_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
