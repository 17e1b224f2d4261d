#include "models/mhu/MessageHandlingUnitV2.h"

#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/ParameterDefaults.h"
#include "models/mhu/MHUv2ComponentFactory.h"
#include "models/mhu/Messages.h"

namespace MHUv2NS {

namespace mhu_component_detail {

constexpr std::uint32_t kFrameSize = 0x10000;

/// The declared default of the parameter at `index` of the type's entry.
std::uint32_t declaredDefault(std::uint32_t index)
{
    return static_cast<std::uint32_t>(
        MHUv2ComponentFactory::TargetInfo::instance().getParameterInfos()[index].defaultValue);
}

}  // namespace mhu_component_detail

using namespace mhu_component_detail;

MessageHandlingUnitV2::MessageHandlingUnitV2(std::string const& instanceName, zg::SimulationContext* context,
                                             zg::Params const& params)
    : zg::ComponentWithSchedulerAccess(instanceName, context), senderInterface_(&sender_),
      receiverInterface_(&receiver_), busSnd_(0), busRec_(0)
{
    FrameConfig const config = readConfig(params);
    publishPorts();
    setupDebugView(context);
    senderInterface_.connectBus(context, kFrameSize);
    receiverInterface_.connectBus(context, kFrameSize);
    sender_.connect(&receiver_);
    sender_.attachOutputs(sndIrq_, &sndCombinedIrq_);
    receiver_.connect(&sender_);
    receiver_.attachOutputs(irq_, &combinedIrq_);
    sender_.configure(config);
    receiver_.configure(config);
    sender_.addDebugRegisters(*view_);
    receiver_.addDebugRegisters(*view_);
    connectFrames();
}

MessageHandlingUnitV2::~MessageHandlingUnitV2()
{
    unregisterVOKAInterface("");
    view_.reset();
}

FrameConfig MessageHandlingUnitV2::readConfig(zg::Params const& params)
{
    FrameConfig config;
    config.channels = zg::getIntParameterOrDefault(params, msg::kParamNumCh, declaredDefault(0));
    config.minorRevision = zg::getIntParameterOrDefault(params, msg::kParamMinorRevision, declaredDefault(1));
    config.productId = zg::getIntParameterOrDefault(params, msg::kParamProductId, declaredDefault(2));
    if (config.channels > kMaxChannels) {
        printMessage(kSeverityWarning, msg::kNumChClamped, getHierarchicalName().c_str(), config.channels, kMaxChannels,
                     kMaxChannels);
        config.channels = kMaxChannels;
    }
    return config;
}

void MessageHandlingUnitV2::publishPorts()
{
    publishPort(msg::kPortResetSnd, &resetSnd_);
    publishPort(msg::kPortBusSnd, &busSnd_);
    publishPort(msg::kPortIntAccessR2nr, &intAccessR2nr_);
    publishPort(msg::kPortIntAccessNr2r, &intAccessNr2r_);
    publishPort(msg::kPortBusRec, &busRec_);
    publishPort(msg::kPortResetRec, &resetRec_);
    publishPort(msg::kPortWakeRequest, &wakeRequest_);
    publishPort(msg::kPortCombinedIrq, &combinedIrq_);
    publishPort(msg::kPortSndCombinedIrq, &sndCombinedIrq_);
    publishPort(msg::kPortPowerChannel, &powerChannel_);
    zg::publishPortArray(this, msg::kPortIrq, irq_, kMaxChannels);
    zg::publishPortArray(this, msg::kPortSndIrq, sndIrq_, kMaxChannels);
}

void MessageHandlingUnitV2::setupDebugView(zg::SimulationContext* context)
{
    view_ = std::make_unique<MHUv2VOKA>(getName(), context != nullptr ? context->getExecutionComponent() : nullptr);
    std::uint32_t revision = 0;
    registerVOKAInterface("", view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
    zg::ComponentTrace& trace = view_->getComponentTrace();
    senderInterface_.registerTraceSources(trace);
    receiverInterface_.registerTraceSources(trace);
    senderInterface_.prefixTraceSourceNames(msg::kSenderPrefix);
    receiverInterface_.prefixTraceSourceNames(msg::kReceiverPrefix);
    zg::ZGControlProtocol& control = getControlPort();
    control.init.bind(this, [](void*) {});
    control.reset.bind(this, [](void*, int) {});
    control.terminate.bind(this, [](void*) {});
}

void MessageHandlingUnitV2::connectFrames()
{
    zg::Port::connectToWithResult(&busSnd_, &senderInterface_.wendra_s);
    resetSnd_.setValue.bindMember<&mhuv2_snd_register_handler::onReset>(&sender_);
    zg::Port::connectToWithResult(&busRec_, &receiverInterface_.wendra_s);
    resetRec_.setValue.bindMember<&mhuv2_rec_register_handler::onReset>(&receiver_);
}

}  // namespace MHUv2NS
