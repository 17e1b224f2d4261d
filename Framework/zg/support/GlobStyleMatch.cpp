#include "Framework/zg/support/GlobStyleMatch.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "Framework/zg/support/Messages.h"

namespace {

class GlobMatcher {
public:
    GlobMatcher(const char *pattern, const char *text) : m_pattern(pattern), m_text(text) {
        // Patterns with several "*" can revisit the same (pattern, text) state
        // exponentially often; remembering the states that failed keeps the
        // work proportional to pattern length times text length. A state's
        // result never depends on the path that reached it, and errors end the
        // whole match, so only plain failures are remembered.
        size_t stars = 0;
        for (const char *p = pattern; *p; ++p)
            stars += *p == '*';
        if (stars > 1) {
            m_patternLength = std::strlen(pattern) + 1;
            size_t states = m_patternLength * (std::strlen(text) + 1);
            if (states <= kMaxRememberedStates)
                m_failed.assign(states, false);
        }
    }

    bool match(const char *p, const char *t) {
        for (;;) {
            const char c = *p;
            if (c == '\0')
                return *t == '\0';
            if (c == '*')
                return matchStar(p, t);
            if (c == '?') {
                if (*t == '\0')
                    return false;
            } else if (c == '[') {
                if (*t == '\0')
                    return false;
                if (!matchClass(p, static_cast<unsigned char>(*t)))
                    return false;
                ++t;
                continue;  // matchClass moved p past the closing "]"
            } else if (c == '\\') {
                if (p[1] == '\0')
                    throw std::runtime_error(zg::msg::kGlobTrailingBackslash);
                if (p[1] != *t)
                    return false;
                ++p;
            } else if (c != *t) {
                return false;
            }
            ++p;
            ++t;
        }
    }

private:
    static constexpr size_t kMaxRememberedStates = size_t(1) << 24;

    bool matchStar(const char *p, const char *t) {
        // A run of "*" matches what one does; skipping it keeps recursion shallow.
        while (p[1] == '*')
            ++p;
        for (;;) {
            if (!knownToFail(p + 1, t)) {
                if (match(p + 1, t))
                    return true;
                rememberFailure(p + 1, t);
            }
            if (*t == '\0')
                return false;
            ++t;
        }
    }

    // Reads the class at p (pointing at "["), leaves p after its "]" and tells
    // whether `ch` is accepted.
    bool matchClass(const char *&p, unsigned char ch) {
        const char *q = p + 1;
        bool negate = false;
        if (*q == '!') {
            negate = true;
            ++q;
        }
        bool member = false;
        bool first = true;
        int previous = -1;
        for (;;) {
            const unsigned char c = static_cast<unsigned char>(*q);
            if (c == '\0')
                throw std::runtime_error(zg::msg::kGlobRunawayBracket);
            if (c == ']' && !first) {
                ++q;
                break;
            }
            if (c == '-' && !first && previous >= 0 && q[1] != ']' && q[1] != '\0') {
                const unsigned char end = static_cast<unsigned char>(q[1]);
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
        p = q;
        return member != negate;
    }

    bool knownToFail(const char *p, const char *t) const {
        return !m_failed.empty() && m_failed[index(p, t)];
    }

    void rememberFailure(const char *p, const char *t) {
        if (!m_failed.empty())
            m_failed[index(p, t)] = true;
    }

    size_t index(const char *p, const char *t) const {
        return static_cast<size_t>(t - m_text) * m_patternLength + static_cast<size_t>(p - m_pattern);
    }

    const char *m_pattern;
    const char *m_text;
    size_t m_patternLength = 0;
    std::vector<bool> m_failed;
};

}  // namespace

bool GlobStyleMatch(const char *pattern, const char *text) {
    GlobMatcher matcher(pattern, text);
    return matcher.match(pattern, text);
}

bool GlobStyleMatch(const std::string &pattern, const std::string &text) {
    return GlobStyleMatch(pattern.c_str(), text.c_str());
}
