#!/usr/bin/env python3
"""The one rule for a test that cannot do its work here, for want of a
display, a network namespace or the tools that make them: it skips, but fails
where CI is set (the environment variable CI, set to anything), and says why
on its standard error either way, so that the reason reaches the log.

  skip_or_fail.py REASON...  for wrapper scripts: prints the verdict and exits
                             77 (a skip for ctest: SKIP_RETURN_CODE 77), or 1
                             where CI is set

From Python: cannot_run(test, reason) in a unittest case (skipTest or fail);
leave(reason) in a wrapper program (exits as above). SkipOrFail.h's
MERIDAN_SKIP_OR_FAIL is the same rule for GoogleTest cases, with the same
words. Standard library only.
"""

import os
import sys

SKIP = 77


def under_ci():
    return "CI" in os.environ


def verdict(reason):
    """The line that says what happens and why."""
    if under_ci():
        return "cannot run here: %s; failed, as CI is set" % reason
    return "cannot run here: %s; skipped (it fails where CI is set)" % reason


def leave(reason):
    """Ends a wrapper program: status 77, or 1 where CI is set."""
    print(verdict(reason), file=sys.stderr, flush=True)
    sys.exit(1 if under_ci() else SKIP)


def cannot_run(test, reason):
    """Skips the unittest case `test`, or fails it where CI is set."""
    print(verdict(reason), file=sys.stderr, flush=True)
    if under_ci():
        test.fail(verdict(reason))
    test.skipTest(reason)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        sys.exit(2)
    leave(" ".join(sys.argv[1:]))
