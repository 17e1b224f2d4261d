/*
 * Checks how a VOKAMarshaller turns call and callback numbers into names, with numbers in gaps and
 * just past a range among the cases, and how its text limit moves with the version set on it. Both
 * tests need only a marshaller, with no buffer or channel.
 */
#include "debug/voka_server/VOKAMarshaller.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(VOKAMarshallerNames, CallAndCallbackNames)
{
    struct Case
    {
        uint32_t kind;
        uint32_t number;
        char const* name;
    } const cases[] = {
        {0, 0, "TROX_XFACE_ADDREF"},
        {0, 37, "TROX_PROFILE_GETTRACE"},
        {0, 38, "Unknown Call"},
        {0, 50, "Unknown Call"},
        {0, 101, "Unknown Call"},
        {0, 129, "TROX_GET_DISASSEMBLER"},
        {0, 137, "Unknown Call"},
        {0, 171, "VOKASimulationFactory_Instantiate"},
        {0, 172, "Unknown Call"},
        {1, 5, "VOKA_CB_ModeChange"},
        {2, 15, "VOKA_CB_ProfileRegisterHazard"},
        {1, 16, "Unknown Call"},
        {3, 0, "Unknown Call Type"},
    };
    vexal::VOKAMarshaller marshaller;
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.number));
        EXPECT_STREQ(c.name, marshaller.callName(c.kind, c.number));
    }
    // The leading pair 3, 9 is skipped, so the name comes from the 1 and 5 behind it.
    uint32_t const prefixed[4] = {3, 9, 1, 5};
    EXPECT_STREQ("VOKA_CB_ModeChange", marshaller.messageName(prefixed));
    uint32_t const plain[4] = {0, 2, 3, 0};
    EXPECT_STREQ("TROX_XFACE_GETFEATURES", marshaller.messageName(plain));
}

TEST(VOKAMarshallerNames, TextLimitFollowsVersion)
{
    vexal::VOKAMarshaller marshaller;
    EXPECT_EQ(64u, marshaller.textLimit());
    // The last row drops back below 0x70000, so the limit has to fall again as well as rise.
    for (auto [version, limit] : {std::pair{0x6FFFFu, 64u}, {0x70000u, 1024u}, {0x20001u, 64u}}) {
        marshaller.setVersion(version);
        EXPECT_EQ(limit, marshaller.textLimit()) << std::hex << version;
    }
}

}  // namespace
