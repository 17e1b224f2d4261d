// A host with its own sc_main that debugs the platform (the engine then keeps
// the kernel alive) and runs it for a duration: the run ends at its end time
// although nothing is scheduled, and the host then ends the simulation.

#include "Framework/engine/ModuleBase.h"
#include "Framework/engine/QorApi.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/SimController.h"

#include "tests/support/FakePlatform.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <systemc>
#include <thread>

namespace {

class OwnModule : public sc_core::sc_module, public qor::qor_kiv_base
{
public:
    explicit OwnModule(sc_core::sc_module_name const& name)
        : sc_core::sc_module(name), qor::qor_kiv_base(
                                        std::string(sc_core::sc_module::name()),
                                        new fake_platform::Factory(std::make_shared<fake_platform::Record>()))
    {
    }

protected:
    void before_end_of_elaboration() override { qor::qor_kiv_base::before_end_of_elaboration(); }
    void end_of_elaboration() override { qor::qor_module_base::end_of_elaboration(); }
    void start_of_simulation() override { qor::qor_kiv_base::start_of_simulation(); }
    void end_of_simulation() override { qor::qor_module_base::end_of_simulation(); }
};

sc_core::sc_time endedAt;
bool debugging = false;

TEST(EngineOwnScMain, ADebuggedTimedRunEndsAtItsEndTime)
{
    EXPECT_EQ(0, sc_core::sc_elab_and_sim(0, nullptr));
    EXPECT_TRUE(debugging);
    EXPECT_EQ(sc_core::sc_time(1, sc_core::SC_MS), endedAt);
}

}  // namespace

// Visible, so that the kernel calls it instead of the library's own.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    qor::qor_initialize("Meridan", qor::get_simcontroller());
    OwnModule module("Meridan");
    qor::qor_enable_debug(false, true, true);
    debugging = qor::SimulationEngine::getSimulationEngine()->debugEnabled();
    // A run that does not return fails the case and is ended by a shutdown.
    std::promise<void> returned;
    std::thread watchdog([done = returned.get_future()] {
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            return;
        ADD_FAILURE() << "the timed run did not return";
        qor::get_simcontroller()->shutdown();
    });
    sc_core::sc_start(sc_core::sc_time(1, sc_core::SC_MS));
    endedAt = sc_core::sc_time_stamp();
    returned.set_value();
    watchdog.join();
    return 0;
}
