#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonReader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

constexpr int kInvalid = -1;

struct FirstWordCase
{
    uint64_t word;
    int type;           // TaviValue::Type, or kInvalid
    int64_t size;       // words, or kInvalid
    char const* error;  // text of the failing rule(s)
};

// Every kind of first word, with the boundaries of each range.
const FirstWordCase kFirstWords[] = {
    {0x0000000000000000ull, TaviValue::NumberU64, 1, nullptr},
    {0x0000000000000005ull, TaviValue::NumberU64, 1, nullptr},
    {0x0FFFFFFFFFFFFFFFull, TaviValue::NumberU64, 1, nullptr},
    {0xF000000000000000ull, TaviValue::NumberU64, 1, nullptr},
    {0xFFFFFFFFFFFFFFFFull, TaviValue::NumberU64, 1, nullptr},
    {0x1000000000000000ull, TaviValue::NumberS64, 1, nullptr},  // -2^60
    {0x1FFFFFFFFFFFFFFFull, TaviValue::NumberS64, 1, nullptr},  // -1
    {0x2000000000000000ull, TaviValue::String, 1, nullptr},     // ""
    {0x20644974736E6906ull, TaviValue::String, 1, nullptr},     // "instId"
    {0x6766656463626107ull, TaviValue::String, 1, nullptr},     // "abcdefg"
    {0x6D614E74736E6908ull, TaviValue::String, 2, nullptr},     // "instName"
    {0x7F000000000000FFull, TaviValue::String, 32, nullptr},    // 255 characters
    {0x8000000000000000ull, TaviValue::U64Array, 1, nullptr},
    {0x8000000000000003ull, TaviValue::U64Array, 4, nullptr},
    {0x8100000000000003ull, kInvalid, 4, "Invalid MSB8 in uint64_t 0x8100000000000003."},
    {0x9000000000000000ull, kInvalid, 1, "Invalid MSB4 in uint64_t 0x9000000000000000."},
    {0x9000000000000009ull, kInvalid, 3, "Invalid MSB4 in uint64_t 0x9000000000000009."},
    {0xA000000000000002ull, TaviValue::Array, 2, nullptr},
    {0xA000000000000007ull, TaviValue::Array, 7, nullptr},
    {0xA100000000000002ull, kInvalid, 2, "Invalid MSB8 in uint64_t 0xA100000000000002."},
    {0xB000000000000002ull, TaviValue::Object, 2, nullptr},
    {0xB000000000000005ull, TaviValue::Object, 5, nullptr},
    {0xBF00000000000004ull, kInvalid, 4, "Invalid MSB8 in uint64_t 0xBF00000000000004."},
    {0xC000000000000000ull, TaviValue::NumberU64, 2, nullptr},
    {0xC100000000000000ull, TaviValue::NumberS64, 2, nullptr},
    {0xC200000000000000ull, kInvalid, kInvalid, "Invalid MSB8 in uint64_t 0xC200000000000000."},
    {0xC9FFFFFFFFFFFFFFull, kInvalid, kInvalid, "Invalid MSB8 in uint64_t 0xC9FFFFFFFFFFFFFF."},
    {0xCA00000000000000ull, TaviValue::NumberDouble, 2, nullptr},
    {0xCB00000000000000ull, TaviValue::ByteArray, 1, nullptr},
    {0xCB00000000000003ull, TaviValue::ByteArray, 2, nullptr},
    {0xCB00000000000009ull, TaviValue::ByteArray, 3, nullptr},
    {0xCC00000000000007ull, TaviValue::String, 2, nullptr},
    {0xCC00000000000100ull, TaviValue::String, 33, nullptr},
    {0xCD00000000000000ull, TaviValue::Null, 1, nullptr},
    {0xCE00000000000000ull, TaviValue::Boolean, 1, nullptr},
    {0xCF00000000000000ull, TaviValue::Boolean, 1, nullptr},
    {0xD000000000000000ull, kInvalid, kInvalid, "Invalid MSB4 in uint64_t 0xD000000000000000."},
    {0xDFFFFFFFFFFFFFFFull, kInvalid, kInvalid, "Invalid MSB4 in uint64_t 0xDFFFFFFFFFFFFFFF."},
    {0xE020000000000006ull, TaviValue::Message, 6, nullptr},
    {0xE12000000000000Aull, TaviValue::Message, 10, nullptr},
    {0xE2FFFFFFFFFFFFFFull, TaviValue::Message, 0xFFFFFFFFFFFF, nullptr},
};

