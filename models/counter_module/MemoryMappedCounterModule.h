#ifndef MODELS_COUNTER_MODULE_MEMORYMAPPEDCOUNTERMODULE_H
#define MODELS_COUNTER_MODULE_MEMORYMAPPEDCOUNTERMODULE_H

#include "Framework/components/TraceSourceRow.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/RealtimeClockTimer.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/CounterInterface.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/PVTypes.h"
#include "Framework/zg/ports/Signal.h"
#include "Framework/zg/ports/TimerCallback.h"
#include "Framework/zg/ports/TimerControl.h"
#include "Framework/zg/ports/ValuePort.h"
#include "Framework/zg/serialization/BaseCheckpoint.h"
#include "models/counter_module/MemoryMappedCounterModuleVOKA.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

/// The system counter of the generic timers: a free-running 64-bit count that
/// timers and watchdogs read and wait on through "cntvalueb", and that
/// software controls through the control frame ("wendra_control_s") and reads
/// through the read frame ("wendra_read_s"), each a 4 KiB window.
///
/// The count is never stepped. While running it is derived from the remaining
/// ticks of the counter timer, which was armed to expire when the count
/// reaches 2^64 - 1: count = NOT remaining. The count at the start is kept in
/// savedcountvalue; under scaling only the ticks since that start are scaled
/// (start + ticks * activeScale / 2^24), so a stop and restart never scales a
/// count twice. While stopped the count is savedcountvalue.
///
/// Points requested through the port sit in two min-heaps; one signal timer
/// and one event timer are armed for the nearest point of each, for the clock
/// ticks until the count reaches it (under scaling, the count difference
/// divided by the scale and rounded up).
///
/// A reset ("reset" on the control port, or "counter_reset" driven Set) stops
/// the counter and restarts its count from 0. Writes the architecture calls
/// UNKNOWN (the count or the scale while counting) change nothing and emit one
/// "Ravlen.Warning.UnknownBehaviour" event.
///
/// Everything runs on the simulation thread; the wall-clock timers of the
/// real-time mode deliver their expiries there too.
class MemoryMappedCounterModule : public zg::Component
{
public:
    /// The "Ravlen.Warning.UnknownBehaviour" source: one text field "REASON"
    /// of at most 64 characters.
    class traceUnknown_t : public described_trace_source_t<void(trace_source_details::fixed_text<64>)>
    {
    public:
        traceUnknown_t();
    };

    /// The checkpoint of the stream "root": object "registers" ("cntcr",
    /// "cntsr", "cntfid0", "cntscr", "activescale"), then object "internal"
    /// ("savedcountvalue", "lowwatermark", the three simulated-time timers
    /// under "timer", "signal_timer", "event_timer", and the arrays
    /// "signalcbpoints" and "eventcbpoints" in ascending order). A stream
    /// without "cntscr" and "activescale" restores them as 0 and 1.0.
    ///
    /// A restore reads the whole stream before it changes the module's
    /// registers, heaps and flags: a stream that fails (a missing member, a
    /// value of the wrong type or range) leaves them as they were and fails
    /// the restore with its error. The heaps never grow beyond the points the
    /// stream holds.
    class MemoryMappedCounterModuleCP : public cp::BaseCheckpoint
    {
    public:
        MemoryMappedCounterModuleCP(vexal::Plexon* debugView, MemoryMappedCounterModule& module);
        ~MemoryMappedCounterModuleCP() override;
        void serializeComponent(cp::StreamInterface* streams, bool restoring) override;

    private:
        MemoryMappedCounterModule* module_;
    };

    /// The two frames of the bus.
    enum Frame
    {
        ControlFrame,
        ReadFrame,
    };

    /// Register offsets of the control frame.
    static constexpr std::uint32_t CNTCR = 0x000, CNTSR = 0x004, CNTCV_LO = 0x008, CNTCV_HI = 0x00C, CNTSCR = 0x010,
                                   CNTID = 0x01C, CNTFID0 = 0x020, CounterID0 = 0xFD0;
    /// The scale 1.0, unsigned fixed point with 24 fraction bits.
    static constexpr std::uint32_t kScaleOne = 0x01000000;

