#ifndef FRAMEWORK_ZG_PARAMETERS_MTDOMAINS_H
#define FRAMEWORK_ZG_PARAMETERS_MTDOMAINS_H

#include "Framework/zg/support/TextScanners.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace zg {

/// One term name(argument, ...) of a multithreading-domain property.
struct MTDomainTerm
{
    TextToken name;
    std::vector<TextToken> arguments;
};

/// Parses the comma-separated terms in [start, end) of `text` and appends them
/// to `terms`. Stops at the first syntax error: the term being read is
/// dropped, earlier ones stay, and when `errors` is given the message, the
/// scanned text and a caret line under the offending character are written to
/// it. On success the position is the given end.
NameCheck parseMTDomainsTerm(std::string const& text, std::vector<MTDomainTerm>& terms, std::ostream* errors,
                             size_t start = 0, size_t end = kNpos);

}  // namespace zg

#endif
