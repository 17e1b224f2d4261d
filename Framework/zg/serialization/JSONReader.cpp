/*
 * Parses JSON text by recursive descent into a JSONValue and supplies an input stream as the
 * character source. Parsing looks one character ahead and never backs up: parseValue chooses a
 * branch from peek, and the branch consumes the text through accept, advance or get. Objects and
 * arrays share parseContainer, which calls back into parseValue for their contents and counts the
 * nesting in m_depth. Failure travels up as a false result, while messages go separately to
 * reportError. A successful parse may therefore leave reports behind, so only the result of parse
 * tells success from failure.
 */
#include "Framework/zg/serialization/JSONReader.h"

#include "Framework/zg/serialization/Messages.h"
#include "Framework/zg/support/TqPrintfHelper.h"
#include "Framework/zg/support/ValueParsers.h"

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace zg {

namespace {

// Takes an int so that the result of peek can be passed directly; kEnd is negative and so is no
// digit.
bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Decimal text to double, independent of the process locale. Values beyond the
// double range saturate at the largest finite double, so that what is read can
// be written again as JSON.
double toDouble(std::string const& text)
{
    // from_chars leaves the value alone when the number is out of range, so the second conversion
    // below has to produce the result.
    double value = 0.0;
    char const* begin = text.data();
    char const* end = begin + text.size();
    auto result = std::from_chars(begin, end, value);
    if (result.ec == std::errc())
        return value;
    // Created on the first out-of-range number and kept for the life of the process.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    value = strtod_l(begin, nullptr, cLocale);
    // strtod_l gives infinity on overflow: "1e400" ends up as DBL_MAX and "-1e400" as -DBL_MAX. A
    // number too small for a double passes through as the zero or tiny value that strtod_l
    // returns.
    if (value > DBL_MAX)
        return DBL_MAX;
    if (value < -DBL_MAX)
        return -DBL_MAX;
    return value;
}

}  // namespace

JSONReader::~JSONReader() = default;

// Calls advance even at the end of the input, so a source has to tolerate that or override this
// method.
int JSONReader::get()
{
    int c = peek();
    advance();
    return c;
}

bool JSONReader::parse(JSONValue& value, bool ignoreTrailing)
{
    // Each parse counts its nesting from zero.
    m_depth = 0;
    skipWhitespace();
    if (!parseValue(value)) {
        // Drops whatever the failed branch left in the caller's value.
        value = JSONValue();
        return false;
    }
    if (!ignoreTrailing) {
        // Has to run before atEnd: a stream source notices its end only when a peek runs into it,
        // so without this step a bare "1 " would not yet count as finished.
        skipWhitespace();
        if (!atEnd())
            reportError(msg::kJsonTrailingText);
    }
    return true;
}

// The result is true even when nothing was skipped, so callers ignore it.
bool JSONReader::skipWhitespace()
{
    for (;;) {
        int c = peek();
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return true;
        advance();
    }
}

bool JSONReader::accept(int character)
{
    if (atEnd() || peek() != character)
        return false;
    advance();
    return true;
}

// On a match the character is consumed and stored in out; otherwise both the input and out stay as
// they were.
bool JSONReader::acceptOneOf(char const* set, int& out)
{
    if (atEnd())
        return false;
    int c = peek();
    if (c == kEnd || c == 0)
        return false;
    for (char const* p = set; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) == c) {
            advance();
            out = c;
            return true;
        }
    }
    return false;
}

// The caller has only peeked at the first letter, so it is consumed here before the rest is
// matched. What follows the keyword is not examined: in "nullx" the value is null and the x is
// left for the caller, as trailing text or as a missing comma or closing character.
bool JSONReader::parseKeyword(char const* rest)
{
    advance();
    for (char const* p = rest; *p != '\0'; ++p) {
        if (!accept(*p)) {
            reportError(msg::kJsonInvalidValue);
            return false;
        }
    }
    return true;
}

bool JSONReader::parseValue(JSONValue& value)
{
    int c = peek();
    switch (c) {
    case 'n':
        if (!parseKeyword("ull"))
            return false;
        value = JSONValue();
        return true;
    case 't':
        if (!parseKeyword("rue"))
            return false;
        value = JSONValue(true);
        return true;
    case 'f':
        if (!parseKeyword("alse"))
            return false;
        value = JSONValue(false);
        return true;
    default:
        break;
    }
    // The number alternative decides once it has consumed a character; otherwise
    // it has reported and the string alternative is tried, and so on.
    if (c == '-' || isDigit(c))
        return parseNumber(value);
    // Reported for strings and containers too, before their own branch runs, so a valid "[]"
    // leaves this message and the next one in the log.
    reportError(msg::kJsonNoIntegralPart);
    if (c == '"') {
        std::string text;
        if (!parseString(text))
            return false;
        value = JSONValue(std::move(text));
        return true;
    }
    reportError(msg::kJsonInvalidString);
    if (c == '{')
        return parseObject(value);
    if (c == '[')
        return parseArray(value);
    return false;
}

