#include "Framework/zg/interfaces/SingletonRegistry.h"

#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/interfaces/SimulationContext.h"

namespace {

char const kComponentName[] = "SingletonRegistry";

}  // namespace

char const* Registry::IFNAME()
{
    return "zg.SingletonRegistry";
}

std::uint32_t Registry::IFREVISION()
{
    return 0;
}

Registry::Registry(zg::ComponentRegistry* components)
    : components_(components), interfaces_(new vexal::PlexonRegistry(kComponentName, true)), mutex_(nullptr),
      references_(1)
{
    os_mutex_create(&mutex_);
    interfaces_->RegisterInterface(IFNAME(), IFREVISION(), this);
}

Registry::~Registry()
{
    os_mutex_destroy(mutex_);
    delete interfaces_;
}

vexal::Plexon* Registry::ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actualRevision)
{
    return interfaces_->ObtainInterface(name, minRevision, actualRevision);
}

bool Registry::release()
{
    if (--references_ > 0)
        return false;
    {
        os_lock_guard guard(mutex_, "Registry::release");
        if (components_ != nullptr)
            components_->unregisterComponent(kComponentName);
    }
    delete this;
    return true;
}

namespace zg {

Registry* getSingletonRegistry(SimulationContext* context)
{
    if (context == nullptr)
        return nullptr;
    vexal::PlexonRegistry* global = context->getGlobalInterface();
    if (global == nullptr)
        return nullptr;
    auto* components = static_cast<ComponentRegistry*>(
        global->ObtainInterface(ComponentRegistry::IFNAME(), ComponentRegistry::IFREVISION(), nullptr));
    if (components == nullptr)
        return nullptr;
    if (vexal::Plexon* existing = components->findComponent(kComponentName))
        return static_cast<Registry*>(existing->ObtainInterface(Registry::IFNAME(), Registry::IFREVISION(), nullptr));
    auto* registry = new Registry(components);
    components->registerComponent(kComponentName, registry);
    return registry;
}

void releaseSingletonRegistry(SimulationContext* context)
{
    if (Registry* registry = getSingletonRegistry(context))
        registry->release();
}

}  // namespace zg
