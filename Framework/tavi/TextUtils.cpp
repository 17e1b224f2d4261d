#include "Framework/tavi/TextUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <ostream>

namespace tavi {
namespace q0lyn {

namespace {

inline int lower(char c)
{
    return std::tolower(static_cast<unsigned char>(c));
}

inline bool isTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v';
}

inline bool isPlainJsonChar(unsigned char c)
{
    return c == ' ' || c == '!' || (c >= 0x23 && c <= 0x5B) || (c >= 0x5D && c <= 0x7E);
}

// The escape of one byte that is not plain; returns its length in out.
size_t escapeByte(unsigned char c, char out[6])
{
    static char const hexDigits[] = "0123456789abcdef";
    char simple = 0;
    switch (c) {
    case '\b':
        simple = 'b';
        break;
    case '\t':
        simple = 't';
        break;
    case '\n':
        simple = 'n';
        break;
    case '\f':
        simple = 'f';
        break;
    case '\r':
        simple = 'r';
        break;
    case '"':
        simple = '"';
        break;
    case '\\':
        simple = '\\';
        break;
    default:
        break;
    }
    out[0] = '\\';
    if (simple != 0) {
        out[1] = simple;
        return 2;
    }
    out[1] = 'u';
    out[2] = '0';
    out[3] = '0';
    out[4] = hexDigits[c >> 4];
    out[5] = hexDigits[c & 0xF];
    return 6;
}

// Shift of a size suffix letter, or -1 when c is none.
int suffixShift(char c)
{
    switch (c) {
    case 'k':
        return 10;
    case 'M':
        return 20;
    case 'G':
        return 30;
    case 'T':
        return 40;
    case 'P':
        return 50;
    case 'E':
        return 60;
    default:
        return -1;
    }
}

// Whole-text conversions used by parseBool: true when the conversion used
// every character and at least one.
bool wholeLong(std::string const& text, long& value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 0);
    return end != text.c_str() && *end == '\0';
}

bool wholeDouble(std::string const& text, double& value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0';
}

// Matches one bracket set that starts at pattern[p] == '['. Returns the index
// after the closing ']' in next, or false in closed when there is none.
bool matchSet(std::string_view pattern, size_t p, unsigned char c, size_t& next, bool& closed)
{
    size_t i = p + 1;
    bool negate = false;
    if (i < pattern.size() && pattern[i] == '!') {
        negate = true;
        ++i;
    }
    const size_t first = i;
    bool member = false;
    while (i < pattern.size() && (pattern[i] != ']' || i == first)) {
        unsigned char const lo = static_cast<unsigned char>(pattern[i]);
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            unsigned char const hi = static_cast<unsigned char>(pattern[i + 2]);
            if (c >= lo && c <= hi) {
                member = true;
            }
            i += 3;
        } else {
            if (c == lo) {
                member = true;
            }
            ++i;
        }
    }
    if (i >= pattern.size()) {
        closed = false;
        return false;
    }
    closed = true;
    next = i + 1;
    return member != negate;
}

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool matchesNamePrefix(std::string_view name, std::string_view prefix)
{
    if (prefix.empty()) {
        return true;
    }
    if (!startsWith(name, prefix)) {
        return false;
    }
    return name.size() == prefix.size() || name[prefix.size()] == '.';
}

