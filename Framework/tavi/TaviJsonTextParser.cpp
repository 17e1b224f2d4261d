/*
 * Turns lenient JSON text into U64 JSON words appended to a writer. A recursive first pass writes
 * each value as it is read, reserving container headers and filling them in once the size is
 * known. Objects are at the same time tested for being a split 64-bit number or a JSON-RPC
 * message; messages only get a marked header at first. If any was found, a second pass copies the
 * words aside and writes them again with the messages in protocol layout. The free functions at
 * the end run the parser on per-thread buffers, and jsonTextToU64Json also requires the text to
 * end after the value.
 */
#include "Framework/tavi/TaviJsonTextParser.h"

#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/zg/support/ThreadKept.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>

namespace tavi {
namespace q0lyn {

namespace {

using namespace u64json;

// While a value is being parsed, containers that hold a message somewhere
// inside, and objects that are to become messages, carry these headers in
// place of 0xA0/0xB0. They never leave the parser: the second pass rewrites
// them. A header without them means the container holds no message.
constexpr uint64_t kArrayHoldingMessage = 0xA100000000000000ull;
constexpr uint64_t kObjectHoldingMessage = 0xB100000000000000ull;
// The next two headers stand for a whole message: 0xB2 for a request or notification, 0xB3 for a
// result or error response. The low 56 bits keep the object's size, so the words can still be
// walked with sizeOf.
constexpr uint64_t kRequestObject = 0xB200000000000000ull;
constexpr uint64_t kResponseObject = 0xB300000000000000ull;

// Member names are looked up by comparing a single word, so a name added to this list must fit in
// one key word.
constexpr uint64_t kNameId = TaviU64JsonKey("id").words[0];
constexpr uint64_t kNameMethod = TaviU64JsonKey("method").words[0];
constexpr uint64_t kNameParams = TaviU64JsonKey("params").words[0];
constexpr uint64_t kNameResult = TaviU64JsonKey("result").words[0];
constexpr uint64_t kNameError = TaviU64JsonKey("error").words[0];
constexpr uint64_t kNameInstId = TaviU64JsonKey("instId").words[0];
constexpr uint64_t kNameCode = TaviU64JsonKey("code").words[0];
constexpr uint64_t kNameMessage = TaviU64JsonKey("message").words[0];
constexpr uint64_t kNameData = TaviU64JsonKey("data").words[0];
constexpr uint64_t kVersionText = 0x20000000302E3203ull;  // the String "2.0"

// Character classes looked up by byte value, filled in at compile time. NUL is in neither the
// space nor the name classes, so the loops over those stop at the end of the text without a length
// check.
struct CharTable
{
    bool space[256] = {};
    bool nameStart[256] = {};
    bool nameChar[256] = {};
    bool stringStop[256] = {};
    constexpr CharTable()
    {
        for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) {
            space[c] = true;
        }
        for (int c = 0; c < 256; ++c) {
            bool const letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
            nameStart[c] = letter;
            nameChar[c] = letter || (c >= '0' && c <= '9');
        }
        // Both quote characters stop the scan although only one of them can close a given string;
        // skipStringRun sorts out which it met.
        for (unsigned char c : {'\0', '"', '\'', '\\'}) {
            stringStop[c] = true;
        }
    }
};
constexpr CharTable kChars;

// Plain char may be signed. Without this conversion a byte such as 0xC3 could become a negative
// table index.
inline unsigned char uc(char c)
{
    return static_cast<unsigned char>(c);
}
inline bool isSpace(char c)
{
    return kChars.space[uc(c)];
}
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline char const* skipSpace(char const* p)
{
    while (isSpace(*p)) {
        ++p;
    }
    return p;
}

// Past the characters of a string that need no work: up to the closing
// quote, a backslash or the end of the text.
inline char const* skipStringRun(char const* p, char quote)
{
    for (;;) {
        while (!kChars.stringStop[uc(*p)]) {
            ++p;
        }
        if (*p == quote || *p == '\\' || *p == '\0') {
            return p;
        }
        // The other kind of quote is ordinary text here. In "it's" the table stops at the
        // apostrophe, and the scan steps over it and goes on.
        ++p;
    }
}

inline int digitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Larger than any base in use, so callers need only one comparison to reject a non-digit, NUL
    // included.
    return 99;
}

constexpr size_t kUnicodeEscapePrefix = 2;  // the backslash and the u
constexpr size_t kUnicodeEscapeDigits = 4;
constexpr unsigned kHighSurrogateFirst = 0xD800;
constexpr unsigned kHighSurrogateLast = 0xDBFF;
constexpr unsigned kLowSurrogateFirst = 0xDC00;
constexpr unsigned kLowSurrogateLast = 0xDFFF;
constexpr unsigned kSurrogateBits = 10;  // code point bits each half carries
constexpr unsigned kFirstSupplementary = 0x10000;

// The four hexadecimal digits of a \u escape at p; false, having read no
// further than the first character that is not one (the NUL at the end of
// the text included), when there are not four.
inline bool readUnicodeDigits(char const* p, unsigned& code)
{
    code = 0;
    for (size_t i = 0; i < kUnicodeEscapeDigits; ++i) {
        int const d = digitValue(p[i]);
        if (d >= 16) {
            return false;
        }
        code = code * 16 + static_cast<unsigned>(d);
    }
    return true;
}

// Appends a code point up to 0x10FFFF in UTF-8; surrogate halves, which have
// no character of their own, take the three-byte form like any code point
// of the basic plane.
void appendUtf8(std::string& out, unsigned code)
{
    constexpr unsigned kOneByteEnd = 0x80;
    constexpr unsigned kTwoBytesEnd = 0x800;
    constexpr unsigned kThreeBytesEnd = 0x10000;
    constexpr unsigned kLead2 = 0xC0;
    constexpr unsigned kLead3 = 0xE0;
    constexpr unsigned kLead4 = 0xF0;
    constexpr unsigned kContinuation = 0x80;
    constexpr unsigned kContinuationBits = 6;
    constexpr unsigned kContinuationMask = 0x3F;
    // Emits one continuation byte holding the six bits of the code point that start at `shift`.
    auto continuation = [&](unsigned shift) {
        out += static_cast<char>(kContinuation | ((code >> shift) & kContinuationMask));
    };
    if (code < kOneByteEnd) {
        out += static_cast<char>(code);
    } else if (code < kTwoBytesEnd) {
        out += static_cast<char>(kLead2 | (code >> kContinuationBits));
        continuation(0);
    } else if (code < kThreeBytesEnd) {
        // For U+20AC the lead byte is 0xE0 | 0x2 = 0xE2, followed by 0x82 and 0xAC.
        out += static_cast<char>(kLead3 | (code >> (2 * kContinuationBits)));
        continuation(kContinuationBits);
        continuation(0);
    } else {
        out += static_cast<char>(kLead4 | (code >> (3 * kContinuationBits)));
        continuation(2 * kContinuationBits);
        continuation(kContinuationBits);
        continuation(0);
    }
}

// The C library's unsigned conversion in base 0 (leading whitespace, sign,
// "0x" hexadecimal, leading-0 octal), without its errno and locale costs.
struct Scan
{
    char const* end;     // where the conversion stopped; the start when nothing converted
    uint64_t value;      // the converted value, negated modulo 2^64 after "-"
    uint64_t magnitude;  // the value before the sign was applied
    // False when there was no digit at all, as in "-" or "abc"; `end` is then the start, even if
    // whitespace or a sign was passed.
    bool converted;
    bool overflow;
    bool negative;
};

// Never throws; callers judge the flags and the character at `end`. Examples: "010" gives 8,
// "0x1F" gives 31, and "08" gives 0 with `end` at the 8, because 8 is not an octal digit.
Scan scanU64(char const* start)
{
    Scan r{start, 0, 0, false, false, false};
    char const* p = start;
    while (isSpace(*p)) {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        r.negative = *p == '-';
        ++p;
    }
    char const* digits = p;
    uint64_t value = 0;
    bool overflow = false;
    if (p[0] != '0') {
        // Decimal, the common case.
        for (; isDigit(*p); ++p) {
            // The flag is sticky and the loop goes on after an overflow, so `end` still lies
            // behind the last digit.
            overflow |= __builtin_mul_overflow(value, uint64_t{10}, &value);
            overflow |= __builtin_add_overflow(value, static_cast<uint64_t>(*p - '0'), &value);
        }
    } else {
        unsigned base = 8;
        // The prefix counts only when a hexadecimal digit follows. "0x" alone converts as the
        // octal 0 and stops at the x.
        if ((p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
            base = 16;
            p += 2;
            digits = p;
        }
        for (;; ++p) {
            unsigned const d = static_cast<unsigned>(digitValue(*p));
            if (d >= base) {
                break;
            }
            overflow |= __builtin_mul_overflow(value, uint64_t{base}, &value);
            overflow |= __builtin_add_overflow(value, uint64_t{d}, &value);
        }
    }
    if (p == digits) {
        return r;
    }
    r.converted = true;
    r.overflow = overflow;
    r.end = p;
    r.magnitude = overflow ? std::numeric_limits<uint64_t>::max() : value;
    // Negation wraps modulo 2^64: "-1" gives the value 0xFFFFFFFFFFFFFFFF with magnitude 1. The
    // magnitude is kept because the range of a negative number cannot be judged from the wrapped
    // value.
    r.value = overflow ? std::numeric_limits<uint64_t>::max() : (r.negative ? 0 - value : value);
    return r;
}

// Size of a value in the parser's own words (valid words or the marked
// container headers above).
inline uint64_t sizeOf(uint64_t const* w)
{
    return getU64JsonValueSize(w[0]);
}

// The first member whose name is the one-word key, or null.
uint64_t const* findMember(uint64_t const* object, uint64_t nameWord)
{
    // Members start after the header and the count word, as alternating names and values. The
    // header's low 56 bits give the object's size in words, the header included.
    uint64_t const* p = object + 2;
    uint64_t const* end = object + (object[0] & kLow56);
    while (p < end) {
        uint64_t const* name = p;
        p += sizeOf(p);
        // `p` has already moved past the name, so the value is returned. When a name is repeated,
        // the first one wins.
        if (name[0] == nameWord) {
            return p;
        }
        p += sizeOf(p);
    }
    return nullptr;
}

// An object that has itself been marked as a message, 0xB2 or 0xB3, is not accepted here. Params
// or an error of that form therefore raise a type mismatch.
bool isPlainOrMarkedObject(uint64_t const* value)
{
    unsigned const b = topByte(value[0]);
    return b == 0xB0 || b == 0xB1;
}

// Reads a member's value with a reader operation, naming the member in a type error.
template <typename Read>
auto readMember(uint64_t const* value, char const* name, Read read)
{
    // The reader sees a marked container as the plain one it stands for.
    unsigned const b = topByte(value[0]);
    const uint64_t plainArray[2] = {kArray | 2, 0};
    const uint64_t plainObject[2] = {kObject | 2, 0};
    if (b == 0xA1) {
        value = plainArray;
    } else if (b >= 0xB1 && b <= 0xB3) {
        value = plainObject;
    }
    TaviU64JsonReader reader(value, static_cast<size_t>(sizeOf(value)));
    try {
        return read(reader);
    } catch (TaviErrorTypeMismatch const& e) {
        TaviErrorTypeMismatch named(e);
        named.setMemberNameDataFromString(name);
        throw named;
    }
}

// Returns the instance a request is addressed to, or 0 when there are no params or they have no
// "instId". Params that are not an object, or an "instId" that does not read as a U64, throw. The
// first pass calls this for those errors alone, the second for the value.
uint64_t readDestination(uint64_t const* params)
{
    if (params == nullptr) {
        return 0;
    }
    if (!isPlainOrMarkedObject(params)) {
        throw TaviErrorTypeMismatch(msg::kExpectedObject);
    }
    uint64_t const* instId = findMember(params, kNameInstId);
    if (instId == nullptr) {
        return 0;
    }
    return readMember(instId, "instId", [](TaviU64JsonReader& r) { return r.readU64(); });
}

struct ErrorMembers
{
    int64_t code;
    std::string message;
    // Points into the words that were searched and is null when there is no "data", so it must not
    // be used after those words move or change.
    uint64_t const* data;
};

// "code" and "message" are mandatory and "data" is optional. Both mandatory members are looked up
// before either is read, so a missing "message" is reported ahead of a "code" of the wrong type.
ErrorMembers readErrorMembers(uint64_t const* error)
{
    if (!isPlainOrMarkedObject(error)) {
        throw TaviErrorTypeMismatch(msg::kExpectedObject);
    }
    uint64_t const* code = findMember(error, kNameCode);
    if (code == nullptr) {
        throw TaviErrorUnknownMember(TaviU64JsonKey("code"));
    }
    uint64_t const* message = findMember(error, kNameMessage);
    if (message == nullptr) {
        throw TaviErrorUnknownMember(TaviU64JsonKey("message"));
    }
    ErrorMembers members;
    members.code = readMember(code, "code", [](TaviU64JsonReader& r) { return r.readS64(); });
    members.message = readMember(message, "message", [](TaviU64JsonReader& r) { return r.readString(); });
    members.data = findMember(error, kNameData);
    return members;
}

// Gives the 64 bits of a number whichever way it is stored. The two-word forms hold them in the
// second word. A word with top nibble 1 is a small negative number whose top four bits are put
// back: 0x1FFFFFFFFFFFFFFE becomes 0xFFFFFFFFFFFFFFFE, which is -2. Any other word is its own
// value.
uint64_t numberBits(uint64_t const* value)
{
    unsigned const b = topByte(value[0]);
    if (b == 0xC0 || b == 0xC1) {
        return value[1];
    }
    if (topNibble(value[0]) == 0x1) {
        return value[0] | 0xF000000000000000ull;
    }
    return value[0];
}

// Which member of a message candidate a name is.
enum class MessageMember
{
    None,
    Id,
    Method,
    Params,
    Result,
    Error,
    JsonRpc
};

// Switching on the length first leaves at most three comparisons for a name, and none for most
// lengths.
MessageMember messageMember(std::string_view name)
{
    switch (name.size()) {
    case 2:
        return name == "id" ? MessageMember::Id : MessageMember::None;
    case 5:
        return name == "error" ? MessageMember::Error : MessageMember::None;
    case 6:
        if (name == "method")
            return MessageMember::Method;
        if (name == "params")
            return MessageMember::Params;
        if (name == "result")
            return MessageMember::Result;
        return MessageMember::None;
    case 7:
        return name == "jsonrpc" ? MessageMember::JsonRpc : MessageMember::None;
    default:
        return MessageMember::None;
    }
}

}  // namespace

// What a message object is, as far as its members tell. Outside the unnamed
// namespace because ObjectState, a member of an exported class, holds one.
enum class MessageKind
{
    None,
    Request,
    Result,
    Error
};

// What an object read so far can still be: a number object, a message, or
// (always) a general object.
struct TaviJsonTextParser::ObjectState
{
    // Number object.
    bool numberPossible = true;
    bool numberOnly = false;  // the general reading has already failed
    // The error of the general reading, held back while the number reading may still succeed and
    // rethrown once that fails too.
    std::exception_ptr generalError;
    bool haveHigh = false;
    bool haveLow = false;
    bool isSigned = false;
    // Each half is at most 0xFFFFFFFF; this is checked before it is stored.
    uint64_t high = 0;
    uint64_t low = 0;
    // Message.
    bool messagePossible = true;
    bool haveVersion = false;
    bool haveId = false;
    bool haveMethod = false;
    // Set by each "method", "params", "result" or "error" member, so the last one seen decides.
    MessageKind kind = MessageKind::None;
    // General object.
    uint64_t count = 0;
    bool holdsMessage = false;
    // True while a comma was the last thing read. A comma before the closing brace is accepted in
    // a general object but rules out a number object and a message.
    bool afterComma = false;
};

TaviJsonTextParser::TaviJsonTextParser(TaviU64JsonWriter& output, Scratch* scratch)
    : out_(output), scratch_(scratch != nullptr ? *scratch : ownScratch_)
{
}

// Always throws, which is why callers have no return after it. The rest of the text is put in by
// plain replacement, so percent signs inside it are not interpreted.
void TaviJsonTextParser::failAt(char const* format, char const* rest) const
{
    std::string text(format);
    const size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, rest);
    }
    throw TaviErrorJsonParseError(text);
}

