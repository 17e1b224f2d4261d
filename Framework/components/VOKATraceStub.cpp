#include "Framework/components/VOKATraceStub.h"

#include "Framework/components/Messages.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/objects/Component.h"

namespace tq {

VOKATraceStub::VOKATraceStub(zg::SimulationContext* context, char const* className, std::string const& instanceName,
                             zg::Component* owner)
    : zg::VOKABase(instanceName, context != nullptr ? context->getExecutionComponent() : nullptr), owner_(owner)
{
    vexal::copyVOKAText(targetFeatures().targetName, className);
    vexal::copyVOKAText(targetFeatures().targetVersion, zg::msg::components::kTraceStubVersion);
    uint32_t revision = 0;
    owner_->registerVOKAInterface("", ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
}

VOKATraceStub::~VOKATraceStub()
{
    // An interface that held the owner's name before the stub stays.
    vexal::Plexon* const removed = owner_->unregisterVOKAInterface("");
    if (removed != nullptr && removed != static_cast<vexal::VOKA*>(this))
        owner_->registerVOKAInterface("", removed);
}

}  // namespace tq
