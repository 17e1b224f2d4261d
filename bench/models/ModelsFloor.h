#ifndef BENCH_MODELS_MODELSFLOOR_H
#define BENCH_MODELS_MODELSFLOOR_H

// What every benchmark of bench_Models measures against: a bus master's
// transaction generator reads 4 bytes from a memory slave (memory mode, no
// direct pointers asked for). A model's benchmark reads through the model
// instead, with the same master; the ratio of the two is what the binary
// reports. Also a simulation context with a scheduler, which the models look
// up when they are built.

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/TestSimulationContext.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <string>

namespace models_bench {

/// A context whose component registry publishes a scheduler.
struct Context
{
    Context() { context.components().registerComponent("scheduler", &scheduler); }
    zg_test::ManualScheduler scheduler;
    zg_test::TestSimulationContext context;
};

/// A bus master with one generator; its port goes wherever the benchmark
/// connects it.
class Master
{
public:
    explicit Master(char const* name = "bench:cpu") : master_(std::make_unique<pv::BusMasterImpl>(name, nullptr)) {}
    ~Master() { master_.reset(); }
    Master(Master const&) = delete;
    Master& operator=(Master const&) = delete;

    void connect(zg::Port* target)
    {
        zg::Port::connectToWithResult(&master_->wendra_m, target);
        generator_ = master_->control.createTransactionGenerator();
    }
    pv::TransactionGenerator& generator() { return *generator_; }

    /// Reads once (which builds the cached path), then once per iteration.
    void run(benchmark::State& state, std::uint64_t address)
    {
        std::uint32_t data = 0;
        if (!generator_->read(address, 2, &data, false, nullptr))
            state.SkipWithError("the first read failed");
        for (auto _ : state) {
            generator_->read(address, 2, &data, false, nullptr);
            benchmark::DoNotOptimize(data);
        }
    }

private:
    std::unique_ptr<pv::BusMasterImpl> master_;
    pv::TransactionGenerator* generator_ = nullptr;
};

/// A memory slave of `size` bytes in memory mode.
inline std::unique_ptr<pv::BusSlave> makeMemory(std::string const& name, std::uint64_t size)
{
    std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave(name, nullptr, size, 3));
    slave->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    return slave;
}

}  // namespace models_bench

#endif
