/*
 * Tests how resource, instance, instantiation and read-result records are written to U64JSON and
 * read back. Writing is compared as JSON text through json(), and reading starts from JSON text
 * through readJson(). Many targets are filled with stale values before a read, because a read must
 * replace what the record held before, apart from the fields that the protocol form does not
 * carry. Further tests name the mandatory members and check that lists follow the length of the
 * array.
 */
#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviInstantiationResult.h"
#include "Framework/tavi/TaviJsonTextParser.h"
#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

// Turns what the callback wrote into JSON text, so the expected strings show the member order as
// well as the values.
std::string json(std::function<void(TaviU64JsonWriter&)> const& write)
{
    TaviU64JsonWriter w;
    write(w);
    return u64JsonToJsonString(w.data(), 0);
}

TEST(TaviResourceInfo, Defaults)
{
    const TaviResourceInfo r;
    // All ones stands for an id that was not set, because 0 is a usable resource id.
    EXPECT_EQ(~0ull, r.rscId);
    EXPECT_EQ(~0ull, r.subRscId);
    EXPECT_EQ(~0ull, r.parentRscId);
    EXPECT_EQ(~0ull, r.registerInfo.lsbOffset);
    // This text defaults to a question mark and not to the empty string, so an empty value remains
    // distinguishable from an unset one.
    EXPECT_EQ("?", r.registerInfo.breakpointSupport);
    EXPECT_FALSE(r.isParameter);
    EXPECT_FALSE(r.isRegister);
    EXPECT_FALSE(r.hidden);
    EXPECT_FALSE(r.registerInfo.hasCanonicalRn);
    EXPECT_FALSE(r.registerInfo.hasAddressOffset);
    EXPECT_EQ(0u, r.bitWidth);
    EXPECT_TRUE(r.name.empty() && r.cname.empty() && r.description.empty() && r.format.empty() && r.type.empty() &&
                r.rwMode.empty() && r.enums.empty() && r.tags.empty());
    EXPECT_TRUE(r.parameterInfo.defaultData.empty() && r.parameterInfo.min.empty() && r.parameterInfo.max.empty());
    EXPECT_FALSE(r.parameterInfo.initOnly || r.parameterInfo.topology);
}

// Gives each field set here a value other than its default, so a field lost in copying, writing or
// reading shows up as a difference. A field added to the record should get such a value here too.
TaviResourceInfo fullRecord()
{
    TaviResourceInfo r;
    r.rscId = 4;
    r.name = "R0";
    r.cname = "R0";
    r.description = "first";
    r.format = "hex";
    r.bitWidth = 32;
    r.type = "numeric";
    // The second element has neither symbol nor description, to show that the writer then leaves
    // both members out.
    r.enums = {{TaviValue::makeU64(1), "ONE", "the one"}, {TaviValue::makeU64(2), "", ""}};
    r.rwMode = "r";
    r.subRscId = 17;
    r.tags = {{"isInstructionCounter", TaviValue::makeBool(true)}};
    r.parentRscId = 2;
    r.isParameter = true;
    r.parameterInfo.defaultData = {5};
    r.parameterInfo.defaultString = "5";
    r.parameterInfo.min = {0};
    r.parameterInfo.max = {9};
    r.parameterInfo.initOnly = true;
    r.parameterInfo.topology = true;
    r.isRegister = true;
    r.registerInfo.canonicalRn = 3;
    // The number has no reserved value for "none", so this flag says whether it is present; the
    // address offset below works the same way.
    r.registerInfo.hasCanonicalRn = true;
    r.registerInfo.lsbOffset = 8;
    r.registerInfo.writeMask = {0xFF};
    r.registerInfo.resetData = {1};
    r.registerInfo.resetString = "1";
    r.registerInfo.addressOffset = 0x10;
    r.registerInfo.hasAddressOffset = true;
    r.registerInfo.breakpointSupport = "rw";
    r.hidden = true;
    r.spare1 = "s1";
    r.spare2 = "s2";
    r.spare3 = "s3";
    return r;
}

