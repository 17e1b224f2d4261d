#ifndef MODELS_MHU_MHUV2_FRAME_HANDLER_H
#define MODELS_MHU_MHUV2_FRAME_HANDLER_H

#include "Framework/zg/ports/Signal.h"
#include "models/mhu/MHUv2Registers.h"
#include "models/mhu/register_handler.h"

#include <cstdint>

namespace MHUv2NS {

/// The channels whose interrupt was raised and not cleared since.
class PendingChannels
{
public:
    void set(std::uint32_t channel, bool pending)
    {
        if (flags_[channel] != pending)
            count_ += pending ? 1 : static_cast<std::uint32_t>(-1);
        flags_[channel] = pending;
    }
    bool at(std::uint32_t channel) const { return flags_[channel]; }
    bool any() const { return count_ != 0; }

private:
    bool flags_[kMaxChannels] = {};
    std::uint32_t count_ = 0;
};

/// A frame's combined interrupt output as revision 2.1 drives it: asserted
/// once when it becomes needed and released once when it no longer is, and
/// only while something is connected.
class CombinedOutput
{
public:
    void attach(zg::Signal* port) { port_ = port; }
    void update(bool need);
    bool asserted() const { return asserted_; }
    zg::Signal& port() { return *port_; }

private:
    zg::Signal* port_ = nullptr;
    bool asserted_ = false;
};

/// What both frames of the unit share beside the register map: their
/// configuration, the component's interrupt outputs they drive, the channels
/// whose interrupt is pending, and finding the channel a bus write is
/// delivered to. Simulation thread.
class mhuv2_frame_handler : public MHUBase::register_handler
{
public:
    /// The component's 124 channel interrupt outputs and its combined
    /// output of this frame; not owned; set before configure.
    void attachOutputs(zg::Signal* channelIrqs, zg::Signal* combinedIrq);

    FrameConfig const& config() const { return config_; }
    bool channelPending(std::uint32_t channel) const { return pending_.at(channel); }
    bool combinedAsserted() const { return combined_.asserted(); }

protected:
    mhuv2_frame_handler();
    ~mhuv2_frame_handler() override;

    /// The offset of a register of channel `channel` (0x20 bytes per channel).
    static constexpr std::uint64_t channelOffset(std::uint32_t channel, std::uint64_t offset)
    {
        return std::uint64_t{0x20} * channel + offset;
    }
    /// The channel below NUM_CH whose entry in `entries` is being written by
    /// the bus, or kMaxChannels when none is (a debugger's or the model's own
    /// write).
    std::uint32_t channelInWrite(MHUBase::RegisterEntry* const* entries) const;

    FrameConfig config_;
    zg::Signal* channelIrqs_ = nullptr;
    CombinedOutput combined_;
    PendingChannels pending_;
};

}  // namespace MHUv2NS

#endif
