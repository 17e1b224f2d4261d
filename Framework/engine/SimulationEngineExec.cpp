/*
 * Binds the engine's two execution ports to its methods and brings requests from debugger and host
 * threads to the simulation thread. A request enters m_debugQueue under the queue's lock, the
 * serving thread is woken, and processDebug serves it. While the simulation thread is parked, a
 * runnable may run on its caller's thread instead; m_directRunner then names that thread, and
 * awaitDirectRun holds the simulation thread back until it is done. m_stopped and m_parked change
 * under the queue's lock, which makes that exchange work. The simulation-level port passes
 * messages, shutdown and kill on to the registered callbacks.
 */
#include "Framework/components/runtime/DefaultBehaviours.h"
#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/tavi/instance/TaviInstanceSimulationTime.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/support/AsyncEvent.h"
#include "Framework/zg/support/DebuggerWait.h"
#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/Messages.h"
#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/Runnable.h"
#include "Framework/zg/support/TypeName.h"

#include <cstdio>
#include <typeinfo>

namespace qor {

namespace text = engine_msg;

namespace simulation_engine_exec_detail {

/// The debugger's reset, carried to the simulation thread; nobody waits.
class ResetVOKAEvent : public ZGAsyncEvent
{
public:
    explicit ResetVOKAEvent(SimulationEngine& engine) : ZGAsyncEvent(false), engine_(engine) {}

    /// Its phases wait for debuggers' synchronous callbacks.
    bool servedInsideWaits() const override { return false; }

protected:
    // resetSimulation keeps m_simulationStarted false while it works, so a runnable that another
    // thread submits meanwhile is queued and does not run directly beside the reset.
    bool run() override
    {
        engine_.resetSimulation();
        return true;
    }

private:
    SimulationEngine& engine_;
};

/// Runs the caller's runnable and notes that it ran: a waiting caller cannot
/// tell an executed event from a cancelled one. Lives on the caller's stack
/// until its wait returned.
class RecordingRunnable : public zg::Runnable
{
public:
    explicit RecordingRunnable(zg::Runnable& inner) : inner_(inner) {}
    void run() override
    {
        inner_.run();
        // Set after the inner call, so a runnable that throws is not recorded as having run.
        ran = true;
    }
    bool ran = false;

private:
    zg::Runnable& inner_;
};

// Paired with the empty behaviour bound to releaseSimState: a caller that locks the simulation
// state gets null and holds nothing, so it must not count on the state standing still.
void* lockNothing(void* /*context*/)
{
    return nullptr;
}

}  // namespace simulation_engine_exec_detail

namespace seed = simulation_engine_exec_detail;

// Callback slots such as callbackMessage and callbackReset are not bound here; the code that calls
// them tests isUnbound first.
void SimulationEngine::bindMethods()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceBindMethods);
    m_vokaExecPort.run.bindMember<&SimulationEngine::vokaExecPortRun>(this);
    m_vokaExecPort.stepCycle.bindMember<&SimulationEngine::vokaExecPortStepCycle>(this);
    m_vokaExecPort.stop.bindMember<&SimulationEngine::vokaExecPortStop>(this);
    m_vokaExecPort.reset.bindMember<&SimulationEngine::vokaExecPortReset>(this);
    m_vokaExecPort.getSystemProperty.bind(this, &zg::returnEmptyString);
    m_vokaExecPort.getTargetInfo.bindMember<&SimulationEngine::vokaExecPortGetTargetInfo>(this);
    m_vokaExecPort.getExecMode.bindMember<&SimulationEngine::vokaExecPortGetExecMode>(this);
    m_vokaExecPort.lockSimState.bind(this, &seed::lockNothing);
    zg::bindEmptyBehaviour(m_vokaExecPort.releaseSimState, this);
    m_vokaExecPort.runRunnable.bindMember<&SimulationEngine::vokaExecPortRunRunnable>(this);
    m_vokaExecPort.getProxyingOK.bindMember<&SimulationEngine::vokaExecPortGetProxyingOK>(this);
    m_simExecPort.stop.bindMember<&SimulationEngine::simExecPortStop>(this);
    m_simExecPort.stopAndFatalError.bindMember<&SimulationEngine::simExecPortStopAndFatalError>(this);
    m_simExecPort.simShutdown.bindMember<&SimulationEngine::simExecPortSimShutdown>(this);
    m_simExecPort.simMessage.bindMember<&SimulationEngine::simExecPortSimMessage>(this);
    m_simExecPort.simKilled.bindMember<&SimulationEngine::simExecPortSimKilled>(this);
    m_simExecPort.getGlobalInterface.bindMember<&SimulationEngine::simExecPortGetGlobalInterface>(this);
}

