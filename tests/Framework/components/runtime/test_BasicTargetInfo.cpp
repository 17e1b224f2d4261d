#include "Framework/components/runtime/BasicTargetInfo.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace test_basic_target_info_detail {

// The description of a small memory-like component, counting its describe runs.
class WarningMemoryInfo : public BasicTargetInfo
{
public:
    int describeRuns = 0;

protected:
    void describe() override
    {
        ++describeRuns;
        setTargetInfo("WarningMemory", "Warns on access", nullptr);
        addIntParameter("diagnostics", 0, 4, 2, false, "Diagnostic level");
        addStringParameter("label", "none", true, "Label text");
        addBoolParameter("enabled", true, false, "Enable warnings");
    }
};

struct ParameterCase
{
    char const* name;
    vexal::VOKAParamType_t type;
    int64_t minValue;
    int64_t maxValue;
    int64_t defaultValue;
    char const* defaultString;
    uint32_t isRunTime;
};

TEST(BasicTargetInfo, ParametersAreNumberedInDeclarationOrderWithABlankEnd)
{
    WarningMemoryInfo info;
    vexal::VOKAParameterInfo_t const* infos = info.getParameterInfos();
    ParameterCase const expected[] = {
        {"diagnostics", vexal::VOKA_PARAM_INT, 0, 4, 2, "", 0},
        {"label", vexal::VOKA_PARAM_STRING, 0, 0, 0, "none", 1},
        {"enabled", vexal::VOKA_PARAM_BOOL, 0, 1, 1, "", 0},
    };
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(i, infos[i].id);
        EXPECT_STREQ(expected[i].name, infos[i].name);
        EXPECT_EQ(expected[i].type, infos[i].dataType);
        EXPECT_EQ(expected[i].minValue, infos[i].minValue);
        EXPECT_EQ(expected[i].maxValue, infos[i].maxValue);
        EXPECT_EQ(expected[i].defaultValue, infos[i].defaultValue);
        EXPECT_STREQ(expected[i].defaultString, infos[i].defaultString);
        EXPECT_EQ(expected[i].isRunTime, infos[i].isRunTime);
    }
    EXPECT_EQ(0u, infos[3].id);
    EXPECT_STREQ("", infos[3].name);
    EXPECT_EQ(vexal::VOKA_PARAM_INVALID, infos[3].dataType);
    EXPECT_EQ(0, infos[3].maxValue);
}

TEST(BasicTargetInfo, EntryCarriesTheRecordAndIsBuiltOnce)
{
    WarningMemoryInfo info;
    zg::TargetInfoEntry const& entry = info.getTargetInfoEntry();
    ASSERT_NE(nullptr, entry.targetInfo);
    EXPECT_STREQ("WarningMemory", entry.targetInfo->targetName);
    EXPECT_STREQ("", entry.targetInfo->instanceName);
    EXPECT_STREQ("11.23.25", entry.targetInfo->version);
    EXPECT_STREQ("Warns on access", entry.targetInfo->description);
    EXPECT_STREQ("Peripheral", entry.targetInfo->componentType);
    EXPECT_EQ(3u, entry.targetInfo->numberOfParameters);
    EXPECT_EQ(0u, entry.targetInfo->executesSoftware);
    EXPECT_EQ(3u, entry.parameterCount);
    EXPECT_EQ("", entry.instancePath);
    EXPECT_EQ(info.getParameterInfos(), entry.parameterInfos);
    EXPECT_EQ(&entry, &info.getTargetInfoEntry());
    EXPECT_EQ(1, info.describeRuns);
}

TEST(BasicTargetInfo, LongNamesAreCutTo1023Characters)
{
    class LongNameInfo : public BasicTargetInfo
    {
    protected:
        void describe() override
        {
            std::string const longName(1500, 'p');
            setTargetInfo("T", "", "inst");
            addIntParameter(longName.c_str(), 0, 1, 0, false, longName.c_str());
        }
    } info;
    vexal::VOKAParameterInfo_t const* infos = info.getParameterInfos();
    EXPECT_EQ(std::string(1023, 'p'), infos[0].name);
    EXPECT_EQ(std::string(1023, 'p'), infos[0].description);
    EXPECT_EQ("inst", info.getTargetInfoEntry().instancePath);
}

// A system IP block: its own version and classification texts, parameter ids
// from 1, and a text parameter holding one number per sub-unit whose range and
// default apply to each number.
TEST(BasicTargetInfo, VersionClassificationFirstIdAndRangedTextParameters)
{
    class SystemIPInfo : public BasicTargetInfo
    {
    protected:
        void describe() override
        {
            setTargetInfo("Block", "A block", nullptr);
            setClassification("SystemIP");
            setVersion("unreleased");
            setFirstParameterId(1);
            addIntParameter("LEVEL", 0, 2, 1, false, "Level");
            addStringParameter("PER_UNIT", 5, 64, 12, "0x0C,0x0C", false, "One value per unit");
        }
    } info;
    zg::TargetInfoEntry const& entry = info.getTargetInfoEntry();
    EXPECT_STREQ("unreleased", entry.targetInfo->version);
    EXPECT_STREQ("SystemIP", entry.targetInfo->componentType);
    vexal::VOKAParameterInfo_t const* infos = info.getParameterInfos();
    EXPECT_EQ(1u, infos[0].id);
    EXPECT_EQ(2u, infos[1].id);
    EXPECT_EQ(vexal::VOKA_PARAM_STRING, infos[1].dataType);
    EXPECT_EQ(5, infos[1].minValue);
    EXPECT_EQ(64, infos[1].maxValue);
    EXPECT_EQ(12, infos[1].defaultValue);
    EXPECT_STREQ("0x0C,0x0C", infos[1].defaultString);
    EXPECT_EQ(0u, infos[2].id);
}

}  // namespace test_basic_target_info_detail
