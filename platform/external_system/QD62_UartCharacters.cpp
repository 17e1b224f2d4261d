/*
 * Moves characters between the port's FIFOs and the terminal and assembles output lines. The baud
 * timer enters at timerSignal; characterTick then takes one modem sample and hands it to receive
 * and transmit. A refused character stays at the head of the transmit FIFO, and with untimed FIFOs
 * the refusal arms a timer whose callback, retryTransmit, drains the FIFO through the same
 * transmit. Line handling is separate from that path: characterOut fills lineBuffer_, and
 * flushLine passes the line to the toggles, the trace and the commands.
 */
#include "Framework/components/VOKABase.h"
#include "platform/external_system/Messages.h"
#include "platform/external_system/QD62_Uart.h"
#include "platform/external_system/QD62_UartBits.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

// How characters move: one character time each way, the transmitted
// character's checks, the output lines and the in-band commands' sink.

namespace Meridan_NMS {

// ---- Character timing ----

std::uint32_t Component__QD62_Uart::timerSignal()
{
    // Advanced first, so the trace events of this character time carry the new count.
    ++ticks_;
    return characterTick();
}

std::uint32_t Component__QD62_Uart::characterTick()
{
    if (!enabled_)
        return 0;
    std::uint8_t const modem = sampleModem();
    // With RTS low nothing is fetched, neither from the input file nor from the terminal.
    if (rxEnabled_ && rts_)
        receive(modem);
    // The order of the conditions matters: transmit runs in timed mode too, and untimed_fifos only
    // decides whether a refusal arms the retry.
    if (txEnabled_ && txFifo_.count != 0 && !transmit(modem) && untimed_fifos)
        armRetry();
    return characterTicks();
}

std::uint8_t Component__QD62_Uart::sampleModem()
{
    using namespace qd62_uart_detail;
    std::uint8_t const modem = modemLines();
    // Modem bits 0x04 and 0x08 land on flag bits 0x02 and 0x04. CTS is left alone because transmit
    // compares its old value to detect a change.
    fr_ = static_cast<std::uint16_t>((fr_ & ~kFrDsrDcd) | ((modem >> 1) & kFrDsrDcd));
    return modem;
}

// ---- Retry of refused characters ----

Component__QD62_Uart::TransmitRetry::TransmitRetry(Component__QD62_Uart& uart,
                                                   zg::v1_scheduler::SchedulerInterfaceForComponents& scheduler)
    : zg::ClockTimer64_Impl(uart.getName() + external_system::msg::kTransmitRetrySuffix, scheduler), uart_(uart)
{
}

void Component__QD62_Uart::armRetry()
{
    // An armed timer keeps its interval; setting it again on each refusal would keep postponing
    // the retry.
    if (retry_ != nullptr && !retry_->isSet())
        retry_->set(retryTicks());
}

// Untimed, characters otherwise move only at UARTDR accesses: without this,
// what the terminal refused would wait for the software's next write.
std::uint64_t Component__QD62_Uart::retryTransmit()
{
    if (!enabled_ || !txEnabled_ || txFifo_.count == 0)
        return 0;
    // A running baud timer moves them; look again one character later.
    if (timerControl_.isSet())
        return retryTicks();
    // The modem lines are sampled anew for each character, so the loop stops as soon as
    // clear-to-send drops. Each success pops one entry, which bounds the loop.
    while (txFifo_.count != 0 && transmit(sampleModem())) {
    }
    return txFifo_.count != 0 ? retryTicks() : 0;
}

std::uint64_t Component__QD62_Uart::retryTicks() const
{
    constexpr std::uint64_t kBitsPerCharacter = 10;
    constexpr std::uint64_t kReferenceTicksPerBit = 16;
    std::pair<std::uint16_t, std::uint8_t> const divisors = resetDivisors();
    // In 64ths, as the divider counts IBRD and FBRD.
    std::uint64_t const divisor =
        std::max<std::uint64_t>(std::uint64_t{divisors.first} * 64 + (divisors.second & 0x3Fu), 64);
    // Adding 32 rounds to the nearest tick. Divisors 24 and 0 give 1536 64ths, hence 160 * 1536 /
    // 64 = 3840 ticks. The floor of 64 keeps the result at 160 or more, never the 0 that means no
    // retry.
    return (kBitsPerCharacter * kReferenceTicksPerBit * divisor + 32) / 64;
}

void Component__QD62_Uart::receive(std::uint8_t /*modem*/)
{
    using namespace qd62_uart_detail;
    unsigned short word = kNothingReceived;
    // File input needs enabled FIFOs and a free entry, so it cannot overrun. Otherwise the
    // terminal is polled even when the FIFO is full, and its character is then lost as an overrun.
    if (fifoEnabled_ && rxFifo_.belowLimit() && input_.readable()) {
        int const byte = input_.next(in_file_escape_sequence);
        if (byte >= 0) {
            word = static_cast<unsigned short>(byte);
            fr_ |= kFrModemInputs;
        }
    } else if (!serial_out.dataReceive.getPeers().empty()) {
        word = serial_out.dataReceive();
    }
    if ((word & kNothingReceived) != 0) {
        // An idle character time with data still waiting raises the receive timeout.
        if ((fr_ & kFrRxfe) == 0) {
            ris_ |= kRisTimeout;
            updateInterrupt();
        }
        return;
    }
    if (rxFifo_.belowLimit()) {
        characterIn_.fire(ticks_, static_cast<std::uint8_t>(word), false);
        // The first character stored after a loss carries the overrun mark 0x800.
        rxFifo_.push(std::uint32_t{word} | pendingOverrun_);
        fr_ &= static_cast<std::uint16_t>(~kFrRxfe);
        pendingOverrun_ = 0;
        // Equality raises the interrupt only on reaching the trigger level, not for each character
        // above it.
        if (!fifoEnabled_ || rxFifo_.count == rxTrigger_) {
            ris_ |= kRisRx;
            updateInterrupt();
            if ((cr_ & kCrRtsEn) != 0)
                setRts(false);
        }
        if (rxFifo_.count == rxFifo_.limit)
            fr_ |= kFrRxff;
    } else {
        characterIn_.fire(ticks_, static_cast<std::uint8_t>(word), true);
        pendingOverrun_ = 0x800;
        // While overrun_ stays set, further losses raise no new interrupt.
        if (overrun_ == 0) {
            ris_ |= kRisOverrun;
            overrun_ = 0x800;
            updateInterrupt();
        }
    }
    if (untimed_fifos)
        ris_ |= kRisTimeout;
}

bool Component__QD62_Uart::transmit(std::uint8_t modem)
{
    using namespace qd62_uart_detail;
    // Only looks at the oldest entry, so a refusal loses nothing; the FIFO must not be empty.
    std::uint8_t const ch = static_cast<std::uint8_t>(txFifo_.front());
    if ((modem & kModemClearToSend) == 0) {
        // The CTS interrupt marks a change of level, so repeated refusals raise it once.
        if ((fr_ & kFrCts) != 0) {
            fr_ &= static_cast<std::uint16_t>(~kFrCts);
            ris_ |= kRisCts;
            updateInterrupt();
        }
        return false;
    }
    if (!serial_out.dataTransmit.getPeers().empty())
        serial_out.dataTransmit(ch);
    if (output_ != nullptr) {
        if (ch == 0)
            std::fputs(external_system::msg::kNulInOutputFile, output_);
        else
            std::fputc(ch, output_);
        if (unbuffered_output)
            std::fflush(output_);
    }
    checkTransmitted(ch);
    txFifo_.pop();
    fr_ &= static_cast<std::uint16_t>(~kFrTxff);
    if ((fr_ & kFrCts) == 0) {
        fr_ |= kFrCts;
        ris_ |= kRisCts;
        updateInterrupt();
    }
    if (txFifo_.count == 0)
        fr_ = static_cast<std::uint16_t>((fr_ & ~kFrBusy) | kFrTxfe);
    if (!fifoEnabled_ || txFifo_.count == txTrigger_ || untimed_fifos) {
        ris_ |= kRisTx;
        updateInterrupt();
    }
    return true;
}

void Component__QD62_Uart::checkTransmitted(std::uint8_t ch)
{
    if (shutdown_on_eot && ch == qd62_uart_detail::kEot)
        shutdown();
    if (!shutdown_tag.empty()) {
        if (shutdown_tag != tagInUse_) {
            tagInUse_ = shutdown_tag;
            tagIndex_ = 0;
        }
        // After a full match the index equals the tag's size; the size test then prevents a read
        // past the end, and the next character resets the index.
        if (tagIndex_ < tagInUse_.size() && ch == static_cast<std::uint8_t>(tagInUse_[tagIndex_])) {
            ++tagIndex_;
            if (tagIndex_ == tagInUse_.size())
                shutdown();
        } else {
            tagIndex_ = 0;
        }
    }
    input_.transmitted(ch);
}

void Component__QD62_Uart::shutdown()
{
    // Flushed before the view is asked to stop, and also when there is no view.
    if (output_ != nullptr)
        std::fflush(output_);
    zg::VOKABase* const view = getDebugView();
    if (view == nullptr)
        return;
    if (halt)
        view->stopSimulation();
    else
        view->forwardSimShutdown();
}

// ---- Lines and commands ----

void Component__QD62_Uart::characterOut(std::uint32_t value, bool lost)
{
    using namespace qd62_uart_detail;
    std::uint8_t const ch = static_cast<std::uint8_t>(value);
    characterOutSource_.fire(ticks_, ch, lost);
    // Control characters other than tab end the line. CR LF gives one line, since LF finds the
    // buffer already empty.
    if (ch >= 32 || ch == kTab) {
        if (lineBuffer_.size() < kLineBufferLimit)
            lineBuffer_.push_back(static_cast<char>(ch));
        return;
    }
    if (!lineBuffer_.empty())
        flushLine(ch);
}

void Component__QD62_Uart::flushLine(std::uint8_t control)
{
    using namespace qd62_uart_detail;
    // The toggles see the whole buffered line, before it is shortened for the trace and the
    // commands.
    if (toggle_.isActive())
        toggle_.processLine(lineBuffer_);
    if (lineBuffer_.size() >= kLineCut) {
        flushed_.assign(lineBuffer_, 0, kLineCut);
        flushed_ += external_system::msg::kLineCut;
    } else {
        flushed_.assign(lineBuffer_);
    }
    lineOut_.fire(ticks_, flushed_.c_str());
    if (enable_dc4 && control == kDc4)
        commands_.run(flushed_);
    lineBuffer_.clear();
}

void Component__QD62_Uart::commandInfo(std::string const& text)
{
    message(text, kSeverityInfo);
}

void Component__QD62_Uart::commandToTerminal(unsigned short word)
{
    // Goes straight to the terminal, bypassing the transmit FIFO, clear-to-send, the output file
    // and the tag check.
    if (!serial_out.dataTransmit.getPeers().empty())
        serial_out.dataTransmit(word);
}

void Component__QD62_Uart::commandHalt()
{
    // Stops the simulation whatever the halt parameter says.
    if (getDebugView() != nullptr)
        getDebugView()->stopSimulation();
}

}  // namespace Meridan_NMS
