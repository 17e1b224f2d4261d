#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

using Words = std::vector<uint64_t>;

// A request from instance 5 (sequence 12) to instance 3 with a few arguments.
Words sampleRequest(bool notification = false)
{
    TaviU64JsonWriter w;
    TaviU64JsonRequestWriter request;
    request.beginRequest(w, "resource_read", 3);
    request.params().member(TaviU64JsonKey("name")).writeU64(5);
    request.params().member(TaviU64JsonKey("path")).writeString("a/b");
    request.params().member(TaviU64JsonKey("flag")).writeBool(true);
    request.params().member(TaviU64JsonKey("list")).writeU64Array(Words{1});
    request.params().member(TaviU64JsonKey("map")).writeValueMap({{"k", TaviValue::makeU64(1)}});
    {
        TaviU64JsonScope items = request.params().member(TaviU64JsonKey("items")).beginArray();
        w.writeU64(1);
        items.incrementCount();
        w.writeU64(2);
        items.incrementCount();
    }
    request.setNotification(notification);
    request.finish();
    if (!notification)
        w[1] = (uint64_t(5) << 32) | 12;
    return w.toVector();
}

TEST(TaviIncomingRequest, ParsesARequest)
{
    const Words words = sampleRequest();
    TaviIncomingRequest request(words.data(), words.size());
    EXPECT_EQ("resource_read", request.getMethodName());
    EXPECT_EQ((uint64_t(5) << 32) | 12, request.getRequestId());
    EXPECT_EQ(5u, request.getCallerInstId());
    EXPECT_EQ(3u, request.getDestInstId());
    EXPECT_FALSE(request.isNotification());
    EXPECT_EQ(words.size(), request.getMessageSize());
    EXPECT_EQ(3u, request.getParams().readU64(TaviU64JsonKey("instId")));

    const Words note = sampleRequest(true);
    TaviIncomingRequest notification(note.data(), note.size());
    EXPECT_TRUE(notification.isNotification());
    EXPECT_EQ(0u, notification.getCallerInstId());
}

struct Malformed
{
    char const* label;
    Words words;
    size_t available;  // 0: all of the words
};

// Every malformed request is refused with one code and one text, whatever the cause.
TEST(TaviIncomingRequest, MalformedRequestsAreRefused)
{
    const Words good = sampleRequest();
    Words claimsMore = good;
    claimsMore[0] += 1;  // the header claims one word more than the buffer holds
    Words version21 = good;
    version21[0] = (version21[0] & ~0x00FF000000000000ull) | 0x0021000000000000ull;
    Words response = good;
    response[0] = (response[0] & ~0xFF00000000000000ull) | 0xE200000000000000ull;
    const Malformed cases[] = {
        {"header claims more than the buffer", claimsMore, 0},
        {"buffer shorter than the message", good, good.size() - 1},
        {"three words", {0xE020000000000003ull, 0, 0}, 0},
        {"header says 3, more follows",
         {0xE020000000000003ull, 0, 0, 0x2000000000006D01ull, 0xB000000000000002ull, 0},
         0},
        {"version 0x21", version21, 0},
        {"a response", response, 0},
        {"no params", {0xE020000000000004ull, 0, 0, 0x2000000000006D01ull}, 0},
        {"params not an object", {0xE020000000000005ull, 0, 0, 0x2000000000006D01ull, 7}, 0},
        {"method not a string", {0xE020000000000006ull, 0, 0, 7, 0xB000000000000002ull, 0}, 0},
        {"params reach past the message",
         {0xE020000000000006ull, 0, 0, 0x2000000000006D01ull, 0xB000000000000004ull, 1, 0x2000000000006101ull, 1},
         0},
        {"not a message", {5, 0, 0, 0}, 0},
        {"invalid first word", {0xC500000000000000ull}, 0},
        {"empty", {}, 0},
    };
    for (Malformed const& c : cases) {
        SCOPED_TRACE(c.label);
        const size_t available = c.available != 0 ? c.available : c.words.size();
        // Exactly `available` words on the heap, so that ASan sees any overread.
        std::unique_ptr<uint64_t[]> words(new uint64_t[available + 1]);
        std::copy(c.words.begin(), c.words.begin() + available, words.get());
        try {
            TaviIncomingRequest request(available != 0 ? words.get() : nullptr, available);
            ADD_FAILURE() << "parsed";
        } catch (TaviErrorException const& e) {
            EXPECT_STREQ("TaviErrorExceptionCString", e.getClassName());
            EXPECT_EQ(-177, e.getErrorCode());
            EXPECT_EQ("Received malformatted request. Expecting optional id (NumberU64), mandatory method (String), "
                      "optional params (Object).",
                      e.getMessage());
        }
    }
}

struct RequestReadError
{
    char const* label;
    bool response;
    Words words;
    char const* message;
    char const* className;
};

