/*
 * Checks a resource record in memory and in its written form. The record's defaults and copies are
 * compared field by field or with its own equality, while a table of cases passes small writing
 * functions to a fresh writer and compares the resulting JSON text. The same table covers enum
 * elements and instantiation results. Because whole strings are compared, the order of members and
 * the choice of which ones are left out are both part of what is checked.
 */
#include "debug/tavi/JsonTextWriter.h"
#include "debug/tavi/TaviInstantiationResult.h"
#include "debug/tavi/TaviResourceInfo.h"
#include "debug/tavi/TaviU64JsonWriter.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace tavi {
namespace q0lyn {
namespace {

// Runs the given function on an empty writer and converts the binary form it leaves into JSON
// text, so the cases can state what they expect readably.
std::string json(std::function<void(TaviU64JsonWriter&)> const& write)
{
    TaviU64JsonWriter w;
    write(w);
    return u64JsonToJsonString(w.data(), 0);
}

TEST(TaviResourceInfo, Defaults)
{
    const TaviResourceInfo r;
    // All ones marks an id or offset as not set, since 0 is a usable value.
    EXPECT_EQ(~0ull, r.rscId);
    EXPECT_EQ(~0ull, r.subRscId);
    EXPECT_EQ(~0ull, r.parentRscId);
    EXPECT_EQ(~0ull, r.registerInfo.lsbOffset);
    // This text has a default of its own, unlike the others, which start empty.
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

// Gives the fields values other than their defaults, so that one lost in copying or writing shows
// up. It is a parameter and a register at once, which makes both nested objects appear in the
// JSON.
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
    // The second element has only a value; it is written as {"value":2}, without symbol and
    // description.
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
    // The flag goes with the number, because a canonicalRn of 0 could not be told from one that
    // was never set; addressOffset works the same way.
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
    // Checked directly as well as through the equality operator, so the result does not depend on
    // that operator alone. Neither field appears in the JSON.
    EXPECT_TRUE(copy.hidden);
    EXPECT_EQ("s3", copy.spare3);
    TaviResourceInfo assigned;
    assigned = source;
    EXPECT_TRUE(assigned == source);
}

// One row of the table: the label names the row in a failure message, and the function writes what
// the text describes.
struct RecordWriteCase
{
    char const* label;
    std::function<void(TaviU64JsonWriter&)> write;
    char const* json;
};

TEST(TaviResourceInfo, WrittenAsResourceInfo)
{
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
             // The empty cname and the zero bitWidth are still written, while the other empty
             // texts disappear.
             TaviResourceInfo r;
             r.rscId = 0;
             r.name = "n";
             w.writeResourceInfo(r);
         },
         "{\"rscId\":0,\"name\":\"n\",\"cname\":\"\",\"bitWidth\":0}"},
        {"instantiation parameter without rscId",
         [](TaviU64JsonWriter& w) {
             // With rscId left at all ones, a record that is only a parameter is written without
             // that member.
             TaviResourceInfo r;
             r.name = "p";
             r.isParameter = true;
             w.writeResourceInfo(r);
         },
         "{\"name\":\"p\",\"cname\":\"\",\"bitWidth\":0,\"parameterInfo\":{}}"},
        {"register keeps all-ones rscId",
         [](TaviU64JsonWriter& w) {
             // The same unset rscId is written out for a register, as 2^64 - 1.
             TaviResourceInfo r;
             r.name = "r";
             r.isRegister = true;
             r.registerInfo.breakpointSupport = "";
             w.writeResourceInfo(r);
         },
         "{\"rscId\":18446744073709551615,\"name\":\"r\",\"cname\":\"\",\"bitWidth\":0,"
         "\"registerInfo\":{\"breakpointSupport\":\"\"}}"},
        {"string enum element",
         [](TaviU64JsonWriter& w) {
             w.writeEnumElementInfo({TaviValue("x"), "", "d"});
         },
         "{\"value\":\"x\",\"description\":\"d\"}"},
        {"instantiation result without errors",
         [](TaviU64JsonWriter& w) {
             // The errors member is present even when there are none, as an empty array.
             TaviInstantiationResult r;
             r.success = true;
             w.writeInstantiationResult(r);
         },
         "{\"success\":true,\"errors\":[]}"},
        {"instantiation result with errors",
         [](TaviU64JsonWriter& w) {
             TaviInstantiationResult r;
             // The initializers start with the severity, but it is written last. The second entry
             // names no parameter, so that member is left out.
             r.errors = {{"error", "E1", "bad", "p"}, {"warning", "W2", "odd", ""}};
             w.writeInstantiationResult(r);
         },
         "{\"success\":false,\"errors\":[{\"code\":\"E1\",\"message\":\"bad\",\"parameterName\":\"p\","
         "\"severity\":\"error\"},{\"code\":\"W2\",\"message\":\"odd\",\"severity\":\"warning\"}]}"},
        {"absent enum member",
         [](TaviU64JsonWriter& w) {
             // The final false suppresses the member although the array has an element. The scope
             // ends with the lambda, so the object is closed before the text is made.
             TaviU64JsonScope o = w.beginObject();
             o.addEnumElementArrayMember(TaviU64JsonKey("enums"), {{TaviValue::makeU64(1), "", ""}}, false);
         },
         "{}"},
    };
    for (RecordWriteCase const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.json, json(c.write));
    }
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
