#include "models/mhu/mhuv2_rec_register_handler.h"

#include "Framework/zg/ports/SignalDrive.h"
#include "models/mhu/Messages.h"
#include "models/mhu/mhuv2_snd_register_handler.h"
#include "models/registers/RegisterMasked.h"

#include <memory>

namespace MHUv2NS {

namespace rec_handler_detail {

using ZimpaNS::ReadOnly;
using ZimpaNS::ReadWrite;
using ZimpaNS::WriteOnly;

}  // namespace rec_handler_detail

using namespace rec_handler_detail;

mhuv2_rec_register_handler::mhuv2_rec_register_handler() = default;

mhuv2_rec_register_handler::~mhuv2_rec_register_handler() = default;

void mhuv2_rec_register_handler::connect(mhuv2_snd_register_handler* sender)
{
    sender_ = sender;
}

void mhuv2_rec_register_handler::configure(FrameConfig const& config)
{
    config_ = config;
    for (std::uint32_t k = 0; k < config_.channels; ++k)
        pending_.set(k, false);
    buildRegisterMap();
    for (std::uint32_t k = 0; k < config_.channels; ++k) {
        static_cast<REC_STAT_CLR_Reg*>(chClr_[k]->reg.get())->setHandler(this);
        static_cast<REC_MASK_SET_Reg*>(chMskSet_[k]->reg.get())->setHandler(this);
        static_cast<REC_MASK_CLR_Reg*>(chMskClr_[k]->reg.get())->setHandler(this);
    }
    if (!config_.revision21()) {
        for (MHUBase::RegisterEntry* entry : chcomb_)
            entry->state = ZimpaNS::Reserved;
        for (std::uint64_t offset : {0xF90, 0xF94, 0xF98})
            findEntry(offset)->state = ZimpaNS::Reserved;
    }
}

void mhuv2_rec_register_handler::buildRegisterMap()
{
    namespace text = msg;
    std::uint32_t const channels = config_.channels;
    for (std::uint32_t k = 0; k < channels; ++k)
        chSt_[k] = addMasked(channelOffset(k, 0x00), text::kChSt, ReadOnly, 0, 0xFFFFFFFF);
    for (std::uint32_t k = 0; k < channels; ++k)
        chStMsk_[k] = addMasked(channelOffset(k, 0x04), text::kChStMsk, ReadOnly, 0, 0xFFFFFFFF);
    for (std::uint32_t k = 0; k < channels; ++k)
        chClr_[k] =
            addEntry(channelOffset(k, 0x08), std::make_unique<REC_STAT_CLR_Reg>(0, WriteOnly, text::kChClr, ""));
    for (std::uint32_t k = 0; k < channels; ++k)
        chMskSet_[k] =
            addEntry(channelOffset(k, 0x14), std::make_unique<REC_MASK_SET_Reg>(0, WriteOnly, text::kChMskSet, ""));
    for (std::uint32_t k = 0; k < channels; ++k)
        chMskClr_[k] =
            addEntry(channelOffset(k, 0x18), std::make_unique<REC_MASK_CLR_Reg>(0, WriteOnly, text::kChMskClr, ""));
    for (std::uint32_t k = 0; k < channels; ++k)
        chMskSt_[k] = addMasked(channelOffset(k, 0x10), text::kChMskSt, ReadOnly, 0, 0xFFFFFFFF);
    addChcombIntSt(chcomb_);
    addMhuCfg(channels);
    intSt_ = bank().make<IntStRegister>(0xF90, 0, ReadOnly, text::kIntStat, "");
    intEn_ = bank().make<IntEnRegister>(0xF98, 0x4, ReadWrite, text::kIntEn, "");
    addMasked(0xF94, text::kIntClr, ReadOnly, 0, 0);
    addIdentification(config_.minorRevision, config_.productId);
}

void mhuv2_rec_register_handler::updateCombinedInterrupt()
{
    bool const any = pending_.any();
    // Revision 2.0 drives the output on every update, whatever int_en says.
    if (!config_.revision21() && zg::isConnected(combined_.port())) {
        combined_.port().setValue(any ? zg::Signal::Set : zg::Signal::Clear);
        return;
    }
    if (intEn_->get_COMBINED() == 0)
        return;
    intSt_->set_COMBINED(any ? 1 : 0);
    combined_.update(any);
}

void mhuv2_rec_register_handler::onChannelSet(std::uint32_t channel, std::uint32_t bits)
{
    ZimpaNS::RegisterBase& status = *chSt_[channel]->reg;
    status.write(status.read() | bits);
    ZimpaNS::RegisterBase& masked = *chStMsk_[channel]->reg;
    masked.write(bits & ~chMskSt_[channel]->reg->read());
    // The channel is pending whether or not its own output is wired: the
    // combined interrupt, which is, follows the pending channels.
    if (masked.read() != 0) {
        zg::driveIfConnected(channelIrqs_[channel], zg::Signal::Set);
        pending_.set(channel, true);
    }
    if (config_.revision21()) {
        ZimpaNS::RegisterBase& combined = *chcomb_[channel / 32]->reg;
        combined.write(combined.read() | (1u << (channel % 32)));
    }
    updateCombinedInterrupt();
}

void mhuv2_rec_register_handler::onChClrWritten(std::uint32_t value)
{
    std::uint32_t const k = channelInWrite(chClr_);
    if (k == kMaxChannels)
        return;
    ZimpaNS::RegisterBase& status = *chSt_[k]->reg;
    status.write(status.read() & ~value);
    chStMsk_[k]->reg->write(status.read() & ~value);
    zg::driveIfConnected(channelIrqs_[k], zg::Signal::Clear);
    pending_.set(k, false);
    updateCombinedInterrupt();
    sender_->onChannelCleared(k, value);
    if (config_.revision21()) {
        ZimpaNS::RegisterBase& combined = *chcomb_[k / 32]->reg;
        combined.write(combined.read() & ~(1u << (k % 32)));
    }
}

void mhuv2_rec_register_handler::onMaskSetWritten(std::uint32_t value)
{
    std::uint32_t const k = channelInWrite(chMskSet_);
    if (k == kMaxChannels)
        return;
    ZimpaNS::RegisterBase& mask = *chMskSt_[k]->reg;
    mask.write(mask.read() | value);
}

void mhuv2_rec_register_handler::onMaskClrWritten(std::uint32_t value)
{
    std::uint32_t const k = channelInWrite(chMskClr_);
    if (k == kMaxChannels)
        return;
    ZimpaNS::RegisterBase& mask = *chMskSt_[k]->reg;
    mask.write(mask.read() & ~value);
}

void mhuv2_rec_register_handler::onAccessRequestChanged(zg::Signal::State state)
{
    requestInactive_ = state != zg::Signal::Set;
    readyAsserted_ = state == zg::Signal::Set;
    sender_->onReadyChanged(state);
}

void mhuv2_rec_register_handler::resetFrame()
{
    for (std::uint32_t k = 0; k < config_.channels; ++k) {
        chSt_[k]->reg->write(0);
        chStMsk_[k]->reg->write(0);
        chMskSt_[k]->reg->write(0);
        pending_.set(k, false);
    }
    updateCombinedInterrupt();
}

void mhuv2_rec_register_handler::onReset(zg::Signal::State state)
{
    if (state != zg::Signal::Set)
        return;
    resetFrame();
    bool const dropReady = readyAsserted_ && !requestInactive_;
    readyAsserted_ = false;
    if (dropReady)
        sender_->onReadyChanged(zg::Signal::Clear);
}

}  // namespace MHUv2NS
