#ifndef TESTS_FRAMEWORK_ENGINE_ENGINETESTSUPPORT_H
#define TESTS_FRAMEWORK_ENGINE_ENGINETESTSUPPORT_H

// The simulation engine without the SystemC kernel: a simulation controller
// whose scheduler is the manual scheduler and whose report handler records,
// the engine made on it, exported subsystems made on the fake platform, and
// the simulation phases read from the engine's verbose phase log. One engine
// per process: the tests that use it run one case per process.

#include "Framework/engine/Kivhold.h"
#include "Framework/engine/ModuleBase.h"
#include "Framework/engine/QorApi.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/SimControl.h"
#include "Framework/tavi/instance/TaviInstanceSimulation.h"

#include "tests/support/FakePlatform.h"
#include "tests/support/FaultTarget.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/RecordingReportHandler.h"
#include "tests/support/ScopedEnv.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace engine_test {

/// A simulation controller without a kernel. Tests set whether it reports the
/// simulation running and read what the engine asked of it.
class FakeController : public qor::qor_simcontrol_if
{
public:
    FakeController() { scheduler.setSchedulerTimeUnit(1e-9); }

    vexal::Plexon* get_scheduler() override { return withScheduler ? &scheduler : nullptr; }
    qor::qor_report_handler_if* get_report_handler() override { return handler != nullptr ? handler : &reports; }
    void run() override { ++runs; }
    void stop() override { ++stops; }
    bool is_running() override { return running; }
    void stop_acknowledge(zg::v1_scheduler::SchedulerRunnable*) override {}
    void wake_up() override { ++wakes; }
    void process_idle() override {}
    void shutdown() override { ++shutdowns; }
    void add_callback(qor::qor_simcallback_if* callback) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        callbacks.push_back(callback);
    }
    void remove_callback(qor::qor_simcallback_if* callback) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
    }

    zg_test::ManualScheduler scheduler;
    zg_test::RecordingReportHandler reports;
    bool withScheduler = true;
    /// Answered instead of reports when set.
    qor::qor_report_handler_if* handler = nullptr;
    std::atomic<bool> running{false};
    std::atomic<int> runs{0};
    std::atomic<int> stops{0};
    std::atomic<int> wakes{0};
    std::atomic<int> shutdowns{0};
    std::mutex mutex;
    std::vector<qor::qor_simcallback_if*> callbacks;
};

/// The process's controller: it must outlive the engine, which lives until
/// the process ends.
inline FakeController& controller()
{
    static FakeController* const made = new FakeController;
    return *made;
}

/// The texts of the controller's warnings of type, in order.
inline std::vector<std::string> warnings(char const* type)
{
    return controller().reports.texts("warning", type);
}

/// The bytes of a file; empty when it cannot be read.
inline std::string contentOf(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// qor_initialize with the fake controller.
inline qor::SimulationEngine* startEngine(char const* id = "Meridan")
{
    qor::qor_initialize(id, &controller());
    return qor::SimulationEngine::getSimulationEngine();
}

/// An exported subsystem on the fake platform, as a module would hold it.
struct Subsystem
{
    explicit Subsystem(std::string const& name = "Meridan", fake_platform::Options options = fake_platform::Options())
        : record(std::make_shared<fake_platform::Record>()),
          base(std::make_unique<qor::qor_kiv_base>(name, new fake_platform::Factory(record, options)))
    {
    }
    qor::Kivhold& kiv() { return *base->kivhold(); }

    std::shared_ptr<fake_platform::Record> record;
    std::unique_ptr<qor::qor_kiv_base> base;
};

/// An exported subsystem "Meridan" on the fault platform.
struct FaultSubsystem
{
    explicit FaultSubsystem(zg::DependentParameterGenerator* generator = nullptr, bool softwareCores = true)
        : targets(std::make_shared<fault_platform::Targets>()),
          base(std::make_unique<qor::qor_kiv_base>("Meridan",
                                                   new fault_platform::Factory(targets, generator, softwareCores)))
    {
    }
    qor::Kivhold& kiv() { return *base->kivhold(); }
    void elaborate()
    {
        base->before_end_of_elaboration();
        base->end_of_elaboration();
        base->start_of_simulation();
    }

    std::shared_ptr<fault_platform::Targets> targets;
    std::unique_ptr<qor::qor_kiv_base> base;
};

/// Drives one subsystem through the phases the kernel calls before the
/// simulation runs, in order.
inline void elaborate(Subsystem& subsystem)
{
    subsystem.base->before_end_of_elaboration();
    subsystem.base->end_of_elaboration();
    subsystem.base->start_of_simulation();
}

/// A port as a debug view holds it, connected to the engine's port of that
/// name ("vokaExec" or "simExec").
template <class Port>
void connectToEngine(Port& port, qor::SimulationEngine* engine, char const* name)
{
    zg::Port::connectToWithResult(&port, engine->findPort(name));
}

/// The phase names in the engine's verbose phase log, in order.
inline std::vector<std::string> phasesIn(std::string const& output)
{
    std::vector<std::string> phases;
    std::istringstream lines(output);
    std::string line;
    std::string const marker = "notifySimPhase(TAVI_SIM_PHASE_";
    while (std::getline(lines, line)) {
        std::size_t const at = line.find(marker);
        if (at == std::string::npos)
            continue;
        std::size_t const from = at + marker.size();
        phases.push_back(line.substr(from, line.find(')', from) - from));
    }
    return phases;
}

using zg_test::ScopedEnv;

/// A host's simulation callback that records what it is told.
class RecordingSimulationCallback : public vexal::VOKASimulationCallback
{
public:
    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    void simMessage(char const* text) override { messages.push_back(text); }
    void simShutdown() override { ++shutdowns; }
    void simKilled() override { ++kills; }
    std::vector<std::string> messages;
    int shutdowns = 0;
    int kills = 0;
};

/// A host's error callback: "severity code parameterId message" per call.
class RecordingErrorCallback : public vexal::VOKAErrorCallback
{
public:
    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    void Error(uint32_t severity, uint32_t code, uint32_t id, char const* message) override
    {
        calls.push_back(std::to_string(severity) + " " + std::to_string(code) + " " + std::to_string(id) + " " +
                        message);
    }
    std::vector<std::string> calls;
};

}  // namespace engine_test

#endif