// Appends one value to the writer and returns the position after it and its trailing whitespace.
// Words already in the writer are left alone, since the second pass begins at `start`. When
// parsing throws, part of the value may remain in the writer, and a caller that goes on using it
// must cut it back.
char const* TaviJsonTextParser::parseValue(char const* text)
{
    const size_t start = out_.size();
    cur_ = text;
    depth_ = 0;
    messages_ = 0;
    parseAny();
    if (messages_ != 0) {
        convertMessages(start);
    }
    return cur_;
}

void TaviJsonTextParser::parseAny()
{
    cur_ = skipSpace(cur_);
    // Scalars leave both flags false, and containers set them as they close. The enclosing
    // container reads them right after parseAny returns, before another value can overwrite them.
    lastNumberObject_ = false;
    lastHoldsMessage_ = false;
    switch (*cur_) {
    case '\0':
        throw TaviErrorJsonParseError(msg::kJsonMissingValue);
    case '"':
    case '\'': {
        // The view may point into the scratch text, which the next string with an escape
        // overwrites, so it is written out at once.
        const std::string_view s = parseString();
        out_.writeString(s.data(), s.size());
        break;
    }
    case '+':
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        parseNumber();
        break;
    case '[':
        parseArray();
        break;
    case '{':
        parseObject();
        break;
    case 'f':
        // strncmp stops at the NUL, so a text cut short inside the word is not read past its end.
        // What follows the word is not looked at here: for "falsey" the y is left to the caller,
        // which expects a separator or the end.
        if (std::strncmp(cur_ + 1, "alse", 4) != 0) {
            failAt(msg::kJsonExpectedValue, cur_);
        }
        out_.appendWord(kFalse);
        cur_ += 5;
        break;
    case 'n':
        if (std::strncmp(cur_ + 1, "ull", 3) != 0) {
            failAt(msg::kJsonExpectedValue, cur_);
        }
        out_.appendWord(kNull);
        cur_ += 4;
        break;
    case 't':
        if (std::strncmp(cur_ + 1, "rue", 3) != 0) {
            failAt(msg::kJsonExpectedValue, cur_);
        }
        out_.appendWord(kTrue);
        cur_ += 4;
        break;
    case 'N':
        if (std::strncmp(cur_ + 1, "aN", 2) != 0) {
            failAt(msg::kJsonExpectedValue, cur_);
        }
        out_.writeDouble(std::numeric_limits<double>::quiet_NaN());
        cur_ += 3;
        break;
    case 'I':
        if (std::strncmp(cur_ + 1, "nfinity", 7) != 0) {
            failAt(msg::kJsonExpectedValue, cur_);
        }
        out_.writeDouble(std::numeric_limits<double>::infinity());
        cur_ += 8;
        break;
    default:
        failAt(msg::kJsonExpectedValue, cur_);
    }
    // Because trailing whitespace is skipped here, containers can test for a comma or closing
    // bracket directly after each value.
    cur_ = skipSpace(cur_);
}