TEST(TaviResourceInfo, CopyKeepsEveryField)
{
    const TaviResourceInfo source = fullRecord();
    const TaviResourceInfo copy(source);
    EXPECT_TRUE(copy == source);
    // These two are also checked directly, so the test does not rest on operator== alone for them.
    EXPECT_TRUE(copy.hidden);
    EXPECT_EQ("s3", copy.spare3);
    TaviResourceInfo assigned;
    assigned = source;
    EXPECT_TRUE(assigned == source);
}

struct RecordWriteCase
{
    char const* label;
    std::function<void(TaviU64JsonWriter&)> write;
    char const* json;
};

TEST(TaviResourceInfo, WrittenAsResourceInfo)
{
    // Name, cname and bitWidth are written even when empty or zero, while an empty description,
    // format, type or rwMode is dropped. parameterInfo and registerInfo appear when their flags
    // are set, even if nothing is inside.
    const RecordWriteCase cases[] = {
        {"every member, in order", [](TaviU64JsonWriter& w) { w.writeResourceInfo(fullRecord()); },
         "{\"rscId\":4,\"name\":\"R0\",\"cname\":\"R0\",\"description\":\"first\",\"format\":\"hex\",\"bitWidth\":32,"
         "\"type\":\"numeric\",\"enums\":[{\"value\":1,\"symbol\":\"ONE\",\"description\":\"the one\"},{\"value\":2}],"
         "\"rwMode\":\"r\",\"subRscId\":17,\"tags\":{\"isInstructionCounter\":true},\"parentRscId\":2,"
         "\"parameterInfo\":{\"defaultData\":[5],\"defaultString\":\"5\",\"min\":[0],\"max\":[9],\"initOnly\":true,"
         "\"topology\":true},"
         "\"registerInfo\":{\"canonicalRn\":3,\"lsbOffset\":8,\"writeMask\":[255],\"resetData\":[1],"
         "\"resetString\":\"1\",\"addressOffset\":16,\"breakpointSupport\":\"rw\"}}"},
        {"empty texts left out",
         [](TaviU64JsonWriter& w) {
             TaviResourceInfo r;
             // Zero is a real id and must be written, unlike the all-ones default.
             r.rscId = 0;
             r.name = "n";
             w.writeResourceInfo(r);
         },
         "{\"rscId\":0,\"name\":\"n\",\"cname\":\"\",\"bitWidth\":0}"},
        {"instantiation parameter without rscId",
         [](TaviU64JsonWriter& w) {
             TaviResourceInfo r;
             r.name = "p";
             // For a parameter record the all-ones rscId is dropped, so a parameter can be
             // described before it has an id. The register in the next case keeps its rscId,
             // printed as 18446744073709551615.
             r.isParameter = true;
             w.writeResourceInfo(r);
         },
         "{\"name\":\"p\",\"cname\":\"\",\"bitWidth\":0,\"parameterInfo\":{}}"},
        {"register keeps all-ones rscId",
         [](TaviU64JsonWriter& w) {
             TaviResourceInfo r;
             r.name = "r";
             r.isRegister = true;
             // Written even though it is empty, in contrast to the optional texts of the record
             // itself.
             r.registerInfo.breakpointSupport = "";
             w.writeResourceInfo(r);
         },
         "{\"rscId\":18446744073709551615,\"name\":\"r\",\"cname\":\"\",\"bitWidth\":0,"
         "\"registerInfo\":{\"breakpointSupport\":\"\"}}"},
        {"string enum element",
         [](TaviU64JsonWriter& w) {
             // The value of an enum element may be a string; the empty symbol is left out and the
             // description stays.
             w.writeEnumElementInfo({TaviValue("x"), "", "d"});
         },
         "{\"value\":\"x\",\"description\":\"d\"}"},
        {"instantiation result without errors",
         [](TaviU64JsonWriter& w) {
             // The errors member is written as an empty array and not dropped, because
             // readInstantiationResult() treats it as mandatory.
             TaviInstantiationResult r;
             r.success = true;
             w.writeInstantiationResult(r);
         },
         "{\"success\":true,\"errors\":[]}"},
        {"instantiation result with errors",
         [](TaviU64JsonWriter& w) {
             TaviInstantiationResult r;
             // The fields are severity, code, message and parameterName in this order, while the
             // written object puts the severity last. The second entry has no parameter name, so
             // that member is missing from its text.
             r.errors = {{"error", "E1", "bad", "p"}, {"warning", "W2", "odd", ""}};
             w.writeInstantiationResult(r);
         },
         "{\"success\":false,\"errors\":[{\"code\":\"E1\",\"message\":\"bad\",\"parameterName\":\"p\","
         "\"severity\":\"error\"},{\"code\":\"W2\",\"message\":\"odd\",\"severity\":\"warning\"}]}"},
        {"absent enum member",
         [](TaviU64JsonWriter& w) {
             TaviU64JsonScope o = w.beginObject();
             // The last argument decides whether the member is written at all: with false the
             // object stays empty although the list has an element.
             o.addEnumElementArrayMember(TaviU64JsonKey("enums"), {{TaviValue::makeU64(1), "", ""}}, false);
         },
         "{}"},
    };
    for (RecordWriteCase const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.json, json(c.write));
    }
}

