#ifndef TESTS_FRAMEWORK_TAVI_INSTANCE_SUPPORT_TAVITESTMESSAGES_H
#define TESTS_FRAMEWORK_TAVI_INSTANCE_SUPPORT_TAVITESTMESSAGES_H

#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

/// The words of one JSON text value; a JSON-RPC object becomes a message
/// (its destination from params.instId, its request id from "id").
std::vector<uint64_t> jsonWords(std::string const& text);
/// The value or message at `words` as JSON text: style 0 plain one line,
/// 3 annotated one line (as log lines show calls).
std::string jsonText(std::vector<uint64_t> const& words, int style = 0);
std::string jsonText(uint64_t const* words, size_t count, int style = 0);

/// A response taken apart: code (E_no_response_yet when `words` is empty),
/// error message, result or error data as one-line JSON text.
struct TaviTestReply
{
    int32_t code = 1;
    std::string message;
    std::string result;
    std::string data;
};
TaviTestReply parseReply(std::vector<uint64_t> const& words);

}  // namespace q0lyn
}  // namespace tavi

#endif