// The integer scan runs first, and the character where it stops decides the type. "12.5" stops at
// the point and is read again from the start as a double, as is "0x1p3", which gives 8. In "0x1e3"
// the e is a hexadecimal digit, so the result is the integer 483.
void TaviJsonTextParser::parseNumber()
{
    char const* start = cur_;
    if (start[0] == '-' && std::strncmp(start + 1, "Infinity", 8) == 0) {
        out_.writeDouble(-std::numeric_limits<double>::infinity());
        cur_ += 9;
        return;
    }
    const Scan r = scanU64(start);
    char const stop = *r.end;
    if (stop == '.' || stop == 'e' || stop == 'E' || stop == 'p' || stop == 'P') {
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old value
        // would be mistaken for a new failure.
        errno = 0;
        double const x = std::strtod(start, &end);
        if (end == start) {
            failAt(msg::kJsonBadFloat, start);
        }
        // Subnormal results are exact enough to keep: the text writer
        // produces them for the smallest doubles.
        if (errno == ERANGE && (std::isinf(x) || x == 0.0)) {
            failAt(msg::kJsonFloatRange, start);
        }
        out_.writeDouble(x);
        cur_ = end;
        return;
    }
    if (!r.converted) {
        failAt(msg::kJsonBadInteger, start);
    }
    // A negative number may go down to -2^63: -9223372036854775808 is accepted and
    // -9223372036854775809 is refused. Without a minus sign the range extends to 2^64 - 1.
    if (r.overflow || (r.negative && r.magnitude > (uint64_t{1} << 63))) {
        failAt(msg::kJsonIntegerRange, start);
    }
    if (r.negative) {
        out_.writeS64(static_cast<int64_t>(r.value));
    } else {
        out_.writeU64(r.value);
    }
    cur_ = r.end;
}

