#ifndef MODELS_PCHANNEL_LISTENER_PCHANNELLISTENER_VOKA_H
#define MODELS_PCHANNEL_LISTENER_PCHANNELLISTENER_VOKA_H

#include "Framework/components/VOKAInterface.h"

#include <string>

namespace PChannelListener_Component {

/// The listener's debug view: target "PChannelListener", version "11.23.25",
/// no registers; it serves the listener's parameter and holds its trace
/// sources. Owned by the listener.
class PChannelListener_VOKA : public tq::VOKAInterface
{
public:
    PChannelListener_VOKA(std::string const& instanceName, zg::ComponentBase* engine);
    ~PChannelListener_VOKA() override;
};

}  // namespace PChannelListener_Component

#endif
