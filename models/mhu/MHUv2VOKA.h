#ifndef MODELS_MHU_MHUV2VOKA_H
#define MODELS_MHU_MHUV2VOKA_H

#include "Framework/components/VOKAInterface.h"

#include <string>

namespace MHUv2NS {

/// The message handling unit's debug view: target "MessageHandlingUnitV2",
/// version "11.23.25"; the frames list their registers in it. Owned by the
/// component.
class MHUv2VOKA : public tq::VOKAInterface
{
public:
    MHUv2VOKA(std::string const& instanceName, zg::ComponentBase* engine);
    ~MHUv2VOKA() override;
};

}  // namespace MHUv2NS

#endif