// Collects the accepted characters in text while checking the grammar, then converts them in one
// go. The spelling decides the stored type: 1000 becomes an integer, while 1e3 and 1000.0 become
// doubles.
bool JSONReader::parseNumber(JSONValue& value)
{
    std::string text;
    bool negative = accept('-');
    if (negative)
        text.push_back('-');
    if (peek() != '0') {
        if (!isDigit(peek())) {
            reportError(msg::kJsonNoIntegralPart);
            return false;
        }
        while (isDigit(peek()))
            text.push_back(static_cast<char>(get()));
    } else {
        text.push_back(static_cast<char>(get()));
        int c = peek();
        if (c == 'x' || c == 'X') {
            advance();
            if (negative) {
                reportError(msg::kJsonNegativeHex);
                return false;
            }
            // At least one digit must follow the prefix, so "0x" alone fails.
            if (zg::hexDigitValue(peek()) < 0) {
                reportError(msg::kJsonInvalidHex);
                return false;
            }
            // Digits beyond the sixteenth shift the high ones out.
            uint64_t hex = 0;
            // For "0x1F" the value goes from 0 to 1 and then to 1 * 16 + 15 = 31.
            while (zg::hexDigitValue(peek()) >= 0)
                hex = hex * 16 + static_cast<uint64_t>(zg::hexDigitValue(get()));
            value = JSONValue(hex);
            return true;
        }
        if (c >= '1' && c <= '9') {
            advance();
            reportError(msg::kJsonLeadingZero);
            return false;
        }
    }

    bool floating = false;
    if (peek() == '.') {
        floating = true;
        text.push_back(static_cast<char>(get()));
        if (!isDigit(peek())) {
            reportError(msg::kJsonNoFractionDigits);
            return false;
        }
        while (isDigit(peek()))
            text.push_back(static_cast<char>(get()));
    }
    if (peek() == 'e' || peek() == 'E') {
        floating = true;
        text.push_back(static_cast<char>(get()));
        if (peek() == '+' || peek() == '-')
            text.push_back(static_cast<char>(get()));
        if (!isDigit(peek())) {
            reportError(msg::kJsonNoExponentDigits);
            return false;
        }
        while (isDigit(peek()))
            text.push_back(static_cast<char>(get()));
    }

    // Non-negative integers are stored unsigned, up to 18446744073709551615, and negative ones
    // signed, down to -9223372036854775808. The text holds nothing but an optional minus and
    // digits here, so from_chars can fail only on range, and then the double conversion below
    // takes over.
    if (!floating) {
        char const* begin = text.data();
        char const* end = begin + text.size();
        if (negative) {
            int64_t integer = 0;
            if (std::from_chars(begin, end, integer).ec == std::errc()) {
                value = JSONValue(integer);
                return true;
            }
        } else {
            uint64_t integer = 0;
            if (std::from_chars(begin, end, integer).ec == std::errc()) {
                value = JSONValue(integer);
                return true;
            }
        }
        // Beyond 64 bits: the nearest double.
    }
    value = JSONValue(toDouble(text));
    return true;
}

// Decodes one character of a string and sets out only when it returns Character. The closing quote
// is left unconsumed, so the caller has to step over it.
JSONReader::BodyResult JSONReader::stringBody(int& out)
{
    int c = peek();
    if (c == '"')
        return BodyResult::End;
    if (c == '\\') {
        advance();
        c = peek();
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out = c;
            break;
        case 'b':
            out = '\b';
            break;
        case 'f':
            out = '\f';
            break;
        case 'n':
            out = '\n';
            break;
        case 'r':
            out = '\r';
            break;
        case 't':
            out = '\t';
            break;
        case 'u': {
            advance();
            int code = 0;
            for (int i = 0; i < 4; ++i) {
                int digit = zg::hexDigitValue(peek());
                if (digit < 0) {
                    reportError(msg::kJsonBadUnicodeEscape);
                    return BodyResult::Invalid;
                }
                advance();
                code = code * 16 + digit;
            }
            if (code > 0xFF) {
                reportError(msg::kJsonUnicodeEscapeRange);
                return BodyResult::Invalid;
            }
            out = code;
            return BodyResult::Character;
        }
        default:
            return BodyResult::Invalid;
        }
        advance();
        return BodyResult::Character;
    }
    // Also turns away kEnd, so a string without a closing quote ends as Invalid instead of
    // looping.
    if (c >= 0x20 && c <= 0x7E) {
        advance();
        out = c;
        return BodyResult::Character;
    }
    return BodyResult::Invalid;
}

bool JSONReader::parseStringBody(int& out)
{
    return stringBody(out) == BodyResult::Character;
}

// Appends without clearing, so text may hold a partial string after a failure.
bool JSONReader::parseString(std::string& text)
{
    if (peek() != '"') {
        reportError(msg::kJsonInvalidString);
        return false;
    }
    advance();
    for (;;) {
        int c = 0;
        switch (stringBody(c)) {
        case BodyResult::Character:
            text.push_back(static_cast<char>(c));
            break;
        case BodyResult::End:
            advance();
            return true;
        case BodyResult::Invalid:
            reportError(msg::kJsonInvalidString);
            return false;
        }
    }
}