/// Reads the words of `json` with `read`; the reader must end after the value.
template <typename Read>
void readJson(char const* json, Read read)
{
    TaviU64JsonWriter w;
    jsonTextToU64Json(json, w);
    // The reader works on the words of w, which therefore has to live until the last check.
    TaviU64JsonReader reader(w.data(), w.size());
    read(reader);
    // A read that stops too early would leave the reader in the wrong place for whatever follows
    // the value.
    EXPECT_TRUE(reader.atEnd());
}

TEST(TaviResourceInfo, ReadBackAsWritten)
{
    // The protocol form carries neither the hidden flag nor the spare texts.
    TaviResourceInfo written = fullRecord();
    written.hidden = false;
    written.spare1 = written.spare2 = written.spare3 = "";
    TaviU64JsonWriter w;
    w.writeResourceInfo(written);
    TaviU64JsonReader reader(w.data(), w.size());
    TaviResourceInfo read;
    // Set before the read to show that the reader leaves this flag alone; it is cleared again
    // below so the records can be compared.
    read.hidden = true;
    reader.readResourceInfo(read);
    EXPECT_TRUE(read.hidden);
    read.hidden = false;
    EXPECT_TRUE(read == written);
}

TEST(TaviResourceInfo, AbsentMembersTakeTheRecordDefaults)
{
    // Starting from a full record proves that absent members are reset and not just skipped.
    TaviResourceInfo read = fullRecord();
    readJson(R"({"name":"n","cname":"c","bitWidth":8})", [&](TaviU64JsonReader& r) { r.readResourceInfo(read); });
    TaviResourceInfo expected;
    expected.name = "n";
    expected.cname = "c";
    expected.bitWidth = 8;
    // The hidden flag and the spare texts survive the read with their old values, as the reader
    // does not touch them.
    expected.hidden = true;
    expected.spare1 = "s1";
    expected.spare2 = "s2";
    expected.spare3 = "s3";
    EXPECT_TRUE(read == expected);
    EXPECT_FALSE(read.isParameter);
    EXPECT_FALSE(read.isRegister);
    EXPECT_EQ("?", read.registerInfo.breakpointSupport);

    // Empty parts: the flags set, every part member at its default.
    readJson(R"({"name":"n","cname":"c","bitWidth":8,"parameterInfo":{},"registerInfo":{}})",
             [&](TaviU64JsonReader& r) { r.readResourceInfo(read); });
    // The flag follows from the presence of the part, not from its contents: an empty object is
    // enough.
    EXPECT_TRUE(read.isParameter);
    EXPECT_TRUE(read.isRegister);
    EXPECT_TRUE(read.parameterInfo == TaviParameterInfo());
    EXPECT_TRUE(read.registerInfo == TaviRegisterInfo());
    EXPECT_EQ(~0ull, read.rscId);
}

