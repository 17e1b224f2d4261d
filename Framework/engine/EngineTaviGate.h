#ifndef FRAMEWORK_ENGINE_ENGINETAVIGATE_H
#define FRAMEWORK_ENGINE_ENGINETAVIGATE_H

#include "Framework/engine/Messages.h"
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/instance/TaviDelegate.h"
#include "Framework/zg/support/DrainingPointer.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace qor {

class SimulationEngine;

/// What the engine's debug-protocol delegates reach the engine through. The
/// delegates live as long as the engine's instance, which outlasts the engine
/// when the engine goes at process exit (its debug-protocol objects are kept
/// to the process end): once the engine has closed the gate, a delegate
/// answers without it, and close() returns only when no delegate is inside
/// the engine any more.
///
/// Threads: delegates run on any thread; the engine closes the gate once, on
/// its own thread. The time at the end is noted once, before it is read.
class EngineTaviGate
{
public:
    explicit EngineTaviGate(SimulationEngine* engine) : engine_(engine) {}
    EngineTaviGate(EngineTaviGate const&) = delete;
    EngineTaviGate& operator=(EngineTaviGate const&) = delete;

    /// A delegate that calls `Method` (a member of the engine returning a
    /// TaviErrorCode) on the engine behind `gate`; once the gate is closed
    /// it raises E_operation_interrupted "The simulation has ended".
    template <auto Method>
    static auto bind(EngineTaviGate* gate)
    {
        return Binder<decltype(Method)>::template make<Method>(gate);
    }

    /// Calls `call` with the engine for the length of the call, or raises
    /// as bind's delegates do.
    template <class Call>
    tavi::q0lyn::TaviErrorCode enter(Call const& call)
    {
        zg::DrainingPointer<SimulationEngine>::Use engine(engine_);
        if (!engine)
            throw tavi::q0lyn::TaviErrorExceptionString(tavi::q0lyn::E_operation_interrupted,
                                                        engine_msg::kTaviSimulationEnded, std::string());
        return call(*engine.get());
    }
    /// From now on the delegates answer without the engine; returns once
    /// none is inside it (a zg::ThreadWait). The engine's thread, once.
    void close() { engine_.replace(nullptr, engine_msg::kTaviWaitForDelegates); }

    /// The simulation time at the end, which time requests answer from the
    /// end's first step on, on any thread, also once the engine has gone.
    void noteEndTime(std::uint64_t ticks, std::uint64_t tickHz)
    {
        endTicks_ = ticks;
        endTickHz_ = tickHz;
        endTimeNoted_.store(true, std::memory_order_release);
    }
    /// False until noteEndTime.
    bool getEndTime(std::uint64_t& ticks, std::uint64_t& tickHz) const
    {
        if (!endTimeNoted_.load(std::memory_order_acquire))
            return false;
        ticks = endTicks_;
        tickHz = endTickHz_;
        return true;
    }

private:
    template <class>
    struct Binder;
    template <class... Args>
    struct Binder<tavi::q0lyn::TaviErrorCode (SimulationEngine::*)(Args...)>
    {
        template <tavi::q0lyn::TaviErrorCode (SimulationEngine::*Method)(Args...)>
        static tavi::q0lyn::TaviDelegate<Args...> make(EngineTaviGate* gate)
        {
            return tavi::q0lyn::TaviDelegate<Args...>(gate, [](void* context, Args... args) {
                return static_cast<EngineTaviGate*>(context)->enter(
                    [&](SimulationEngine& engine) { return (engine.*Method)(args...); });
            });
        }
    };

    zg::DrainingPointer<SimulationEngine> engine_;
    std::uint64_t endTicks_ = 0;
    std::uint64_t endTickHz_ = 0;
    std::atomic<bool> endTimeNoted_{false};
};

}  // namespace qor

#endif
