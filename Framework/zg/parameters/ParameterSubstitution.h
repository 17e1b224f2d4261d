#ifndef FRAMEWORK_ZG_PARAMETERS_PARAMETERSUBSTITUTION_H
#define FRAMEWORK_ZG_PARAMETERS_PARAMETERSUBSTITUTION_H

#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/TextScanners.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zg {

/// A reference that could not be substituted.
struct SubstitutionError
{
    std::string name;     ///< empty when no name could be read
    size_t position = 0;  ///< in the text as given, before any substitution
};

/// Replaces the references "$name", "${name}" and "$$" (one "$") in the range
/// [start, end) of `text` by parameter values. Unknown or empty names are
/// recorded in `errors` and left in place; scanning stops early only at a "$"
/// that ends the range and at a "${" without its "}". Inserted values are not
/// scanned again.
std::string substituteParameters(Params const& params, std::string text, std::vector<SubstitutionError>& errors,
                                 size_t start = 0, size_t end = kNpos);

}  // namespace zg

#endif
