#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include "tests/support/DoubleBits.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

using Words = std::vector<uint64_t>;

enum Op
{
    U64,
    S64,
    Dbl,
    Bool,
    Str,
    Bytes,
    U64Arr
};

struct ReadCase
{
    char const* label;
    Op op;
    Words words;
    double expected;    // numeric result, or the element/byte count for arrays
    char const* error;  // nullptr when the read succeeds
    int errorCode;      // 0xEF10 type mismatch, -176 encoding
    size_t curAfter;    // words consumed on success; cur offset after a type error
};

double const kTwoPow64 = 18446744073709551616.0;
double const kNaN = std::numeric_limits<double>::quiet_NaN();

const ReadCase kReads[] = {
    {"u64 plain", U64, {5}, 5, nullptr, 0, 1},
    {"u64 max", U64, {~0ull}, 18446744073709551615.0, nullptr, 0, 1},
    {"u64 escaped", U64, {0xC000000000000000ull, 0x1000000000000000ull}, 1152921504606846976.0, nullptr, 0, 2},
    {"u64 of s64 escape positive", U64, {0xC100000000000000ull, 7}, 7, nullptr, 0, 2},
    {"u64 of negative", U64, {0x1FFFFFFFFFFFFFFFull}, 0, "Cannot convert negative number to NumberU64.", 0xEF10, 0},
    {"u64 of escaped negative",
     U64,
     {0xC100000000000000ull, ~0ull},
     0,
     "Cannot convert negative number to NumberU64.",
     0xEF10,
     0},
    {"u64 of double 2.9", U64, {0xCA00000000000000ull, bitsOf(2.9)}, 2, nullptr, 0, 2},
    {"u64 of double 2^63",
     U64,
     {0xCA00000000000000ull, bitsOf(9223372036854775808.0)},
     9223372036854775808.0,
     nullptr,
     0,
     2},
    {"u64 of double 2^64",
     U64,
     {0xCA00000000000000ull, bitsOf(kTwoPow64)},
     0,
     "Double out of range when converting to NumberU64.",
     0xEF10,
     0},
    {"u64 of double NaN",
     U64,
     {0xCA00000000000000ull, bitsOf(kNaN)},
     0,
     "Double out of range when converting to NumberU64.",
     0xEF10,
     0},
    {"u64 of double -1",
     U64,
     {0xCA00000000000000ull, bitsOf(-1.0)},
     0,
     "Double out of range when converting to NumberU64.",
     0xEF10,
     0},
    {"u64 of false", U64, {0xCE00000000000000ull}, 0, nullptr, 0, 1},
    {"u64 of true", U64, {0xCF00000000000000ull}, 1, nullptr, 0, 1},
    {"u64 of string", U64, {0x2000000000000000ull}, 0, "Cannot convert non-numeric type to Number.", 0xEF10, 0},
    {"u64 of null", U64, {0xCD00000000000000ull}, 0, "Cannot convert non-numeric type to Number.", 0xEF10, 0},
    {"u64 escape truncated", U64, {0xC000000000000000ull}, 0, "Out of data.", -176, 0},
    {"u64 nothing", U64, {}, 0, "Out of data.", -176, 0},

    {"s64 plain", S64, {5}, 5, nullptr, 0, 1},
    {"s64 -1", S64, {0x1FFFFFFFFFFFFFFFull}, -1, nullptr, 0, 1},
    {"s64 -2^60", S64, {0x1000000000000000ull}, -1152921504606846976.0, nullptr, 0, 1},
    {"s64 of 0xFFFF...",
     S64,
     {~0ull},
     0,
     "Cannot convert non-numeric type or high positive number to NumberS64.",
     0xEF10,
     0},
    {"s64 of escaped 2^63",
     S64,
     {0xC000000000000000ull, 0x8000000000000000ull},
     0,
     "Cannot convert high positive number to NumberS64.",
     0xEF10,
     0},
    {"s64 of escaped 2^62", S64, {0xC000000000000000ull, 0x4000000000000000ull}, 4611686018427387904.0, nullptr, 0, 2},
    {"s64 escaped", S64, {0xC100000000000000ull, 0xC000000000000000ull}, -4611686018427387904.0, nullptr, 0, 2},
    {"s64 of double -2.9", S64, {0xCA00000000000000ull, bitsOf(-2.9)}, -2, nullptr, 0, 2},
    {"s64 of double 2^63",
     S64,
     {0xCA00000000000000ull, bitsOf(9223372036854775808.0)},
     0,
     "Double out of range when converting to NumberS64.",
     0xEF10,
     0},
    {"s64 of double NaN",
     S64,
     {0xCA00000000000000ull, bitsOf(kNaN)},
     0,
     "Double out of range when converting to NumberS64.",
     0xEF10,
     0},
    {"s64 of true", S64, {0xCF00000000000000ull}, 1, nullptr, 0, 1},

    {"double of u64 max", Dbl, {~0ull}, 18446744073709551615.0, nullptr, 0, 1},
    {"double of -1", Dbl, {0x1FFFFFFFFFFFFFFFull}, -1, nullptr, 0, 1},
    {"double of escaped s64", Dbl, {0xC100000000000000ull, ~0ull}, -1, nullptr, 0, 2},
    {"double", Dbl, {0xCA00000000000000ull, bitsOf(0.5)}, 0.5, nullptr, 0, 2},
    {"double of true", Dbl, {0xCF00000000000000ull}, 1.0, nullptr, 0, 1},
    {"double of array", Dbl, {0xA000000000000002ull, 0}, 0, "Cannot convert non-numeric type to double.", 0xEF10, 0},

    {"bool 0", Bool, {0}, 0, nullptr, 0, 1},
    {"bool 1", Bool, {1}, 1, nullptr, 0, 1},
    {"bool false", Bool, {0xCE00000000000000ull}, 0, nullptr, 0, 1},
    {"bool true", Bool, {0xCF00000000000000ull}, 1, nullptr, 0, 1},
    {"bool 2", Bool, {2}, 0, "Cannot convert value to bool.", 0xEF10, 0},
    {"bool 0xCE..01", Bool, {0xCE00000000000001ull}, 0, "Cannot convert value to bool.", 0xEF10, 0},

    {"string short", Str, {0x20644974736E6906ull}, 6, nullptr, 0, 1},
    {"string short with 255 claimed", Str, {0x20000000000000FFull, 0}, 0, "Out of data.", -176, 0},
    {"string long", Str, {0xCC00000000000009ull, 0x6867666564636261ull, 0x69}, 9, nullptr, 0, 3},
    {"string long truncated", Str, {0xCC00000000000009ull, 0x6867666564636261ull}, 0, "Out of data.", -176, 0},
    {"string long huge", Str, {0xCC00FFFFFFFFFFFFull, 0}, 0, "Out of data.", -176, 0},
    {"string of number", Str, {5}, 0, "Value is not a string.", 0xEF10, 0},

    {"bytes of u64 array", Bytes, {0x8000000000000002ull, 1, 2}, 16, nullptr, 0, 3},
    {"bytes of array", Bytes, {0xA000000000000004ull, 2, 1, 2}, 16, nullptr, 0, 4},
    {"bytes native", Bytes, {0xCB00000000000003ull, 0x030201}, 3, nullptr, 0, 2},
    {"bytes native truncated", Bytes, {0xCB00000000000009ull, 0}, 0, "Out of data.", -176, 0},
    {"bytes wrapped",
     Bytes,
     {0xB000000000000006ull, 1, 0x20006138755F5F05ull, 0x8000000000000002ull, 0xCB00000000000003ull, 0x030201},
     3,
     nullptr,
     0,
     6},
    {"bytes of plain object",
     Bytes,
     {0xB000000000000004ull, 1, 0x2000000000006101ull, 1},
     0,
     "Expected ByteArray but got Object.",
     0xEF10,
     0},
    {"bytes of string", Bytes, {0x2000000000000000ull}, 0, "Expected ByteArray but got String.", 0xEF10, 0},
    {"bytes of invalid word",
     Bytes,
     {0xC500000000000000ull},
     0,
     "Invalid MSB8 in uint64_t 0xC500000000000000.",
     -176,
     0},

    {"words of u64 array", U64Arr, {0x8000000000000002ull, 1, 2}, 2, nullptr, 0, 3},
    {"words of u64 array truncated", U64Arr, {0x8000000000000003ull, 1, 2}, 0, "Out of data.", -176, 0},
    {"words of array", U64Arr, {0xA000000000000004ull, 2, 1, 0xCF00000000000000ull}, 2, nullptr, 0, 4},
    {"words of array [1, \"x\"]",
     U64Arr,
     {0xA000000000000004ull, 2, 1, 0x2000000000007801ull},
     0,
     "Cannot convert non-numeric type to Number.",
     0xEF10,
     0},
    {"words of native 16 bytes", U64Arr, {0xCB00000000000010ull, 1, 2}, 2, nullptr, 0, 3},
    {"words of native 12 bytes",
     U64Arr,
     {0xCB0000000000000Cull, 1, 2},
     0,
     "Expecting array of uint64_t and got ByteArray with unaligned size.",
     0xEF10,
     0},
    {"words of wrapped 8 bytes",
     U64Arr,
     {0xB000000000000006ull, 1, 0x20006138755F5F05ull, 0x8000000000000002ull, 0xCB00000000000008ull, 42},
     1,
     nullptr,
     0,
     6},
    {"words of null", U64Arr, {0xCD00000000000000ull}, 0, "Expected an array of uint64_t but got Null.", 0xEF10, 0},
};

