/*
 * Turns U64JSON words into JSON text in one recursive pass. The public functions get the word
 * count, either given or read from the first word, and hand it to walkWords, which checks the
 * style and runs a Walker from the first word to the end. Walker::value picks a handler from the
 * top bits of a word, and arrays, objects and messages call it again for their parts. All levels
 * share the output string, the read position and an end pointer that is narrowed while a container
 * or message is open. The stream functions build the whole text first and write it afterwards.
 */
#include "Framework/tavi/JsonTextWriter.h"

#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TextUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

// A short string keeps its length in the lowest byte of its first word and its characters in the
// bytes after it. Walker::value reads them in place through a char pointer, which gives the right
// order only when the lowest byte is stored first.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "packed strings are read as bytes of consecutive words");

namespace tavi {
namespace q0lyn {

namespace {

using namespace u64json;

constexpr int kResultError = E_u64json_encoding_error;

// Spaces per nesting level in the indented styles.
constexpr size_t kIndentWidth = 4;

// One walk over the words of one value. Every read is checked against end_;
// a failure writes its text, stops the walk and makes every level return
// false at once.
class Walker
{
public:
    Walker(int style, std::string& out, uint64_t const* cur, uint64_t const* end)
        : out_(out), cur_(cur), end_(end), style_(style)
    {
    }

    // Writes the value that starts at cur_ and, on success, leaves cur_ on the word after it.
    // isKey only decides whether a string is quoted; it does not demand that a key is a string.
    bool value(int depth, bool isKey);
    uint64_t const* cursor() const { return cur_; }

private:
    bool fail(char const* text)
    {
        out_ += text;
        cur_ = end_;
        return false;
    }
    bool failWord(char const* format, uint64_t word)
    {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long long>(word));
        return fail(buffer);
    }

    // Styles 2 and 4 break lines and indent, styles 3 and 4 add comments and show member names
    // without quotes. The three tests keep these choices in one place.
    bool indented() const { return style_ == 2 || style_ == 4; }
    bool annotated() const { return style_ >= 3; }
    bool quoteKeys() const { return style_ <= 2; }

    void indent(int depth) { out_.append(kIndentWidth * static_cast<size_t>(depth), ' '); }
    void separator()
    {
        if (style_ <= 1) {
            out_ += ',';
        } else if (style_ == 3) {
            out_ += ", ";
        } else {
            out_ += ",\n";
        }
    }
    // Before element i of count at depth (the container's depth + 1).
    void beforeItem(size_t i, int depth)
    {
        // Only zero or non-zero matters here, so message passes 1 for members that follow another
        // one.
        if (i != 0) {
            separator();
        }
        if (indented()) {
            indent(depth);
        }
    }
    void open(char bracket)
    {
        out_ += bracket;
        if (indented()) {
            out_ += '\n';
        }
    }
    // Closes a container at depth that held items (or none).
    void close(char bracket, int depth, size_t items)
    {
        if (indented()) {
            // open has already ended the line after the bracket, so an empty container needs no
            // second break. With items, the last one still lacks its line end, because separators
            // are written before items and not after them.
            if (items != 0) {
                out_ += '\n';
            }
            indent(depth);
        }
        out_ += bracket;
    }
    void memberName(char const* name)
    {
        if (quoteKeys()) {
            out_ += '"';
            out_ += name;
            out_ += '"';
        } else {
            out_ += name;
        }
        out_ += indented() ? ": " : ":";
    }

