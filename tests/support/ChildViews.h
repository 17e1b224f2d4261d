#ifndef TESTS_SUPPORT_CHILDVIEWS_H
#define TESTS_SUPPORT_CHILDVIEWS_H

// Reading a composition's children as debuggers see them: a child's own
// debug view (no filter of the composition between) and the value of a
// parameter a view lists.

#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/objects/ComponentBase.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zg_test {

/// The debug view child `index` of `composition` publishes for itself,
/// reached through the composition's control port for it (childControl);
/// null when none.
template <class Composition>
vexal::VOKA* ownChildView(Composition& composition, std::size_t index)
{
    auto& control = composition.childControl(index);
    if (control.populateVOKAMap.isUnbound())
        return nullptr;
    zg::ComponentBase::VOKAMap map;
    control.populateVOKAMap(map, std::string());
    auto const found = map.find(Composition::kType.children[index].name);
    if (found == map.end() || found->second == nullptr)
        return nullptr;
    return static_cast<vexal::VOKA*>(
        found->second->ObtainInterface(vexal::VOKA::IFNAME(), vexal::VOKA::IFREVISION(), nullptr));
}

/// A parameter's value as `view` lists it: the integer in decimal, or the
/// text for a text parameter; none when the view lists no such name.
inline std::optional<std::string> listedParameter(vexal::VOKA* view, std::string const& name)
{
    if (view == nullptr)
        return std::nullopt;
    std::vector<vexal::VOKAParameterInfo_t> infos(256);
    std::uint32_t count = 0;
    view->VOKAGetParameters(0, static_cast<std::uint32_t>(infos.size()), &count, infos.data());
    for (std::uint32_t i = 0; i < count; ++i) {
        if (name != infos[i].name)
            continue;
        vexal::VOKAParameterValue_t value(infos[i].id, infos[i].dataType, 0, "");
        std::uint32_t read = 0;
        if (view->VOKAGetParameterValues(1, &read, &value) != vexal::VOKA_STATUS_OK || read != 1)
            return std::nullopt;
        if (infos[i].dataType == vexal::VOKA_PARAM_STRING)
            return std::string(value.stringValue);
        return std::to_string(value.intValue);
    }
    return std::nullopt;
}

}  // namespace zg_test

#endif
