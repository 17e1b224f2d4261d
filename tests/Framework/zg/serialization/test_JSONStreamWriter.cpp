#include "Framework/zg/serialization/JSONStreamWriter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

namespace {

using zg::JSONCheckpointWriter;
using zg::JSONStreamWriter;
using zg::JSONValue;

std::string written(JSONValue const& value, bool hexNumbers = false, bool pretty = false)
{
    std::ostringstream out;
    JSONStreamWriter writer(hexNumbers, pretty);
    writer.write(out, value);
    return out.str();
}

std::string checkpointText(JSONValue const& value)
{
    std::ostringstream out;
    JSONCheckpointWriter writer(false, true);
    writer.write(out, value);
    return out.str();
}

struct WriteCase
{
    char const* label;
    JSONValue value;
    bool hexNumbers;
    bool pretty;
    char const* text;
};

JSONValue nested()
{
    JSONValue object = JSONValue::makeObject();
    object.member("b") = JSONValue::makeObject();
    object.member("b").member("c") = JSONValue::makeArray();
    object.member("b").member("c").append(JSONValue(1));
    object.member("b").member("c").append(JSONValue(2));
    object.member("a") = JSONValue(1);
    return object;
}

JSONValue arrayOfObject()
{
    JSONValue array = JSONValue::makeArray();
    JSONValue element = JSONValue::makeObject();
    element.member("a") = JSONValue(1);
    array.append(element);
    array.append(JSONValue::makeArray());
    return array;
}

TEST(JSONStreamWriterTest, WritesTheSystemTextForm)
{
    const WriteCase cases[] = {
        {"bytes that need escapes", JSONValue(std::string("A\0\x7F\xE9/", 5)), false, false,
         "\"A\\u0000\\u007f\\u00e9/\""},
        {"named escapes", JSONValue("\b\f\n\r\t"), false, false, "\"\\b\\f\\n\\r\\t\""},
        {"other control bytes", JSONValue("\x01\x1F"), false, false, "\"\\u0001\\u001f\""},
        {"quote and backslash", JSONValue("say \"hi\" \\o/"), false, false, "\"say \\\"hi\\\" \\\\o/\""},
        {"255 in hex", JSONValue(255), true, false, "0xff"},
        {"0 in hex", JSONValue(0), true, false, "0x0"},
        {"uint64 max in hex", JSONValue(std::numeric_limits<uint64_t>::max()), true, false, "0xffffffffffffffff"},
        {"-1 with hex numbers", JSONValue(-1), true, false, "-1"},
        {"3.5 with hex numbers", JSONValue(3.5), true, false, "3.5"},
        {"uint64 max", JSONValue(std::numeric_limits<uint64_t>::max()), false, false, "18446744073709551615"},
        {"int64 min", JSONValue(std::numeric_limits<int64_t>::min()), false, false, "-9223372036854775808"},
        {"3.0 is an integer", JSONValue(3.0), false, false, "3"},
        {"-2.0 is an integer", JSONValue(-2.0), false, false, "-2"},
        {"keywords",
         [] {
             JSONValue a = JSONValue::makeArray();
             a.append(JSONValue(true));
             a.append(JSONValue(false));
             a.append(JSONValue());
             return a;
         }(),
         false, true, "[true, false, null]"},
        {"empty array", JSONValue::makeArray(), false, true, "[]"},
        {"empty object", JSONValue::makeObject(), false, false, "{}"},
        {"empty object, pretty", JSONValue::makeObject(), false, true, "{\n}"},
        {"nested, compact", nested(), false, false, "{\"a\":1,\"b\":{\"c\":[1,2]}}"},
        {"nested, pretty", nested(), false, true, "{\n    \"a\" : 1,\n    \"b\" : {\n        \"c\" : [1, 2]\n    }\n}"},
        {"objects inside arrays start lines", arrayOfObject(), false, true, "[{\n    \"a\" : 1\n}, []]"},
        {"NaN is the stream's text", JSONValue(std::nan("")), false, false, "nan"},
        {"infinity is the stream's text", JSONValue(-std::numeric_limits<double>::infinity()), false, false, "-inf"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(written(c.value, c.hexNumbers, c.pretty), c.text);
    }
}

TEST(JSONStreamWriterTest, DoublesAreWrittenSoThatTheyReadBackExactly)
{
    // Six significant digits would write 0.1234567 as 0.123457.
    const struct
    {
        double value;
        char const* text;
    } cases[] = {
        {0.1234567, "0.1234567"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-2.5, "-2.5"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
        {18446744073709551616.0, "18446744073709551616"},
        {123456.789, "123456.789"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(written(JSONValue(c.value)), c.text);
    }
}

TEST(JSONStreamWriterTest, LeavesTheStreamFormatAsItFoundIt)
{
    std::ostringstream out;
    out << std::hex << std::showbase << std::uppercase;
    out.precision(3);
    const std::ios_base::fmtflags before = out.flags();
    JSONValue array = JSONValue::makeArray();
    array.append(JSONValue(26));
    array.append(JSONValue(0.1234567));
    JSONStreamWriter(false, false).write(out, array);
    EXPECT_EQ(out.str(), "[26,0.1234567]");
    EXPECT_EQ(out.flags(), before);
    out << 26;
    EXPECT_EQ(out.str(), "[26,0.1234567]0X1A");
}

TEST(JSONStreamWriterTest, CheckpointObjectPutsComponentAndVersionFirst)
{
    JSONValue root = JSONValue::makeObject();
    root.member("size") = JSONValue(uint64_t(4096));
    root.member("preconditions") = JSONValue::makeObject();
    root.member("version") = JSONValue::makeArray();
    for (uint32_t part : {11u, 23u, 25u})
        root.member("version").append(JSONValue(part));
    root.member("component") = JSONValue("RAMDevice");
    EXPECT_EQ(checkpointText(root), "{\n"
                                    "    \"component\" : \"RAMDevice\",\n"
                                    "    \"version\" : [11, 23, 25],\n"
                                    "    \"preconditions\" : {\n"
                                    "    },\n"
                                    "    \"size\" : 4096\n"
                                    "}");
}

TEST(JSONStreamWriterTest, CheckpointFormAppliesToNestedObjects)
{
    JSONValue inner = JSONValue::makeObject();
    inner.member("a") = JSONValue(1);
    inner.member("component") = JSONValue("x");
    JSONValue root = JSONValue::makeObject();
    root.member("list") = JSONValue::makeArray();
    root.member("list").append(inner);
    root.member("only") = JSONValue::makeObject();
    root.member("only").member("version") = JSONValue(2);
    EXPECT_EQ(checkpointText(root), "{\n"
                                    "    \"list\" : [{\n"
                                    "        \"component\" : \"x\",\n"
                                    "        \"a\" : 1\n"
                                    "    }],\n"
                                    "    \"only\" : {\n"
                                    "        \"version\" : 2\n"
                                    "    }\n"
                                    "}");
    EXPECT_EQ(checkpointText(JSONValue(-7)), "-7");
}

TEST(JSONStreamWriterTest, CompactCheckpointFormKeepsSpacedSeparators)
{
    JSONValue root = JSONValue::makeObject();
    root.member("component") = JSONValue("c");
    root.member("z") = JSONValue(1);
    std::ostringstream out;
    JSONCheckpointWriter(true, false).write(out, root);
    EXPECT_EQ(out.str(), "{\"component\" : \"c\",\"z\" : 0x1}");
}

}  // namespace
