#ifndef FRAMEWORK_TAVI_TAVIJSONTEXTPARSER_H
#define FRAMEWORK_TAVI_TAVIJSONTEXTPARSER_H

// JSON text to U64JSON words. Accepts a little more than strict JSON:
// single-quoted strings, bare member names, hexadecimal and octal integers,
// trailing commas, the number objects {"__TaviU64H":H,"__Tavi64L":L} (and
// "__TaviS64H") of the text writer, and NaN, Infinity and -Infinity.
// Arrays of non-negative integers become U64Arrays; objects shaped like a
// JSON-RPC 2.0 request, notification or response become U64JSON messages.
// A \u escape becomes UTF-8; the escapes of a surrogate pair become the one
// character they name, and a lone surrogate half its own three bytes.
//
// The parser reads its input once and runs in time linear in its length;
// arrays and objects may nest at most kMaxJsonNesting levels deep. Syntax
// errors throw TaviErrorJsonParseError (E_json_parse_error) whose message
// carries the unread rest of the text; malformed message members throw the
// reader errors (TaviErrorTypeMismatch, TaviErrorUnknownMember). Words
// appended before an exception stay in the writer; the caller discards them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviU64JsonWriter;

/// Parses values into one writer. Not thread-safe. The free functions below
/// parse with per-thread scratch buffers, so that parsing messages does not
/// allocate once the buffers have grown.
class TaviJsonTextParser
{
public:
    /// Buffers a parse works in; they keep their storage between parses.
    struct Scratch
    {
        std::string text;
        std::vector<uint64_t> words;
    };

    /// With scratch null the parser uses buffers of its own.
    explicit TaviJsonTextParser(TaviU64JsonWriter& output, Scratch* scratch = nullptr);
    TaviJsonTextParser(TaviJsonTextParser const&) = delete;
    TaviJsonTextParser& operator=(TaviJsonTextParser const&) = delete;

    /// Reads one value at text (NUL-terminated), appends its words, and returns
    /// the position after the value and the whitespace that follows it.
    char const* parseValue(char const* text);

private:
    struct ObjectState;

    void parseAny();
    void parseNumber();
    void parseArray();
    bool tryParseU64Array();
    void parseObject();
    /// Reads a quoted string at the cursor; the view stays valid until the next string.
    std::string_view parseString();
    /// A double-quoted string or a bare name; false when neither starts here.
    bool parseMemberName(std::string_view& name);
    void finishMessageObject(size_t header, ObjectState const& state);
    void enterContainer();
    [[noreturn]] void failAt(char const* format, char const* rest) const;

    // Second pass, only when the value holds messages: rewrites the objects
    // marked as messages into message words.
    void convertMessages(size_t start);
    uint64_t const* emitValue(uint64_t const* value);
    uint64_t const* emitPayloadValue(uint64_t const* value);
    void emitMessage(uint64_t const* object);

    TaviU64JsonWriter& out_;
    char const* cur_ = nullptr;
    int depth_ = 0;
    size_t messages_ = 0;
    // What the value just parsed was, for the object that holds it.
    bool lastNumberObject_ = false;
    bool lastNumberObjectSigned_ = false;
    bool lastHoldsMessage_ = false;
    Scratch ownScratch_;
    Scratch& scratch_;
};

/// Reads one value from the start of text and appends its words; returns the
/// position after the value and any whitespace after it.
char const* parseJsonValue(char const* text, TaviU64JsonWriter& writer);

/// Reads the whole text as one value; text after it (other than whitespace)
/// is an error. Returns the end of the text.
char const* jsonTextToU64Json(char const* text, TaviU64JsonWriter& writer);
/// The same for a text of known length, such as a received frame: a NUL
/// byte inside it does not end it but is text after the value.
char const* jsonTextToU64Json(std::string const& text, TaviU64JsonWriter& writer);

}  // namespace q0lyn
}  // namespace tavi

#endif
