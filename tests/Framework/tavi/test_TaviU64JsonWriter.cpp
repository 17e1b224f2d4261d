#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

using Words = std::vector<uint64_t>;

struct WriteCase
{
    char const* label;
    std::function<void(TaviU64JsonWriter&)> write;
    Words expected;
};

const WriteCase kWrites[] = {
    {"null", [](TaviU64JsonWriter& w) { w.writeNull(); }, {0xCD00000000000000ull}},
    {"true", [](TaviU64JsonWriter& w) { w.writeBool(true); }, {0xCF00000000000000ull}},
    {"false", [](TaviU64JsonWriter& w) { w.writeBool(false); }, {0xCE00000000000000ull}},
    {"u64 5", [](TaviU64JsonWriter& w) { w.writeU64(5); }, {5}},
    {"u64 2^60-1", [](TaviU64JsonWriter& w) { w.writeU64(0x0FFFFFFFFFFFFFFFull); }, {0x0FFFFFFFFFFFFFFFull}},
    {"u64 2^60",
     [](TaviU64JsonWriter& w) { w.writeU64(0x1000000000000000ull); },
     {0xC000000000000000ull, 0x1000000000000000ull}},
    {"u64 0xEFFF...",
     [](TaviU64JsonWriter& w) { w.writeU64(0xEFFFFFFFFFFFFFFFull); },
     {0xC000000000000000ull, 0xEFFFFFFFFFFFFFFFull}},
    {"u64 0xF000...", [](TaviU64JsonWriter& w) { w.writeU64(0xF000000000000000ull); }, {0xF000000000000000ull}},
    {"u64 max", [](TaviU64JsonWriter& w) { w.writeU64(~0ull); }, {0xFFFFFFFFFFFFFFFFull}},
    {"s64 5", [](TaviU64JsonWriter& w) { w.writeS64(5); }, {5}},
    {"s64 -1", [](TaviU64JsonWriter& w) { w.writeS64(-1); }, {0x1FFFFFFFFFFFFFFFull}},
    {"s64 -5", [](TaviU64JsonWriter& w) { w.writeS64(-5); }, {0x1FFFFFFFFFFFFFFBull}},
    {"s64 -2^60", [](TaviU64JsonWriter& w) { w.writeS64(-(int64_t(1) << 60)); }, {0x1000000000000000ull}},
    {"s64 -2^60-1",
     [](TaviU64JsonWriter& w) { w.writeS64(-(int64_t(1) << 60) - 1); },
     {0xC100000000000000ull, 0xEFFFFFFFFFFFFFFFull}},
    {"s64 -2^62",
     [](TaviU64JsonWriter& w) { w.writeS64(-(int64_t(1) << 62)); },
     {0xC100000000000000ull, 0xC000000000000000ull}},
    {"s64 2^60",
     [](TaviU64JsonWriter& w) { w.writeS64(int64_t(1) << 60); },
     {0xC100000000000000ull, 0x1000000000000000ull}},
    {"double 1.0", [](TaviU64JsonWriter& w) { w.writeDouble(1.0); }, {0xCA00000000000000ull, 0x3FF0000000000000ull}},
    {"empty string", [](TaviU64JsonWriter& w) { w.writeString(""); }, {0x2000000000000000ull}},
    {"instId", [](TaviU64JsonWriter& w) { w.writeString("instId"); }, {0x20644974736E6906ull}},
    {"abcdef", [](TaviU64JsonWriter& w) { w.writeCString("abcdef"); }, {0x2066656463626106ull}},
    {"abcdefg", [](TaviU64JsonWriter& w) { w.writeString("abcdefg"); }, {0x6766656463626107ull}},
    {"instName", [](TaviU64JsonWriter& w) { w.writeString("instName"); }, {0x6D614E74736E6908ull, 0x65}},
    {"7 ending in LF",
     [](TaviU64JsonWriter& w) { w.writeString("abcdef\n"); },
     {0xCC00000000000007ull, 0x000A666564636261ull}},
    {"7 ending in tab",
     [](TaviU64JsonWriter& w) { w.writeString("abcdef\t"); },
     {0xCC00000000000007ull, 0x0009666564636261ull}},
    {"7th above 0x7F",
     [](TaviU64JsonWriter& w) { w.writeString("abcdef\x80"); },
     {0xCC00000000000007ull, 0x0080666564636261ull}},
    {"key instName",
     [](TaviU64JsonWriter& w) { w.writeKey(TaviU64JsonKey("instName")); },
     {0x6D614E74736E6908ull, 0x65}},
    {"u64 array",
     [](TaviU64JsonWriter& w) {
         w.writeU64Array({7, 8});
     },
     {0x8000000000000002ull, 7, 8}},
    {"empty u64 array", [](TaviU64JsonWriter& w) { w.writeU64Array(Words()); }, {0x8000000000000000ull}},
    {"empty byte array",
     [](TaviU64JsonWriter& w) { w.writeByteArray(nullptr, 0); },
     {0xB000000000000005ull, 1, 0x20006138755F5F05ull, 0x8000000000000001ull, 0xCB00000000000000ull}},
    {"3 bytes by value",
     [](TaviU64JsonWriter& w) {
         const uint8_t b[] = {1, 2, 3};
         w.writeValue(TaviValue::makeByteArray(b, 3));
     },
     {0xB000000000000006ull, 1, 0x20006138755F5F05ull, 0x8000000000000002ull, 0xCB00000000000003ull, 0x030201}},
    {"s64 -5 by value", [](TaviU64JsonWriter& w) { w.writeValue(TaviValue::makeS64(-5)); }, {0x1FFFFFFFFFFFFFFBull}},
    {"string by value", [](TaviU64JsonWriter& w) { w.writeValue(TaviValue("instId")); }, {0x20644974736E6906ull}},
    {"object by value",
     [](TaviU64JsonWriter& w) {
         const uint64_t o[] = {0xB000000000000002ull, 0};
         w.writeValue(TaviValue::makeU64Json(TaviValue::Object, o, 2));
     },
     {0xB000000000000002ull, 0}},
    {"raw double",
     [](TaviU64JsonWriter& w) {
         const uint64_t v[] = {0xCA00000000000000ull, 0x4000000000000000ull, 99};
         w.writeRawValue(v);
     },
     {0xCA00000000000000ull, 0x4000000000000000ull}},
    {"empty object", [](TaviU64JsonWriter& w) { w.beginObject().endObject(); }, {0xB000000000000002ull, 0}},
    {"empty array by destruction",
     [](TaviU64JsonWriter& w) { TaviU64JsonScope s = w.beginArray(); },
     {0xA000000000000002ull, 0}},
    {"object with members",
     [](TaviU64JsonWriter& w) {
         TaviU64JsonScope o = w.beginObject();
         o.member(TaviU64JsonKey("a")).writeU64(1);
         o.addStringArrayMember(TaviU64JsonKey("b"), {"x"});
         o.endObject();
         o.endObject();  // a second close does nothing
     },
     {0xB000000000000008ull, 2, 0x2000000000006101ull, 1, 0x2000000000006201ull, 0xA000000000000003ull, 1,
      0x2000000000007801ull}},
    {"name/args list",
     [](TaviU64JsonWriter& w) {
         w.writeNameArgsList({{"f", {}}, {"g", {"1"}}});
     },
     {0xA00000000000000Eull, 2, 0xB000000000000004ull, 1, 0x200000656D616E04ull, 0x2000000000006601ull,
      0xB000000000000008ull, 2, 0x200000656D616E04ull, 0x2000000000006701ull, 0x2000007367726104ull,
      0xA000000000000003ull, 1, 0x2000000000003101ull}},
    {"name/value list",
     [](TaviU64JsonWriter& w) {
         w.writeNameValueList({{"p", TaviValue::makeBool(true)}});
     },
     {0xA000000000000008ull, 1, 0xB000000000000006ull, 2, 0x200000656D616E04ull, 0x2000000000007001ull,
      0x200065756C617605ull, 0xCF00000000000000ull}},
};

