// The engine's debug callback objects at the end of a run. The engine
// registers one on every debug view it holds, the clocks' and timers' too,
// which are no targets of its table (a debugger does not list them). The end
// releases the objects; the views outlive them until the platform goes, and
// a component may still make its view notify the debuggers then (here: each
// view of the top, from the top's terminate, after the release). No view may
// still hold a released object: under AddressSanitizer a view that calls one
// is a use after free.

#include "Framework/components/VOKABase.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/interfaces/VOKA.h"

#include "tests/support/WaitForExecMode.h"
#include "tests/support/kernel/EngineSession.h"
#include "tests/support/kernel/PlatformFactoryModule.h"
#include "tests/support/kernel/TestTops.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace test_engine_callback_release {

using namespace Meridan_NMS;

/// What the top's terminate saw of one view: its key in the top's map and
/// how many callback objects it still held.
struct Seen
{
    std::string key;
    std::uint32_t registrations;
};

/// Filled on the simulation thread during the end; read once the session,
/// which joins that thread, is gone.
std::vector<Seen> seenAtTerminate;

zg::ComponentFactory* makeBusSlaveFactory()
{
    return pv::BusSlaveFactory::create();
}

ForcedParameter const kRamSize[] = {{"size", "0x1000"}, {nullptr, nullptr}};

CompositionChildRow const kChildren[] = {
    kernel_test::kClockTimerFloorRows[0],
    kernel_test::kClockTimerFloorRows[1],
    kernel_test::kClockTimerFloorRows[2],
    {"ram", &makeBusSlaveFactory, nullptr, nullptr, kRamSize},
};

/// The benchmarks' floor (a master clock, a clock, a clock timer) and a bus
/// slave, whose view no debugger lists; its terminate makes every view of
/// the top notify its debuggers before the children terminate.
class FiringTop : public kernel_test::TestTopBase
{
public:
    static inline GeneratedTypeDescription const kType = kernel_test::testTopType(kChildren, std::size(kChildren));

    FiringTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
        : TestTopBase(instanceName, context, params, kType)
    {
        controlPort().terminate.bindMember<&FiringTop::terminate>(this);
        children().bindLifecycle();
        zg::Port::connectToWithResult(child("masterClock")->getPort("clk_out"), child("clock")->getPort("clk_in"));
        zg::Port::connectToWithResult(child("clock")->getPort("clk_out"), child("clockTimer")->getPort("clk_in"));
        bindGeneratedBehaviours(this);
    }

private:
    void terminate()
    {
        zg::ComponentBase::VOKAMap views;
        children().populateVOKAMap(views, std::string());
        for (auto const& [key, plexon] : views) {
            auto* voka = plexon != nullptr
                             ? static_cast<vexal::VOKA*>(plexon->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr))
                             : nullptr;
            auto* view = dynamic_cast<zg::VOKABase*>(voka);
            if (view == nullptr)
                continue;
            seenAtTerminate.push_back({key, view->callbackObject().getRegistrationCount()});
            view->notifyDoString("terminating\n");
        }
        children().terminate();
    }
};

class FiringTop_ComponentFactoryClass final : public GeneratedComponentFactory<FiringTop>
{};

zg::ComponentFactory* makeTopFactory()
{
    return new FiringTop_ComponentFactoryClass;
}

// The key (a path from the top) names a listed target: it is the target's
// instance name, or ends with '.' and it.
bool listed(std::string const& key, std::vector<std::string> const& names)
{
    for (std::string const& name : names) {
        if (key == name || (key.size() > name.size() && key.compare(key.size() - name.size(), name.size(), name) == 0 &&
                            key[key.size() - name.size() - 1] == '.'))
            return true;
    }
    return false;
}

TEST(EngineCallbackRelease, NoViewHoldsAnObjectTheEngineReleased)
{
    std::vector<std::string> names;
    {
        kernel_test::EngineSession session;
        ASSERT_TRUE(session.ready());
        for (vexal::VOKATargetInfo_t const& info : session.targets)
            names.emplace_back(info.instanceName);
        vexal::VOKA* const top = session.target(names.front());
        ASSERT_NE(top, nullptr);
        ASSERT_TRUE(zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop));
        ASSERT_EQ(top->VOKAExecContinue(), vexal::VOKA_STATUS_OK);
        ASSERT_TRUE(zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Run));
        ASSERT_EQ(top->VOKAExecStop(), vexal::VOKA_STATUS_OK);
        ASSERT_TRUE(zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop));
    }
    // The views that fired: the clocks and the timer, which the engine does
    // not list, among them.
    std::size_t unlisted = 0;
    for (Seen const& seen : seenAtTerminate) {
        SCOPED_TRACE(seen.key);
        EXPECT_EQ(seen.registrations, 0u);
        if (!listed(seen.key, names))
            ++unlisted;
    }
    EXPECT_GE(unlisted, 1u);
}

}  // namespace test_engine_callback_release

// The kernel's entry on the SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan",
                                      &kernel_test::makePlatformModule<&test_engine_callback_release::makeTopFactory>);
}
