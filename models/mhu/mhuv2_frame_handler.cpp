#include "models/mhu/mhuv2_frame_handler.h"

#include "Framework/zg/ports/SignalDrive.h"

namespace MHUv2NS {

void CombinedOutput::update(bool need)
{
    if (need == asserted_ || !zg::isConnected(*port_))
        return;
    port_->setValue(need ? zg::Signal::Set : zg::Signal::Clear);
    asserted_ = need;
}

mhuv2_frame_handler::mhuv2_frame_handler() = default;

mhuv2_frame_handler::~mhuv2_frame_handler() = default;

void mhuv2_frame_handler::attachOutputs(zg::Signal* channelIrqs, zg::Signal* combinedIrq)
{
    channelIrqs_ = channelIrqs;
    combined_.attach(combinedIrq);
}

std::uint32_t mhuv2_frame_handler::channelInWrite(MHUBase::RegisterEntry* const* entries) const
{
    std::uint32_t const k = entryInWrite(entries, config_.channels);
    return k < config_.channels ? k : kMaxChannels;
}

}  // namespace MHUv2NS
