/*
 * Exercises how one component factory republishes another's target entries beneath an instance
 * path while a filter hides parameters, and how two small glue helpers behave. ChildFactory
 * supplies two fixed entries from describe(), which runs on the first use; DestinationFactory
 * describes nothing, so what it lists came from a publish or add call. The table-driven test
 * flattens the destination's entries into Published values and compares them with expected lists.
 * The later tests look at pointers and copy counters, which such a flat comparison cannot show.
 * The glue tests need no factory: they check a name lookup and the binding of a member function.
 */
#include "Framework/components/generated/ComponentFactoryBase.h"
#include "Framework/components/generated/GeneratedGlue.h"
#include "Framework/zg/objects/ZGControlProtocol.h"

#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace test_composition_glue {

// Only id and name differ between the parameters made here, so the tests tell them apart by name.
vexal::VOKAParameterInfo_t parameter(std::uint32_t id, char const* name)
{
    return vexal::VOKAParameterInfo_t(id, name, vexal::VOKA_PARAM_INT, "", 0, 0, 255, 1, "");
}

// A child factory with its own entry and one nested entry "C", two
// parameters each.
class ChildFactory : public ComponentFactoryBase
{
public:
    // The count 2 in each record must agree with its array. "size" stands in both arrays, so a
    // test can tell whether a filter acts on the own entry, the nested one or both.
    ChildFactory()
        : own_(0, "Child", "", "1.0", "", "Peripheral", 2, false, 0, "", 0, "", false),
          nested_(0, "Nested", "", "1.0", "", "Peripheral", 2, false, 0, "", 0, "", false),
          ownParameters_{parameter(0, "size"), parameter(1, "mode")}, nestedParameters_{parameter(0, "size"),
                                                                                        parameter(1, "depth")}
    {
    }
    // Nothing to release: the tests hold this factory as a local variable, so its scope ends its
    // life.
    void dereference() override {}
    zg::ComponentBase* instantiate(std::string const&, zg::SimulationContext*, zg::Params const&) override
    {
        return nullptr;
    }

    vexal::VOKATargetInfo_t own_;
    vexal::VOKATargetInfo_t nested_;
    vexal::VOKAParameterInfo_t ownParameters_[2];
    vexal::VOKAParameterInfo_t nestedParameters_[2];

protected:
    // Adds the own entry first, so it has index 0 and the nested one index 1. The entries point at
    // this object's members, which therefore have to outlive them. The last value, this, is what
    // the tests later read back as extra.
    void describe() override
    {
        ++describeCalls;
        addTargetInfo({&own_, 2, ownParameters_, "", this}, "");
        addTargetInfo({&nested_, 2, nestedParameters_, "", this}, "C");
    }

public:
    // Counts describe() runs, so a test can show that repeated lookups do not describe again.
    int describeCalls = 0;
};

// The composition's factory: publishes whatever the test asks.
class DestinationFactory : public ComponentFactoryBase
{
public:
    void dereference() override {}
    zg::ComponentBase* instantiate(std::string const&, zg::SimulationContext*, zg::Params const&) override
    {
        return nullptr;
    }

protected:
    // Left empty so that the list holds nothing but what a test published into it.
    void describe() override {}
};

// Hides the names it is given, as a composition's filter does for the
// parameters it forces.
class HidingFilter : public ParameterFilter
{
public:
    explicit HidingFilter(std::vector<std::string> const& names)
    {
        // Setting the id to kHiddenIdWord is what marks an override as hidden. A name is relative
        // to the child, so the nested entry's parameter is written "C.size".
        for (std::string const& name : names)
            findOrAddOverride(overrides, name).id = kHiddenIdWord;
    }
};

// A target entry reduced to plain values, path and parameter names in order, so that whole lists
// compare with ==.
struct Published
{
    std::string path;
    std::vector<std::string> parameters;
};

bool operator==(Published const& a, Published const& b)
{
    return a.path == b.path && a.parameters == b.parameters;
}

// GoogleTest finds this function by argument type and uses it in failure messages; an entry "P"
// with two parameters prints as P{size,mode,}.
void PrintTo(Published const& p, std::ostream* out)
{
    *out << p.path << "{";
    for (std::string const& name : p.parameters)
        *out << name << ",";
    *out << "}";
}

