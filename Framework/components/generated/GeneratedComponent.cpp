#include "Framework/components/generated/GeneratedComponent.h"

#include "Framework/components/generated/Messages.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace generated_component_tables {

/// The records behind one type's target-information entry.
struct DescribedType
{
    vexal::VOKATargetInfo_t targetInfo;
    std::unique_ptr<vexal::VOKAParameterInfo_t[]> parameters;
    zg::TargetInfoEntry entry;
};

struct DescribedTypes
{
    std::mutex mutex;
    std::map<Meridan_NMS::GeneratedTypeDescription const*, std::unique_ptr<DescribedType>> types;
};

DescribedTypes& describedTypes()
{
    static DescribedTypes types;
    return types;
}

char const* typeName(Meridan_NMS::GeneratedTypeDescription const& type)
{
    return Meridan_NMS::kComponentTypes[static_cast<std::size_t>(type.type)].name;
}

Meridan_NMS::GeneratedParameterRow const* findRow(Meridan_NMS::GeneratedTypeDescription const& type, std::uint32_t id)
{
    for (std::size_t i = 0; i < type.parameterCount; ++i)
        if (type.parameters[i].id == id)
            return &type.parameters[i];
    return nullptr;
}

}  // namespace generated_component_tables

namespace Meridan_NMS {

zg::TargetInfoEntry const& generatedTargetInfo(GeneratedTypeDescription const& type)
{
    using namespace generated_component_tables;
    DescribedTypes& described = describedTypes();
    std::lock_guard<std::mutex> const lock(described.mutex);
    std::unique_ptr<DescribedType>& slot = described.types[&type];
    if (slot != nullptr)
        return slot->entry;

    auto record = std::make_unique<DescribedType>();
    auto const count = static_cast<std::uint32_t>(type.parameterCount);
    record->targetInfo = vexal::VOKATargetInfo_t(0, typeName(type), "", type.version, type.description, type.category,
                                                 count, false, 0, "", 0, "", false);
    // One blank record ends the list.
    record->parameters.reset(new vexal::VOKAParameterInfo_t[count + 1]);
    for (std::uint32_t i = 0; i < count; ++i) {
        GeneratedParameterRow const& row = type.parameters[i];
        record->parameters[i] =
            vexal::VOKAParameterInfo_t(row.id, row.name, vexal::VOKA_PARAM_INT, row.description, row.runTime ? 1 : 0,
                                       row.minimum, row.maximum, row.defaultValue, row.defaultText);
    }
    record->entry.targetInfo = &record->targetInfo;
    record->entry.parameterCount = count;
    record->entry.parameterInfos = record->parameters.get();
    slot = std::move(record);
    return slot->entry;
}

void describeGeneratedType(ComponentFactoryBase& factory, GeneratedTypeDescription const& type)
{
    factory.addTargetInfo(generatedTargetInfo(type), "");
    CompositionChildren::publishChildren(factory, type.children, type.childCount);
}

zg::AccessFuncResult readGeneratedParameter(FennickComponent* component, GeneratedTypeDescription const& type,
                                            std::uint32_t id, std::int64_t* value)
{
    if (value == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    GeneratedParameterRow const* row = generated_component_tables::findRow(type, id);
    if (row == nullptr) {
        std::printf(zg::msg::generated::kUndefinedParameterRead, generated_component_tables::typeName(type),
                    static_cast<unsigned>(id));
        return vexal::VOKA_STATUS_GeneralError;
    }
    *value = static_cast<std::int64_t>(*row->field(component));
    return vexal::VOKA_STATUS_OK;
}

zg::AccessFuncResult writeGeneratedParameter(FennickComponent* component, GeneratedTypeDescription const& type,
                                             std::uint32_t id, std::int64_t* value)
{
    if (value == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    GeneratedParameterRow const* row = generated_component_tables::findRow(type, id);
    if (row == nullptr) {
        std::printf(zg::msg::generated::kUndefinedParameterWrite, generated_component_tables::typeName(type),
                    static_cast<unsigned>(id));
        return vexal::VOKA_STATUS_GeneralError;
    }
    *row->field(component) = static_cast<std::uint32_t>(*value);
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t getGeneratedParameterValues(FennickComponent* component, GeneratedTypeDescription const& type,
                                                std::uint32_t count, std::uint32_t* actual,
                                                vexal::VOKAParameterValue_t* values)
{
    if (actual == nullptr || values == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    *actual = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto const result = readGeneratedParameter(component, type, values[i].parameterID, &values[i].intValue);
        if (result != vexal::VOKA_STATUS_OK)
            return static_cast<vexal::VOKAReturn_t>(result);
        ++*actual;
    }
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t setGeneratedParameters(FennickComponent* component, GeneratedTypeDescription const& type,
                                           std::uint32_t count, vexal::VOKAParameterValue_t* values,
                                           vexal::VOKAFactoryErrorMessage_t* /*error*/)
{
    if (values == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto const result = writeGeneratedParameter(component, type, values[i].parameterID, &values[i].intValue);
        if (result != vexal::VOKA_STATUS_OK)
            return static_cast<vexal::VOKAReturn_t>(result);
    }
    return vexal::VOKA_STATUS_OK;
}

void applyGeneratedParameters(FennickComponent* component, GeneratedTypeDescription const& type)
{
    zg::TargetInfoEntry const& entry = generatedTargetInfo(type);
    component->parameterInfos().assign(entry.parameterInfos, entry.parameterInfos + entry.parameterCount);
    for (std::size_t i = 0; i < type.parameterCount; ++i) {
        GeneratedParameterRow const& row = type.parameters[i];
        std::int64_t value = component->getIntParameter(row.name, row.defaultValue, row.minimum, row.maximum);
        writeGeneratedParameter(component, type, row.id, &value);
    }
}

GeneratedVOKAView* configureGeneratedView(FennickComponent* component, GeneratedTypeDescription const& type)
{
    return createDebugView(component, kComponentTypes[static_cast<std::size_t>(type.type)].make, type.registers);
}

void publishPorts(FennickComponent& component, std::initializer_list<GeneratedPortRow> ports)
{
    for (GeneratedPortRow const& row : ports) {
        if (row.index >= 0)
            component.publishIndexedPort(row.name, static_cast<std::uint32_t>(row.index), row.port);
        else
            component.publishPort(row.name, row.port);
    }
}

}  // namespace Meridan_NMS