TEST(TaviResourceInfo, MissingMandatoryMembersNameTheMember)
{
    struct Case
    {
        char const* json;
        std::function<void(TaviU64JsonReader&)> read;
        char const* data;
    };
    // Each row omits a mandatory member, and the exception data must name it. The rule also holds
    // inside nested objects, such as an enum element without a value or an error entry without a
    // message. Optional members, for example the symbol, may be absent without an exception.
    const Case cases[] = {
        {R"({"cname":"c","bitWidth":1})",
         [](TaviU64JsonReader& r) {
             TaviResourceInfo i;
             r.readResourceInfo(i);
         },
         R"({name:"name"})"},
        {R"({"name":"n","bitWidth":1})",
         [](TaviU64JsonReader& r) {
             TaviResourceInfo i;
             r.readResourceInfo(i);
         },
         R"({name:"cname"})"},
        {R"({"name":"n","cname":"c"})",
         [](TaviU64JsonReader& r) {
             TaviResourceInfo i;
             r.readResourceInfo(i);
         },
         R"({name:"bitWidth"})"},
        {R"({"name":"n","cname":"c","bitWidth":1,"enums":[{"symbol":"S"}]})",
         [](TaviU64JsonReader& r) {
             TaviResourceInfo i;
             r.readResourceInfo(i);
         },
         R"({name:"value"})"},
        {R"({"instName":"x"})",
         [](TaviU64JsonReader& r) {
             TaviInstanceInfo i;
             r.readInstanceInfo(i);
         },
         R"({name:"instId"})"},
        {R"({"success":true})",
         [](TaviU64JsonReader& r) {
             TaviInstantiationResult i;
             r.readInstantiationResult(i);
         },
         R"({name:"errors"})"},
        {R"({"success":true,"errors":[{"severity":"s","code":"c"}]})",
         [](TaviU64JsonReader& r) {
             TaviInstantiationResult i;
             r.readInstantiationResult(i);
         },
         R"({name:"message"})"},
        {R"({"strings":["a"]})",
         [](TaviU64JsonReader& r) {
             TaviResourceReadResult i;
             r.readResourceReadResult(i);
         },
         R"({name:"data"})"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // The exception leaves readJson() before its check for the end of the words, so an
            // incompletely read value does not add a second failure.
            readJson(c.json, c.read);
            ADD_FAILURE() << "no exception";
        } catch (TaviErrorUnknownMember const& e) {
            EXPECT_EQ(c.data, e.getData());
        }
    }
}