    MemoryMappedCounterModule(std::string const& instanceName, zg::SimulationContext* context,
                              zg::Params const& params);
    ~MemoryMappedCounterModule() override;

    // The counter port's behaviours.
    std::uint64_t getCounterValue();
    void requestSignalUpdate(std::uint64_t at);
    void requestEventUpdate(std::uint64_t at);

    /// The count now: while running, the larger of rawCount and lowwatermark.
    std::uint64_t counterValue();
    /// The count derived from the counter timer, or the sample of the
    /// behaviour in progress.
    std::uint64_t rawCount();
    void writeCNTCR(std::uint32_t value);
    void writeCNTFID0(std::uint32_t value);
    /// Stops the counter and restarts its count from 0; CNTFID0 back to
    /// base_frequency. With non_arch_start_at_default the counter starts.
    void resetCounter();

    /// A register's value and whether the offset holds one (0 and false when
    /// not). No sampling: a behaviour in progress keeps its count.
    bool readRegister32(Frame frame, std::uint32_t offset, std::uint32_t& value);
    bool readRegister64(Frame frame, std::uint32_t offset, std::uint64_t& value);
    /// A 32-bit control-frame write; false when the offset is not writable or
    /// the write was refused (the count or scale while counting).
    bool writeControlRegister(std::uint32_t offset, std::uint32_t value);

    /// The device behaviours of the two frames (bus and bus debug accesses).
    pv::Tx_Result controlRead(pv::ReadTransaction transaction);
    pv::Tx_Result controlWrite(pv::WriteTransaction transaction);
    pv::Tx_Result readFrameRead(pv::ReadTransaction transaction);
    pv::Tx_Result readFrameWrite(pv::WriteTransaction transaction);

    /// Emits one UNKNOWN-behaviour event; changes nothing.
    void reportUnknown(char const* reason);

    bool running();
    bool counterEnabled() const { return counterEnabled_; }
    std::uint32_t cntcr() const { return CNTCR_; }
    std::uint32_t cntfid0() const { return CNTFID0_; }
    std::uint32_t activeScale() const { return activeScale_; }
    std::uint64_t savedCountValue() const { return savedcountvalue_; }
    std::uint64_t lowWatermark() const { return lowwatermark_; }
    /// The points of a heap, ascending.
    std::vector<std::uint64_t> signalPoints() const;
    std::vector<std::uint64_t> eventPoints() const;
    /// Ticks the armed counter, signal or event timer has left; 0 when unset.
    std::uint64_t counterTimerRemaining();
    std::uint64_t signalTimerRemaining();
    bool signalTimerSet();

    MemoryMappedCounterModuleVOKA& view() { return *view_; }
    traceUnknown_t& unknownTrace() { return traceUnknown_; }
    /// The checkpoint made by "init"; null before it and after "terminate".
    MemoryMappedCounterModuleCP* checkpoint() { return checkpoint_.get(); }
    /// The wall-clock counter timer (whether or not it is the active one).
    RealtimeClockTimer& realtimeCounterTimer() { return timerRealtime_; }

private:
    /// A min-heap of requested counts; duplicates allowed.
    using PointHeap = std::vector<std::uint64_t>;

    /// One requested-point channel: its heap, timer, flag and callback.
    struct PointChannel
    {
        PointHeap points;
        zg::TimerControl64* timer = nullptr;
        bool inCallback = false;
        zg::SlaveConnector<void()>* update = nullptr;
    };

    /// Samples the count for a behaviour entered from outside and puts the
    /// previous sample back when the behaviour returns.
    class Sample
    {
    public:
        explicit Sample(MemoryMappedCounterModule& module);
        ~Sample();
        Sample(Sample const&) = delete;
        Sample& operator=(Sample const&) = delete;

    private:
        MemoryMappedCounterModule& module_;
        std::uint64_t previous_;
    };

    static void pushPoint(PointHeap& heap, std::uint64_t point);
    static std::uint64_t popPoint(PointHeap& heap);
    static void fillHeap(PointHeap& heap, std::vector<std::uint64_t> const& points);
    static std::vector<std::uint64_t> sortedPoints(PointHeap const& heap);