    void decimal(uint64_t v)
    {
        // 24 bytes hold the longest result, the 20 digits of 18446744073709551615, so the error
        // code of to_chars is not checked. to_chars writes no terminator, hence the append by
        // range.
        char buffer[24];
        auto const r = std::to_chars(buffer, buffer + sizeof buffer, v);
        out_.append(buffer, r.ptr);
    }
    void signedDecimal(int64_t v)
    {
        char buffer[24];
        auto const r = std::to_chars(buffer, buffer + sizeof buffer, v);
        out_.append(buffer, r.ptr);
    }
    // "%#llx": "0" for zero, else "0x" and lower-case digits.
    void hex(uint64_t v)
    {
        if (v == 0) {
            out_ += '0';
            return;
        }
        char buffer[24];
        auto const r = std::to_chars(buffer, buffer + sizeof buffer, v, 16);
        out_ += "0x";
        out_.append(buffer, r.ptr);
    }
    // Splits 64 bits into two 32-bit halves: 0x100000005 under __TaviU64H becomes
    // {"__TaviU64H":1,"__Tavi64L":5}. A signed value is split in its two's complement form, so
    // -4294967296 has the high half 4294967295 and the low half 0.
    void numberObject(char const* highName, uint64_t bits)
    {
        out_ += "{\"";
        out_ += highName;
        out_ += "\":";
        decimal(bits >> 32);
        out_ += ",\"__Tavi64L\":";
        decimal(bits & 0xFFFFFFFFu);
        out_ += '}';
    }
    // Style 1 keeps values up to 4294967295 as plain numbers. The annotated styles add a
    // hexadecimal comment from 10 upward, 0xffu for 255; below 10 both notations show the same
    // digit.
    void unsignedNumber(uint64_t v)
    {
        if (style_ == 1 && v > 0xFFFFFFFFu) {
            numberObject("__TaviU64H", v);
            return;
        }
        decimal(v);
        if (annotated() && v >= 10) {
            out_ += " /*";
            hex(v);
            out_ += "u*/";
        }
    }
    void signedNumber(int64_t v)
    {
        // The range is symmetric, so -2147483648 already becomes a number object although it fits
        // in 32 bits. message applies the same limit to error codes.
        if (style_ == 1 && (v < -2147483647 || v > 2147483647)) {
            numberObject("__TaviS64H", static_cast<uint64_t>(v));
            return;
        }
        signedDecimal(v);
        if (annotated() && static_cast<uint64_t>(v) >= 10) {
            out_ += " /*";
            hex(static_cast<uint64_t>(v));
            out_ += "*/";
        }
    }
    // Elements of a U64Array and the words of a byte array.
    void arrayWord(uint64_t v)
    {
        if (annotated()) {
            hex(v);
        } else if (style_ == 1 && v > 0xFFFFFFFFu) {
            numberObject("__TaviU64H", v);
        } else {
            decimal(v);
        }
    }
    void doubleNumber(double x);
    // JSON text keeps UTF-8 as it is, so that readers get the same
    // characters back; the annotated styles show every byte.
    void string(char const* data, size_t length, bool quote)
    {
        if (annotated()) {
            appendJsonString(out_, data, length, quote);
        } else {
            appendJsonStringUtf8(out_, data, length, quote);
        }
    }
    // Stands in for encodings whose content is not interpreted. The callers have already moved
    // cur_ past the skipped words, and only the annotated styles show that something was left out.
    void reservedEmpty(char openBracket, char closeBracket, unsigned topByte, int depth)
    {
        open(openBracket);
        if (annotated()) {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, msg::kReservedEncoding, topByte);
            out_ += buffer;
        }
        close(closeBracket, depth, 0);
    }

    bool u64Array(uint64_t word, int depth);
    bool container(uint64_t word, int depth, bool isObject);
    bool byteArray(uint64_t word, int depth);
    bool message(uint64_t word, int depth);
    // Compares counts instead of forming cur_ + words, which could overflow for a huge length in a
    // bad header.
    bool available(uint64_t words) const { return words <= static_cast<uint64_t>(end_ - cur_); }