bool wildcardMatch(std::string_view pattern, std::string_view text)
{
    // Iterative form of the recursive glob definition: only the most recent
    // "*" ever needs to take one more character, so backtracking to it alone
    // gives the same answers without exponential time or deep recursion.
    size_t p = 0;
    size_t t = 0;
    size_t starPattern = std::string_view::npos;
    size_t starText = 0;
    for (;;) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = ++p;
            starText = t;
            continue;
        }
        bool matched = false;
        if (p == pattern.size()) {
            if (t == text.size()) {
                return true;
            }
        } else if (pattern[p] == '?') {
            if (t < text.size()) {
                ++p;
                ++t;
                matched = true;
            }
        } else if (pattern[p] == '[') {
            if (t < text.size()) {
                size_t next = 0;
                bool closed = true;
                bool const member = matchSet(pattern, p, static_cast<unsigned char>(text[t]), next, closed);
                if (!closed) {
                    return false;
                }
                if (member) {
                    p = next;
                    ++t;
                    matched = true;
                }
            } else {
                // A set never matches at the end of the text; an unclosed one
                // fails the whole match either way.
                size_t next = 0;
                bool closed = true;
                matchSet(pattern, p, 0, next, closed);
                if (!closed) {
                    return false;
                }
            }
        } else if (pattern[p] == '\\') {
            if (p + 1 == pattern.size()) {
                return false;
            }
            if (t < text.size() && text[t] == pattern[p + 1]) {
                p += 2;
                ++t;
                matched = true;
            }
        } else if (t < text.size() && text[t] == pattern[p]) {
            ++p;
            ++t;
            matched = true;
        }
        if (matched) {
            continue;
        }
        if (starPattern == std::string_view::npos || starText >= text.size()) {
            return false;
        }
        p = starPattern;
        t = ++starText;
    }
}

uint64_t getEnvU64(char const* name, uint64_t defaultValue)
{
    char const* value = std::getenv(name);
    if (value == nullptr) {
        return defaultValue;
    }
    const std::string copy(value);
    return std::strtoull(copy.c_str(), nullptr, 0);
}

uint64_t parseU64WithSuffix(std::string const& text, bool& error)
{
    error = false;
    char const* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    uint64_t value = std::strtoull(start, &end, 0);
    bool const overflow = errno == ERANGE;
    bool const converted = end != start;
    int shift = -1;
    if (*end != '\0') {
        shift = suffixShift(*end);
        if (shift >= 0) {
            ++end;
        }
    }
    if (*end != '\0' || (!converted && shift < 0) || overflow) {
        error = true;
        return 0;
    }
    if (shift > 0) {
        if (value > (UINT64_MAX >> shift)) {
            error = true;
            return 0;
        }
        value <<= shift;
    }
    return value;
}

bool parseBool(std::string const& text, bool& error)
{
    error = false;
    std::string word = trim(text);
    for (char& c : word) {
        c = static_cast<char>(lower(c));
    }
    static char const* const trueWords[] = {"true", "t", "yes", "y", "enable", "enabled"};
    static char const* const falseWords[] = {"false", "f", "no", "n", "disable", "disabled"};
    for (char const* w : trueWords) {
        if (word == w) {
            return true;
        }
    }
    for (char const* w : falseWords) {
        if (word == w) {
            return false;
        }
    }
    long asLong = 0;
    if (wholeLong(word, asLong)) {
        return asLong != 0;
    }
    double asDouble = 0.0;
    if (wholeDouble(word, asDouble)) {
        return asDouble != 0.0 && !std::isnan(asDouble);
    }
    error = true;
    return false;
}

std::string formatU64(uint64_t value, char const* format)
{
    char buffer[80];
    int const n = std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long long>(value));
    if (n < 0) {
        return std::string();
    }
    return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

std::string formatHex(uint64_t value, int width, bool withPrefix, bool lowerCase)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, lowerCase ? "%*llx" : "%*llX", width < 0 ? 0 : (width > 32 ? 32 : width),
                  static_cast<unsigned long long>(value));
    return withPrefix ? "0x" + std::string(buffer) : std::string(buffer);
}

