#ifndef TESTS_SUPPORT_FAKEENGINE_H
#define TESTS_SUPPORT_FAKEENGINE_H

// A small simulation engine for tests of the debug views: it publishes the
// ports "vokaExec" and "simExec" and answers them as the real engine does.
// It owns a simulation thread that executes queued asynchronous events.
// While the simulation is "busy" (startSimulation), runnables from other
// threads are carried there as ZGRunnableVOKAEvent and waited for; while it
// is idle they run at once on the caller. getProxyingOK is false on the
// simulation thread, true elsewhere; like the engine's list of synchronous
// threads, it knows that thread by its system thread id.

#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/objects/ComponentWithPorts.h"
#include "Framework/zg/ports/SimExecutionControlProtocolFennick.h"
#include "Framework/zg/ports/VOKAExecutionControlProtocolFennick.h"
#include "Framework/zg/support/AsyncEvent.h"
#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/Runnable.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class FakeEngine : public zg::ComponentWithPorts
{
public:
    using R = vexal::VOKAReturn_t;

    FakeEngine() : zg::ComponentWithPorts("engine")
    {
        publishPort("vokaExec", &vokaExec);
        publishPort("simExec", &simExec);
        vokaExec.run.bindMember<&FakeEngine::run>(this);
        vokaExec.stepCycle.bindMember<&FakeEngine::stepCycle>(this);
        vokaExec.stop.bindMember<&FakeEngine::stop>(this);
        vokaExec.reset.bindMember<&FakeEngine::reset>(this);
        vokaExec.getSystemProperty.bindMember<&FakeEngine::getSystemProperty>(this);
        vokaExec.getTargetInfo.bindMember<&FakeEngine::getTargetInfo>(this);
        vokaExec.getExecMode.bindMember<&FakeEngine::getExecMode>(this);
        vokaExec.lockSimState.bindMember<&FakeEngine::lockSimState>(this);
        vokaExec.releaseSimState.bindMember<&FakeEngine::releaseSimState>(this);
        vokaExec.runRunnable.bindMember<&FakeEngine::runRunnable>(this);
        vokaExec.getProxyingOK.bindMember<&FakeEngine::getProxyingOK>(this);
        simExec.stop.bindMember<&FakeEngine::simStop>(this);
        simExec.simShutdown.bindMember<&FakeEngine::simShutdown>(this);
        simulationThread_ = std::thread([this] { simulationLoop(); });
    }

    ~FakeEngine() override
    {
        {
            std::lock_guard<std::mutex> guard(queueLock_);
            quit_ = true;
        }
        queueReady_.notify_all();
        simulationThread_.join();
    }

    /// Runnables from other threads now travel to the simulation thread.
    void startSimulation() { busy_ = true; }
    void stopSimulation() { busy_ = false; }
    /// Runs `work` on the simulation thread and waits for it.
    void runOnSimulationThread(std::function<void()> work)
    {
        std::mutex doneLock;
        std::condition_variable doneSignal;
        bool done = false;
        post([&] {
            work();
            std::lock_guard<std::mutex> guard(doneLock);
            done = true;
            doneSignal.notify_all();
        });
        std::unique_lock<std::mutex> wait(doneLock);
        doneSignal.wait(wait, [&] { return done; });
    }
    bool onSimulationThread() const
    {
        return os_current_thread_id() == simulationThreadId_.load(std::memory_order_relaxed);
    }

    // Engine side notifications, as the engine sends them to every view.
    void notifyRunning() { vokaExec.callbackModeChangeRun(); }
    void notifyStopped()
    {
        running = false;
        vokaExec.callbackModeChangeStop();
    }

    zg::VOKAExecutionControlProtocolFennick vokaExec;
    zg::SimExecutionControlProtocolFennick simExec;

    // What the tests set or read.
    std::atomic<bool> running{false};
    std::atomic<bool> refuseRunnables{false};
    R runResult = vexal::VOKA_STATUS_OK;
    bool stopsAtOnce = false;  ///< a run completes (and notifies the stop) before it returns
    std::string systemProperty;
    std::atomic<int> runCalls{0};
    std::atomic<int> stopCalls{0};
    std::atomic<int> resetCalls{0};
    std::atomic<int> simStopCalls{0};
    std::atomic<int> simShutdownCalls{0};
    std::atomic<int> runnablesCarried{0};
    vexal::VOKA* knownView = nullptr;

private:
    R run()
    {
        ++runCalls;
        if (runResult != vexal::VOKA_STATUS_OK)
            return runResult;
        running = true;
        vokaExec.callbackModeChangeRun();
        if (stopsAtOnce) {
            running = false;
            vokaExec.callbackModeChangeStop();
        }
        return vexal::VOKA_STATUS_OK;
    }
    R stepCycle(unsigned long long) { return vexal::VOKA_STATUS_CmdNotSupported; }
    R stop()
    {
        ++stopCalls;
        running = false;
        return vexal::VOKA_STATUS_OK;
    }
    R reset(unsigned int level)
    {
        if (level != 0)
            return vexal::VOKA_STATUS_IllegalArgument;
        if (running)
            return vexal::VOKA_STATUS_TargetBusy;
        ++resetCalls;
        vokaExec.callbackReset(0);
        return vexal::VOKA_STATUS_OK;
    }
    std::string getSystemProperty(std::string const&) { return systemProperty; }
    R getTargetInfo(vexal::VOKA* view, vexal::VOKATargetInfo_t* info)
    {
        if (view == nullptr || info == nullptr || view != knownView)
            return vexal::VOKA_STATUS_IllegalArgument;
        *info = vexal::VOKATargetInfo_t(7, "FakeTarget", "top.target", "1.0", "", "", 0, false, 1, "", 0, "", false);
        return vexal::VOKA_STATUS_OK;
    }
    unsigned int getExecMode() { return running ? 1 : 0; }
    void* lockSimState() { return nullptr; }
    void releaseSimState(void*) {}
    bool getProxyingOK() { return !onSimulationThread(); }
    R runRunnable(zg::Runnable& runnable)
    {
        if (refuseRunnables)
            return vexal::VOKA_STATUS_TargetBusy;
        if (!busy_) {
            std::lock_guard<std::recursive_mutex> guard(engineLock_);
            runnable.run();
            return vexal::VOKA_STATUS_OK;
        }
        ++runnablesCarried;
        auto* event = new ZGRunnableVOKAEvent(&runnable);
        {
            std::lock_guard<std::mutex> guard(queueLock_);
            events_.push_back(event);
        }
        queueReady_.notify_all();
        return event->wait(0) ? vexal::VOKA_STATUS_TargetBusy : vexal::VOKA_STATUS_OK;
    }
    void simStop() { ++simStopCalls; }
    void simShutdown() { ++simShutdownCalls; }

    class WorkEvent : public zg::AsyncEvent
    {
    public:
        explicit WorkEvent(std::function<void()> work) : work_(std::move(work)) {}
        bool execute() override
        {
            work_();
            delete this;
            return true;
        }
        void cancel() override { delete this; }

    private:
        std::function<void()> work_;
    };

    void post(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> guard(queueLock_);
            events_.push_back(new WorkEvent(std::move(work)));
        }
        queueReady_.notify_all();
    }

    void simulationLoop()
    {
        simulationThreadId_.store(os_current_thread_id(), std::memory_order_relaxed);
        std::unique_lock<std::mutex> lock(queueLock_);
        for (;;) {
            queueReady_.wait(lock, [this] { return quit_ || !events_.empty(); });
            if (events_.empty())
                return;
            zg::AsyncEvent* event = events_.front();
            events_.pop_front();
            lock.unlock();
            if (quit_)
                event->cancel();
            else
                event->execute();
            lock.lock();
        }
    }

    std::recursive_mutex engineLock_;  // a runnable may carry another (a bypass that loads)
    std::mutex queueLock_;
    std::condition_variable queueReady_;
    std::deque<zg::AsyncEvent*> events_;
    bool quit_ = false;
    std::atomic<bool> busy_{false};
    std::thread simulationThread_;
    std::atomic<std::uint32_t> simulationThreadId_{0};  ///< 0 until the thread runs
};

#endif