    std::string& out_;
    uint64_t const* cur_;
    // Moves inward while a container or message is being read and has to be put back on every way
    // out.
    uint64_t const* end_;
    int style_;
};

void Walker::doubleNumber(double x)
{
    if (std::isnan(x)) {
        out_ += "NaN";
        return;
    }
    if (std::isinf(x)) {
        out_ += x < 0 ? "-Infinity" : "Infinity";
        return;
    }
    char buffer[40];
    if (annotated()) {
        int const n = std::snprintf(buffer, sizeof buffer, "%g", x);
        out_.append(buffer, static_cast<size_t>(n));
        return;
    }
    // Shortest text that reads back to the same double, marked as a
    // floating-point number so that it does not read back as an integer.
    auto const r = std::to_chars(buffer, buffer + sizeof buffer, x);
    out_.append(buffer, r.ptr);
    // 1.0 leaves to_chars as "1" and gets ".0" added, while 0.5 and 1e+300 are already
    // recognisable as floating-point numbers.
    if (std::memchr(buffer, '.', static_cast<size_t>(r.ptr - buffer)) == nullptr &&
        std::memchr(buffer, 'e', static_cast<size_t>(r.ptr - buffer)) == nullptr) {
        out_ += ".0";
    }
}

bool Walker::value(int depth, bool isKey)
{
    if (cur_ >= end_) {
        return fail(msg::kEncNoJsonData);
    }
    // The header is consumed here, so handlers find it at cur_[-1], and every value uses up at
    // least one word.
    const uint64_t word = *cur_++;
    unsigned const t = topNibble(word);
    unsigned const b = topByte(word);
    const uint64_t low = word & kLow56;
    switch (t) {
    // Numbers with a top nibble of 0 or 15 stand for themselves. Other large values need the 0xC0
    // form, since their own top bits would select a different case.
    case 0x0:
    case 0xF:
        unsignedNumber(word);
        return true;
    // These negative numbers are stored with 1 in place of their top nibble 15. Setting the four
    // bits again restores them: 0x1FFFFFFFFFFFFFFF becomes -1.
    case 0x1:
        signedNumber(static_cast<int64_t>(word | 0xF000000000000000ull));
        return true;
    case 0x2:
    case 0x3:
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7: {
        // The length byte shares the words with the characters, so length + 1 bytes take length /
        // 8 words after the first: 7 characters fit into the first word, 8 need one more.
        const size_t length = word & 0xFF;
        if (!available(length / 8)) {
            return fail(msg::kEncStringTooLong);
        }
        string(reinterpret_cast<char const*>(cur_ - 1) + 1, length, isKey ? quoteKeys() : true);
        cur_ += length / 8;
        return true;
    }
    case 0x8:
        return u64Array(word, depth);
    case 0x9: {
        const uint64_t words = (low + 7) / 8;
        if (!available(words)) {
            return fail(msg::kEncMissing9x);
        }
        cur_ += words;
        reservedEmpty('[', ']', b, depth);
        return true;
    }
    case 0xA:
        return container(word, depth, false);
    case 0xB:
        return container(word, depth, true);
    case 0xC:
        switch (b) {
        case 0xC0:
            if (cur_ >= end_) {
                return fail(msg::kEncMissingU64);
            }
            unsignedNumber(*cur_++);
            return true;
        case 0xC1:
            if (cur_ >= end_) {
                return fail(msg::kEncMissingS64);
            }
            signedNumber(static_cast<int64_t>(*cur_++));
            return true;
        case 0xCA: {
            if (cur_ >= end_) {
                return fail(msg::kEncMissingDouble);
            }
            double x;
            // The word holds the bit pattern of the double, so it is copied and not converted.
            std::memcpy(&x, cur_++, sizeof x);
            doubleNumber(x);
            return true;
        }
        case 0xCB:
            return byteArray(word, depth);
        case 0xCC: {
            const uint64_t words = (low + 7) / 8;
            if (!available(words)) {
                return fail(msg::kEncMissingString);
            }
            string(reinterpret_cast<char const*>(cur_), static_cast<size_t>(low), isKey ? quoteKeys() : true);
            cur_ += words;
            return true;
        }
        case 0xCD:
            out_ += "null";
            return true;
        case 0xCE:
            out_ += "false";
            return true;
        case 0xCF:
            out_ += "true";
            return true;
        default:
            return failWord(msg::kEncUnknownMsb8, word);
        }
    case 0xD:
        return failWord(msg::kEncUnknownMsb4, word);
    default:  // 0xE
        return message(word, depth);
    }
}

bool Walker::u64Array(uint64_t word, int depth)
{
    const uint64_t count = word & kLow56;
    if (!available(count)) {
        return fail(msg::kEncU64ArrayTooLong);
    }
    if (topByte(word) != 0x80) {
        cur_ += count;
        reservedEmpty('[', ']', topByte(word), depth);
        return true;
    }
    open('[');
    for (uint64_t i = 0; i < count; ++i) {
        beforeItem(i, depth + 1);
        arrayWord(cur_[i]);
    }
    cur_ += count;
    close(']', depth, count);
    return true;
}

bool Walker::container(uint64_t word, int depth, bool isObject)
{
    const uint64_t length = word & kLow56;
    // The header counts itself; a plain container also needs its count word.
    if (length == 0 || !available(length - 1)) {
        return fail(isObject ? msg::kEncObjectTooLong : msg::kEncArrayTooLong);
    }
    char const openBracket = isObject ? '{' : '[';
    char const closeBracket = isObject ? '}' : ']';
    uint64_t const* containerEnd = cur_ + (length - 1);
    // A non-zero low nibble marks a reserved form, which is skipped as a whole. This is tested
    // before the count word is required, so a reserved header of length 1 is accepted.
    if ((topByte(word) & 0x0F) != 0) {
        cur_ = containerEnd;
        reservedEmpty(openBracket, closeBracket, topByte(word), depth);
        return true;
    }
    if (length < 2) {
        return fail(isObject ? msg::kEncObjectTooLong : msg::kEncArrayTooLong);
    }
    // value and container call each other, so this limit also bounds the use of the stack.
    // Containers at depths 0 to 511 pass, one at 512 is refused.
    if (depth >= kMaxJsonNesting) {
        return fail(msg::kEncNestingTooDeep);
    }
    const uint64_t count = *cur_++;
    // Elements may not reach past the container's own length.
    uint64_t const* const outerEnd = end_;
    end_ = containerEnd;
    open(openBracket);
    // count is not compared with the length beforehand. Each value uses at least one word or
    // fails, so a count that is too high ends with an error at the narrowed end_, and one that is
    // too low is caught by the comparison with containerEnd below.
    for (uint64_t i = 0; i < count; ++i) {
        beforeItem(i, depth + 1);
        if (isObject) {
            if (!value(depth + 1, true)) {
                end_ = outerEnd;
                return false;
            }
            out_ += indented() ? ": " : ":";
        }
        if (!value(depth + 1, false)) {
            end_ = outerEnd;
            return false;
        }
    }
    end_ = outerEnd;
    if (cur_ != containerEnd) {
        return fail(msg::kEncNotAllConsumed);
    }
    close(closeBracket, depth, count);
    return true;
}

bool Walker::byteArray(uint64_t word, int depth)
{
    const uint64_t count = word & kLow56;
    // Rounds the bytes up to whole words: 0 bytes take none, 8 take one, 9 take two.
    const uint64_t words = (count + 7) / 8;
    if (!available(words)) {
        return fail(msg::kEncMissingByteArray);
    }
    uint8_t const* bytes = reinterpret_cast<uint8_t const*>(cur_);
    if (annotated()) {
        out_ += "/*ByteArray[";
        static char const digits[] = "0123456789ABCDEF";
        for (uint64_t i = 0; i < count; ++i) {
            if (i != 0) {
                out_ += ' ';
            }
            out_ += digits[bytes[i] >> 4];
            out_ += digits[bytes[i] & 0xF];
        }
        out_ += "]*/";
    }
    open('{');
    if (indented()) {
        indent(depth + 1);
    }
    out_ += indented() ? "__u8a: " : "__u8a:";
    open('[');
    // The header word is written as element 0, so the exact byte count stays in the text: 3 bytes
    // give two elements, the header and one data word. This is why the loop includes i == words.
    uint64_t const* first = cur_ - 1;
    for (uint64_t i = 0; i <= words; ++i) {
        beforeItem(i, depth + 2);
        arrayWord(first[i]);
    }
    close(']', depth + 1, words + 1);
    close('}', depth, 1);
    cur_ += words;
    return true;
}

bool Walker::message(uint64_t word, int depth)
{
    uint64_t const* const start = cur_ - 1;
    const uint64_t length = word & kLow48;
    open('{');
    if (length == 0 || !available(length - 1)) {
        return fail(msg::kEncMessageTooLong);
    }
    if (((word >> 48) & 0xFF) != 0x20) {
        return fail(msg::kEncInvalidVersion);
    }
    if (depth >= kMaxJsonNesting) {
        return fail(msg::kEncNestingTooDeep);
    }
    unsigned const kind = topByte(word);
    uint64_t const* const messageEnd = start + length;
    uint64_t const* const outerEnd = end_;
    end_ = messageEnd;
    if (indented()) {
        indent(depth + 1);
    }
    memberName("jsonrpc");
    out_ += "\"2.0\"";
    if (kind != 0xE1) {
        if (length < 2) {
            end_ = outerEnd;
            return fail(msg::kEncMessageTooLong);
        }
        beforeItem(1, depth + 1);
        memberName("id");
        unsignedNumber(start[1]);
    }
    bool ok = true;
    if (kind == 0xE0 || kind == 0xE1) {
        // Words 1 and 2 have fixed places, so the method starts at word 3 even for 0xE1, which
        // shows no id. Word 2 is not shown in the text.
        cur_ = start + 3;
        if (cur_ >= messageEnd) {
            end_ = outerEnd;
            return fail(msg::kEncMessageTooLong);
        }
        beforeItem(1, depth + 1);
        memberName("method");
        ok = value(depth + 1, false);
        if (ok) {
            // params is not optional here: with end_ at messageEnd, a message that stops after its
            // method fails inside value with kEncNoJsonData.
            beforeItem(1, depth + 1);
            memberName("params");
            ok = value(depth + 1, false);
        }
    } else if (kind == 0xE2) {
        if (length < 4) {
            end_ = outerEnd;
            return fail(msg::kEncMessageTooLong);
        }
        // Only the low 32 bits count, so 0xFFFFFF50 gives -176. Zero selects a result, any other
        // code an error object.
        const int32_t code = static_cast<int32_t>(start[3] & 0xFFFFFFFFu);
        cur_ = start + 4;
        beforeItem(1, depth + 1);
        if (code == 0) {
            memberName("result");
            ok = value(depth + 1, false);
        } else {
            memberName("error");
            open('{');
            if (indented()) {
                indent(depth + 2);
            }
            memberName("code");
            if (style_ == 1 && code == INT32_MIN) {
                numberObject("__TaviS64H", static_cast<uint64_t>(int64_t{code}));
            } else {
                signedDecimal(code);
            }
            if (annotated()) {
                // The code's name in place of the hexadecimal comment.
                out_ += " /*";
                out_ += errorCodeToString(code);
                out_ += "*/";
            }
            beforeItem(1, depth + 2);
            memberName("message");
            ok = value(depth + 2, false);
            size_t members = 2;
            // data is optional, and words left before messageEnd are the sign that it is there.
            if (ok && cur_ < messageEnd) {
                beforeItem(1, depth + 2);
                memberName("data");
                ok = value(depth + 2, false);
                ++members;
            }
            if (ok) {
                close('}', depth + 1, members);
            }
        }
    } else {
        end_ = outerEnd;
        return fail(msg::kEncInvalidMessageType);
    }
    end_ = outerEnd;
    // The failing level moved cur_ only as far as its own narrowed end, so it is moved on to the
    // outer end here.
    if (!ok) {
        cur_ = end_;
        return false;
    }
    if (cur_ != messageEnd) {
        return fail(msg::kEncIncorrectMessageSize);
    }
    close('}', depth, 1);
    return true;
}

// Returns 0 or the error code. Whatever was written before a failure stays in out, followed by the
// error text. An empty range fails in value, since even the smallest value needs a word.
int walkWords(int style, uint64_t const* words, size_t sizeInWords, std::string& out)
{
    if (style < 0 || style > 4) {
        out += msg::kEncInvalidStyle;
        return kResultError;
    }
    Walker walker(style, out, words, words + sizeInWords);
    if (!walker.value(0, false)) {
        return kResultError;
    }
    if (walker.cursor() != words + sizeInWords) {
        out += msg::kEncNotAllConsumed;
        return kResultError;
    }
    return 0;
}

void prepare(std::ostream& stream)
{
    // write ignores the field width and would leave it set, while << would pad the prefix to it;
    // clearing it first covers both. The stream keeps the decimal base after the call.
    stream.width(0);
    stream.setf(std::ios::dec, std::ios::basefield);
}

}  // namespace

