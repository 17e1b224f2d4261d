#include "models/mhu/mhuv2_snd_register_handler.h"

#include "Framework/zg/ports/SignalDrive.h"
#include "models/mhu/Messages.h"
#include "models/mhu/mhuv2_rec_register_handler.h"
#include "models/registers/RegisterMasked.h"

#include <memory>

namespace MHUv2NS {

namespace snd_handler_detail {

using ZimpaNS::ReadOnly;
using ZimpaNS::ReadWrite;
using ZimpaNS::WriteOnly;

void setState(MHUBase::RegisterEntry* entry, ZimpaNS::EntryState state)
{
    entry->state = state;
}

}  // namespace snd_handler_detail

using namespace snd_handler_detail;

mhuv2_snd_register_handler::mhuv2_snd_register_handler() = default;

mhuv2_snd_register_handler::~mhuv2_snd_register_handler() = default;

void mhuv2_snd_register_handler::connect(mhuv2_rec_register_handler* receiver)
{
    receiver_ = receiver;
}

void mhuv2_snd_register_handler::configure(FrameConfig const& config)
{
    config_ = config;
    buildRegisterMap();
    for (std::uint32_t k = 0; k < config_.channels; ++k) {
        setState(chSt_[k], ZimpaNS::Reserved);
        setState(chSet_[k], ZimpaNS::Reserved);
        if (!config_.revision21()) {
            setState(chIntSt_[k], ZimpaNS::Reserved);
            setState(chIntClr_[k], ZimpaNS::Reserved);
            setState(chIntEn_[k], ZimpaNS::Reserved);
        }
        static_cast<SND_STAT_SET_Reg*>(chSet_[k]->reg.get())->setHandler(this);
        static_cast<CH_INT_CLR_Reg*>(chIntClr_[k]->reg.get())->setHandler(this);
    }
    if (!config_.revision21()) {
        for (MHUBase::RegisterEntry* entry : chcomb_)
            setState(entry, ZimpaNS::Reserved);
    }
    static_cast<ACCESS_REQUEST_Reg*>(accessRequest_)->setHandler(this);
    static_cast<RESP_CFG_Reg*>(respCfg_)->setHandler(this);
    static_cast<INT_ACCESS_CLR_Reg*>(bank().find(0xF94)->reg.get())->setHandler(this);
}

void mhuv2_snd_register_handler::buildRegisterMap()
{
    namespace text = msg;
    std::uint32_t const channels = config_.channels;
    for (std::uint32_t k = 0; k < channels; ++k)
        chSt_[k] = addMasked(channelOffset(k, 0x00), text::kChSt, ReadOnly, 0, 0xFFFFFFFF);
    for (std::uint32_t k = 0; k < channels; ++k)
        chSet_[k] =
            addEntry(channelOffset(k, 0x0C), std::make_unique<SND_STAT_SET_Reg>(0, WriteOnly, text::kChSet, ""));
    for (std::uint32_t k = 0; k < channels; ++k)
        chIntSt_[k] = addMasked(channelOffset(k, 0x10), text::kChIntSt, ReadOnly, 0, 0x1);
    for (std::uint32_t k = 0; k < channels; ++k)
        chIntClr_[k] =
            addEntry(channelOffset(k, 0x14), std::make_unique<CH_INT_CLR_Reg>(0, WriteOnly, text::kChIntClr, ""));
    for (std::uint32_t k = 0; k < channels; ++k)
        chIntEn_[k] = addMasked(channelOffset(k, 0x18), text::kChIntEn, ReadWrite, 0, 0x1);
    addChcombIntSt(chcomb_);
    respCfg_ = bank().make<RESP_CFG_Reg>(0xF84, 0, ReadWrite, text::kRespCfg, "");
    accessRequest_ = bank().make<ACCESS_REQUEST_Reg>(0xF88, 0, ReadWrite, text::kAccessRequest, "");
    accessReady_ = bank().make<AccessReadyRegister>(0xF8C, 0, ReadOnly, text::kAccessReady, "");
    intAccessEn_ = bank().make<IntAccessEnRegister>(0xF98, 0x4, ReadWrite, text::kIntAccessEn, "");
    intAccessStat_ = bank().make<IntAccessStatRegister>(0xF90, 0, ReadOnly, text::kIntAccessStat, "");
    bank().make<INT_ACCESS_CLR_Reg>(0xF94, 0, WriteOnly, text::kIntAccessClr, "");
    addMhuCfg(channels);
    addIdentification(config_.minorRevision, config_.productId);
}

void mhuv2_snd_register_handler::updateAccessState()
{
    bool const granted = accessReady_->get_ACCESS_READY() != 0 && accessRequest_->get_ACCESS_REQUEST() != 0;
    ZimpaNS::EntryState const refused = (respCfg_->peek() & 1) != 0 ? ZimpaNS::Blocked : ZimpaNS::Reserved;
    for (std::uint32_t k = 0; k < config_.channels; ++k) {
        ZimpaNS::EntryState const state = granted ? ZimpaNS::Accessible : refused;
        setState(chSt_[k], state);
        setState(chSet_[k], state);
        if (granted && config_.revision21()) {
            setState(chIntSt_[k], ZimpaNS::Accessible);
            setState(chIntClr_[k], ZimpaNS::Accessible);
            setState(chIntEn_[k], ZimpaNS::Accessible);
        }
    }
}

void mhuv2_snd_register_handler::updateCombinedInterrupt()
{
    bool const need = pending_.any() || nr2r_ || r2nr_;
    if (intAccessEn_->get_COMBINED() == 0)
        return;
    intAccessStat_->set_COMBINED(need ? 1 : 0);
    combined_.update(need);
}

void mhuv2_snd_register_handler::onChSetWritten(std::uint32_t value)
{
    std::uint32_t const k = channelInWrite(chSet_);
    if (k == kMaxChannels)
        return;
    ZimpaNS::RegisterBase& status = *chSt_[k]->reg;
    status.write(status.read() | value);
    receiver_->onChannelSet(k, value);
}

void mhuv2_snd_register_handler::onChIntClrWritten(std::uint32_t value)
{
    std::uint32_t const k = channelInWrite(chIntClr_);
    if (k == kMaxChannels)
        return;
    ZimpaNS::RegisterBase& status = *chIntSt_[k]->reg;
    status.write(status.read() & ~value);
    ZimpaNS::RegisterBase& combined = *chcomb_[k / 32]->reg;
    combined.write(combined.read() & ~(1u << (k % 32)));
    pending_.set(k, false);
    zg::driveIfConnected(channelIrqs_[k], zg::Signal::Clear);
    updateCombinedInterrupt();
}

void mhuv2_snd_register_handler::onAccessRequestWritten(std::uint32_t)
{
    if (accessRequest_->get_ACCESS_REQUEST() != 0) {
        receiver_->onAccessRequestChanged(zg::Signal::Set);
        return;
    }
    receiver_->onAccessRequestChanged(zg::Signal::Clear);
    if (config_.revision21()) {
        nr2r_ = false;
        updateCombinedInterrupt();
    }
}

void mhuv2_snd_register_handler::onRespCfgWritten(std::uint32_t)
{
    updateAccessState();
}

void mhuv2_snd_register_handler::onIntAccessClrWritten(std::uint32_t value)
{
    if ((value & 1) != 0) {
        intAccessStat_->set_NR2R(0);
        nr2r_ = false;
    } else if ((value & 2) != 0) {
        intAccessStat_->set_R2NR(0);
        r2nr_ = false;
    }
    if (config_.revision21())
        updateCombinedInterrupt();
}

void mhuv2_snd_register_handler::onReadyChanged(zg::Signal::State state)
{
    if (state == zg::Signal::Set) {
        accessReady_->set_ACCESS_READY(1);
        if (intAccessEn_->get_NR2R() != 0) {
            intAccessStat_->set_NR2R(1);
            nr2r_ = true;
        }
    } else {
        accessReady_->set_ACCESS_READY(0);
        accessRequest_->set_ACCESS_REQUEST(0);
        if (intAccessEn_->get_R2NR() != 0) {
            intAccessStat_->set_R2NR(1);
            r2nr_ = true;
        }
    }
    if (config_.revision21())
        updateCombinedInterrupt();
    updateAccessState();
}

void mhuv2_snd_register_handler::onChannelCleared(std::uint32_t channel, std::uint32_t bits)
{
    ZimpaNS::RegisterBase& status = *chSt_[channel]->reg;
    status.write(status.read() & ~bits);
    if (!config_.revision21())
        return;
    if (chIntEn_[channel]->reg->read() == 0)
        return;
    zg::driveIfConnected(channelIrqs_[channel], zg::Signal::Set);
    chIntSt_[channel]->reg->write(1);
    ZimpaNS::RegisterBase& combined = *chcomb_[channel / 32]->reg;
    combined.write(combined.read() | (1u << (channel % 32)));
    pending_.set(channel, true);
    updateCombinedInterrupt();
}

void mhuv2_snd_register_handler::onReset(zg::Signal::State state)
{
    if (state != zg::Signal::Set)
        return;
    accessRequest_->set_ACCESS_REQUEST(0);
    for (std::uint32_t k = 0; k < config_.channels; ++k) {
        chSt_[k]->reg->write(0);
        pending_.set(k, false);
    }
    nr2r_ = false;
    r2nr_ = false;
}

}  // namespace MHUv2NS