std::vector<Published> publishedOf(zg::ComponentFactory& factory)
{
    std::vector<Published> result;
    // Asking for the count already makes the factory describe itself if it has not done so.
    for (std::uint32_t i = 0; i < factory.getNumberOfTargetInfos(); ++i) {
        zg::TargetInfoEntry const* entry = factory.getTargetInfo(i);
        Published published{entry->instancePath, {}};
        // An entry without parameters may have a null array; the zero count keeps the loop from
        // touching it.
        for (std::uint32_t p = 0; p < entry->parameterCount; ++p)
            published.parameters.emplace_back(entry->parameterInfos[p].name);
        // The count is held twice, in the entry and in its record. Hiding one of two parameters
        // has to bring both down to 1.
        EXPECT_EQ(entry->targetInfo->numberOfParameters, entry->parameterCount) << entry->instancePath;
        result.push_back(published);
    }
    return result;
}

struct PublishCase
{
    char const* label;
    std::vector<std::string> hidden;
    // False leaves out the child's entry with the empty path; "P.C" is still published.
    bool includeOwnEntry;
    std::vector<Published> expected;
};

class PublishParametersFiltered : public testing::TestWithParam<PublishCase>
{};

TEST_P(PublishParametersFiltered, ListsTheEntriesBelowThePrefixWithTheParametersTheFilterLetsThrough)
{
    PublishCase const& c = GetParam();
    ChildFactory child;
    DestinationFactory destination;
    HidingFilter const filter(c.hidden);
    // The child's paths are joined to the prefix: "" becomes "P" and "C" becomes "P.C".
    destination.publishParametersFiltered(&child, "P", c.includeOwnEntry, filter);
    EXPECT_EQ(publishedOf(destination), c.expected);
    EXPECT_EQ(child.describeCalls, 1);
    for (std::uint32_t i = 0; i < destination.getNumberOfTargetInfos(); ++i)
        EXPECT_EQ(destination.getTargetInfo(i)->extra, &child) << "the further pointer travels with each entry";
}

// Hiding "size" takes it from "P" and leaves it in "P.C"; hiding "C.size" does the reverse. An
// entry that loses all its parameters stays in the list with an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PublishParametersFiltered,
    testing::Values(
        PublishCase{"no overrides", {}, true, {{"P", {"size", "mode"}}, {"P.C", {"size", "depth"}}}},
        PublishCase{"no overrides, own clear", {}, false, {{"P.C", {"size", "depth"}}}},
        PublishCase{"own entry filtered", {"size"}, true, {{"P", {"mode"}}, {"P.C", {"size", "depth"}}}},
        PublishCase{
            "nested entry filtered by its path", {"C.size"}, true, {{"P", {"size", "mode"}}, {"P.C", {"depth"}}}},
        PublishCase{"own clear", {"mode"}, false, {{"P.C", {"size", "depth"}}}},
        PublishCase{"every parameter hidden", {"size", "mode"}, true, {{"P", {}}, {"P.C", {"size", "depth"}}}},
        PublishCase{
            "names unknown to the child", {"other"}, true, {{"P", {"size", "mode"}}, {"P.C", {"size", "depth"}}}}),
    [](testing::TestParamInfo<PublishCase> const& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "no overrides, own
        // clear" becomes "no_overrides__own_clear". Labels must still differ after this
        // replacement.
        std::string name = info.param.label;
        for (char& ch : name)
            if (std::isalnum(static_cast<unsigned char>(ch)) == 0)
                ch = '_';
        return name;
    });

