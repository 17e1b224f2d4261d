#ifndef PLATFORM_HOST_BLOCKS_MEMORYMAPPEDGENERICTIMER_H
#define PLATFORM_HOST_BLOCKS_MEMORYMAPPEDGENERICTIMER_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/ports/PVTypes.h"
#include "Framework/zg/ports/Signal.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The memory-mapped generic timer: a control frame (CNTCTLBase) and eight
/// timer frames, each seen through a full view ("wendra_base_s"[n]) and an
/// unprivileged view ("wendra_el0base_s"[n]). Frame n compares the count of
/// the system counter behind "cntvalueb" with its comparator and drives
/// "cntpsirq"[n] when the count reaches it. The timer keeps no time: after
/// each new comparator it asks the counter for a callback at that count and
/// evaluates every frame when the counter calls back (signalUpdate, which may
/// come inside the request). "cntvalueb" must be connected before frames are
/// used. Only frames below num_timers fire, and only when their interrupt
/// output is connected.
///
/// Access control: CNTNSAR bit n lets Non-secure accesses reach frame n
/// (fixed or configurable per frame_security), CNTACR[n] gates the frame's
/// registers, CNTEL0ACR[n] gates its unprivileged view; bypass_ctlbase skips
/// the first two. A Non-secure write of CNTACR[n] takes effect only while
/// CNTNSAR bit n is set, as a Non-secure read shows it only then.
///
/// Built on the elaborating thread; accesses, inputs, counter callbacks and
/// the lifecycle run on the simulation thread.
class Component__MemoryMappedGenericTimer : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static constexpr int kFrames = 8;

    Component__MemoryMappedGenericTimer(std::string const& instancePath, zg::SimulationContext* context,
                                        zg::Params const& params);
    ~Component__MemoryMappedGenericTimer() override;

    // Parameters.
    /// 0 to 4: the verbosity of the standard-output traces.
    std::int32_t diagnostics = 0;
    std::int32_t num_timers = 1;
    /// One of "N", "S", "X" per implemented frame, frame 0 first; empty:
    /// every frame configurable.
    std::string frame_security;
    /// Bit n: frame n has a CNTEL0ACR.
    std::uint8_t cntel0acr_implemented = 0;
    bool bypass_ctlbase = false;

    Wendra_63 wendra_ctlbase_s;
    Wendra_63 wendra_el0base_s[kFrames];
    Wendra_63 wendra_base_s[kFrames];
    Signal_63 cntpsirq[kFrames];
    Signal_63 timer_reset;
    CounterInterface_63 cntvalueb;

    pv::Tx_Result readControlFrame(pv::ReadTransaction access);
    pv::Tx_Result writeControlFrame(pv::WriteTransaction access);
    /// An access of frame (device & 7) through its full view (device 0 to 7)
    /// or its unprivileged view (device 8 to 15).
    pv::Tx_Result readTimerFrame(std::int32_t device, pv::ReadTransaction access);
    pv::Tx_Result writeTimerFrame(std::int32_t device, pv::WriteTransaction access);

    /// Every register to its reset value; a frame's asserted interrupt is
    /// driven Clear first.
    void resetState();

private:
    struct Frame
    {
        std::uint64_t compare = 0;
        std::uint64_t autoIncrement = 0;
        std::uint32_t reload = 0;
        /// The timer value the last read of CNTP_TVAL returned.
        std::int32_t timerValue = 0;
        bool enable = false;
        bool autoIncrementEnable = false;
        bool imask = false;
        bool status = false;
        /// "cntpsirq"[n] is driven Set.
        bool level = false;

        std::uint64_t comparator() const { return autoIncrementEnable ? autoIncrement : compare; }
    };

    void init();
    void reset(int level);
    void configure(zg::Params const& params);
    void onTimerReset(zg::Signal::State state);
    void signalUpdate();
    void setEnabled(bool enabled);
    void eventUpdate();

    /// The EL0 permission of an access of frame n at `offset`.
    bool isFrameAccessAllowed(std::uint64_t offset, int n, bool read) const;
    /// Whether CNTACR[n] bit `bit` (or bypass_ctlbase) lets the access on.
    bool granted(int n, unsigned bit) const;
    /// A new comparator `value` of frame n: status and interrupt cleared,
    /// then a callback requested at `value`.
    void updateCompareValue(std::uint64_t value, int n);
    void checkTimerFiring();
    void writeControl(int n, std::uint32_t data);
    void writeAutoIncrementControl(int n, std::uint32_t data);
    void setLevel(int n, bool level);

    CompositionChildren children_;
    PVDevice_63 controlDevice_;
    PVDevice_63 frameDevices_[2 * kFrames];
    std::string traceName_;

    std::uint32_t cntfrq_ = 0;
    std::uint32_t cntnsar_ = 0;
    std::uint32_t cnttidr_ = 0;
    std::uint32_t cntacr_[kFrames] = {};
    std::uint32_t cntel0acr_[kFrames] = {};
    std::uint32_t writableMask_ = 0;
    std::uint32_t forcedBits_ = 0;
    Frame frames_[kFrames];
};

/// Makes generic timers; describes the timer and then its seventeen bus
/// slaves busctlbase and busbase0 to busbase15.
class MemoryMappedGenericTimer_ComponentFactoryClass final
    : public GeneratedComponentFactory<Component__MemoryMappedGenericTimer>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new MemoryMappedGenericTimer_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
