#include "models/mhu/MHUv2VOKA.h"

#include "models/mhu/Messages.h"

namespace MHUv2NS {

MHUv2VOKA::MHUv2VOKA(std::string const& instanceName, zg::ComponentBase* engine)
    : tq::VOKAInterface(instanceName, engine)
{
    vexal::copyVOKAText(targetFeatures().targetName, msg::kTargetName);
    vexal::copyVOKAText(targetFeatures().targetVersion, msg::kViewVersion);
}

MHUv2VOKA::~MHUv2VOKA() = default;

}  // namespace MHUv2NS
