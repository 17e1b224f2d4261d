// A 4-byte write and read of a crypto accelerator register (CC_CTL_CONTEXT_ID)
// from a bus master through an address decoder, read against the same write
// and read of a memory slave behind the same decoder (goal: at most 3 times):
//   0 idle: no trace source has a consumer;
//   1 traced: one consumer of RegisterWrite, so each write builds its event
//     and the register's text.

#include "Framework/pv/routing/AddressMapControl.h"
#include "Framework/pv/routing/BusDecoder.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/parameters/Params.h"
#include "models/sarnic/Sarnic.h"
#include "models/sarnic/SarnicComponentFactory.h"

#include "ModelsFloor.h"

namespace models_bench {

namespace {

constexpr std::uint64_t kMemoryBase = 0x10000;
constexpr std::uint64_t kSarnicBase = 0x50000000;
constexpr std::uint64_t kContextId = 0x930;

/// A decoder with a memory slave and a crypto accelerator's register port
/// behind it, and a master in front.
class DecodedPath
{
public:
    DecodedPath() : memory_(makeMemory("bench:ram", 0x10000))
    {
        SarnicComponentFactory* const factory = SarnicComponentFactory::create();
        unit_.reset(static_cast<ns_Sarnic::Sarnic*>(factory->instantiate("bench:cc", &context_.context, zg::Params())));
        factory->dereference();
        unit_->getControlPort().init();
        zg::Port::connectToWithResult(&control_, decoder_.getPort("wendra_m_range"));
        zg::Port::connectToWithResult(control_.mapRange(kMemoryBase, kMemoryBase + 0xFFFF, 0, 0xFFFF),
                                      &memory_->wendra_s);
        zg::Port::connectToWithResult(control_.mapRange(kSarnicBase, kSarnicBase + 0x3FFF, 0, 0x3FFF),
                                      unit_->getPort("wendra_s"));
        master_.connect(decoder_.getPort("wendra_s"));
        // The register port's filter refuses what is not secure and
        // privileged.
        master_.generator().setNonSecure(false);
        master_.generator().setPrivileged(true);
    }
    ~DecodedPath()
    {
        if (eventClass_ != nullptr)
            eventClass_->UnregisterCallback(&DecodedPath::consume, this);
        unit_.reset();
    }
    DecodedPath(DecodedPath const&) = delete;
    DecodedPath& operator=(DecodedPath const&) = delete;

    /// One consumer of RegisterWrite over all its fields.
    void consumeRegisterWrites()
    {
        RUVO::v1::TraceSource* const source = unit_->view().getComponentTrace().GetTraceSource("RegisterWrite");
        eventClass_ = source->CreateEventClass((1u << source->GetNumFields()) - 1);
        eventClass_->RegisterCallback(&DecodedPath::consume, this);
    }

    /// Writes and reads once (building the cached paths), then once per
    /// iteration.
    void run(benchmark::State& state, std::uint64_t address)
    {
        pv::TransactionGenerator& generator = master_.generator();
        std::uint32_t data = 0x5A;
        if (!generator.write(address, 2, &data, false, nullptr) || !generator.read(address, 2, &data, false, nullptr))
            state.SkipWithError("the first access failed");
        for (auto _ : state) {
            generator.write(address, 2, &data, false, nullptr);
            generator.read(address, 2, &data, false, nullptr);
            benchmark::DoNotOptimize(data);
        }
        state.counters["events"] = static_cast<double>(events_);
    }

private:
    static void consume(void* self, RUVO::v1::EventClass*, void const*) { ++static_cast<DecodedPath*>(self)->events_; }

    Context context_;
    pv::BusDecoder decoder_{"bench:bus", nullptr};
    pv::AddressMapControl control_;
    std::unique_ptr<pv::BusSlave> memory_;
    std::unique_ptr<ns_Sarnic::Sarnic> unit_;
    Master master_;
    RUVO::v1::EventClass* eventClass_ = nullptr;
    std::uint64_t events_ = 0;
};

}  // namespace

void BM_DecodedMemoryWriteRead4Bytes(benchmark::State& state)
{
    DecodedPath path;
    path.run(state, kMemoryBase + 0x10);
}
BENCHMARK(BM_DecodedMemoryWriteRead4Bytes);

void BM_SarnicRegisterWriteRead4Bytes(benchmark::State& state)
{
    DecodedPath path;
    if (state.range(0) == 1)
        path.consumeRegisterWrites();
    path.run(state, kSarnicBase + kContextId);
}
BENCHMARK(BM_SarnicRegisterWriteRead4Bytes)->Arg(0)->Arg(1);

}  // namespace models_bench
