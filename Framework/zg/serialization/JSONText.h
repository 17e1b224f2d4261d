#ifndef FRAMEWORK_ZG_SERIALIZATION_JSONTEXT_H
#define FRAMEWORK_ZG_SERIALIZATION_JSONTEXT_H

// Number text shared by the JSON writer and the checkpoint comparer. Internal
// to the framework core.

#include <cstddef>

namespace zg {

/// Room for the longest text `formatJSONDouble` writes, without terminator.
constexpr size_t kJSONDoubleChars = 32;

/// Writes `value` in the shortest decimal form that reads back as the same
/// double (no terminator); returns the number of characters. NaN and the
/// infinities give "nan", "-nan", "inf" and "-inf", which JSON has no form for.
size_t formatJSONDouble(char (&out)[kJSONDoubleChars], double value);

}  // namespace zg

#endif
