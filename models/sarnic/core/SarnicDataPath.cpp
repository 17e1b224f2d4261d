// The symmetric data path: the DIN FIFO and the two DIN transfers, the
// engine selection, the DOUT destination, the completion interrupts with the
// irq and idle outputs, and the host SRAM window.

#include "models/sarnic/core/SarnicCore.h"

#include <algorithm>
#include <cstring>

namespace {

// HOST_RGF_IRR bits.
constexpr std::uint32_t kSramToDin = 4;
constexpr std::uint32_t kDoutToSram = 5;
constexpr std::uint32_t kMemToDin = 6;
constexpr std::uint32_t kDoutToMem = 7;
constexpr std::uint32_t kSymDmaCompleted = 11;

// doutMode values.
constexpr std::uint32_t kDoutNone = 0;
constexpr std::uint32_t kDoutMemory = 2;
constexpr std::uint32_t kDoutSram = 3;

/// The BYTES_NUM field of an LLI length word.
constexpr std::uint32_t kLliBytesMask = 0x3FFFFFFF;
/// What DIN_BUFFER and READ_ALIGN_LAST read.
constexpr std::uint32_t kFifoReadValue = 0x8770;
/// The host SRAM window's address bits.
constexpr std::uint32_t kSramAddressMask = 0x7FFF;

/// Whether `length` bytes at `offset` lie inside the host SRAM (no
/// wrap-around).
bool insideSram(std::uint32_t offset, std::uint32_t length)
{
    return std::uint64_t{offset} + length <= SarnicCore::kSramBytes;
}

}  // namespace

void SarnicCore::log(char const* message)
{
    if (runLog)
        runLog(true, message);
}

void SarnicCore::raiseInterrupt(std::uint32_t bit)
{
    HOST_RGF_HOST_RGF_IRR.setValue(HOST_RGF_HOST_RGF_IRR.getValue() | (1u << bit));
}

void SarnicCore::updateIrq()
{
    bool const level = (HOST_RGF_HOST_RGF_IRR.getValue() & ~HOST_RGF_HOST_RGF_IMR.getValue()) != 0;
    if (level == irqLevel_)
        return;
    irqLevel_ = level;
    if (irqOutput)
        irqOutput(level);
}

void SarnicCore::updateIdle()
{
    bool const idle =
        DIN_DIN_MEM_DMA_BUSY.getValue() == 0 && DIN_DIN_SRAM_DMA_BUSY.getValue() == 0 && doutRemaining_ == 0;
    if (idle) {
        raiseInterrupt(kSymDmaCompleted);
        updateIrq();
    }
    if (idleOutput)
        idleOutput(idle);
}

int SarnicCore::runEngines(std::uint8_t* data, std::uint32_t& length)
{
    // The hash works on a copy of the length, so that only the cipher's
    // decides whether output is left.
    std::uint32_t copy = length;
    switch (CC_CTL_CRYPTO_CTL.getValue() & 0x1F) {
    case 0:
        writeDout(data, length);
        break;
    case 1:
        aesEngine(data, length);
        break;
    case 3:
        hashEngine(data, copy);
        aesEngine(data, length);
        break;
    case 7:
        hashEngine(data, length);
        break;
    case 10:
        aesEngine(data, length);
        hashEngine(data, copy);
        break;
    case 16:
        chachaEngine(data, length);
        break;
    default:
        return kPlaced;
    }
    return length != 0 ? kUnplaced : kPlaced;
}

std::uint32_t SarnicCore::dmaChunkLimit() const
{
    return (CC_CTL_CRYPTO_CTL.getValue() & 0x1F) == 0 ? doutRemaining_ : ~std::uint32_t{0};
}

int SarnicCore::writeDout(std::uint8_t const* data, std::uint32_t& length)
{
    if (doutMode_ == kDoutSram || doutMode_ == kDoutMemory) {
        std::uint32_t const n = std::min(doutRemaining_, length);
        if (doutMode_ == kDoutSram) {
            if (insideSram(doutAddress_, n))
                std::memmove(sram_ + doutAddress_, data, n);
            else
                log("DOUT Failed to write SRAM, end address is outside SRAM size");
        } else if (dmaAccess) {
            // The bus's answer is not looked at: the output counts as placed.
            dmaAccess(false, doutAddress_, const_cast<std::uint8_t*>(data), n);
        }
        doutAddress_ += n;
        doutRemaining_ -= n;
        length -= n;
        outFifo_.count = 0;
    } else {
        log("DOUT should be configured");
    }
    if (length != 0)
        return kUnplaced;
    if (doutMode_ == kDoutNone)
        return kPlaced;
    raiseInterrupt(doutMode_ == kDoutMemory ? kDoutToMem : kDoutToSram);
    updateIdle();
    updateIrq();
    return kPlaced;
}

