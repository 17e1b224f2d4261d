#ifndef FRAMEWORK_ZG_SUPPORT_TEXTSCANNERS_H
#define FRAMEWORK_ZG_SUPPORT_TEXTSCANNERS_H

// Small scanners over a range of a text: words, unsigned numbers, qualified
// and protocol names, key=value items. Positions are indices into the text; a
// range is [start, end), where end kNpos (all ones) means the end of the text
// and an end beyond the text is cut to its length. Results that name "the given
// end" report the end value exactly as the caller passed it. White space is
// space, tab and newline. The scanners never throw for bad text.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zg {

constexpr size_t kNpos = static_cast<size_t>(-1);

/// White space of the scanners: space, tab, newline.
inline bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}
/// A letter or "_": what an identifier starts with.
inline bool isIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
/// A letter, a digit or "_".
inline bool isIdentChar(char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

/// A copy of a range of a scanned text with its positions (end exclusive).
struct TextToken
{
    std::string text;
    size_t begin = 0;
    size_t end = 0;
};

TextToken makeToken(std::string const& text, size_t begin, size_t end);

struct WordScan
{
    size_t begin = 0;
    size_t length = 0;
    size_t next = 0;        ///< start of the following word, or the given end
    bool followed = false;  ///< the word ended at white space, not at the range's end
};

struct NumberScan : WordScan
{
    uint64_t value = 0;
    bool valid = false;
    bool overflow = false;
};

struct NameCheck
{
    bool ok = false;
    size_t position = 0;  ///< where the check failed; the given end on success
};

struct KeyValueScan
{
    char separator = 0;  ///< the separator that ended the item, or 0
    bool hasKey = false;
    bool hasValue = false;
    size_t keyBegin = 0;
    size_t keyLength = 0;
    size_t valueBegin = 0;
    size_t valueLength = 0;
    size_t next = 0;  ///< after the item and its separator; kNpos after a final separator
};

/// The next white-space separated word of the range.
WordScan nextWord(std::string const& text, size_t start, size_t end);

/// The next word read as an unsigned number (base 0: "0x" hexadecimal, leading
/// "0" octal). Without `allowTrailing` the whole word must be the number; with
/// it, the number may be followed by other characters and next points at them.
NumberScan parseNumberToken(std::string const& text, size_t start, size_t end, bool allowTrailing);

/// Whether the whole range is identifier ("::" identifier)*.
NameCheck parseQualifiedName(std::string const& text, size_t start, size_t end);

/// Whether the whole range is a qualified name, one "." and an identifier, as
/// "ORVAN::zg.Signal" or "zg.Signal".
NameCheck parseProtocolName(std::string const& text, size_t start, size_t end);

/// The next key[=value] item; with `separators` (may be null or empty) an item
/// ends at the first of those characters.
KeyValueScan nextKeyValue(std::string const& text, char const* separators, size_t start, size_t end);

}  // namespace zg

#endif
