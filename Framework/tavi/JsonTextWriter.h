#ifndef FRAMEWORK_TAVI_JSONTEXTWRITER_H
#define FRAMEWORK_TAVI_JSONTEXTWRITER_H

// U64JSON words to JSON text, in five styles:
//   0 plain one line, 1 as 0 with large integers as number objects,
//   2 indented, 3 annotated one line (logs), 4 annotated and indented (dumps).
// Styles 0 to 2 are JSON text that jsonTextToU64Json reads back to the same
// values: doubles are written with enough digits to round-trip and always
// carry a fraction or an exponent; NaN and the infinities are written as
// NaN, Infinity and -Infinity in every style.
// Malformed words never throw: the walk writes an "(encoding error: ...)"
// text where it stopped and the result is E_u64json_encoding_error (-176).
// The walk never reads past the end it is given, and refuses containers
// nested more than kMaxJsonNesting deep.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace tavi {
namespace q0lyn {

/// Deepest nesting of arrays, objects and messages that the JSON text
/// writer and parser accept.
constexpr int kMaxJsonNesting = 512;

/// Writes the value or message at words, sized by its first word. 0 or -176.
/// Throws TaviErrorU64JsonEncodingError when the first word has no size.
int writeU64JsonAsJsonText(int style, uint64_t const* words, std::ostream& stream);

/// The same with the size given; sets the stream's width to 0 and base to
/// decimal first. Data left after the value is reported as an error.
int writeU64JsonWordsAsJsonText(int style, uint64_t const* words, size_t sizeInWords, std::ostream& stream);

/// The same appended to a string; for senders that reuse one buffer.
int appendU64JsonWordsAsJsonText(int style, uint64_t const* words, size_t sizeInWords, std::string& out);

/// The text of the value or message at words (sized by its first word);
/// "(null)" for a null pointer.
std::string u64JsonToJsonString(uint64_t const* words, int style);

/// prefix, "TaviMessage: ", the message in style 4 (or "(null)") and a newline;
/// then, when alsoWords, the word dump line.
std::ostream& writeMessageDump(std::string const& prefix, std::ostream& stream, uint64_t const* words, bool alsoWords);

/// prefix, "U64JSON: size=<n>, data=0x.., 0x..", newline; "(null)" in place of
/// size and data for a null pointer.
std::ostream& writeU64JsonDump(std::string const& prefix, std::ostream& stream, uint64_t const* words);

}  // namespace q0lyn
}  // namespace tavi

#endif