    void readParameters(zg::Params const& params);
    void publishPorts();
    void bindBehaviours();
    void setupView(zg::Params const& params);
    void init();
    void terminate();

    bool scaling() const;
    /// rawCount of a running counter.
    std::uint64_t runningCount();
    /// Clock ticks from now until the count reaches `point`; 0 when it has;
    /// false when it never will (a scale of 0).
    bool ticksUntil(std::uint64_t point, std::uint64_t& ticks);
    void requestUpdate(PointChannel& channel, std::uint64_t at);
    void schedule(PointChannel& channel);
    std::uint64_t channelExpired(PointChannel& channel);
    /// Removes every point that is not above `count`; true when any was.
    static bool dropReached(PointHeap& heap, std::uint64_t count);
    void callUpdate(PointChannel& channel);
    /// Starts the counter timer for a count of `start`.
    void startCounting(std::uint64_t start);
    void setRealtimeFrequencies(std::uint64_t hertz);

    std::uint64_t counterTimerExpired();
    std::uint64_t signalTimerExpired();
    std::uint64_t eventTimerExpired();
    void counterResetChanged(zg::Signal::State state);

    bool readIdentification(std::uint32_t offset, std::uint32_t pidr4567, std::uint32_t pidr0123,
                            std::uint32_t cidr0123, std::uint32_t& value) const;
    pv::Tx_Result frameRead(Frame frame, pv::ReadTransaction const& transaction, bool alignedOnly);

    friend class MemoryMappedCounterModuleCP;

    traceUnknown_t traceUnknown_;
    std::unique_ptr<MemoryMappedCounterModuleCP> checkpoint_;
    std::unique_ptr<MemoryMappedCounterModuleVOKA> view_;

    // Counter state.
    std::uint32_t CNTCR_ = 0;
    std::uint32_t CNTSR_ = 0;
    std::uint32_t CNTFID0_ = 0;
    std::uint32_t CNTSCR_ = 0;
    std::uint32_t activeScale_ = kScaleOne;
    std::uint32_t CNTID_ = 0;
    bool counterEnabled_ = false;
    /// The count while stopped; while running, the count at the start.
    std::uint64_t savedcountvalue_ = 0;
    std::uint64_t lowwatermark_ = 0;
    std::uint64_t sampledCount_ = 0;
    PointChannel signal_;
    PointChannel event_;

    // Ports.
    pv::Bus wendra_control_s;
    pv::Bus wendra_read_s;
    pv::Device controlDevice_;
    pv::Device readDevice_;
    zg::ClockSignal clk_in;
    zg::CounterInterface cntvalueb;
    zg::Signal counter_reset;

    // Sub-timers and the ports that drive them: index 0 the counter timer,
    // 1 the signal timer, 2 the event timer.
    zg::ClockTimer64 timer_;
    zg::ClockTimer64 signalTimer_;
    zg::ClockTimer64 eventTimer_;
    RealtimeClockTimer timerRealtime_;
    RealtimeClockTimer signalTimerRealtime_;
    RealtimeClockTimer eventTimerRealtime_;
    zg::TimerControl64 simControl_[3];
    zg::TimerCallback64Port simCallback_[3];
    zg::TimerControl64 realtimeControl_[3];
    zg::TimerCallback64Port realtimeCallback_[3];
    zg::ValuePort64 realtimeFrequency_[3];
    /// The active set: simControl_ or realtimeControl_.
    zg::TimerControl64* control_ = nullptr;

    // Parameters.
    bool non_arch_start_at_default = false;
    std::uint32_t base_frequency = 100000000;
    bool use_real_time = false;
    std::uint32_t non_arch_fixed_frequency = 0;
    std::uint32_t cntcidr0123_C = 0;
    std::uint32_t cntpidr0123_C = 0;
    std::uint32_t cntpidr4567_C = 0;
    std::uint32_t cntcidr0123_R = 0;
    std::uint32_t cntpidr0123_R = 0;
    std::uint32_t cntpidr4567_R = 0;
    bool readonly_is_WI = false;
    std::uint32_t diagnostics = 0;
    bool has_counter_scaling = false;
};

#endif
