#ifndef MODELS_MHU_MESSAGEHANDLINGUNITV2_H
#define MODELS_MHU_MESSAGEHANDLINGUNITV2_H

#include "Framework/components/runtime/ComponentWithSchedulerAccess.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/PChannel.h"
#include "Framework/zg/ports/Signal.h"
#include "models/mhu/MHUv2Registers.h"
#include "models/mhu/MHUv2VOKA.h"
#include "models/mhu/mhuv2_rec_register_handler.h"
#include "models/mhu/mhuv2_snd_register_handler.h"
#include "models/mhu/register_interface.h"

#include <memory>
#include <string>

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

namespace MHUv2NS {

/// A message handling unit of architecture version 2 (revision 2.0 or 2.1):
/// a doorbell mailbox between two processors, made of a sender frame on
/// "wendra_s_snd" and a receiver frame on "wendra_s_rec", each a 64 KiB
/// register window. Parameters NUM_CH (1 to 124; 1 when absent; a larger
/// value is clamped to 124 with a warning), minor_revision (0 for 2.0, else
/// 2.1) and product_id, read at construction. The unit resets only through
/// "reset_snd" and "reset_rec"; the control port's reset changes nothing.
/// Simulation thread.
class MessageHandlingUnitV2 : public zg::ComponentWithSchedulerAccess
{
public:
    MessageHandlingUnitV2(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~MessageHandlingUnitV2() override;

    mhuv2_snd_register_handler& sender() { return sender_; }
    mhuv2_rec_register_handler& receiver() { return receiver_; }
    MHUBase::register_interface& senderInterface() { return senderInterface_; }
    MHUBase::register_interface& receiverInterface() { return receiverInterface_; }
    MHUv2VOKA& view() { return *view_; }

private:
    FrameConfig readConfig(zg::Params const& params);
    void publishPorts();
    void setupDebugView(zg::SimulationContext* context);
    void connectFrames();

    mhuv2_snd_register_handler sender_;
    mhuv2_rec_register_handler receiver_;
    MHUBase::register_interface senderInterface_;
    MHUBase::register_interface receiverInterface_;

    zg::Signal resetSnd_;
    pv::Bus busSnd_;
    zg::Signal intAccessR2nr_;
    zg::Signal intAccessNr2r_;
    pv::Bus busRec_;
    zg::Signal resetRec_;
    zg::Signal wakeRequest_;
    zg::Signal combinedIrq_;
    zg::Signal sndCombinedIrq_;
    zg::PChannel powerChannel_;
    zg::Signal irq_[kMaxChannels];
    zg::Signal sndIrq_[kMaxChannels];

    std::unique_ptr<MHUv2VOKA> view_;
};

}  // namespace MHUv2NS

#endif
