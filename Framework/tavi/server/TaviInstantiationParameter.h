#ifndef FRAMEWORK_TAVI_SERVER_TAVIINSTANTIATIONPARAMETER_H
#define FRAMEWORK_TAVI_SERVER_TAVIINSTANTIATIONPARAMETER_H

#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

/// An instantiation parameter of a plug-in with its typed value.
struct TaviInstantiationParameterValue
{
    std::string name;
    TaviValue value;
};

/// Turns the text of a parameter value into the value its description asks
/// for: an enumeration element whose symbol is the text, a String for the
/// type "string", the bits of a double for "numericFp", otherwise an integer
/// of any width (signed for "numericSigned") as a U64Array, least
/// significant word first, negative values in two's complement. Sets the
/// result's name in any case; returns 0, or E_invalid_numeric_value with the
/// value left as it was.
int convertInstantiationParameter(TaviInstantiationParameterValue& result, std::string const& text,
                                  TaviResourceInfo const& parameter);

/// Parses an integer of any size: blanks around it, an optional sign ("-" is
/// an error when `isUnsigned`), the base from its prefix ("0x" hexadecimal,
/// "0b" binary, a leading "0" octal, else decimal), and in decimal one
/// suffix k, m, g, t or p (either case) for 2^10 to 2^50. A text without
/// digits is 0. Fills `words` (least significant first) and returns 0, or
/// E_invalid_numeric_value.
int parseIntegerWords(std::string const& text, bool isUnsigned, std::vector<uint64_t>& words);

/// Makes `value` a U64Array of the words.
void setU64Array(TaviValue& value, std::vector<uint64_t> const& words);

}  // namespace q0lyn
}  // namespace tavi

#endif
