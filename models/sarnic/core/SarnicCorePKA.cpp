/*
 * Turns register writes into work for pka_, the public-key unit. An opcode write runs the whole
 * operation before it returns, so its status can be read at once. Operand words go through the
 * SRAM port one at a time, with separate write and read addresses that advance only when pka_
 * accepts the access.
 */
#include "models/sarnic/core/CryptoMessages.h"
#include "models/sarnic/core/MbedtlsWrapper.h"
#include "models/sarnic/core/SarnicCore.h"

std::unique_ptr<CryptoAlgoInterface> SarnicCore::makeAlgorithms(RunLog const& log)
{
    return std::make_unique<MbedtlsWrapper>(log);
}

void SarnicCore::set_OPCODE(std::uint32_t value)
{
    // With the clock bit clear the write is dropped whole: neither the opcode nor the status
    // register changes.
    if ((MISC_PKA_CLK_ENABLE.getValue() & 1) == 0) {
        if (runLog)
            runLog(true, ns_Sarnic::msg::kPkaClockDisabled);
        return;
    }
    Sarnic_core::set_OPCODE(value);
    std::uint32_t const status = pka_.pka_execute(value >> 27, (value >> 24) & 7, (value >> 18) & 63,
                                                  (value >> 12) & 63, (value >> 6) & 63, value & 63);
    PKA_PKA_STATUS.setValue(status);
}

void SarnicCore::set_N_NP_T0_T1_ADDR(std::uint32_t value)
{
    Sarnic_core::set_N_NP_T0_T1_ADDR(value);
    pka_.setNumbers({value & 31, (value >> 5) & 31, (value >> 10) & 31, (value >> 15) & 31});
}

void SarnicCore::set_PKA_SW_RESET(std::uint32_t)
{
    pka_.softwareReset();
}

void SarnicCore::set_PKA_SRAM_WDATA(std::uint32_t value)
{
    std::uint32_t const address = PKA_PKA_SRAM_ADDR.getValue();
    if (pka_.portWrite(address, value))
        PKA_PKA_SRAM_ADDR.setValue(address + 1);
}

std::uint32_t SarnicCore::get_PKA_SRAM_RDATA()
{
    std::uint32_t const address = PKA_PKA_SRAM_RADDR.getValue();
    std::uint32_t value = 0;
    if (pka_.portRead(address, value))
        PKA_PKA_SRAM_RADDR.setValue(address + 1);
    return value;
}
