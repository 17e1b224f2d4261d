/*
 * Gives the simulation's targets and trace components Tavi instances with VOKA adapters for as
 * long as the manager lives. The constructor collects the names already registered, the targets
 * and the trace paths, then works through the targets first and the trace paths second. Both
 * passes share the set of registered names, so a trace path whose name a target has taken gets no
 * second instance. Instances made here are owned together with their adapters, while one that a
 * component registered itself only has its adapter owned here. The destructor takes the two kinds
 * down in different orders, because the add-ons of an instance hold delegates into its adapter.
 */
#include "Framework/tavi/adapter/VOKATaviAdapterManager.h"

#include "Framework/components/runtime/CATaviInterface.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/adapter/Messages.h"
#include "Framework/tavi/adapter/VOKAText.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include <set>

namespace {

namespace text = tavi::msg::adapter;

template <class T>
T* obtainComponent(vexal::Plexon* global, char const* component, char const* interfaceName, uint32_t revision)
{
    // The cast is unchecked, so T must be the type that the interface name and revision stand for.
    return static_cast<T*>(zg::obtainComponentInterface(global, component, interfaceName, revision, nullptr, nullptr));
}

// The first element of a dotted path (all of it when it has no ".").
std::string firstElement(std::string const& path)
{
    // "top.cpu0.cache" gives "top". Without a dot, find returns npos and substr keeps the whole
    // path.
    return path.substr(0, path.find('.'));
}

using tavi::adapter::copyVokaText;
using tavi::adapter::vokaText;

// The one common first element under which targets outside it are placed;
// empty when there is none. Only a simulation whose traced components share
// one first element has one.
std::string choosePrefix(std::set<std::string> const& traceTops, std::set<std::string> const& targetTops,
                         std::vector<vexal::VOKATargetInfo_t> const& targets)
{
    // The trace paths only decide whether there is a prefix; its text comes from the targets.
    if (traceTops.size() != 1 || targets.empty())
        return std::string();
    // In this case no target is renamed later, since each name is this element or starts with it
    // and a dot.
    if (targetTops.size() == 1)
        return *targetTops.begin();
    // The whole name of the first target, not just its first element: targets "soc" and "dma" give
    // "soc", while "soc.cpu" and "dma" give "soc.cpu".
    return vokaText(targets.front().instanceName);
}

}  // namespace

