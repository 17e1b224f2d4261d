#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/components/runtime/ComponentWithSchedulerAccess.h"
#include "Framework/components/runtime/TQComponentFactory.h"

#include "tests/Framework/components/runtime/FakeScheduler.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSimulationContext.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_component_factory {

// A factory whose list the test fills; it makes no components.
class ListFactory : public zg::BasicComponentFactory
{
public:
    void dereference() override {}
    zg::ComponentBase* instantiate(std::string const&, zg::SimulationContext*, zg::Params const&) override
    {
        return nullptr;
    }
};

std::vector<std::string> pathsOf(zg::ComponentFactory& factory)
{
    std::vector<std::string> paths;
    for (std::uint32_t i = 0; i < factory.getNumberOfTargetInfos(); ++i)
        paths.push_back(factory.getTargetInfo(i)->instancePath);
    return paths;
}

TEST(ComponentFactoryTest, SubcomponentTargetInfosNestBelowTheInstanceName)
{
    vexal::VOKATargetInfo_t fifoInfo{};
    vexal::VOKATargetInfo_t uartInfo{};
    int extra = 0;
    ListFactory fifo;
    fifo.addTargetInfo(zg::TargetInfoEntry{&fifoInfo, 0, nullptr, "", &extra}, "");
    ListFactory uart;
    uart.addTargetInfo(zg::TargetInfoEntry{&uartInfo, 0, nullptr, "", nullptr}, "");
    uart.addSubcomponentTargetInfos(&fifo, "fifo", true);
    ListFactory top;
    top.addTargetInfo(zg::TargetInfoEntry{}, "");
    top.addSubcomponentTargetInfos(&uart, "uart0", true);
    ListFactory system;
    system.addSubcomponentTargetInfos(&top, "top", false);

    EXPECT_EQ(pathsOf(top), (std::vector<std::string>{"", "uart0", "uart0.fifo"}));
    EXPECT_EQ(pathsOf(system), (std::vector<std::string>{"top.uart0", "top.uart0.fifo"}));
    zg::TargetInfoEntry const* nested = system.findTargetInfo("top.uart0.fifo");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->targetInfo, &fifoInfo);
    EXPECT_EQ(nested->extra, &extra);
    EXPECT_EQ(system.findTargetInfo("top"), nullptr);
    EXPECT_EQ(system.getTargetInfo(2), nullptr);
}