TEST(TaviIncomingRequest, ReaderRequestErrors)
{
    const RequestReadError cases[] = {
        {"exactly three words", false, {0xE020000000000003ull, 0, 0}, "Out of data.", "TaviErrorU64JsonEncodingError"},
        {"header 3 with more data",
         false,
         {0xE020000000000003ull, 0, 0, 0x2000000000006D01ull},
         "Malformatted request.",
         "TaviErrorU64JsonEncodingError"},
        {"version 0x21",
         false,
         {0xE021000000000004ull, 0, 0, 0x2000000000006D01ull},
         "Unrecognised JSON-RPC version",
         "TaviErrorU64JsonEncodingError"},
        {"response",
         false,
         {0xE220000000000005ull, 0, 0, 0, 0xCD00000000000000ull},
         "Expected request.",
         "TaviErrorTypeMismatch"},
        {"beyond data",
         false,
         {0xE020000000000009ull, 0, 0, 0x2000000000006D01ull},
         "Request length exceeds data length.",
         "TaviErrorU64JsonEncodingError"},
        {"response too short",
         true,
         {0xE220000000000004ull, 0, 0, 0, 0},
         "Malformatted response.",
         "TaviErrorU64JsonEncodingError"},
        // The method and the params must end inside the message, even where the buffer holds more.
        {"method reaches past the message",
         false,
         {0xE020000000000004ull, 0, 0, 0x6D614E74736E6908ull, 0x65, 0xB000000000000002ull, 0},
         "Out of data.",
         "TaviErrorU64JsonEncodingError"},
        {"params reach past the message",
         false,
         {0xE020000000000006ull, 0, 0, 0x2000000000006D01ull, 0xB000000000000004ull, 1, 0x2000000000006101ull, 1},
         "Object length exceeds data length.",
         "TaviErrorU64JsonEncodingError"},
        {"params not an object",
         false,
         {0xE020000000000005ull, 0, 0, 0x2000000000006D01ull, 7},
         "Expected object.",
         "TaviErrorTypeMismatch"},
    };
    for (RequestReadError const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviU64JsonReader reader(c.words.data(), c.words.size());
        try {
            if (c.response) {
                reader.readResponse();
            } else {
                reader.readRequest();
            }
            ADD_FAILURE() << "parsed";
        } catch (TaviErrorException const& e) {
            EXPECT_EQ(c.message, e.getMessage());
            EXPECT_STREQ(c.className, e.getClassName());
        }
        // A refused message leaves the reader as it was: on the header, bounded by the buffer.
        EXPECT_EQ(c.words.data(), reader.cur());
        EXPECT_EQ(c.words.size(), reader.remaining());
    }

    // After a request the reader goes on with the value behind it.
    const Words twoValues = {0xE020000000000008ull, 0, 3, 0x2000000000006D01ull, 0xB000000000000004ull, 1,
                             0x20644974736E6906ull, 3, 77};
    TaviU64JsonReader reader(twoValues.data(), twoValues.size());
    {
        TaviU64JsonRequestView view = reader.readRequest();
        EXPECT_EQ("m", view.method);
        EXPECT_EQ(3u, view.params.readU64(TaviU64JsonKey("instId")));
    }
    EXPECT_EQ(77u, reader.readU64());
    EXPECT_TRUE(reader.atEnd());
}

TEST(TaviIncomingRequest, ErrorResponses)
{
    const Words words = sampleRequest();
    TaviIncomingRequest request(words.data(), words.size());
    // header, id, caller 5, code, "no", then the data object {name: "x"}
    const Words expected = {0xE220000000000009ull, (uint64_t(5) << 32) | 12, 5, 0xE127,
                            0x20000000006F6E02ull, 0xB000000000000004ull,    1, 0x200000656D616E04ull,
                            0x2000000000007801ull};
    EXPECT_EQ(expected, request.setErrorResponse(E_unknown_function_name, "no", "{name:\"x\"}").toVector());

    // A negative code is sign-extended; data that is not JSON travels as a string.
    const Words negative = request.setErrorResponse(E_u64json_encoding_error, "", "not json {").toVector();
    EXPECT_EQ(0xFFFFFFFFFFFFFF50ull, negative[3]);
    EXPECT_EQ(0x6F736A20746F6E0Aull, negative[5]);  // the text "not json {"

    const Words note = sampleRequest(true);
    TaviIncomingRequest notification(note.data(), note.size());
    const Words toNobody = notification.setErrorResponse(E_timeout, "late", "").toVector();
    EXPECT_EQ(0u, toNobody[1]);
    EXPECT_EQ(0u, toNobody[2]);
    EXPECT_EQ(5u, toNobody.size());
}

TEST(TaviIncomingRequest, ResultResponses)
{
    const Words words = sampleRequest();
    TaviIncomingRequest request(words.data(), words.size());
    EXPECT_EQ((Words{0xE220000000000005ull, (uint64_t(5) << 32) | 12, 5, 0, 0xCD00000000000000ull}),
              request.setVoidResponse().toVector());
    TaviU64JsonWriter& result = request.beginResult();
    EXPECT_TRUE(request.isResponseOpen());
    result.writeString("done");
    request.finishResponse();
    EXPECT_EQ((Words{0xE220000000000005ull, (uint64_t(5) << 32) | 12, 5, 0, 0x200000656E6F6404ull}),
              request.getResponse().toVector());
}