// Expects cur_ at the opening quote and leaves it after the closing one. A string without escapes
// is returned as a view of the input text; otherwise it is put together in scratch_.text. The
// second kind is valid only until the next string that needs the scratch.
std::string_view TaviJsonTextParser::parseString()
{
    char const quote = *cur_;
    char const* p = cur_ + 1;
    char const* run = p;
    p = skipStringRun(p, quote);
    if (*p == quote) {
        cur_ = p + 1;
        return std::string_view(run, static_cast<size_t>(p - run));
    }
    scratch_.text.assign(run, static_cast<size_t>(p - run));
    for (;;) {
        char const c = *p;
        if (c == '\0') {
            throw TaviErrorJsonParseError(msg::kJsonMissingQuote);
        }
        if (c == quote) {
            cur_ = p + 1;
            return scratch_.text;
        }
        if (c != '\\') {
            char const* runStart = p;
            p = skipStringRun(p, quote);
            scratch_.text.append(runStart, static_cast<size_t>(p - runStart));
            continue;
        }
        char const e = p[1];
        // Steps over the backslash and the character after it. If that character is the NUL, p now
        // lies beyond the text, but the '\0' case throws before p is read again.
        p += 2;
        switch (e) {
        case '"':
            scratch_.text += '"';
            break;
        case '\'':
            scratch_.text += '\'';
            break;
        case '/':
            scratch_.text += '/';
            break;
        case '\\':
            scratch_.text += '\\';
            break;
        case 'b':
            scratch_.text += '\b';
            break;
        case 'f':
            scratch_.text += '\f';
            break;
        case 'n':
            scratch_.text += '\n';
            break;
        case 'r':
            scratch_.text += '\r';
            break;
        case 't':
            scratch_.text += '\t';
            break;
        case 'v':
            scratch_.text += '\v';
            break;
        case 'u': {
            // All four positions are checked for the end of the text first. This gives a cut-off
            // escape its own message, and it also ensures that the four characters quoted in the
            // syntax error below exist.
            for (size_t i = 0; i < kUnicodeEscapeDigits; ++i) {
                if (p[i] == '\0') {
                    throw TaviErrorJsonParseError(msg::kJsonUnicodeEnd);
                }
            }
            unsigned code = 0;
            if (!readUnicodeDigits(p, code)) {
                failAt(msg::kJsonUnicodeSyntax, std::string(p, kUnicodeEscapeDigits).c_str());
            }
            p += kUnicodeEscapeDigits;
            // A high surrogate directly followed by the escape of a low one
            // names one character beyond the basic plane. Halves that are not
            // such a pair are kept one by one, and an escape after a lone
            // high half is read on its own.
            unsigned low = 0;
            if (code >= kHighSurrogateFirst && code <= kHighSurrogateLast && p[0] == '\\' && p[1] == 'u' &&
                readUnicodeDigits(p + kUnicodeEscapePrefix, low) && low >= kLowSurrogateFirst &&
                low <= kLowSurrogateLast) {
                code =
                    kFirstSupplementary + ((code - kHighSurrogateFirst) << kSurrogateBits) + (low - kLowSurrogateFirst);
                p += kUnicodeEscapePrefix + kUnicodeEscapeDigits;
            }
            appendUtf8(scratch_.text, code);
            break;
        }
        case '\0':
            throw TaviErrorJsonParseError(msg::kJsonMissingQuote);
        default: {
            char const escaped[2] = {e, '\0'};
            failAt(msg::kJsonUnknownEscape, escaped);
        }
        }
    }
}

