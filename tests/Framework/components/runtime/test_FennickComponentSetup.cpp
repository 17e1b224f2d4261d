#include "Framework/components/runtime/CATaviInterface.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/tavi/instance/TaviInstance.h"

#include "tests/Framework/components/runtime/FakeScheduler.h"
#include "tests/Framework/tavi/instance/support/TaviTestRouter.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ConnectionTavi.h"
#include "tests/support/TestSimulationContext.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace test_fennick_component_setup {

using Messages = std::vector<std::pair<std::string, int>>;

// A simulation with a debug-protocol connection and, optionally, a scheduler.
struct Simulation
{
    zg_test::TestSimulationContext context;
    tavi::q0lyn::TaviTestRouter router;
    zg_test::ConnectionTavi tavi{&router};
    runtime_test::FakeScheduler scheduler;

    explicit Simulation(bool withScheduler)
    {
        context.getGlobalInterface()->RegisterInterface("zg.CATaviInterface", 0, &tavi);
        if (withScheduler)
            context.components().registerComponent("scheduler", &scheduler);
    }
};

TEST(FennickComponentSetupTest, RegistersTheProtocolInstanceAndFindsTheScheduler)
{
    Simulation simulation(true);
    FennickComponent::PropertyEntry const table[] = {{"component_name", "Tobral_Timer", 0},
                                                     {"version", "11.23.25", 0},
                                                     {"executes_software", "0x1", 0},
                                                     {"hidden", "1", 0},
                                                     {nullptr, nullptr, 0}};
    auto* component = new FennickComponent("top:timer0", &simulation.context, {}, table);
    component->setupVOKA(nullptr, 0, nullptr, 0, nullptr, 0);
    ASSERT_NE(component->getTaviInstance(), nullptr);
    EXPECT_NE(simulation.router.findInstance("component.top.timer0"), ~0ull);
    EXPECT_EQ(component->getSchedulerInterfaceOrNull(), &simulation.scheduler);
    EXPECT_EQ(&component->getScheduler(), &simulation.scheduler);
    tavi::q0lyn::TaviValueMap const& published = component->getTaviInstance()->properties;
    EXPECT_EQ(published.count("description"), 0u);
    EXPECT_EQ(published.at("componentName").getAsString(), "Tobral_Timer");
    EXPECT_EQ(published.at("version").getAsString(), "11.23.25");
    EXPECT_EQ(published.at("executesSoftware").getType(), tavi::q0lyn::TaviValue::NumberU64);
    EXPECT_EQ(published.at("executesSoftware").getNumberWord(), 1u);
    delete component;
    EXPECT_EQ(simulation.router.findInstance("component.top.timer0"), ~0ull);
}

// Each component names its instance by its path from the root, so the
// same child under two parents of the same name (every clock timer thread
// holds "timer:thread") registers twice without a clash.
TEST(FennickComponentSetupTest, InstancesAreNamedByThePathFromTheRoot)
{
    Simulation simulation(true);
    auto* root = new FennickComponent("Meridan", &simulation.context, {});
    std::vector<FennickComponent*> all = {root};
    for (char const* side : {"a", "b"}) {
        auto* parent = new FennickComponent((std::string("Meridan:") + side).c_str(), &simulation.context, {});
        root->addSubcomponent(parent);
        auto* timer = new FennickComponent((std::string(side) + ":timer").c_str(), &simulation.context, {});
        parent->addSubcomponent(timer);
        auto* thread = new FennickComponent("timer:thread", &simulation.context, {});
        timer->addSubcomponent(thread);
        all.insert(all.end(), {parent, timer, thread});
    }
    for (FennickComponent* component : all)
        ASSERT_NO_THROW(component->setupVOKA(nullptr, 0, nullptr, 0, nullptr, 0)) << component->getHierarchicalName();
    for (char const* name : {"component.Meridan", "component.Meridan.a", "component.Meridan.a.timer",
                             "component.Meridan.a.timer.thread", "component.Meridan.b.timer.thread"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(simulation.router.findInstance(name), ~0ull);
    }
    // The hierarchical name, which messages carry, stays the short one.
    EXPECT_EQ(all.back()->getHierarchicalName(), "timer.thread");
    EXPECT_EQ(simulation.router.findInstance("component.timer.thread"), ~0ull);
    delete root;
}

TEST(FennickComponentSetupTest, WithoutContextTheInstanceStaysUnregisteredAndTheSchedulerNull)
{
    auto* component = new FennickComponent("top:timer0", nullptr, {});
    component->setupVOKA(nullptr, 0, nullptr, 0, nullptr, 0);
    ASSERT_NE(component->getTaviInstance(), nullptr);
    EXPECT_EQ(component->getTaviInstance()->getConnectionInterface(), nullptr);
    EXPECT_EQ(component->getSchedulerInterfaceOrNull(), nullptr);
    delete component;
}

TEST(FennickComponentSetupTest, ExecutesSoftwareThatIsNoNumberIsLeftOutWithAWarning)
{
    struct Case
    {
        char const* text;
        bool published;
        std::uint64_t value;
    };
    Case const cases[] = {
        {"1", true, 1}, {"0x10", true, 16}, {"yes", false, 0}, {"", false, 0}, {"18446744073709551616", false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        FennickComponent::PropertyEntry const table[] = {{"executes_software", c.text, 0}, {nullptr, nullptr, 0}};
        auto* component = new FennickComponent("top:cpu", nullptr, {}, table);
        ASSERT_NO_THROW(component->setupVOKA(nullptr, 0, nullptr, 0, nullptr, 0));
        tavi::q0lyn::TaviValueMap const& published = component->getTaviInstance()->properties;
        ASSERT_EQ(published.count("executesSoftware"), c.published ? 1u : 0u);
        if (c.published) {
            EXPECT_EQ(published.at("executesSoftware").getNumberWord(), c.value);
            EXPECT_EQ(component->pendingMessageCount(), 0u);
        } else {
            zg::ZGControlProtocol parentSide;
            Messages received;
            parentSide.message.bind(
                &received, +[](void* self, std::string const& text, int severity) {
                    static_cast<Messages*>(self)->emplace_back(text, severity);
                });
            zg::Port::connectToWithResult(&parentSide, &component->controlPort());
            component->deliverPendingMessages();
            EXPECT_EQ(received, (Messages{{std::string("top.cpu: property executes_software is not a number (\"") +
                                               c.text + "\"); it is not published",
                                           0}}));
        }
        delete component;
    }
}

TEST(FennickComponentSetupTest, SchedulingWithoutASchedulerEndsWithAMessageNamingTheComponent)
{
    ChildResult const result = runInChild([] {
        Simulation simulation(false);
        auto* component = new FennickComponent("top:timer0", &simulation.context, {});
        component->message("queued", FennickComponent::kSeverityInfo);
        component->setupVOKA(nullptr, 0, nullptr, 0, nullptr, 0);
        component->getScheduler();
        return 0;
    });
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.status, SIGABRT);
    EXPECT_EQ(result.output, "INFO: queued\nFATAL ERROR: top.timer0: cannot schedule: no scheduler interface "
                             "(zg.SchedulerInterfaceForComponents) was found\n");
}

}  // namespace test_fennick_component_setup