TEST(TaviU64JsonWriter, WritesTheWordForms)
{
    for (WriteCase const& c : kWrites) {
        SCOPED_TRACE(c.label);
        TaviU64JsonWriter w;
        c.write(w);
        EXPECT_EQ(c.expected, w.toVector());
    }
}

TEST(TaviU64JsonWriter, LongStringsAndPadding)
{
    TaviU64JsonWriter w;
    const std::string s256(256, 'x');
    w.writeString(s256);
    ASSERT_EQ(33u, w.size());
    EXPECT_EQ(0xCC00000000000100ull, w[0]);

    w.clear();
    const std::string s255(255, 'y');
    w.writeString(s255);
    ASSERT_EQ(32u, w.size());
    EXPECT_EQ(0x79797979797979FFull, w[0]);
    EXPECT_EQ(0x7979797979797979ull, w[31]);

    // Padding bytes are zero even when the storage held other words before.
    w.clear();
    for (int i = 0; i < 4; ++i)
        w.appendWord(~0ull);
    w.clear();
    w.writeString("abcdefghij");
    EXPECT_EQ((Words{0x676665646362610Aull, 0x00000000006A6968ull}), w.toVector());
}

TEST(TaviU64JsonWriter, GrowthReservesTwiceTheWordsWritten)
{
    TaviU64JsonWriter w;
    EXPECT_EQ(nullptr, w.data());
    w.appendWord(1);
    EXPECT_EQ(21u, w.capacity());
    for (int i = 0; i < 20; ++i)
        w.appendWord(1);
    EXPECT_EQ(21u, w.capacity());
    w.appendWords(3);
    EXPECT_EQ(3u + 2 * 21 + 20, w.capacity());
    EXPECT_EQ(24u, w.size());
}

