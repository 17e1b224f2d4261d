#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// True when bytes [from, 1024) of a text field are all zero.
bool zeroFrom(char const* field, size_t from)
{
    for (size_t i = from; i < vexal::VOKA_TEXT_SIZE; ++i)
        if (field[i] != '\0')
            return false;
    return true;
}

TEST(VOKATextRule, CopiesAtMost1023CharactersAndZeroFills)
{
    struct Case
    {
        size_t length;
        size_t kept;
    };
    const Case cases[] = {{1022, 1022}, {1023, 1023}, {1024, 1023}, {2000, 1023}, {10, 10}, {0, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.length);
        std::string source(c.length, 'n');
        vexal::VOKAParameterInfo_t info(7, source.c_str(), vexal::VOKA_PARAM_INT, "", 0, 0, 0, 0, "");
        EXPECT_EQ(std::string(c.kept, 'n'), std::string(info.name, strnlen(info.name, sizeof(info.name))));
        EXPECT_TRUE(zeroFrom(info.name, c.kept));
        EXPECT_EQ(7u, info.id);
        EXPECT_EQ(vexal::VOKA_PARAM_INT, info.dataType);
    }
}

TEST(VOKATextRule, NullSourceClearsOnlyTheFirstByte)
{
    // Construct over storage filled with a pattern to see which bytes are written.
    alignas(vexal::VOKAParameterValue_t) unsigned char storage[sizeof(vexal::VOKAParameterValue_t)];
    std::memset(storage, 0xAB, sizeof(storage));
    auto* value = new (storage) vexal::VOKAParameterValue_t(3, vexal::VOKA_PARAM_STRING, 0, nullptr);
    EXPECT_EQ('\0', value->stringValue[0]);
    for (size_t i = 1; i < vexal::VOKA_TEXT_SIZE; ++i)
        ASSERT_EQ(static_cast<char>(0xAB), value->stringValue[i]) << "byte " << i;
    value->~VOKAParameterValue_t();
}

TEST(VOKATextRule, OverwritesEarlierContentOfEveryField)
{
    alignas(vexal::VOKATargetInfo_t) unsigned char storage[sizeof(vexal::VOKATargetInfo_t)];
    std::memset(storage, 0xCD, sizeof(storage));
    auto* info = new (storage) vexal::VOKATargetInfo_t(1, "target", "inst", "1.0", "0123456789", "type", 2, true, 1,
                                                       "sys", 4, "sysdesc", true);
    EXPECT_STREQ("0123456789", info->description);
    EXPECT_TRUE(zeroFrom(info->description, 10));
    EXPECT_TRUE(zeroFrom(info->systemDescription, 7));
    EXPECT_EQ(1, info->executesSoftware);
    EXPECT_EQ(1, info->canRunInBackground);
    info->~VOKATargetInfo_t();
}

TEST(VOKARecords, BlankValues)
{
    vexal::VOKAParameterValue_t value;
    EXPECT_EQ(0xFFFFFFFFu, value.parameterID);
    EXPECT_EQ(vexal::VOKA_PARAM_INVALID, value.dataType);
    EXPECT_TRUE(zeroFrom(value.stringValue, 0));

    vexal::VOKATargetFeatures_t features;
    EXPECT_EQ(0xFFFFFFFFu, features.nPCRegNum);
    EXPECT_EQ(0xFFFFFFFFu, features.nExtendedTargetFeaturesRegNum);
    EXPECT_EQ(0, features.nExtendedTargetFeaturesRegNumValid);
    EXPECT_TRUE(zeroFrom(features.canonicalMemoryDescription, 0));

    vexal::VOKARegInfo_t reg;
    EXPECT_EQ(-1, reg.dwarfIndex);
    EXPECT_EQ(nullptr, reg.symbols.symbols);
    EXPECT_TRUE(zeroFrom(reg.fpFormat, 0));

    vexal::VOKARegGroup_t group;
    EXPECT_EQ(0, group.isPseudo);
    EXPECT_TRUE(zeroFrom(group.name, 0));
}

TEST(VOKARecords, ExtendedRegisterValidityFollowsTheNumber)
{
    struct Case
    {
        uint32_t number;
        uint8_t valid;
    };
    const Case cases[] = {{0xFFFFFFFFu, 0}, {0, 1}, {17, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.number);
        vexal::VOKATargetFeatures_t f("t", "1", 0, false, false, 1, 6, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0, c.number, "", "",
                                      false);
        EXPECT_EQ(c.valid, f.nExtendedTargetFeaturesRegNumValid);
        EXPECT_EQ(c.number, f.nExtendedTargetFeaturesRegNum);
    }
}

