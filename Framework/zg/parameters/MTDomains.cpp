/*
 * Splits text such as "name(a, b), other(c)" into terms in one forward scan. The parse loop takes
 * the name in front of each opening parenthesis and leaves the list to readArguments, which
 * returns the position of the closing parenthesis, or the range's end when there is none. Syntax
 * errors go through fail, which writes the diagnostic and builds the result.
 */
#include "Framework/zg/parameters/MTDomains.h"

#include "Framework/zg/parameters/Messages.h"

#include <cstring>

namespace zg {

namespace {

class TermParser
{
public:
    // m_limit is the end cut to the text's length, so the default kNpos scans the whole text;
    // m_end keeps the caller's value for the result.
    TermParser(std::string const& text, std::ostream* errors, size_t start, size_t end)
        : m_text(text), m_errors(errors), m_start(start), m_end(end), m_limit(end < text.size() ? end : text.size())
    {
    }

    NameCheck parse(std::vector<MTDomainTerm>& terms)
    {
        size_t i = skipWhite(m_start);
        // An empty or all-white range is a success that adds no terms.
        if (i >= m_limit)
            return NameCheck{true, m_end};
        for (;;) {
            const size_t open = m_text.find('(', i);
            // The search runs over the whole text, so a parenthesis beyond the range must be ruled
            // out here.
            if (open == std::string::npos || open >= m_limit)
                return fail(msg::kMTExpectedOpenParen, m_limit);
            size_t nameEnd = open;
            while (nameEnd > i && isWhite(m_text[nameEnd - 1]))
                --nameEnd;
            if (nameEnd == i)
                return fail(msg::kMTExpectedName, i);

            // The term is appended first so that its arguments are read in place; a missing
            // closing parenthesis takes it off again.
            terms.emplace_back();
            terms.back().name = makeToken(m_text, i, nameEnd);
            i = readArguments(skipWhite(open + 1), terms.back().arguments);
            if (i >= m_limit) {
                terms.pop_back();
                return fail(msg::kMTExpectedCloseParen, m_limit);
            }
            // i is at the closing ")".
            i = skipWhite(i + 1);
            if (i >= m_limit)
                return NameCheck{true, m_end};
            if (m_text[i] != ',')
                return fail(msg::kMTExpectedComma, i);
            i = skipWhite(i + 1);
            if (i >= m_limit)
                return fail(msg::kMTExpectedMoreAfterComma, m_limit);
        }
    }

private:
    size_t skipWhite(size_t i) const
    {
        while (i < m_limit && isWhite(m_text[i]))
            ++i;
        return i;
    }

    // Reads arguments from i up to the ")" that closes the list; returns its
    // position, or the range's end when the list is not closed.
    size_t readArguments(size_t i, std::vector<TextToken>& arguments)
    {
        // Only commas at depth 0 separate arguments: "f(a, g(b, c))" gives "a" and "g(b, c)". An
        // empty list "f()" gives one empty argument.
        size_t argumentStart = i;
        size_t lastNonWhite = i;  // one past the argument's last non-white character
        int depth = 0;
        for (; i < m_limit; ++i) {
            char const c = m_text[i];
            if (isWhite(c))
                continue;
            if (c == ')' && depth == 0) {
                arguments.push_back(makeToken(m_text, argumentStart, lastNonWhite));
                return i;
            }
            if (c == ',' && depth == 0) {
                arguments.push_back(makeToken(m_text, argumentStart, lastNonWhite));
                i = skipWhite(i + 1);
                argumentStart = i;
                lastNonWhite = i;
                --i;  // the loop steps onto the argument's first character
                continue;
            }
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            // White space never moves this mark, so trailing blanks are cut while inner ones stay.
            lastNonWhite = i + 1;
        }
        return m_limit;
    }

    NameCheck fail(char const* message, size_t position)
    {
        if (m_errors) {
            const size_t echoStart = m_start < m_limit ? m_start : m_limit;
            *m_errors << message << m_text.substr(echoStart, m_limit - echoStart) << '\n'
                      << std::string(std::strlen(message) + (position - echoStart), ' ') << msg::kMTErrorCaret;
        }
        // An error at the range's end is reported as the caller's end, which is kNpos by default,
        // not the text's length.
        return NameCheck{false, position >= m_limit ? m_end : position};
    }

    std::string const& m_text;
    std::ostream* m_errors;
    size_t m_start;
    size_t m_end;
    size_t m_limit;
};

}  // namespace

NameCheck parseMTDomainsTerm(std::string const& text, std::vector<MTDomainTerm>& terms, std::ostream* errors,
                             size_t start, size_t end)
{
    return TermParser(text, errors, start, end).parse(terms);
}

}  // namespace zg
