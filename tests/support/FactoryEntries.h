#ifndef TESTS_SUPPORT_FACTORYENTRIES_H
#define TESTS_SUPPORT_FACTORYENTRIES_H

// Reading what a component factory publishes: its entries in order, and the
// parameter records one child shows under a composition.

#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace zg_test {

/// A factory released (dereference) at the end of the scope.
struct ScopedFactory
{
    explicit ScopedFactory(zg::ComponentFactory* made) : factory(made) {}
    ~ScopedFactory() { factory->dereference(); }
    ScopedFactory(ScopedFactory const&) = delete;
    ScopedFactory& operator=(ScopedFactory const&) = delete;
    zg::ComponentFactory* operator->() const { return factory; }
    zg::ComponentFactory* factory;
};

/// Whether two records hold the same fields, texts compared up to their end.
inline bool sameRecord(vexal::VOKAParameterInfo_t const& a, vexal::VOKAParameterInfo_t const& b)
{
    return a.id == b.id && std::strcmp(a.name, b.name) == 0 && a.dataType == b.dataType &&
           std::strcmp(a.description, b.description) == 0 && a.isRunTime == b.isRunTime && a.minValue == b.minValue &&
           a.maxValue == b.maxValue && a.defaultValue == b.defaultValue &&
           std::strcmp(a.defaultString, b.defaultString) == 0;
}

/// Every entry of a factory, in order.
inline std::vector<zg::TargetInfoEntry const*> factoryEntries(zg::ComponentFactory* factory)
{
    std::vector<zg::TargetInfoEntry const*> out;
    for (std::uint32_t i = 0; i < factory->getNumberOfTargetInfos(); ++i)
        out.push_back(factory->getTargetInfo(i));
    return out;
}

/// The parameters child `child` shows, keyed "<path below the child>.<name>"
/// or the name alone on the child's own entry; with `child` empty, a
/// factory's own parameters keyed the same way.
inline std::map<std::string, vexal::VOKAParameterInfo_t const*> childParameters(zg::ComponentFactory* factory,
                                                                                std::string const& child)
{
    std::map<std::string, vexal::VOKAParameterInfo_t const*> out;
    for (zg::TargetInfoEntry const* entry : factoryEntries(factory)) {
        std::string below;
        if (entry->instancePath == child)
            below = "";
        else if (child.empty())
            below = entry->instancePath + ".";
        else if (entry->instancePath.rfind(child + ".", 0) == 0)
            below = entry->instancePath.substr(child.size() + 1) + ".";
        else
            continue;
        for (std::uint32_t i = 0; i < entry->parameterCount; ++i)
            out[below + entry->parameterInfos[i].name] = &entry->parameterInfos[i];
    }
    return out;
}

}  // namespace zg_test

#endif
