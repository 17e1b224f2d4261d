/*
 * Saves and restores the serial port in one pass of field calls that serves both directions. The
 * calls work on a local image of the members, so the same sequence either writes the image out or
 * fills it from the stream. When saving, the pass ends there. When restoring, the members, FIFOs,
 * divider rate and timer child are then updated from the image in a fixed order, and the interrupt
 * state is refreshed last. The timer child's state is held back as text during the read and
 * replayed to the child through a small stand-alone serializer.
 */
#include "Framework/zg/serialization/JSONValue.h"
#include "platform/external_system/Messages.h"
#include "platform/external_system/QD62_Uart.h"
#include "platform/external_system/QD62_UartBits.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The serial port's checkpoint: the stream "root" in the order of its saved
// files, restored only as a whole.

namespace qd62_uart_checkpoint_detail {

/// A serializer that answers one text field, for replaying a child's saved
/// state once the rest of a restore has been accepted.
class ReplayField final : public cp::SerializationInterface
{
public:
    explicit ReplayField(std::string text) : text_(std::move(text)) {}
    void reportMessage(char const* /*text*/) override {}
    // The name is ignored: whichever text field the child asks for, it receives the whole saved
    // text.
    void field(char const* /*name*/, std::string* value) override { *value = text_; }
    // Only one string was kept for the child, so a request for any other type, object or array
    // throws instead of leaving the caller's variable unset.
    void field(char const* name, bool*) override { refuse(name); }
    void field(char const* name, double*) override { refuse(name); }
    void field(char const* name, int64_t*) override { refuse(name); }
    void field(char const* name, int32_t*) override { refuse(name); }
    void field(char const* name, int16_t*) override { refuse(name); }
    void field(char const* name, int8_t*) override { refuse(name); }
    void field(char const* name, uint64_t*) override { refuse(name); }
    void field(char const* name, uint32_t*) override { refuse(name); }
    void field(char const* name, uint16_t*) override { refuse(name); }
    void field(char const* name, uint8_t*) override { refuse(name); }
    void start_object(char const* name) override { refuse(name); }
    void end_object(char const* name) override { refuse(name); }
    void start_array(char const* name, uint64_t*) override { refuse(name); }
    void end_array(char const* name) override { refuse(name); }
    // Answering false puts the child on its restore path, where it reads from this object.
    bool isSaving() override { return false; }

private:
    [[noreturn]] static void refuse(char const* name)
    {
        // A null name adds nothing to the message; building a std::string from a null pointer
        // would be undefined.
        throw zg::JSONValue::SerializationException(std::string(external_system::msg::kTimerStateNotText) +
                                                    (name != nullptr ? name : ""));
    }
    std::string text_;
};

/// Moves one FIFO as an array of its entries, oldest first; a restore into
/// `restored` refuses more entries than `depth`.
void serializeFifo(cp::SerializationInterface& serializer, char const* name, Meridan_NMS::UartFifo const& fifo,
                   std::uint32_t depth, std::vector<std::uint32_t>& restored)
{
    bool const saving = serializer.isSaving();
    std::uint64_t count = fifo.count;
    // Only a restore passes the address of count, so that the stream's number of entries replaces
    // that of the live FIFO.
    serializer.start_array(name, saving ? nullptr : &count);
    // The check comes before the loop, so an oversized count is refused before any entry is read
    // or stored. With a depth of 16, a count of 16 passes and 17 throws.
    if (!saving && count > depth) {
        char text[160];
        std::snprintf(text, sizeof text, external_system::msg::kFifoTooLong, name,
                      static_cast<unsigned long long>(count), depth);
        throw zg::JSONValue::SerializationException(text);
    }
    restored.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        // Index 0 is the oldest entry. Entries have no name of their own, hence the null name in
        // the field call.
        std::uint32_t value = saving ? fifo.at(static_cast<std::uint32_t>(i)) : 0;
        serializer.field(nullptr, &value);
        if (!saving)
            restored.push_back(value);
    }
    serializer.end_array(name);
}

}  // namespace qd62_uart_checkpoint_detail

