#ifndef FRAMEWORK_SCHEDULER_CLOCKS_GUIPOLL_H
#define FRAMEWORK_SCHEDULER_CLOCKS_GUIPOLL_H

#include "Framework/scheduler/clocks/AsyncSignal.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"
#include "Framework/zg/support/OSSync.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

/// Where GUIPoll delivers its updates: GUIPoll calls updateCallback, the
/// window implements it (slave side). Unconnected, the call does nothing.
class GUIPollCallback : public zg::Port
{
public:
    GUIPollCallback();
    ~GUIPollCallback() override;

    zg::SlaveConnector<void()> updateCallback;

private:
    static void ignoreUpdate(void* port);
};

/// Gives a window a regular chance to update in host time: a host thread
/// ("VLM GUI") ticks every delay_ms milliseconds, and each tick leads to one
/// updateCallback on the simulation thread, either through the asynchronous
/// signal (at most one request outstanding) or, when the simulation idles,
/// directly from the idle behaviour.
///
/// Parameters, read once at construction: delay_ms (unsigned, default 50; 0
/// ticks as fast as the host allows, yielding the processor once per tick) and
/// has_gui ("false" in any case, "0" and the empty text are false, any other
/// text true; default true).
///
/// Everything but the worker runs on the simulation thread. The worker and the
/// simulation thread share only the three flags; updateCallback never runs on
/// the worker.
class GUIPoll : public zg::Component
{
public:
    GUIPoll(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    /// Stops and joins a worker that terminate has not joined.
    ~GUIPoll() override;

    GUIPollCallback gui_callback;

    /// Control behaviours, bound to the control port.
    /// Starts the worker when has_gui is true.
    void init();
    /// Serves a tick that no asynchronous request has served yet.
    void idle();
    /// Ends the worker and joins it. Called on the worker itself, the join
    /// throws std::system_error (resource_deadlock_would_occur).
    void terminate();

    unsigned getDelayMs() const { return delay_; }
    bool hasGui() const { return hasGui_; }
    /// Passes of the worker's loop and the times it yielded the processor
    /// instead of sleeping; any thread.
    std::uint64_t getWorkerTicks() const { return workerTicks_.load(std::memory_order_relaxed); }
    std::uint64_t getWorkerYields() const { return workerYields_.load(std::memory_order_relaxed); }

private:
    void deliver();
    void workerLoop();
    void stopWorker();

    // Written by the worker, cleared by the simulation thread.
    std::atomic<bool> pending_{false};
    std::atomic<bool> tick_{false};
    // Written by the simulation thread, read by the worker.
    std::atomic<bool> stop_{false};
    std::thread worker_;
    zg::AsyncSignal asyncSignal_;
    unsigned delay_ = 50;
    bool hasGui_ = true;
    // Never signalled by a tick: the worker's interruptible sleep, set only to
    // end the sleep when the worker is told to stop.
    os_event_t sleep_ = nullptr;
    std::atomic<std::uint64_t> workerTicks_{0};
    std::atomic<std::uint64_t> workerYields_{0};
};

#endif