TEST(TaviU64JsonReader, TypedReads)
{
    for (ReadCase const& c : kReads) {
        SCOPED_TRACE(c.label);
        TaviU64JsonReader reader(c.words.data(), c.words.size());
        double result = 0;
        try {
            switch (c.op) {
            case U64:
                result = static_cast<double>(reader.readU64());
                break;
            case S64:
                result = static_cast<double>(reader.readS64());
                break;
            case Dbl:
                result = reader.readDouble();
                break;
            case Bool:
                result = reader.readBool() ? 1 : 0;
                break;
            case Str:
                result = static_cast<double>(reader.readString().size());
                break;
            case Bytes: {
                std::vector<uint8_t> out;
                reader.readByteArray(out);
                result = static_cast<double>(out.size());
                break;
            }
            case U64Arr: {
                Words out;
                reader.readU64Array(out);
                result = static_cast<double>(out.size());
                break;
            }
            }
            EXPECT_EQ(nullptr, c.error) << "read succeeded";
            EXPECT_EQ(c.expected, result);
            EXPECT_EQ(c.words.data() + c.curAfter, reader.cur());
        } catch (TaviErrorException const& e) {
            ASSERT_NE(nullptr, c.error) << e.what();
            EXPECT_EQ(c.error, e.getMessage());
            EXPECT_EQ(c.errorCode, e.getErrorCode());
            if (c.errorCode == E_type_mismatch) {
                EXPECT_STREQ("TaviErrorTypeMismatch", e.getClassName());
                EXPECT_EQ("", e.getData());
                EXPECT_EQ(c.words.data() + c.curAfter, reader.cur()) << "a type error leaves cur on the value";
            }
        }
    }
}

