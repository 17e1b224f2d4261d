#include "Framework/zg/serialization/JSONValue.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

using zg::JSONValue;

struct DoubleCase
{
    char const* label;
    double input;
    uint32_t type;
};

TEST(JSONValueTest, DoublesHoldingIntegersBecomeIntegers)
{
    const DoubleCase cases[] = {
        {"3.0", 3.0, JSONValue::TypeUint},
        {"-2.0", -2.0, JSONValue::TypeInt},
        {"-0.0", -0.0, JSONValue::TypeUint},
        {"2^64", 18446744073709551616.0, JSONValue::TypeDouble},
        {"largest double below 2^64", 18446744073709549568.0, JSONValue::TypeUint},
        {"-2^63", -9223372036854775808.0, JSONValue::TypeInt},
        {"below -2^63", -9223372036854777856.0, JSONValue::TypeDouble},
        {"0.5", 0.5, JSONValue::TypeDouble},
        {"NaN", std::nan(""), JSONValue::TypeDouble},
        {"infinity", std::numeric_limits<double>::infinity(), JSONValue::TypeDouble},
        {"-infinity", -std::numeric_limits<double>::infinity(), JSONValue::TypeDouble},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(JSONValue(c.input).type(), c.type);
    }
    EXPECT_EQ(JSONValue(3.0).asUint64(), 3u);
    EXPECT_EQ(JSONValue(-2.0).asInt64(), -2);
    EXPECT_EQ(JSONValue(-0.0).asUint64(), 0u);
    EXPECT_EQ(JSONValue(18446744073709549568.0).asUint64(), 18446744073709549568ull);
    EXPECT_EQ(JSONValue(-9223372036854775808.0).asInt64(), std::numeric_limits<int64_t>::min());
}

TEST(JSONValueTest, IntegersAreSplitBySign)
{
    EXPECT_EQ(JSONValue(int32_t(-1)).type(), JSONValue::TypeInt);
    EXPECT_EQ(JSONValue(int32_t(-1)).asInt64(), -1);
    EXPECT_EQ(JSONValue(int64_t(0)).type(), JSONValue::TypeUint);
    EXPECT_EQ(JSONValue(int32_t(5)).type(), JSONValue::TypeUint);
    EXPECT_EQ(JSONValue(uint32_t(0xFFFFFFFFu)).asUint64(), 0xFFFFFFFFull);
    EXPECT_EQ(JSONValue(std::numeric_limits<int64_t>::min()).asInt64(), std::numeric_limits<int64_t>::min());
}

// Every accessor failure with its exact message and exception class.
struct AccessCase
{
    char const* label;
    std::function<void()> access;
    char const* kind;
    char const* message;
};

template <typename E>
bool throwsAs(std::function<void()> const& f, std::string& message)
{
    try {
        f();
    } catch (const E& e) {
        message = e.what();
        return true;
    } catch (...) {
    }
    return false;
}

