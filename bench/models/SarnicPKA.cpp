// Modular exponentiation on the crypto accelerator's public-key accelerator,
// one command written to the core's OPCODE register over operands already in
// the PKA SRAM, read against mbedtls_mpi_exp_mod on the same operands
// (goal: at least 0.8 of its speed). Arguments: the size in bits.

#include "models/sarnic/core/SarnicCore.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <mbedtls/bignum.h>
#include <memory>
#include <random>

namespace models_bench {

namespace {

constexpr std::uint32_t kPkaOpcode = 0x080;
constexpr std::uint32_t kPkaL0 = 0x090;
constexpr std::uint32_t kPkaClock = 0x81C;
constexpr std::uint32_t kPkaModExp = 19;
// Windows of N (R0), the base (R1), the exponent (R2) and the result (R3):
// 4096 bits plus a limb fit in 130 words.
constexpr std::uint32_t kPkaWindow[] = {0, 256, 512, 768};

/// A core with N, base and exponent of `bits` bits in the SRAM: N odd with
/// its top bit set, base below N, exponent of full size.
class ModExpRig
{
public:
    explicit ModExpRig(std::uint32_t bits)
    {
        core_->writeRegister(kPkaClock, 1);
        for (std::uint32_t r = 0; r < 4; ++r)
            core_->writeRegister(4 * r, kPkaWindow[r]);
        core_->writeRegister(kPkaL0, bits);
        std::mt19937 random(bits);
        std::uint32_t* const sram = core_->pka().sram();
        std::uint32_t const words = bits / 32;
        for (std::uint32_t r = 0; r < 3; ++r)
            for (std::uint32_t i = 0; i < words; ++i)
                sram[kPkaWindow[r] + i] = random();
        sram[kPkaWindow[0]] |= 1;
        sram[kPkaWindow[0] + words - 1] |= 0x80000000u;
        sram[kPkaWindow[1] + words - 1] &= 0x7FFFFFFFu;
        sram[kPkaWindow[2] + words - 1] |= 0x80000000u;
    }

    void run() { core_->writeRegister(kPkaOpcode, kPkaModExp << 27 | 1 << 18 | 2 << 12 | 3 << 6); }
    std::uint32_t status() { return core_->readRegister(0x088); }
    /// The library's bignum over the window of `r` (limbs limbs), aliasing
    /// the SRAM as the accelerator's commands do.
    mbedtls_mpi window(std::uint32_t r, std::size_t limbs)
    {
        mbedtls_mpi view;
        mbedtls_mpi_init(&view);
        view.s = 1;
        view.n = limbs;
        view.p = reinterpret_cast<mbedtls_mpi_uint*>(core_->pka().sram() + kPkaWindow[r]);
        return view;
    }

private:
    std::unique_ptr<SarnicCore> core_ = SarnicCore::create();
};

void BM_PkaModExp(benchmark::State& state)
{
    auto const bits = static_cast<std::uint32_t>(state.range(0));
    ModExpRig rig(bits);
    for (auto _ : state)
        rig.run();
    if (rig.status() != kPkaModExp << 16)
        state.SkipWithError("the command failed");
}

void BM_MbedtlsExpModFloor(benchmark::State& state)
{
    auto const bits = static_cast<std::uint32_t>(state.range(0));
    ModExpRig rig(bits);
    std::size_t const limbs = bits / 64;
    mbedtls_mpi const n = rig.window(0, limbs);
    mbedtls_mpi const a = rig.window(1, limbs + 1);
    mbedtls_mpi const e = rig.window(2, limbs + 1);
    mbedtls_mpi x;
    mbedtls_mpi_init(&x);
    for (auto _ : state) {
        if (mbedtls_mpi_exp_mod(&x, &a, &e, &n, nullptr) != 0)
            state.SkipWithError("mbedtls_mpi_exp_mod failed");
        benchmark::DoNotOptimize(x.p);
    }
    mbedtls_mpi_free(&x);
}

}  // namespace

BENCHMARK(BM_MbedtlsExpModFloor)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PkaModExp)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace models_bench
