#ifndef TESTS_MODELS_MHU_MHURIG_H
#define TESTS_MODELS_MHU_MHURIG_H

// A message handling unit as a platform holds it: built through its factory
// with the scheduler published, a bus master on each frame's bus port, and
// probes on the interrupt outputs of the first four channels and on both
// combined outputs (the outputs are only driven while connected).

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/Signal.h"
#include "models/mhu/MHUv2ComponentFactory.h"
#include "models/mhu/MessageHandlingUnitV2.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/SignalProbe.h"
#include "tests/support/TestBusMaster.h"
#include "tests/support/TestSimulationContext.h"
#include "tests/support/TraceEventRecorder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mhu_test {

using zg_test::SignalProbe;

enum Frame
{
    Sender,
    Receiver,
};

/// Offsets of the registers the tests use: channel registers are called with
/// their channel (reg::chSt(3)).
namespace reg {
struct ChannelRegister
{
    std::uint64_t offset;
    constexpr std::uint64_t operator()(std::uint32_t channel) const { return 0x20 * channel + offset; }
};
// Sender frame.
constexpr ChannelRegister chSt{0x00};
constexpr ChannelRegister chSet{0x0C};
constexpr ChannelRegister chIntSt{0x10};
constexpr ChannelRegister chIntClr{0x14};
constexpr ChannelRegister chIntEn{0x18};
// Receiver frame (ch_st as in the sender frame).
constexpr ChannelRegister chStMsk{0x04};
constexpr ChannelRegister chClr{0x08};
constexpr ChannelRegister chMskSt{0x10};
constexpr ChannelRegister chMskSet{0x14};
constexpr ChannelRegister chMskClr{0x18};
constexpr std::uint64_t mhuCfg = 0xF80;
constexpr std::uint64_t respCfg = 0xF84;
constexpr std::uint64_t accessRequest = 0xF88;
constexpr std::uint64_t accessReady = 0xF8C;
constexpr std::uint64_t intAccessStat = 0xF90;
constexpr std::uint64_t intAccessClr = 0xF94;
constexpr std::uint64_t intAccessEn = 0xF98;
constexpr std::uint64_t intSt = 0xF90;
constexpr std::uint64_t intClr = 0xF94;
constexpr std::uint64_t intEn = 0xF98;
constexpr std::uint64_t chcombIntSt(std::uint32_t word)
{
    return 0xFA0 + 4 * word;
}
}  // namespace reg

class MhuRig
{
public:
    static constexpr std::uint32_t kProbedChannels = 4;

    explicit MhuRig(zg::Params const& params = zg::Params(), bool connectOutputs = true)
    {
        context.components().registerComponent("scheduler", &scheduler);
        MHUv2ComponentFactory* const factory = MHUv2ComponentFactory::create();
        unit.reset(static_cast<MHUv2NS::MessageHandlingUnitV2*>(factory->instantiate("top:mhu", &context, params)));
        factory->dereference();
        for (Frame frame : {Sender, Receiver})
            buses[frame].connect(unit->getPort(frame == Sender ? "wendra_s_snd" : "wendra_s_rec"));
        if (connectOutputs) {
            for (std::uint32_t k = 0; k < kProbedChannels; ++k) {
                zg::Port::connectToWithResult(&irq[k].port, port("mhu_irq", k));
                zg::Port::connectToWithResult(&sndIrq[k].port, port("mhu_snd_irq", k));
            }
            zg::Port::connectToWithResult(&combined.port, unit->getPort("mhu_combined_irq"));
            zg::Port::connectToWithResult(&sndCombined.port, unit->getPort("snd_combined_irq"));
        }
        trace = std::make_unique<zg_test::TraceEventRecorder>(unit->view().getComponentTrace());
    }
    ~MhuRig()
    {
        trace.reset();
        for (auto& bus : buses)
            bus.release();
        unit.reset();
    }
    MhuRig(MhuRig const&) = delete;
    MhuRig& operator=(MhuRig const&) = delete;

    zg::Port* port(char const* name, std::uint32_t index)
    {
        return unit->getPort(std::string(name) + "[" + std::to_string(index) + "]");
    }

    /// One bus access of 1 << log2Size bytes; the status byte (1 OK, 2 abort).
    std::uint8_t read(Frame frame, std::uint64_t offset, std::uint32_t& value, std::int32_t log2Size = 2)
    {
        value = 0;
        return buses[frame].read(offset, value, log2Size);
    }
    /// The 32-bit value, or 0xDEADDEAD when the read was aborted.
    std::uint32_t read(Frame frame, std::uint64_t offset)
    {
        std::uint32_t value = 0;
        return read(frame, offset, value) == 1 ? value : 0xDEADDEAD;
    }
    std::uint8_t write(Frame frame, std::uint64_t offset, std::uint64_t value, std::int32_t log2Size = 2)
    {
        return buses[frame].write(offset, value, log2Size);
    }
    /// A register's value as the model holds it, whatever its access.
    std::uint32_t peek(Frame frame, std::uint64_t offset)
    {
        MHUBase::register_handler& handler =
            frame == Sender ? static_cast<MHUBase::register_handler&>(unit->sender()) : unit->receiver();
        MHUBase::RegisterEntry* const entry = handler.findEntry(offset);
        return entry != nullptr ? entry->reg->peek() : 0xDEADDEAD;
    }
    /// Grants the sender access (access_request 1).
    void grant() { write(Sender, reg::accessRequest, 1); }

    zg_test::ManualScheduler scheduler;
    zg_test::TestSimulationContext context;
    std::unique_ptr<MHUv2NS::MessageHandlingUnitV2> unit;
    zg_test::TestBusMaster buses[2] = {zg_test::TestBusMaster("top:snd"), zg_test::TestBusMaster("top:rec")};
    SignalProbe irq[kProbedChannels];
    SignalProbe sndIrq[kProbedChannels];
    SignalProbe combined;
    SignalProbe sndCombined;
    std::unique_ptr<zg_test::TraceEventRecorder> trace;
};

inline zg::Params revision(std::uint32_t minor, std::uint32_t channels = 4)
{
    return zg::Params{{"minor_revision", std::to_string(minor)}, {"NUM_CH", std::to_string(channels)}};
}

}  // namespace mhu_test

#endif
