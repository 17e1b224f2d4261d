#include "Framework/zg/support/GlobStyleMatch.h"

#include "Framework/zg/support/Messages.h"

#include <cstring>
#include <stdexcept>

namespace {

// Every pattern element other than "*" matches exactly one character, so a
// mismatch only ever needs to retry from the last "*" with one more character
// given to it: earlier stars could not do better than the last one, which can
// take any run the earlier ones could. The work is therefore bounded by pattern
// length times text length, whatever the number of stars.

// Reads the class at p (pointing at "["): tells whether `ch` is accepted and
// returns the position after its "]", or null when the class has no closing
// "]". Where the class ends does not depend on `ch`.
char const* scanClass(char const* p, unsigned char ch, bool* accepted)
{
    char const* q = p + 1;
    bool negate = false;
    if (*q == '!') {
        negate = true;
        ++q;
    }
    bool member = false;
    bool first = true;
    int previous = -1;
    for (;;) {
        unsigned char const c = static_cast<unsigned char>(*q);
        if (c == '\0')
            return nullptr;
        if (c == ']' && !first) {
            ++q;
            break;
        }
        if (c == '-' && !first && previous >= 0 && q[1] != ']' && q[1] != '\0') {
            unsigned char const end = static_cast<unsigned char>(q[1]);
            if (ch >= previous && ch <= end)
                member = true;
            previous = end;
            q += 2;
        } else {
            if (c == ch)
                member = true;
            previous = c;
            ++q;
        }
        first = false;
    }
    if (accepted)
        *accepted = member != negate;
    return q;
}

// The element at p (not "*", not the end) against one text character: returns
// the position after the element when it accepts `ch`, else null. Only called
// for well-formed elements.
char const* matchElement(char const* p, char ch)
{
    switch (*p) {
    case '?':
        return p + 1;
    case '[': {
        bool accepted = false;
        char const* next = scanClass(p, static_cast<unsigned char>(ch), &accepted);
        return accepted ? next : nullptr;
    }
    case '\\':
        return p[1] == ch ? p + 2 : nullptr;
    default:
        return *p == ch ? p + 1 : nullptr;
    }
}

// Finds the malformed element that can only be the pattern's last one: a class
// without its "]" (which takes the rest of the pattern) or a lone trailing "\".
// Returns it, or the pattern's end when there is none.
char const* malformedTail(char const* p)
{
    while (*p) {
        if (*p == '[') {
            char const* next = scanClass(p, 0, nullptr);
            if (next == nullptr)
                return p;
            p = next;
        } else if (*p == '\\') {
            if (p[1] == '\0')
                return p;
            p += 2;
        } else {
            ++p;
        }
    }
    return p;
}

// Matches the elements from `pattern` up to `stop` against text[0, length).
// With wholeText the elements must take all of it; otherwise any prefix does.
bool matchElements(char const* pattern, char const* stop, char const* text, size_t length, bool wholeText)
{
    char const* p = pattern;
    size_t t = 0;
    char const* starNext = nullptr;  // the element after the last "*" seen
    size_t starText = 0;             // where that star's run currently ends
    for (;;) {
        if (p == stop) {
            if (!wholeText || t == length)
                return true;
        } else if (*p == '*') {
            while (*p == '*')
                ++p;
            starNext = p;
            starText = t;
            continue;
        } else if (t < length) {
            if (char const* next = matchElement(p, text[t])) {
                p = next;
                ++t;
                continue;
            }
        }
        if (starNext == nullptr || starText >= length)
            return false;
        p = starNext;
        t = ++starText;
    }
}

}  // namespace

bool GlobStyleMatch(char const* pattern, char const* text)
{
    const size_t length = std::strlen(text);
    char const* const tail = malformedTail(pattern);
    if (*tail == '\0')
        return matchElements(pattern, tail, text, length, true);
    // A malformed last element can never match. It is an error once matching
    // gets there: for a trailing "\" at any text position, for an unclosed
    // class only while a text character is left for it.
    if (*tail == '\\') {
        if (matchElements(pattern, tail, text, length, false))
            throw std::runtime_error(zg::msg::kGlobTrailingBackslash);
        return false;
    }
    if (length > 0 && matchElements(pattern, tail, text, length - 1, false))
        throw std::runtime_error(zg::msg::kGlobRunawayBracket);
    return false;
}

bool GlobStyleMatch(std::string const& pattern, std::string const& text)
{
    return GlobStyleMatch(pattern.c_str(), text.c_str());
}

bool WildcardMatch(std::string_view pattern, std::string_view text)
{
    // As for GlobStyleMatch: only the latest "*" ever needs to take one more
    // character.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = ++p;
            starText = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