TEST(TaviU64Json, FirstWordTypeAndSize)
{
    for (FirstWordCase const& c : kFirstWords) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        if (c.type == kInvalid) {
            try {
                getU64JsonValueType(c.word);
                ADD_FAILURE() << "typed an invalid word";
            } catch (TaviErrorU64JsonEncodingError const& e) {
                EXPECT_EQ(E_u64json_encoding_error, e.getErrorCode());
                EXPECT_EQ(c.error, e.getMessage());
            }
        } else {
            EXPECT_EQ(c.type, getU64JsonValueType(c.word));
        }
        if (c.size == kInvalid) {
            try {
                getU64JsonValueSize(c.word);
                ADD_FAILURE() << "sized an invalid word";
            } catch (TaviErrorU64JsonEncodingError const& e) {
                EXPECT_EQ(c.error, e.getMessage());
            }
        } else {
            EXPECT_EQ(static_cast<uint64_t>(c.size), getU64JsonValueSize(c.word));
        }
    }
}

TEST(TaviU64Json, KeysPackTheShortForm)
{
    struct KeyCase
    {
        char const* name;
        uint32_t count;
        uint64_t words[3];
    };
    const KeyCase cases[] = {
        {"", 1, {0x2000000000000000ull, 0, 0}},
        {"instId", 1, {0x20644974736E6906ull, 0, 0}},
        {"abcdefg", 1, {0x6766656463626107ull, 0, 0}},
        {"instName", 2, {0x6D614E74736E6908ull, 0x65, 0}},
        {"__u8a", 1, {0x20006138755F5F05ull, 0, 0}},
        {"abcdefghijklmnopqrstuvw", 3, {0x6766656463626117ull, 0x6F6E6D6C6B6A6968ull, 0x7776757473727170ull}},
    };
    for (KeyCase const& c : cases) {
        SCOPED_TRACE(c.name);
        const TaviU64JsonKey key(c.name);
        ASSERT_EQ(c.count, key.wordCount);
        for (uint32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(c.words[i], key.words[i]) << i;
        EXPECT_EQ(c.name, key.name());
    }
    constexpr TaviU64JsonKey compileTime("instId");
    static_assert(compileTime.words[0] == 0x20644974736E6906ull, "keys are packed at compile time");
}

// Skipping by size steps over nested values without entering them.
TEST(TaviU64Json, SkipBySizeOverNestedValues)
{
    const std::vector<uint64_t> words = {
        // [ {"a": [1, "instName"]}, 0xC0-escaped number, double ], then a trailing 7
        0xA00000000000000Eull,
        3,
        0xB000000000000008ull,
        1,
        0x2000000000006101ull,  // {"a":
        0xA000000000000005ull,
        2,
        1,
        0x6D614E74736E6908ull,
        0x65,  // [1, "instName"]} -- object ends here
        0xC000000000000000ull,
        0x1000000000000000ull,
        0xCA00000000000000ull,
        0x3FF0000000000000ull,
        7,
    };
    TaviU64JsonReader reader(words.data(), words.size());
    reader.skipValue();
    EXPECT_EQ(words.data() + 14, reader.cur());
    EXPECT_EQ(7u, reader.readU64());

    // Inside the array, each element is skipped by its own size.
    TaviU64JsonReader inner(words.data(), words.size());
    TaviU64JsonArrayReader array = inner.readArray();
    const size_t expected[] = {10, 12, 14};
    for (size_t i = 0; i < array.count(); ++i) {
        inner.skipValue();
        EXPECT_EQ(words.data() + expected[i], inner.cur()) << i;
    }
}

TEST(TaviU64Json, SkipOfReservedNibble9UsesItsSize)
{
    const std::vector<uint64_t> words = {0x9000000000000009ull, 0xAA, 0xBB, 42};
    TaviU64JsonReader reader(words.data(), words.size());
    reader.skipValue();
    EXPECT_EQ(42u, reader.readU64());
}

TEST(TaviU64Json, WrappedByteArrayRecognition)
{
    struct Case
    {
        char const* label;
        std::vector<uint64_t> words;
        bool wrapped;
    };
    const Case cases[] = {
        {"empty",
         {0xB000000000000005ull, 1, 0x20006138755F5F05ull, 0x8000000000000001ull, 0xCB00000000000000ull},
         true},
        {"three bytes",
         {0xB000000000000006ull, 1, 0x20006138755F5F05ull, 0x8000000000000002ull, 0xCB00000000000003ull, 0x030201},
         true},
        {"count 2",
         {0xB000000000000005ull, 2, 0x20006138755F5F05ull, 0x8000000000000001ull, 0xCB00000000000000ull},
         false},
        {"other name",
         {0xB000000000000005ull, 1, 0x20006138755F5F06ull, 0x8000000000000001ull, 0xCB00000000000000ull},
         false},
        {"byte count disagrees",
         {0xB000000000000006ull, 1, 0x20006138755F5F05ull, 0x8000000000000002ull, 0xCB00000000000009ull, 0},
         false},
        {"length beyond data",
         {0xB000000000000009ull, 1, 0x20006138755F5F05ull, 0x8000000000000005ull, 0xCB00000000000020ull, 0},
         false},
        {"too short", {0xB000000000000002ull, 0}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.wrapped, isWrappedByteArray(c.words.data(), c.words.size()));
    }
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
