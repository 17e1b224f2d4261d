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

bool isText(Meridan_NMS::GeneratedParameterRow const& row)
{
    return row.field(nullptr).kind == Meridan_NMS::ParameterFieldKind::Text;
}

/// The row of a declared id among the texts (text true) or the others.
Meridan_NMS::GeneratedParameterRow const* findRow(Meridan_NMS::GeneratedTypeDescription const& type, std::uint32_t id,
                                                  bool text)
{
    for (std::size_t i = 0; i < type.parameterCount; ++i)
        if (type.parameters[i].id == id && isText(type.parameters[i]) == text)
            return &type.parameters[i];
    return nullptr;
}

vexal::VOKAParamType_t dataTypeOf(Meridan_NMS::GeneratedParameterRow const& row)
{
    switch (row.field(nullptr).kind) {
    case Meridan_NMS::ParameterFieldKind::Bool:
        return vexal::VOKA_PARAM_BOOL;
    case Meridan_NMS::ParameterFieldKind::Text:
        return vexal::VOKA_PARAM_STRING;
    default:
        return vexal::VOKA_PARAM_INT;
    }
}

std::int64_t load(Meridan_NMS::GeneratedParameterField field)
{
    using Kind = Meridan_NMS::ParameterFieldKind;
    switch (field.kind) {
    case Kind::U8:
        return *static_cast<std::uint8_t*>(field.address);
    case Kind::U16:
        return *static_cast<std::uint16_t*>(field.address);
    case Kind::U32:
        return *static_cast<std::uint32_t*>(field.address);
    case Kind::S32:
        return *static_cast<std::int32_t*>(field.address);
    case Kind::U64:
        return static_cast<std::int64_t>(*static_cast<std::uint64_t*>(field.address));
    case Kind::Bool:
        return *static_cast<bool*>(field.address) ? 1 : 0;
    case Kind::Text:
        break;
    }
    return 0;
}

void store(Meridan_NMS::GeneratedParameterField field, std::int64_t value)
{
    using Kind = Meridan_NMS::ParameterFieldKind;
    switch (field.kind) {
    case Kind::U8:
        *static_cast<std::uint8_t*>(field.address) = static_cast<std::uint8_t>(value);
        break;
    case Kind::U16:
        *static_cast<std::uint16_t*>(field.address) = static_cast<std::uint16_t>(value);
        break;
    case Kind::U32:
        *static_cast<std::uint32_t*>(field.address) = static_cast<std::uint32_t>(value);
        break;
    case Kind::S32:
        *static_cast<std::int32_t*>(field.address) = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        break;
    case Kind::U64:
        *static_cast<std::uint64_t*>(field.address) = static_cast<std::uint64_t>(value);
        break;
    case Kind::Bool:
        *static_cast<bool*>(field.address) = value != 0;
        break;
    case Kind::Text:
        break;
    }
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
            vexal::VOKAParameterInfo_t(row.id, row.name, dataTypeOf(row), row.description, row.runTime ? 1 : 0,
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
    GeneratedParameterRow const* row = generated_component_tables::findRow(type, id, false);
    if (row == nullptr) {
        std::printf(zg::msg::generated::kUndefinedParameterRead, generated_component_tables::typeName(type),
                    static_cast<unsigned>(id));
        return vexal::VOKA_STATUS_GeneralError;
    }
    *value = generated_component_tables::load(row->field(component));
    return vexal::VOKA_STATUS_OK;
}

zg::AccessFuncResult writeGeneratedParameter(FennickComponent* component, GeneratedTypeDescription const& type,
                                             std::uint32_t id, std::int64_t* value)
{
    if (value == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    GeneratedParameterRow const* row = generated_component_tables::findRow(type, id, false);
    if (row == nullptr) {
        std::printf(zg::msg::generated::kUndefinedParameterWrite, generated_component_tables::typeName(type),
                    static_cast<unsigned>(id));
        return vexal::VOKA_STATUS_GeneralError;
    }
    generated_component_tables::store(row->field(component), *value);
    return vexal::VOKA_STATUS_OK;
}

zg::AccessFuncResult readGeneratedStringParameter(FennickComponent* component, GeneratedTypeDescription const& type,
                                                  std::uint32_t id, std::string* value)
{
    GeneratedParameterRow const* row = generated_component_tables::findRow(type, id, true);
    if (row == nullptr) {
        std::printf(zg::msg::generated::kUndefinedStringParameterRead, generated_component_tables::typeName(type),
                    static_cast<unsigned>(id));
        return vexal::VOKA_STATUS_GeneralError;
    }
    if (value == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    *value = *static_cast<std::string*>(row->field(component).address);
    return vexal::VOKA_STATUS_OK;
}

zg::AccessFuncResult writeGeneratedStringParameter(FennickComponent* component, GeneratedTypeDescription const& type,
                                                   std::uint32_t id, char const* value)
{
    GeneratedParameterRow const* row = generated_component_tables::findRow(type, id, true);
    if (row == nullptr) {
        std::printf(zg::msg::generated::kUndefinedStringParameterWrite, generated_component_tables::typeName(type),
                    static_cast<unsigned>(id));
        return vexal::VOKA_STATUS_GeneralError;
    }
    if (value == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    *static_cast<std::string*>(row->field(component).address) = value;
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
        vexal::VOKAParameterValue_t& value = values[i];
        zg::AccessFuncResult result = vexal::VOKA_STATUS_OK;
        if (generated_component_tables::findRow(type, value.parameterID, true) != nullptr) {
            std::string text;
            result = readGeneratedStringParameter(component, type, value.parameterID, &text);
            vexal::copyVOKAText(value.stringValue, text.c_str());
        } else {
            result = readGeneratedParameter(component, type, value.parameterID, &value.intValue);
        }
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
        vexal::VOKAParameterValue_t& value = values[i];
        auto const result = generated_component_tables::findRow(type, value.parameterID, true) != nullptr
                                ? writeGeneratedStringParameter(component, type, value.parameterID, value.stringValue)
                                : writeGeneratedParameter(component, type, value.parameterID, &value.intValue);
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
        switch (row.field(nullptr).kind) {
        case ParameterFieldKind::Text: {
            std::string const text = component->getStringParameter(row.name, row.defaultText);
            writeGeneratedStringParameter(component, type, row.id, text.c_str());
            break;
        }
        case ParameterFieldKind::Bool: {
            std::int64_t value = component->getBoolParameter(row.name, row.defaultValue != 0) ? 1 : 0;
            writeGeneratedParameter(component, type, row.id, &value);
            break;
        }
        default: {
            std::int64_t value = component->getIntParameter(row.name, row.defaultValue, row.minimum, row.maximum);
            writeGeneratedParameter(component, type, row.id, &value);
            break;
        }
        }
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