TEST(TaviU64JsonWriter, RequestWithoutArguments)
{
    TaviU64JsonWriter w;
    {
        TaviU64JsonRequestWriter request;
        request.beginRequest(w, "instanceRegistry_getList", 0);
        EXPECT_TRUE(request.isNotification());
        request.setNotification(false);
        request.finish();
        const uint64_t header = w[0];
        request.finish();  // a second finish writes nothing
        EXPECT_EQ(header, w[0]);
    }
    // header, id, destination, 4-word method name, params {instId: 0}
    ASSERT_EQ(11u, w.size());
    EXPECT_EQ(0xE02000000000000Bull, w[0]);
    EXPECT_EQ(0u, w[1]);
    EXPECT_EQ(0u, w[2]);
    EXPECT_EQ(0x636E6174736E6918ull, w[3]);
    EXPECT_EQ((Words{0xB000000000000004ull, 1, 0x20644974736E6906ull, 0}), Words(w.data() + 7, w.data() + 11));
}

TEST(TaviU64JsonWriter, NotificationWithKeyAndArguments)
{
    TaviU64JsonWriter w;
    TaviU64JsonRequestWriter request;
    request.beginRequestWithKey(w, TaviU64JsonKey("ping"), 3);
    request.params().member(TaviU64JsonKey("a")).writeBool(true);
    request.finish();
    const Words expected = {0xE12000000000000Aull,
                            0,
                            3,
                            0x200000676E697004ull,
                            0xB000000000000006ull,
                            2,
                            0x20644974736E6906ull,
                            3,
                            0x2000000000006101ull,
                            0xCF00000000000000ull};
    EXPECT_EQ(expected, w.toVector());
}

// A key holds a name of at most 23 characters whole; a longer one keeps only a
// prefix under the whole name's length, which no reader could take apart.
TEST(TaviU64JsonWriter, KeysWriteOnlyNamesTheyHoldWhole)
{
    TaviU64JsonWriter w;
    w.writeKey(TaviU64JsonKey(std::string(23, 'k')));
    ASSERT_EQ(3u, w.size());
    for (size_t length : {24u, 30u, 280u}) {
        SCOPED_TRACE(length);
        try {
            w.writeKey(TaviU64JsonKey(std::string(length, 'k')));
            ADD_FAILURE() << "a long key was written";
        } catch (TaviInternalError const& e) {
            EXPECT_EQ(std::string("U64JSON encoding error: member name too long for a key"), e.getMessage());
        }
        EXPECT_EQ(3u, w.size());
    }
}

TEST(TaviU64JsonWriter, Responses)
{
    TaviU64JsonWriter w;
    TaviU64JsonScope response = w.beginResponse(7);
    response.finishResponse();
    EXPECT_EQ((Words{0xE220000000000005ull, ~0ull, 7, 0, 0xCD00000000000000ull}), w.toVector());

    w.clear();
    {
        TaviU64JsonScope open = w.beginResponse(1);
        w.setSize(4);
        w.writeU64(9);
    }  // closed by destruction
    EXPECT_EQ((Words{0xE220000000000005ull, ~0ull, 1, 0, 9}), w.toVector());
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