// May block in leaveStopped until another thread's direct run ends. Called from within a direct
// run it does not block, since awaitDirectRun lets the runner itself through.
vexal::VOKAReturn_t SimulationEngine::vokaExecPortRun()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceExecRun);
    // Requests of other threads stop running directly before the simulation
    // thread may move again.
    leaveStopped();
    m_debugTargetController.broadcastRunOrStep(m_controller);
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t SimulationEngine::vokaExecPortStepCycle(unsigned long long /*cycles*/)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceExecStepCycle);
    return vexal::VOKA_STATUS_CmdNotSupported;
}

vexal::VOKAReturn_t SimulationEngine::vokaExecPortStop()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceExecStop);
    m_debugTargetController.stopAllAtDebug(m_controller);
    return vexal::VOKA_STATUS_OK;
}

// OK means that the reset was accepted, not that it is complete: resetSimulation reports its end
// through callbackReset. Level 0 is the one level accepted.
vexal::VOKAReturn_t SimulationEngine::vokaExecPortReset(unsigned int level)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceExecReset, level);
    if (level != 0)
        return vexal::VOKA_STATUS_IllegalArgument;
    if (m_controller->is_running() || m_endDone.load(std::memory_order_acquire) || stopRequested())
        return vexal::VOKA_STATUS_TargetBusy;
    {
        std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
        // Looked at under the lock because resetSimulation changes m_simulationStarted under the
        // same lock. Without proxying, a simulation that has started refuses the reset.
        if (!m_vokaProxying.load(std::memory_order_acquire) && m_simulationStarted.load(std::memory_order_acquire))
            return vexal::VOKA_STATUS_TargetBusy;
        DebugQueue::Traits traits;
        traits.sender = DebugQueue::kHostThreads;
        m_debugQueue.enqueueLocked(new seed::ResetVOKAEvent(*this), traits);
    }
    // The guard's scope has ended, so the queue is served or the waiters are woken with the lock
    // let go. Single-threaded, the caller serves the queue itself and the reset may be done before
    // this method returns.
    if (m_singleThreaded)
        processDebug(false);
    else
        m_debugQueue.condition().notify_all();
    return vexal::VOKA_STATUS_OK;
}

// Looks up in two steps, from the voka to its instance name and from the name to the record.
// registerTarget enters a voka in m_nameByVoka only when it is given one, so a target known by
// name alone ends in IllegalArgument. On failure *targetInfo is left untouched.
vexal::VOKAReturn_t SimulationEngine::vokaExecPortGetTargetInfo(vexal::VOKA* voka, vexal::VOKATargetInfo_t* targetInfo)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceExecGetTargetInfo,
                      static_cast<void*>(voka), static_cast<void*>(targetInfo));
    if (voka == nullptr || targetInfo == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    auto const name = m_nameByVoka.find(voka);
    if (name == m_nameByVoka.end())
        return vexal::VOKA_STATUS_IllegalArgument;
    auto const record = m_targetInfoByName.find(name->second);
    if (record == m_targetInfoByName.end())
        return vexal::VOKA_STATUS_IllegalArgument;
    *targetInfo = *record->second;
    return vexal::VOKA_STATUS_OK;
}

unsigned int SimulationEngine::vokaExecPortGetExecMode()
{
    return m_controller->is_running() ? vexal::VOKA_EXECMODE_Run : vexal::VOKA_EXECMODE_Stop;
}

// For a thread that does not act as the simulation thread, false is left for one case: no
// proxying, the simulation started, and neither its end nor a stop asked for.
bool SimulationEngine::getProxyingOK() const
{
    if (actsAsSimulationThread(os_current_thread_id()))
        return false;
    return m_vokaProxying.load(std::memory_order_relaxed) || !m_simulationStarted.load(std::memory_order_acquire) ||
           m_endDone.load(std::memory_order_acquire) || m_stopRequested.load(std::memory_order_acquire);
}

