#ifndef FRAMEWORK_COMPONENTS_GENERATED_COMPONENTTYPES_H
#define FRAMEWORK_COMPONENTS_GENERATED_COMPONENTTYPES_H

#include "Framework/components/VOKAViewTables.h"

#include <cstddef>
#include <cstdint>

class FennickComponent;

namespace zg {
class ComponentBase;
}

namespace Meridan_NMS {

class GeneratedVOKAView;

/// The memory space a generated view describes (ComponentTypes.def).
enum class MemoryFamily : std::uint8_t
{
    None,
    Flash,
    OTP,
    RAM
};

/// Where a type's register table comes from.
enum class RegisterFamily : std::uint8_t
{
    Own,         ///< the component's generated register-table routine
    DefaultETFR  ///< the "ETFR" register alone: FennickComponent::setupDefaultVOKA
};

/// How a type's register table reports writes to read-only registers.
enum class ReadOnlyReport : std::uint8_t
{
    None,
    Separated,   ///< reportReadOnlyRegisterWrite
    Unseparated  ///< reportReadOnlyRegisterWriteUnseparated
};

/// The memory a component hands its memory view: `size` bytes (8-bit MAUs)
/// reached through the raw read and write functions, which the view's one
/// block calls with its handle 0, the offset from address 0 and the unit's
/// bytes. The functions' object must outlive the view. A size of 0 describes
/// a memory without contents: the space is listed with maxAddress 0 and no
/// block, so every access to it is refused. The flash window does not depend
/// on the size. `takesRuns`: the functions may be handed many units as one
/// (see zg::VOKAMemoryBlockEntry::rawTakesRuns).
struct GeneratedMemoryAccess
{
    std::uint64_t size = 0;
    zg::VOKAFunction<zg::MemoryRawReadFunction> read;
    zg::VOKAFunction<zg::MemoryRawWriteFunction> write;
    bool takesRuns = false;
};

/// The generated component types.
enum class ComponentType : std::uint32_t
{
#define MERIDAN_COMPONENT_TYPE(Type, Version, EtfrId, Memory, Registers, Report) Type,
#include "Framework/components/generated/ComponentTypes.def"
#undef MERIDAN_COMPONENT_TYPE
};

/// Every generated component type, in table order.
constexpr ComponentType kAllComponentTypes[] = {
#define MERIDAN_COMPONENT_TYPE(Type, Version, EtfrId, Memory, Registers, Report) ComponentType::Type,
#include "Framework/components/generated/ComponentTypes.def"
#undef MERIDAN_COMPONENT_TYPE
};
constexpr std::size_t kComponentTypeCount = sizeof kAllComponentTypes / sizeof kAllComponentTypes[0];

/// Makes a view of one type for (component, engine, memory); the caller
/// owns it. The memory is read by the three memory types only.
using MakeGeneratedView = GeneratedVOKAView* (*)(FennickComponent* component, zg::ComponentBase* engine,
                                                 GeneratedMemoryAccess const& memory);

/// One row of the component type table.
struct ComponentTypeRow
{
    char const* name;     ///< the view's targetName
    char const* version;  ///< the view's targetVersion
    std::uint32_t extendedTargetFeaturesRegisterId;
    MemoryFamily memory;
    RegisterFamily registers;
    ReadOnlyReport readOnlyReport;
    MakeGeneratedView make;
};

}  // namespace Meridan_NMS

#endif