// A name is either a double-quoted string or a bare word of letters, digits and underscores that
// does not start with a digit. Single quotes are accepted for values but not here. On false cur_
// has not moved, so the caller's error quotes the offending text.
bool TaviJsonTextParser::parseMemberName(std::string_view& name)
{
    if (*cur_ == '"') {
        name = parseString();
        return true;
    }
    if (!kChars.nameStart[uc(*cur_)]) {
        return false;
    }
    char const* start = cur_;
    while (kChars.nameChar[uc(*cur_)]) {
        ++cur_;
    }
    name = std::string_view(start, static_cast<size_t>(cur_ - start));
    return true;
}

// Bounds the recursion of parseAny. Arrays taken by tryParseU64Array do not recurse and are not
// counted. An exception leaves depth_ raised, and parseValue resets it for the next value.
void TaviJsonTextParser::enterContainer()
{
    if (depth_ >= kMaxJsonNesting) {
        failAt(msg::kJsonTooDeep, cur_);
    }
    ++depth_;
}

bool TaviJsonTextParser::tryParseU64Array()
{
    // Every element a non-negative integer written up to the next "," or "]",
    // with whitespace only before it; a comma may precede the "]".
    const size_t header = out_.size();
    out_.appendWord(kU64Array);
    char const* p = cur_;
    uint64_t count = 0;
    for (;;) {
        // scanU64 would accept a minus sign and return the wrapped value, so negative numbers are
        // turned away before the scan.
        if (*skipSpace(p) == '-') {
            break;
        }
        const Scan r = scanU64(p);
        if (!r.converted || r.overflow) {
            break;
        }
        char const stop = *r.end;
        // Anything else after the digits, be it a point, an exponent or a space, hands the array
        // to the general path, so [1 ,2] does not become a U64 array.
        if (stop != ',' && stop != ']') {
            break;
        }
        out_.appendWord(r.value);
        ++count;
        // r.end[1] is read only when the stop is a comma, so it is at worst the terminating NUL.
        // [1,2,] ends here with a count of 2.
        if (stop == ']' || r.end[1] == ']') {
            cur_ = r.end + (stop == ']' ? 1 : 2);
            out_[header] = kU64Array | count;
            return true;
        }
        p = r.end + 1;
    }
    // Removes the header and the elements written so far. cur_ has not been changed, so the caller
    // can read the same elements again. An empty [] also ends up here, since no number is
    // converted.
    out_.setSize(header);
    return false;
}

void TaviJsonTextParser::parseArray()
{
    ++cur_;
    if (tryParseU64Array()) {
        lastHoldsMessage_ = false;
        return;
    }
    // Goes back to the bracket so that a nesting error quotes the text from the start of this
    // array.
    --cur_;
    enterContainer();
    ++cur_;
    // The header is remembered as an index because later appends may move the buffer; `words` is
    // used only until the next append.
    const size_t header = out_.size();
    uint64_t* words = out_.appendWords(2);
    words[0] = kPlaceholder;
    words[1] = 0;
    bool holdsMessage = false;
    uint64_t count = 0;
    cur_ = skipSpace(cur_);
    while (*cur_ != ']') {
        parseAny();
        ++count;
        holdsMessage = holdsMessage || lastHoldsMessage_;
        if (*cur_ == ',') {
            ++cur_;
        } else if (*cur_ != ']') {
            failAt(msg::kJsonArraySeparator, cur_);
        }
    }
    ++cur_;
    --depth_;
    out_[header + 1] = count;
    // The size takes in the header and the count word: [null,true] has count 2 and size 4.
    out_[header] = (holdsMessage ? kArrayHoldingMessage : kArray) | (out_.size() - header);
    lastNumberObject_ = false;
    lastHoldsMessage_ = holdsMessage;
}

