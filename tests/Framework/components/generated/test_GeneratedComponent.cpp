/*
 * Declares two small component types through description tables and checks what the generated
 * machinery makes of them. Leaf has one parameter, three ports and a property list; Holder has a
 * single child row that builds a Leaf named "gate". Each type's static kType ties its tables
 * together, and the factories, the construction and the debug view all work from it. The tests
 * follow that path: describing through a factory, constructing with parameters, reading and
 * writing through the view, and building the composition.
 */
#include "Framework/components/generated/GeneratedComponent.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// A generated type declared through the pattern: a leaf with one diagnostics
// parameter and a composition holding it.
namespace test_generated_component {

class Leaf : public FennickComponent
{
public:
    // Only declared here: its parameter row takes the address of Leaf::diagnostics, so the
    // definition follows the complete class.
    static Meridan_NMS::GeneratedTypeDescription const kType;

    Leaf(std::string const& name, zg::SimulationContext* context, zg::Params const& params)
        : FennickComponent(name.c_str(), context, params, kType.properties)
    {
        // Two ports share the name "clk_in"; the one given index 3 is found as "clk_in[3]".
        Meridan_NMS::publishPorts(*this, {{"clk_in", &clk_in}, {"clk_in", &indexed, 3}, {"halt", &halt}});
        // Has to run in the constructor body: the parameter values are stored here, and the member
        // initialiser of diagnostics, which runs earlier, would otherwise overwrite them.
        Meridan_NMS::bindGeneratedBehaviours(this);
    }
    // The leaf deletes its own view. Without one the pointer is null and delete does nothing.
    ~Leaf() override { delete getDebugView(); }

    // The 7 differs from the table's default 0, so a test can see that construction really stored
    // a value.
    std::uint32_t diagnostics = 7;
    Meridan_NMS::ClockSignal_63 clk_in;
    Meridan_NMS::ClockSignal_63 indexed;
    Meridan_NMS::Signal_63 halt;
};

// The row of null pointers ends the list, as no count is passed with it.
FennickComponent::PropertyEntry const kLeafProperties[] = {
    {"component_name", "ClockGate", 0},
    {"version", "unreleased", 0},
    {nullptr, nullptr, 0},
};

// Joins the id and the name to the field by way of an accessor. The 4 is the upper limit and "0"
// the default text, both seen again in the tests below.
Meridan_NMS::GeneratedParameterRow const kLeafParameters[] = {
    {0x10000000, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &Meridan_NMS::generatedParameterField<&Leaf::diagnostics>},
};

// The 1 after kLeafParameters is its number of rows and must grow with the table; the null pointer
// and 0 after it say that the type has no children.
Meridan_NMS::GeneratedTypeDescription const Leaf::kType = {
    Meridan_NMS::ComponentType::ClockGate,
    "1.2.3",
    "A leaf",
    "Clocking",
    kLeafProperties,
    kLeafParameters,
    1,
    nullptr,
    0,
    nullptr,
};

class Leaf_ComponentFactoryClass final : public Meridan_NMS::GeneratedComponentFactory<Leaf>
{};

// The name "gate" serves three times: as the path of the child's description, as the prefix in
// "gate.diagnostics" and as the last part of "top.gate".
Meridan_NMS::CompositionChildRow const kHolderChildren[] = {
    {"gate", &Meridan_NMS::makeFactory<Leaf_ComponentFactoryClass>, nullptr, nullptr, nullptr},
};

class Holder : public FennickComponent
{
public:
    static Meridan_NMS::GeneratedTypeDescription const kType;

    Holder(std::string const& name, zg::SimulationContext* context, zg::Params const& params)
        : FennickComponent(name.c_str(), context, params), children_(*this, kHolderChildren)
    {
        children_.bindLifecycle();
        Meridan_NMS::bindGeneratedBehaviours(this);
    }

