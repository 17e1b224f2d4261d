#ifndef FRAMEWORK_ZG_SUPPORT_TEXTUTILS_H
#define FRAMEWORK_ZG_SUPPORT_TEXTUTILS_H

// Joining, quoting, escaping and case conversion of texts as the framework's
// messages, listings and dumps print them.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zg {

/// The items joined by `separator`; with `quote`, every item that is not an
/// identifier (letter or "_", then letters, digits or "_") is quoteText'ed.
std::string joinNames(std::vector<std::string> const& items, std::string const& separator, bool quote);

/// `text` in double quotes, with backslashes doubled and double quotes escaped.
std::string quoteText(std::string const& text);

/// Replaces every occurrence of `search`, left to right without overlap;
/// returns the count. An empty search text changes nothing.
size_t replaceAll(std::string& text, std::string const& search, std::string const& replacement);

std::string toLower(std::string const& text);
std::string toUpper(std::string const& text);

/// Writes "0x" and 16 lower-case hexadecimal digits; the stream's flags, width
/// and fill are left as they were.
std::ostream& printHex64(std::ostream& out, uint64_t value);

/// `text` as a double-quoted C literal with escapes; with `splitLines` the
/// literal is closed after each "\n" and reopened on the next line.
std::string quoteCString(std::string const& text, bool splitLines);

}  // namespace zg

#endif
