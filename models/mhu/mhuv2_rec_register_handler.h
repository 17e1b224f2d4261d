#ifndef MODELS_MHU_MHUV2_REC_REGISTER_HANDLER_H
#define MODELS_MHU_MHUV2_REC_REGISTER_HANDLER_H

#include "Framework/zg/ports/Signal.h"
#include "models/mhu/MHUv2Registers.h"
#include "models/mhu/mhuv2_frame_handler.h"
#include "models/registers/RegisterField.h"
#include "models/registers/RegisterStoreThenAct.h"

#include <cstdint>

namespace MHUv2NS {

class mhuv2_snd_register_handler;

/// The receiver frame: per channel the status the sender set (ch_st), a mask
/// (ch_msk_st) and the masked status of the bits set last (ch_st_msk); a
/// channel whose newly set bits are not all masked raises its interrupt.
/// ch_clr clears bits here and in the sender frame. The frame answers the
/// sender's access request with its ready line at once.
///
/// The links to the sender frame are direct calls; the interrupt outputs are
/// the component's ports, driven only while connected. Simulation thread.
class mhuv2_rec_register_handler : public mhuv2_frame_handler
{
public:
    mhuv2_rec_register_handler();
    ~mhuv2_rec_register_handler() override;

    /// The sender frame; set before configure.
    void connect(mhuv2_snd_register_handler* sender);
    void configure(FrameConfig const& config);
    void buildRegisterMap() override;

    // Inputs.
    void onReset(zg::Signal::State state);
    /// The sender's request line.
    void onAccessRequestChanged(zg::Signal::State state);
    /// The sender set `bits` of `channel` (its ch_set write).
    void onChannelSet(std::uint32_t channel, std::uint32_t bits);

    // What the registers' writes do (the value is already stored).
    void onChClrWritten(std::uint32_t value);
    void onMaskSetWritten(std::uint32_t value);
    void onMaskClrWritten(std::uint32_t value);

    void updateCombinedInterrupt();
    void resetFrame();

    bool readyAsserted() const { return readyAsserted_; }

private:
    using IntStRegister = ZimpaNS::RegisterField<INT_ST_t_tmpl_namespace::INT_ST_t_with_accessors>;
    using IntEnRegister = ZimpaNS::RegisterField<INT_EN_t_tmpl_namespace::INT_EN_t_with_accessors>;

    mhuv2_snd_register_handler* sender_ = nullptr;

    MHUBase::RegisterEntry* chSt_[kMaxChannels] = {};
    MHUBase::RegisterEntry* chStMsk_[kMaxChannels] = {};
    MHUBase::RegisterEntry* chClr_[kMaxChannels] = {};
    MHUBase::RegisterEntry* chMskSt_[kMaxChannels] = {};
    MHUBase::RegisterEntry* chMskSet_[kMaxChannels] = {};
    MHUBase::RegisterEntry* chMskClr_[kMaxChannels] = {};
    MHUBase::RegisterEntry* chcomb_[4] = {};
    IntStRegister* intSt_ = nullptr;
    IntEnRegister* intEn_ = nullptr;

    bool readyAsserted_ = false;
    bool requestInactive_ = true;
};

class REC_STAT_CLR_Reg
    : public ZimpaNS::RegisterStoreThenAct<mhuv2_rec_register_handler, CH_CLR_t_tmpl_namespace::CH_CLR_t_with_accessors,
                                           &mhuv2_rec_register_handler::onChClrWritten>
{
public:
    using RegisterStoreThenAct::RegisterStoreThenAct;
};

class REC_MASK_SET_Reg : public ZimpaNS::RegisterStoreThenAct<mhuv2_rec_register_handler,
                                                              CH_MSK_SET_t_tmpl_namespace::CH_MSK_SET_t_with_accessors,
                                                              &mhuv2_rec_register_handler::onMaskSetWritten>
{
public:
    using RegisterStoreThenAct::RegisterStoreThenAct;
};

class REC_MASK_CLR_Reg
    : public ZimpaNS::RegisterStoreThenAct<mhuv2_rec_register_handler,
                                           CH_MSK_CLEAR_t_tmpl_namespace::CH_MSK_CLEAR_t_with_accessors,
                                           &mhuv2_rec_register_handler::onMaskClrWritten>
{
public:
    using RegisterStoreThenAct::RegisterStoreThenAct;
};

}  // namespace MHUv2NS

#endif
