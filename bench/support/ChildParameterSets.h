#ifndef BENCH_SUPPORT_CHILDPARAMETERSETS_H
#define BENCH_SUPPORT_CHILDPARAMETERSETS_H

// What a composition hands each of its children at construction, for
// benchmarks that make the children alone beside the composition: one
// composition is made with the process's parameter log on, and each child's
// entries are read back from it.

#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/GlobalData.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace bench_support {

/// The parameter set of each child of `type`, in row order, as the
/// composition that `make` builds (and deletes) under the instance name
/// `instance` gives them. Clears the log before and after.
template <class Make>
std::vector<zg::Params> childParameterSets(Meridan_NMS::GeneratedTypeDescription const& type,
                                           std::string const& instance, Make make)
{
    setenv("TOVARO_LOGPARAMS", "1", 1);
    zg::GlobalData::parameterLog().clear();
    make();
    unsetenv("TOVARO_LOGPARAMS");
    std::vector<zg::Params> sets;
    for (std::size_t i = 0; i < type.childCount; ++i) {
        zg::Params params;
        for (auto const& [key, value] : zg::GlobalData::parameterLog()[instance + ":" + type.children[i].name])
            zg::Params::Entry(params, key).setCString(value.c_str());
        sets.push_back(params);
    }
    zg::GlobalData::parameterLog().clear();
    return sets;
}

}  // namespace bench_support

#endif
