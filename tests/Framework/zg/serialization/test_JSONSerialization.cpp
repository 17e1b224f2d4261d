#include "Framework/zg/serialization/JSONReader.h"
#include "Framework/zg/serialization/JSONSerialization.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cp::JSONSerialization;
using cp::SerializationInterface;
using zg::JSONValue;

JSONValue parsed(std::string const& text)
{
    std::istringstream in(text);
    zg::JSONStreamReader reader(in);
    JSONValue value;
    EXPECT_TRUE(reader.parse(value, false)) << reader.errorText();
    return value;
}

class Messages : public SerializationInterface::Callback
{
public:
    std::vector<std::string> texts;
    void reportMessage(char const* text) override { texts.push_back(text); }
};

struct MisuseCase
{
    char const* label;
    std::function<void(SerializationInterface&)> calls;
    char const* message;
};

// Writer misuse: every message of the writer and the shared end checks.
TEST(JSONSerializationTest, WriterRefusesMisnamedMembers)
{
    uint32_t value = 1;
    const MisuseCase cases[] = {
        {"named field in an array",
         [&](SerializationInterface& s) {
             s.start_array("a", nullptr);
             s.field("x", &value);
         },
         "field(\"x\", ...) current container is an array, so cannot have named members"},
        {"unnamed field in an object", [&](SerializationInterface& s) { s.field(nullptr, &value); },
         "field(...) current container is an object, so members must be named"},
        {"field name used twice",
         [&](SerializationInterface& s) {
             s.field("x", &value);
             s.field("x", &value);
         },
         "field \"x\" already exists"},
        {"named object in an array",
         [&](SerializationInterface& s) {
             s.start_array("a", nullptr);
             s.start_object("o");
         },
         "start_object(\"o\") current container is an array, so cannot have named members"},
        {"unnamed object in an object", [&](SerializationInterface& s) { s.start_object(nullptr); },
         "start_object() current container is an object, so members must be named"},
        {"named array in an array",
         [&](SerializationInterface& s) {
             s.start_array("a", nullptr);
             s.start_array("b", nullptr);
         },
         "start_array(\"b\") current container is an array, so cannot have named members"},
        {"unnamed array in an object", [&](SerializationInterface& s) { s.start_array(nullptr, nullptr); },
         "start_array() current container is an object, so members must be named"},
        {"object name used twice",
         [&](SerializationInterface& s) {
             s.field("x", &value);
             s.start_object("x");
         },
         "member \"x\" already exists"},
        {"unnamed end_array in an object",
         [&](SerializationInterface& s) {
             s.start_array("a", nullptr);
             s.end_array(nullptr);
         },
         "end_array() current container is an object, so members must be named"},
        {"end_array on an object",
         [&](SerializationInterface& s) {
             s.start_object("o");
             s.end_array("o");
         },
         "end_array(\"o\") current item is an object not an array"},
        {"end_array of another member",
         [&](SerializationInterface& s) {
             s.start_array("a", nullptr);
             s.end_array("b");
         },
         "end_array(\"b\") does not match current array"},
        {"named end_array in an array",
         [&](SerializationInterface& s) {
             s.start_array("a", nullptr);
             s.start_array(nullptr, nullptr);
             s.end_array("x");
         },
         "end_array(\"x\") current container is an array, so cannot have named members"},
        {"end_object on an array",
         [&](SerializationInterface& s) {
             s.start_array("a", nullptr);
             s.end_object("a");
         },
         "end_object(\"a\") current item is an array not an object"},
        {"end_object of another member",
         [&](SerializationInterface& s) {
             s.start_object("o");
             s.end_object("p");
         },
         "end_object(\"p\") does not match current object"},
        {"named end_object in an array",
         [&](SerializationInterface& s) {
             s.start_array("a", nullptr);
             s.start_object(nullptr);
             s.end_object("x");
         },
         "end_object(\"x\") current container is an array, so cannot have named members"},
        {"unnamed end_object in an object",
         [&](SerializationInterface& s) {
             s.start_object("o");
             s.end_object(nullptr);
         },
         "end_object() current container is an object, so members must be named"},
        {"end_object without start", [&](SerializationInterface& s) { s.end_object("o"); },
         "end_object(\"o\") has no matching start_object"},
        {"end_array without start", [&](SerializationInterface& s) { s.end_array(nullptr); },
         "end_array() has no matching start_array"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        JSONSerialization<0> writer(nullptr);
        try {
            c.calls(writer);
            ADD_FAILURE() << "no exception";
        } catch (JSONValue::SerializationException const& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(JSONSerializationTest, WriterBuildsNestedDocuments)
{
    JSONSerialization<0> writer(nullptr);
    EXPECT_TRUE(writer.isSaving());
    int8_t small = -1;
    uint16_t word = 65535;
    double half = 0.5;
    std::string text = "t";
    writer.field("small", &small);
    writer.start_array("list", nullptr);
    writer.field(nullptr, &word);
    writer.start_object(nullptr);
    writer.field("half", &half);
    writer.end_object(nullptr);
    writer.start_array(nullptr, nullptr);
    writer.field(nullptr, &text);
    writer.end_array(nullptr);
    writer.end_array("list");
    EXPECT_EQ(writer.root(), parsed("{\"small\":-1,\"list\":[65535,{\"half\":0.5},[\"t\"]]}"));
    EXPECT_EQ(writer.root().getMember("small").type(), JSONValue::TypeInt);
}

TEST(JSONSerializationTest, ReaderTakesElementsInOrderAndCountsThem)
{
    JSONSerialization<1> reader(parsed("{\"list\":[7,{\"half\":0.5},[\"t\"]],\"flag\":true}"), nullptr);
    EXPECT_FALSE(reader.isSaving());
    uint64_t count = 0;
    uint32_t first = 0;
    double half = 0;
    std::string text;
    bool flag = false;
    reader.start_array("list", &count);
    EXPECT_EQ(count, 3u);
    reader.field("ignored in arrays", &first);
    reader.start_object(nullptr);
    reader.field("half", &half);
    reader.end_object(nullptr);
    uint64_t innerCount = 0;
    reader.start_array(nullptr, &innerCount);
    EXPECT_EQ(innerCount, 1u);
    reader.field(nullptr, &text);
    reader.end_array(nullptr);
    reader.end_array("list");
    reader.field("flag", &flag);
    EXPECT_EQ(first, 7u);
    EXPECT_EQ(half, 0.5);
    EXPECT_EQ(text, "t");
    EXPECT_TRUE(flag);
}

TEST(JSONSerializationTest, ReaderRefusesWhatTheStreamDoesNotHold)
{
    const MisuseCase cases[] = {
        {"elements left unread",
         [](SerializationInterface& s) {
             uint64_t n = 0;
             uint8_t v = 0;
             s.start_array("list", &n);
             s.field(nullptr, &v);
             s.end_array("list");
         },
         "end_array(\"list\") called before all elements were consumed. 1items consumed but array has 3 elements"},
        {"elements left unread in an unnamed array",
         [](SerializationInterface& s) {
             s.start_array("nested", nullptr);
             s.start_array(nullptr, nullptr);
             s.end_array(nullptr);
         },
         "end_array() called before all elements were consumed. 0items consumed but array has 1 elements"},
        {"reading past the end",
         [](SerializationInterface& s) {
             uint8_t v = 0;
             s.start_array("list", nullptr);
             for (int i = 0; i < 4; ++i)
                 s.field(nullptr, &v);
         },
         "JSON array index out of range (index 3 but array size 3)"},
        {"object stored where an array is expected", [](SerializationInterface& s) { s.start_array("obj", nullptr); },
         "tried to access value of type object as array"},
        {"number stored where an object is expected", [](SerializationInterface& s) { s.start_object("num"); },
         "tried to access value of type integer as object"},
        {"absent member", [](SerializationInterface& s) { s.start_object("none"); }, "JSON object has no key \"none\""},
        {"unnamed field in an object",
         [](SerializationInterface& s) {
             bool b = false;
             s.field(nullptr, &b);
         },
         "field(...) current container is an object, so members must be named"},
        {"wrong kind of field",
         [](SerializationInterface& s) {
             std::string t;
             s.field("num", &t);
         },
         "tried to access value of type integer as string"},
    };
    const JSONValue document = parsed("{\"list\":[1,2,3],\"nested\":[[1]],\"obj\":{},\"num\":5}");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        JSONSerialization<1> reader(document, nullptr);
        try {
            c.calls(reader);
            ADD_FAILURE() << "no exception";
        } catch (JSONValue::SerializationException const& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(JSONSerializationTest, ComparerReportsEachDifferenceWithItsPath)
{
    Messages messages;
    JSONSerialization<2> comparer(
        parsed("{\"a\":{\"list\":[1,{\"x\":2.5}]},\"on\":true,\"name\":\"old\",\"ratio\":0.1234567,\"same\":-3}"),
        &messages);
    EXPECT_TRUE(comparer.isSaving());
    uint32_t one = 1;
    double x = 2.75;
    bool on = false;
    std::string name = "new";
    double ratio = 0.1234568;
    int64_t same = -3;
    comparer.start_object("a");
    uint64_t count = 99;
    comparer.start_array("list", &count);
    EXPECT_EQ(count, 2u);
    comparer.field(nullptr, &one);
    comparer.start_object(nullptr);
    comparer.field("x", &x);
    comparer.end_object(nullptr);
    comparer.end_array("list");
    comparer.end_object("a");
    comparer.field("on", &on);
    comparer.field("name", &name);
    comparer.field("ratio", &ratio);
    comparer.field("same", &same);
    EXPECT_FALSE(comparer.isConsistent());
    EXPECT_EQ(messages.texts, (std::vector<std::string>{
                                  "a.list[1].x is inconsistent: Expected 2.5, found 2.75",
                                  "on is inconsistent: Expected 1, found 0",
                                  "name is inconsistent: Expected old, found new",
                                  "ratio is inconsistent: Expected 0.1234567, found 0.1234568",
                              }));
    // Comparing leaves the component's values alone.
    EXPECT_EQ(x, 2.75);
    EXPECT_EQ(name, "new");
}

TEST(JSONSerializationTest, ComparerNeverMatchesNaN)
{
    Messages messages;
    JSONSerialization<2> comparer(parsed("{\"d\":1.5}"), &messages);
    double nan = std::nan("");
    comparer.field("d", &nan);
    EXPECT_FALSE(comparer.isConsistent());
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "d is inconsistent: Expected 1.5, found nan");
}

}  // namespace
