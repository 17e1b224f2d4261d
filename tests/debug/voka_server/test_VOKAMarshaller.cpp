#include "debug/voka_server/VOKAMarshaller.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace vexal;

std::vector<uint8_t> hexBytes(char const* hex)
{
    std::vector<uint8_t> bytes;
    for (char const* at = hex; at[0] != 0 && at[1] != 0; at += 2) {
        if (*at == ' ') {
            --at;
            continue;
        }
        bytes.push_back(uint8_t(std::stoul(std::string(at, 2), nullptr, 16)));
    }
    return bytes;
}

template <typename Record>
std::vector<uint8_t> encode(uint32_t version, Record const& record)
{
    VOKAMarshaller marshaller;
    marshaller.setVersion(version);
    WireBytes out;
    WireWriter writer = marshaller.writer(out);
    marshaller.write(writer, record);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// A word is 4 bytes at exactly 0x20000 (losing the upper half), else 8.
TEST(VOKAMarshaller, AddressWidthByVersion)
{
    VOKALocation_t const location{3, 0x123456789ull};
    struct Case
    {
        uint32_t version;
        char const* bytes;
    } const cases[] = {
        {0x20000, "03000000 89674523"},
        {0x20001, "03000000 8967452301000000"},
        {0x60000, "03000000 8967452301000000"},
        {0x70000, "03000000 8967452301000000"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(hexBytes(c.bytes), encode(c.version, location));
    }
}

// A register name of 100 characters goes out as 63 and a 0 byte below 7.0
// and whole from 7.0.
TEST(VOKAMarshaller, LimitedTextFollowsVersion)
{
    VOKARegInfo_t info;
    std::memset(info.name, 'r', 100);
    info.name[100] = 0;
    for (auto [version, sent] : {std::pair{0x6FFFFu, size_t(63)}, {0x70000u, size_t(100)}}) {
        std::vector<uint8_t> const bytes = encode(version, info);
        ASSERT_GT(bytes.size(), sent);
        EXPECT_EQ(std::string(sent, 'r'), std::string(bytes.begin(), bytes.begin() + long(sent))) << version;
        EXPECT_EQ(0, bytes[sent]) << version;
    }
}

// The 32 bytes of 0xFF follow the two flags at exactly 0x20000 and 0x30000.
TEST(VOKAMarshaller, TargetFeaturesFiller)
{
    VOKATargetFeatures_t features;
    for (auto [version, filler] :
         {std::pair{0x20000u, true}, {0x20001u, false}, {0x30000u, true}, {0x30001u, false}, {0x40000u, false}}) {
        std::vector<uint8_t> const bytes = encode(version, features);
        // Two empty z-texts, u32, two u8, then the filler or the counts.
        size_t const at = 2 + 4 + 2;
        ASSERT_EQ(at + (filler ? 32 : 0) + 7 * 4, bytes.size()) << std::hex << version;
        if (filler) {
            EXPECT_EQ(std::vector<uint8_t>(32, 0xFF),
                      std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 32));
        }
    }
}

// A group description of exactly textLimit characters has no 0 byte after
// it; one shorter has.
TEST(VOKAMarshaller, GroupDescriptionFillingText)
{
    VOKARegGroup_t group;
    for (auto [length, zero] : {std::pair{size_t(64), false}, {size_t(63), true}}) {
        std::memset(group.description, 'd', length);
        group.description[length] = 0;
        std::vector<uint8_t> const bytes = encode(0x60000, group);
        // u32, empty name, u32, description, flag byte.
        EXPECT_EQ(4 + 1 + 4 + length + (zero ? 1 : 0) + 1, bytes.size()) << length;
    }
}

// Display 5 carries its symbols, display 4 its float format, others nothing.
TEST(VOKAMarshaller, RegisterDisplayExtras)
{
    char const* symbols[] = {"a", "bc", "d"};
    VOKARegInfo_t info;
    info.symbols = {3, symbols};
    std::strcpy(info.fpFormat, "ieee");
    struct Case
    {
        uint32_t display;
        char const* extra;
    } const cases[] = {{5, "03000000 6100 626300 6400"}, {4, "6965656500"}, {0, ""}, {6, ""}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.display);
        info.display = c.display;
        std::vector<uint8_t> const bytes = encode(0x20001, info);
        // Two empty texts, four u32, display, then the extras.
        std::vector<uint8_t> const extra(bytes.begin() + 2 + 16 + 4, bytes.end());
        EXPECT_EQ(hexBytes(c.extra), extra);
    }
}

// isCache is one byte up to 0x30000 and four above.
TEST(VOKAMarshaller, MemSpaceIsCacheWidth)
{
    VOKAMemSpaceInfo_t space;
    size_t const at30000 = encode(0x30000, space).size();
    size_t const at30001 = encode(0x30001, space).size();
    EXPECT_EQ(at30000 + 3, at30001);
}

// Parameter entries take no bytes below 0x60000, and a read leaves the
// record as prepared.
TEST(VOKAMarshaller, ParametersEmptyBelow0x60000)
{
    VOKAParameterInfo_t info;
    VOKAParameterValue_t value(7, VOKA_PARAM_INT, 5, "x");
    EXPECT_TRUE(encode(0x5FFFF, info).empty());
    EXPECT_TRUE(encode(0x5FFFF, value).empty());
    EXPECT_FALSE(encode(0x60000, value).empty());
    VOKAMarshaller marshaller;
    marshaller.setVersion(0x5FFFF);
    WireReader reader = marshaller.reader(nullptr, 0);
    EXPECT_TRUE(marshaller.read(reader, value));
    EXPECT_EQ(7u, value.parameterID);
}

TEST(VOKAMarshaller, SizedText)
{
    VOKAMarshaller marshaller;
    WireBytes out;
    WireWriter writer = marshaller.writer(out);
    writer.sizedText("abc");
    EXPECT_EQ(hexBytes("04000000 61626300"), std::vector<uint8_t>(out.begin(), out.end()));
    WireReader reader = marshaller.reader(out.data(), out.size());
    std::string text;
    EXPECT_TRUE(reader.sizedText(&text));
    EXPECT_EQ("abc", text);
}

// A body shorter than the record is reported, never read past: every cut of
// a full encoding fails, the whole one succeeds.
TEST(VOKAMarshaller, ShortBodyReported)
{
    VOKABptRequest_t request{};
    request.address.location.addr = 0x1000;
    std::strcpy(request.conditions, "x > 1");
    for (uint32_t version : {0x20000u, 0x20001u, 0x60000u, 0x70001u}) {
        SCOPED_TRACE(version);
        std::vector<uint8_t> const bytes = encode(version, request);
        VOKAMarshaller marshaller;
        marshaller.setVersion(version);
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            std::vector<uint8_t> const body(bytes.begin(), bytes.begin() + long(cut));
            WireReader reader = marshaller.reader(body.data(), body.size());
            VOKABptRequest_t read{};
            EXPECT_EQ(cut == bytes.size(), marshaller.read(reader, read)) << cut;
            if (cut == bytes.size()) {
                EXPECT_EQ(0x1000u, read.address.location.addr);
                EXPECT_STREQ("x > 1", read.conditions);
            }
        }
    }
}

}  // namespace