// Values written with the word writer read back identically.
TEST(TaviU64JsonReader, ValuesRoundTrip)
{
    const uint8_t someBytes[] = {0, 1, 0xFE, 0xFF, 7, 8, 9, 10, 11};
    const uint64_t someWords[] = {0, ~0ull, 0x1234};
    const uint64_t emptyObject[] = {0xB000000000000002ull, 0};
    const uint64_t array[] = {0xA000000000000005ull, 2, 0xCD00000000000000ull, 0x6D614E74736E6908ull, 0x65};
    const uint64_t message[] = {0xE220000000000005ull, 1, 0, 0, 0xCD00000000000000ull};
    const std::vector<TaviValue> values = {
        TaviValue(),
        TaviValue::makeBool(false),
        TaviValue::makeBool(true),
        TaviValue::makeU64(0),
        TaviValue::makeU64(0x0FFFFFFFFFFFFFFFull),
        TaviValue::makeU64(0x1000000000000000ull),
        TaviValue::makeU64(~0ull),
        TaviValue::makeS64(-1),
        TaviValue::makeS64(-(int64_t(1) << 60)),
        TaviValue::makeS64(-(int64_t(1) << 60) - 1),
        TaviValue::makeS64(INT64_MIN),
        TaviValue::makeS64(INT64_MAX),
        TaviValue::makeDouble(-0.0),
        TaviValue::makeDouble(1e300),
        TaviValue(""),
        TaviValue("abcdefg"),
        TaviValue("abcdef\n"),
        TaviValue::makeString(std::string(255, 'q')),
        TaviValue::makeString(std::string(256, 'q')),
        TaviValue::makeString(std::string("nul\0inside", 10)),
        TaviValue::makeByteArray(someBytes, 0),
        TaviValue::makeByteArray(someBytes, sizeof someBytes),
        TaviValue::makeU64Array(someWords, 3),
        TaviValue::makeU64Array(someWords, 0),
        TaviValue::makeU64Json(TaviValue::Object, emptyObject, 2),
        TaviValue::makeU64Json(TaviValue::Array, array, 5),
        TaviValue::makeU64Json(TaviValue::Message, message, 5),
    };
    TaviU64JsonWriter w;
    for (TaviValue const& v : values)
        w.writeValue(v);
    TaviU64JsonReader reader(w.data(), w.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        uint64_t const* before = reader.cur();
        TaviValue copy;
        reader.readValueCopy(copy);
        EXPECT_EQ(before, reader.cur());
        TaviValue read;
        reader.readValue(read);
        EXPECT_EQ(values[i].getType(), read.getType()) << values[i].toString();
        // S64 values in 0..2^60 type as U64 on the way back; compare the number word then.
        EXPECT_EQ(values[i].getNumberWord(), read.getNumberWord());
        EXPECT_EQ(values[i].getBytes(), read.getBytes());
        EXPECT_EQ(values[i].getWords(), read.getWords());
        EXPECT_EQ(copy, read);
    }
    EXPECT_TRUE(reader.atEnd());
}

