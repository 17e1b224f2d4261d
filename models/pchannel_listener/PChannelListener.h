#ifndef MODELS_PCHANNEL_LISTENER_PCHANNELLISTENER_H
#define MODELS_PCHANNEL_LISTENER_PCHANNELLISTENER_H

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/PChannel.h"
#include "models/pchannel_listener/PChannelListener_VOKA.h"
#include "models/pchannel_listener/PChannelTrace.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

namespace PChannelListener_Component {

/// A stand-in device at the slave end of a power channel ("dev_pchannel_s"):
/// it accepts every power-state request, remembers the state (OFF until the
/// first request), emits "PSTATE_STATIC_POWER_TRANSITION" (old, new) and,
/// with `diagnostics` above 0, reports each request as an informational
/// message. Its two trace sources are listed in its component trace;
/// "PSTATE_PACTIVE_POWER_TRANSITION" never carries an event. Several power
/// policy units may share one listener. Simulation thread.
class PChannelListener : public zg::Component
{
public:
    PChannelListener(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~PChannelListener() override;

    /// The behaviour bound to "prequest": always accepts.
    zg::PChannel::presp_t prequest(unsigned int state);

    std::uint32_t powerState() const { return powerState_; }
    PChannelListener_VOKA& view() { return *view_; }

private:
    zg::pchannel::static_pchannel_power_trace_t staticTrace_;
    zg::pchannel::dynamic_pchannel_power_trace_t dynamicTrace_;
    zg::PChannel channel_;
    std::unique_ptr<PChannelListener_VOKA> view_;
    std::uint32_t powerState_ = 0;
    std::uint32_t diagnostics_ = 0;
};

}  // namespace PChannelListener_Component

#endif
