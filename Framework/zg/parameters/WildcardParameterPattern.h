#ifndef FRAMEWORK_ZG_PARAMETERS_WILDCARDPARAMETERPATTERN_H
#define FRAMEWORK_ZG_PARAMETERS_WILDCARDPARAMETERPATTERN_H

#include <regex>

namespace qor {

/// The expression "\$<([^>]+)>" (ECMAScript): a parameter name containing a
/// match is a wildcard name, and replacing every match by "$1" gives the bare
/// glob pattern. Made when the library is loaded and released at unload;
/// std::regex matching does not change it, so any thread may use it in between.
std::regex const& wildcardParameterPattern();

}  // namespace qor

#endif
