// Fuzz target of the JSON text reader: any text either parses or raises a
// protocol error; what parses prints in every style without reading past its
// words, and its plain text, read back and printed, settles after one round.
#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviJsonTextParser.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using tavi::q0lyn::TaviU64JsonWriter;

// Escapes of single bytes of 0x80 and above do not read back as those bytes.
bool hasEscapedHighByte(std::string const& text)
{
    for (size_t at = text.find("\\u00"); at != std::string::npos; at = text.find("\\u00", at + 1)) {
        if (at + 4 < text.size() && std::string("89abcdef").find(text[at + 4]) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    const std::string text(reinterpret_cast<char const*>(data), size);
    TaviU64JsonWriter words;
    try {
        tavi::q0lyn::jsonTextToU64Json(text.c_str(), words);
    } catch (tavi::q0lyn::TaviErrorException const&) {
        return 0;
    }
    std::string printed[5];
    for (int style = 0; style < 5; ++style) {
        if (tavi::q0lyn::appendU64JsonWordsAsJsonText(style, words.data(), words.size(), printed[style]) != 0) {
            __builtin_trap();
        }
    }
    // Read back, the plain style may still change once: an object that was
    // no message only for its form (a trailing comma, a signed number object
    // as id) prints as one, and may then fail as a message. After that round
    // printing is stable.
    std::string round[2];
    std::string previous = printed[0];
    for (std::string& next : round) {
        TaviU64JsonWriter again;
        try {
            tavi::q0lyn::jsonTextToU64Json(previous.c_str(), again);
        } catch (tavi::q0lyn::TaviErrorException const&) {
            if (&next == &round[1]) {
                __builtin_trap();
            }
            return 0;
        }
        if (tavi::q0lyn::appendU64JsonWordsAsJsonText(0, again.data(), again.size(), next) != 0) {
            __builtin_trap();
        }
        previous = next;
    }
    if (!hasEscapedHighByte(printed[0]) && round[1] != round[0]) {
        __builtin_trap();
    }
    return 0;
}
