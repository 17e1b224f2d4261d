// The symmetric data path: the DIN FIFO and the two DIN transfers, the
// engine selection, the DOUT destination, the completion interrupts with the
// irq and idle outputs, and the host SRAM window.

#include "models/sarnic/core/CryptoMessages.h"
#include "models/sarnic/core/SarnicCore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// HOST_RGF_IRR bits.
constexpr std::uint32_t kSramToDin = 4;
constexpr std::uint32_t kDoutToSram = 5;
constexpr std::uint32_t kMemToDin = 6;
constexpr std::uint32_t kDoutToMem = 7;
constexpr std::uint32_t kAhbError = 8;
constexpr std::uint32_t kSymDmaCompleted = 11;

// CRYPTO_CTL modes with engines.
constexpr std::uint32_t kModeBypass = 0;
constexpr std::uint32_t kModeAes = 1;
constexpr std::uint32_t kModeHashThenAes = 3;
constexpr std::uint32_t kModeHash = 7;
constexpr std::uint32_t kModeAesThenHash = 10;
constexpr std::uint32_t kModeChacha = 16;

// AES_CONTROL modes that place nothing at DOUT, and those that pass the data
// unchanged.
constexpr std::uint32_t kAesCbcMac = 3;
constexpr std::uint32_t kAesCmac = 7;
constexpr std::uint32_t kAesNone = 4;
constexpr std::uint32_t kAesNoneToo = 5;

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
bool insideSram(std::uint64_t offset, std::uint32_t length)
{
    return offset <= SarnicCore::kSramBytes && length <= SarnicCore::kSramBytes - offset;
}

bool isMacMode(std::uint32_t aesMode)
{
    return aesMode == kAesCbcMac || aesMode == kAesCmac;
}

bool isPassMode(std::uint32_t aesMode)
{
    return aesMode == kAesNone || aesMode == kAesNoneToo;
}

}  // namespace

void SarnicCore::log(char const* message)
{
    if (runLog)
        runLog(true, message);
}