bool SimulationEngine::vokaExecPortGetProxyingOK()
{
    return getProxyingOK();
}

// Ends in one of three ways: the runnable runs here at once, it is queued and waited for, or it is
// refused. OK says that it ran, TargetBusy that it was refused or cancelled. The queued event
// reaches the runnable by reference through the caller's stack, which is why this method must not
// return before the wait is over.
vexal::VOKAReturn_t SimulationEngine::vokaExecPortRunRunnable(zg::Runnable& runnable)
{
    // Queued, the runnable is waited for; run at once, it may wait itself.
    zg::ThreadWait::check(zg::msg::kWaitForQueuedEvent);
    bool const proxying = m_vokaProxying.load(std::memory_order_acquire);
    // Without proxying the controller must be at rest and, as checked again below, the simulation
    // not yet started. With proxying a running simulation is no obstacle: the runnable is queued.
    if (!proxying) {
        kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceExecRunRunnable,
                          zg::undecoratedTypeName(typeid(runnable)).c_str());
        if (m_controller->is_running())
            return vexal::VOKA_STATUS_TargetBusy;
    }
    if (m_endDone.load(std::memory_order_acquire) || stopRequested())
        return vexal::VOKA_STATUS_TargetBusy;

    seed::RecordingRunnable recording(runnable);
    ZGRunnableVOKAEvent* event = nullptr;
    bool direct = false;
    {
        std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
        // Checked again under the queue's lock: the end's last drain of the
        // queue (endDebug) either sees this event or comes before the check,
        // so no event waits in a queue nobody drains any more.
        if (m_endDone.load(std::memory_order_acquire) || stopRequested())
            return vexal::VOKA_STATUS_TargetBusy;
        // The choice and the store to m_directRunner happen under one hold of the lock.
        // leaveParked clears m_parked under the same lock after looking at m_directRunner, so
        // either it sees this runner and waits, or this check sees m_parked false and queues.
        if (proxying) {
            // Directly only while the simulation thread stands still and has
            // no request of its own in hand: never beside model code.
            direct = m_simulationStarted.load(std::memory_order_acquire) && m_parked.load(std::memory_order_acquire) &&
                     m_debugQueue.idleLocked();
        } else if (m_simulationStarted.load(std::memory_order_acquire) || m_endDone.load(std::memory_order_acquire) ||
                   stopRequested()) {
            return vexal::VOKA_STATUS_TargetBusy;
        }
        if (direct) {
            // This thread stands in for the simulation thread until the run
            // ends, with the lock let go: what the run does may wait for
            // other threads (a synchronous event callback's debugger, whose
            // requests this thread then serves).
            m_directRunner.store(os_current_thread_id(), std::memory_order_release);
            m_debugQueue.beginOwnWorkLocked();
        } else {
            event = new ZGRunnableVOKAEvent(&recording);
            DebugQueue::Traits traits;
            traits.sender = DebugQueue::kHostThreads;
            m_debugQueue.enqueueLocked(event, traits);
        }
    }
    if (direct) {
        // A destructor does the clean-up so that it also happens when the runnable throws. If
        // m_directRunner stayed set, the simulation thread would wait in awaitDirectRun without
        // end.
        struct EndOfRun
        {
            SimulationEngine& engine;
            ~EndOfRun()
            {
                {
                    std::lock_guard<zg::OrderedRecursiveMutex> guard(engine.m_debugQueue.mutex());
                    engine.m_debugQueue.endOwnWorkLocked();
                    // Cleared under the lock, so that a waiter cannot test the old value and then
                    // miss the notice sent below.
                    engine.m_directRunner.store(0, std::memory_order_release);
                }
                engine.m_debugQueue.condition().notify_all();
            }
        } endOfRun{*this};
        runnable.run();
        return vexal::VOKA_STATUS_OK;
    }
    // The simulation thread may be waiting on the queue, busy in the scheduler or held by the
    // controller; this thread cannot tell which, so it prods all three.
    m_debugQueue.condition().notify_all();
    if (m_scheduler != nullptr)
        m_scheduler->addCallback(&m_schedulerCallback);
    m_controller->wake_up();
    // A wait that returns zero does not yet prove that the runnable ran, hence the look at
    // recording.ran afterwards.
    if (event->wait(0))
        return vexal::VOKA_STATUS_TargetBusy;
    // A cancelled runnable stored no result the caller could return.
    return recording.ran ? vexal::VOKA_STATUS_OK : vexal::VOKA_STATUS_TargetBusy;
}

