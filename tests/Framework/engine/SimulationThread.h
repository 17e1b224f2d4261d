#ifndef TESTS_FRAMEWORK_ENGINE_SIMULATIONTHREAD_H
#define TESTS_FRAMEWORK_ENGINE_SIMULATIONTHREAD_H

// A simulation thread without a kernel for programs that drive the engine
// from other threads: the controller's wake-up and shutdown reach a loop that
// serves the engine's debug queue (through the scheduler's callbacks) and
// work posted to it, until the simulation is shut down.

#include "tests/Framework/engine/EngineTestSupport.h"

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace engine_test {

class WakingController : public FakeController
{
public:
    void wake_up() override
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            woken_ = true;
        }
        signal_.notify_all();
    }
    void shutdown() override
    {
        FakeController::shutdown();
        {
            std::lock_guard<std::mutex> guard(lock_);
            ended_ = true;
        }
        signal_.notify_all();
    }

    /// The loop of the simulation thread: returns once the simulation was
    /// shut down.
    void serve()
    {
        std::unique_lock<std::mutex> held(lock_);
        for (;;) {
            signal_.wait(held, [this] { return woken_ || task_ || ended_; });
            if (task_) {
                held.unlock();
                task_();
                held.lock();
                task_ = nullptr;
                done_.notify_all();
                continue;
            }
            if (ended_)
                return;
            woken_ = false;
            held.unlock();
            scheduler.drainCallbacks();
            held.lock();
        }
    }

    /// Runs work on the serving thread and waits for it. Another thread; one
    /// at a time.
    void post(std::function<void()> work)
    {
        std::unique_lock<std::mutex> held(lock_);
        task_ = std::move(work);
        signal_.notify_all();
        done_.wait(held, [this] { return !task_; });
    }

private:
    std::mutex lock_;
    std::condition_variable signal_;
    std::condition_variable done_;
    bool woken_ = false;
    bool ended_ = false;
    std::function<void()> task_;
};

/// The engine made on a thread of its own, which then serves as its
/// simulation thread for the rest of the process: debugging on, the
/// simulation stopped, one exported subsystem of the fake platform
/// elaborated. Made once per process with new and never destroyed.
class ServedSimulation
{
public:
    explicit ServedSimulation(char const* id)
    {
        std::promise<void> ready;
        thread_ = std::thread([this, id, &ready] {
            qor::qor_initialize(id, &controller_);
            engine = qor::SimulationEngine::getSimulationEngine();
            qor::qor_enable_debug(false, false, true);
            subsystem = std::make_unique<Subsystem>(id);
            elaborate(*subsystem);
            ready.set_value();
            controller_.serve();
        });
        ready.get_future().wait();
    }

    /// Runs work on the simulation thread and waits for it.
    void run(std::function<void()> work) { controller_.post(std::move(work)); }

    qor::SimulationEngine* engine = nullptr;
    std::unique_ptr<Subsystem> subsystem;

private:
    WakingController controller_;
    std::thread thread_;
};

}  // namespace engine_test

#endif
