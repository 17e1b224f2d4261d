#include "tests/Framework/engine/kernel/support/PlatformMain.h"

#include "Framework/engine/ModuleBase.h"
#include "Framework/engine/StartHandshake.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <systemc>
#include <thread>

namespace kernel_platform {

namespace {

Scenario scenario = Scenario::Normal;
std::shared_ptr<fake_platform::Record> const made = std::make_shared<fake_platform::Record>();
char const* madeKind = "";
std::thread::id madeOn;
/// A HangInProcess model holds the simulation thread from now on.
std::atomic<bool> held{false};
/// An ExitInProcess model may end the process from now on.
std::atomic<bool> exitAllowed{false};

class FakeModule : public sc_core::sc_module, public qor::qor_kiv_base
{
public:
    explicit FakeModule(sc_core::sc_module_name name)
        : sc_core::sc_module(name), qor::qor_kiv_base(std::string(sc_core::sc_module::name()),
                                                      new fake_platform::Factory(made))
    {
        if (scenario == Scenario::ThrowInConstruction)
            throw std::runtime_error("broken construction");
        madeKind = kind();
        madeOn = std::this_thread::get_id();
        if (scenario == Scenario::ThrowInProcess || scenario == Scenario::StopInProcess) {
            SC_THREAD(misbehave);
        }
        if (scenario == Scenario::ExitInProcess || scenario == Scenario::HangInProcess) {
            SC_METHOD(endOrHold);
        }
    }
    SC_HAS_PROCESS(FakeModule);
    char const* kind() const override { return "fake_platform_module"; }

protected:
    void before_end_of_elaboration() override { qor::qor_kiv_base::before_end_of_elaboration(); }
    void end_of_elaboration() override
    {
        qor::qor_module_base::end_of_elaboration();
        if (scenario == Scenario::ThrowInElaboration)
            throw std::runtime_error("broken elaboration");
    }
    void start_of_simulation() override { qor::qor_kiv_base::start_of_simulation(); }
    void end_of_simulation() override { qor::qor_module_base::end_of_simulation(); }

private:
    // A model that ends the simulation on its own, once simulated time has
    // begun: the host has let the run go by then. At time 0 it would race the
    // host's look at the stopped start (the kernel's initialisation runs
    // every process once).
    void misbehave()
    {
        sc_core::wait(sc_core::sc_time(1, sc_core::SC_NS));
        if (scenario == Scenario::ThrowInProcess)
            throw std::runtime_error("broken process");
        sc_core::sc_stop();
    }

    // The same moment for a model that ends the process from the simulation
    // thread, or holds that thread for good; its first call, at the kernel's
    // initialisation, only asks for the next one.
    void endOrHold()
    {
        if (!timeBegun_) {
            timeBegun_ = true;
            next_trigger(sc_core::sc_time(1, sc_core::SC_NS));
            return;
        }
        if (scenario == Scenario::ExitInProcess) {
            // Once the host has seen the simulation run: before, the host
            // would still be looking for it.
            if (!exitAllowed.load()) {
                next_trigger(sc_core::sc_time(1, sc_core::SC_NS));
                return;
            }
            std::exit(7);
        }
        held.store(true);
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }

    bool timeBegun_ = false;
};

sc_core::sc_module* makeModule(char const* name)
{
    return new qor::HostEntryModule<FakeModule>(name);
}

}  // namespace

void setScenario(Scenario value)
{
    scenario = value;
}

std::shared_ptr<fake_platform::Record> record()
{
    return made;
}

char const* moduleKind()
{
    return madeKind;
}

std::thread::id moduleThread()
{
    return madeOn;
}

void allowExit()
{
    exitAllowed.store(true);
}

bool waitUntilHeld(std::chrono::seconds bound)
{
    auto const deadline = std::chrono::steady_clock::now() + bound;
    while (!held.load()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace kernel_platform

extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan", &kernel_platform::makeModule);
}