TEST(TaviU64JsonReader, NonNullWordWithNullTypeIsRefused)
{
    const Words words = {0xCD00000000000001ull};
    TaviU64JsonReader reader(words.data(), words.size());
    TaviValue v;
    try {
        reader.readValue(v);
        ADD_FAILURE();
    } catch (TaviErrorTypeMismatch const& e) {
        EXPECT_EQ("Got non-Null value when expecting Null.", e.getMessage());
    }
}

// Iterating members names a member whose value is refused as a type
// mismatch; decoding errors pass without a name.
TEST(TaviU64JsonReader, IteratedMemberErrors)
{
    struct Case
    {
        char const* label;
        Words words;
        char const* className;
        char const* message;
        char const* data;
    };
    const Case cases[] = {
        {"non-Null null word",
         {0xB000000000000004ull, 1, 0x2000000000006E01ull, 0xCD00000000000001ull},
         "TaviErrorTypeMismatch",
         "Got non-Null value when expecting Null.",
         "{name:\"n\"}"},
        {"invalid word",
         {0xB000000000000004ull, 1, 0x2000000000006E01ull, 0xC500000000000000ull},
         "TaviErrorU64JsonEncodingError",
         "Invalid MSB8 in uint64_t 0xC500000000000000.",
         ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool asMap : {false, true}) {
            TaviU64JsonReader reader(c.words.data(), c.words.size());
            try {
                if (asMap) {
                    TaviValueMap map;
                    reader.readValueMap(map);
                } else {
                    TaviU64JsonObjectReader object = reader.readObject();
                    std::string name;
                    TaviValue value;
                    object.nextMember(name, value);
                }
                ADD_FAILURE() << "read succeeded";
            } catch (TaviErrorException const& e) {
                EXPECT_STREQ(c.className, e.getClassName());
                EXPECT_EQ(c.message, e.getMessage());
                EXPECT_EQ(c.data, e.getData());
            }
        }
    }
}

// Keys of 1 to 23 characters find their members; prefixes and longer names do not match.
TEST(TaviU64JsonReader, MemberLookupByKey)
{
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    TaviU64JsonWriter w;
    {
        TaviU64JsonScope object = w.beginObject();
        for (size_t length = 1; length <= 23; ++length) {
            object.member(TaviU64JsonKey(alphabet.substr(0, length))).writeU64(length);
        }
        object.member(TaviU64JsonKey("xy\x01zzzz")).writeU64(99);  // 7 chars, 3rd a control char: short form
    }
    TaviU64JsonReader reader(w.data(), w.size());
    TaviU64JsonObjectReader object = reader.readObject();
    EXPECT_EQ(24u, object.count());
    for (size_t length = 23; length >= 1; --length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(length, object.readU64(TaviU64JsonKey(alphabet.substr(0, length))));
        EXPECT_TRUE(object.findMemberByName(alphabet.substr(0, length)));
        EXPECT_EQ(length, object.reader().readU64());
    }
    EXPECT_FALSE(object.findMember(TaviU64JsonKey(alphabet.substr(0, 24))));
    EXPECT_FALSE(object.findMemberByName(alphabet.substr(0, 24)));
    EXPECT_FALSE(object.findMember(TaviU64JsonKey("b")));
    EXPECT_EQ(99u, object.readU64(TaviU64JsonKey("xy\x01zzzz")));
}

