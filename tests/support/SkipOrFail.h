#ifndef TESTS_SUPPORT_SKIPORFAIL_H
#define TESTS_SUPPORT_SKIPORFAIL_H

// The rule of tests/support/skip_or_fail.py for GoogleTest cases: a case
// that cannot do its work here (no display, no network namespace, or not the
// tools that make them) skips, but fails where CI is set (the environment
// variable CI, set to anything), and prints why on standard error either
// way, in the same words, so that the reason reaches the log.

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace zg_test {

inline bool underCi()
{
    return std::getenv("CI") != nullptr;
}

/// The line that says what happens and why.
inline std::string cannotRunVerdict(std::string const& reason)
{
    return "cannot run here: " + reason +
           (underCi() ? "; failed, as CI is set" : "; skipped (it fails where CI is set)");
}

}  // namespace zg_test

/// Skips the running case for `reason`, or fails it where CI is set. In a
/// test body or a void function of one, as GTEST_SKIP.
#define MERIDAN_SKIP_OR_FAIL(reason)                                                                                   \
    do {                                                                                                               \
        std::string const meridanReason = (reason);                                                                    \
        std::fprintf(stderr, "%s\n", zg_test::cannotRunVerdict(meridanReason).c_str());                                \
        if (zg_test::underCi())                                                                                        \
            FAIL() << zg_test::cannotRunVerdict(meridanReason);                                                        \
        GTEST_SKIP() << meridanReason;                                                                                 \
    } while (false)

#endif