std::string byteArrayToString(uint8_t const* bytes, size_t count, std::string_view separator, bool pad)
{
    std::string out;
    char buffer[4];
    for (size_t i = 0; i < count; ++i) {
        if (i != 0) {
            out.append(separator);
        }
        int const n = std::snprintf(buffer, sizeof buffer, pad ? "%02X" : "%X", bytes[i]);
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

std::string byteArrayToString(std::vector<uint8_t> const& bytes, std::string_view separator, bool pad)
{
    return byteArrayToString(bytes.data(), bytes.size(), separator, pad);
}

std::string u64ArrayToString(uint64_t const* words, size_t count, std::string_view separator, bool pad)
{
    std::string out;
    char buffer[20];
    for (size_t i = 0; i < count; ++i) {
        if (i != 0) {
            out.append(separator);
        }
        int const n =
            std::snprintf(buffer, sizeof buffer, pad ? "%016llX" : "%llX", static_cast<unsigned long long>(words[i]));
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

std::string u64ArrayToString(std::vector<uint64_t> const& words, std::string_view separator, bool pad)
{
    return u64ArrayToString(words.data(), words.size(), separator, pad);
}

std::string trim(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isTrimmed(text[begin])) {
        ++begin;
    }
    while (end > begin && isTrimmed(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> splitString(std::string_view text, char separator, int maxSplits, bool trimPieces,
                                     bool skipEmpty)
{
    std::vector<std::string> pieces;
    if (text.empty()) {
        return pieces;
    }
    size_t offset = 0;
    int produced = 0;
    for (;;) {
        const size_t found = text.find(separator, offset);
        bool const last = found == std::string_view::npos || (maxSplits > 0 && produced >= maxSplits);
        const size_t pieceEnd = last ? text.size() : found;
        std::string piece(text.substr(offset, pieceEnd - offset));
        if (trimPieces) {
            piece = trim(piece);
        }
        ++produced;
        if (!(skipEmpty && piece.empty())) {
            pieces.push_back(std::move(piece));
        }
        if (last) {
            return pieces;
        }
        offset = found + 1;
    }
}

std::string makeIdentifier(std::string_view name)
{
    std::string out;
    out.reserve(name.size() + 1);
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
        out.push_back('_');
    }
    for (char c : name) {
        bool const alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        out.push_back(alnum ? c : '_');
    }
    return out;
}

namespace {

// Length of the well-formed UTF-8 sequence at data (RFC 3629), or 0.
size_t utf8SequenceLength(unsigned char const* data, size_t available)
{
    unsigned char const c = data[0];
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (available < length || data[1] < low || data[1] > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (data[i] < 0x80 || data[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

struct StringSink
{
    std::string& out;
    void put(char c) { out.push_back(c); }
    void write(char const* data, size_t n) { out.append(data, n); }
};

struct StreamSink
{
    std::ostream& out;
    void put(char c) { out.put(c); }
    void write(char const* data, size_t n) { out.write(data, static_cast<std::streamsize>(n)); }
};

// The one JSON string escaper: runs of plain characters are copied whole,
// every other byte is escaped, except that with KeepUtf8 well-formed UTF-8
// sequences are copied as they are.
template <bool KeepUtf8, typename Sink>
void escapeJsonString(Sink sink, char const* data, size_t length, bool quote)
{
    if (quote) {
        sink.put('"');
    }
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(data);
    size_t runStart = 0;
    size_t i = 0;
    while (i < length) {
        unsigned char const c = bytes[i];
        if (isPlainJsonChar(c)) {
            ++i;
            continue;
        }
        if (KeepUtf8 && c >= 0x80) {
            const size_t sequence = utf8SequenceLength(bytes + i, length - i);
            if (sequence != 0) {
                i += sequence;
                continue;
            }
        }
        sink.write(data + runStart, i - runStart);
        char escaped[6];
        sink.write(escaped, escapeByte(c, escaped));
        runStart = ++i;
    }
    sink.write(data + runStart, length - runStart);
    if (quote) {
        sink.put('"');
    }
}

}  // namespace

void appendJsonString(std::string& out, char const* data, size_t length, bool quote)
{
    escapeJsonString<false>(StringSink{out}, data, length, quote);
}

void appendJsonStringUtf8(std::string& out, char const* data, size_t length, bool quote)
{
    escapeJsonString<true>(StringSink{out}, data, length, quote);
}

void writeJsonString(std::ostream& stream, char const* data, size_t length, bool quote)
{
    escapeJsonString<false>(StreamSink{stream}, data, length, quote);
    stream << std::dec;
}

std::string jsonEscapeString(std::string_view text, bool quote)
{
    std::string out;
    out.reserve(text.size() + 2);
    appendJsonString(out, text.data(), text.size(), quote);
    return out;
}

}  // namespace q0lyn
}  // namespace tavi
