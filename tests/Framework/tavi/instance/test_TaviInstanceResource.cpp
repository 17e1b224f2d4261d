/*
 * Drives the resource functions of a TaviInstance through a TaviTestRouter, mostly as JSON text,
 * and compares the replies with literal JSON. In the fixture a request runs from the router
 * through the target instance to delegates that work on a ResourceStore, whose log shows which
 * write delegates ran and in what order. Resource ids follow the order of registration, and the
 * literal ids in the cases depend on that order. The tests without the fixture build their own
 * router and instances to cover grouping, attaching and function descriptions.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceResource.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {
namespace resource_test {

using Words = std::vector<uint64_t>;

/// Values behind the delegates of the fixture's resources, by rscId, and a
/// log of the writes ("NAME=w1,w2", "NAME='text'", "NAME=-" for no value).
/// The resource "FAILS" appends a word and fails to read, and fails to
/// write; "NEG" fails both with a negative code; "UNDEF" reports its low
/// eight bits undefined.
struct ResourceStore
{
    // Operator[] in the delegates creates an empty entry for an id not yet present, so a read of
    // such an id appends no words.
    std::map<uint64_t, Words> values;
    std::map<uint64_t, std::string> texts;
    std::vector<std::string> writes;

    // Static, so that it can serve as a plain function behind a delegate; the store arrives as the
    // untyped context. The context must therefore be a ResourceStore, as the cast does not check
    // it.
    static TaviErrorCode read(void* context, TaviResourceEntry const& entry, TaviResourceReadResult& result)
    {
        auto& self = *static_cast<ResourceStore*>(context);
        if (entry.name == "FAILS") {
            // The word is appended before the error is returned. The read case for id 7 expects
            // data [0] and not [119], so a partial result must not reach the reply.
            result.data.push_back(0x77);
            return E_error_reading_resource;
        }
        if (entry.name == "NEG")
            return E_malformatted_request;
        if (entry.type == "string") {
            // A text goes into strings and leaves data untouched, which is why reading ids 6 and 0
            // yields a single data word.
            result.strings.push_back(self.texts[entry.rscId]);
            return E_ok;
        }
        Words const& value = self.values[entry.rscId];
        result.data.insert(result.data.end(), value.begin(), value.end());
        // One mask word for the one data word. The other resources append no mask, so the zeros
        // beside 255 in the expected undefinedBits have to be filled in by the code that builds
        // the reply.
        if (entry.name == "UNDEF")
            result.undefinedBits.push_back(0xFF);
        return E_ok;
    }

    // Picks the form of the value by which pointer is set: text first, then data, and neither for
    // a resource that carries no value. The log line is built in the same pass as the store is
    // updated.
    static TaviErrorCode write(void* context, TaviResourceEntry const& entry, TaviResourceWriteValue const& value)
    {
        auto& self = *static_cast<ResourceStore*>(context);
        std::string text = entry.name + "=";
        if (value.text != nullptr) {
            text += "'" + *value.text + "'";
            self.texts[entry.rscId] = *value.text;
        } else if (value.data != nullptr) {
            // Rounds the width up to whole words: 32 and 64 bits give 1, 65 gives (65 + 63) / 64 =
            // 2, and 128 gives 2. The count comes from the entry, so value.data must hold at least
            // that many words.
            const uint64_t words = (entry.bitWidth + 63) / 64;
            self.values[entry.rscId].assign(value.data, value.data + words);
            for (uint64_t i = 0; i < words; ++i)
                text += (i == 0 ? "" : ",") + std::to_string(value.data[i]);
        } else {
            text += "-";
        }
        // Logged before the failure codes are returned, so a failing write still appears in the
        // log, as "FAILS=1" does.
        self.writes.push_back(text);
        if (entry.name == "FAILS")
            return E_error_writing_resource;
        if (entry.name == "NEG")
            return E_malformatted_request;
        return E_ok;
    }
};

/// A target instance (id 2) with these resources; the test is caller 0.
///   group "Core" (description "Core registers", sub-ids from 100):
///     0 PC (64 bits), 1 SP (64), 2 V0 (128), 3 X65 (65), 4 ZERO (0), 5 R5 (32)
///   group "Misc 2" (no sub-ids):
///     6 NAME (string), 7 FAILS (64), 8 UNDEF (64), 9 TRIGGER (noValue),
///     10 SECRET (64, hidden), 11 NEG (64), 12 UNSET (64, delegates unset)
class TaviInstanceResourceTest : public ::testing::Test
{
protected:
    // Declaration order matters: the target takes the router's address and the resources take the
    // target's, so each must be constructed after the one it points to and destroyed before it.
    TaviTestRouter router;
    TaviInstance target{&router, "test.target", TaviInstance::THROW_ON_ERROR};
    TaviInstanceResource resources{&target};
    ResourceStore store;

    // Registers the resources in the order of the ids listed above. Inserting one anywhere but at
    // the end shifts the later ids and breaks the literal ids in the cases.
    void SetUp() override
    {
        resources.beginResourceGroup("Core", "Core registers", 100, "");
        add("", "PC", 64, {0x1000});
        add("", "SP", 64, {0x2000});
        add("", "V0", 128, {0x10, 0x11});
        // Fills all 65 bits: the first word holds the low 64 and the second the one bit left over.
        add("", "X65", 65, {~0ull, 1});
        add("", "ZERO", 0, {});
        add("", "R5", 32, {0x55});
        // A first sub-id of ~0ull means that the group's resources get none.
        resources.beginResourceGroup("Misc 2", "", ~0ull, "");
        add("string", "NAME", 0, {});
        // The id is written out here, so it must stay equal to the position of NAME in this
        // sequence.
        store.texts[6] = "core0";
        add("", "FAILS", 64, {});
        add("", "UNDEF", 64, {0x88});
        add("noValue", "TRIGGER", 0, {});
        add("", "SECRET", 64, {0x5EC}).hidden = true;
        add("", "NEG", 64, {});
        // Bypasses add(), which would set both delegates. Reads and writes of id 12 therefore meet
        // unset delegates and report 57659.
        resources.addResource("", "UNSET", "").bitWidth = 64;
    }

    // Registers a resource in the current group with both delegates bound to the fixture's store,
    // and seeds its value under the id just assigned. The returned reference lets the caller
    // adjust the entry, as SECRET does with hidden.
    TaviResourceEntry& add(char const* type, char const* name, uint64_t bitWidth, Words const& value)
    {
        TaviResourceEntry& entry = resources.addResource(type, name, "");
        entry.bitWidth = bitWidth;
        entry.readDelegate = TaviResourceReadDelegate(&store, &ResourceStore::read);
        entry.writeDelegate = TaviResourceWriteDelegate(&store, &ResourceStore::write);
        store.values[entry.rscId] = value;
        return entry;
    }

    /// Calls `method` on the target as the test driver; `params` are the
    /// members after instId, as JSON text.
    TaviTestReply call(std::string const& method, std::string const& params)
    {
        // The comma is added only when there are further members: empty params give {"instId":2},
        // while "rscIds":[5,5] gives {"instId":2,"rscIds":[5,5]}.
        const std::string instId = std::to_string(target.getInstId());
        return router.callJson(R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":{"instId":)" + instId +
                               (params.empty() ? "" : "," + params) + "}}");
    }
};

/// The rscIds of a ResourceInfo[] result, in order.
std::string listedIds(std::string const& result)
{
    // The pattern includes the opening quote, so "subRscId" does not match: an entry with rscId 3
    // and subRscId 103 contributes just 3. A result without entries gives an empty text.
    std::string ids;
    const std::regex rscId(R"("rscId":(\d+))");
    for (auto it = std::sregex_iterator(result.begin(), result.end(), rscId); it != std::sregex_iterator(); ++it)
        ids += (ids.empty() ? "" : ",") + (*it)[1].str();
    return ids;
}

// One request and its expected answer. The code decides how expected is read: 0 means a result,
// anything else an error message.
struct Case
{
    char const* label;
    char const* params;
    int32_t code;
    char const* expected;   ///< the result as JSON text, or the error message
    char const* data = "";  ///< the error data as JSON text
};

// Uses EXPECT rather than ASSERT, so a mismatch is recorded and the remaining cases of the table
// still run.
void expectReply(Case const& c, TaviTestReply const& reply)
{
    EXPECT_EQ(c.code, reply.code);
    EXPECT_EQ(c.expected, c.code == 0 ? reply.result : reply.message);
    EXPECT_EQ(c.data, reply.data);
}

TEST_F(TaviInstanceResourceTest, ReadsValuesInTheOrderAsked)
{
    // Values appear in decimal: PC is 4096, SP 8192, R5 85 and UNDEF 136. The error array holds
    // pairs of rscId and code, so [7,57657] is a failed read of FAILS. Once any value has
    // undefined bits, undefinedBits runs parallel to data: ids 8 and 2 give [255,0,0], because V0
    // takes two words.
    const Case cases[] = {
        {"an id twice is read twice", R"("rscIds":[5,5])", 0, R"({"data":[85,85]})"},
        {"65 bits take two words", R"("rscIds":[3])", 0, R"({"data":[18446744073709551615,1]})"},
        {"0 bits take none", R"("rscIds":[0,4,1])", 0, R"({"data":[4096,8192]})"},
        {"a failed read leaves one zero word", R"("rscIds":[7])", 0, R"({"data":[0],"error":[7,57657]})"},
        {"a negative code is sign-extended", R"("rscIds":[11])", 0,
         R"({"data":[0],"error":[11,18446744073709551439]})"},
        {"an unset delegate", R"("rscIds":[12])", 0, R"({"data":[0],"error":[12,57659]})"},
        {"undefined bits after values without them", R"("rscIds":[0,1,8])", 0,
         R"({"data":[4096,8192,136],"undefinedBits":[0,0,255]})"},
        {"values after undefined bits", R"("rscIds":[8,2])", 0, R"({"data":[136,16,17],"undefinedBits":[255,0,0]})"},
        {"a text takes no data word", R"("rscIds":[6,0])", 0, R"({"data":[4096],"strings":["core0"]})"},
        {"no ids", R"("rscIds":[])", 0, R"({"data":[]})"},
        {"an unknown id answers nothing of the rest", R"("rscIds":[0,13])", 0xE101, "Unknown resource id."},
        {"rscIds missing", "", 0xEF11, "Unknown object member.", R"({"name":"rscIds"})"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        expectReply(c, call("resource_read", c.params));
    }
    // Reading must not reach any write delegate.
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(TaviInstanceResourceTest, WritesValuesInTheOrderGiven)
{
    // Pairs the reply with the expected log, since a request that ends in an error may already
    // have written some values.
    struct WriteCase
    {
        Case reply;
        std::vector<std::string> writes;
    };
    // Data words and strings are consumed separately, in the order of the ids. With ids 0,6,2,9,4
    // PC takes 1, NAME takes 'x', V0 takes 2 and 3, TRIGGER and ZERO take nothing, and 4 and 'y'
    // are left over. A failing write still uses up its word: ids 7, 11 and 12 take 1, 2 and 3, so
    // R5 gets 4.
    const WriteCase cases[] = {
        {{"writes before an unknown id stay made", R"("rscIds":[1,99],"data":[5])", 0xE101, "Unknown resource id."},
         {"SP=5"}},
        {{"128 bits with one data word", R"("rscIds":[2],"data":[1])", 0xE102,
          "Not enough data for specified resources."},
         {}},
        {{"a text without strings", R"("rscIds":[6],"data":[])", 0xE102, "Not enough strings for specified resources."},
         {}},
        {{"values of every kind; surplus ignored", R"("rscIds":[0,6,2,9,4],"data":[1,2,3,4],"strings":["x","y"])", 0,
          "{}"},
         {"PC=1", "NAME='x'", "V0=2,3", "TRIGGER=-", "ZERO=-"}},
        {{"failing delegates", R"("rscIds":[7,11,12,5],"data":[1,2,3,4])", 0,
          R"({"error":[7,57658,11,18446744073709551439,12,57659]})"},
         {"FAILS=1", "NEG=2", "R5=4"}},
        {{"data runs out after a value without data", R"("rscIds":[9,0],"data":[])", 0xE102,
          "Not enough data for specified resources."},
         {"TRIGGER=-"}},
        {{"data missing", R"("rscIds":[0])", 0xEF11, "Unknown object member.", R"({"name":"data"})"}, {}},
        {{"strings of the wrong type", R"("rscIds":[6],"data":[],"strings":["a",1])", 0xE12C, "Value is not a string.",
          R"({"name":"strings"})"},
         {}},
    };
    for (WriteCase const& c : cases) {
        SCOPED_TRACE(c.reply.label);
        // The fixture is shared by all cases of the loop, so the log must be emptied or the writes
        // of earlier cases would show up here. Stored values do carry over, but no case compares
        // them.
        store.writes.clear();
        expectReply(c.reply, call("resource_write", c.reply.params));
        EXPECT_EQ(c.writes, store.writes);
    }
}

TEST_F(TaviInstanceResourceTest, ListsResources)
{
    // The sub-id is the group's first sub-id plus the position in the group: 100 + 3 = 103.
    TaviTestReply reply = call("resource_getList", R"("rscId":3)");
    EXPECT_EQ(R"([{"rscId":3,"name":"X65","cname":"X65","bitWidth":65,"subRscId":103}])", reply.result);

    // On success, expected holds the listed ids rather than JSON, so expectReply() does not fit
    // here. A known id that is hidden or outside the group gives an empty list with code 0; an
    // unknown id or group is an error.
    const Case cases[] = {
        {"all but the hidden one", "", 0, "0,1,2,3,4,5,6,7,8,9,11,12"},
        {"one group in its order", R"("group":"Misc 2")", 0, "6,7,8,9,11,12"},
        {"an id outside the group", R"("rscId":3,"group":"Misc 2")", 0, ""},
        {"an id in the group", R"("rscId":8,"group":"Misc 2")", 0, "8"},
        {"the hidden one", R"("rscId":10)", 0, ""},
        {"an unknown id", R"("rscId":13)", 0xE101, "Unknown resource id."},
        {"the id is checked before the group", R"("rscId":13,"group":"Nope")", 0xE101, "Unknown resource id."},
        {"an unknown group", R"("group":"Nope")", 0xE114, "Unknown resource group."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        reply = call("resource_getList", c.params);
        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.expected, c.code == 0 ? listedIds(reply.result) : reply.message);
    }

    // The group list does include the hidden id 10, unlike resource_getList. "Misc 2" also shows a
    // cname derived from the name, with the space turned into an underscore, and an empty
    // description left out.
    EXPECT_EQ(R"([{"name":"Core","cname":"Core","description":"Core registers","resourceList":[0,1,2,3,4,5]},)"
              R"({"name":"Misc 2","cname":"Misc_2","resourceList":[6,7,8,9,10,11,12]}])",
              call("resource_getListOfResourceGroups", "").result);
}

TEST(TaviInstanceResourceGroups, ResourcesJoinTheCurrentGroup)
{
    TaviTestRouter router;
    TaviInstance target{&router, "test.target", TaviInstance::THROW_ON_ERROR};
    TaviInstanceResource resources(&target);
    try {
        resources.addResource("", "orphan", "");
        FAIL() << "a resource was added without a group";
    } catch (TaviInternalError const& e) {
        EXPECT_EQ("Please call TaviInstanceResource::beginResourceGroup() before calling addResource(). All "
                  "resources must be in (at least one) resource group.",
                  e.getMessage());
    }
    // The resource is registered before the exception is thrown. It keeps id 0 and stays in the
    // list without a group, so the next resource gets id 1.
    EXPECT_EQ(1u, resources.getResourceCount());

    resources.beginResourceGroup("2nd group", "first", 7, "");
    EXPECT_EQ(1u, resources.addResource("", "a.b", "one").rscId);
    resources.beginResourceGroup("Other", "", ~0ull, "other_c");
    resources.addResource("string", "x", "");
    // Reopens the existing group instead of creating another. Its first description and cname
    // stay, but sub-ids restart from the new base, so the second "a.b" gets 20 although the group
    // already holds a resource.
    resources.beginResourceGroup("2nd group", "second", 20, "ignored");
    resources.addResource("", "a.b", "two");

    const std::string instId = std::to_string(target.getInstId());
    // Unlike the fixture's call(), this one inserts no comma, so params must begin with one unless
    // empty.
    auto call = [&](std::string const& method, std::string const& params) {
        return router.callJson(R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":{"instId":)" + instId +
                               params + "}}");
    };
    // A derived cname may not start with a digit, hence the leading underscore in "_2nd_group";
    // the cname passed for "Other" is taken as given.
    EXPECT_EQ(R"([{"name":"2nd group","cname":"_2nd_group","description":"first","resourceList":[1,3]},)"
              R"({"name":"Other","cname":"other_c","resourceList":[2]}])",
              call("resource_getListOfResourceGroups", "").result);
    // The type is listed just for the string resource, and the orphan has no subRscId because no
    // group was open to supply one.
    EXPECT_EQ(R"([{"rscId":0,"name":"orphan","cname":"orphan","bitWidth":0},)"
              R"({"rscId":1,"name":"a.b","cname":"a_b","description":"one","bitWidth":0,"subRscId":7},)"
              R"({"rscId":2,"name":"x","cname":"x","bitWidth":0,"type":"string"},)"
              R"({"rscId":3,"name":"a.b","cname":"a_b","description":"two","bitWidth":0,"subRscId":20}])",
              call("resource_getList", "").result);

    // Names may repeat within a group, and the lookup then returns the one added last, id 3 and
    // not 1. Where both the name is missing and the group is unknown, the missing name is what
    // gets reported.
    const Case cases[] = {
        {"the last of two with the name", R"(,"name":"a.b","group":"2nd group")", 0,
         R"({"rscId":3,"name":"a.b","cname":"a_b","description":"two","bitWidth":0,"subRscId":20})"},
        {"a name of another group", R"(,"name":"x","group":"2nd group")", 0xE157, "Unknown resource name."},
        {"an unknown group", R"(,"name":"x","group":"Third")", 0xE114, "Unknown resource group."},
        {"the name is read first", R"(,"group":"Third")", 0xE11A, "Missing mandatory argument."},
        {"a group that is not a text", R"(,"name":"x","group":3)", 0xE12C, "Value is not a string."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        const TaviTestReply reply = call("resource_getResourceInfo", c.params);
        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.expected, c.code == 0 ? reply.result : reply.message);
    }
}

/// Reads and writes of one instance's resources by another instance.
TEST_F(TaviInstanceResourceTest, AnotherInstanceWritesAndReadsValues)
{
    TaviInstance client{&router, "test.client", TaviInstance::THROW_ON_ERROR};
    TaviOutgoingRequest write;
    write.beginRequest("resource_write", target.getInstId());
    // Data words go to the non-string resources in id order: PC takes 0x1234 and V0 takes 0xAA and
    // 0xBB, while NAME takes its value from strings.
    write.params().member("rscIds").writeU64Array(Words{0, 6, 2});
    write.params().member("data").writeU64Array(Words{0x1234, 0xAA, 0xBB});
    write.params().addStringArrayMember("strings", {"hello"});
    // ASSERT ends the test here on failure, as the read below depends on the written values. The
    // NoThrow caller returns the code even though the client was created with THROW_ON_ERROR.
    ASSERT_EQ(E_ok, client.taviCallNoThrow.call(write)) << client.lastError();

    TaviOutgoingRequest read;
    read.beginRequest("resource_read", target.getInstId());
    // Asks in the reverse order, so V0's words come first: 0xAA, 0xBB and 0x1234 read back as 170,
    // 187 and 4660.
    read.params().member("rscIds").writeU64Array(Words{2, 6, 0});
    ASSERT_EQ(E_ok, client.taviCallNoThrow.call(read)) << client.lastError();
    const TaviU64JsonReader result = read.getResultReader();
    EXPECT_EQ(R"({"data":[170,187,4660],"strings":["hello"]})", jsonText(result.cur(), result.remaining()));
}

TEST(TaviInstanceResourceAttach, FunctionsExistOnlyOnceAndOnlyWhenAttached)
{
    TaviTestRouter router;
    TaviInstance instance{&router, "test.target", TaviInstance::THROW_ON_ERROR};
    // Without an instance there is nowhere to register functions, so the request below is answered
    // as unsupported until attach() is called.
    TaviInstanceResource unattached(nullptr);
    EXPECT_EQ("unattached TaviInstanceResource", unattached.getLogger().getName());
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"resource_getListOfResourceGroups","params":)"
                             R"({"instId":)" +
                             std::to_string(instance.getInstId()) + "}}";
    EXPECT_EQ(E_function_not_supported_by_instance, router.callJson(call).code);

    // Attaching makes the same request succeed and switches the logger to the instance's. The list
    // is empty because no group was begun.
    unattached.attach(&instance);
    EXPECT_EQ("test.target", unattached.getLogger().getName());
    EXPECT_EQ("[]", router.callJson(call).result);
    try {
        // The constructor attaches at once when given an instance, and the function names are
        // already taken there, so it throws.
        TaviInstanceResource second(&instance);
        FAIL() << "a second resource add-on registered its functions";
    } catch (TaviInternalError const& e) {
        EXPECT_EQ("TaviFunctionDecoder::registerFunction(resource_getList): function is already registered",
                  e.getMessage());
    }
}

// The function information of the five functions is valid JSON: the decoder
// parses it into what instance_getFunctionInfo reports.
TEST(TaviInstanceResourceAttach, DescribesItsFunctions)
{
    TaviTestRouter router;
    TaviInstance target{&router, "test.target", TaviInstance::THROW_ON_ERROR};
    TaviInstance client{&router, "test.client", TaviInstance::THROW_ON_ERROR};
    TaviInstanceResource resources(&target);
    TaviFunctionInfoMap functions;
    ASSERT_EQ(E_ok, client.taviCallNoThrow.instance_getFunctionInfo(target.getInstId(), functions, "resource_"));
    // ASSERT, because the lookups with at() below would throw if a function were absent.
    ASSERT_EQ(5u, functions.size());
    const std::pair<char const*, char const*> openings[] = {
        {"resource_getList", "Retrieves the static aspects of a resource."},
        {"resource_getListOfResourceGroups", "Gets the meta information of all resource groups."},
        {"resource_getResourceInfo",
         "Get the ResourceInfo object from a specific resource that belongs to a specific group."},
        {"resource_read",
         "Reads the values of a set of resources. The semantics are 'peek' rather than architectural read."},
        {"resource_write",
         "Writes values to a set of resources. The semantics are 'poke' rather than architectural write."},
    };
    for (auto const& [name, opening] : openings) {
        SCOPED_TRACE(name);
        // A position of 0 means that the description begins with this text; whatever follows it is
        // not compared.
        EXPECT_EQ(0u, functions.at(name).description.find(opening));
    }
    // Optional in the description, yet writing a string resource without it fails with 0xE102, as
    // the write cases show.
    EXPECT_TRUE(functions.at("resource_write").args.at("strings").optional);
    EXPECT_EQ("NumberU64[]", functions.at("resource_read").args.at("rscIds").type);
    EXPECT_EQ("ResourceReadResult", functions.at("resource_read").retval.type);
}

}  // namespace resource_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
