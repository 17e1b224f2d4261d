/*
 * Converts between JSON text and the 64-bit word arrays that messages travel in, and splits a
 * response into code, message and result or error data. The router's callJson chains these:
 * jsonWords for the request, parseReply for whatever came back.
 */
#include "support/TaviTestMessages.h"

#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviJsonTextParser.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

namespace tavi {
namespace q0lyn {

std::vector<uint64_t> jsonWords(std::string const& text)
{
    TaviU64JsonWriter writer;
    jsonTextToU64Json(text, writer);
    return writer.toVector();
}

std::string jsonText(uint64_t const* words, size_t count, int style)
{
    std::string text;
    appendU64JsonWordsAsJsonText(style, words, count, text);
    return text;
}

std::string jsonText(std::vector<uint64_t> const& words, int style)
{
    return jsonText(words.data(), words.size(), style);
}

TaviTestReply parseReply(std::vector<uint64_t> const& words)
{
    TaviTestReply reply;
    // TaviTestRouter::call returns no words when no response arrived. The reply then keeps its
    // default code 1, so it can't pass for success, which is 0.
    if (words.empty())
        return reply;
    TaviOutgoingRequest request;
    request.setResponse(words.data(), words.size());
    request.parseResponse();
    reply.code = request.getErrorCode();
    reply.message = request.getErrorMessage();
    if (reply.code == 0) {
        const TaviU64JsonReader result = request.getResultReader();
        // Either result or data is filled, never both.
        reply.result = jsonText(result.cur(), result.remaining());
    } else if (request.hasErrorData()) {
        const TaviU64JsonReader data = request.getErrorDataReader();
        reply.data = jsonText(data.cur(), data.remaining());
    }
    return reply;
}

}  // namespace q0lyn
}  // namespace tavi
