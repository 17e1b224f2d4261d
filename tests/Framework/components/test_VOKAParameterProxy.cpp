/*
 * Checks a proxy that sits between a caller and a child interface and applies a parameter filter
 * on the way. Listing requests go to the child first, and the filter then drops or rewrites
 * entries in the caller's array. Set requests go the other way: values are clamped in the caller's
 * array, then passed to the child. The fake child supplies a fixed list and records what reaches
 * it, so each test can compare both sides of the proxy. Child and filter are handed over by
 * pointer and are declared before the proxy that uses them.
 */
#include "Framework/components/VOKAParameterProxy.h"

#include "tests/support/FakeVOKA.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_voka_parameter_proxy_detail {

using vexal::VOKAParameterInfo_t;
using vexal::VOKAParameterValue_t;

// A child with five parameters; records what a set request carried.
class Child : public FakeVOKA
{
public:
    // Changes the status alone: the child fills the array and the count even when this is an
    // error, which lets a test see whether a failed answer was filtered.
    R getResult = vexal::VOKA_STATUS_OK;
    std::vector<VOKAParameterValue_t> received;

    R VOKAGetParameters(uint32_t start, uint32_t desired, uint32_t* actual, VOKAParameterInfo_t* params) override
    {
        static char const* const kNames[] = {"a", "hidden1", "b", "hidden2", "c"};
        uint32_t n = 0;
        // Stops at the fifth parameter or when the caller's room runs out. The id is 0x10000000
        // plus the index, so "c" at index 4 has 0x10000004, the id the set test addresses.
        for (uint32_t i = start; i < 5 && n < desired; ++i, ++n)
            params[n] = VOKAParameterInfo_t(0x10000000 + i, kNames[i], vexal::VOKA_PARAM_INT, "child", 0, 0, 99, 1, "");
        *actual = n;
        return getResult;
    }
    R VOKASetParameters(uint32_t count, VOKAParameterValue_t* values, vexal::VOKAFactoryErrorMessage_t*) override
    {
        // Copies the values during the call and replaces the earlier record, so the list shows the
        // latest request as it stood on arrival.
        received.assign(values, values + count);
        // An unusual answer on purpose: a proxy that returned its own OK would be noticed.
        return vexal::VOKA_STATUS_IllegalArgument;
    }
    R VOKAGetCacheInfo(uint32_t, vexal::VOKACacheInfo_t*) override { return vexal::VOKA_STATUS_OK; }
};

// Hides "hidden1" and "hidden2", restricts "c" to 0..20.
class Filter : public ParameterFilter
{
public:
    explicit Filter(bool withEntries)
    {
        if (!withEntries)
            return;
        // Entries are keyed by the child's parameter name. The ids of the two hidden entries
        // differ from the child's in the top hex digit, 9 and 5 in place of 1, while the entry for
        // "c" keeps the child's id and stays listed.
        findOrAddOverride(overrides, "hidden1") =
            VOKAParameterInfo_t(0x90000001, "", vexal::VOKA_PARAM_INT, "", 0, 0, 0, 0, "");
        findOrAddOverride(overrides, "hidden2") =
            VOKAParameterInfo_t(0x50000003, "", vexal::VOKA_PARAM_INT, "", 0, 0, 0, 0, "");
        // The entry's own name is empty, yet the listing still shows "c"; the description and
        // maximum do come from the entry.
        findOrAddOverride(overrides, "c") =
            VOKAParameterInfo_t(0x10000004, "", vexal::VOKA_PARAM_INT, "composition", 0, 0, 20, 3, "");
    }
};

// Both expected lists must have the same length, since one loop indexes them together.
struct GetCase
{
    char const* name;
    bool hasFilter;
    bool filterHasEntries;
    vexal::VOKAReturn_t childResult;
    std::vector<std::string> expectedNames;  // the first count slots
    std::vector<std::string> expectedDescriptions;
};

class ParameterProxyGet : public ::testing::TestWithParam<GetCase>
{};

TEST_P(ParameterProxyGet, ListsWhatTheFilterShows)
{
    GetCase const& row = GetParam();
    Child child;
    child.getResult = row.childResult;
    Filter const filter(row.filterHasEntries);
    VOKAParameterProxy proxy(&child, row.hasFilter ? &filter : nullptr);
    // Six slots for five parameters, so the child's list ends before the array does.
    VOKAParameterInfo_t infos[6];
    // No case expects 77, so the proxy has to write the count itself, also when the child fails.
    uint32_t count = 77;
    EXPECT_EQ(row.childResult, proxy.VOKAGetParameters(0, 6, &count, infos));
    // Must be an ASSERT: the loop below uses count to index the expected lists and would run past
    // their end on a mismatch.
    ASSERT_EQ(row.expectedNames.size(), count);
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row.expectedNames[i], infos[i].name);
        EXPECT_EQ(row.expectedDescriptions[i], infos[i].description);
    }
}

