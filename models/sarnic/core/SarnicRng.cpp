// The random number generator: the C library's process-wide generator
// stands in for the entropy source, seeded once per core, so that a fixed
// RNG_SEED reproduces a run. Deterministic: no source of real keys.

#include "models/sarnic/core/SarnicCore.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

/// RNG_ISR and RNG_IMR bits.
constexpr std::uint32_t kEhrValid = 0x1;
constexpr std::uint32_t kRngDmaDone = 0x20;
constexpr std::uint32_t kRngInterrupts = 0x3F;
/// HOST_RGF_IRR's RNG_INT.
constexpr std::uint32_t kRngInt = 1u << 10;
/// RNG_DMA_STATUS's NUM_OF_SAMPLES field.
constexpr std::uint32_t kSamplesShift = 3;
constexpr std::uint32_t kSamplesField = 0xFFu << kSamplesShift;

std::uint32_t draw()
{
    // The C library generator on purpose: a seed reproduces a run.
    return static_cast<std::uint32_t>(std::rand());
}

}  // namespace

void SarnicCore::seedRandom()
{
    std::uint32_t const seed = configuration().RNG_SEED;
    std::srand(seed != 0 ? seed : static_cast<unsigned>(std::time(nullptr)));
}

void SarnicCore::updateRngIrq()
{
    bool const pending = (RNG_RNG_ISR.getValue() & ~RNG_RNG_IMR.getValue()) != 0;
    std::uint32_t const requests = HOST_RGF_HOST_RGF_IRR.getValue() & ~kRngInt;
    HOST_RGF_HOST_RGF_IRR.setValue(requests | (pending ? kRngInt : 0));
    updateIrq();
}

void SarnicCore::rngSample()
{
    if ((RNG_RND_SOURCE_ENABLE.getValue() & 1) == 0)
        return;
    ns_Sarnic::IRegister* const samples[] = {&RNG_EHR_DATA_0, &RNG_EHR_DATA_1, &RNG_EHR_DATA_2,
                                             &RNG_EHR_DATA_3, &RNG_EHR_DATA_4, &RNG_EHR_DATA_5};
    for (ns_Sarnic::IRegister* sample : samples)
        sample->setValue(draw());
    RNG_TRNG_VALID.setValue(RNG_TRNG_VALID.getValue() | kEhrValid);
    RNG_RNG_ISR.setValue(RNG_RNG_ISR.getValue() | kEhrValid);
    updateRngIrq();
}

void SarnicCore::set_RNG_IMR(std::uint32_t value)
{
    Sarnic_core::set_RNG_IMR(value);
    updateRngIrq();
}

void SarnicCore::set_RNG_ICR(std::uint32_t value)
{
    RNG_RNG_IMR.setValue(RNG_RNG_IMR.getValue() & ~kRngInterrupts);
    RNG_RNG_ISR.setValue(RNG_RNG_ISR.getValue() & ~value);
    updateRngIrq();
}

std::uint32_t SarnicCore::get_EHR_DATA_5()
{
    std::uint32_t const value = Sarnic_core::get_EHR_DATA_5();
    rngSample();
    return value;
}

void SarnicCore::set_RND_SOURCE_ENABLE(std::uint32_t value)
{
    Sarnic_core::set_RND_SOURCE_ENABLE(value);
    rngSample();
}

void SarnicCore::set_TRNG_DEBUG_CONTROL(std::uint32_t value)
{
    if (!fatalError_)
        Sarnic_core::set_TRNG_DEBUG_CONTROL(value);
}

void SarnicCore::set_RNG_SW_RESET(std::uint32_t)
{
    RNG_TRNG_VALID.setValue(RNG_TRNG_VALID.getValue() & ~kEhrValid);
    RNG_RNG_IMR.setValue(0);
    RNG_RNG_ISR.setValue(0);
    RNG_RNG_DMA_STATUS.setValue(0);
    updateRngIrq();
}

void SarnicCore::set_RNG_DMA_ENABLE(std::uint32_t)
{
    std::uint32_t const count = RNG_RNG_DMA_SAMPLES_NUM.getValue() & 0xFF;
    std::uint32_t const base = RNG_RNG_DMA_SRAM_ADDR.getValue() & 0x7FF;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Every word draws its value; one not wholly inside the SRAM is
        // dropped.
        std::uint32_t const word = draw();
        std::uint32_t const at = base + 4 * i;
        if (at + sizeof word <= kSramBytes)
            std::memcpy(sram_ + at, &word, sizeof word);
    }
    RNG_RNG_DMA_STATUS.setValue((RNG_RNG_DMA_STATUS.getValue() & ~kSamplesField) | count << kSamplesShift);
    RNG_RNG_ISR.setValue(RNG_RNG_ISR.getValue() | kRngDmaDone);
    updateRngIrq();
}
