#include "models/counter_module/MemoryMappedCounterModule.h"

#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/ParameterDefaults.h"
#include "models/counter_module/MemoryMappedCounterModuleComponentFactory.h"
#include "models/counter_module/Messages.h"
#include "models/registers/RegisterWindow.h"

namespace counter_module_detail {

namespace msg = MemoryMappedCounterModule_msg;
using trace_source_details::field_row;
using trace_source_details::source_row;

constexpr std::uint64_t kFrameSize = 4096;

constexpr field_row kUnknownFields[] = {
    {msg::kFieldReason, msg::kReasonDescription, RUVO::v1::kFieldString, 0, 64},
};
constexpr source_row kUnknownRow{msg::kUnknownName, msg::kUnknownDescription, kUnknownFields};

pv::Tx_Result accepted()
{
    return pv::Tx_Result(1);
}

pv::Tx_Result aborted()
{
    return pv::Tx_Result(2);
}

/// Byte `index` (0 the most significant) of a 32-bit identification word.
std::uint32_t identificationByte(std::uint32_t word, std::uint32_t index)
{
    return (word >> (24 - 8 * index)) & 0xFF;
}

}  // namespace counter_module_detail

using namespace counter_module_detail;

MemoryMappedCounterModule::traceUnknown_t::traceUnknown_t() : described_trace_source_t(kUnknownRow) {}

MemoryMappedCounterModule::MemoryMappedCounterModule(std::string const& instanceName, zg::SimulationContext* context,
                                                     zg::Params const& params)
    : zg::Component(instanceName, context), wendra_control_s(0), wendra_read_s(0),
      timer_(instanceName + msg::kTimer, context), signalTimer_(instanceName + msg::kSignalTimer, context),
      eventTimer_(instanceName + msg::kEventTimer, context),
      timerRealtime_(instanceName + msg::kTimerRealtime, context),
      signalTimerRealtime_(instanceName + msg::kSignalTimerRealtime, context),
      eventTimerRealtime_(instanceName + msg::kEventTimerRealtime, context)
{
    view_ = std::make_unique<MemoryMappedCounterModuleVOKA>(
        getName(), context != nullptr ? context->getExecutionComponent() : nullptr, *this);
    readParameters(params);
    publishPorts();
    ZimpaNS::attachRegisterWindow<&MemoryMappedCounterModule::controlRead, &MemoryMappedCounterModule::controlWrite>(
        *this, this, wendra_control_s, controlDevice_, makeChildName(msg::kPortControl), context, kFrameSize);
    ZimpaNS::attachRegisterWindow<&MemoryMappedCounterModule::readFrameRead,
                                  &MemoryMappedCounterModule::readFrameWrite>(
        *this, this, wendra_read_s, readDevice_, makeChildName(msg::kPortRead), context, kFrameSize);
    bindBehaviours();
    setupView(params);
    CNTID_ = has_counter_scaling ? 1 : 0;
}

MemoryMappedCounterModule::~MemoryMappedCounterModule()
{
    view_->setCheckpoint(nullptr);
    checkpoint_.reset();
    unregisterVOKAInterface("");
    wendra_control_s.disconnectAll();
    wendra_read_s.disconnectAll();
    controlDevice_.disconnectAll();
    readDevice_.disconnectAll();
}

void MemoryMappedCounterModule::readParameters(zg::Params const& params)
{
    non_arch_start_at_default =
        zg::getBoolParameterOrDefault(params, msg::kParamStartAtDefault, non_arch_start_at_default);
    base_frequency = zg::getIntParameterOrDefault(params, msg::kParamBaseFrequency, base_frequency);
    use_real_time = zg::getBoolParameterOrDefault(params, msg::kParamUseRealTime, use_real_time);
    non_arch_fixed_frequency =
        zg::getIntParameterOrDefault(params, msg::kParamFixedFrequency, non_arch_fixed_frequency);
    cntcidr0123_C = zg::getIntParameterOrDefault(params, msg::kParamCidrControl, cntcidr0123_C);
    cntpidr0123_C = zg::getIntParameterOrDefault(params, msg::kParamPidr0123Control, cntpidr0123_C);
    cntpidr4567_C = zg::getIntParameterOrDefault(params, msg::kParamPidr4567Control, cntpidr4567_C);
    cntcidr0123_R = zg::getIntParameterOrDefault(params, msg::kParamCidrRead, cntcidr0123_R);
    cntpidr0123_R = zg::getIntParameterOrDefault(params, msg::kParamPidr0123Read, cntpidr0123_R);
    cntpidr4567_R = zg::getIntParameterOrDefault(params, msg::kParamPidr4567Read, cntpidr4567_R);
    readonly_is_WI = zg::getBoolParameterOrDefault(params, msg::kParamReadonlyIsWI, readonly_is_WI);
    diagnostics = zg::getIntParameterOrDefault(params, msg::kParamDiagnostics, diagnostics);
    has_counter_scaling = zg::getBoolParameterOrDefault(params, msg::kParamCounterScaling, has_counter_scaling);
}

