/*
 * Adds interrupt-controller objects and further core sources on top of DorvikPirn. The constructor
 * turns ids 201 to 205 into gicOptions_ and genericSources_, which the create and attach overrides
 * read later. A component's type text picks the branch: interrupt-controller types are handled
 * here and the others go down to DorvikPirn. Creation and attachment make the same test, which is
 * what keeps the cast in attachComponent right.
 */
#include "plugins/text_trace/DorvikV8.h"

#include "plugins/text_trace/PerComponent.h"
#include "plugins/text_trace/V8Core.h"

#include <cstring>
#include <memory>
#include <utility>

DorvikV8::DorvikV8(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values)
    : DorvikPirn(instanceName, count, values)
{
    // This starts as true so that the generic sources are on when id 205 is not given; the list is
    // built after the loop, from the last value seen.
    bool exceptionReasons = true;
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
            // The low three bits are kept, so 9 becomes 1 and 8 becomes 0.
            gicOptions_.traceGicv3Comms = static_cast<uint32_t>(value) & 7;
            break;
        case 204:
            gicOptions_.traceGicv3Its = value != 0;
            break;
        case 205:
            exceptionReasons = value != 0;
            break;
        default:
            break;
        }
    }
    if (exceptionReasons)
        genericSources_ = "INFO_EXCEPTION_REASON,SIGNAL";
}

DorvikV8::~DorvikV8() = default;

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
    if (PerComponentGICv3::kindOf(type) == PerComponentGICv3::Kind::None)
        return DorvikPirn::createPerComponent(trace, coreShortName, componentShortName, stream, type);
    return PerComponentGICv3::create(*this, trace, coreShortName, componentShortName, stream, type, gicOptions_);
}

bool DorvikV8::attachCore(PerComponent& object)
{
    if (!DorvikPirn::attachCore(object))
        return false;
    auto& core = static_cast<PerComponentV8&>(object);
    // The register-write source is asked for only with profile 2 and register tracing on, but is
    // then required.
    if (parameters().traceCp15 && core.profile() == 2 && !core.attachSysregWrite())
        return false;
    // An empty list counts as success; otherwise the core's result is that of attaching the named
    // sources.
    return genericSources_.empty() || core.attachGenericSources(genericSources_);
}

bool DorvikV8::attachComponent(PerComponent& component, char const* type, bool atomicsOnly)
{
    // The type passed here has to be the one the object was created with, since it alone decides
    // the cast.
    if (PerComponentGICv3::kindOf(type) == PerComponentGICv3::Kind::None)
        return DorvikPirn::attachComponent(component, type, atomicsOnly);
    return static_cast<PerComponentGICv3&>(component).attach(gicOptions_);
}
