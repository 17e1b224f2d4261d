#ifndef BENCH_FRAMEWORK_PV_PVMAPPERFLOOR_H
#define BENCH_FRAMEWORK_PV_PVMAPPERFLOOR_H

// The path every benchmark of bench_PvMapper measures against: a bus
// master's transaction generator reads 4 bytes through an address decoder
// from a memory slave. A benchmark puts its component (a mapper, a logger,
// an exclusive monitor) between the master and the decoder with insert();
// the floor connects the master straight to the decoder. The ratio of the
// two is what the binary reports.

#include "Framework/pv/masters/BusMaster.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/routing/AddressMapControl.h"
#include "Framework/pv/routing/BusDecoder.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

namespace mapper_bench {

class ReadPath
{
public:
    static constexpr std::uint64_t kAddress = 0x10;

    ReadPath()
        : master_("bench:cpu", nullptr), decoder_("bench:bus", nullptr),
          slave_(pv::createBusSlave("bench:ram", nullptr, 0x1000, 3))
    {
        slave_->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
        zg::Port::connectToWithResult(&control_, decoder_.getPort("wendra_m_range"));
        zg::Port::connectToWithResult(control_.mapRange(0, 0xFFF, 0, 0), &slave_->wendra_s);
    }
    ~ReadPath() { delete generator_; }
    ReadPath(ReadPath const&) = delete;
    ReadPath& operator=(ReadPath const&) = delete;

    /// The floor: the master's port straight to the decoder.
    void connectDirect() { connect(decoder_.getPort("wendra_s")); }
    /// The master's port to `input`, `output` to the decoder.
    void insert(zg::Port* input, zg::Port* output)
    {
        zg::Port::connectToWithResult(output, decoder_.getPort("wendra_s"));
        connect(input);
    }

    /// Reads once to build the cached path, then once per iteration.
    void run(benchmark::State& state)
    {
        std::uint32_t data = 0;
        if (!generator_->read(kAddress, 2, &data, false, nullptr))
            state.SkipWithError("the read did not reach the slave");
        for (auto _ : state) {
            generator_->read(kAddress, 2, &data, false, nullptr);
            benchmark::DoNotOptimize(data);
        }
    }

    pv::BusMasterImpl& master() { return master_; }

private:
    void connect(zg::Port* first)
    {
        zg::Port::connectToWithResult(&master_.wendra_m, first);
        generator_ = master_.control.createTransactionGenerator();
    }

    pv::BusMasterImpl master_;
    pv::BusDecoder decoder_;
    pv::AddressMapControl control_;
    std::unique_ptr<pv::BusSlave> slave_;
    pv::TransactionGenerator* generator_ = nullptr;
};

}  // namespace mapper_bench

#endif
