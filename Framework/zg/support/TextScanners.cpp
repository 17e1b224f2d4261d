#include "Framework/zg/support/TextScanners.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zg {

namespace {

size_t limitOf(std::string const& text, size_t end)
{
    return end < text.size() ? end : text.size();
}

size_t skipWhite(std::string const& text, size_t i, size_t limit)
{
    while (i < limit && isWhite(text[i]))
        ++i;
    return i;
}

NameCheck failAt(size_t position)
{
    return NameCheck{false, position};
}

// Steps 2 to 5 of a key=value item over [start, end).
KeyValueScan scanKeyValue(std::string const& text, size_t start, size_t end)
{
    const size_t limit = limitOf(text, end);
    KeyValueScan item;
    size_t i = skipWhite(text, start, limit);
    if (i >= limit) {
        item.keyBegin = start;
        item.valueBegin = start;
        item.next = end;
        return item;
    }
    item.hasKey = true;
    item.keyBegin = i;
    while (i < limit && !isWhite(text[i]) && text[i] != '=')
        ++i;
    item.keyLength = i - item.keyBegin;
    i = skipWhite(text, i, limit);
    if (i >= limit) {
        item.next = end;
        item.valueBegin = end;
        return item;
    }
    if (text[i] != '=') {
        item.next = i;
        item.valueBegin = i;
        return item;
    }
    item.hasValue = true;
    const size_t afterEquals = i + 1;
    i = skipWhite(text, afterEquals, limit);
    const size_t valueStart = i;
    while (i < limit && !isWhite(text[i]))
        ++i;
    item.valueLength = i - valueStart;
    if (item.valueLength == 0)
        item.valueBegin = afterEquals >= limit ? end : afterEquals;
    else
        item.valueBegin = valueStart;
    i = skipWhite(text, i, limit);
    item.next = i >= limit ? end : i;
    return item;
}

}  // namespace

TextToken makeToken(std::string const& text, size_t begin, size_t end)
{
    TextToken token;
    const size_t limit = limitOf(text, end);
    if (begin < limit)
        token.text = text.substr(begin, limit - begin);
    token.begin = begin;
    token.end = end;
    return token;
}

WordScan nextWord(std::string const& text, size_t start, size_t end)
{
    const size_t limit = limitOf(text, end);
    WordScan word;
    if (start >= limit) {
        word.begin = end;
        word.next = end;
        return word;
    }
    size_t i = skipWhite(text, start, limit);
    if (i >= limit) {
        word.begin = start;
        word.next = end;
        return word;
    }
    word.begin = i;
    while (i < limit && !isWhite(text[i]))
        ++i;
    word.length = i - word.begin;
    if (i >= limit) {
        word.next = end;
        return word;
    }
    word.followed = true;
    i = skipWhite(text, i, limit);
    word.next = i >= limit ? end : i;
    return word;
}

NumberScan parseNumberToken(std::string const& text, size_t start, size_t end, bool allowTrailing)
{
    NumberScan number;
    static_cast<WordScan&>(number) = nextWord(text, start, end);
    if (number.length == 0)
        return number;
    if (number.length > 63 && !allowTrailing) {
        number.next = number.begin;
        return number;
    }
    char digits[64];
    const size_t n = number.length > 63 ? 63 : number.length;
    std::memcpy(digits, text.data() + number.begin, n);
    digits[n] = '\0';
    char* stop = nullptr;
    errno = 0;
    unsigned long long const value = std::strtoull(digits, &stop, 0);
    const size_t consumed = static_cast<size_t>(stop - digits);
    // A zero inside the word ends the conversion early; it counts as trailing.
    if (consumed == 0 || (!allowTrailing && consumed != number.length)) {
        number.next = number.begin;
        return number;
    }
    if (value == ~0ull && (errno == ERANGE || errno == EINVAL)) {
        number.overflow = true;
        number.next = number.begin;
        return number;
    }
    number.valid = true;
    number.value = value;
    if (consumed != number.length)
        number.next = number.begin + consumed;
    return number;
}

namespace {

// Scans identifier ("::" identifier)... from i. Stops after the last
// identifier (ok) or at the first place where an identifier is missing (not
// ok; limit when the range ended there).
struct PathScan
{
    bool ok;
    size_t at;
};

PathScan scanIdentifierPath(std::string const& text, size_t i, size_t limit)
{
    for (;;) {
        if (i >= limit)
            return PathScan{false, limit};
        if (!isIdentStart(text[i]))
            return PathScan{false, i};
        ++i;
        while (i < limit && isIdentChar(text[i]))
            ++i;
        if (i + 1 >= limit || text[i] != ':' || text[i + 1] != ':')
            return PathScan{true, i};
        i += 2;
    }
}

}  // namespace

NameCheck parseQualifiedName(std::string const& text, size_t start, size_t end)
{
    const size_t limit = limitOf(text, end);
    if (start >= text.size() || start >= limit)
        return failAt(end);
    const PathScan path = scanIdentifierPath(text, start, limit);
    if (path.at >= limit)
        return NameCheck{path.ok, end};  // not ok: the range ended right after "::"
    return failAt(path.at);
}

NameCheck parseProtocolName(std::string const& text, size_t start, size_t end)
{
    const size_t limit = limitOf(text, end);
    if (start >= text.size() || start >= limit)
        return failAt(end);
    const PathScan path = scanIdentifierPath(text, start, limit);
    if (path.at >= limit)
        return failAt(end);  // a qualified name without the point
    if (!path.ok || text[path.at] != '.')
        return failAt(path.at);  // also a point that comes first or follows "::"
    size_t i = path.at + 1;
    if (i >= limit)
        return failAt(end);  // a point at the very end
    if (!isIdentStart(text[i]))
        return failAt(i);
    ++i;
    while (i < limit && isIdentChar(text[i]))
        ++i;
    if (i >= limit)
        return NameCheck{true, end};
    return failAt(i);
}

KeyValueScan nextKeyValue(std::string const& text, char const* separators, size_t start, size_t end)
{
    const size_t limit = limitOf(text, end);
    if (separators && *separators && start < limit) {
        for (size_t c = start; c < limit; ++c) {
            if (std::strchr(separators, text[c]) == nullptr || text[c] == '\0')
                continue;
            KeyValueScan item = scanKeyValue(text, start, c);
            if (item.next == c) {
                item.separator = text[c];
                item.next = c + 1 >= text.size() ? kNpos : c + 1;
            }
            return item;
        }
    }
    return scanKeyValue(text, start, end);
}

}  // namespace zg
