#include "Framework/scheduler/components/ClockGate.h"
#include "Framework/scheduler/components/ClockSelector.h"
#include "Framework/scheduler/components/SwitchedClockControl.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/TestSimulationContext.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// What the clock gate, the clock selector and the switched clock control show
// of themselves without running: their factories' target information and
// their debug views.
namespace test_clock_component_descriptions {

template <class Factory>
zg::ComponentFactory* make()
{
    return new Factory;
}

/// "name,name,..." of an entry's parameters.
std::string parameterNames(zg::TargetInfoEntry const& entry)
{
    std::string names;
    for (std::uint32_t i = 0; i < entry.parameterCount; ++i)
        names += (names.empty() ? "" : ",") + std::string(entry.parameterInfos[i].name);
    return names;
}

struct EntryCase
{
    char const* factory;
    zg::ComponentFactory* (*make)();
    char const* instancePath;
    char const* targetName;
    char const* parameters;
};

void PrintTo(EntryCase const& c, std::ostream* out)
{
    *out << c.factory << " " << c.instancePath;
}

class ClockComponentFactories : public testing::TestWithParam<EntryCase>
{};

// The compositions hide the ratio of the dividers whose ratio they set, and
// only of those.
TEST_P(ClockComponentFactories, PublishTheEntriesOfTheTypeAndItsChildren)
{
    EntryCase const& c = GetParam();
    zg::ComponentFactory* factory = c.make();
    zg::TargetInfoEntry const* entry = factory->findTargetInfo(c.instancePath);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(c.targetName, entry->targetInfo->targetName);
    EXPECT_EQ(c.parameters, parameterNames(*entry));
    factory->dereference();
}

using Meridan_NMS::ClockGate_ComponentFactoryClass;
using Meridan_NMS::ClockSelector_ComponentFactoryClass;
using Meridan_NMS::SwitchedClockControl_ComponentFactoryClass;

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockComponentFactories,
    testing::Values(
        EntryCase{"gate", &make<ClockGate_ComponentFactoryClass>, "", "ClockGate", "diagnostics"},
        EntryCase{"gate", &make<ClockGate_ComponentFactoryClass>, "divider", "ClockDivider", "mul,div"},
        EntryCase{"selector", &make<ClockSelector_ComponentFactoryClass>, "", "ClockSelector", "diagnostics"},
        EntryCase{"selector", &make<ClockSelector_ComponentFactoryClass>, "clkdivider", "ClockDivider", ""},
        EntryCase{"selector", &make<ClockSelector_ComponentFactoryClass>, "clkdiv0", "ClockDivider", ""},
        EntryCase{"selector", &make<ClockSelector_ComponentFactoryClass>, "clkdiv10", "ClockDivider", ""},
        EntryCase{"switched", &make<SwitchedClockControl_ComponentFactoryClass>, "", "SwitchedClockControl", ""},
        EntryCase{"switched", &make<SwitchedClockControl_ComponentFactoryClass>, "clkDiv1", "ClockDivider", ""},
        EntryCase{"switched", &make<SwitchedClockControl_ComponentFactoryClass>, "clkDiv2", "ClockDivider", ""},
        EntryCase{"switched", &make<SwitchedClockControl_ComponentFactoryClass>, "clkSelect", "ClockSelector",
                  "diagnostics"},
        EntryCase{"switched", &make<SwitchedClockControl_ComponentFactoryClass>, "clkSelect.clkdiv4", "ClockDivider",
                  ""},
        EntryCase{"switched", &make<SwitchedClockControl_ComponentFactoryClass>, "clkGate", "ClockGate", "diagnostics"},
        EntryCase{"switched", &make<SwitchedClockControl_ComponentFactoryClass>, "clkGate.divider", "ClockDivider",
                  "mul,div"}),
    [](testing::TestParamInfo<EntryCase> const& info) {
        std::string name = std::string(info.param.factory) + "_" + info.param.instancePath;
        for (char& ch : name)
            if (ch == '.')
                ch = '_';
        return name;
    });

TEST(ClockComponentFactories, DescribeTheTypesThemselves)
{
    struct Case
    {
        zg::ComponentFactory* (*make)();
        char const* version;
        char const* description;
        std::uint32_t entries;
    };
    Case const cases[] = {
        {&make<ClockGate_ComponentFactoryClass>, "unreleased", "Clock gate for dis/enabling the clock", 2},
        {&make<ClockSelector_ComponentFactoryClass>, "unreleased", "ClockSignal Selector", 13},
        // Itself, two dividers, the selector's 13 and the gate's 2.
        {&make<SwitchedClockControl_ComponentFactoryClass>, "unreleased",
         "Clock control allows input selection, rate control and gating", 18},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.description);
        zg::ComponentFactory* factory = c.make();
        EXPECT_EQ(c.entries, factory->getNumberOfTargetInfos());
        zg::TargetInfoEntry const* own = factory->getTargetInfo(0);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ("", own->instancePath);
        EXPECT_STREQ(c.version, own->targetInfo->version);
        EXPECT_STREQ(c.description, own->targetInfo->description);
        factory->dereference();
    }
}

/// A component of the factory's type under "top", configured.
struct Made
{
    explicit Made(zg::ComponentFactory* factory, zg::Params const& params = zg::Params())
    {
        context.components().registerComponent("scheduler", &scheduler);
        component.reset(
            static_cast<FennickComponent*>(zg::instantiateComponent(factory, "top:unit", &context, params)));
        factory->dereference();
        component->controlPort().configure(params);
    }
    ~Made()
    {
        component->controlPort().terminate();
        component.reset();
        context.components().unregisterComponent("scheduler");
    }