void MemoryMappedCounterModule::publishPorts()
{
    publishPort(msg::kPortControl, &wendra_control_s);
    publishPort(msg::kPortRead, &wendra_read_s);
    publishPort(msg::kPortClock, &clk_in);
    publishPort(msg::kPortCounter, &cntvalueb);
    publishPort(msg::kPortReset, &counter_reset);
    zg::ClockTimer64* const simulated[3] = {&timer_, &signalTimer_, &eventTimer_};
    RealtimeClockTimer* const realtime[3] = {&timerRealtime_, &signalTimerRealtime_, &eventTimerRealtime_};
    for (int i = 0; i < 3; ++i) {
        zg::Port::connectToWithResult(&clk_in, simulated[i]->getPort("clk_in"));
        zg::Port::connectToWithResult(&simControl_[i], simulated[i]->getPort("timer_control"));
        zg::Port::connectToWithResult(&simCallback_[i], simulated[i]->getPort("timer_callback"));
        zg::Port::connectToWithResult(&realtimeControl_[i], realtime[i]->getPort("timer_control"));
        zg::Port::connectToWithResult(&realtimeCallback_[i], realtime[i]->getPort("timer_callback"));
        zg::Port::connectToWithResult(&realtimeFrequency_[i], realtime[i]->getPort("set_frequency"));
    }
}

void MemoryMappedCounterModule::bindBehaviours()
{
    cntvalueb.getCounterValue.bindMember<&MemoryMappedCounterModule::getCounterValue>(this);
    cntvalueb.requestSignalUpdate.bindMember<&MemoryMappedCounterModule::requestSignalUpdate>(this);
    cntvalueb.requestEventUpdate.bindMember<&MemoryMappedCounterModule::requestEventUpdate>(this);
    counter_reset.setValue.bindMember<&MemoryMappedCounterModule::counterResetChanged>(this);
    for (zg::TimerCallback64Port* callbacks : {simCallback_, realtimeCallback_}) {
        callbacks[0].signal.bindMember<&MemoryMappedCounterModule::counterTimerExpired>(this);
        callbacks[1].signal.bindMember<&MemoryMappedCounterModule::signalTimerExpired>(this);
        callbacks[2].signal.bindMember<&MemoryMappedCounterModule::eventTimerExpired>(this);
    }
    control_ = use_real_time ? realtimeControl_ : simControl_;
    signal_.timer = &control_[1];
    signal_.update = &cntvalueb.signalUpdate;
    event_.timer = &control_[2];
    event_.update = &cntvalueb.eventUpdate;

    zg::ZGControlProtocol& control = getControlPort();
    control.init.bindMember<&MemoryMappedCounterModule::init>(this);
    control.reset.bind(this, [](void* self, int) { static_cast<MemoryMappedCounterModule*>(self)->resetCounter(); });
    control.terminate.bindMember<&MemoryMappedCounterModule::terminate>(this);
}