int appendU64JsonWordsAsJsonText(int style, uint64_t const* words, size_t sizeInWords, std::string& out)
{
    return walkWords(style, words, sizeInWords, out);
}

int writeU64JsonWordsAsJsonText(int style, uint64_t const* words, size_t sizeInWords, std::ostream& stream)
{
    prepare(stream);
    std::string text;
    int const result = walkWords(style, words, sizeInWords, text);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    return result;
}

int writeU64JsonAsJsonText(int style, uint64_t const* words, std::ostream& stream)
{
    // The size comes from the first word alone, so words must not be null and must point at that
    // many readable words.
    const uint64_t size = getU64JsonValueSize(words[0]);
    return writeU64JsonWordsAsJsonText(style, words, static_cast<size_t>(size), stream);
}

std::string u64JsonToJsonString(uint64_t const* words, int style)
{
    if (words == nullptr) {
        return msg::kNullText;
    }
    const uint64_t size = getU64JsonValueSize(words[0]);
    std::string text;
    // The result code is dropped, so malformed words show only as error text inside the returned
    // string.
    walkWords(style, words, static_cast<size_t>(size), text);
    return text;
}

std::ostream& writeMessageDump(std::string const& prefix, std::ostream& stream, uint64_t const* words, bool alsoWords)
{
    std::string text;
    if (words == nullptr) {
        text = msg::kNullText;
    } else {
        // The text is finished before the stream is touched, so if the size lookup throws, nothing
        // has been written.
        const uint64_t size = getU64JsonValueSize(words[0]);
        walkWords(4, words, static_cast<size_t>(size), text);
    }
    prepare(stream);
    stream << prefix << msg::kMessageDumpHead << text << '\n';
    if (alsoWords && words != nullptr) {
        writeU64JsonDump(prefix, stream, words);
    }
    return stream;
}

std::ostream& writeU64JsonDump(std::string const& prefix, std::ostream& stream, uint64_t const* words)
{
    std::string line = prefix;
    line += msg::kWordDumpHead;
    if (words == nullptr) {
        line += msg::kNullText;
    } else {
        // The raw words are listed without a walk, so a value that the walk rejects can still be
        // printed. The buffer serves both bases: at most 20 decimal or 16 hexadecimal digits.
        const uint64_t size = getU64JsonValueSize(words[0]);
        char buffer[24];
        line += "size=";
        line.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, size).ptr);
        line += ", data=";
        for (uint64_t i = 0; i < size; ++i) {
            if (i != 0) {
                line += ", ";
            }
            line += "0x";
            line.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, words[i], 16).ptr);
        }
    }
    line += '\n';
    prepare(stream);
    stream.write(line.data(), static_cast<std::streamsize>(line.size()));
    return stream;
}

}  // namespace q0lyn
}  // namespace tavi
