#ifndef FRAMEWORK_TAVI_TEXTUTILS_H
#define FRAMEWORK_TAVI_TEXTUTILS_H

// Text, environment and thread-name helpers shared by the protocol code.
// All functions are stateless and may be called from any thread; character
// classes are those of the C library in the default locale.

#include "Framework/tavi/TaviThreadName.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tavi {
namespace q0lyn {

/// Same length and equal characters after tolower.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
/// text begins with prefix, compared after tolower; an empty prefix matches.
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);
/// text begins with prefix exactly; an empty prefix matches.
bool startsWith(std::string_view text, std::string_view prefix);
/// Hierarchical match: "a.b" matches "a.b" and "a.b.c" but not "a.bc".
/// An empty prefix matches every name.
bool matchesNamePrefix(std::string_view name, std::string_view prefix);
/// Glob match of the whole text: "*", "?", "[set]", "[!set]" and "\" escapes.
/// Runs in O(pattern x text) time and constant stack, whatever the pattern.
bool wildcardMatch(std::string_view pattern, std::string_view text);

/// The environment variable converted as an unsigned number in base 0
/// (text that is not a number gives 0); defaultValue when it is not set.
uint64_t getEnvU64(char const* name, uint64_t defaultValue);
/// A number in base 0 with an optional binary suffix k, M, G, T, P or E.
/// Sets error (false on entry) and returns 0 for text that is not exactly
/// that, and for values that do not fit in 64 bits.
uint64_t parseU64WithSuffix(std::string const& text, bool& error);
/// Truth value of a text (true/t/yes/y/enable/enabled, their opposites, or a
/// number). Sets error (false on entry) and returns false when the text is none.
bool parseBool(std::string const& text, bool& error);
/// One number through a printf format such as "%#llx"; cut to 79 characters.
std::string formatU64(uint64_t value, char const* format);
/// "0x" when withPrefix, then the value in hexadecimal right-aligned in width.
std::string formatHex(uint64_t value, int width, bool withPrefix, bool lowerCase);
/// Upper-case hexadecimal bytes (two digits each when pad) joined by separator.
std::string byteArrayToString(uint8_t const* bytes, size_t count, std::string_view separator, bool pad);
std::string byteArrayToString(std::vector<uint8_t> const& bytes, std::string_view separator, bool pad);
/// Upper-case hexadecimal words (sixteen digits each when pad) joined by separator.
std::string u64ArrayToString(uint64_t const* words, size_t count, std::string_view separator, bool pad);
std::string u64ArrayToString(std::vector<uint64_t> const& words, std::string_view separator, bool pad);

/// Without leading and trailing space, tab, LF, CR and VT (form feed stays).
std::string trim(std::string_view text);
/// Splits at separator. maxSplits <= 0 splits everywhere; otherwise at most
/// maxSplits pieces end at a separator and the last piece holds the rest.
/// Empty pieces count towards maxSplits even when skipEmpty drops them.
std::vector<std::string> splitString(std::string_view text, char separator, int maxSplits, bool trimPieces,
                                     bool skipEmpty);
/// Every character that is not an ASCII letter or digit becomes "_"; a
/// leading digit gets a "_" in front.
std::string makeIdentifier(std::string_view name);
/// Writes length bytes as JSON string contents (byte by byte; bytes outside
/// printable ASCII as \u00XX), between double quotes when quote is set.
/// Leaves the stream's number base at decimal, whatever it was on entry.
void writeJsonString(std::ostream& stream, char const* data, size_t length, bool quote);
std::string jsonEscapeString(std::string_view text, bool quote);
/// Appends the same escaped form to out; for hot paths that reuse a buffer.
void appendJsonString(std::string& out, char const* data, size_t length, bool quote);
/// As appendJsonString, but well-formed UTF-8 sequences are copied as they
/// are, so that JSON text readers get the same characters back; other bytes
/// of 0x80 and above are still escaped one by one.
void appendJsonStringUtf8(std::string& out, char const* data, size_t length, bool quote);

}  // namespace q0lyn
}  // namespace tavi

#endif
