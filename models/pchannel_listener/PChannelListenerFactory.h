#ifndef MODELS_PCHANNEL_LISTENER_PCHANNELLISTENERFACTORY_H
#define MODELS_PCHANNEL_LISTENER_PCHANNELLISTENERFACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"

#include <string>

namespace PChannelListener_Component {

/// Makes power-channel listeners. Compositions construct it directly (one
/// reference) and release it with dereference. Its one entry describes
/// "PChannelListener" with the parameter `diagnostics`. Elaborating thread.
class PChannelListenerFactory : public zg::TQComponentFactory
{
public:
    /// The description, built once on first use from any thread.
    class TargetInfo : public BasicTargetInfo
    {
    public:
        static TargetInfo& instance();

    protected:
        void describe() override;
    };

    PChannelListenerFactory();

    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    ~PChannelListenerFactory() override;
};

}  // namespace PChannelListener_Component

#endif
