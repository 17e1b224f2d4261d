#include "Framework/components/ParameterFilter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_parameter_filter_detail {

using vexal::VOKAParameterInfo_t;

// The filter of a composition that hides "secret" (both hidden id forms),
// restricts "rate" to 5..10 with another description, gives "mode" a text
// default, "flag" a bool default and "wide" an empty range.
class TestFilter : public ParameterFilter
{
public:
    TestFilter()
    {
        findOrAddOverride(overrides, "secret") =
            VOKAParameterInfo_t(0x9000000F, "", vexal::VOKA_PARAM_INT, "", 0, 0, 0, 0, "");
        findOrAddOverride(overrides, "cpu0.secret2") =
            VOKAParameterInfo_t(0x5000000E, "", vexal::VOKA_PARAM_INT, "", 0, 0, 0, 0, "");
        findOrAddOverride(overrides, "rate") = VOKAParameterInfo_t(0x10000003, "ignored", vexal::VOKA_PARAM_INT,
                                                                   "Rate as the composition sees it", 1, 5, 10, 7, "");
        findOrAddOverride(overrides, "cpu0.rate") =
            VOKAParameterInfo_t(0x10000013, "", vexal::VOKA_PARAM_INT, "Prefixed rate", 0, 0, 3, 1, "");
        findOrAddOverride(overrides, "mode") =
            VOKAParameterInfo_t(0x10000004, "", vexal::VOKA_PARAM_STRING, "", 0, 0, 0, 0, "fast");
        findOrAddOverride(overrides, "flag") =
            VOKAParameterInfo_t(0x10000005, "", vexal::VOKA_PARAM_BOOL, "", 0, 0, 1, 1, "");
        findOrAddOverride(overrides, "wide") =
            VOKAParameterInfo_t(0x10000006, "", vexal::VOKA_PARAM_INT, "", 0, 0, -1, 0, "");
    }
};

VOKAParameterInfo_t info(uint32_t id, char const* name)
{
    return VOKAParameterInfo_t(id, name, vexal::VOKA_PARAM_INT, "child's own", 0, 0, 100, 50, "");
}

struct FilterInfosCase
{
    char const* name;
    char const* prefix;
    std::vector<std::string> expectedNames;
    std::vector<std::string> expectedDescriptions;
};

class ParameterFilterInfos : public ::testing::TestWithParam<FilterInfosCase>
{};

TEST_P(ParameterFilterInfos, HidesReplacesAndKeepsInOrder)
{
    TestFilter const filter;
    VOKAParameterInfo_t const infos[] = {info(0x10000001, "secret"), info(0x10000003, "rate"),
                                         info(0x10000002, "other"), info(0x1000000E, "secret2")};
    std::vector<VOKAParameterInfo_t> out;
    filter.filterParameterInfos(infos, 4, GetParam().prefix, out);
    ASSERT_EQ(GetParam().expectedNames.size(), out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetParam().expectedNames[i], out[i].name);
        EXPECT_EQ(GetParam().expectedDescriptions[i], out[i].description);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, ParameterFilterInfos,
    ::testing::Values(FilterInfosCase{"Unprefixed",
                                      "",
                                      {"rate", "other", "secret2"},
                                      {"Rate as the composition sees it", "child's own", "child's own"}},
                      FilterInfosCase{"Prefixed",
                                      "cpu0",
                                      {"secret", "rate", "other"},
                                      {"child's own", "Prefixed rate", "child's own"}},
                      FilterInfosCase{"OtherPrefix",
                                      "cpu1",
                                      {"secret", "rate", "other", "secret2"},
                                      {"child's own", "child's own", "child's own", "child's own"}}),
    [](::testing::TestParamInfo<FilterInfosCase> const& param) { return std::string(param.param.name); });

TEST(ParameterFilter, VisibleOverrideKeepsTheRecordsIdAndName)
{
    TestFilter const filter;
    VOKAParameterInfo_t const infos[] = {info(0x10000042, "rate")};
    std::vector<VOKAParameterInfo_t> out;
    filter.filterParameterInfos(infos, 1, "", out);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(0x10000042u, out[0].id);
    EXPECT_STREQ("rate", out[0].name);
    EXPECT_EQ(5, out[0].minValue);
    EXPECT_EQ(10, out[0].maxValue);
    EXPECT_EQ(7, out[0].defaultValue);
    EXPECT_EQ(1u, out[0].isRunTime);
}

TEST(ParameterFilter, NameOfAFullFieldIsCutTo1023Characters)
{
    std::string const longName(1024, 'n');
    class LongFilter : public ParameterFilter
    {
    public:
        explicit LongFilter(std::string const& name)
        {
            findOrAddOverride(overrides, name) =
                VOKAParameterInfo_t(0x10000001, "", vexal::VOKA_PARAM_INT, "", 0, 0, 1, 0, "");
        }
    } const filter(longName);
    VOKAParameterInfo_t record = info(1, "");
    std::memset(record.name, 'n', sizeof(record.name));  // no terminator
    std::vector<VOKAParameterInfo_t> out;
    filter.filterParameterInfos(&record, 1, "", out);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(std::string(1023, 'n'), out[0].name);
    EXPECT_EQ('\0', out[0].name[1023]);
}