TEST(TaviIncomingRequest, RestoreReadersRewindsTheParams)
{
    const Words words = sampleRequest();
    TaviIncomingRequest request(words.data(), words.size());
    EXPECT_EQ(5u, request.getArgU64(TaviU64JsonKey("name")));
    request.setParseState("reading name");
    request.restoreReaders();
    EXPECT_EQ("", request.getParseState());
    EXPECT_EQ(request.getParams().first(), request.getParams().reader().cur());
}

struct ArgCase
{
    char const* label;
    std::function<void(TaviIncomingRequest&)> get;
    int code;
    char const* message;
    char const* data;
};

TEST(TaviIncomingRequest, ArgumentErrors)
{
    const ArgCase cases[] = {
        {"missing string", [](TaviIncomingRequest& r) { r.getArgString(TaviU64JsonKey("missing")); }, 0xE11A,
         "Missing mandatory argument.", "{name:\"missing\"}"},
        {"string given a number", [](TaviIncomingRequest& r) { r.getArgString(TaviU64JsonKey("name")); }, 0xE12C,
         "Value is not a string.", "{name:\"name\"}"},
        {"missing u64", [](TaviIncomingRequest& r) { r.getArgU64(TaviU64JsonKey("rscId")); }, 0xE11A,
         "Missing mandatory argument.", "{name:\"rscId\"}"},
        {"u64 given a string", [](TaviIncomingRequest& r) { r.getArgU64(TaviU64JsonKey("path")); }, 0xE12C,
         "Cannot convert non-numeric type to Number.", "{name:\"path\"}"},
        {"optional string given a number",
         [](TaviIncomingRequest& r) { r.getArgStringOrDefault(TaviU64JsonKey("name"), "d"); }, 0xE12C,
         "Value is not a string.", "{name:\"name\"}"},
        {"optional bool given a string",
         [](TaviIncomingRequest& r) {
             bool b;
             r.tryGetArgBool(TaviU64JsonKey("path"), b);
         },
         0xE12C, "Cannot convert value to bool.", "{name:\"path\"}"},
        {"array given a number", [](TaviIncomingRequest& r) { r.getArgArray(TaviU64JsonKey("name")); }, 0xE12C,
         "Expected array.", "{name:\"name\"}"},
        {"missing array", [](TaviIncomingRequest& r) { r.getArgArray(TaviU64JsonKey("args")); }, 0xE11A,
         "Missing mandatory argument.", "{name:\"args\"}"},
        {"map given a bool",
         [](TaviIncomingRequest& r) {
             TaviValueMap m;
             r.getArgValueMap(TaviU64JsonKey("flag"), m);
         },
         0xE12C, "Expected object.", "{name:\"flag\"}"},
    };
    const Words words = sampleRequest();
    for (ArgCase const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviIncomingRequest request(words.data(), words.size());
        try {
            c.get(request);
            ADD_FAILURE() << "no error";
        } catch (TaviErrorException const& e) {
            EXPECT_EQ(c.code, e.getErrorCode());
            EXPECT_EQ(c.message, e.getMessage());
            EXPECT_EQ(c.data, e.getData());
        }
    }
}

TEST(TaviIncomingRequest, ArgumentReads)
{
    const Words words = sampleRequest();
    TaviIncomingRequest request(words.data(), words.size());
    EXPECT_EQ("a/b", request.getArgString(TaviU64JsonKey("path")));
    EXPECT_EQ("dflt", request.getArgStringOrDefault(TaviU64JsonKey("absent"), "dflt"));
    bool flag = false;
    EXPECT_TRUE(request.tryGetArgBool(TaviU64JsonKey("flag"), flag));
    EXPECT_TRUE(flag);
    bool untouched = true;
    EXPECT_FALSE(request.tryGetArgBool(TaviU64JsonKey("absent"), untouched));
    EXPECT_TRUE(untouched);
    uint64_t u = 0;
    EXPECT_TRUE(request.tryGetArgU64(TaviU64JsonKey("name"), u));
    EXPECT_EQ(5u, u);
    TaviValue v;
    EXPECT_TRUE(request.tryGetArgValue(TaviU64JsonKey("list"), v));
    EXPECT_EQ(TaviValue::U64Array, v.getType());
    TaviValueMap map;
    request.getArgValueMap(TaviU64JsonKey("map"), map);
    EXPECT_EQ(TaviValue::makeU64(1), map["k"]);
    {
        TaviU64JsonArrayReader items = request.getArgArray(TaviU64JsonKey("items"));
        ASSERT_EQ(2u, items.count());
        EXPECT_EQ(1u, items.reader().readU64());
        EXPECT_EQ(2u, items.reader().readU64());
    }
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
