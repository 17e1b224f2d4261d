#ifndef MODELS_MHU_MHUV2_SND_REGISTER_HANDLER_H
#define MODELS_MHU_MHUV2_SND_REGISTER_HANDLER_H

#include "Framework/zg/ports/Signal.h"
#include "models/mhu/MHUv2Registers.h"
#include "models/mhu/mhuv2_frame_handler.h"
#include "models/registers/RegisterField.h"
#include "models/registers/RegisterStoreThenAct.h"

#include <cstdint>

namespace MHUv2NS {

class mhuv2_rec_register_handler;

/// The sender frame: up to 124 channels of doorbell bits (ch_st, ch_set and
/// in revision 2.1 the channel interrupt registers), the access handshake
/// (access_request, access_ready, resp_cfg) and the access interrupts.
/// Doorbell bits set here reach the receiver frame's channel; bits cleared
/// there are cleared here and, in revision 2.1, raise this frame's channel
/// interrupt.
///
/// The links to the receiver frame (request, ready, set and clear values of
/// each channel) are direct calls; the interrupt outputs are the component's
/// ports, driven only while connected. Simulation thread.
class mhuv2_snd_register_handler : public mhuv2_frame_handler
{
public:
    mhuv2_snd_register_handler();
    ~mhuv2_snd_register_handler() override;

    /// The receiver frame; set before configure.
    void connect(mhuv2_rec_register_handler* receiver);
    /// Builds the register map for `config`; once.
    void configure(FrameConfig const& config);
    void buildRegisterMap() override;

    // Inputs.
    void onReset(zg::Signal::State state);
    /// The receiver's ready line.
    void onReadyChanged(zg::Signal::State state);
    /// The receiver cleared `bits` of `channel`.
    void onChannelCleared(std::uint32_t channel, std::uint32_t bits);

    // What the registers' writes do (the value is already stored).
    void onChSetWritten(std::uint32_t value);
    void onChIntClrWritten(std::uint32_t value);
    void onAccessRequestWritten(std::uint32_t value);
    void onRespCfgWritten(std::uint32_t value);
    void onIntAccessClrWritten(std::uint32_t value);

    void updateAccessState();
    void updateCombinedInterrupt();

    bool nr2rPending() const { return nr2r_; }
    bool r2nrPending() const { return r2nr_; }

private:
    using AccessRequestRegister =
        ZimpaNS::RegisterField<ACCESS_REQUEST_t_tmpl_namespace::ACCESS_REQUEST_t_with_accessors>;
    using AccessReadyRegister = ZimpaNS::RegisterField<ACCESS_READY_t_tmpl_namespace::ACCESS_READY_t_with_accessors>;
    using IntAccessStatRegister =
        ZimpaNS::RegisterField<INT_ACCESS_STAT_t_tmpl_namespace::INT_ACCESS_STAT_t_with_accessors>;
    using IntAccessEnRegister = ZimpaNS::RegisterField<INT_ACCESS_EN_t_tmpl_namespace::INT_ACCESS_EN_t_with_accessors>;

    mhuv2_rec_register_handler* receiver_ = nullptr;

    MHUBase::RegisterEntry* chSt_[kMaxChannels] = {};
    MHUBase::RegisterEntry* chSet_[kMaxChannels] = {};
    MHUBase::RegisterEntry* chIntSt_[kMaxChannels] = {};
    MHUBase::RegisterEntry* chIntClr_[kMaxChannels] = {};
    MHUBase::RegisterEntry* chIntEn_[kMaxChannels] = {};
    MHUBase::RegisterEntry* chcomb_[4] = {};
    ZimpaNS::RegisterBase* respCfg_ = nullptr;
    AccessRequestRegister* accessRequest_ = nullptr;
    AccessReadyRegister* accessReady_ = nullptr;
    IntAccessStatRegister* intAccessStat_ = nullptr;
    IntAccessEnRegister* intAccessEn_ = nullptr;

    bool nr2r_ = false;
    bool r2nr_ = false;
};

class SND_STAT_SET_Reg
    : public ZimpaNS::RegisterStoreThenAct<mhuv2_snd_register_handler, CH_SET_t_tmpl_namespace::CH_SET_t_with_accessors,
                                           &mhuv2_snd_register_handler::onChSetWritten>
{
public:
    using RegisterStoreThenAct::RegisterStoreThenAct;
};

class CH_INT_CLR_Reg : public ZimpaNS::RegisterStoreThenAct<mhuv2_snd_register_handler,
                                                            CH_INT_CLR_t_tmpl_namespace::CH_INT_CLR_t_with_accessors,
                                                            &mhuv2_snd_register_handler::onChIntClrWritten>
{
public:
    using RegisterStoreThenAct::RegisterStoreThenAct;
};

class ACCESS_REQUEST_Reg
    : public ZimpaNS::RegisterStoreThenAct<mhuv2_snd_register_handler,
                                           ACCESS_REQUEST_t_tmpl_namespace::ACCESS_REQUEST_t_with_accessors,
                                           &mhuv2_snd_register_handler::onAccessRequestWritten>
{
public:
    using RegisterStoreThenAct::RegisterStoreThenAct;
};

class RESP_CFG_Reg : public ZimpaNS::RegisterStoreThenAct<mhuv2_snd_register_handler,
                                                          RESP_CFG_t_tmpl_namespace::RESP_CFG_t_with_accessors,
                                                          &mhuv2_snd_register_handler::onRespCfgWritten>
{
public:
    using RegisterStoreThenAct::RegisterStoreThenAct;
};

class INT_ACCESS_CLR_Reg
    : public ZimpaNS::RegisterStoreThenAct<mhuv2_snd_register_handler,
                                           INT_ACCESS_CLR_t_tmpl_namespace::INT_ACCESS_CLR_t_with_accessors,
                                           &mhuv2_snd_register_handler::onIntAccessClrWritten>
{
public:
    using RegisterStoreThenAct::RegisterStoreThenAct;
};

}  // namespace MHUv2NS

#endif
