/*
 * Exercises the event records in both directions and the reuse of an outgoing request. Source
 * infos are written, read back and written again, while stream infos are written and compared as
 * JSON text. For the argument readers, a helper turns short JSON text into a binary request, which
 * an incoming request then decodes. These tests separate three outcomes: a present argument
 * replaces the output variable, an absent one leaves it alone, and a malformed one throws.
 */
#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviEventSourceInfo.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviJsonTextParser.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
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

// Lets a test compare a written record with one readable JSON literal, which also fixes the order
// of the members and shows which ones were left out.
std::string recordText(TaviU64JsonWriter const& w)
{
    return u64JsonToJsonString(w.data(), 0);
}

// A request to instance 3 whose params are the members of `paramsJson` after instId.
Words requestWithParams(char const* paramsJson)
{
    TaviU64JsonWriter params;
    jsonTextToU64Json(paramsJson, params);
    TaviU64JsonReader reader(params.data(), params.size());
    // The text must hold an object at its top level, since its members are what gets copied into
    // the request.
    TaviU64JsonObjectReader object = reader.readObject();
    TaviU64JsonWriter w;
    TaviU64JsonRequestWriter request;
    // The instance id given here becomes the first member of params, so the JSON text passed in
    // does not need an instId.
    request.beginRequest(w, "eventBuffer_create", 3);
    std::string name;
    TaviValue value;
    while (object.nextMember(name, value)) {
        w.writeString(name);
        w.writeValue(value);
        // The name and value went straight to the writer and not through the params scope, so the
        // scope has not counted them. Without this step the member count would not match the
        // members that were written.
        request.params().incrementCount();
    }
    // The request must be finished before its words are copied out, otherwise the returned record
    // would be incomplete.
    request.finish();
    return w.toVector();
}

