// The memory card's data path: block reads and writes in place in the
// mapped image, paced by the card's timer, and the fixed buffers it sends.

#include "platform/board_devices/CardMessages.h"
#include "platform/board_devices/MMC.h"
#include "platform/board_devices/MMCBackingStore.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Meridan_NMS {

namespace msg = board_devices::msg;

namespace {

unsigned long long pointerValue(void const* pointer)
{
    return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace

std::uint64_t Component__MMC::byteAddress(std::uint32_t argument) const
{
    return sectorAddressing_ ? std::uint64_t{argument} * BLOCKLEN_REG : argument;
}

bool Component__MMC::checkBlockAddress(std::uint64_t address)
{
    if (!attached_) {
        STATUS_REG |= OUT_OF_RANGE;
        printMessage(kSeverityWarning, msg::kNoImage, path().c_str());
        return false;
    }
    if (BLOCKLEN_REG == 0 || (address & (BLOCKLEN_REG - 1)) != 0) {
        STATUS_REG |= ADDRESS_ERROR;
        printMessage(kSeverityWarning, msg::kUnaligned, path().c_str(), static_cast<unsigned long long>(address),
                     BLOCKLEN_REG);
        return false;
    }
    if (address + BLOCKLEN_REG > usableSize_ || address + BLOCKLEN_REG < address) {
        STATUS_REG |= OUT_OF_RANGE;
        printMessage(kSeverityWarning, msg::kPastEnd, path().c_str(), BLOCKLEN_REG, BLOCKLEN_REG,
                     static_cast<unsigned long long>(address), static_cast<unsigned long long>(usableSize_));
        return false;
    }
    return true;
}

void Component__MMC::resetTransfer()
{
    if (traced(3))
        printMessage(kSeverityInfo, msg::kResetTransfer, path().c_str());
    blocksRemaining_ = 0;
    releaseBlock();
    address_ = 0;
    if (state_ != IDLE)
        setState(TRANSFER);
    mode_ = Idle;
    stopTimer();
}

void Component__MMC::endTransfer()
{
    setState(TRANSFER);
    mode_ = Idle;
    releaseBlock();
}

void Component__MMC::releaseBlock()
{
    dataPointer_ = nullptr;
    if (store_ != nullptr)
        store_->releaseBlock();
}

std::uint8_t* Component__MMC::mapCurrentBlock()
{
    std::uint8_t* const block = store_ != nullptr ? store_->accessBlock(address_, BLOCKLEN_REG) : nullptr;
    reportBackingStoreError();
    if (block == nullptr) {
        // No window holds the block: the controller gets nothing to move.
        STATUS_REG |= OUT_OF_RANGE;
        endTransfer();
    }
    return block;
}

mmc_resp_t Component__MMC::startReadBlock(std::uint32_t index, std::uint32_t argument, std::uint32_t* words)
{
    if (!checkedTransition(TRANSFER, DATA, index)) {
        STATUS_REG |= ILLEGAL_COMMAND;
        return MMC_RESP_NONE;
    }
    address_ = byteAddress(argument);
    if (!checkBlockAddress(address_)) {
        setState(TRANSFER);
    } else {
        if (traced(3))
            printMessage(kSeverityInfo, msg::kStartRead, path().c_str(), argument,
                         static_cast<unsigned long long>(address_));
        mode_ = Reading;
        bufferSend_ = false;
        startTimer(BLOCKLEN_REG * 8);
        if (traced(3))
            printMessage(kSeverityInfo, msg::kCallbackSet, path().c_str(), BLOCKLEN_REG * 8);
    }
    statusResponse(words);
    return MMC_RESP_SHORT;
}

mmc_resp_t Component__MMC::startBlockWrite(std::uint32_t index, std::uint32_t argument, std::uint32_t* words)
{
    if (isWriteProtected()) {
        printMessage(kSeverityWarning, msg::kWriteProtectedWrite, path().c_str());
        STATUS_REG |= WP_VIOLATION;
        return MMC_RESP_NONE;
    }
    if (!checkedTransition(TRANSFER, RECEIVE, index)) {
        STATUS_REG |= ILLEGAL_COMMAND;
        return MMC_RESP_FAILED;
    }
    address_ = byteAddress(argument);
    if (traced(3))
        printMessage(kSeverityInfo, msg::kStartWrite, path().c_str(), static_cast<unsigned long long>(address_));
    if (!checkBlockAddress(address_)) {
        setState(TRANSFER);
    } else {
        dataPointer_ = mapCurrentBlock();
        if (traced(3))
            printMessage(kSeverityInfo, msg::kAccessBlock, path().c_str(), BLOCKLEN_REG,
                         static_cast<unsigned long long>(address_), pointerValue(dataPointer_));
        if (dataPointer_ != nullptr) {
            if (traced(3))
                printMessage(kSeverityInfo, msg::kAboutToTx, blocksRemaining_,
                             static_cast<unsigned long long>(address_), pointerValue(dataPointer_), BLOCKLEN_REG);
            mode_ = Writing;
            mmc.Tx(dataPointer_, BLOCKLEN_REG);
        }
    }
    statusResponse(words);
    return MMC_RESP_SHORT;
}

void Component__MMC::startTimer(std::uint32_t ticks)
{
    if (traced(4))
        printMessage(kSeverityInfo, msg::kStartTimer, path().c_str());
    if (p_fast_access)
        onTimer();
    else
        timerControl_.set(ticks);
}

void Component__MMC::stopTimer()
{
    if (traced(4))
        printMessage(kSeverityInfo, msg::kStopTimer, path().c_str());
    if (mode_ == Writing && timerControl_.isSet())
        flushBlock();
    timerControl_.cancel();
}

unsigned Component__MMC::onTimer()
{
    switch (mode_) {
    case Reading:
        advanceReadState();
        break;
    case Writing:
        advanceWriteToCardState();
        break;
    default:
        printMessage(kSeverityWarning, msg::kTimerUnexpected, path().c_str(), static_cast<int>(mode_));
        break;
    }
    return 0;
}

void Component__MMC::advanceReadState()
{
    if (bufferSend_) {
        if (traced(3))
            printMessage(kSeverityInfo, msg::kReadFromBuffer, bufferLength_, bufferLength_, pointerValue(buffer_));
        if (traced(4)) {
            printMessage(kSeverityInfo, "%s", msg::kNamely);
            dumpBlock(0, bufferLength_, buffer_);
        }
        mmc.Rx(buffer_, bufferLength_);
        return;
    }
    dataPointer_ = mapCurrentBlock();
    if (dataPointer_ == nullptr)
        return;
    if (traced(3))
        printMessage(kSeverityInfo, msg::kAdvanceRead, blocksRemaining_, static_cast<unsigned long long>(address_));
    if (traced(4))
        dumpBlock(address_, BLOCKLEN_REG, dataPointer_);
    mmc.Rx(dataPointer_, BLOCKLEN_REG);
}

void Component__MMC::onRxReady()
{
    if (traced(3))
        printMessage(kSeverityInfo, msg::kRxReady, path().c_str());
    if (state_ != DATA)
        return;
    if (blocksRemaining_ > 0) {
        --blocksRemaining_;
        address_ += BLOCKLEN_REG;
        if (traced(3)) {
            char line[160];
            std::snprintf(line, sizeof line, msg::kNextBlock, blocksRemaining_,
                          static_cast<unsigned long long>(address_));
            if (traced(4))
                printMessage(kSeverityInfo, msg::kNextBlockPrefix, path().c_str());
            printMessage(kSeverityInfo, "%s", line);
        }
        if (checkBlockAddress(address_)) {
            startTimer(BLOCKLEN_REG * 8);
        } else {
            if (traced(1))
                printMessage(kSeverityInfo, msg::kEndOfBuffer, path().c_str(),
                             static_cast<unsigned long long>(address_));
            endTransfer();
        }
        return;
    }
    if (traced(3))
        printMessage(kSeverityInfo, msg::kReadDone, path().c_str(), static_cast<unsigned long long>(address_));
    endTransfer();
}

void Component__MMC::onTxDone()
{
    if (state_ != RECEIVE)
        return;
    if (blocksRemaining_ > 0) {
        if (traced(3))
            printMessage(kSeverityInfo, msg::kWriteBack, path().c_str());
        startTimer(BLOCKLEN_REG * 8);
        return;
    }
    if (traced(3))
        printMessage(kSeverityInfo, msg::kWriteDone, path().c_str(), static_cast<unsigned long long>(address_));
    endTransfer();
}

void Component__MMC::advanceWriteToCardState()
{
    if (blocksRemaining_ <= 0) {
        // A step with no block left would write past the command's blocks.
        printMessage(kSeverityFatal, msg::kWriteNoBlocks, path().c_str());
        endTransfer();
        return;
    }
    if (traced(3))
        printMessage(kSeverityInfo, msg::kAdvanceWrite, blocksRemaining_, static_cast<unsigned long long>(address_));
    std::uint64_t const written = address_;
    std::uint8_t const* const writtenData = dataPointer_;
    address_ += BLOCKLEN_REG;
    if (!checkBlockAddress(address_)) {
        printMessage(kSeverityWarning, msg::kNextWriteInvalid, static_cast<unsigned long long>(address_));
        stopTimer();
        endTransfer();
        return;
    }
    --blocksRemaining_;
    if (traced(4) && writtenData != nullptr)
        dumpBlock(written, BLOCKLEN_REG, writtenData);
    dataPointer_ = mapCurrentBlock();
    if (dataPointer_ == nullptr)
        return;
    if (traced(2))
        printMessage(kSeverityInfo, msg::kNextWriteBlock, static_cast<void*>(dataPointer_), blocksRemaining_);
    mmc.Tx(dataPointer_, BLOCKLEN_REG);
}

void Component__MMC::sendBuffer(std::uint8_t const* data, std::uint32_t length)
{
    buffer_ = data;
    bufferSend_ = true;
    mode_ = Reading;
    bufferLength_ = length;
    setState(DATA);
    mmc.Rx(buffer_, bufferLength_);
}

void Component__MMC::flushBlock()
{
    if (traced(3))
        printMessage(kSeverityInfo, msg::kFlushBlock, static_cast<void*>(dataPointer_), blocksRemaining_);
    if (traced(4) && dataPointer_ != nullptr)
        dumpBlock(address_, BLOCKLEN_REG, dataPointer_);
}

void Component__MMC::dumpBlock(std::uint64_t offset, std::uint32_t length, std::uint8_t const* data)
{
    char piece[96];
    std::snprintf(piece, sizeof piece, msg::kDumpHeader, static_cast<unsigned long long>(offset));
    std::string text = piece;
    for (std::size_t line = 0; line < length / 16; ++line) {
        std::uint8_t const* const bytes = data + line * 16;
        unsigned long long const lineOffset = offset + std::uint64_t{line} * 16;
        std::snprintf(piece, sizeof piece, "%016llx:", lineOffset);
        text += piece;
        for (int i = 0; i < 16; ++i) {
            std::snprintf(piece, sizeof piece, i == 8 ? "  %02x" : " %02x", bytes[i]);
            text += piece;
        }
        text += " | ";
        for (int i = 0; i < 16; ++i)
            text += std::isprint(bytes[i]) != 0 ? static_cast<char>(bytes[i]) : '.';
        text += " |\n";
    }
    printMessage(kSeverityInfo, "%s", text.c_str());
}

}  // namespace Meridan_NMS
