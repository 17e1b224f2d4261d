#ifndef FRAMEWORK_COMPONENTS_RUNTIME_TARGETINFOENTRY_H
#define FRAMEWORK_COMPONENTS_RUNTIME_TARGETINFOENTRY_H

#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <string>

namespace zg {

class DependentParameterGenerator;

/// One debuggable instance that a component of a factory's type contains.
/// The target description and the parameter descriptions are shared with
/// whoever built them (usually static tables of the component type); only
/// the instance path is owned.
struct TargetInfoEntry
{
    vexal::VOKATargetInfo_t const* targetInfo = nullptr;
    std::uint32_t parameterCount = 0;
    vexal::VOKAParameterInfo_t const* parameterInfos = nullptr;
    /// Empty for the component itself, else the path below it with '.'
    /// between levels ("uart0", "uart0.fifo").
    std::string instancePath;
    /// Carried unchanged with every copy of the entry.
    void* extra = nullptr;
    /// Decides the parameters behind this instance's wildcard parameters
    /// (names holding "$<pattern>"); not owned, may be null.
    DependentParameterGenerator* dependentParameterGenerator = nullptr;
};

}  // namespace zg

#endif
