/*
 * Builds the accelerator core and ties its register objects to the public-key engine. The
 * constructor lists the memory-map and length registers in number order in two vectors that the
 * engine refers to. A register reset runs the base pass and then applies the configured OTP
 * address width.
 */
#include "models/sarnic/core/SarnicCore.h"

#include <iterator>

std::unique_ptr<SarnicCore> SarnicCore::create()
{
    return std::make_unique<SarnicCore>();
}

// pka_ is bound to the vectors while they are still empty; the body fills them with non-owning
// pointers to this object's own registers.
SarnicCore::SarnicCore() : pka_(pkaMemoryMap_, pkaLengths_, runLog, runLogArmed)
{
    ns_Sarnic::IRegister* const memoryMap[] = {
        &PKA_MEMORY_MAP0,  &PKA_MEMORY_MAP1,  &PKA_MEMORY_MAP2,  &PKA_MEMORY_MAP3,  &PKA_MEMORY_MAP4,
        &PKA_MEMORY_MAP5,  &PKA_MEMORY_MAP6,  &PKA_MEMORY_MAP7,  &PKA_MEMORY_MAP8,  &PKA_MEMORY_MAP9,
        &PKA_MEMORY_MAP10, &PKA_MEMORY_MAP11, &PKA_MEMORY_MAP12, &PKA_MEMORY_MAP13, &PKA_MEMORY_MAP14,
        &PKA_MEMORY_MAP15, &PKA_MEMORY_MAP16, &PKA_MEMORY_MAP17, &PKA_MEMORY_MAP18, &PKA_MEMORY_MAP19,
        &PKA_MEMORY_MAP20, &PKA_MEMORY_MAP21, &PKA_MEMORY_MAP22, &PKA_MEMORY_MAP23, &PKA_MEMORY_MAP24,
        &PKA_MEMORY_MAP25, &PKA_MEMORY_MAP26, &PKA_MEMORY_MAP27, &PKA_MEMORY_MAP28, &PKA_MEMORY_MAP29,
        &PKA_MEMORY_MAP30, &PKA_MEMORY_MAP31,
    };
    ns_Sarnic::IRegister* const lengths[] = {
        &PKA_PKA_L0, &PKA_PKA_L1, &PKA_PKA_L2, &PKA_PKA_L3, &PKA_PKA_L4, &PKA_PKA_L5, &PKA_PKA_L6, &PKA_PKA_L7,
    };
    pkaMemoryMap_.assign(std::begin(memoryMap), std::end(memoryMap));
    pkaLengths_.assign(std::begin(lengths), std::end(lengths));
}

SarnicCore::~SarnicCore() = default;

void SarnicCore::resetRegisters()
{
    Sarnic_core::resetRegisters();
    // Comes after the base pass, so that the configured width is the value that remains.
    NVM_OTP_ADDR_WIDTH_DEF.setValue(configuration().OTP_ADDR_WIDTH_DEF);
}

bool SarnicCore::onCodeWrite(std::uint64_t, std::uint8_t const*, std::uint32_t, bool, bool, bool)
{
    return false;
}