TEST(JSONValueTest, AccessorFailuresCarryTheirMessages)
{
    const JSONValue twoPow63(uint64_t(9223372036854775808ull));
    const JSONValue minusOne(int32_t(-1));
    const JSONValue text("abc");
    const JSONValue null;
    JSONValue array = JSONValue::makeArray(3);
    JSONValue object = JSONValue::makeObject();
    const AccessCase cases[] = {
        {"int64 of 2^63", [&] { twoPow63.asInt64(); }, "Overflow", "Value 9223372036854775808 is too large for int64"},
        {"uint8 of -1", [&] { minusOne.asUint8(); }, "Underflow", "Value -1 is too small for uint8"},
        {"uint64 of -1", [&] { minusOne.asUint64(); }, "Underflow", "Value -1 is too small for uint64"},
        {"int8 of 128", [&] { JSONValue(128).asInt8(); }, "Overflow", "Value 128 is too large for int8"},
        {"int8 of -129", [&] { JSONValue(-129).asInt8(); }, "Underflow", "Value -129 is too small for int8"},
        {"int16 of 32768", [&] { JSONValue(32768).asInt16(); }, "Overflow", "Value 32768 is too large for int16"},
        {"int32 of -2^31-1", [&] { JSONValue(int64_t(-2147483649LL)).asInt32(); }, "Underflow",
         "Value -2147483649 is too small for int32"},
        {"uint16 of 65536", [&] { JSONValue(65536).asUint16(); }, "Overflow", "Value 65536 is too large for uint16"},
        {"uint32 of 2^32", [&] { JSONValue(uint64_t(1) << 32).asUint32(); }, "Overflow",
         "Value 4294967296 is too large for uint32"},
        {"bool of null", [&] { null.asBool(); }, "WrongType", "tried to access value of type null as true"},
        {"int32 of string", [&] { text.asInt32(); }, "WrongType", "tried to access value of type string as integer"},
        {"uint8 of double", [&] { JSONValue(0.5).asUint8(); }, "WrongType",
         "tried to access value of type floating point as integer"},
        {"string of false", [&] { JSONValue(false).asString(); }, "WrongType",
         "tried to access value of type false as string"},
        {"double of 2^53+1", [&] { JSONValue(uint64_t(9007199254740993ull)).asDouble(); }, "WrongType",
         "tried to access value of type integer as floating point"},
        {"double of uint64 max", [&] { JSONValue(std::numeric_limits<uint64_t>::max()).asDouble(); }, "WrongType",
         "tried to access value of type integer as floating point"},
        {"double of array", [&] { array.asDouble(); }, "WrongType",
         "tried to access value of type array as floating point"},
        {"member of array", [&] { array.member("x"); }, "WrongType", "tried to access value of type array as object"},
        {"at of object", [&] { object.at(0); }, "WrongType", "tried to access value of type object as array"},
        {"append to object", [&] { object.append(JSONValue()); }, "WrongType",
         "tried to access value of type object as array"},
        {"at past the end", [&] { array.at(3); }, "OutOfRange",
         "JSON array index out of range (index 3 but array size 3)"},
        {"absent member", [&] { object.getMember("size"); }, "OutOfRange", "JSON object has no key \"size\""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        std::string message;
        std::string kind = c.kind;
        bool thrown = kind == "Overflow"    ? throwsAs<JSONValue::Overflow>(c.access, message)
                      : kind == "Underflow" ? throwsAs<JSONValue::Underflow>(c.access, message)
                      : kind == "WrongType" ? throwsAs<JSONValue::WrongType>(c.access, message)
                                            : throwsAs<JSONValue::OutOfRange>(c.access, message);
        EXPECT_TRUE(thrown) << "expected " << kind;
        EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(object.memberCount(), 0u);
}

TEST(JSONValueTest, WrongTypeCarriesBothCodes)
{
    try {
        JSONValue().asBool();
        FAIL() << "no exception";
    } catch (JSONValue::SerializationException const& base) {
        auto* wrong = dynamic_cast<JSONValue::WrongType const*>(&base);
        ASSERT_NE(wrong, nullptr);
        EXPECT_EQ(wrong->requested(), 6u);
        EXPECT_EQ(wrong->actual(), 8u);
    }
    EXPECT_STREQ(JSONValue::WrongType::typeName(9), "invalid");
    EXPECT_STREQ(JSONValue::WrongType::typeName(2), "integer");
}

TEST(JSONValueTest, AccessorsAcceptTheirWholeRange)
{
    EXPECT_EQ(JSONValue(-128).asInt8(), -128);
    EXPECT_EQ(JSONValue(127).asInt8(), 127);
    EXPECT_EQ(JSONValue(-32768).asInt16(), -32768);
    EXPECT_EQ(JSONValue(std::numeric_limits<int32_t>::min()).asInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(JSONValue(uint64_t(9223372036854775807ull)).asInt64(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(JSONValue(255).asUint8(), 255);
    EXPECT_EQ(JSONValue(65535).asUint16(), 65535);
    EXPECT_EQ(JSONValue(uint32_t(4294967295u)).asUint32(), 4294967295u);
    EXPECT_EQ(JSONValue(uint64_t(9007199254740992ull)).asDouble(), 9007199254740992.0);
    EXPECT_EQ(JSONValue(int64_t(-9007199254740992LL)).asDouble(), -9007199254740992.0);
    EXPECT_EQ(JSONValue(2.5).asDouble(), 2.5);
    EXPECT_TRUE(JSONValue(true).asBool());
    EXPECT_FALSE(JSONValue(false).asBool());
    EXPECT_EQ(JSONValue(std::string("a\0b", 3)).asString(), std::string("a\0b", 3));
}

TEST(JSONValueTest, MemberInsertsWhereGetMemberAndInsertDoNot)
{
    JSONValue object = JSONValue::makeObject();
    object.member("a") = JSONValue(1);
    EXPECT_THROW(object.getMember("b"), JSONValue::OutOfRange);
    EXPECT_FALSE(object.hasMember("b"));
    EXPECT_EQ(object.member("b").type(), JSONValue::TypeNull);
    EXPECT_TRUE(object.hasMember("b"));

    auto kept = object.insert("a", JSONValue(2));
    EXPECT_FALSE(kept.second);
    EXPECT_EQ(object.getMember("a").asUint32(), 1u);
    auto added = object.insert("c", JSONValue(3));
    EXPECT_TRUE(added.second);
    EXPECT_EQ(added.first->first, "c");
    EXPECT_EQ(object.memberCount(), 3u);
}

TEST(JSONValueTest, MembersAreOrderedByteWise)
{
    JSONValue object = JSONValue::makeObject();
    for (char const* name : {"b", "\xE9", "ab", "B", "a", "_"})
        object.member(name) = JSONValue(name);
    std::string order;
    for (auto it = object.membersBegin(); it != object.membersEnd(); ++it)
        order += it->first + "|";
    EXPECT_EQ(order, "B|_|a|ab|b|\xE9|");
}

TEST(JSONValueTest, CopiesAreDeep)
{
    JSONValue original = JSONValue::makeObject();
    original.member("list") = JSONValue::makeArray(2);
    original.member("list").at(0) = JSONValue("x");
    JSONValue copy(original);
    copy.member("list").at(0) = JSONValue("changed");
    copy.member("list").append(JSONValue(7));
    EXPECT_EQ(original.getMember("list").at(0).asString(), "x");
    EXPECT_EQ(original.getMember("list").arraySize(), 2u);
    EXPECT_EQ(copy.getMember("list").arraySize(), 3u);
    EXPECT_NE(copy, original);
    copy = original;
    EXPECT_EQ(copy, original);
}

TEST(JSONValueTest, AssigningAMemberToItsOwnerKeepsTheMember)
{
    // The source lives inside the destination: it must be copied before the
    // destination releases its old content.
    JSONValue value = JSONValue::makeObject();
    value.member("inner") = JSONValue::makeArray();
    value.member("inner").append(JSONValue("kept"));
    value = value.getMember("inner");
    ASSERT_EQ(value.type(), JSONValue::TypeArray);
    EXPECT_EQ(value.at(0).asString(), "kept");

    JSONValue array = JSONValue::makeArray();
    array.append(JSONValue("first"));
    for (int i = 0; i < 20; ++i)
        array.append(array.at(0));
    EXPECT_EQ(array.arraySize(), 21u);
    EXPECT_EQ(array.at(20).asString(), "first");
}

TEST(JSONValueTest, KeyOfFindsTheMemberByIdentity)
{
    JSONValue object = JSONValue::makeObject();
    object.member("x") = JSONValue(1);
    object.member("y") = JSONValue(1);
    EXPECT_EQ(object.keyOf(object.getMember("y")), "y");
    JSONValue equalButElsewhere(1);
    EXPECT_EQ(object.keyOf(equalButElsewhere), "<invalid>");
}

TEST(JSONValueTest, MakeArrayHoldsNulls)
{
    JSONValue array = JSONValue::makeArray(2);
    EXPECT_EQ(array.arraySize(), 2u);
    EXPECT_EQ(array.at(1).type(), JSONValue::TypeNull);
    EXPECT_EQ(std::distance(array.elementsBegin(), array.elementsEnd()), 2);
}

}  // namespace
