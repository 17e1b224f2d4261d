#ifndef FRAMEWORK_ENGINE_PARAMETERNAMES_H
#define FRAMEWORK_ENGINE_PARAMETERNAMES_H

// Names and default texts of the parameters the engine and its exported
// subsystems publish, and the wildcard parameters whose concrete names a
// dependent-parameter generator decides.

#include "Framework/zg/interfaces/VOKATypes.h"

#include <string>

namespace qor {

/// Whether `name` holds a placeholder "$<" inner ">" with at least one
/// character inside (none of them ">").
bool hasWildcardPlaceholder(char const* name);
/// `name` with every placeholder replaced by its inner text: the pattern
/// the names of its family match under WildcardMatch (zg/support/GlobStyleMatch.h).
std::string wildcardPatternOf(std::string const& name);

/// The default of a parameter as a parameter set keeps it: the text of a
/// text parameter, the number of a boolean in signed decimal, the number of
/// an integer in signed decimal, or in unsigned decimal when
/// `unsignedWhenReversed` and the range is unsigned (maximum below minimum as
/// signed numbers). False, `text` untouched, for any other type.
bool parameterDefaultText(vexal::VOKAParameterInfo_t const& info, std::string& text, bool unsignedWhenReversed = true);

}  // namespace qor

#endif
