#include "Framework/zg/support/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>

namespace zg {

std::string undecoratedTypeName(std::type_info const& type)
{
    int status = 0;
    char* text = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status != 0 || text == nullptr)
        return type.name();
    std::string name(text);
    std::free(text);
    return name;
}

}  // namespace zg