TEST(TaviU64JsonReader, FindMemberByNameReadsLongNames)
{
    TaviU64JsonWriter w;
    {
        TaviU64JsonScope object = w.beginObject();
        object.member(TaviU64JsonKey("a")).writeU64(1);
        w.writeString("abcdef\tlong name");  // long form
        w.writeU64(2);
        object.incrementCount();
        w.writeString("instanceName");  // short form, two words
        w.writeU64(3);
        object.incrementCount();
    }
    TaviU64JsonReader reader(w.data(), w.size());
    TaviU64JsonObjectReader object = reader.readObject();
    ASSERT_TRUE(object.findMemberByName("abcdef\tlong name"));
    EXPECT_EQ(2u, object.reader().readU64());
    ASSERT_TRUE(object.findMemberByName("instanceName"));
    EXPECT_EQ(3u, object.reader().readU64());
    EXPECT_FALSE(object.findMemberByName("instance"));
    EXPECT_FALSE(object.findMemberByName("abcdef\tlong"));
}

// A name of `length` distinct-looking characters; names of equal length
// differ only where a case changes them.
std::string longName(size_t length)
{
    static const std::string pattern = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name;
    while (name.size() < length)
        name += pattern;
    name.resize(length);
    return name;
}

// A key holds a name of up to 23 characters whole and finds exactly that
// name. A longer key holds only the first 23 characters: it finds no member,
// not even one of the same name, and never stops inside a longer name that
// shares the prefix. After a miss the reader stands at the object's end,
// after a hit on the member's value. Lookup by name compares whole names.
TEST(TaviU64JsonReader, LongKeysMatchExactlyOrNotAtAll)
{
    struct Case
    {
        char const* label;
        size_t keyLength;
        std::string stored;
        bool foundByKey;
    };
    auto sharing23 = [](size_t length) {
        std::string name = longName(length);
        name[23] = '#';
        return name;
    };
    auto lastChanged = [](size_t length) {
        std::string name = longName(length);
        name.back() = '#';
        return name;
    };
    const Case cases[] = {
        {"23 equal", 23, longName(23), true},
        {"23 last character differs", 23, lastChanged(23), false},
        {"23 stored longer", 23, longName(24), false},
        {"23 stored shorter", 23, longName(22), false},
        {"24 equal", 24, longName(24), false},
        {"24 sharing first 23", 24, sharing23(24), false},
        {"24 stored longer", 24, longName(25), false},
        {"24 stored is the held prefix", 24, longName(23), false},
        {"30 equal", 30, longName(30), false},
        {"30 sharing first 23", 30, sharing23(30), false},
        {"30 stored longer", 30, longName(31), false},
        {"30 stored shorter", 30, longName(24), false},
        {"100 equal", 100, longName(100), false},
        {"100 sharing first 23", 100, sharing23(100), false},
        {"100 stored longer", 100, longName(101), false},
        {"100 stored shorter", 100, longName(99), false},
        {"280, length byte 24, stored its first 24", 280, longName(24), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string keyName = longName(c.keyLength);
        const TaviU64JsonKey key(keyName);
        TaviU64JsonWriter w;
        {
            TaviU64JsonScope object = w.beginObject();
            object.member(TaviU64JsonKey("before")).writeU64(1);
            w.writeString(c.stored);
            w.writeU64(42);
            object.incrementCount();
            object.member(TaviU64JsonKey("after")).writeU64(7);
        }
        TaviU64JsonReader reader(w.data(), w.size());
        TaviU64JsonObjectReader object = reader.readObject();

        EXPECT_EQ(c.foundByKey, object.findMember(key));
        if (c.foundByKey) {
            EXPECT_EQ(42u, object.reader().readU64());
            EXPECT_EQ("after", object.reader().readString());
        } else {
            EXPECT_EQ(object.objectEnd(), object.reader().cur());
        }
        uint64_t value = 0;
        EXPECT_EQ(c.foundByKey, object.tryReadU64(key, value));
        EXPECT_EQ(c.foundByKey ? 42u : 0u, value);
        bool present = true;
        object.readU64OrDefault(key, value, present, 5);
        EXPECT_EQ(c.foundByKey, present);
        EXPECT_EQ(c.foundByKey ? 42u : 5u, value);

        bool const sameName = c.stored == keyName;
        EXPECT_EQ(sameName, object.findMemberByName(keyName));
        if (sameName) {
            EXPECT_EQ(42u, object.reader().readU64());
        } else {
            EXPECT_EQ(object.objectEnd(), object.reader().cur());
        }
    }
}

// The params of a typical request, used by the member-read tests below.
Words paramsObject()
{
    TaviU64JsonWriter w;
    TaviU64JsonScope object = w.beginObject();
    object.member(TaviU64JsonKey("instId")).writeU64(3);
    object.member(TaviU64JsonKey("instName")).writeU64(5);
    object.member(TaviU64JsonKey("flag")).writeBool(true);
    object.member(TaviU64JsonKey("list")).writeU64Array(Words{1, 2});
    object.member(TaviU64JsonKey("a")).writeU64(1);
    object.member(TaviU64JsonKey("a")).writeU64(2);
    object.endObject();
    w.writeU64(77);  // the value after the object
    return w.toVector();
}

struct MemberError
{
    char const* label;
    std::function<void(TaviU64JsonObjectReader&)> read;
    char const* className;
    int code;
    char const* message;
    char const* data;
};

TEST(TaviU64JsonReader, MemberErrorsNameTheMember)
{
    const MemberError cases[] = {
        {"absent", [](TaviU64JsonObjectReader& o) { o.readString(TaviU64JsonKey("rscId")); }, "TaviErrorUnknownMember",
         0xEF11, "Unknown object member.", "{name:\"rscId\"}"},
        {"wrong type", [](TaviU64JsonObjectReader& o) { o.readString(TaviU64JsonKey("instName")); },
         "TaviErrorTypeMismatch", 0xEF10, "Value is not a string.", "{name:\"instName\"}"},
        {"wrong type optional",
         [](TaviU64JsonObjectReader& o) {
             std::string s;
             bool present;
             o.readStringOrDefault(TaviU64JsonKey("instId"), s, present, "d");
         },
         "TaviErrorTypeMismatch", 0xEF10, "Value is not a string.", "{name:\"instId\"}"},
        {"bool of number", [](TaviU64JsonObjectReader& o) { o.readBool(TaviU64JsonKey("instName")); },
         "TaviErrorTypeMismatch", 0xEF10, "Cannot convert value to bool.", "{name:\"instName\"}"},
        {"absent u64 array",
         [](TaviU64JsonObjectReader& o) {
             Words out;
             o.readU64Array(TaviU64JsonKey("writeMask"), out);
         },
         "TaviErrorUnknownMember", 0xEF11, "Unknown object member.", "{name:\"writeMask\"}"},
        {"value map of number",
         [](TaviU64JsonObjectReader& o) {
             TaviValueMap out;
             o.readValueMap(TaviU64JsonKey("flag"), out);
         },
         "TaviErrorTypeMismatch", 0xEF10, "Expected object.", "{name:\"flag\"}"},
        {"s64 of u64 array", [](TaviU64JsonObjectReader& o) { o.readS64(TaviU64JsonKey("list")); },
         "TaviErrorTypeMismatch", 0xEF10, "Cannot convert non-numeric type or high positive number to NumberS64.",
         "{name:\"list\"}"},
        {"u64 optional of array",
         [](TaviU64JsonObjectReader& o) {
             uint64_t u;
             bool present;
             o.readU64OrDefault(TaviU64JsonKey("list"), u, present, 0);
         },
         "TaviErrorTypeMismatch", 0xEF10, "Cannot convert non-numeric type to Number.", "{name:\"list\"}"},
        {"try string of number",
         [](TaviU64JsonObjectReader& o) {
             std::string s;
             o.tryReadString(TaviU64JsonKey("a"), s);
         },
         "TaviErrorTypeMismatch", 0xEF10, "Value is not a string.", "{name:\"a\"}"},
        {"string array optional of number",
         [](TaviU64JsonObjectReader& o) {
             std::vector<std::string> out;
             bool present;
             o.readStringArrayOrDefault(TaviU64JsonKey("instId"), out, present, {});
         },
         "TaviErrorTypeMismatch", 0xEF10, "Expected array.", "{name:\"instId\"}"},
    };
    const Words words = paramsObject();
    for (MemberError const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviU64JsonReader reader(words.data(), words.size());
        try {
            TaviU64JsonObjectReader object = reader.readObject();
            c.read(object);
            ADD_FAILURE() << "read succeeded";
        } catch (TaviErrorException const& e) {
            EXPECT_STREQ(c.className, e.getClassName());
            EXPECT_EQ(c.code, e.getErrorCode());
            EXPECT_EQ(c.message, e.getMessage());
            EXPECT_EQ(c.data, e.getData());
        }
        // The view was destroyed on the way out: the reader stands after the object.
        EXPECT_EQ(77u, reader.readU64());
    }
}

TEST(TaviU64JsonReader, OptionalMembersAndIteration)
{
    const Words words = paramsObject();
    TaviU64JsonReader reader(words.data(), words.size());
    {
        TaviU64JsonObjectReader object = reader.readObject();
        uint64_t u = 0;
        bool present = true;
        object.readU64OrDefault(TaviU64JsonKey("missing"), u, present, 42);
        EXPECT_FALSE(present);
        EXPECT_EQ(42u, u);
        object.readU64OrDefault(TaviU64JsonKey("instId"), u, present, 42);
        EXPECT_TRUE(present);
        EXPECT_EQ(3u, u);
        bool flag = false;
        EXPECT_TRUE(object.tryReadBool(TaviU64JsonKey("flag"), flag));
        EXPECT_TRUE(flag);
        EXPECT_FALSE(object.tryReadU64(TaviU64JsonKey("nope"), u));
        EXPECT_EQ(3u, u);
        Words list;
        object.readU64ArrayOrDefault(TaviU64JsonKey("list"), list, present, Words{9});
        EXPECT_EQ((Words{1, 2}), list);
        EXPECT_EQ(1u, object.readU64(TaviU64JsonKey("a")));  // the first of two equal names

        object.rewind();
        std::vector<std::string> names;
        std::string name;
        TaviValue value;
        while (object.nextMember(name, value))
            names.push_back(name);
        EXPECT_EQ((std::vector<std::string>{"instId", "instName", "flag", "list", "a", "a"}), names);
    }
    EXPECT_EQ(77u, reader.readU64());

    TaviU64JsonReader again(words.data(), words.size());
    TaviValueMap map;
    again.readValueMap(map);
    ASSERT_EQ(5u, map.size());
    EXPECT_EQ(TaviValue::makeU64(2), map["a"]);  // a later member replaces an earlier one
    EXPECT_EQ(77u, again.readU64());
}

TEST(TaviU64JsonReader, StringArrays)
{
    TaviU64JsonWriter w;
    {
        TaviU64JsonScope object = w.beginObject();
        object.addStringArrayMember(TaviU64JsonKey("s"), {"one", "two", ""});
    }
    TaviU64JsonReader reader(w.data(), w.size());
    TaviU64JsonObjectReader object = reader.readObject();
    std::vector<std::string> out = {"x", "y", "z", "w", "v"};
    bool present = false;
    object.readStringArrayOrDefault(TaviU64JsonKey("s"), out, present, {});
    EXPECT_TRUE(present);
    EXPECT_EQ((std::vector<std::string>{"one", "two", ""}), out);
    object.readStringArrayOrDefault(TaviU64JsonKey("t"), out, present, {"d"});
    EXPECT_FALSE(present);
    EXPECT_EQ((std::vector<std::string>{"d"}), out);
}

struct BadInput
{
    char const* label;
    Words words;
    std::function<void(TaviU64JsonReader&)> read;
    char const* message;
};

// Truncated, oversized and malformed inputs are refused with the reader's
// errors; nothing is read beyond the words given (checked under ASan).
TEST(TaviU64JsonReader, TruncatedAndOversizedInputs)
{
    auto const value = [](TaviU64JsonReader& r) {
        TaviValue v;
        r.readValue(v);
    };
    auto const object = [](TaviU64JsonReader& r) { r.readObject(); };
    auto const array = [](TaviU64JsonReader& r) { r.readArray(); };
    auto const skip = [](TaviU64JsonReader& r) { r.skipValue(); };
    auto const map = [](TaviU64JsonReader& r) {
        TaviValueMap m;
        r.readValueMap(m);
    };
    auto const strings = [](TaviU64JsonReader& r) {
        std::vector<std::string> s;
        r.readStringArray(s);
    };
    auto const find = [](TaviU64JsonReader& r) {
        TaviU64JsonObjectReader o = r.readObject();
        o.findMember(TaviU64JsonKey("zz"));
    };
    auto const findLong = [](TaviU64JsonReader& r) {
        TaviU64JsonObjectReader o = r.readObject();
        o.findMember(TaviU64JsonKey("abcdefghijklmnopqrstuvw"));
    };
    const BadInput cases[] = {
        {"empty", {}, value, "Out of data."},
        {"object header only", {0xB000000000000002ull}, object, "Out of data."},
        {"object length 1", {0xB000000000000001ull, 0}, object, "Malformatted object."},
        {"object beyond data",
         {0xB000000000000004ull, 1, 0x2000000000006101ull},
         object,
         "Object length exceeds data length."},
        {"object huge length", {0xB0FFFFFFFFFFFFFFull, 1}, object, "Object length exceeds data length."},
        {"object count too large",
         {0xB000000000000004ull, 5, 0x2000000000006101ull, 1},
         object,
         "Malformatted object."},
        {"array length 1", {0xA000000000000001ull, 0}, array, "Malformatted array."},
        {"array beyond data", {0xA000000000000003ull, 1}, array, "Array length exceeds data length."},
        {"array count 2^64-1", {0xA000000000000003ull, ~0ull, 5}, strings, "Malformatted array."},
        {"array huge", {0xA0FFFFFFFFFFFFFFull, 1}, value, "Out of data."},
        {"u64 array huge", {0x80FFFFFFFFFFFFFFull, 1}, value, "Out of data."},
        {"byte array huge", {0xCBFFFFFFFFFFFFFFull, 1}, value, "Out of data."},
        {"message beyond data", {0xE220000000000009ull, 1, 2}, value, "Out of data."},
        {"skip beyond data", {0xCC00000000000010ull, 1}, skip, "Out of data."},
        {"skip zero-length array", {0xA000000000000000ull}, skip, "Malformatted array."},
        {"zero-length object value", {0xB000000000000000ull}, value, "Malformatted object."},
        {"member value beyond data",
         {0xB000000000000004ull, 1, 0x2000000000006101ull, 0xCC00000000000020ull},
         map,
         "Out of data."},
        {"member name not a string", {0xB000000000000004ull, 1, 5, 1}, map, "Member name is not a string."},
        {"lookup over zero-length value",
         {0xB000000000000004ull, 1, 0x2000000000006101ull, 0xA000000000000000ull},
         find,
         "Malformatted array."},
        // The first word matches a 3-word key; the other two words lie past the data.
        {"lookup of a name cut by the data's end",
         {0xB000000000000003ull, 0, 0x6766656463626117ull},
         findLong,
         "Out of data."},
        {"lookup over invalid word",
         {0xB000000000000004ull, 1, 0x2000000000006101ull, 0xD000000000000000ull},
         find,
         "Invalid MSB4 in uint64_t 0xD000000000000000."},
    };
    for (BadInput const& c : cases) {
        SCOPED_TRACE(c.label);
        // Exactly the words of the case on the heap, so that ASan sees any overread.
        std::unique_ptr<uint64_t[]> words(new uint64_t[c.words.size() + 1]);
        std::copy(c.words.begin(), c.words.end(), words.get());
        TaviU64JsonReader reader(words.get(), c.words.size());
        try {
            c.read(reader);
            ADD_FAILURE() << "accepted";
        } catch (TaviErrorException const& e) {
            EXPECT_EQ(c.message, e.getMessage());
        }
    }
}

// Deep nesting costs no stack: values are stored and skipped by their sizes.
TEST(TaviU64JsonReader, DeeplyNestedValues)
{
    const size_t depth = 200000;
    Words words(2 * depth + 1);
    for (size_t i = 0; i < depth; ++i) {
        words[2 * i] = 0xA000000000000000ull | (2 * (depth - i) + 1);
        words[2 * i + 1] = 1;
    }
    words[2 * depth] = 0xCD00000000000000ull;
    TaviU64JsonReader reader(words.data(), words.size());
    TaviValue v;
    reader.readValue(v);
    EXPECT_EQ(TaviValue::Array, v.getType());
    EXPECT_EQ(words.size(), v.getWords().size());
    EXPECT_TRUE(reader.atEnd());

    // Entering level after level stays within each container.
    TaviU64JsonReader walker(words.data(), words.size());
    std::vector<TaviU64JsonArrayReader> views;
    views.reserve(depth);
    for (size_t i = 0; i < depth; ++i)
        views.push_back(walker.readArray());
    walker.readValue(v);
    EXPECT_EQ(TaviValue::Null, v.getType());

    // The same nesting with its innermost value cut off is refused.
    words.pop_back();
    words[0] -= 1;
    TaviU64JsonReader truncated(words.data(), words.size());
    EXPECT_THROW(
        {
            TaviU64JsonArrayReader outer = truncated.readArray();
            outer.reader().readArray();
        },
        TaviErrorU64JsonEncodingError);
}

TEST(TaviU64JsonReader, InitOnNextValueCoversOneValue)
{
    const Words words = {0xCA00000000000000ull, 0, 9};
    TaviU64JsonReader outer(words.data(), words.size());
    TaviU64JsonReader inner;
    inner.initOnNextValue(outer);
    EXPECT_EQ(words.data(), outer.cur());
    EXPECT_EQ(2u, inner.remaining());
    TaviU64JsonReader shortReader(words.data(), 1);
    EXPECT_THROW(inner.initOnNextValue(shortReader), TaviErrorU64JsonEncodingError);
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