// Each case is compared twice: after writing, and after reading the record back and writing it
// again. A member that the reader dropped or changed would make the second text differ, so the
// reader is covered without comparing field by field.
TEST(TaviEventRecords, EventSourceInfoWriterOmitsDefaults)
{
    struct Case
    {
        char const* label;
        std::function<void(TaviEventSourceInfo&)> fill;
        char const* json;
    };
    // name, fields and evSrcId are written even when the list is empty or the id is 0. Empty
    // strings and false flags are left out, which is why RUNNING has no description and its
    // enum-free entry has no enums.
    const Case cases[] = {
        {"no fields, id 0", [](TaviEventSourceInfo&) {}, "{\"name\":\"S\",\"fields\":[],\"evSrcId\":0}"},
        {"every member",
         [](TaviEventSourceInfo& s) {
             s.evSrcId = 7;
             s.description = "d";
             s.format = "f";
             s.counter = true;
             s.hasSideEffects = true;
             TaviEventFieldInfo& reason = s.addField("REASON", "uint", 8, "why");
             // The empty description is omitted, so this element is written with value and symbol
             // only.
             reason.addEnumElement(1, "UNKNOWN", "");
             s.addField("RUNNING", "bool", 1, "");
             s.addOption("useByteArray", "bool", true, true, "bytes");
         },
         "{\"name\":\"S\",\"fields\":[{\"name\":\"REASON\",\"type\":\"uint\",\"size\":8,\"description\":\"why\","
         "\"enums\":[{\"value\":1,\"symbol\":\"UNKNOWN\"}]},{\"name\":\"RUNNING\",\"type\":\"bool\",\"size\":1}],"
         "\"evSrcId\":7,\"description\":\"d\",\"format\":\"f\",\"counter\":true,\"hasSideEffects\":true,"
         "\"options\":{\"useByteArray\":{\"type\":\"bool\",\"description\":\"bytes\",\"optional\":true,"
         "\"defval\":true}}}"},
        {"option without default and not optional", [](TaviEventSourceInfo& s) { s.options["x"].type = "int"; },
         "{\"name\":\"S\",\"fields\":[],\"evSrcId\":0,\"options\":{\"x\":{\"type\":\"int\"}}}"},
        {"addOption twice keeps the second",
         [](TaviEventSourceInfo& s) {
             s.addOption("o", "bool", true, true, "first");
             // Adds an enum element to the first version of the option, so that a second addOption
             // which only overwrote its own arguments would leave this element behind.
             s.options["o"].enums.push_back(TaviEnumElementInfo{TaviValue::makeU64(1), "one", ""});
             // The whole entry is replaced: description, optional flag and enums of the first call
             // are gone. The default value false is still written, because a default that was
             // given differs from having none, as in the case before this one.
             s.addOption("o", "int", false, false, "");
         },
         "{\"name\":\"S\",\"fields\":[],\"evSrcId\":0,\"options\":{\"o\":{\"type\":\"int\",\"defval\":false}}}"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviEventSourceInfo info;
        info.name = "S";
        c.fill(info);
        TaviU64JsonWriter w;
        w.writeEventSourceInfo(info);
        EXPECT_EQ(c.json, recordText(w));

        // Reads directly from the words of the first writer, which therefore has to stay alive and
        // unchanged while the reader is in use.
        TaviU64JsonReader reader(w.data(), w.size());
        TaviEventSourceInfo back;
        reader.readEventSourceInfo(back);
        TaviU64JsonWriter again;
        again.writeEventSourceInfo(back);
        EXPECT_EQ(c.json, recordText(again));
    }
}

TEST(TaviEventRecords, EventStreamInfoWriterOrderAndDefaults)
{
    // With only sInstId set, the record still contains startVal with its value 0. The other
    // members are left out, including evSrcId, whose default is not 0 but ~0.
    TaviEventStreamInfo plain;
    plain.sInstId = 4;
    TaviEventStreamInfo full;
    full.sInstId = 4;
    full.evSrcId = 2;
    full.evSrcName = "E";
    full.fields = {"A"};
    // Whether the list is written depends on this flag and not just on its contents, so code that
    // fills a record by hand sets both. The reader sets the flag itself, as the next test shows.
    full.hasFields = true;
    full.options["o"] = TaviValue::makeBool(true);
    full.disable = true;
    full.counter = true;
    // Works like hasFields, for the counter mode. Inside the mode only the flags that are true are
    // written, so one flag gives {"overflowTrace":true}.
    full.hasCounterMode = true;
    full.counterMode.overflowTrace = true;
    full.ecFunc = "ec_x";
    full.ecInstId = 9;
    full.startVal = 5;
    full.stop = true;
    full.syncEc = true;
    full.esId = 12;

    TaviU64JsonWriter w;
    TaviU64JsonScope object = w.beginObject();
    object.addEventStreamInfoArrayMember(TaviU64JsonKey("infos"), {plain, full});
    // Closes the object before the words are converted, since the text is made from a complete
    // record.
    object.endObject();
    EXPECT_EQ("{\"infos\":[{\"sInstId\":4,\"startVal\":0},{\"sInstId\":4,\"evSrcId\":2,\"evSrcName\":\"E\","
              "\"fields\":[\"A\"],\"options\":{\"o\":true},\"disable\":true,\"counter\":true,"
              "\"counterMode\":{\"overflowTrace\":true},\"ecFunc\":\"ec_x\",\"ecInstId\":9,\"startVal\":5,"
              "\"stop\":true,\"syncEc\":true,\"esId\":12}]}",
              recordText(w));
}

TEST(TaviEventRecords, EventArgumentsAreRead)
{
    const Words words =
        requestWithParams("{mode:{overflowStopSim:true}, none:[],"
                          " infos:[{sInstId:4, evSrcName:'E', fields:['A','B'], counterMode:{}}, {sInstId:5, esId:3}],"
                          " map:{b:2, a:'x'}, names:['p','q']}");
    TaviIncomingRequest request(words.data(), words.size());

    TaviEventCounterMode mode;
    // Set beforehand to show that reading a present mode resets the flags it does not mention: the
    // request holds only overflowStopSim, so this one must come back false.
    mode.overflowReload = true;
    EXPECT_TRUE(request.tryGetArgEventCounterMode(TaviU64JsonKey("mode"), mode));
    EXPECT_FALSE(mode.overflowReload);
    EXPECT_FALSE(mode.overflowDisableTrace);
    EXPECT_TRUE(mode.overflowStopSim);
    EXPECT_FALSE(mode.overflowTrace);
    EXPECT_FALSE(mode.nonOverflowTrace);
    // Changes the variable again so that the next call, for an absent argument, can prove that it
    // returns false without touching the output.
    mode.overflowTrace = true;
    EXPECT_FALSE(request.tryGetArgEventCounterMode(TaviU64JsonKey("absent"), mode));
    EXPECT_TRUE(mode.overflowTrace);

    // Starts with three entries while the request holds two, so the reader has to shrink the
    // vector and not merely fill its front.
    std::vector<TaviEventStreamInfo> infos(3);
    infos[2].ecFunc = "stale";
    request.getArgEventStreamInfoArray(TaviU64JsonKey("infos"), infos);
    ASSERT_EQ(2u, infos.size());
    EXPECT_EQ(4u, infos[0].sInstId);
    // The first info has no evSrcId, and ~0 marks that. Zero would not do as a marker, because it
    // can be a real id, as in the source info tests.
    EXPECT_EQ(~0ull, infos[0].evSrcId);
    EXPECT_EQ("E", infos[0].evSrcName);
    EXPECT_TRUE(infos[0].hasFields);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), infos[0].fields);
    // The request has an empty object here. Being present is enough to set the flag, even though
    // no mode flag is given; the second info has no such member and keeps it false.
    EXPECT_TRUE(infos[0].hasCounterMode);
    EXPECT_EQ(3u, infos[1].esId);
    EXPECT_FALSE(infos[1].hasFields);
    EXPECT_FALSE(infos[1].hasCounterMode);
    // An array that is present but empty clears the two entries left from the previous call.
    request.getArgEventStreamInfoArray(TaviU64JsonKey("none"), infos);
    EXPECT_TRUE(infos.empty());

    // The old entry must disappear, because a present map replaces the contents instead of merging
    // into them.
    TaviValueMap map{{"old", TaviValue::makeU64(1)}};
    EXPECT_TRUE(request.tryGetArgValueMap(TaviU64JsonKey("map"), map));
    EXPECT_EQ((TaviValueMap{{"a", TaviValue("x")}, {"b", TaviValue::makeU64(2)}}), map);
    EXPECT_FALSE(request.tryGetArgValueMap(TaviU64JsonKey("absent"), map));
    // The failed lookup before this left both entries in place.
    EXPECT_EQ(2u, map.size());

    // Absent is tested first, while the old content is still there to be kept; the present
    // argument then replaces it.
    std::vector<std::string> names{"keep"};
    EXPECT_FALSE(request.tryGetArgStringArray(TaviU64JsonKey("absent"), names));
    EXPECT_EQ(std::vector<std::string>{"keep"}, names);
    EXPECT_TRUE(request.tryGetArgStringArray(TaviU64JsonKey("names"), names));
    EXPECT_EQ((std::vector<std::string>{"p", "q"}), names);
}