    zg_test::ManualScheduler scheduler;
    zg_test::TestSimulationContext context;
    std::unique_ptr<FennickComponent> component;
};

struct ViewCase
{
    char const* name;
    zg::ComponentFactory* (*make)();
    bool write;
    std::uint32_t id;
    std::int64_t value;
    vexal::VOKAReturn_t result;
    std::int64_t readBack;
    char const* printed;
};

void PrintTo(ViewCase const& c, std::ostream* out)
{
    *out << c.name;
}

class ClockComponentViews : public testing::TestWithParam<ViewCase>
{};

// Made with diagnostics 9, which the parameter set clamps to 4; the view
// reads the level, writes it unclamped, and names the type in its errors.
TEST_P(ClockComponentViews, AnswerForTheDiagnosticsParameter)
{
    ViewCase const& c = GetParam();
    Made made(c.make(), zg::Params{{"diagnostics", "9"}});
    vexal::VOKA* view = made.component->getDebugView();
    ASSERT_NE(view, nullptr);

    vexal::VOKAParameterValue_t value(c.id, vexal::VOKA_PARAM_INT, c.value, "");
    testing::internal::CaptureStdout();
    vexal::VOKAReturn_t result = vexal::VOKA_STATUS_OK;
    if (c.write) {
        vexal::VOKAFactoryErrorMessage_t error{};
        result = view->VOKASetParameters(1, &value, &error);
    } else {
        std::uint32_t read = 0;
        result = view->VOKAGetParameterValues(1, &read, &value);
    }
    EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout());
    EXPECT_EQ(c.result, result);

    vexal::VOKAParameterValue_t after(0x10000000, vexal::VOKA_PARAM_INT, 0, "");
    std::uint32_t read = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, view->VOKAGetParameterValues(1, &read, &after));
    EXPECT_EQ(c.readBack, after.intValue);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockComponentViews,
    testing::Values(
        ViewCase{"GateReadsTheClampedLevel", &make<ClockGate_ComponentFactoryClass>, false, 0x10000000, 0,
                 vexal::VOKA_STATUS_OK, 4, ""},
        ViewCase{"GateWritesNineUnclamped", &make<ClockGate_ComponentFactoryClass>, true, 0x10000000, 9,
                 vexal::VOKA_STATUS_OK, 9, ""},
        ViewCase{"GateUnknownRead", &make<ClockGate_ComponentFactoryClass>, false, 0x10000001, 0,
                 vexal::VOKA_STATUS_GeneralError, 4,
                 "error: Component__ClockGate::parameter_read_func: undefined parameter id '0x10000001'\n"},
        ViewCase{"GateUnknownWrite", &make<ClockGate_ComponentFactoryClass>, true, 0x10000001, 1,
                 vexal::VOKA_STATUS_GeneralError, 4,
                 "error: Component__ClockGate::parameter_write_func: undefined parameter id '0x10000001'\n"},
        ViewCase{"SelectorWritesNineUnclamped", &make<ClockSelector_ComponentFactoryClass>, true, 0x10000000, 9,
                 vexal::VOKA_STATUS_OK, 9, ""},
        ViewCase{"SelectorUnknownRead", &make<ClockSelector_ComponentFactoryClass>, false, 0x10000001, 0,
                 vexal::VOKA_STATUS_GeneralError, 4,
                 "error: Component__ClockSelector::parameter_read_func: undefined parameter id '0x10000001'\n"}),
    [](testing::TestParamInfo<ViewCase> const& info) { return std::string(info.param.name); });

// Every view carries the one "ETFR" register and names its type; the
// compositions' maps reach their children's views under their names.
TEST(ClockComponentViews, NameTheTypeAndReachTheChildren)
{
    struct Case
    {
        zg::ComponentFactory* (*make)();
        char const* targetName;
        std::vector<char const*> mapped;
    };
    Case const cases[] = {
        {&make<ClockGate_ComponentFactoryClass>, "ClockGate", {"unit", "unit.divider"}},
        {&make<ClockSelector_ComponentFactoryClass>, "ClockSelector", {"unit", "unit.clkdivider", "unit.clkdiv10"}},
        {&make<SwitchedClockControl_ComponentFactoryClass>,
         "SwitchedClockControl",
         {"unit", "unit.clkDiv1", "unit.clkSelect", "unit.clkSelect.clkdiv3", "unit.clkGate.divider"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.targetName);
        Made made(c.make());
        vexal::VOKA* view = made.component->getDebugView();
        ASSERT_NE(view, nullptr);
        vexal::VOKATargetFeatures_t features;
        ASSERT_EQ(vexal::VOKA_STATUS_OK, view->VOKAXfaceGetFeatures(&features));
        EXPECT_STREQ(c.targetName, features.targetName);
        EXPECT_STREQ("unreleased", features.targetVersion);
        vexal::VOKARegGroup_t groups[4];
        std::uint32_t count = 0;
        ASSERT_EQ(vexal::VOKA_STATUS_OK, view->VOKARegGetGroups(0, 4, &count, groups));
        ASSERT_EQ(1u, count);
        EXPECT_STREQ("ExtendedTargetFeatureRegisterGroup", groups[0].name);
        EXPECT_EQ(1u, groups[0].numRegsInGroup);

        zg::ComponentBase::VOKAMap map;
        made.component->controlPort().populateVOKAMap(map, "");
        for (char const* name : c.mapped)
            EXPECT_EQ(1u, map.count(name)) << name;
    }
}

}  // namespace test_clock_component_descriptions