struct ClampValueCase
{
    char const* name;
    uint32_t id;
    vexal::VOKAParamType_t type;
    int64_t value;
    int64_t expected;
};

ClampValueCase const kClampValueCases[] = {
    {"AboveMaximum", 0x10000003, vexal::VOKA_PARAM_INT, 11, 10},
    {"BelowMinimum", 0x10000003, vexal::VOKA_PARAM_INT, -3, 5},
    {"InRange", 0x10000003, vexal::VOKA_PARAM_INT, 6, 6},
    {"EmptyRangeUnchanged", 0x10000006, vexal::VOKA_PARAM_INT, 99, 99},
    {"BoolUnchanged", 0x10000003, vexal::VOKA_PARAM_BOOL, 11, 11},
    {"StringUnchanged", 0x10000003, vexal::VOKA_PARAM_STRING, 11, 11},
    {"NoOverrideUnchanged", 0x10000077, vexal::VOKA_PARAM_INT, 11, 11},
    {"PrefixedOverrideHasItsOwnId", 0x10000013, vexal::VOKA_PARAM_INT, 7, 3},
    // Hidden overrides match on the id with bits 30 and 31 cleared.
    {"HiddenOverrideClampsItsId", 0x1000000F, vexal::VOKA_PARAM_INT, 5, 0},
};

// Every override whose id matches clamps, in name order, with no early stop.
TEST(ParameterFilter, ClampValueAppliesEveryMatchingOverride)
{
    class TwoRanges : public ParameterFilter
    {
    public:
        TwoRanges()
        {
            findOrAddOverride(overrides, "a") =
                VOKAParameterInfo_t(0x10000001, "", vexal::VOKA_PARAM_INT, "", 0, 0, 3, 0, "");
            findOrAddOverride(overrides, "b") =
                VOKAParameterInfo_t(0x90000001, "", vexal::VOKA_PARAM_INT, "", 0, 5, 10, 0, "");
        }
    } const filter;
    vexal::VOKAParameterValue_t value(0x10000001, vexal::VOKA_PARAM_INT, 11, "");
    filter.clampValue(value);
    EXPECT_EQ(5, value.intValue);
}

TEST(ParameterFilter, ClampValue)
{
    TestFilter const filter;
    for (auto const& row : kClampValueCases) {
        SCOPED_TRACE(row.name);
        vexal::VOKAParameterValue_t value(row.id, row.type, row.value, "");
        filter.clampValue(value);
        EXPECT_EQ(row.expected, value.intValue);
    }
}

struct ParamsCase
{
    char const* name;
    char const* key;
    char const* before;    // null: absent
    char const* expected;  // null: still absent
};

ParamsCase const kClampParameterCases[] = {
    {"AbsentGetsTheMinimum", "rate", nullptr, "5"},        {"AboveMaximum", "rate", "0x20", "10"},
    {"TrueReadsAsOneThenClamps", "rate", "true", "5"},     {"InRangeRewrittenInDecimal", "rate", "0x7", "7"},
    {"EmptyRangeRewrittenUnclamped", "wide", "012", "10"}, {"TextOverrideUntouched", "mode", "slow", "slow"},
    {"UnknownUntouched", "unknown", nullptr, nullptr},
};

ParamsCase const kApplyDefaultCases[] = {
    {"TextDefault", "mode", nullptr, "fast"},
    {"BoolDefault", "flag", nullptr, "1"},
    {"IntDefaultReplaces", "rate", "9", "7"},
    {"UnknownUntouched", "unknown", "x", "x"},
};

void runParamsCases(ParamsCase const* rows, std::size_t count,
                    void (ParameterFilter::*operation)(zg::Params::Entry, std::string const&) const)
{
    TestFilter const filter;
    for (std::size_t i = 0; i < count; ++i) {
        ParamsCase const& row = rows[i];
        SCOPED_TRACE(row.name);
        zg::Params params;
        if (row.before)
            params[row.key] = row.before;
        (filter.*operation)(zg::Params::Entry(params, row.key), row.key);
        auto const found = params.find(row.key);
        if (row.expected == nullptr) {
            EXPECT_EQ(params.end(), found);
        } else {
            ASSERT_NE(params.end(), found);
            EXPECT_EQ(row.expected, found->second);
        }
    }
}

TEST(ParameterFilter, ClampParameter)
{
    runParamsCases(kClampParameterCases, std::size(kClampParameterCases), &ParameterFilter::clampParameter);
}

TEST(ParameterFilter, ApplyDefault)
{
    runParamsCases(kApplyDefaultCases, std::size(kApplyDefaultCases), &ParameterFilter::applyDefault);
}

}  // namespace test_parameter_filter_detail
