#include "Framework/components/generated/GeneratedViews.h"

#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/interfaces/SimulationContext.h"

namespace Meridan_NMS {

GeneratedVOKAView* createDebugView(FennickComponent* component, MakeGeneratedView make,
                                   RegisterTableRoutine registerTable, GeneratedMemoryAccess const& memory)
{
    zg::SimulationContext* context = component->getSimulationContext();
    zg::ComponentBase* engine = context != nullptr ? context->getExecutionComponent() : nullptr;
    GeneratedVOKAView* view = make(component, engine, memory);
    component->setDebugView(view);
    if (registerTable != nullptr)
        registerTable(component);
    else
        FennickComponent::setupDefaultVOKA(component);
    zg::Port::connectToWithResult(&view->vokaProtocolPort(), &component->debugPort());
    zg::ZGControlProtocol& control = component->controlPort();
    if (!control.populateVOKAMap.isUnbound()) {
        // Fills the component's own map on the first call; what the call
        // copies into the scratch map is not needed here.
        zg::ZGControlProtocol::VOKAMap scratch;
        control.populateVOKAMap(scratch, std::string());
    }
    view->markSubcomponentsPending();
    return view;
}

}  // namespace Meridan_NMS