bool JSONReader::enterNesting()
{
    // Containers at depths 1 to 256 pass and the 257th is refused. The refusal leaves m_depth
    // unchanged, which is why parseContainer may return at once without decrementing it.
    if (m_depth >= kMaxDepth) {
        reportError(tq::formatString(msg::kJsonTooDeep, kMaxDepth).c_str());
        return false;
    }
    ++m_depth;
    return true;
}

bool JSONReader::parseContainer(JSONValue& value, JSONValue container, char close,
                                bool (JSONReader::*parseItems)(JSONValue&))
{
    advance();
    if (!enterNesting())
        return false;
    skipWhitespace();
    bool ok = true;
    if (!accept(close)) {
        skipWhitespace();
        ok = (this->*parseItems)(container);
        if (ok) {
            skipWhitespace();
            ok = accept(close);
        }
    }
    // Undoes enterNesting on success and failure alike, so that siblings do not add to the depth.
    --m_depth;
    if (ok)
        value = std::move(container);
    return ok;
}

bool JSONReader::parseObject(JSONValue& value)
{
    return parseContainer(value, JSONValue::makeObject(), '}', &JSONReader::parseMembers);
}

bool JSONReader::parseMembers(JSONValue& object)
{
    std::string name;
    JSONValue member;
    if (!parsePair(name, member))
        return false;
    object.member(name) = std::move(member);
    for (;;) {
        skipWhitespace();
        if (!accept(','))
            return true;
        skipWhitespace();
        // parseString appends, so without this the second name in {"a":1,"b":2} would be stored as
        // "ab".
        name.clear();
        if (!parsePair(name, member)) {
            // Follows the more specific message of the inner failure, so one mistake can give
            // several reports as the calls unwind.
            reportError(msg::kJsonExpectingMember);
            return false;
        }
        object.member(name) = std::move(member);
    }
}

bool JSONReader::parsePair(std::string& name, JSONValue& value)
{
    if (!parseString(name))
        return false;
    skipWhitespace();
    if (!accept(':'))
        return false;
    skipWhitespace();
    if (!parseValue(value)) {
        reportError(msg::kJsonInvalidPair);
        return false;
    }
    return true;
}

bool JSONReader::parseArray(JSONValue& value)
{
    return parseContainer(value, JSONValue::makeArray(), ']', &JSONReader::parseElements);
}

bool JSONReader::parseElements(JSONValue& array)
{
    // A comma commits to another element, so "[1,]" fails when parseValue meets the closing
    // bracket. The empty array never gets here, because parseContainer handles it.
    for (;;) {
        JSONValue element;
        if (!parseValue(element))
            return false;
        array.append(std::move(element));
        skipWhitespace();
        if (!accept(','))
            return true;
        skipWhitespace();
    }
}

JSONStreamReader::JSONStreamReader(std::istream& stream) : m_stream(stream) {}

JSONStreamReader::~JSONStreamReader() = default;

int JSONStreamReader::peek()
{
    // Reads the stream buffer directly, so the stream's own white space skipping plays no part.
    // The end is remembered in eofbit, and later calls return kEnd without touching the buffer.
    std::streambuf* buffer = m_stream.rdbuf();
    if (buffer == nullptr || m_stream.eof()) {
        m_stream.setstate(std::ios_base::eofbit);
        return kEnd;
    }
    int c = buffer->sgetc();
    if (c == std::char_traits<char>::eof()) {
        m_stream.setstate(std::ios_base::eofbit);
        return kEnd;
    }
    return static_cast<unsigned char>(c);
}

void JSONStreamReader::advance()
{
    get();
}

// Does the consuming for advance as well. It must not fall back on the base version, which calls
// advance and would recurse without end.
int JSONStreamReader::get()
{
    int c = peek();
    if (c == kEnd)
        return kEnd;
    if (c == '\n') {
        ++m_line;
        m_column = 0;
    } else {
        ++m_column;
    }
    m_stream.rdbuf()->sbumpc();
    return c;
}

// Stays false on an exhausted stream until peek or get has met the end.
bool JSONStreamReader::atEnd()
{
    return m_stream.eof() || m_stream.rdbuf() == nullptr;
}

void JSONStreamReader::reportError(char const* message)
{
    // Finds the message among those already stored. Reporting A, B, A keeps two texts and three
    // reports with the indices 0, 1, 0.
    uint32_t index = 0;
    while (index < m_messages.size() && m_messages[index] != message)
        ++index;
    if (index == m_messages.size())
        m_messages.emplace_back(message);
    m_reports.push_back(Report{index, m_line, m_column});
}

std::string JSONStreamReader::errorText() const
{
    std::string text;
    for (Report const& report : m_reports)
        text += tq::formatString(msg::kJsonReaderError, m_messages[report.message].c_str(), report.line, report.column);
    return text;
}

}  // namespace zg