// Follows up to three readings of the same text at once. The general object is written to out_ as
// it is read, while ObjectState tracks whether the members still fit a number object or a message.
// Which reading wins is settled at the closing brace, with the number object going first.
void TaviJsonTextParser::parseObject()
{
    enterContainer();
    ++cur_;
    cur_ = skipSpace(cur_);
    const size_t header = out_.size();
    uint64_t* words = out_.appendWords(2);
    words[0] = kPlaceholder;
    words[1] = 0;
    ObjectState s;
    while (*cur_ != '}') {
        // Member name.
        std::string_view name;
        if (!parseMemberName(name)) {
            if (s.numberOnly) {
                std::rethrow_exception(s.generalError);
            }
            failAt(msg::kJsonExpectedMemberName, cur_);
        }
        // The length and the two underscores are a cheap filter before the full comparisons; the
        // shortest of the three names has 9 characters. In the longer two, the character at index
        // 6 is the U or S that tells the sign.
        bool const numberName = name.size() >= 9 && name[0] == '_' && name[1] == '_';
        bool const high = numberName && (name == "__TaviU64H" || name == "__TaviS64H");
        bool const highSigned = high && name[6] == 'S';
        bool const low = numberName && name == "__Tavi64L";
        // The name may be a view of the scratch text, so it is classified and written before the
        // value is parsed.
        const MessageMember member = s.messagePossible ? messageMember(name) : MessageMember::None;
        if (!s.numberOnly) {
            out_.writeString(name.data(), name.size());
            ++s.count;
        }
        s.afterComma = false;
        cur_ = skipSpace(cur_);
        if (*cur_ != ':') {
            if (s.numberOnly) {
                std::rethrow_exception(s.generalError);
            }
            failAt(msg::kJsonExpectedColon, cur_);
        }
        cur_ = skipSpace(cur_ + 1);

        // Number-object reading of the value: decimal digits up to 0xFFFFFFFF.
        char const* numberEnd = nullptr;
        if (s.numberPossible) {
            uint64_t v = 0;
            char const* p = cur_;
            // The loop ends as soon as v exceeds 32 bits, so v cannot overflow however many digits
            // follow. 4294967295 is accepted and 4294967296 is not. Leading zeros stay decimal
            // here: 010 is 10, whereas the general reading makes it 8.
            while (isDigit(*p) && v <= 0xFFFFFFFFu) {
                v = v * 10 + static_cast<uint64_t>(*p - '0');
                ++p;
            }
            numberEnd = skipSpace(p);
            if (p == cur_ || v > 0xFFFFFFFFu || (*numberEnd != ',' && *numberEnd != '}')) {
                s.numberPossible = false;
            } else if (high) {
                // A second high half ends the number reading, and the low half below follows the
                // same rule.
                s.numberPossible = !s.haveHigh;
                s.haveHigh = true;
                s.isSigned = highSigned;
                s.high = v;
            } else if (low) {
                s.numberPossible = !s.haveLow;
                s.haveLow = true;
                s.low = v;
            }
        }
        if (s.numberOnly) {
            if (!s.numberPossible) {
                std::rethrow_exception(s.generalError);
            }
            // The general reading has already failed, so the value is not parsed again and nothing
            // is written; the digits checked above are simply skipped.
            cur_ = numberEnd;
        } else {
            // Message reading: what the member's text must look like.
            char const* valueText = cur_;
            const size_t valueIndex = out_.size();
            if (s.messagePossible) {
                switch (member) {
                case MessageMember::None:
                    // A single member outside the known names makes the object a plain one.
                    s.messagePossible = false;
                    break;
                case MessageMember::Id:
                    s.haveId = true;
                    // An id written as a number object cannot be judged from its first character.
                    // It is checked after parseAny, which reports whether it was one and whether
                    // it was signed.
                    if (*valueText != '{') {
                        const Scan r = scanU64(valueText);
                        char const* after = skipSpace(r.end);
                        if (!r.converted || r.overflow || (*after != ',' && *after != '}')) {
                            s.messagePossible = false;
                        }
                    }
                    break;
                case MessageMember::Method:
                    s.haveMethod = true;
                    s.kind = MessageKind::Request;
                    s.messagePossible = *valueText == '"' || *valueText == '\'';
                    break;
                case MessageMember::Params:
                    s.kind = MessageKind::Request;
                    break;
                case MessageMember::Result:
                    s.kind = MessageKind::Result;
                    break;
                case MessageMember::Error:
                    s.kind = MessageKind::Error;
                    break;
                case MessageMember::JsonRpc:
                    s.haveVersion = true;
                    s.messagePossible = *valueText == '"' || *valueText == '\'';
                    break;
                }
            }
            parseAny();
            s.holdsMessage = s.holdsMessage || lastHoldsMessage_;
            if (s.messagePossible) {
                if (member == MessageMember::Id && *valueText == '{') {
                    s.messagePossible = lastNumberObject_ && !lastNumberObjectSigned_;
                } else if (member == MessageMember::JsonRpc) {
                    // The version must have produced exactly one word, the String "2.0"; any other
                    // text leaves the object plain.
                    s.messagePossible = out_.size() == valueIndex + 1 && out_[valueIndex] == kVersionText;
                }
            }
            if (s.numberPossible && cur_ != numberEnd) {
                // The general reading stopped inside the digits (an octal
                // number followed by 8 or 9); only the number object remains.
                try {
                    failAt(msg::kJsonObjectSeparator, cur_);
                } catch (...) {
                    // The error is made while cur_ still stands where the general reading stopped,
                    // so its text is right if it has to be rethrown. With the digits 019 that
                    // place is the 9: the octal scan takes 01, the number reading takes all three.
                    s.generalError = std::current_exception();
                }
                s.numberOnly = true;
                s.messagePossible = false;
                cur_ = numberEnd;
            }
        }
        if (*cur_ == ',') {
            cur_ = skipSpace(cur_ + 1);
            s.afterComma = true;
        } else if (*cur_ != '}') {
            if (s.numberOnly) {
                std::rethrow_exception(s.generalError);
            }
            failAt(msg::kJsonObjectSeparator, cur_);
        }
    }
    ++cur_;
    --depth_;
    // An empty object is neither a number nor a message, and neither is one that ends in a comma.
    if (s.afterComma || s.count == 0) {
        s.numberPossible = false;
        s.messagePossible = false;
    }
    if (s.numberPossible && s.haveHigh && s.haveLow) {
        out_.setSize(header);
        // Everything written for the object is dropped and a single number takes its place. High 1
        // and low 2 give 0x100000002, which is 4294967298.
        const uint64_t bits = (s.high << 32) | s.low;
        if (s.isSigned) {
            out_.writeS64(static_cast<int64_t>(bits));
        } else {
            out_.writeU64(bits);
        }
        lastNumberObject_ = true;
        lastNumberObjectSigned_ = s.isSigned;
        lastHoldsMessage_ = false;
        return;
    }
    // The members were readable only as a number object, but one of the halves is missing, so the
    // error held back earlier is raised now.
    if (s.numberOnly) {
        std::rethrow_exception(s.generalError);
    }
    out_[header + 1] = s.count;
    out_[header] = (s.holdsMessage ? kObjectHoldingMessage : kObject) | (out_.size() - header);
    lastNumberObject_ = false;
    lastHoldsMessage_ = s.holdsMessage;
    // A request needs "method", as "params" alone is not enough, but may lack an id and is then a
    // notification. A result or an error needs the id.
    bool const isMessage = s.messagePossible && s.haveVersion && s.kind != MessageKind::None &&
                           (s.kind == MessageKind::Request ? s.haveMethod : s.haveId);
    if (isMessage) {
        // Called after the header is filled in, because it walks the finished object by the size
        // stored there.
        finishMessageObject(header, s);
    }
}

