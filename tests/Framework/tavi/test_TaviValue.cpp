#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviValue.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tavi {
namespace q0lyn {
namespace {

TaviValue bytes(std::initializer_list<uint8_t> b)
{
    return TaviValue::makeByteArray(std::data(b), b.size());
}
TaviValue words(std::initializer_list<uint64_t> w)
{
    return TaviValue::makeU64Array(std::data(w), w.size());
}
TaviValue json(TaviValue::Type type, std::initializer_list<uint64_t> w)
{
    return TaviValue::makeU64Json(type, std::data(w), w.size());
}

TEST(TaviValue, TypeNames)
{
    char const* const names[] = {"Null",      "Boolean",  "NumberU64", "NumberS64", "NumberDouble", "String",
                                 "ByteArray", "U64Array", "Array",     "Object",    "Message"};
    for (int32_t t = 0; t <= 10; ++t)
        EXPECT_STREQ(names[t], getTaviValueTypeName(t)) << t;
    EXPECT_STREQ("(invalid type)", getTaviValueTypeName(11));
    EXPECT_STREQ("(invalid type)", getTaviValueTypeName(-1));
    EXPECT_STREQ("Null", TaviValue().getTypeName());
    EXPECT_STREQ("String", TaviValue("x").getTypeName());
}

struct StrictFailure
{
    char const* label;
    TaviValue value;
    int operation;  // 0 getAsString, 1 getAsDouble, 2 getAsU64Array, 3 getAsByteArray, 4 getU64JsonData...
    char const* text;
};

TEST(TaviValue, StrictConversionFailures)
{
    const StrictFailure cases[] = {
        {"string of number", TaviValue::makeU64(1), 0, "Not implicitly converting NumberU64 to String."},
        {"double of string", TaviValue("1.5"), 1, "Not implicitly converting String to NumberDouble."},
        {"double of null", TaviValue(), 1, "Not implicitly converting Null to NumberDouble."},
        {"words of 12 bytes", bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 2,
         "Not implicitly converting ByteArray which is not a multiple of 8 to U64Array."},
        {"words of string", TaviValue("abcdefgh"), 2, "Not implicitly converting String to U64Array."},
        {"bytes of number", TaviValue::makeU64(1), 3, "Not implicitly converting NumberU64 to ByteArray."},
        {"raw words of string", TaviValue("x"), 4,
         "getU64JsonDataForObjectOrArray() may only be called for Object, Array or Message."},
    };
    for (StrictFailure const& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            uint64_t const* w = nullptr;
            size_t n = 0;
            switch (c.operation) {
            case 0:
                c.value.getAsString();
                break;
            case 1:
                c.value.getAsDouble();
                break;
            case 2:
                c.value.getAsU64Array();
                break;
            case 3:
                c.value.getAsByteArray();
                break;
            default:
                c.value.getU64JsonDataForObjectOrArray(w, n);
                break;
            }
            ADD_FAILURE() << "converted";
        } catch (TaviErrorTypeMismatch const& e) {
            EXPECT_EQ(E_type_mismatch, e.getErrorCode());
            EXPECT_EQ(c.text, e.getMessage());
            EXPECT_EQ("", e.getData());
        }
    }
}

TEST(TaviValue, StrictConversions)
{
    EXPECT_EQ("abc", TaviValue("abc").getAsString());
    EXPECT_DOUBLE_EQ(18446744073709551615.0, TaviValue::makeU64(~0ull).getAsDouble());
    EXPECT_EQ(-1.0, TaviValue::makeS64(-1).getAsDouble());
    EXPECT_EQ(1.0, TaviValue::makeBool(true).getAsDouble());
    EXPECT_EQ(0.25, TaviValue::makeDouble(0.25).getAsDouble());
    EXPECT_EQ(std::vector<uint64_t>({0x0807060504030201ull}), bytes({1, 2, 3, 4, 5, 6, 7, 8}).getAsU64Array());
    EXPECT_EQ(std::vector<uint64_t>({5, 6}), words({5, 6}).getAsU64Array());
    EXPECT_EQ(16u, words({1, 2}).getAsByteArray().size());
    EXPECT_EQ(std::vector<uint8_t>({1, 0, 0}), words({1, 2}).getAsByteArray(3));
    uint64_t const* w = nullptr;
    size_t n = 0;
    const TaviValue object = json(TaviValue::Object, {0xB000000000000002ull, 0});
    object.getU64JsonDataForObjectOrArray(w, n);
    ASSERT_EQ(2u, n);
    EXPECT_EQ(0xB000000000000002ull, w[0]);
}

struct BoolCase
{
    char const* label;
    TaviValue value;
    bool defaultValue;
    bool expected;
};

TEST(TaviValue, GetAsBool)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    const BoolCase cases[] = {
        {"null", TaviValue(), true, false},
        {"false", TaviValue::makeBool(false), true, false},
        {"u64 2", TaviValue::makeU64(2), false, true},
        {"s64 0", TaviValue::makeS64(0), true, false},
        {"+0.0", TaviValue::makeDouble(0.0), true, false},
        {"-0.0", TaviValue::makeDouble(-0.0), true, false},
        {"NaN", TaviValue::makeDouble(nan), false, true},
        {"Enabled", TaviValue("Enabled"), false, true},
        {"N", TaviValue("N"), true, false},
        {"disabled", TaviValue("disabled"), true, false},
        {"0x0", TaviValue("0x0"), true, false},
        {"010", TaviValue("010"), false, true},
        {"2.5", TaviValue("2.5"), false, true},
        {"0.0", TaviValue("0.0"), true, false},
        {"maybe", TaviValue("maybe"), true, true},
        {"maybe default false", TaviValue("maybe"), false, false},
        {"empty string", TaviValue(""), true, true},
        {"empty bytes", bytes({}), true, false},
        {"bytes", bytes({0}), false, true},
        {"empty words", words({}), true, false},
        {"empty object", json(TaviValue::Object, {0xB000000000000002ull, 0}), true, false},
        {"object", json(TaviValue::Object, {0xB000000000000004ull, 1, 0x2000000000006101ull, 1}), false, true},
        {"empty array", json(TaviValue::Array, {0xA000000000000002ull, 0}), true, false},
        {"no words", json(TaviValue::Array, {}), true, false},
        {"empty request", json(TaviValue::Message, {0xE020000000000003ull, 0, 0}), true, false},
        {"empty response", json(TaviValue::Message, {0xE220000000000004ull, 0, 0, 0}), true, false},
        {"response", json(TaviValue::Message, {0xE220000000000005ull, 0, 0, 0, 0xCD00000000000000ull}), false, true},
    };
    for (BoolCase const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.expected, c.value.getAsBool(c.defaultValue));
    }
}