void SarnicCore::dinTransfer(bool fromMemory, std::uint32_t length)
{
    ns_Sarnic::IRegister& busy =
        fromMemory ? static_cast<ns_Sarnic::IRegister&>(DIN_DIN_MEM_DMA_BUSY) : DIN_DIN_SRAM_DMA_BUSY;
    busy.setValue(1);
    std::uint32_t done = 0;
    while (done < length) {
        std::uint32_t chunk = std::min(length - done, dmaChunkLimit());
        if (chunk == 0) {
            // Bypass mode with DOUT exhausted or never configured: nothing can
            // move, so the transfer stops here, busy and without completion.
            if (doutMode_ == kDoutNone)
                log("DOUT should be configured");
            return;
        }
        bool unplaced = true;
        if (fromMemory) {
            chunk = std::min<std::uint32_t>(chunk, kDmaBufferBytes);
            // A failed read is not detected: the engines run on the buffer.
            if (dmaAccess)
                dmaAccess(true, std::uint64_t{DIN_SRC_LLI_WORD0.getValue()} + done, dmaBuffer_, chunk);
            std::uint32_t left = chunk;
            unplaced = runEngines(dmaBuffer_, left) != kPlaced;
        } else {
            std::uint64_t const start = std::uint64_t{DIN_SRAM_SRC_ADDR.getValue()} + done;
            if (start + chunk > kSramBytes) {
                log("Failed to read SRAM, end address is outside SRAM size");
            } else {
                std::uint32_t left = chunk;
                unplaced = runEngines(sram_ + start, left) != kPlaced;
            }
        }
        done += chunk;
        if (!unplaced)
            inFifo_.count = 0;
        else if (done < length)
            return;
    }
    raiseInterrupt(fromMemory ? kMemToDin : kSramToDin);
    busy.setValue(0);
    updateIdle();
    updateIrq();
}

std::uint32_t SarnicCore::get_CLK_STATUS()
{
    return (MISC_AES_CLK_ENABLE.getValue() & 1) | (MISC_HASH_CLK_ENABLE.getValue() & 1) << 2 |
           (MISC_PKA_CLK_ENABLE.getValue() & 1) << 3 | (MISC_CHACHA_CLK_ENABLE.getValue() & 1) << 7 |
           (MISC_DMA_CLK_ENABLE.getValue() & 1) << 8;
}

std::uint32_t SarnicCore::get_CRYPTO_CTL()
{
    return 0xBEEFBEEF;
}

void SarnicCore::set_HOST_RGF_IMR(std::uint32_t value)
{
    Sarnic_core::set_HOST_RGF_IMR(value);
    updateIrq();
}

void SarnicCore::set_HOST_RGF_ICR(std::uint32_t value)
{
    Sarnic_core::set_HOST_RGF_ICR(value);
    HOST_RGF_HOST_RGF_IRR.setValue(HOST_RGF_HOST_RGF_IRR.getValue() & ~HOST_RGF_HOST_RGF_ICR.getValue());
    updateIrq();
}

std::uint32_t SarnicCore::get_DIN_BUFFER()
{
    return kFifoReadValue;
}

void SarnicCore::set_DIN_BUFFER(std::uint32_t value)
{
    Sarnic_core::set_DIN_BUFFER(value);
    if (inFifo_.count == kFifoWords)
        return;
    inFifo_.words[inFifo_.count++] = value;
    // The engines get a copy: words left unplaced stay in the FIFO as
    // written and are offered again with the next word.
    std::uint8_t bytes[sizeof inFifo_.words];
    std::uint32_t length = 4 * inFifo_.count;
    std::memcpy(bytes, inFifo_.words, length);
    if (runEngines(bytes, length) == kPlaced)
        inFifo_.count = 0;
}

void SarnicCore::set_SRC_LLI_WORD1(std::uint32_t value)
{
    Sarnic_core::set_SRC_LLI_WORD1(value);
    dinTransfer(true, value & kLliBytesMask);
}

void SarnicCore::set_DIN_SRAM_BYTES_LEN(std::uint32_t value)
{
    Sarnic_core::set_DIN_SRAM_BYTES_LEN(value);
    dinTransfer(false, value);
}

std::uint32_t SarnicCore::get_FIFO_IN_EMPTY()
{
    return inFifo_.count == 0 ? 1 : 0;
}

std::uint32_t SarnicCore::get_DIN_FIFO_RST_PNTR()
{
    return 1;
}

void SarnicCore::set_DIN_FIFO_RST_PNTR(std::uint32_t value)
{
    Sarnic_core::set_DIN_FIFO_RST_PNTR(value);
    if ((value & 1) != 0)
        inFifo_.count = 0;
}

std::uint32_t SarnicCore::get_DOUT_BUFFER()
{
    std::uint32_t const word = outFifo_.count < kFifoWords ? outFifo_.words[outFifo_.count] : 0;
    if (outFifo_.count != 0)
        --outFifo_.count;
    return word;
}

void SarnicCore::set_DST_LLI_WORD1(std::uint32_t value)
{
    Sarnic_core::set_DST_LLI_WORD1(value);
    doutAddress_ = DOUT_DST_LLI_WORD0.getValue();
    doutRemaining_ = value & kLliBytesMask;
    doutMode_ = kDoutMemory;
}

void SarnicCore::set_DOUT_SRAM_BYTES_LEN(std::uint32_t value)
{
    Sarnic_core::set_DOUT_SRAM_BYTES_LEN(value);
    doutAddress_ = DOUT_SRAM_DEST_ADDR.getValue();
    doutRemaining_ = value;
    doutMode_ = kDoutSram;
}

std::uint32_t SarnicCore::get_READ_ALIGN_LAST()
{
    return kFifoReadValue;
}

std::uint32_t SarnicCore::get_DOUT_FIFO_EMPTY()
{
    return outFifo_.count == 0 ? 1 : 0;
}

std::uint32_t SarnicCore::get_SRAM_DATA()
{
    std::uint32_t const offset = HOST_SRAM_SRAM_ADDR.getValue() & kSramAddressMask;
    std::uint32_t word = 0;
    if (insideSram(offset, sizeof word))
        std::memcpy(&word, sram_ + offset, sizeof word);
    return word;
}

void SarnicCore::set_SRAM_DATA(std::uint32_t value)
{
    std::uint32_t const offset = HOST_SRAM_SRAM_ADDR.getValue() & kSramAddressMask;
    if (insideSram(offset, sizeof value))
        std::memcpy(sram_ + offset, &value, sizeof value);
}
