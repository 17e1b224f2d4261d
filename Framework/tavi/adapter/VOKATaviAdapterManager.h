#ifndef FRAMEWORK_TAVI_ADAPTER_VOKATAVIADAPTERMANAGER_H
#define FRAMEWORK_TAVI_ADAPTER_VOKATAVIADAPTERMANAGER_H

#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <memory>
#include <string>
#include <vector>

namespace vexal {
class Plexon;
}
namespace zg {
class SimulationContext;
}

/// Presents every VOKA target and every traced component of a simulation as
/// a Tavi instance named "component." followed by the component's path: it
/// creates the instance, or attaches to one of that name that a component
/// registered itself, and puts a VOKATaviComponentAdapter on it.
///
/// The simulation engine makes one while it initialises, after it has
/// registered "scheduler", "vokaSimulation" and "ruvoRegistry" in its
/// component registry and the debug protocol's "zg.CATaviInterface" in its
/// global interface, and keeps it until its teardown. All work happens in
/// the constructor, on the engine's thread; components that appear later get
/// no instance. Afterwards the adapters answer requests on whatever thread
/// delivers them.
class VOKATaviAdapterManager
{
public:
    /// An instance the manager made, with the adapter on it. The instance is
    /// destroyed (and so unregistered) before its adapter.
    struct CreatedInstance
    {
        std::unique_ptr<VOKATaviComponentAdapter> adapter;
        std::unique_ptr<tavi::q0lyn::TaviInstance> instance;
    };
    /// An adapter on an instance that existed before the manager (one that
    /// its component registered itself); the instance leaves the registry
    /// when the manager goes, before its adapter, and stays with its
    /// component.
    struct AttachedAdapter
    {
        std::string instanceName;
        std::unique_ptr<VOKATaviComponentAdapter> adapter;
    };

    /// Throws nothing of its own; a registration that the global instance
    /// refuses raises its exception (the instances are made with
    /// TaviInstance::THROW_ON_ERROR). An instance of a component's name that
    /// cannot be taken over is left alone with a warning.
    explicit VOKATaviAdapterManager(zg::SimulationContext& context);
    VOKATaviAdapterManager(VOKATaviAdapterManager const&) = delete;
    VOKATaviAdapterManager& operator=(VOKATaviAdapterManager const&) = delete;
    ~VOKATaviAdapterManager();

    /// A new instance `name` on `connection` with an adapter for `object`
    /// (see VOKATaviComponentAdapter); `targetInfo` may be null.
    static CreatedInstance createInstance(tavi::q0lyn::TaviConnectionInterface* connection,
                                          zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler,
                                          std::string const& name, vexal::Plexon* object,
                                          vexal::VOKATargetInfo_t const* targetInfo);

    std::vector<CreatedInstance> const& getCreatedInstances() const { return created_; }
    std::vector<AttachedAdapter> const& getAttachedAdapters() const { return attached_; }

private:
    std::vector<CreatedInstance> created_;
    std::vector<AttachedAdapter> attached_;
};

#endif