TEST(ComponentFactoryBaseTest, FilteredEntriesPointAtCopiesAndAnEmptyListHasNoArray)
{
    ChildFactory child;
    DestinationFactory destination;
    // The counters are static and other tests move them too, so only the differences from these
    // starting values are compared.
    std::size_t const records = ComponentFactoryBase::copiedTargetInfoCount();
    std::size_t const arrays = ComponentFactoryBase::copiedParameterArrayCount();
    destination.publishParametersFiltered(&child, "P", true, HidingFilter({"size", "mode"}));
    ASSERT_EQ(destination.getNumberOfTargetInfos(), 2u);
    zg::TargetInfoEntry const* own = destination.getTargetInfo(0);
    zg::TargetInfoEntry const* nested = destination.getTargetInfo(1);
    // With both parameters hidden the entry gets a null array, not one of length zero.
    EXPECT_EQ(own->parameterInfos, nullptr);
    EXPECT_NE(own->targetInfo, &child.own_);
    EXPECT_STREQ(own->targetInfo->targetName, "Child");
    EXPECT_EQ(child.own_.numberOfParameters, 2u) << "the child's record stays as it was";
    EXPECT_NE(nested->parameterInfos, child.nestedParameters_);
    // Both records are copied, although the nested entry loses nothing, but only the nested entry
    // needs an array: two records, one array.
    EXPECT_EQ(ComponentFactoryBase::copiedTargetInfoCount(), records + 2);
    EXPECT_EQ(ComponentFactoryBase::copiedParameterArrayCount(), arrays + 1);
}

TEST(ComponentFactoryBaseTest, LookupsDescribeOnceAndMissOutOfRangeOrShorterPaths)
{
    ChildFactory child;
    // The child has indices 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(child.getTargetInfo(2), nullptr);
    EXPECT_EQ(child.getTargetInfo(0xFFFFFFFFu), nullptr);
    EXPECT_NE(child.getTargetInfo(1), nullptr);
    EXPECT_EQ(child.findTargetInfo("C")->targetInfo, &child.nested_);
    EXPECT_EQ(child.findTargetInfo("")->targetInfo, &child.own_);

    DestinationFactory destination;
    destination.addParametersFiltered(&child, "uart0", true, HidingFilter({}));
    // "uart" is the beginning of a published path, yet a lookup matches whole paths only.
    EXPECT_EQ(destination.findTargetInfo("uart"), nullptr);
    // With an empty filter the entry still points at the child's own record, no copy.
    EXPECT_EQ(destination.findTargetInfo("uart0.C")->targetInfo, &child.nested_);
    EXPECT_EQ(child.describeCalls, 1);
}

TEST(ComponentFactoryBaseTest, AnOverrideAskedForTwiceIsOneRecord)
{
    struct TwiceFilter : ParameterFilter
    {
        TwiceFilter()
        {
            vexal::VOKAParameterInfo_t& first = findOrAddOverride(overrides, "size");
            first.defaultValue = 7;
            vexal::VOKAParameterInfo_t& second = findOrAddOverride(overrides, "size");
            // A second record would have another address and would lack the 7 written through the
            // first reference.
            sameRecord = &first == &second && second.defaultValue == 7;
        }
        bool sameRecord = false;
    } const filter;
    EXPECT_TRUE(filter.sameRecord);
    EXPECT_EQ(filter.overrideCount(), 1u);
}

TEST(GeneratedGlueTest, DiagnosticsParameterIds)
{
    struct Case
    {
        char const* name;
        std::uint32_t id;
    };
    // The match is exact: a capital letter or a trailing space gives 0, as any other name does,
    // while the empty name has its own answer, 0xFFFFFFFF.
    Case const cases[] = {
        {"diagnostics", 0x10000000u}, {"Diagnostics", 0u}, {"", 0xFFFFFFFFu}, {"diagnostics ", 0u}, {"size", 0u},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lookupDiagnosticsParameterId(nullptr, c.name), c.id);
    }
}

// A member of the second base is bound through the derived class: the
// context must be the base part, not the object's start.
struct First
{
    virtual ~First() = default;
    // Takes up room ahead of Counter inside Device. With the object's start as context, name()
    // would find this part's data in place of base, and 100 is there to make that visible.
    int first = 100;
};

struct Counter
{
    virtual ~Counter() = default;
    int base = 10;
    std::string name(std::string const& text) { return text + std::to_string(base); }
};

struct Device : First, Counter
{};

TEST(GeneratedGlueTest, MemberImplementationBindsWithTheContextOfTheMembersClass)
{
    Device device;
    zg::ZGControlProtocol port;
    zg::bindMemberImplementation<&Counter::name>(port.getProperty, &device);
    EXPECT_EQ(port.getProperty("n"), "n10");
    // The binding refers to the device and holds no copy of it, so the later call sees 7. The
    // device must outlive such calls.
    device.base = 7;
    EXPECT_EQ(port.getProperty("m"), "m7");
}

}  // namespace test_composition_glue