// The event argument readers keep the reader's codes instead of turning them
// into argument errors.
TEST(TaviEventRecords, EventArgumentErrorsKeepTheReaderCodes)
{
    // One request carries a faulty argument for each reader: an info without its required sInstId,
    // a string array with a number in second place, a number where an object is expected, and a
    // string where an array is expected.
    const Words words = requestWithParams("{infos:[{evSrcId:1}], names:['a', 1], mode:5, wrong:'x'}");
    struct Case
    {
        char const* label;
        std::function<void(TaviIncomingRequest&)> read;
        int32_t code;
        char const* message;
        char const* data;
    };
    // The data tells which name the error is attached to. For a missing member it is the inner
    // name sInstId, not the argument infos. For a bad array element it is the argument: in ['a',
    // 1] the first element is accepted, the second fails, and the error names "names".
    const Case cases[] = {
        {"info without sInstId",
         [](TaviIncomingRequest& r) {
             std::vector<TaviEventStreamInfo> infos;
             r.getArgEventStreamInfoArray(TaviU64JsonKey("infos"), infos);
         },
         E_unknown_member, "Unknown object member.", "{name:\"sInstId\"}"},
        {"infos not an array",
         [](TaviIncomingRequest& r) {
             std::vector<TaviEventStreamInfo> infos;
             r.getArgEventStreamInfoArray(TaviU64JsonKey("wrong"), infos);
         },
         E_type_mismatch, "Expected array.", "{name:\"wrong\"}"},
        {"counter mode not an object",
         [](TaviIncomingRequest& r) {
             TaviEventCounterMode m;
             r.tryGetArgEventCounterMode(TaviU64JsonKey("mode"), m);
         },
         E_type_mismatch, "Expected object.", "{name:\"mode\"}"},
        {"string array holding a number",
         [](TaviIncomingRequest& r) {
             std::vector<std::string> s;
             r.tryGetArgStringArray(TaviU64JsonKey("names"), s);
         },
         E_type_mismatch, "Value is not a string.", "{name:\"names\"}"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // A new request for each case keeps a read that was cut short by an exception from
        // influencing the next one.
        TaviIncomingRequest request(words.data(), words.size());
        try {
            c.read(request);
            // Reached only when the read returns normally. Without it, a reader that accepted the
            // bad argument would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (TaviErrorException const& e) {
            EXPECT_EQ(c.code, e.getErrorCode());
            EXPECT_EQ(c.message, e.getMessage());
            EXPECT_EQ(c.data, e.getData());
        }
    }
}

// A record reused for another call starts from a clean state and keeps its storage.
TEST(TaviEventRecords, OutgoingRequestIsReusedWithoutAllocating)
{
    TaviOutgoingRequest request;
    request.beginOneWayRequest("ec_first_callback_name", 7);
    // Gives the first request an extra member, which must not reappear in the second one.
    request.params().member(TaviU64JsonKey("time")).writeU64(1);
    request.getRequestWriter().finish();
    EXPECT_FALSE(request.isResponseExpected());
    EXPECT_EQ(0xE1u, request.getRequestWords()[0] >> 56);
    // Answering the request moves it away from its initial state, so that reset has a stored
    // response and a parsed error code to clear.
    const Words okResponse = {0xE220000000000005ull, 1, 7, 0, 0xCD00000000000000ull};
    request.setResponse(okResponse.data(), okResponse.size());
    // The error code is taken from the response after this step, so parsing comes between
    // setResponse and the check for 0.
    request.parseResponse();
    EXPECT_EQ(0, request.getErrorCode());

    // Address and capacity are noted before the reset. Finding both unchanged afterwards shows
    // that the words were cleared without giving up their storage.
    uint64_t const* storage = request.getRequestWords().data();
    const size_t capacity = request.getRequestWords().capacity();
    request.reset();
    EXPECT_TRUE(request.getRequestWords().empty());
    EXPECT_EQ(storage, request.getRequestWords().data());
    EXPECT_EQ(capacity, request.getRequestWords().capacity());
    // One-way mode is not carried over: after a reset the request expects a response again until
    // beginOneWayRequest is called anew. The error code likewise goes from 0 back to
    // E_no_response_yet, and the request id to ~0.
    EXPECT_TRUE(request.isResponseExpected());
    EXPECT_FALSE(request.hasResponse());
    EXPECT_EQ(E_no_response_yet, request.getErrorCode());
    EXPECT_EQ(~0ull, request.getRequestId());
    EXPECT_FALSE(request.getRequestWriter().isBegun());

    // The second request is shorter than the first, so leftovers would show in the text. It must
    // hold just the new method and instId 2, without the time member, and as a one-way request it
    // has no id.
    request.beginOneWayRequest("ec_x", 2);
    request.getRequestWriter().finish();
    EXPECT_EQ("{\"jsonrpc\":\"2.0\",\"method\":\"ec_x\",\"params\":{\"instId\":2}}",
              u64JsonToJsonString(request.getRequestWords().data(), 0));
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