TEST(VOKARecords, MemorySpaceConstructors)
{
    vexal::VOKAMemSpaceInfo_t blank;
    EXPECT_EQ(0u, blank.canonicalMemoryNumber);
    EXPECT_EQ(-1, blank.dwarfMemSpaceId);
    vexal::VOKAMemSpaceInfo_t full("ram", "main memory", 3, 8, 0xFFFF, 1, 1, 0, 0, 0, 1, 0, 5);
    EXPECT_EQ(0u, full.canonicalMemoryNumber);
    EXPECT_EQ(5, full.dwarfMemSpaceId);
    EXPECT_STREQ("main memory", full.description);
    EXPECT_TRUE(zeroFrom(full.description, 11));
}

TEST(VOKARecords, AllocateArray)
{
    std::unique_ptr<vexal::VOKAMemSpaceInfo_t[]> spaces(vexal::VOKAMemSpaceInfo_t::allocateArray(3));
    ASSERT_NE(nullptr, spaces);
    EXPECT_EQ(-1, spaces[2].dwarfMemSpaceId);
    EXPECT_EQ(nullptr, vexal::VOKAMemSpaceInfo_t::allocateArray(SIZE_MAX / 2));
    EXPECT_EQ(nullptr, vexal::VOKAMemSpaceInfo_t::allocateArray(SIZE_MAX / sizeof(vexal::VOKAMemSpaceInfo_t) + 1));
}

TEST(VOKARecords, StatusNames)
{
    EXPECT_STREQ("OK", vexal::VOKAReturnName(vexal::VOKA_STATUS_OK));
    EXPECT_STREQ("IllegalArgument", vexal::VOKAReturnName(3));
    EXPECT_STREQ("PermissionDenied", vexal::VOKAReturnName(11));
    EXPECT_STREQ("(unknown)", vexal::VOKAReturnName(12));
}

// The records cross library and process boundaries by their binary layout:
// every field at its natural alignment, texts of 1,024 bytes, flags of one
// byte. A reordered field or a changed width moves an offset or the size.
struct FieldAt
{
    char const* field;
    size_t offset, expected;
};

struct RecordLayout
{
    char const* record;
    size_t size, expectedSize;
    std::vector<FieldAt> fields;
};

#define ZG_FIELD(record, field, expected)                                                                              \
    FieldAt                                                                                                            \
    {                                                                                                                  \
#field, offsetof(vexal::record, field), expected                                                               \
    }
#define ZG_RECORD(record, expectedSize, ...)                                                                           \
    RecordLayout                                                                                                       \
    {                                                                                                                  \
#record, sizeof(vexal::record), expectedSize,                                                                  \
        {                                                                                                              \
            __VA_ARGS__                                                                                                \
        }                                                                                                              \
    }