// The callers pass reject as false during the run and as true once it has ended (finishEnd,
// serveAfterEnd).
void SimulationEngine::processDebug(bool reject)
{
    if (!m_vokaProxying.load(std::memory_order_acquire))
        kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceProcessDebug,
                          boolText(reject));
    // True when this thread is already inside a wait for a debugger and serves requests from
    // there. Events whose servedInsideWaits is false, such as ResetVOKAEvent, must not run at that
    // point.
    bool const inside = zg::DebuggerWait::current() != nullptr;
    // The notices debuggers asked for while this thread waited: one event,
    // now that nothing waits. None once the run is asked to end.
    if (!inside && m_taviSimulationTime && !reject && !m_endDone.load(std::memory_order_acquire) && !stopRequested())
        m_taviSimulationTime->sendPendingNotice();
    bool const deferred = m_debugQueue.serve(reject);
    // What was put off inside the wait needs another pass after it. Without this wake-up a
    // deferred reset or a pending notice could lie there until some other request arrived.
    if (inside && (deferred || (m_taviSimulationTime && m_taviSimulationTime->hasPendingNotice())))
        wakeServingThread();
}

void SimulationEngine::wakeServingThread()
{
    m_debugQueue.condition().notify_all();
    // After the end the queue's condition is enough, as serveAfterEnd waits on it; the scheduler
    // and the controller are left alone.
    if (m_ended.load(std::memory_order_acquire))
        return;
    if (m_scheduler != nullptr)
        m_scheduler->addCallback(&m_schedulerCallback);
    m_controller->wake_up();
}

void SimulationEngine::notifyDebugWaiters()
{
    // Under the lock: a waiter that looked at its condition before the
    // change is waiting by the time the lock is had, and hears the notice;
    // one that looks later sees the change.
    std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
    m_debugQueue.condition().notify_all();
}

// Returns with the lock held and no other thread's direct run in progress. The mutex is recursive,
// so a caller holding it twice would keep it through the unlock below, and the runner could never
// report its end.
void SimulationEngine::awaitDirectRun(std::unique_lock<zg::OrderedRecursiveMutex>& lock)
{
    // Whether a run is in progress or not: the caller holds the queue's lock
    // once and no other.
    zg::ThreadWait::check(text::kTaviWaitForDirectRun, lock.mutex());
    std::uint32_t const self = os_current_thread_id();
    auto const free = [this, self] {
        std::uint32_t const runner = m_directRunner.load(std::memory_order_acquire);
        // The runner passes its own test: a runnable that asks the simulation to run comes here
        // through leaveStopped and would otherwise wait for itself.
        return runner == 0 || runner == self;
    };
    // A loop, because the lock is free for a moment between the inner wait and lock.lock(). If
    // thread 7 ends its run and thread 9 begins one in that gap, the second test sees 9 and waits
    // again.
    while (!free()) {
        lock.unlock();
        {
            zg::ThreadWait waiting(text::kTaviWaitForDirectRun);
            std::unique_lock<zg::OrderedRecursiveMutex> again(m_debugQueue.mutex());
            m_debugQueue.condition().wait(again, free);
        }
        lock.lock();
    }
}

// Once this returns, no direct run is in progress on another thread and none can begin until
// m_parked is set again.
void SimulationEngine::leaveParked()
{
    std::unique_lock<zg::OrderedRecursiveMutex> lock(m_debugQueue.mutex());
    awaitDirectRun(lock);
    m_parked.store(false, std::memory_order_release);
}

void SimulationEngine::returnToParked()
{
    std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
    // Copies m_stopped instead of storing true, because the work in between may have started the
    // run. Stopped, with nothing changed, gives parked; if a served request called
    // vokaExecPortRun, m_stopped is false and the thread stays unparked.
    m_parked.store(m_stopped, std::memory_order_release);
}

