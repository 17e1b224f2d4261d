/*
 * Turns the instantiation values into the memory-system options, and uses those to decide which
 * objects a core and the components below it get and which sources they attach. A component's type
 * text becomes a Kind, which admits checks against the options; the kind's operations then make
 * the object, attach it and pass on the realm-extension flag. Cores go another way: createPerCore
 * makes the object and attachCore later casts to its class, so the two have to stay in step.
 */
#include "plugins/text_trace/DorvikPirn.h"

#include "plugins/text_trace/PerComponent.h"
#include "plugins/text_trace/PirnComponents.h"
#include "plugins/text_trace/PirnCore.h"

#include <cstring>
#include <memory>
#include <utility>

DorvikPirn::DorvikPirn(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values)
    : Dorvik(instanceName, count, values)
{
    // The pointers stand in id order, so entry id - 101 is the option of that id: 103 gives
    // byId[2], traceDap. A new option has to go in at the place of its id, and the range test
    // below has to grow with the table.
    bool Options::*const byId[] = {
        &Options::traceMmu,    &Options::traceCache, &Options::traceDap,    &Options::traceLoadsStoreMemtype,
        &Options::traceMemory, &Options::traceSpe,   &Options::traceAtomic, &Options::traceBte,
        &Options::traceEte,    &Options::traceGpt,   &Options::traceHdbss,
    };
    // Ids outside 101 to 111 are passed over here, and an option whose id is not given keeps its
    // default. If an id occurs twice, the later value wins.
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
    // Two texts share a kind: LLRAMAtomicOpFilter is made and attached just like
    // AtomicOpBusFilter.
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
    // The length test keeps length - 4 from wrapping on short names and refuses a bare ".DAP".
    // "cluster0.DAP" passes, "MYDAP" does not.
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
    // their own, which gives each kind's make, attach and noteRme.
    return dorvik::pirnComponentOperations(kind);
}

void DorvikPirn::flushAll()
{
    // The dumps are asked for before the base flush, so that whatever they leave pending is still
    // covered by it.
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
    return std::make_unique<PerComponentPirn>(*this, trace, shortName, std::move(stream));
}

std::unique_ptr<Dorvik::PerComponent> DorvikPirn::createPerComponent(RUVO::v1::ComponentTraceInterface* trace,
                                                                     std::string const& coreShortName,
                                                                     std::string const& componentShortName,
                                                                     std::shared_ptr<dorvik::TraceStream> const& stream,
                                                                     char const* type)
{
    // Null means that the component gets no object: its type is unknown, its option is off, or its
    // kind has no make function.
    Kind const kind = kindOf(type);
    if (!admits(kind, componentShortName))
        return nullptr;
    KindOperations const& operations = operationsOf(kind);
    if (operations.make == nullptr)
        return nullptr;
    return operations.make(*this, ComponentSite{trace, coreShortName, componentShortName, stream});
}

bool DorvikPirn::attachCore(PerComponent& object)
{
    if (!Dorvik::attachCore(object))
        return false;
    // The cast relies on createPerCore, so an override of that has to return a class derived from
    // PerComponentPirn.
    auto& core = static_cast<PerComponentPirn&>(object);
    // This comes before the register and event steps below, which ask mProfile() what to attach.
    core.setMProfile(core.profile() == 1);
    bool const vmsa = core.memoryArchitecture() == 0;
    // The two table reads and the translation source are required, and a failure ends the
    // attachment with false. The control-bit and table-write sources are optional, so their
    // results are dropped.
    if (options_.traceMmu && vmsa) {
        (void)core.attachMmuUpdateControlBits();
        if (!core.attachMmuTtbRead() || !core.attachMmuD128TtbRead() || !core.attachMmuTrans())
            return false;
        core.copyRmeToMmu();
        (void)core.attachMmuTtbWrite();
        (void)core.attachMmuD128TtbWrite();
    }
    if (options_.traceCache && vmsa && !core.attachCacheMaintenanceOp())
        return false;
    Parameters const& base = parameters();
    if (base.traceCp15) {
        if (!core.mProfile() && !core.attachCp15Write64())
            return false;
        if (!core.attachSysregUpdate())
            return false;
    }
    if (base.traceEvents) {
        if (!core.attachDebugEvent())
            return false;
        if (!core.mProfile()) {
            (void)core.attachPmuCounterOverflow();
            (void)core.attachPmuSnapshot();
        }
        if (!core.attachWfiEnd() || !core.attachWfeEnd())
            return false;
    }
    if (options_.traceMemory && (!core.attachMemoryReads() || !core.attachMemoryWrites()))
        return false;
    // Optional sources: a core without them is traced all the same.
    if (options_.traceSpe) {
        (void)core.attachSpeSampleRecorded();
        (void)core.attachSpeSampleDiscarded();
    }
    if (options_.traceBte)
        (void)core.attachBte();
    if (options_.traceEte)
        (void)core.attachEtePackets();
    // Granule lookups are asked for only on a core that reports the realm extension.
    if (options_.traceGpt && core.rme())
        (void)core.attachGptLookup();
    if (options_.traceHdbss)
        (void)core.attachHdbss();
    return true;
}

bool DorvikPirn::attachComponent(PerComponent& component, char const* type, bool atomicsOnly)
{
    // False is returned both when the kind has no attach function and when that function fails.
    KindOperations const& operations = operationsOf(kindOf(type));
    return operations.attach != nullptr && operations.attach(*this, component, atomicsOnly);
}

void DorvikPirn::noteComponentKind(PerComponent& component, PerComponent& core, char const* type)
{
    KindOperations const& operations = operationsOf(kindOf(type));
    if (operations.noteRme != nullptr)
        operations.noteRme(component, core.rme());
}
