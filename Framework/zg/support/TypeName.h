#ifndef FRAMEWORK_ZG_SUPPORT_TYPENAME_H
#define FRAMEWORK_ZG_SUPPORT_TYPENAME_H

#include <string>
#include <typeinfo>

namespace zg {

/// The class name of a run-time type as source code spells it ("zg::Port"),
/// not the linker's encoded form. Messages and dumps name objects by it.
std::string undecoratedTypeName(std::type_info const& type);

}  // namespace zg

#endif