void TaviJsonTextParser::finishMessageObject(size_t header, ObjectState const& state)
{
    // Raise the errors of a malformed message now, where the text has them;
    // the second pass then builds the message without failing.
    uint64_t const* object = out_.data() + header;
    uint64_t const* payload = nullptr;
    for (uint64_t const* p = object + 2; p < object + (object[0] & kLow56);) {
        const uint64_t name = p[0];
        p += sizeOf(p);
        // The first of these members is the payload. emitMessage chooses in the same way, so the
        // value checked here is the one sent later.
        if (payload == nullptr && (name == kNameParams || name == kNameResult || name == kNameError)) {
            payload = p;
        }
        p += sizeOf(p);
    }
    if (state.kind == MessageKind::Request) {
        readDestination(payload);
    } else if (state.kind == MessageKind::Error) {
        // A response's code 0 means success: an "error" whose code is 0 in its
        // low 32 bits would arrive as a result (and, with data, as a response
        // no reader can take apart). It stays a plain object.
        if (static_cast<int32_t>(readErrorMembers(payload).code) == 0) {
            return;
        }
    }
    out_[header] = (state.kind == MessageKind::Request ? kRequestObject : kResponseObject) | (object[0] & kLow56);
    ++messages_;
    // Tells the enclosing container to mark itself too. The second pass copies unmarked containers
    // whole, so without the mark it would never reach this message.
    lastHoldsMessage_ = true;
}

// A message in protocol layout differs in length from the object it came from, so the words cannot
// be rewritten where they stand. They are copied to the scratch, cut from the writer and emitted
// again. The pointers used meanwhile refer to scratch_.words, which must not change until
// emitValue returns.
void TaviJsonTextParser::convertMessages(size_t start)
{
    scratch_.words.assign(out_.data() + start, out_.data() + out_.size());
    out_.setSize(start);
    emitValue(scratch_.words.data());
}

// Writes one parsed value in its final form and returns the position after it in the source words.
// Only marked containers are taken apart; everything else is copied in one piece.
uint64_t const* TaviJsonTextParser::emitValue(uint64_t const* value)
{
    const uint64_t header = value[0];
    uint64_t const* const end = value + sizeOf(value);
    switch (topByte(header)) {
    case 0xA1:
    case 0xB1: {
        bool const isObject = topByte(header) == 0xB1;
        const size_t index = out_.size();
        uint64_t* words = out_.appendWords(2);
        words[0] = kPlaceholder;
        // The count is carried over, because turning a member into a message does not change how
        // many there are. The size is worked out again below, since it can change.
        words[1] = value[1];
        for (uint64_t const* p = value + 2; p < end;) {
            if (isObject) {
                const uint64_t nameSize = sizeOf(p);
                out_.appendWords(p, static_cast<size_t>(nameSize));
                p += nameSize;
            }
            p = emitValue(p);
        }
        out_[index] = (isObject ? kObject : kArray) | (out_.size() - index);
        return end;
    }
    case 0xB2:
    case 0xB3:
        emitMessage(value);
        return end;
    default:
        out_.appendWords(value, static_cast<size_t>(end - value));
        return end;
    }
}

uint64_t const* TaviJsonTextParser::emitPayloadValue(uint64_t const* value)
{
    // Members of params, results and error data are copied as protocol
    // values: a wrapped byte array gets zero padding as the value writer gives it.
    const uint64_t size = sizeOf(value);
    if (!isWrappedByteArray(value, size)) {
        return emitValue(value);
    }
    const size_t index = out_.size();
    out_.appendWords(value, static_cast<size_t>(size));
    const uint64_t bytes = value[4] & kLow56;
    // With 10 bytes the remainder is 2 and the mask is 0xFFFF, which keeps the two used bytes of
    // the last word. At a multiple of 8 the mask would be 0 and would wipe a full word, hence the
    // test.
    if (bytes % 8 != 0) {
        out_[index + size - 1] &= (uint64_t{1} << (8 * (bytes % 8))) - 1;
    }
    return value + size;
}