    Meridan_NMS::CompositionChildren& children() { return children_; }

private:
    // Built with a reference to the component, and as a member destroyed before the
    // FennickComponent base.
    Meridan_NMS::CompositionChildren children_;
};

// No properties and no parameters, hence the null pointers and the 0; the 1 counts the rows of
// kHolderChildren.
Meridan_NMS::GeneratedTypeDescription const Holder::kType = {
    Meridan_NMS::ComponentType::SwitchedClockControl,
    "unreleased",
    "A holder",
    "",
    nullptr,
    nullptr,
    0,
    kHolderChildren,
    1,
    nullptr,
};

class Holder_ComponentFactoryClass final : public Meridan_NMS::GeneratedComponentFactory<Holder>
{};

TEST(GeneratedComponentFactoryTest, DescribesTheTypeThenItsChildrenUnderTheirNames)
{
    Holder_ComponentFactoryClass factory;
    // One entry for the holder and one for its child; the assertion protects the indexed access
    // below.
    ASSERT_EQ(factory.getNumberOfTargetInfos(), 2u);
    zg::TargetInfoEntry const* own = factory.getTargetInfo(0);
    EXPECT_EQ(own->instancePath, "");
    EXPECT_STREQ(own->targetInfo->targetName, "SwitchedClockControl");
    EXPECT_EQ(own->parameterCount, 0u);

    zg::TargetInfoEntry const* gate = factory.findTargetInfo("gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_STREQ(gate->targetInfo->targetName, "ClockGate");
    EXPECT_STREQ(gate->targetInfo->version, "1.2.3");
    EXPECT_STREQ(gate->targetInfo->description, "A leaf");
    EXPECT_STREQ(gate->targetInfo->componentType, "Clocking");
    EXPECT_EQ(gate->targetInfo->numberOfParameters, 1u);
    ASSERT_EQ(gate->parameterCount, 1u);
    vexal::VOKAParameterInfo_t const& diagnostics = gate->parameterInfos[0];
    EXPECT_EQ(diagnostics.id, 0x10000000u);
    EXPECT_STREQ(diagnostics.name, "diagnostics");
    EXPECT_EQ(diagnostics.dataType, vexal::VOKA_PARAM_INT);
    EXPECT_EQ(diagnostics.maxValue, 4);
    EXPECT_STREQ(diagnostics.defaultString, "0");
    // Index 1 lies past the count of 1, and may be read because the array carries this closing
    // record.
    EXPECT_STREQ(gate->parameterInfos[1].name, "") << "a blank record ends the list";
}

struct ConstructionCase
{
    char const* given;  // null: absent
    std::uint32_t expected;
};

TEST(GeneratedComponentTest, ConstructionReadsEachParameterWithItsDefaultAndRange)
{
    // An absent and an empty value both give the default 0, "3" is taken as it is, and "9" is
    // brought down to the limit 4.
    ConstructionCase const cases[] = {{nullptr, 0}, {"3", 3}, {"9", 4}, {"", 0}};
    for (ConstructionCase const& c : cases) {
        SCOPED_TRACE(c.given != nullptr ? c.given : "absent");
        zg::Params params;
        // An absent key and an empty string are separate cases, so null must not reach the map.
        if (c.given != nullptr)
            params["diagnostics"] = c.given;
        Leaf leaf("top:gate", nullptr, params);
        EXPECT_EQ(leaf.diagnostics, c.expected);
        ASSERT_EQ(leaf.parameterInfos().size(), 1u);
        EXPECT_STREQ(leaf.parameterInfos()[0].name, "diagnostics");
    }
}

TEST(GeneratedComponentTest, PublishesThePortsOfItsTableAndItsProperties)
{
    Leaf leaf("top:gate", nullptr, zg::Params());
    EXPECT_EQ(leaf.findPort("clk_in"), &leaf.clk_in);
    EXPECT_EQ(leaf.findPort("clk_in[3]"), &leaf.indexed);
    EXPECT_EQ(leaf.findPort("halt"), &leaf.halt);
    EXPECT_EQ(leaf.controlPort().getProperty("component_name"), "ClockGate");
    // An unknown property name answers with an empty string.
    EXPECT_EQ(leaf.controlPort().getProperty("hidden"), "");
}

struct ParameterCase
{
    char const* label;
    bool write;
    std::uint32_t id;
    // Used by the writes; a read passes it in and expects it to be replaced by 2.
    std::int64_t value;
    vexal::VOKAReturn_t result;
    std::uint32_t diagnosticsAfter;
    char const* printed;
};

void PrintTo(ParameterCase const& c, std::ostream* out)
{
    *out << c.label;
}

class GeneratedParameterViewTest : public testing::TestWithParam<ParameterCase>
{};

TEST_P(GeneratedParameterViewTest, TheViewReachesTheFieldByIdAndReportsOtherIds)
{
    ParameterCase const& c = GetParam();
    // Every case starts from 2, so a refused access is recognised by the field still being 2.
    Leaf leaf("top:gate", nullptr, zg::Params{{"diagnostics", "2"}});
    leaf.controlPort().configure(zg::Params());
    // The view is fetched after configure(), and this assertion stops the test before a null
    // pointer is dereferenced.
    ASSERT_NE(leaf.getDebugView(), nullptr);
    vexal::VOKA& view = *leaf.getDebugView();

    // Room for four records with one expected, so a surplus parameter would show up in count.
    vexal::VOKAParameterInfo_t listed[4];
    std::uint32_t count = 0;
    ASSERT_EQ(view.VOKAGetParameters(0, 4, &count, listed), vexal::VOKA_STATUS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(listed[0].name, "diagnostics");

    vexal::VOKAParameterValue_t value(c.id, vexal::VOKA_PARAM_INT, c.value, "");
    // Output is captured from here to GetCapturedStdout. No ASSERT stands in between, since its
    // early return would leave the capture running.
    testing::internal::CaptureStdout();
    vexal::VOKAReturn_t result = vexal::VOKA_STATUS_OK;
    if (c.write) {
        vexal::VOKAFactoryErrorMessage_t error{};
        result = view.VOKASetParameters(1, &value, &error);
    } else {
        std::uint32_t read = 0;
        result = view.VOKAGetParameterValues(1, &read, &value);
        if (result == vexal::VOKA_STATUS_OK) {
            EXPECT_EQ(read, 1u);
            EXPECT_EQ(value.intValue, 2);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(leaf.diagnostics, c.diagnosticsAfter);
}

// Writing through the view does not apply the limit of 4, unlike construction: 9 stays 9. Only the
// low 32 bits are stored, so 0x100000005 becomes 5. An unknown id changes nothing and prints the
// id with eight digits, 0x1 as '0x00000001'.
ParameterCase const kParameterCases[] = {
    {"read", false, 0x10000000, 0, vexal::VOKA_STATUS_OK, 2, ""},
    {"write_unclamped", true, 0x10000000, 9, vexal::VOKA_STATUS_OK, 9, ""},
    {"write_low_32_bits", true, 0x10000000, 0x100000005, vexal::VOKA_STATUS_OK, 5, ""},
    {"read_unknown", false, 0x10000001, 0, vexal::VOKA_STATUS_GeneralError, 2,
     "error: Component__ClockGate::parameter_read_func: undefined parameter id '0x10000001'\n"},
    {"write_unknown", true, 0x1, 3, vexal::VOKA_STATUS_GeneralError, 2,
     "error: Component__ClockGate::parameter_write_func: undefined parameter id '0x00000001'\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GeneratedParameterViewTest, testing::ValuesIn(kParameterCases),
                         [](testing::TestParamInfo<ParameterCase> const& info) { return info.param.label; });

TEST(GeneratedParameterAccessTest, AMissingValueIsAnIllegalArgument)
{
    Leaf leaf("top:gate", nullptr, zg::Params());
    // The id is a valid one, so the refusal comes from the null value alone.
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(&leaf, Leaf::kType, 0x10000000, nullptr),
              vexal::VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(&leaf, Leaf::kType, 0x10000000, nullptr),
              vexal::VOKA_STATUS_IllegalArgument);
}

TEST(GeneratedCompositionTest, ChildrenAreBuiltFromTheRowsOfTheType)
{
    Holder_ComponentFactoryClass* factory = new Holder_ComponentFactoryClass;
    zg::ComponentBase* holder =
        zg::instantiateComponent(factory, "top", nullptr, zg::Params{{"gate.diagnostics", "1"}});
    // The caller's reference is given up before the component is used, so the component may not
    // rely on it.
    factory->dereference();
    ASSERT_NE(holder, nullptr);
    Meridan_NMS::CompositionChildren& children = static_cast<Holder*>(holder)->children();
    ASSERT_EQ(children.size(), 1u);
    // The cast gives null for any other type, which shows that the row's factory built a Leaf.
    auto* gate = dynamic_cast<Leaf*>(children.child(0));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getHierarchicalName(), "top.gate");
    EXPECT_EQ(gate->diagnostics, 1u);
    delete holder;
}

}  // namespace test_generated_component
