/*
 * Follows an outgoing request from its construction to the parsed answer. buildCall() writes the
 * request words, answer() lets a TaviIncomingRequest produce the matching response, and the call
 * then takes it through setResponse() and parseResponse() before its result or error data is read.
 * Other tests feed hand-written response words to reach the edge cases of the parser.
 * TaviErrorExceptionRequest is checked on top, as it combines the error of a call with a
 * description of the request.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

using Words = std::vector<uint64_t>;

// Builds the request that a call stub would send from instance 2 to instance 3.
void buildCall(TaviOutgoingRequest& call, bool notification = false)
{
    call.beginRequestWithKey(TaviU64JsonKey("resource_read"), 3);
    call.params().member(TaviU64JsonKey("a")).writeU64(1);
    call.getRequestWriter().setNotification(notification);
    if (!notification) {
        // Caller 2 in the upper half and request number 7 in the lower half. The id is kept in the
        // call and also has to be stored in word 1 of the message, which is what the other side
        // reads.
        call.setRequestId((uint64_t(2) << 32) | 7);
        call.getRequestWords()[1] = call.getRequestId();
    }
    call.getRequestWriter().finish();
}

// The response that instance 3 builds for the call.
Words answer(TaviOutgoingRequest const& call, int32_t code, char const* message, char const* data)
{
    // Kept in a local variable because the incoming request is given a pointer into it.
    const Words request = call.getRequestWords().toVector();
    TaviIncomingRequest incoming(request.data(), request.size());
    // Code 0 stands for success, in which case message and data are ignored and the result is the
    // string "ok".
    if (code == 0) {
        incoming.beginResult().writeString("ok");
        incoming.finishResponse();
        return incoming.getResponse().toVector();
    }
    return incoming.setErrorResponse(code, message, data).toVector();
}

TEST(TaviOutgoingRequest, InitialState)
{
    TaviOutgoingRequest call(true);
    EXPECT_TRUE(call.isNoWait());
    EXPECT_TRUE(call.isResponseExpected());
    // Before a response arrives the call already reports an error code, so an unanswered call
    // cannot be mistaken for a successful one.
    EXPECT_EQ(E_no_response_yet, call.getErrorCode());
    EXPECT_EQ(~0ull, call.getRequestId());
    EXPECT_FALSE(call.hasResponse());
}

TEST(TaviOutgoingRequest, SuccessResponse)
{
    TaviOutgoingRequest call;
    buildCall(call);
    const Words response = answer(call, 0, "", "");
    EXPECT_EQ((uint64_t(2) << 32) | 7, response[1]);
    // The response is addressed to the caller, instance 2, taken from the upper half of the
    // request id.
    EXPECT_EQ(2u, response[2]);
    call.setResponse(response.data(), response.size());
    call.parseResponse();
    EXPECT_EQ(0, call.getErrorCode());
    TaviU64JsonReader result = call.getResultReader();
    EXPECT_EQ("ok", result.readString());
    EXPECT_TRUE(result.atEnd());
    // Result and error data exclude each other: asking a successful call for error data is an
    // internal error, not an empty answer.
    try {
        call.getErrorDataReader();
        ADD_FAILURE();
    } catch (TaviInternalError const& e) {
        EXPECT_EQ("Tried to read error data from a non-error response", e.getMessage());
    }
}

TEST(TaviOutgoingRequest, ErrorResponseWithData)
{
    TaviOutgoingRequest call;
    buildCall(call);
    // The data is given as JSON text and arrives as an encoded object, which is read member by
    // member below.
    const Words response = answer(call, E_unknown_resource_id, "Unknown resource.", "{rscId:4}");
    call.setResponse(response.data(), response.size());
    call.parseResponse();
    EXPECT_EQ(E_unknown_resource_id, call.getErrorCode());
    EXPECT_EQ("Unknown resource.", call.getErrorMessage());
    ASSERT_TRUE(call.hasErrorData());
    TaviU64JsonReader data = call.getErrorDataReader();
    TaviU64JsonObjectReader object = data.readObject();
    EXPECT_EQ(4u, object.readU64(TaviU64JsonKey("rscId")));
    try {
        call.getResultReader();
        ADD_FAILURE();
    } catch (TaviInternalError const& e) {
        EXPECT_EQ("Tried to read result from an error response", e.getMessage());
    }

    // The names of caller and target come from the arguments, while the method and its params are
    // decoded from the request words of the call.
    const TaviErrorExceptionRequest e(call, "caller", "component.cpu");
    EXPECT_EQ(E_unknown_resource_id, e.getErrorCode());
    EXPECT_EQ("Unknown resource.", e.getMessage());
    EXPECT_EQ("{rscId:4}", e.getData());
    EXPECT_EQ("caller->component.cpu.resource_read(instId:3, a:1)", e.getCallDescription());
    EXPECT_STREQ("TaviErrorExceptionRequest(errorCode=E_unknown_resource_id, message=Unknown resource., "
                 "data={rscId:4}, call=caller->component.cpu.resource_read(instId:3, a:1))",
                 e.what());
}

TEST(TaviOutgoingRequest, ErrorResponseWithoutData)
{
    TaviOutgoingRequest call;
    // A notification has no request id, so the error response built for it carries 0 for both the
    // id and the instance.
    buildCall(call, true);
    const Words response = answer(call, E_timeout, "late", "");
    EXPECT_EQ(0u, response[1]);  // answering a notification
    EXPECT_EQ(0u, response[2]);
    call.setResponse(response.data(), response.size());
    call.parseResponse();
    EXPECT_EQ(E_timeout, call.getErrorCode());
    EXPECT_FALSE(call.hasErrorData());
    // An error without data still gives a reader, one that is already at its end, so callers need
    // not test hasErrorData() first.
    EXPECT_TRUE(call.getErrorDataReader().atEnd());

    const TaviErrorExceptionRequest e(call, "a", "b");
    EXPECT_EQ("", e.getData());
    // The description marks a notification with a prefix, so it can be told from a call that waits
    // for an answer.
    EXPECT_EQ("Notification:a->b.resource_read(instId:3, a:1)", e.getCallDescription());
    EXPECT_EQ("E_timeout: late (call=Notification:a->b.resource_read(instId:3, a:1))", e.getFullDescription());
}

TEST(TaviOutgoingRequest, ExceptionWithoutRequestWords)
{
    TaviOutgoingRequest call;
    // An error response with code 0xE131, an empty message and Null as data. The request was never
    // built, so no call can be described.
    const Words response = {0xE220000000000006ull, 0, 0, 0xE131, 0x2000000000000000ull, 0xCD00000000000000ull};
    call.setResponse(response.data(), response.size());
    call.parseResponse();
    const TaviErrorExceptionRequest e(call, "a", "b");
    EXPECT_EQ("(no message)", e.getCallDescription());
    // Data that is present but Null prints as "null", whereas absent data gives the empty string
    // in the test before.
    EXPECT_EQ("null", e.getData());
}

struct ResponseCase
{
    char const* label;
    Words words;
    // Compared when parsing succeeds; in rows that expect a parse error the value is not looked
    // at.
    int32_t code;
    char const* error;  // parse error, or nullptr
};

TEST(TaviOutgoingRequest, ParseResponseCases)
{
    // The fourth word is the error code, and its lower 32 bits count as a signed number:
    // 0xFFFFFFFF00000000 is 0 and means success, while 0xFFFFFFFFFFFFFF50 is -176. On success the
    // fifth word starts the result; otherwise it starts the message, with optional data behind it.
    // 0xCC00000000000010 announces 16 bytes of string that are not there.
    const ResponseCase cases[] = {
        {"upper half of the code ignored",
         {0xE220000000000005ull, 1, 0, 0xFFFFFFFF00000000ull, 0xCD00000000000000ull},
         0,
         nullptr},
        {"five words with Null", {0xE220000000000005ull, 1, 0, 0, 0xCD00000000000000ull}, 0, nullptr},
        {"negative code", {0xE220000000000005ull, 1, 0, 0xFFFFFFFFFFFFFF50ull, 0x2000000000000000ull}, -176, nullptr},
        {"result runs past the end", {0xE220000000000005ull, 1, 0, 0, 0xC000000000000000ull}, 0, "Out of data."},
        {"error data runs past the end",
         {0xE220000000000006ull, 1, 0, 5, 0x2000000000000000ull, 0xCC00000000000010ull},
         5,
         "Out of data."},
        {"request, not response", {0xE020000000000005ull, 1, 0, 0, 0}, 1, "Expected response."},
        {"too short", {0xE220000000000004ull, 1, 0, 0}, 1, "Out of data."},
    };
    for (ResponseCase const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviOutgoingRequest call;
        // Stays outside the try block, since the headers in this table claim the true word count:
        // storing must work and just the parsing may fail.
        call.setResponse(c.words.data(), c.words.size());
        try {
            call.parseResponse();
            // Reached when nothing was thrown, so a row that expects an error fails here.
            EXPECT_EQ(nullptr, c.error);
            EXPECT_EQ(c.code, call.getErrorCode());
        } catch (TaviErrorException const& e) {
            ASSERT_NE(nullptr, c.error) << e.what();
            EXPECT_EQ(c.error, e.getMessage());
        }
    }
}

// A stored response is copied by the length its header claims only when the
// buffer really holds that many words.
TEST(TaviOutgoingRequest, SetResponseRefusesOversizedHeader)
{
    // The header claims 0x1000 words, which is 4096, but the buffer holds five.
    std::unique_ptr<uint64_t[]> words(new uint64_t[5]{0xE220000000001000ull, 1, 0, 0, 0xCD00000000000000ull});
    TaviOutgoingRequest call;
    try {
        call.setResponse(words.get(), 5);
        ADD_FAILURE();
    } catch (TaviErrorU64JsonEncodingError const& e) {
        EXPECT_EQ("Response length exceeds data length.", e.getMessage());
    }
    // A refused response leaves the call without one, and the same call can then take a correct
    // response.
    EXPECT_FALSE(call.hasResponse());
    words[0] = 0xE220000000000005ull;
    call.setResponse(words.get(), 5);
    EXPECT_EQ(5u, call.getResponseWords().size());
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
