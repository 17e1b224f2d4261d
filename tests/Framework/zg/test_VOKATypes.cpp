#include "Framework/zg/VOKATypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// True when bytes [from, 1024) of a text field are all zero.
bool zeroFrom(const char *field, size_t from) {
    for (size_t i = from; i < vexal::VOKA_TEXT_SIZE; ++i)
        if (field[i] != '\0')
            return false;
    return true;
}

TEST(VOKATextRule, CopiesAtMost1023CharactersAndZeroFills) {
    struct Case {
        size_t length;
        size_t kept;
    };
    const Case cases[] = {{1022, 1022}, {1023, 1023}, {1024, 1023}, {2000, 1023}, {10, 10}, {0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        std::string source(c.length, 'n');
        vexal::VOKAParameterInfo_t info(7, source.c_str(), vexal::VOKA_PARAM_INT, "", 0, 0, 0, 0, "");
        EXPECT_EQ(std::string(c.kept, 'n'), std::string(info.name, strnlen(info.name, sizeof(info.name))));
        EXPECT_TRUE(zeroFrom(info.name, c.kept));
        EXPECT_EQ(7u, info.id);
        EXPECT_EQ(vexal::VOKA_PARAM_INT, info.dataType);
    }
}

TEST(VOKATextRule, NullSourceClearsOnlyTheFirstByte) {
    // Construct over storage filled with a pattern to see which bytes are written.
    alignas(vexal::VOKAParameterValue_t) unsigned char storage[sizeof(vexal::VOKAParameterValue_t)];
    std::memset(storage, 0xAB, sizeof(storage));
    auto *value = new (storage) vexal::VOKAParameterValue_t(3, vexal::VOKA_PARAM_STRING, 0, nullptr);
    EXPECT_EQ('\0', value->stringValue[0]);
    for (size_t i = 1; i < vexal::VOKA_TEXT_SIZE; ++i)
        ASSERT_EQ(static_cast<char>(0xAB), value->stringValue[i]) << "byte " << i;
    value->~VOKAParameterValue_t();
}

TEST(VOKATextRule, OverwritesEarlierContentOfEveryField) {
    alignas(vexal::VOKATargetInfo_t) unsigned char storage[sizeof(vexal::VOKATargetInfo_t)];
    std::memset(storage, 0xCD, sizeof(storage));
    auto *info = new (storage) vexal::VOKATargetInfo_t(1, "target", "inst", "1.0", "0123456789", "type", 2, true,
                                                       1, "sys", 4, "sysdesc", true);
    EXPECT_STREQ("0123456789", info->description);
    EXPECT_TRUE(zeroFrom(info->description, 10));
    EXPECT_TRUE(zeroFrom(info->systemDescription, 7));
    EXPECT_EQ(1, info->executesSoftware);
    EXPECT_EQ(1, info->canRunInBackground);
    info->~VOKATargetInfo_t();
}

TEST(VOKARecords, BlankValues) {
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

TEST(VOKARecords, ExtendedRegisterValidityFollowsTheNumber) {
    struct Case {
        uint32_t number;
        uint8_t valid;
    };
    const Case cases[] = {{0xFFFFFFFFu, 0}, {0, 1}, {17, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        vexal::VOKATargetFeatures_t f("t", "1", 0, false, false, 1, 6, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0, c.number, "",
                                      "", false);
        EXPECT_EQ(c.valid, f.nExtendedTargetFeaturesRegNumValid);
        EXPECT_EQ(c.number, f.nExtendedTargetFeaturesRegNum);
    }
}

TEST(VOKARecords, MemorySpaceConstructors) {
    vexal::VOKAMemSpaceInfo_t blank;
    EXPECT_EQ(0u, blank.canonicalMemoryNumber);
    EXPECT_EQ(-1, blank.dwarfMemSpaceId);
    vexal::VOKAMemSpaceInfo_t full("ram", "main memory", 3, 8, 0xFFFF, 1, 1, 0, 0, 0, 1, 0, 5);
    EXPECT_EQ(0u, full.canonicalMemoryNumber);
    EXPECT_EQ(5, full.dwarfMemSpaceId);
    EXPECT_STREQ("main memory", full.description);
    EXPECT_TRUE(zeroFrom(full.description, 11));
}

TEST(VOKARecords, AllocateArray) {
    std::unique_ptr<vexal::VOKAMemSpaceInfo_t[]> spaces(vexal::VOKAMemSpaceInfo_t::allocateArray(3));
    ASSERT_NE(nullptr, spaces);
    EXPECT_EQ(-1, spaces[2].dwarfMemSpaceId);
    EXPECT_EQ(nullptr, vexal::VOKAMemSpaceInfo_t::allocateArray(SIZE_MAX / 2));
    EXPECT_EQ(nullptr, vexal::VOKAMemSpaceInfo_t::allocateArray(SIZE_MAX / sizeof(vexal::VOKAMemSpaceInfo_t) + 1));
}

TEST(VOKARecords, StatusNames) {
    EXPECT_STREQ("OK", vexal::VOKAReturnName(vexal::VOKA_STATUS_OK));
    EXPECT_STREQ("IllegalArgument", vexal::VOKAReturnName(3));
    EXPECT_STREQ("PermissionDenied", vexal::VOKAReturnName(11));
    EXPECT_STREQ("(unknown)", vexal::VOKAReturnName(12));
}

}  // namespace