namespace Meridan_NMS {

void Component__QD62_Uart::serialize(char const* /*name*/, cp::SerializationInterface* serializer)
{
    using namespace qd62_uart_checkpoint_detail;
    using qd62_uart_detail::kTimer;
    bool const saving = serializer->isSaving();
    // Saved from, or restored into, this copy; a restore commits it only
    // once the whole stream has been read.
    struct Image
    {
        // The width of each member picks the field overload, and with it the type in the stream,
        // so changing a type here changes the saved format.
        std::uint8_t lcrh;
        std::uint32_t ris, imsc;
        std::uint16_t fr, ibrd;
        std::uint8_t fbrd;
        std::uint16_t ifls, cr, rsr;
        std::uint8_t wordLength, stopBits;
        std::uint32_t rxTrigger, txTrigger;
        // These four flags travel as 8-bit numbers, unlike rts, which travels as a bool. They are
        // converted on the way in and out.
        std::uint8_t fifoEnabled, enabled, rxEnabled, txEnabled;
        std::uint16_t overrun, pendingOverrun;
        bool rts;
        std::uint32_t lastData;
        std::uint64_t ticks;
        std::string line;
        std::uint32_t tagIndex;
    } image = {lcrh_,
               ris_,
               imsc_,
               fr_,
               ibrd_,
               fbrd_,
               ifls_,
               cr_,
               rsr_,
               wordLength_,
               stopBits_,
               rxTrigger_,
               txTrigger_,
               static_cast<std::uint8_t>(fifoEnabled_),
               static_cast<std::uint8_t>(enabled_),
               static_cast<std::uint8_t>(rxEnabled_),
               static_cast<std::uint8_t>(txEnabled_),
               overrun_,
               pendingOverrun_,
               rts_,
               lastData_,
               ticks_,
               saving ? lineBuffer_ : std::string(),
               tagIndex_};
    // The FIFO contents wait here during a restore, so the live FIFOs stay as they are if a later
    // field throws.
    std::vector<std::uint32_t> received;
    std::vector<std::uint32_t> transmitted;
    std::string timer;

    // Saving and restoring share this sequence of names, so adding, renaming or moving a field
    // affects both directions at once.
    serializer->start_object("registers");
    serializer->field("lcr_h", &image.lcrh);
    serializer->field("irq", &image.ris);
    serializer->field("irq_mask", &image.imsc);
    serializer->field("fr", &image.fr);
    serializer->field("ibrd", &image.ibrd);
    serializer->field("fbrd", &image.fbrd);
    serializer->field("ifls", &image.ifls);
    serializer->field("cr", &image.cr);
    serializer->field("rsr", &image.rsr);
    serializer->end_object("registers");
    serializer->start_object("internal");
    serializer->field("word_len", &image.wordLength);
    serializer->field("stop_bits", &image.stopBits);
    serializer->field("rx_intlevel", &image.rxTrigger);
    serializer->field("tx_intlevel", &image.txTrigger);
    serializer->field("fifo_enabled", &image.fifoEnabled);
    serializer->field("enabled", &image.enabled);
    // Saved files carry the receive flag under "tx_enabled" and the
    // transmit flag under "rx_enabled".
    serializer->field("tx_enabled", &image.rxEnabled);
    serializer->field("rx_enabled", &image.txEnabled);
    serializer->field("overrun", &image.overrun);
    serializer->field("fifo_overrun", &image.pendingOverrun);
    serializer->field("rts", &image.rts);
    // The limit is the full depth_, not the FIFO's current limit, because the restored enable flag
    // has not been applied yet.
    serializeFifo(*serializer, "in", rxFifo_, depth_, received);
    serializeFifo(*serializer, "out", txFifo_, depth_, transmitted);
    serializer->field("last_dr", &image.lastData);
    if (saving)
        children_.port(kTimer).serializeState("timer", serializer);
    else
        serializer->field("timer", &timer);
    serializer->end_object("internal");
    serializer->start_object("trace");
    serializer->field("ticks", &image.ticks);
    serializer->field("line_buffer", &image.line);
    serializer->field("tag_index", &image.tagIndex);
    serializer->end_object("trace");
    // Nothing below runs for a save, which therefore leaves the port's members unassigned.
    if (saving)
        return;

    // The stream has been read to its end by now; an exception thrown by any read above leaves the
    // members untouched.
    lcrh_ = image.lcrh;
    ris_ = image.ris;
    imsc_ = image.imsc;
    fr_ = image.fr;
    ibrd_ = image.ibrd;
    fbrd_ = image.fbrd;
    ifls_ = image.ifls;
    cr_ = image.cr;
    rsr_ = image.rsr;
    wordLength_ = image.wordLength;
    stopBits_ = image.stopBits;
    rxTrigger_ = image.rxTrigger;
    txTrigger_ = image.txTrigger;
    fifoEnabled_ = image.fifoEnabled != 0;
    enabled_ = image.enabled != 0;
    rxEnabled_ = image.rxEnabled != 0;
    txEnabled_ = image.txEnabled != 0;
    overrun_ = image.overrun;
    pendingOverrun_ = image.pendingOverrun;
    rts_ = image.rts;
    lastData_ = image.lastData;
    ticks_ = image.ticks;
    // A longer saved line is cut to its first kLineBufferLimit characters, which keeps the buffer
    // within its bound.
    lineBuffer_.assign(image.line, 0, std::min(image.line.size(), kLineBufferLimit));
    // The tag is set before the index because the next line measures the index against this tag's
    // length. An index beyond that length becomes 0, so matching starts over.
    tagInUse_ = shutdown_tag;
    tagIndex_ = image.tagIndex <= tagInUse_.size() ? image.tagIndex : 0;
    // Both FIFOs are emptied first, so no entry from before the restore stays ahead of the
    // restored ones.
    rxFifo_.clear();
    txFifo_.clear();
    // The limit follows the restored enable flag, so this must come after fifoEnabled_ is assigned
    // and before the pushes. With FIFOs disabled each holds one entry.
    rxFifo_.limit = txFifo_.limit = fifoEnabled_ ? depth_ : 1;
    // The entries were saved oldest first, so pushing them in the same order rebuilds the original
    // queue order.
    for (std::uint32_t value : received)
        rxFifo_.push(value);
    for (std::uint32_t value : transmitted)
        txFifo_.push(value);
    // A zero integer divisor gives no rate to set, so the divider is left as it is.
    if (ibrd_ != 0)
        setDividerRate();
    ReplayField replay(timer);
    // The child gets its state after the divider rate has been set, so the replayed state is the
    // last thing applied to it.
    children_.port(kTimer).serializeState("timer", &replay);
    // Runs last, when the registers, FIFOs and timer all hold their restored values.
    updateInterrupt();
}

void Component__QD62_Uart::QD62_UartCP::serializeComponent(cp::StreamInterface* /*streams*/, bool /*restoring*/)
{
    // One call covers both directions, since serialize asks the stream itself whether it is
    // saving; the restoring flag is not needed.
    uart_.serialize("root", openStream("root"));
}

}  // namespace Meridan_NMS