// Unlike leaveParked it also forgets the stop, so a later returnToParked does not park the thread
// again. notify_stopped sets m_stopped anew.
void SimulationEngine::leaveStopped()
{
    std::unique_lock<zg::OrderedRecursiveMutex> lock(m_debugQueue.mutex());
    awaitDirectRun(lock);
    m_stopped = false;
    m_parked.store(false, std::memory_order_release);
}

// m_parked is false while the queue is served, so a runnable arriving meanwhile is queued and does
// not run beside the request in hand.
void SimulationEngine::notify_debuggable()
{
    leaveParked();
    processDebug(false);
    returnToParked();
}

void SimulationEngine::notify_idle()
{
    // Idle work reaches the platform (the dashboard draws, subsystems poll):
    // no request runs on another thread meanwhile.
    leaveParked();
    for (auto const& entry : m_kivs) {
        // Looked at before each subsystem, as the idle work of the one before may have asked for
        // the stop.
        if (stopRequested())
            break;
        entry.second->idle();
    }
    returnToParked();
}

// ---- The simulation-level port ----

std::vector<SimulationCallbackEntry> SimulationEngine::copySimulationCallbacks()
{
    // The lock covers the copy alone. Callers then run the callbacks without it, so a callback may
    // take its time or come back to the engine.
    std::lock_guard<zg::OrderedMutex> guard(m_simulationCallbacksMutex);
    return m_simulationCallbacks;
}

void SimulationEngine::simExecPortStop()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceSimStop);
    m_debugTargetController.stopAllAtDebug(m_controller);
}

// Asks for the stop first, so that it is made even if the fatal report does not return.
void SimulationEngine::simExecPortStopAndFatalError(std::string const& message)
{
    simExecPortStop();
    // The message goes in as an argument of "%s"; used as the format itself, a text such as "100%
    // done" would be misread.
    get_report_handler()->fatal(getName().c_str(), text::kSourceEngine, __LINE__, "%s", message.c_str());
}

void SimulationEngine::simExecPortSimMessage(char const* message)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceSimMessage);
    std::vector<SimulationCallbackEntry> const callbacks = copySimulationCallbacks();
    // The fallback depends on the list being empty, not on the enable flags: with one callback
    // registered and its enable[0] zero, the message is shown nowhere.
    if (callbacks.empty()) {
        if (!m_vokaExecPort.callbackMessage.isUnbound()) {
            m_vokaExecPort.callbackMessage(message);
        } else {
            std::fprintf(stdout, "\n%s\n", message);
            std::fflush(stdout);
        }
        return;
    }
    for (SimulationCallbackEntry const& entry : callbacks)
        if (entry.enable[0] != 0)
            entry.object->simMessage(message);
}

void SimulationEngine::simExecPortSimShutdown()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceSimShutdown);
    std::vector<SimulationCallbackEntry> callbacks;
    {
        // One hold of the lock covers both the copy and the flag, so a change to the list made
        // under this mutex falls either before both or after both.
        std::lock_guard<zg::OrderedMutex> guard(m_simulationCallbacksMutex);
        callbacks = m_simulationCallbacks;
        m_platformShutdown.store(true, std::memory_order_release);
    }
    // With a callback registered nothing is stopped here, even if its enable[1] is zero. In the
    // end's steps requestShutdown follows, so the run stops there whatever the host does.
    if (callbacks.empty()) {
        stopOnce();
        return;
    }
    // The host decides.
    for (SimulationCallbackEntry const& entry : callbacks)
        if (entry.enable[1] != 0)
            entry.object->simShutdown();
}

void SimulationEngine::simExecPortSimKilled()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceSimKilled);
    std::vector<SimulationCallbackEntry> callbacks;
    {
        std::lock_guard<zg::OrderedMutex> guard(m_simulationCallbacksMutex);
        // Takes the entries out for good: a second kill notifies nobody, later messages take the
        // fallback, and a later simShutdown finds the list empty and stops at once.
        callbacks.swap(m_simulationCallbacks);
    }
    for (SimulationCallbackEntry const& entry : callbacks)
        if (entry.enable[2] != 0)
            entry.object->simKilled();
    // Stops whatever the callbacks did. If one of them has already asked for the stop, stopOnce
    // returns false and does nothing more.
    stopOnce();
}

vexal::Plexon* SimulationEngine::simExecPortGetGlobalInterface()
{
    return m_context.getGlobalInterface();
}

}  // namespace qor