// The last argument turns each row's name into the test's suffix, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Filters, ParameterProxyGet,
                         ::testing::Values(GetCase{"HidesTwoOfFive",
                                                   true,
                                                   true,
                                                   vexal::VOKA_STATUS_OK,
                                                   {"a", "b", "c"},
                                                   {"child", "child", "composition"}},
                                           GetCase{"EmptyFilterLeavesTheList",
                                                   true,
                                                   false,
                                                   vexal::VOKA_STATUS_OK,
                                                   {"a", "hidden1", "b", "hidden2", "c"},
                                                   {"child", "child", "child", "child", "child"}},
                                           GetCase{"NoFilterLeavesTheList",
                                                   false,
                                                   false,
                                                   vexal::VOKA_STATUS_OK,
                                                   {"a", "hidden1", "b", "hidden2", "c"},
                                                   {"child", "child", "child", "child", "child"}},
                                           // A failing child's answer is returned as it is, unfiltered.
                                           GetCase{"ChildErrorUnfiltered",
                                                   true,
                                                   true,
                                                   vexal::VOKA_STATUS_TargetBusy,
                                                   {"a", "hidden1", "b", "hidden2", "c"},
                                                   {"child", "child", "child", "child", "child"}}),
                         [](::testing::TestParamInfo<GetCase> const& param) { return std::string(param.param.name); });

TEST(ParameterProxy, FilteredListKeepsChildIdsAndLeavesLaterSlots)
{
    Child child;
    Filter const filter(true);
    VOKAParameterProxy proxy(&child, &filter);
    VOKAParameterInfo_t infos[5];
    uint32_t count = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, proxy.VOKAGetParameters(0, 5, &count, infos));
    ASSERT_EQ(3u, count);
    // Ids follow the parameter and not the slot: after "hidden1" is dropped, "b" moves to slot 1
    // but keeps 0x10000002. A caller must therefore use the id it was given and not compute one
    // from the position.
    EXPECT_EQ(0x10000000u, infos[0].id);
    EXPECT_EQ(0x10000002u, infos[1].id);
    EXPECT_EQ(0x10000004u, infos[2].id);
    // The child reported 99; the override's maximum replaces it.
    EXPECT_EQ(20, infos[2].maxValue);
    // Slots behind the count keep what the child wrote.
    EXPECT_STREQ("hidden2", infos[3].name);
    // "c" now appears twice, moved to slot 2 and still in slot 4 where the child wrote it. Only
    // the first count slots are the answer.
    EXPECT_STREQ("c", infos[4].name);
}

TEST(ParameterProxy, SetClampsIntegersInTheCallersArrayAndForwards)
{
    Child child;
    Filter const filter(true);
    VOKAParameterProxy proxy(&child, &filter);
    // All four values are 50, so type and id alone decide the outcome. Clamping needs an integer
    // value whose id has an override, which holds for the first row: 50 becomes 20.
    VOKAParameterValue_t values[] = {
        VOKAParameterValue_t(0x10000004, vexal::VOKA_PARAM_INT, 50, ""),       // above maximum
        VOKAParameterValue_t(0x10000004, vexal::VOKA_PARAM_STRING, 50, "50"),  // text passes
        VOKAParameterValue_t(0x10000004, vexal::VOKA_PARAM_BOOL, 50, ""),      // bool passes
        VOKAParameterValue_t(0x10000000, vexal::VOKA_PARAM_INT, 50, ""),       // no override
    };
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, proxy.VOKASetParameters(4, values, nullptr));
    ASSERT_EQ(4u, child.received.size());
    int64_t const expected[] = {20, 50, 50, 50};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i], child.received[i].intValue);
        // The caller's array is changed too, so a caller that needs its original values must keep
        // a copy.
        EXPECT_EQ(expected[i], values[i].intValue);
    }
    EXPECT_STREQ("50", child.received[1].stringValue);

    VOKAParameterProxy unfiltered(&child, nullptr);
    // The filtered call left 20 here, so the value is set back to 50 to show that a proxy without
    // a filter does not clamp.
    values[0].intValue = 50;
    unfiltered.VOKASetParameters(1, values, nullptr);
    EXPECT_EQ(50, child.received[0].intValue);
}

TEST(ParameterProxy, CacheInfoIsNotForwarded)
{
    Child child;
    VOKAParameterProxy proxy(&child, nullptr);
    vexal::VOKACacheInfo_t cache{};
    // The child would answer OK, so this status can only come from the proxy itself.
    EXPECT_EQ(vexal::VOKA_STATUS_CmdNotSupported, proxy.VOKAGetCacheInfo(0, &cache));
}

}  // namespace test_voka_parameter_proxy_detail