TEST(TaviResourceInfo, ListsTakeTheLengthOfTheArray)
{
    struct Case
    {
        size_t before;
        char const* json;
        std::vector<std::string> names;
    };
    // The list shrinks from 5 to 3, grows from 1 to 2, and is emptied from 3 by an empty array.
    const Case cases[] = {
        {5,
         R"([{"name":"a","cname":"a","bitWidth":1},{"name":"b","cname":"b","bitWidth":1},)"
         R"({"name":"c","cname":"c","bitWidth":1}])",
         {"a", "b", "c"}},
        {1, R"([{"name":"a","cname":"a","bitWidth":1},{"name":"b","cname":"b","bitWidth":1}])", {"a", "b"}},
        {3, "[]", {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<TaviResourceInfo> list(c.before);
        for (TaviResourceInfo& entry : list) {
            // Reused entries must not keep old contents: none of the texts below has a description
            // or a registerInfo, so both have to return to their defaults.
            entry.description = "stale";
            entry.isRegister = true;
        }
        readJson(c.json, [&](TaviU64JsonReader& r) { r.readResourceInfoList(list); });
        std::vector<std::string> names;
        for (TaviResourceInfo const& entry : list) {
            names.push_back(entry.name);
            EXPECT_EQ("", entry.description);
            EXPECT_FALSE(entry.isRegister);
        }
        EXPECT_EQ(c.names, names);
    }
}

TEST(TaviResourceInfo, AListNeverReadsPastItsArray)
{
    // The array claims two elements but holds one; a valid record follows
    // the array and must not be taken for its second element.
    TaviU64JsonWriter w;
    jsonTextToU64Json(R"([{"name":"a","cname":"a","bitWidth":1}])", w);
    // Writing to the same writer again appends, so a complete second record lies directly behind
    // the array.
    jsonTextToU64Json(R"({"name":"b","cname":"b","bitWidth":1})", w);
    // Word 1 is the element count of the array. The header word is left as it was, so the array
    // still ends after its first record.
    w[1] = 2;
    std::vector<TaviResourceInfo> list;
    // The reader's own range covers both values, so the limit that stops the second element has to
    // come from the array.
    TaviU64JsonReader reader(w.data(), w.size());
    try {
        reader.readResourceInfoList(list);
        ADD_FAILURE() << "no exception";
    } catch (TaviErrorException const& e) {
        EXPECT_EQ("Out of data.", e.getMessage());
    }
}

TEST(TaviInstantiationResult, ReadBackAsWritten)
{
    TaviInstantiationResult written;
    written.success = true;
    written.errors = {{"error", "E1", "bad", "p"}, {"warning", "W2", "odd", ""}};
    TaviU64JsonWriter w;
    w.writeInstantiationResult(written);
    TaviInstantiationResult read;
    // More entries than will be read, so the surplus ones have to disappear.
    read.errors.resize(5);
    TaviU64JsonReader reader(w.data(), w.size());
    reader.readInstantiationResult(read);
    EXPECT_TRUE(read.success);
    // Stops the test on a wrong size, since the loop below indexes both lists.
    ASSERT_EQ(2u, read.errors.size());
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written.errors[i].severity, read.errors[i].severity);
        EXPECT_EQ(written.errors[i].code, read.errors[i].code);
        EXPECT_EQ(written.errors[i].message, read.errors[i].message);
        EXPECT_EQ(written.errors[i].parameterName, read.errors[i].parameterName);
    }
}

TEST(TaviResourceReadResult, OptionalListsDefaultToEmpty)
{
    TaviResourceReadResult read;
    // Old contents that the first read must clear, as its text has neither strings nor error.
    read.strings = {"old"};
    read.error = {1, 2};
    readJson(R"({"data":[1,2]})", [&](TaviU64JsonReader& r) { r.readResourceReadResult(read); });
    EXPECT_EQ((std::vector<uint64_t>{1, 2}), read.data);
    EXPECT_TRUE(read.strings.empty() && read.undefinedBits.empty() && read.error.empty());

    // Reads into the same record again. The data member must be present but may be empty, and the
    // empty array replaces the two numbers from before.
    readJson(R"({"strings":["s"],"data":[],"undefinedBits":[255],"error":[4,57601]})",
             [&](TaviU64JsonReader& r) { r.readResourceReadResult(read); });
    EXPECT_TRUE(read.data.empty());
    EXPECT_EQ((std::vector<std::string>{"s"}), read.strings);
    EXPECT_EQ((std::vector<uint64_t>{255}), read.undefinedBits);
    EXPECT_EQ((std::vector<uint64_t>{4, 57601}), read.error);
}

TEST(TaviInstanceInfo, ReadsIdNameAndProperties)
{
    std::vector<TaviInstanceInfo> list(1);
    // The first element in the text has no properties, so this entry must be gone after the read.
    list[0].properties["stale"] = TaviValue::makeU64(1);
    // The second object has its name before its id, which shows that the members are found by key
    // and not by position.
    readJson(R"([{"instId":2,"instName":"a"},{"instName":"b","instId":3,"properties":{"k":"v"}}])",
             [&](TaviU64JsonReader& r) { r.readInstanceInfoList(list); });
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(2u, list[0].instId);
    EXPECT_EQ("a", list[0].instName);
    EXPECT_TRUE(list[0].properties.empty());
    EXPECT_EQ(3u, list[1].instId);
    EXPECT_EQ(TaviValue("v"), list[1].properties.at("k"));
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