// Rebuilds a marked object as a protocol message whatever the order of its members in the text.
// finishMessageObject has already run the same reads on the payload, so their type errors have
// been raised by then.
void TaviJsonTextParser::emitMessage(uint64_t const* object)
{
    uint64_t const* const end = object + (object[0] & kLow56);
    uint64_t const* id = nullptr;
    uint64_t const* method = nullptr;
    uint64_t const* payload = nullptr;
    MessageKind kind = MessageKind::None;
    for (uint64_t const* p = object + 2; p < end;) {
        const uint64_t name = p[0];
        p += sizeOf(p);
        if (name == kNameId) {
            id = p;
        } else if (name == kNameMethod) {
            method = p;
            kind = MessageKind::Request;
        } else if (name == kNameParams || name == kNameResult || name == kNameError) {
            if (payload == nullptr) {
                payload = p;
            }
            kind = name == kNameParams ? MessageKind::Request
                                       : (name == kNameResult ? MessageKind::Result : MessageKind::Error);
        }
        p += sizeOf(p);
    }
    const uint64_t idBits = id != nullptr ? numberBits(id) : 0;

    if (kind == MessageKind::Request) {
        const uint64_t destination = readDestination(payload);
        // The layout of TaviU64JsonRequestWriter, with the method's words
        // copied as they stand.
        const size_t header = out_.size();
        uint64_t* words = out_.appendWords(3);
        words[0] = kPlaceholder;
        words[1] = id != nullptr ? idBits : 0;
        words[2] = destination;
        out_.appendWords(method, static_cast<size_t>(sizeOf(method)));
        const size_t params = out_.size();
        words = out_.appendWords(3);
        words[0] = kPlaceholder;
        // The count starts at 1 for the "instId" member written here; the loop below adds one for
        // each member it copies. Params {"instId":7,"a":true} end with a count of 2.
        words[1] = 1;
        words[2] = kNameInstId;
        out_.writeU64(destination);
        if (payload != nullptr) {
            // The destination already stands as the first member "instId";
            // the member it came from is not repeated.
            bool destinationSkipped = false;
            uint64_t const* paramsEnd = payload + (payload[0] & kLow56);
            for (uint64_t const* p = payload + 2; p < paramsEnd;) {
                const uint64_t nameSize = sizeOf(p);
                // Only the first "instId" is left out, which is the one readDestination took its
                // value from. A repeated one is copied and counted like any other member.
                if (!destinationSkipped && p[0] == kNameInstId) {
                    destinationSkipped = true;
                    p += nameSize;
                    p += sizeOf(p);
                    continue;
                }
                out_.appendWords(p, static_cast<size_t>(nameSize));
                p = emitPayloadValue(p + nameSize);
                ++out_[params + 1];
            }
        }
        out_[params] = kObject | (out_.size() - params);
        const uint64_t length = out_.size() - header;
        if (length > kMaxMessageLength) {
            throw TaviInternalError(msg::kMessageTooLarge);
        }
        // Written last because the length is known only now. The presence of an id, not its value,
        // separates a request from a notification, so an id of 0 still makes a request.
        out_[header] = (id != nullptr ? kRequest : kNotification) | kVersion | length;
        return;
    }

    // The upper half of the id is the instance that sent the request, and the response goes back
    // to it.
    TaviU64JsonScope response = out_.beginResponse(idBits >> 32);
    // The response need not start at word 0 of the writer, for instance when it is an array
    // element, so its words are addressed from this index.
    const size_t header = response.getHeaderIndex();
    out_[header + 1] = idBits;
    if (kind == MessageKind::Error) {
        const ErrorMembers error = readErrorMembers(payload);
        // The code is cut to 32 bits and then sign-extended, so -5 is stored as
        // 0xFFFFFFFFFFFFFFFB.
        out_[header + 3] = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(error.code)));
        // Drops the result laid down by beginResponse, so that the message string, or the result
        // in the other branch, starts at the fifth word.
        out_.setSize(header + 4);
        out_.writeString(error.message);
        if (error.data != nullptr) {
            emitPayloadValue(error.data);
        }
    } else {
        out_.setSize(header + 4);
        emitPayloadValue(payload);
    }
    response.finishResponse();
}

namespace {

// Per-thread buffers of the free functions. A buffer grown by one huge
// message is released again rather than kept for the thread's lifetime.
class ThreadScratch
{
public:
    ThreadScratch() = default;
    ThreadScratch(ThreadScratch const&) = delete;
    ThreadScratch& operator=(ThreadScratch const&) = delete;
    ~ThreadScratch()
    {
        // One limit serves both buffers: 65536 words for the vector and 65536 characters for the
        // text. Swapping with an empty temporary gives the memory back, which clear() would not
        // do.
        constexpr size_t kKeepWords = size_t{1} << 16;
        TaviJsonTextParser::Scratch& scratch = threadScratch();
        if (scratch.words.capacity() > kKeepWords) {
            std::vector<uint64_t>().swap(scratch.words);
        }
        if (scratch.text.capacity() > kKeepWords) {
            std::string().swap(scratch.text);
        }
    }
    TaviJsonTextParser::Scratch* get() { return &threadScratch(); }

private:
    static TaviJsonTextParser::Scratch& threadScratch()
    {
        return zg::threadKept<TaviJsonTextParser::Scratch, ThreadScratch>();
    }
};

// Takes a length because the remaining text may contain a NUL when it comes from a std::string.
[[noreturn]] void failTextAfterValue(char const* rest, size_t length)
{
    std::string message(msg::kJsonTextAfterValue);
    message.replace(message.find("%s"), 2, rest, length);
    throw TaviErrorJsonParseError(message);
}

}  // namespace

// Accepts text after the value and returns where it begins, so a caller can take a value from the
// front of a longer text.
char const* parseJsonValue(char const* text, TaviU64JsonWriter& writer)
{
    // Declared before the parser, so the buffers are trimmed only after the parser is gone, also
    // when parsing throws.
    ThreadScratch scratch;
    TaviJsonTextParser parser(writer, scratch.get());
    return parser.parseValue(text);
}

char const* jsonTextToU64Json(char const* text, TaviU64JsonWriter& writer)
{
    ThreadScratch scratch;
    TaviJsonTextParser parser(writer, scratch.get());
    char const* end = parser.parseValue(text);
    // Trailing whitespace has already been skipped, so any character left is an error.
    if (*end != '\0') {
        failTextAfterValue(end, std::strlen(end));
    }
    return end;
}

char const* jsonTextToU64Json(std::string const& text, TaviU64JsonWriter& writer)
{
    ThreadScratch scratch;
    TaviJsonTextParser parser(writer, scratch.get());
    char const* end = parser.parseValue(text.c_str());
    // The end comes from size(), not from the first NUL. A NUL inside the string stops the parser
    // early, and the mismatch is then reported as text after the value.
    char const* textEnd = text.c_str() + text.size();
    if (end != textEnd) {
        failTextAfterValue(end, static_cast<size_t>(textEnd - end));
    }
    return end;
}

}  // namespace q0lyn
}  // namespace tavi
