#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviEventSourceInfo.h"
#include "Framework/tavi/TaviJsonTextParser.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

using Words = std::vector<uint64_t>;

// Records are compared through their one-line JSON text, which names every member.
std::string text(TaviU64JsonWriter const& w)
{
    return u64JsonToJsonString(w.data(), 0);
}

Words fromJson(char const* json)
{
    TaviU64JsonWriter w;
    jsonTextToU64Json(json, w);
    return w.toVector();
}

TEST(TaviU64JsonRecords, WritersOmitDefaults)
{
    struct Case
    {
        char const* label;
        std::function<void(TaviU64JsonWriter&)> write;
        char const* json;
    };
    const Case cases[] = {
        {"ping result with seqNr 0",
         [](TaviU64JsonWriter& w) {
             TaviPingResult r;
             r.seqNr = 0;
             w.writePingResult(r);
         },
         "{\"seqNr\":0}"},
        {"full ping result",
         [](TaviU64JsonWriter& w) {
             TaviPingResult r;
             r.payload = TaviValue("p");
             r.seqNr = 1;
             r.recursive = 2;
             r.numCallsOk = 3;
             r.errors = {0xE131};
             w.writePingResult(r);
         },
         "{\"payload\":\"p\",\"seqNr\":1,\"recursive\":2,\"numCallsOk\":3,\"errors\":[57649]}"},
        {"empty counter mode", [](TaviU64JsonWriter& w) { w.writeEventCounterMode(TaviEventCounterMode()); }, "{}"},
        {"counter mode",
         [](TaviU64JsonWriter& w) {
             TaviEventCounterMode m;
             m.overflowStopSim = true;
             m.nonOverflowTrace = true;
             w.writeEventCounterMode(m);
         },
         "{\"overflowStopSim\":true,\"nonOverflowTrace\":true}"},
        {"interface pointer",
         [](TaviU64JsonWriter& w) {
             TaviCppInterfacePointer p;
             p.pointer = 0x1000;
             p.typeIdName = "N4vexal4VOKAE";
             p.typeIdHashCode = 7;
             p.sizeOf = 8;
             p.pid = 99;
             w.writeCppInterfacePointer(p);
         },
         "{\"pointer\":4096,\"typeIdName\":\"N4vexal4VOKAE\",\"typeIdHashCode\":7,\"sizeof\":8,\"pid\":99}"},
        {"value map in name order",
         [](TaviU64JsonWriter& w) {
             w.writeValueMap({{"b", TaviValue::makeU64(2)}, {"a", TaviValue("x")}});
         },
         "{\"a\":\"x\",\"b\":2}"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviU64JsonWriter w;
        c.write(w);
        EXPECT_EQ(c.json, text(w));
    }
}

TEST(TaviU64JsonRecords, PingResultReadBack)
{
    const Words empty = fromJson("{}");
    TaviU64JsonReader reader(empty.data(), empty.size());
    TaviPingResult r;
    r.seqNr = 5;
    r.errors = {1};
    reader.readPingResult(r);
    EXPECT_EQ(TaviValue::Null, r.payload.getType());
    EXPECT_EQ(~0ull, r.seqNr);
    EXPECT_EQ(~0ull, r.recursive);
    EXPECT_EQ(~0ull, r.numCallsOk);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_TRUE(reader.atEnd());

    TaviPingResult full;
    full.payload = TaviValue::makeS64(-3);
    full.seqNr = 9;
    full.errors = {0xE100, 0xE101};
    TaviU64JsonWriter w;
    w.writePingResult(full);
    TaviU64JsonReader back(w.data(), w.size());
    TaviPingResult read;
    back.readPingResult(read);
    EXPECT_EQ(full.payload, read.payload);
    EXPECT_EQ(9u, read.seqNr);
    EXPECT_EQ(~0ull, read.recursive);
    EXPECT_EQ(full.errors, read.errors);
}

TEST(TaviU64JsonRecords, EventSourceInfoRead)
{
    const Words words =
        fromJson("{name:'trace', fields:[{name:'pc', type:'uint', size:8, enums:[{value:1, symbol:'one'}]},"
                 " {name:'s', type:'string', size:0, description:'text'}], evSrcId:4, counter:true,"
                 " options:{useByteArray:{type:'bool', optional:true, defval:true, description:'d'},"
                 " x:{type:'int'}}}");
    TaviU64JsonReader reader(words.data(), words.size());
    TaviEventSourceInfo info;
    reader.readEventSourceInfo(info);
    EXPECT_EQ("trace", info.name);
    EXPECT_EQ(4u, info.evSrcId);
    EXPECT_TRUE(info.counter);
    EXPECT_FALSE(info.hasSideEffects);
    EXPECT_EQ("", info.description);
    ASSERT_EQ(2u, info.fields.size());
    EXPECT_EQ("pc", info.fields[0].name);
    EXPECT_EQ(8u, info.fields[0].size);
    ASSERT_EQ(1u, info.fields[0].enums.size());
    EXPECT_EQ(TaviValue::makeU64(1), info.fields[0].enums[0].value);
    EXPECT_EQ("one", info.fields[0].enums[0].symbol);
    EXPECT_EQ("text", info.fields[1].description);
    ASSERT_EQ(2u, info.options.size());
    TaviEventOptionInfo const& option = info.options["useByteArray"];
    EXPECT_EQ("bool", option.type);
    EXPECT_TRUE(option.optional);
    EXPECT_EQ(TaviValue::makeBool(true), option.defval);
    EXPECT_EQ("d", option.description);
    EXPECT_FALSE(info.options["x"].optional);
    EXPECT_EQ(TaviValue::Null, info.options["x"].defval.getType());
    EXPECT_TRUE(reader.atEnd());
}

TEST(TaviU64JsonRecords, RecordReaderErrorsKeepTheirCodes)
{
    struct Case
    {
        char const* label;
        char const* json;
        int code;
        char const* message;
        char const* data;
    };
    const Case cases[] = {
        {"missing evSrcId", "{name:'a', fields:[]}", 0xEF11, "Unknown object member.", "{name:\"evSrcId\"}"},
        {"field of wrong type", "{name:'a', fields:[{name:1, type:'uint', size:8}], evSrcId:0}", 0xEF10,
         "Value is not a string.", "{name:\"fields\"}"},
        {"fields not an array", "{name:'a', fields:5, evSrcId:0}", 0xEF10, "Expected array.", "{name:\"fields\"}"},
        {"option without type", "{name:'a', fields:[], evSrcId:0, options:{o:{}}}", 0xEF11, "Unknown object member.",
         "{name:\"type\"}"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        const Words words = fromJson(c.json);
        TaviU64JsonReader reader(words.data(), words.size());
        TaviEventSourceInfo info;
        try {
            reader.readEventSourceInfo(info);
            ADD_FAILURE();
        } catch (TaviErrorException const& e) {
            EXPECT_EQ(c.code, e.getErrorCode());
            EXPECT_EQ(c.message, e.getMessage());
            EXPECT_EQ(c.data, e.getData());
        }
    }
}

TEST(TaviU64JsonRecords, OptionMapsAndGroups)
{
    const Words options = fromJson("{a:{type:'bool'}, a:{type:'int'}, b:{type:'string', enums:[{value:'x'}]}}");
    TaviU64JsonReader reader(options.data(), options.size());
    TaviEventOptionInfoMap map = {{"old", TaviEventOptionInfo()}};
    reader.readEventOptionInfoMap(map);
    ASSERT_EQ(2u, map.size());
    EXPECT_EQ("int", map["a"].type);  // the later member replaces the earlier
    ASSERT_EQ(1u, map["b"].enums.size());
    EXPECT_EQ(TaviValue("x"), map["b"].enums[0].value);

    const Words groups = fromJson("[{name:'Core', cname:'Core', resourceList:[1,2]}, {name:'B', cname:'B',"
                                  " description:'d', resourceList:[]}]");
    TaviU64JsonReader groupReader(groups.data(), groups.size());
    std::vector<TaviResourceGroupInfo> list(5);
    groupReader.readResourceGroupInfoList(list);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ((Words{1, 2}), list[0].resourceList);
    EXPECT_EQ("", list[0].description);
    EXPECT_EQ("d", list[1].description);
}

TEST(TaviU64JsonRecords, JoinStrings)
{
    EXPECT_EQ("TaviU64Json, TaviJson", joinStrings({"TaviU64Json", "TaviJson"}, ", "));
    EXPECT_EQ("", joinStrings({}, ", "));
    EXPECT_EQ("a", joinStrings({"a"}, ", "));
    EXPECT_EQ("a--", joinStrings({"a", "", ""}, "-"));
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