struct U64Case
{
    char const* label;
    TaviValue value;
    uint64_t expected;
};

TEST(TaviValue, ConvertToU64)
{
    const uint64_t d = 0xDEFA;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    const U64Case cases[] = {
        {"null", TaviValue(), 0},
        {"true", TaviValue::makeBool(true), 1},
        {"s64 -1", TaviValue::makeS64(-1), ~0ull},
        {"1.5", TaviValue::makeDouble(1.5), 2},
        {"2.49", TaviValue::makeDouble(2.49), 2},
        {"-0.6", TaviValue::makeDouble(-0.6), d},
        {"2^63", TaviValue::makeDouble(9223372036854775808.0), 0x8000000000000000ull},
        {"just below 2^64", TaviValue::makeDouble(18446744073709549568.0), 0xFFFFFFFFFFFFF800ull},
        // 2^64 does not fit: the default, not 0x8000000000000000.
        {"2^64", TaviValue::makeDouble(18446744073709551616.0), d},
        {"NaN", TaviValue::makeDouble(nan), d},
        {"string 0x10", TaviValue("0x10"), 16},
        {"string 010", TaviValue("010"), 8},
        {"string 1.5", TaviValue("1.5"), 2},
        {"string 2.4 ", TaviValue("2.4 "), 2},
        {"string  7", TaviValue("  7"), 7},
        {"string -0.6", TaviValue("-0.6"), d},
        {"string -1", TaviValue("-1"), ~0ull},
        {"string 12abc", TaviValue("12abc"), d},
        {"string empty", TaviValue(""), d},
        {"string 1e3", TaviValue("1e3"), 1000},
        {"string 2^64", TaviValue("18446744073709551616"), d},
        {"string 1.8446744073709552e19", TaviValue("1.8446744073709552e19"), d},
        {"bytes 01 02", bytes({1, 2}), 0x0201},
        {"no bytes", bytes({}), 0},
        {"9 bytes", bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}), d},
        {"one word", words({0x1234}), 0x1234},
        {"two words", words({1, 2}), d},
        {"array", json(TaviValue::Array, {0xA000000000000002ull, 0}), d},
    };
    for (U64Case const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.expected, c.value.convertToU64(d));
    }
}

