#include "models/firewall/InterruptState.h"

#include "Framework/zg/ports/SignalDrive.h"
#include "models/firewall/FirewallComponentConfig.h"

namespace FirewallComponent_ns {

void InterruptState::attachOutputs(zg::Signal* irq, zg::Signal* tamper)
{
    irq_ = irq;
    tamper_ = tamper;
}

void InterruptState::raise(std::uint32_t fc, Bank bank, std::uint32_t bit)
{
    if ((mask_[bank][fc] & (1u << bit)) != 0)
        return;
    status_[bank][fc] |= 1u << bit;
    summary_[bank] |= 1u << fc;
    zg::driveIfConnected(*irq_, zg::Signal::Set);
}

void InterruptState::accessError(std::uint32_t fc, Bank bank)
{
    FirewallComponentConfig const& config = *configs_[fc];
    if (config.ME_LVL != 0)
        raise(fc, bank, 3);
    if (config.LDE_LVL != 0)
        zg::driveIfConnected(*tamper_, zg::Signal::Set);
}

void InterruptState::recordOverflow(std::uint32_t fc, Bank bank)
{
    if (configs_[fc]->PE_LVL != 0)
        raise(fc, bank, 2);
}

void InterruptState::regionError(std::uint32_t fc, Bank bank)
{
    if (configs_[fc]->PE_LVL != 0)
        raise(fc, bank, 1);
}

void InterruptState::writeStatus(std::uint32_t fc, std::uint32_t data, Bank bank)
{
    status_[bank][fc] &= ~(data & 0x1F);
    if (status_[bank][fc] != 0)
        return;
    summary_[bank] &= ~(1u << fc);
    if (summary_[SecureBank] == 0 && summary_[NonSecureBank] == 0)
        zg::driveIfConnected(*irq_, zg::Signal::Clear);
}

void InterruptState::writeMask(std::uint32_t fc, std::uint32_t data, Bank bank)
{
    FirewallComponentConfig const& config = *configs_[fc];
    std::uint32_t value = data & (config.ME_LVL != 0 ? 0x1F : 0x7);
    if (config.PE_LVL == 0)
        value &= ~0x7u;
    mask_[bank][fc] = value;
}

}  // namespace FirewallComponent_ns