VOKATaviAdapterManager::VOKATaviAdapterManager(zg::SimulationContext& context)
{
    vexal::Plexon* global = context.getGlobalInterface();
    auto* scheduler = obtainComponent<zg::v1_scheduler::SchedulerInterfaceForComponents>(
        global, text::kSchedulerComponent, text::kSchedulerInterface, 1);
    auto* simulation =
        obtainComponent<vexal::VOKASimulation>(global, text::kSimulationComponent, text::kSimulationInterface, 0);
    auto* traceSystem = obtainComponent<RUVO::v1::SystemTraceInterface>(global, text::kTraceRegistryComponent,
                                                                        text::kSystemTraceInterface, 0);
    tavi::q0lyn::TaviConnectionInterface* connection = zg::getTaviConnectionInterface(global);

    tavi::q0lyn::TaviInstance asker(connection, text::kManagerInstanceName, tavi::q0lyn::TaviInstance::THROW_ON_ERROR);

    std::set<std::string> registered;
    {
        std::vector<tavi::q0lyn::TaviInstanceInfo> existing;
        try {
            // Asked through the variant that returns codes. Any other code leaves the set empty,
            // with the same effect as the exception caught below.
            if (asker.taviCallNoThrow.instanceRegistry_getList(existing, text::kComponentPrefix, false) ==
                tavi::q0lyn::E_ok)
                for (tavi::q0lyn::TaviInstanceInfo const& info : existing)
                    registered.insert(info.instName);
        } catch (tavi::q0lyn::TaviErrorException const&) {
            // A registry that cannot be asked: every component gets a new instance.
        }
    }

    // Stays empty without a simulation, so the target loop below never uses the null pointer.
    std::vector<vexal::VOKATargetInfo_t> targets;
    if (simulation != nullptr)
        targets = VOKATaviComponentAdapter::readAllTargetInfos(simulation);
    std::vector<std::string> tracePaths;
    if (traceSystem != nullptr) {
        const uint32_t count = traceSystem->GetNumOfTraceComponents();
        for (uint32_t index = 0; index < count; ++index) {
            char const* path = traceSystem->GetComponentTracePath(index);
            // A null path still takes a place in the list, because its position is the index later
            // given to GetComponentTrace.
            tracePaths.emplace_back(path != nullptr ? path : "");
        }
    }

    std::set<std::string> traceTops;
    for (std::string const& path : tracePaths)
        traceTops.insert(firstElement(path));
    std::set<std::string> targetTops;
    for (vexal::VOKATargetInfo_t const& target : targets)
        targetTops.insert(firstElement(vokaText(target.instanceName)));
    const std::string prefix = choosePrefix(traceTops, targetTops, targets);

    std::set<std::string> handled;
    for (vexal::VOKATargetInfo_t const& target : targets) {
        const std::string instanceName = vokaText(target.instanceName);
        std::string name = text::kComponentInstancePrefix;
        // With the prefix "soc", "dma" becomes "component.soc.dma", while "soc" and "soc.cpu" get
        // only "component." in front. The dot in the comparison keeps "soc2.cpu" from passing as a
        // name under "soc".
        if (!prefix.empty() && instanceName != prefix && instanceName.compare(0, prefix.size() + 1, prefix + ".") != 0)
            name += prefix + ".";
        name += instanceName;
        vexal::VOKA* voka = simulation->GetTarget(target.id);
        if (registered.count(name) == 0) {
            created_.push_back(createInstance(connection, scheduler, name, voka, &target));
            // Recorded at once, so that neither a later target nor the trace pass creates the same
            // name again.
            registered.insert(name);
            continue;
        }
        // Targets that execute software are not adapted in place; a name already adapted in this
        // loop is not looked up again.
        if (handled.count(name) != 0 || target.executesSoftware != 0)
            continue;
        // The component registered this instance itself: adapt it in place
        // when it is a TaviInstance of this process and this build.
        tavi::q0lyn::TaviInstance* existing = nullptr;
        try {
            tavi::q0lyn::TaviInstanceInfo info;
            asker.taviCallThrow.instanceRegistry_getInstanceInfoByName(info, name);
            // A failure may come back as a code or as an exception; either way it is logged and
            // the loop goes on with the next target.
            const tavi::q0lyn::TaviErrorCode code =
                asker.taviCallThrow.getCppInterfaceTaviInstance(info.instId, existing);
            if (code != tavi::q0lyn::E_ok)
                asker.getLogger().logWarning(text::kInstanceNotAdapted, name.c_str(),
                                             tavi::q0lyn::getErrorCodeName(code));
        } catch (tavi::q0lyn::TaviErrorException const& e) {
            // A plug-in or a peer of another build that cannot hand over its
            // instance keeps it to itself.
            asker.getLogger().logWarning(text::kInstanceNotAdapted, name.c_str(), e.getMessage().c_str());
            existing = nullptr;
        }
        // An instance already marked as adapted keeps the adapter it has, and nothing is recorded
        // for the destructor.
        if (existing == nullptr || existing->vokaAdapted)
            continue;
        AttachedAdapter attached;
        attached.instanceName = existing->getInstName();
        attached.adapter = std::make_unique<VOKATaviComponentAdapter>(existing, voka, scheduler, &target);
        attached_.push_back(std::move(attached));
        handled.insert(name);
    }

    for (size_t index = 0; index < tracePaths.size(); ++index) {
        const std::string name = text::kComponentInstancePrefix + tracePaths[index];
        // Skips paths covered by a target above, by an instance that the component registered
        // itself, or by an equal path earlier in the list.
        if (registered.count(name) != 0)
            continue;
        RUVO::v1::ComponentTraceInterface* component = traceSystem->GetComponentTrace(static_cast<uint32_t>(index));
        // The trace is fetched again by interface name and revision; a component that is null or
        // does not offer it leaves `trace` null.
        auto* trace = component != nullptr ? static_cast<RUVO::v1::ComponentTraceInterface*>(
                                                 component->ObtainInterface(text::kComponentTraceInterface, 2, nullptr))
                                           : nullptr;
        vexal::VOKATargetInfo_t info;
        // A trace supplies only its type and version as target information. Without one, the path
        // still gets an instance, whose adapter is given a null object.
        if (trace != nullptr) {
            copyVokaText(info.targetName, trace->GetComponentType());
            copyVokaText(info.version, trace->GetComponentVersion());
        }
        created_.push_back(createInstance(connection, scheduler, name, trace, &info));
        registered.insert(name);
    }
}

VOKATaviAdapterManager::~VOKATaviAdapterManager()
{
    for (CreatedInstance& created : created_) {
        // The instance goes first: its add-ons hold delegates bound to the adapter, which must
        // still exist while the instance is torn down.
        created.instance.reset();
        created.adapter.reset();
    }
    // An instance its component registered stays with its component, but
    // leaves the registry with its adapter: the adapter's delegates are
    // bound into its add-ons, and its targets go with the platform.
    // Its streams go now, while the component's trace that they were made
    // of is there: the component destroys its trace before its instance.
    for (AttachedAdapter& attached : attached_) {
        // Fetched before the adapter is reset, as the entry reaches the instance only through its
        // adapter.
        tavi::q0lyn::TaviInstance* const instance = attached.adapter->getInstance();
        instance->unregister();
        // Must come before the adapter is destroyed, since these streams were made by the factory
        // bound to it.
        instance->getAddOns()->getEventAddOn()->retireStreams();
        attached.adapter.reset();
    }
}

VOKATaviAdapterManager::CreatedInstance VOKATaviAdapterManager::createInstance(
    tavi::q0lyn::TaviConnectionInterface* connection, zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler,
    std::string const& name, vexal::Plexon* object, vexal::VOKATargetInfo_t const* targetInfo)
{
    CreatedInstance created;
    // The adapter takes a raw pointer to the instance, so the instance is made first. Both live on
    // the heap, so that pointer stays valid when the pair is moved into the vector.
    created.instance =
        std::make_unique<tavi::q0lyn::TaviInstance>(connection, name, tavi::q0lyn::TaviInstance::THROW_ON_ERROR);
    created.adapter = std::make_unique<VOKATaviComponentAdapter>(created.instance.get(), object, scheduler, targetInfo);
    return created;
}
