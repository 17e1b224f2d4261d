#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_COUNTERMODULE_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_COUNTERMODULE_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Meridan_NMS {

/// The counting engine of a memory-mapped down-counting timer. It owns a
/// 32-bit clock timer (child "timer"), works out each period from its load
/// value, prescaler and mode, arms periods longer than 32 bits as several
/// pieces, and asserts "intr_out" when a period ends.
///
/// The timer component that contains it keeps a typed pointer to it, writes
/// the state fields below (mode, interruptEnable, size32, oneShot,
/// prescaleShift) directly and calls the operations below. Everything runs on
/// the simulation thread.
class Component__CounterModule : public FennickComponent
{
public:
    /// The largest interval the 32-bit clock timer takes in one piece.
    static constexpr std::uint64_t kLargestPiece = 0xFFFFFFFFu;

    static GeneratedTypeDescription const kType;

    Component__CounterModule(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~Component__CounterModule() override;

    /// Ticks of one period for the given state: periodic mode (mode 1) counts
    /// the load value, free-running mode the counter's full range (32 or 16
    /// bits), either shifted left by prescaleShift (below 64). Computed
    /// without sign in 64 bits.
    static std::uint64_t periodTicks(std::uint32_t mode, std::uint32_t load, std::uint32_t size32,
                                     std::uint32_t prescaleShift);

    /// Both store their value at once. Before the first reset the restart
    /// waits: the calls are replayed, in order, at the end of the first
    /// reset; afterwards they restart the period at once.
    void setLoad(std::uint32_t value);
    void setEnabled(bool value);
    /// Arms the timer for the first piece of a new period (the rest is kept
    /// in remaining), or, while the counter is disabled, cancels it and
    /// keeps the whole period in remaining, so that currentValue shows it.
    void restartPeriod();
    /// Prescaled ticks still to come in the current period.
    std::uint32_t currentValue();
    /// Clears the raw interrupt and deasserts intr_out when it is connected.
    void clearInterrupt();

    /// The expiry step, bound to timer_callback_handler's signal: the answer
    /// is the child's next interval (0: it stays unset).
    std::uint32_t signal();

    // The state, in its reset values. The parent writes the first group.
    std::uint32_t mode = 0;  ///< 1: periodic; other values: free-running
    std::uint32_t load = 0;
    bool enabled = false;
    bool interruptEnable = true;
    std::uint32_t size32 = 0;  ///< not 0: 32-bit counter; 0: 16-bit counter
    bool oneShot = false;
    bool rawInterrupt = false;
    std::uint32_t prescaleShift = 0;
    /// Ticks of the current period beyond the piece that is armed.
    std::uint64_t remaining = kLargestPiece;

    Signal_63 intr_out;
    ClockSignal_63 clk_in;
    TimerControl_63 timer_control;
    TimerCallback_63 timer_callback_handler;

private:
    enum class DeferredKind : std::uint8_t
    {
        Load,
        Enabled
    };
    struct DeferredCall
    {
        DeferredKind kind;
        std::uint32_t value;
    };

    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    void resetState();
    void setIntrOut(zg::Signal::State state);

    CompositionChildren children_;
    std::vector<DeferredCall> deferred_;
    bool firstResetDone_ = false;
};

/// The factory of Component__CounterModule: its own entry, then those of the
/// clock timer under "timer" (it has none).
class CounterModule_ComponentFactoryClass final : public GeneratedComponentFactory<Component__CounterModule>
{};

}  // namespace Meridan_NMS

#endif