void MemoryMappedCounterModule::setupView(zg::Params const& params)
{
    std::uint32_t revision = 0;
    registerVOKAInterface("", view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
    zg::TargetInfoEntry const& entry =
        MemoryMappedCounterModuleComponentFactory::TargetInfo::instance().getTargetInfoEntry();
    view_->setupParameters(entry.parameterInfos, entry.parameterCount, params);
    registerDescribedSources(view_->getComponentTrace(), traceUnknown_);
}

void MemoryMappedCounterModule::init()
{
    signal_.inCallback = false;
    event_.inCallback = false;
    savedcountvalue_ = 0;
    lowwatermark_ = 0;
    timerRealtime_.init();
    signalTimerRealtime_.init();
    eventTimerRealtime_.init();
    view_->setCheckpoint(nullptr);
    checkpoint_ = std::make_unique<MemoryMappedCounterModuleCP>(
        view_->ObtainInterface(vexal::Plexon::IFNAME(), 0, nullptr), *this);
    view_->setCheckpoint(checkpoint_.get());
}

void MemoryMappedCounterModule::terminate()
{
    timerRealtime_.terminate();
    signalTimerRealtime_.terminate();
    eventTimerRealtime_.terminate();
    view_->setCheckpoint(nullptr);
    checkpoint_.reset();
}

void MemoryMappedCounterModule::reportUnknown(char const* reason)
{
    traceUnknown_.fire(reason);
}

// Frames.

bool MemoryMappedCounterModule::readIdentification(std::uint32_t offset, std::uint32_t pidr4567, std::uint32_t pidr0123,
                                                   std::uint32_t cidr0123, std::uint32_t& value) const
{
    if (offset < CounterID0 || offset > 0xFFC)
        return false;
    std::uint32_t const index = (offset - CounterID0) / 4;
    std::uint32_t const words[3] = {pidr4567, pidr0123, cidr0123};
    value = identificationByte(words[index / 4], index % 4);
    return true;
}

bool MemoryMappedCounterModule::readRegister32(Frame frame, std::uint32_t offset, std::uint32_t& value)
{
    std::uint64_t wide = 0;
    bool const found = readRegister64(frame, offset, wide);
    value = static_cast<std::uint32_t>(wide);
    return found;
}

bool MemoryMappedCounterModule::readRegister64(Frame frame, std::uint32_t offset, std::uint64_t& value)
{
    value = 0;
    if ((offset & 3) != 0)
        return false;
    std::uint32_t word = 0;
    if (frame == ReadFrame) {
        switch (offset) {
        case 0x000:
            value = counterValue();
            return true;
        case 0x004:
            value = counterValue() >> 32;
            return true;
        default:
            break;
        }
        bool const found = readIdentification(offset, cntpidr4567_R, cntpidr0123_R, cntcidr0123_R, word);
        value = word;
        return found;
    }
    switch (offset) {
    case CNTCR:
        value = CNTCR_;
        return true;
    case CNTSR:
        value = CNTSR_;
        return true;
    case CNTCV_LO:
        value = counterValue();
        return true;
    case CNTCV_HI:
        value = counterValue() >> 32;
        return true;
    case CNTSCR:
        value = CNTSCR_;
        return true;
    case CNTID:
        value = CNTID_;
        return true;
    case CNTFID0:
        value = CNTFID0_;
        return true;
    default:
        break;
    }
    bool const found = readIdentification(offset, cntpidr4567_C, cntpidr0123_C, cntcidr0123_C, word);
    value = word;
    return found;
}

bool MemoryMappedCounterModule::writeControlRegister(std::uint32_t offset, std::uint32_t value)
{
    switch (offset) {
    case CNTCR:
        writeCNTCR(value);
        return true;
    case CNTCV_LO:
        if (counterEnabled_) {
            reportUnknown(msg::kReasonCntcvLo);
            return false;
        }
        lowwatermark_ = 0;
        savedcountvalue_ = (savedcountvalue_ & 0xFFFFFFFF00000000ull) | value;
        return true;
    case CNTCV_HI:
        if (counterEnabled_) {
            reportUnknown(msg::kReasonCntcvHi);
            return false;
        }
        savedcountvalue_ = (savedcountvalue_ & 0xFFFFFFFFull) | (std::uint64_t{value} << 32);
        return true;
    case CNTSCR:
        if (counterEnabled_) {
            reportUnknown(msg::kReasonCntscr);
            return false;
        }
        CNTSCR_ = value;
        return true;
    case CNTFID0:
        writeCNTFID0(value);
        return true;
    default:
        return false;
    }
}

pv::Tx_Result MemoryMappedCounterModule::frameRead(Frame frame, pv::ReadTransaction const& transaction,
                                                   bool alignedOnly)
{
    Sample const sample(*this);
    std::uint32_t const width = transaction.widthLog2 >= 3 ? 8 : 1u << transaction.widthLog2;
    if (alignedOnly && (transaction.address & (width - 1)) != 0)
        return aborted();
    std::uint64_t value = 0;
    readRegister64(frame, static_cast<std::uint32_t>(transaction.address & ~std::uint64_t{3}), value);
    if (width == 8) {
        if (transaction.data != nullptr) {
            for (unsigned i = 0; i < 8; ++i)
                transaction.data[i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return accepted();
    }
    return transaction.setReturnData32(static_cast<std::uint32_t>(value));
}

pv::Tx_Result MemoryMappedCounterModule::controlRead(pv::ReadTransaction transaction)
{
    return frameRead(ControlFrame, transaction, true);
}

pv::Tx_Result MemoryMappedCounterModule::readFrameRead(pv::ReadTransaction transaction)
{
    return frameRead(ReadFrame, transaction, false);
}

pv::Tx_Result MemoryMappedCounterModule::controlWrite(pv::WriteTransaction transaction)
{
    Sample const sample(*this);
    if (transaction.widthLog2 == 3) {
        if (transaction.address != CNTCV_LO)
            return aborted();
        if (counterEnabled_) {
            reportUnknown(msg::kReasonCntcv);
            return accepted();
        }
        std::uint64_t data = 0;
        if (transaction.data != nullptr) {
            for (unsigned i = 0; i < 8; ++i)
                data |= std::uint64_t{transaction.data[i]} << (8 * i);
        }
        savedcountvalue_ = data;
        lowwatermark_ = 0;
        return accepted();
    }
    if (!ZimpaNS::isAlignedWord(transaction.widthLog2, transaction.address))
        return aborted();
    writeControlRegister(static_cast<std::uint32_t>(transaction.address), ZimpaNS::writtenWord(transaction));
    return accepted();
}

pv::Tx_Result MemoryMappedCounterModule::readFrameWrite(pv::WriteTransaction)
{
    return readonly_is_WI ? accepted() : aborted();
}