TEST(ComponentFactoryTest, ChildrenWithoutNestedEntriesAddOnlyTheirOwnWhenAsked)
{
    struct Case
    {
        char const* name;
        bool childHasOwnEntry;
        bool includeOwnEntry;
        std::vector<std::string> expected;
    };
    std::vector<Case> const cases = {
        {"empty child", false, true, {}},
        {"own entry left out", true, false, {}},
        {"own entry included", true, true, {"uart0"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ListFactory child;
        if (c.childHasOwnEntry)
            child.addTargetInfo(zg::TargetInfoEntry{}, "");
        ListFactory parent;
        parent.addSubcomponentTargetInfos(&child, "uart0", c.includeOwnEntry);
        EXPECT_EQ(pathsOf(parent), c.expected);
    }
}

// A scheduler component that answers no interface.
// A hand-written component's factory: the last dereference deletes it, and
// its type is its entry's target name.
TEST(TQComponentFactoryTest, ReferenceCountedWithTheTypeOfItsEntry)
{
    class CountedFactory : public zg::TQComponentFactory
    {
    public:
        CountedFactory(int& deleted, vexal::VOKATargetInfo_t const* info) : deleted_(deleted)
        {
            zg::TargetInfoEntry entry;
            entry.targetInfo = info;
            if (info != nullptr)
                addTargetInfo(entry, "");
        }
        ~CountedFactory() override { ++deleted_; }
        zg::ComponentBase* instantiate(std::string const&, zg::SimulationContext*, zg::Params const&) override
        {
            return nullptr;
        }

    private:
        int& deleted_;
    };
    vexal::VOKATargetInfo_t const info(0, "Widget", "", "1", "", "Peripheral", 0, false, 0, "", 0, "", false);
    int deleted = 0;
    auto* factory = new CountedFactory(deleted, &info);
    EXPECT_STREQ("Widget", factory->getComponentTypeName());
    factory->reference();
    factory->dereference();
    EXPECT_EQ(0, deleted);
    factory->dereference();
    EXPECT_EQ(1, deleted);
    auto* bare = new CountedFactory(deleted, nullptr);
    EXPECT_STREQ("", bare->getComponentTypeName());
    bare->dereference();
    EXPECT_EQ(2, deleted);
}

class SilentComponent : public vexal::Plexon
{
public:
    vexal::Plexon* ObtainInterface(char const*, std::uint32_t, std::uint32_t*) override { return nullptr; }
};

TEST(ComponentWithSchedulerAccessTest, EachFailingLookupPrintsItsOwnMessageAndConstructionGoesOn)
{
    enum class Setup
    {
        NullContext,
        NoGlobalRegistry,
        NoComponentRegistry,
        NoSchedulerComponent,
        NoInterface,
        Found
    };
    struct Case
    {
        Setup setup;
        char const* output;
    };
    Case const cases[] = {
        {Setup::NullContext, "Fatal internal error: ComponentWithSchedulerAccess::ComponentWithSchedulerAccess"
                             "(instance=timer0): simulation context may not be NULL!\n"},
        {Setup::NoGlobalRegistry, "Fatal internal error: ComponentWithSchedulerAccess::ComponentWithSchedulerAccess"
                                  "(instance=timer0): global interface registry not available!\n"},
        {Setup::NoComponentRegistry, "Fatal internal error: ComponentWithSchedulerAccess::ComponentWithSchedulerAccess"
                                     "(instance=timer0): global component registry not available!\n"},
        {Setup::NoSchedulerComponent, "Fatal internal error: ComponentWithSchedulerAccess::ComponentWithSchedulerAccess"
                                      "(instance=timer0): global 'scheduler' component not available!\n"},
        {Setup::NoInterface, "Fatal internal error: ComponentWithSchedulerAccess::ComponentWithSchedulerAccess"
                             "(instance=timer0): SchedulerInterfaceForComponents not available!\n"},
        {Setup::Found, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setup));
        ChildResult const result = runInChild([&c] {
            zg_test::NoGlobalContext noGlobal;
            zg_test::TestSimulationContext noComponents(false);
            zg_test::TestSimulationContext full;
            SilentComponent silent;
            runtime_test::FakeScheduler scheduler;
            zg::SimulationContext* context = &full;
            switch (c.setup) {
            case Setup::NullContext:
                context = nullptr;
                break;
            case Setup::NoGlobalRegistry:
                context = &noGlobal;
                break;
            case Setup::NoComponentRegistry:
                context = &noComponents;
                break;
            case Setup::NoSchedulerComponent:
                break;
            case Setup::NoInterface:
                full.components().registerComponent("scheduler", &silent);
                break;
            case Setup::Found:
                full.components().registerComponent("scheduler", &scheduler);
                break;
            }
            auto* component = new zg::ComponentWithSchedulerAccess("top:timer0", context);
            int const code = component->getSchedulerInterfaceOrNull() == &scheduler ? 1 : 0;
            delete component;
            return code;
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, c.setup == Setup::Found ? 1 : 0);
        EXPECT_EQ(result.output, c.output);
    }
}

TEST(ComponentWithSchedulerAccessTest, SchedulingWithoutASchedulerEndsWithAMessageNamingTheComponent)
{
    ChildResult const result = runInChild([] {
        auto* component = new zg::ComponentWithSchedulerAccess("top:timer0", nullptr);
        component->getScheduler();
        return 0;
    });
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.output, "Fatal internal error: ComponentWithSchedulerAccess::ComponentWithSchedulerAccess"
                             "(instance=timer0): simulation context may not be NULL!\n"
                             "FATAL ERROR: top.timer0: cannot schedule: no scheduler interface "
                             "(zg.SchedulerInterfaceForComponents) was found\n");
}

}  // namespace test_component_factory