struct TextCase
{
    char const* label;
    TaviValue value;
    char const* text;
};

TEST(TaviValue, ToString)
{
    const TextCase cases[] = {
        {"null", TaviValue(), "null"},
        {"true", TaviValue::makeBool(true), "true"},
        {"false", TaviValue::makeBool(false), "false"},
        {"u64 255", TaviValue::makeU64(255), "0xff"},
        {"s64 -255", TaviValue::makeS64(-255), "-0xff"},
        {"s64 -1", TaviValue::makeS64(-1), "-0x1"},
        {"s64 min", TaviValue::makeS64(INT64_MIN), "-0x8000000000000000"},
        {"s64 16", TaviValue::makeS64(16), "0x10"},
        {"double 0.5", TaviValue::makeDouble(0.5), "0.5"},
        {"string", TaviValue("text"), "text"},
        {"bytes", bytes({0x0A, 0xFF}), "0A FF"},
        {"words", words({1, 0xABCDEF}), "0000000000000001 0000000000ABCDEF"},
        {"empty object", json(TaviValue::Object, {0xB000000000000002ull, 0}), "{}"},
        {"array", json(TaviValue::Array, {0xA000000000000004ull, 2, 9, 4096}), "[9, 4096 /*0x1000u*/]"},
    };
    for (TextCase const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.text, c.value.toString());
    }
}

// A value nested far deeper than any text form allows still prints, ending in
// the writer's error text, without exhausting the stack.
TEST(TaviValue, ToStringOfDeeplyNestedArray)
{
    const size_t depth = 100000;
    std::vector<uint64_t> w(2 * depth + 1);
    for (size_t i = 0; i < depth; ++i) {
        w[2 * i] = 0xA000000000000000ull | (2 * (depth - i) + 1);
        w[2 * i + 1] = 1;
    }
    w[2 * depth] = 0xCD00000000000000ull;
    const std::string text = TaviValue::makeU64Json(TaviValue::Array, w.data(), w.size()).toString();
    EXPECT_NE(std::string::npos, text.find("(encoding error: nesting too deep)"));
}

TEST(TaviValue, RawWordsAndEntries)
{
    EXPECT_EQ(std::vector<uint64_t>({1}), TaviValue::makeBool(true).toU64Words());
    EXPECT_EQ(std::vector<uint64_t>({0x0000006867666564ull}), TaviValue("defgh").toU64Words());
    EXPECT_EQ(std::vector<uint64_t>({0x6867666564636261ull, 0x69}), TaviValue("abcdefghi").toU64Words());
    EXPECT_TRUE(TaviValue().toU64Words().empty());
    EXPECT_TRUE(json(TaviValue::Array, {0xA000000000000002ull, 0}).toU64Words().empty());

    std::vector<uint64_t> out;
    EXPECT_EQ(E_type_mismatch, convertEntryToU64Array({"a", TaviValue("abcdefgh")}, out));
    EXPECT_EQ(E_type_mismatch, convertEntryToU64Array({"a", bytes({1, 2, 3})}, out));
    EXPECT_EQ(E_type_mismatch, convertEntryToU64Array({"a", TaviValue::makeU64(3)}, out));
    EXPECT_EQ(E_ok, convertEntryToU64Array({"a", words({3, 4})}, out));
    EXPECT_EQ(std::vector<uint64_t>({3, 4}), out);
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