void SarnicCore::reportBusError(bool read, std::uint64_t address, std::uint32_t length)
{
    raiseInterrupt(kAhbError);
    updateIrq();
    if (!runLog)
        return;
    char text[128];
    std::snprintf(text, sizeof text, read ? ns_Sarnic::msg::kDmaReadFailed : ns_Sarnic::msg::kDmaWriteFailed, length,
                  static_cast<unsigned long long>(address));
    runLog(true, text);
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
    case kModeBypass:
        writeDout(data, length);
        break;
    case kModeAes:
        aesEngine(data, length);
        break;
    case kModeHashThenAes:
        hashEngine(data, copy);
        aesEngine(data, length);
        break;
    case kModeHash:
        hashEngine(data, length);
        break;
    case kModeAesThenHash:
        aesEngine(data, length);
        hashEngine(data, copy);
        break;
    case kModeChacha:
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
        } else if (n != 0 && (!dmaAccess || !dmaAccess(false, doutAddress_, const_cast<std::uint8_t*>(data), n))) {
            // Nothing counts as placed and no completion is signalled: the
            // transfer that produced the output stops.
            reportBusError(false, doutAddress_, n);
            busError_ = true;
            return kUnplaced;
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
        // A bus error on either side stops the transfer without completion;
        // busy drops, as nothing runs any more.
        if (fromMemory) {
            chunk = std::min<std::uint32_t>(chunk, kDmaBufferBytes);
            // A failed read stops the transfer before any engine sees the
            // buffer, which still holds an earlier transfer's data.
            std::uint64_t const from = std::uint64_t{DIN_SRC_LLI_WORD0.getValue()} + done;
            if (!dmaAccess || !dmaAccess(true, from, dmaBuffer_, chunk)) {
                busy.setValue(0);
                reportBusError(true, from, chunk);
                return;
            }
        }
        bool unplaced = true;
        finalChunk_ = done + chunk == length;
        if (fromMemory) {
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
        finalChunk_ = true;
        if (busError_) {
            busError_ = false;
            busy.setValue(0);
            return;
        }
        done += chunk;
        if (!unplaced)
            inFifoBytes_ = 0;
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
    if (inFifoBytes_ + 4 > kFifoBytes)
        return;
    for (std::uint32_t b = 0; b < 4; ++b)
        inFifo_[inFifoBytes_ + b] = static_cast<std::uint8_t>(value >> (8 * b));
    inFifoBytes_ += 4;
    drainFifo();
}

bool SarnicCore::modeTakesBlocks(std::uint32_t mode) const
{
    bool const ghash = HASH_HASH_SEL_AES_MAC.get_GHASH_SEL() != 0 && !configuration().REMOVE_GHASH_ENGINE &&
                       (MISC_HASH_CLK_ENABLE.getValue() & 1) != 0;
    // AES that only passes the data on takes it as it comes.
    std::uint32_t const control = AES_AES_CONTROL.getValue();
    bool const aes = (MISC_AES_CLK_ENABLE.getValue() & 1) != 0 &&
                     (!isPassMode(control >> 2 & 7) ||
                      (AES_AES_CONTROL.get_AES_TUNNEL_IS_ON() != 0 && !isPassMode(control >> 5 & 7)));
    switch (mode) {
    case kModeAes:
        return aes;
    case kModeHashThenAes:
    case kModeAesThenHash:
        return aes || ghash;
    case kModeHash:
        return ghash;
    default:
        return false;
    }
}

bool SarnicCore::modePlacesOutput(std::uint32_t mode) const
{
    switch (mode) {
    case kModeBypass:
        return true;
    case kModeAes:
    case kModeHashThenAes:
    case kModeAesThenHash: {
        if ((MISC_AES_CLK_ENABLE.getValue() & 1) == 0)
            return false;
        std::uint32_t const control = AES_AES_CONTROL.getValue();
        if (isMacMode(control >> 2 & 7))
            return false;
        // A tunnel places the first stage's output, or the second's unless
        // that one is a MAC.
        return AES_AES_CONTROL.get_AES_TUNNEL_IS_ON() == 0 || AES_AES_CONTROL.get_AES_OUTPUT_MID_TUNNEL_DATA() != 0 ||
               !isMacMode(control >> 5 & 7);
    }
    case kModeChacha:
        return (MISC_CHACHA_CLK_ENABLE.getValue() & 1) != 0;
    default:
        return false;
    }
}

std::uint32_t SarnicCore::aesMessageEnd(std::uint32_t mode) const
{
    bool const aes = mode == kModeAes || mode == kModeHashThenAes || mode == kModeAesThenHash;
    if (!aes || (MISC_AES_CLK_ENABLE.getValue() & 1) == 0)
        return 0;
    return AES_AES_REMAINING_BYTES.getValue();
}

void SarnicCore::drainFifo()
{
    std::uint32_t const mode = CC_CTL_CRYPTO_CTL.getValue() & 0x1F;
    bool const blocks = modeTakesBlocks(mode);
    // Once the FIFO holds the rest of an AES message, the message's last
    // bytes go on together, a partial block as a transfer's last chunk; the
    // bytes of its last word past the end belong to no message.
    std::uint32_t const end = aesMessageEnd(mode);
    bool last = end != 0 && end <= inFifoBytes_;
    std::uint32_t ready = last ? end : inFifoBytes_;
    if (blocks && !last)
        ready -= ready % kAesBlockBytes;
    if (ready == 0)
        return;
    bool const places = modePlacesOutput(mode);
    if (places) {
        // Output goes out as it is made, or the input waits: no engine runs
        // twice over a byte, so running values (IV, counter, keystream)
        // advance once per byte placed.
        if (doutMode_ == kDoutNone) {
            log("DOUT should be configured");
            return;
        }
        if (ready > doutRemaining_) {
            last = false;
            ready = blocks ? doutRemaining_ - doutRemaining_ % kAesBlockBytes : doutRemaining_;
            if (ready == 0)
                return;
        }
    }
    // The engines get a copy, in which they may write their output.
    std::uint8_t bytes[kFifoBytes];
    std::memcpy(bytes, inFifo_, ready);
    std::uint32_t length = ready;
    runEngines(bytes, length);
    busError_ = false;
    if (!last) {
        std::memmove(inFifo_, inFifo_ + ready, inFifoBytes_ - ready);
        inFifoBytes_ -= ready;
        return;
    }
    inFifoBytes_ = 0;
    // An engine that places output has signalled through DOUT; a MAC
    // completes here, as a transfer would.
    if (!places) {
        updateIdle();
        updateIrq();
    }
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
    return inFifoBytes_ == 0 ? 1 : 0;
}

std::uint32_t SarnicCore::get_DIN_FIFO_RST_PNTR()
{
    return 1;
}

void SarnicCore::set_DIN_FIFO_RST_PNTR(std::uint32_t value)
{
    Sarnic_core::set_DIN_FIFO_RST_PNTR(value);
    if ((value & 1) != 0)
        inFifoBytes_ = 0;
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
    // Words held for want of a destination go out now.
    drainFifo();
}

void SarnicCore::set_DOUT_SRAM_BYTES_LEN(std::uint32_t value)
{
    Sarnic_core::set_DOUT_SRAM_BYTES_LEN(value);
    doutAddress_ = DOUT_SRAM_DEST_ADDR.getValue();
    doutRemaining_ = value;
    doutMode_ = kDoutSram;
    drainFifo();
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