TEST(VOKARecords, LayoutsFollowTheFieldTables)
{
    const RecordLayout layouts[] = {
        ZG_RECORD(VOKAParameterInfo_t, 3112, ZG_FIELD(VOKAParameterInfo_t, name, 4),
                  ZG_FIELD(VOKAParameterInfo_t, dataType, 1028), ZG_FIELD(VOKAParameterInfo_t, description, 1032),
                  ZG_FIELD(VOKAParameterInfo_t, isRunTime, 2056), ZG_FIELD(VOKAParameterInfo_t, minValue, 2064),
                  ZG_FIELD(VOKAParameterInfo_t, maxValue, 2072), ZG_FIELD(VOKAParameterInfo_t, defaultValue, 2080),
                  ZG_FIELD(VOKAParameterInfo_t, defaultString, 2088)),
        ZG_RECORD(VOKAParameterValue_t, 1040, ZG_FIELD(VOKAParameterValue_t, dataType, 4),
                  ZG_FIELD(VOKAParameterValue_t, intValue, 8), ZG_FIELD(VOKAParameterValue_t, stringValue, 16)),
        ZG_RECORD(VOKATargetInfo_t, 7192, ZG_FIELD(VOKATargetInfo_t, targetName, 4),
                  ZG_FIELD(VOKATargetInfo_t, componentType, 4100), ZG_FIELD(VOKATargetInfo_t, numberOfParameters, 5124),
                  ZG_FIELD(VOKATargetInfo_t, executesSoftware, 5128), ZG_FIELD(VOKATargetInfo_t, isHardwareModel, 5132),
                  ZG_FIELD(VOKATargetInfo_t, systemName, 5136), ZG_FIELD(VOKATargetInfo_t, systemID, 6160),
                  ZG_FIELD(VOKATargetInfo_t, systemDescription, 6164),
                  ZG_FIELD(VOKATargetInfo_t, canRunInBackground, 7188)),
        ZG_RECORD(VOKATargetFeatures_t, 4152, ZG_FIELD(VOKATargetFeatures_t, targetVersion, 1024),
                  ZG_FIELD(VOKATargetFeatures_t, nrBreakpointsAvailable, 2048),
                  ZG_FIELD(VOKATargetFeatures_t, fProfilingAvailable, 2053),
                  ZG_FIELD(VOKATargetFeatures_t, nrResetLevels, 2056), ZG_FIELD(VOKATargetFeatures_t, nPCRegNum, 2080),
                  ZG_FIELD(VOKATargetFeatures_t, handledBreakpoints, 2084),
                  ZG_FIELD(VOKATargetFeatures_t, nrOfHWThreads, 2088),
                  ZG_FIELD(VOKATargetFeatures_t, nExtendedTargetFeaturesRegNumValid, 2092),
                  ZG_FIELD(VOKATargetFeatures_t, nExtendedTargetFeaturesRegNum, 2096),
                  ZG_FIELD(VOKATargetFeatures_t, canonicalMemoryDescription, 3124),
                  ZG_FIELD(VOKATargetFeatures_t, canCompleteMultipleInstructionsPerCycle, 4148)),
        ZG_RECORD(VOKARegGroup_t, 2060, ZG_FIELD(VOKARegGroup_t, numRegsInGroup, 1028),
                  ZG_FIELD(VOKARegGroup_t, description, 1032), ZG_FIELD(VOKARegGroup_t, isPseudo, 2056)),
        ZG_RECORD(VOKARegInfo_t, 3136, ZG_FIELD(VOKARegInfo_t, regNumber, 2048),
                  ZG_FIELD(VOKARegInfo_t, hasSideEffects, 2056), ZG_FIELD(VOKARegInfo_t, details, 2060),
                  ZG_FIELD(VOKARegInfo_t, display, 2068), ZG_FIELD(VOKARegInfo_t, symbols, 2072),
                  ZG_FIELD(VOKARegInfo_t, fpFormat, 2088), ZG_FIELD(VOKARegInfo_t, lsbOffset, 3112),
                  ZG_FIELD(VOKARegInfo_t, dwarfIndex, 3116), ZG_FIELD(VOKARegInfo_t, isPipeStageField, 3121),
                  ZG_FIELD(VOKARegInfo_t, threadID, 3124), ZG_FIELD(VOKARegInfo_t, canonicalRegisterNumber, 3132)),
        ZG_RECORD(VOKAMemSpaceInfo_t, 2104, ZG_FIELD(VOKAMemSpaceInfo_t, memSpaceId, 2048),
                  ZG_FIELD(VOKAMemSpaceInfo_t, maxAddress, 2056), ZG_FIELD(VOKAMemSpaceInfo_t, nrMemBlocks, 2064),
                  ZG_FIELD(VOKAMemSpaceInfo_t, minAddress, 2072), ZG_FIELD(VOKAMemSpaceInfo_t, isCache, 2084),
                  ZG_FIELD(VOKAMemSpaceInfo_t, endianness, 2088), ZG_FIELD(VOKAMemSpaceInfo_t, invariance, 2089),
                  ZG_FIELD(VOKAMemSpaceInfo_t, dwarfMemSpaceId, 2092),
                  ZG_FIELD(VOKAMemSpaceInfo_t, canonicalMemoryNumber, 2096)),
        ZG_RECORD(VOKAException_t, 1048, ZG_FIELD(VOKAException_t, name, 4), ZG_FIELD(VOKAException_t, vector, 1032)),
        ZG_RECORD(VOKAPipeStage_t, 1032, ZG_FIELD(VOKAPipeStage_t, contentInfoRegisterId, 1028)),
        ZG_RECORD(VOKAPipeStageField_t, 8, ZG_FIELD(VOKAPipeStageField_t, registerId, 4)),
        ZG_RECORD(VOKACacheInfo_t, 8, ZG_FIELD(VOKACacheInfo_t, cacheTagBits, 2),
                  ZG_FIELD(VOKACacheInfo_t, associativity, 4), ZG_FIELD(VOKACacheInfo_t, writeThrough, 6)),
    };
    for (RecordLayout const& layout : layouts) {
        SCOPED_TRACE(layout.record);
        EXPECT_EQ(layout.expectedSize, layout.size);
        for (FieldAt const& field : layout.fields)
            EXPECT_EQ(field.expected, field.offset) << field.field;
    }
}

#undef ZG_FIELD
#undef ZG_RECORD

}  // namespace
