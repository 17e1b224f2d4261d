#include "Framework/components/generated/GeneratedRegisters.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/components/generated/ReadOnlyRegisterReport.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <vector>

namespace Meridan_NMS {

void setupRegisterTable(FennickComponent* component, ComponentType type, GeneratedRegisterTable const& table,
                        zg::VOKAFunction<zg::RegisterWideFunction> read,
                        zg::VOKAFunction<zg::RegisterWideFunction> write)
{
    ComponentTypeRow const& row = kComponentTypes[static_cast<std::size_t>(type)];
    zg::VOKAFunction<zg::RegisterWideFunction> const readOnly{component,
                                                              readOnlyRegisterWriteReport(row.readOnlyReport)};
    std::vector<zg::VOKARegisterTableEntry> entries;
    entries.reserve(table.count + 1);
    for (std::size_t i = 0; i < table.count; ++i) {
        GeneratedRegisterRow const& reg = table.rows[table.listing != nullptr ? table.listing[i] : i];
        zg::VOKARegisterTableEntry entry;
        entry.name = reg.name;
        entry.groups = reg.group;
        entry.registerId = reg.offset;
        entry.bitWidth = reg.bitWidth;
        entry.description = reg.description;
        entry.hasSideEffects = 1;
        // Every register takes writes in the view; a read-only one answers
        // with its report instead of the view refusing the write silently.
        entry.attribute = vexal::VOKA_REG_READ_WRITE;
        entry.wideRead = read;
        entry.wideWrite = reg.debugWrite == DebugWrite::ReadWrite ? write : readOnly;
        entries.push_back(entry);
    }
    entries.push_back(FennickComponent::extendedTargetFeaturesRegister(row.extendedTargetFeaturesRegisterId));
    // Two sets, as the generated tables pass them; the "ETFR" entry takes the
    // first.
    zg::VOKARegisterAccessFunctions const functions[] = {FennickComponent::extendedTargetFeaturesFunctions(component),
                                                         zg::VOKARegisterAccessFunctions()};
    zg::VOKAParameterAccessor accessors[1];
    accessors[0].id = 0;
    component->setupVOKA(entries.data(), static_cast<std::uint32_t>(entries.size()), functions, 2, accessors, 1);
}

}  // namespace Meridan_NMS
