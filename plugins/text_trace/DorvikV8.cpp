#include "plugins/text_trace/DorvikV8.h"

#include "plugins/text_trace/PerComponent.h"
#include "plugins/text_trace/V8Core.h"

#include <cstring>
#include <memory>
#include <utility>

DorvikV8::DorvikV8(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values)
    : DorvikPirn(instanceName, count, values)
{
    for (uint32_t index = 0; values != nullptr && index < count; ++index) {
        int64_t const value = values[index].intValue;
        switch (values[index].parameterID) {
        case 201:
            gicOptions_.traceGicv3 = value != 0;
            break;
        case 202:
            gicOptions_.traceGicv3Reads = value != 0;
            break;
        case 203:
            gicOptions_.traceGicv3Comms = static_cast<uint32_t>(value) & 7;
            break;
        case 204:
            gicOptions_.traceGicv3Its = value != 0;
            break;
        case 205:
            gicOptions_.traceExceptionReasons = value != 0;
            break;
        default:
            break;
        }
    }
    if (gicOptions_.traceExceptionReasons)
        genericSources_ = "INFO_EXCEPTION_REASON,SIGNAL";
}

DorvikV8::~DorvikV8() = default;

DorvikV8::GicKind DorvikV8::gicKindOf(char const* type)
{
    if (type == nullptr)
        return GicKind::None;
    static std::pair<char const*, GicKind> const kKinds[] = {
        {"GICv3Distributor", GicKind::Distributor},
        {"GICv3Redistributor", GicKind::Redistributor},
        {"GICv4Redistributor", GicKind::Redistributor},
        {"GICv3RedistributorInternal", GicKind::RedistributorInternal},
        {"GICv4RedistributorInternal", GicKind::RedistributorInternal},
        {"GICv3CPUInterface", GicKind::CpuInterface},
        {"GICv3InterruptTranslationService", GicKind::Its},
        {"GICv4InterruptTranslationService", GicKind::Its},
    };
    for (auto const& [text, kind] : kKinds) {
        if (std::strcmp(text, type) == 0)
            return kind;
    }
    return GicKind::None;
}

unsigned DorvikV8::gicAttachments(GicOptions const& options, GicKind kind)
{
    if (!options.traceGicv3 || kind == GicKind::None)
        return 0;
    unsigned selected = kRegisterWrites;
    if (kind == GicKind::Redistributor)
        selected |= kLpiPending;
    if (options.traceGicv3Reads)
        selected |= kRegisterReads;
    uint32_t const comms = options.traceGicv3Comms;
    if ((comms & 1) != 0 && kind == GicKind::CpuInterface)
        selected |= kCpuInterfaceComms;
    if ((comms & 2) != 0 && kind == GicKind::Redistributor)
        selected |= kRedistributorComms;
    if ((comms & 4) != 0 && (kind == GicKind::RedistributorInternal || kind == GicKind::Distributor))
        selected |= kRedistributorComms;
    if (options.traceGicv3Its && kind == GicKind::Its)
        selected |= kItsCommands;
    return selected;
}

std::unique_ptr<Dorvik::PerComponent> DorvikV8::createPerCore(RUVO::v1::ComponentTraceInterface* trace,
                                                              std::string const& shortName,
                                                              std::shared_ptr<dorvik::TraceStream> stream)
{
    return std::make_unique<PerComponentV8>(*this, trace, shortName, std::move(stream));
}

std::unique_ptr<Dorvik::PerComponent> DorvikV8::createPerComponent(RUVO::v1::ComponentTraceInterface* trace,
                                                                   std::string const& coreShortName,
                                                                   std::string const& componentShortName,
                                                                   std::shared_ptr<dorvik::TraceStream> const& stream,
                                                                   char const* type)
{
    if (gicKindOf(type) == GicKind::None)
        return DorvikPirn::createPerComponent(trace, coreShortName, componentShortName, stream, type);
    // The interrupt-controller objects are not built into this library yet.
    return nullptr;
}

bool DorvikV8::attachCore(PerComponent& object)
{
    if (!DorvikPirn::attachCore(object))
        return false;
    auto& core = static_cast<PerComponentV8&>(object);
    if (parameters().traceCp15 && core.profile() == 2 && !core.attachSysregWrite())
        return false;
    return genericSources_.empty() || core.attachGenericSources(genericSources_);
}

bool DorvikV8::attachComponent(PerComponent& component, char const* type, bool atomicsOnly)
{
    if (gicKindOf(type) == GicKind::None)
        return DorvikPirn::attachComponent(component, type, atomicsOnly);
    return false;
}
