#ifndef BENCH_SUPPORT_CHILDRENALONE_H
#define BENCH_SUPPORT_CHILDRENALONE_H

// The floor of a composition's construction: its children made alone from
// their factories, each with the parameter set the composition gives it (as
// the process's parameter log records it while one composition is built).

#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/GlobalData.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace children_alone {

/// The parameter set of each child of `type`, in row order, as the
/// composition `instance` that build() makes gave them.
template <class Build>
std::vector<zg::Params> loggedParameterSets(Meridan_NMS::GeneratedTypeDescription const& type,
                                            std::string const& instance, Build build)
{
    setenv("TOVARO_LOGPARAMS", "1", 1);
    zg::GlobalData::parameterLog().clear();
    build();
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

/// Makes the children of `type` from their factories with `sets`, under the
/// paths the composition `instance` gives them, then deletes them.
inline void makeAndDelete(Meridan_NMS::GeneratedTypeDescription const& type, std::string const& instance,
                          zg::SimulationContext* context, std::vector<zg::Params> const& sets)
{
    std::vector<std::unique_ptr<zg::ComponentBase>> children(sets.size());
    for (std::size_t i = 0; i < sets.size(); ++i) {
        Meridan_NMS::CompositionChildRow const& row = type.children[i];
        zg::ComponentFactory* const factory = row.makeFactory();
        children[i].reset(zg::instantiateComponent(factory, instance + ":" + row.name, context, sets[i]));
        factory->dereference();
    }
}

}  // namespace children_alone

#endif
