#include "plugins/text_trace/DorvikPirn.h"

#include "plugins/text_trace/PerComponent.h"

#include <cstring>
#include <memory>
#include <utility>

DorvikPirn::DorvikPirn(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values)
    : Dorvik(instanceName, count, values)
{
    bool Options::*const byId[] = {
        &Options::traceMmu,    &Options::traceCache, &Options::traceDap,    &Options::traceLoadsStoreMemtype,
        &Options::traceMemory, &Options::traceSpe,   &Options::traceAtomic, &Options::traceBte,
        &Options::traceEte,    &Options::traceGpt,   &Options::traceHdbss,
    };
    for (uint32_t index = 0; values != nullptr && index < count; ++index) {
        uint32_t const id = values[index].parameterID;
        if (id >= 101 && id <= 111)
            options_.*byId[id - 101] = values[index].intValue != 0;
    }
    simulationEventLines_ = true;
}

DorvikPirn::~DorvikPirn() = default;

DorvikPirn::Kind DorvikPirn::kindOf(char const* type)
{
    if (type == nullptr)
        return Kind::None;
    static std::pair<char const*, Kind> const kKinds[] = {
        {"TLB", Kind::TLB},
        {"WALKCACHE", Kind::WalkCache},
        {"PIPTCache", Kind::PIPTCache},
        {"PVCache", Kind::PVCache},
        {"WendraLogger", Kind::WendraLogger},
        {"AtomicOpBusFilter", Kind::AtomicOpBusFilter},
        {"LLRAMAtomicOpFilter", Kind::AtomicOpBusFilter},
    };
    for (auto const& [text, kind] : kKinds) {
        if (std::strcmp(text, type) == 0)
            return kind;
    }
    return Kind::None;
}

bool DorvikPirn::isDapName(std::string const& componentName)
{
    std::size_t const length = componentName.size();
    return componentName == "DAP" || (length > 4 && componentName.compare(length - 4, 4, ".DAP") == 0);
}

bool DorvikPirn::admits(Kind kind, std::string const& componentName) const
{
    switch (kind) {
    case Kind::TLB:
    case Kind::WalkCache:
        return options_.traceMmu;
    case Kind::PIPTCache:
    case Kind::PVCache:
        return options_.traceCache;
    case Kind::WendraLogger:
        return parameters().traceBusAccesses || (options_.traceDap && isDapName(componentName));
    case Kind::AtomicOpBusFilter:
        return options_.traceAtomic;
    case Kind::None:
        break;
    }
    return false;
}

DorvikPirn::KindOperations const& DorvikPirn::operationsOf(Kind kind)
{
    // The six non-core classes are defined with their parts in a unit of
    // their own; each row names its class's make, attach and noteRme. A row
    // whose make is null makes no object.
    static KindOperations const kNone{nullptr, nullptr, nullptr};
    static KindOperations const kTLB{nullptr, nullptr, nullptr};
    static KindOperations const kWalkCache{nullptr, nullptr, nullptr};
    static KindOperations const kCache{nullptr, nullptr, nullptr};
    static KindOperations const kPVCache{nullptr, nullptr, nullptr};
    static KindOperations const kWendraLogger{nullptr, nullptr, nullptr};
    static KindOperations const kAtomicOpBusFilter{nullptr, nullptr, nullptr};
    switch (kind) {
    case Kind::TLB:
        return kTLB;
    case Kind::WalkCache:
        return kWalkCache;
    case Kind::PIPTCache:
        return kCache;
    case Kind::PVCache:
        return kPVCache;
    case Kind::WendraLogger:
        return kWendraLogger;
    case Kind::AtomicOpBusFilter:
        return kAtomicOpBusFilter;
    case Kind::None:
        break;
    }
    return kNone;
}

void DorvikPirn::flushAll()
{
    if (parameters().traceCoreRegisters) {
        for (TracedCore const& core : cores()) {
            if (core.perCore != nullptr)
                core.perCore->dumpInstState();
        }
    }
    Dorvik::flushAll();
}

std::unique_ptr<Dorvik::PerComponent> DorvikPirn::createPerCore(RUVO::v1::ComponentTraceInterface* trace,
                                                                std::string const& shortName,
                                                                std::shared_ptr<dorvik::TraceStream> stream)
{
    return Dorvik::createPerCore(trace, shortName, std::move(stream));
}

std::unique_ptr<Dorvik::PerComponent> DorvikPirn::createPerComponent(RUVO::v1::ComponentTraceInterface* trace,
                                                                     std::string const& coreShortName,
                                                                     std::string const& componentShortName,
                                                                     std::shared_ptr<dorvik::TraceStream> const& stream,
                                                                     char const* type)
{
    Kind const kind = kindOf(type);
    if (!admits(kind, componentShortName))
        return nullptr;
    KindOperations const& operations = operationsOf(kind);
    if (operations.make == nullptr)
        return nullptr;
    return operations.make(*this, ComponentSite{trace, coreShortName, componentShortName, stream});
}

bool DorvikPirn::attachCore(PerComponent& core)
{
    return Dorvik::attachCore(core);
}

bool DorvikPirn::attachComponent(PerComponent& component, char const* type, bool atomicsOnly)
{
    KindOperations const& operations = operationsOf(kindOf(type));
    return operations.attach != nullptr && operations.attach(*this, component, atomicsOnly);
}

void DorvikPirn::noteComponentKind(PerComponent& component, PerComponent& core, char const* type)
{
    KindOperations const& operations = operationsOf(kindOf(type));
    if (operations.noteRme != nullptr)
        operations.noteRme(component, core.rme());
}
