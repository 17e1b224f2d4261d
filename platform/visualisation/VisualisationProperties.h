#ifndef PLATFORM_VISUALISATION_VISUALISATIONPROPERTIES_H
#define PLATFORM_VISUALISATION_VISUALISATIONPROPERTIES_H

#include "Framework/components/runtime/FennickComponent.h"

#include <cstddef>

namespace Meridan_NMS {

/// The property table of a component of this library; ends with a null
/// name.
struct VisualisationProperties
{
    static constexpr std::size_t kCount = 15;
    FennickComponent::PropertyEntry entries[kCount];
};

/// The properties of one type: its name, description and version; every
/// other property has the value the library's components share.
constexpr VisualisationProperties makeVisualisationProperties(char const* name, char const* description,
                                                              char const* version)
{
    return VisualisationProperties{{
        {"component_name", name, 0},
        {"component_type", "Peripheral", 0},
        {"default_view", "auto", 0},
        {"deprecated", "0", 0},
        {"description", description, 0},
        {"dso_safe", "0", 0},
        {"executes_software", "0", 0},
        {"expose_extern_sub_component_voka", "1", 0},
        {"has_voka", "1", 0},
        {"has_implicit_clk_in", "0", 0},
        {"hidden", "0", 0},
        {"is_single_stepped", "0", 0},
        {"resources_are_public", "0", 0},
        {"version", version, 0},
        {nullptr, nullptr, 0},
    }};
}

}  // namespace Meridan_NMS

#endif
