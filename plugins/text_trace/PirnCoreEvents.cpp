/*
 * Turns a core's event records into text trace lines. A part's fill reads the record's fields
 * through its slots. The parts derived from PirnLinePart write the finished line, newline
 * included, into lines_ at once and close it with endLine; the PMU overflow, debug and
 * system-update parts store plain values instead and build the text in format, with a prefix per
 * line. Calling format does not consume anything: the pending data stays until reset, so reset has
 * to follow or the same lines are printed again. Enumeration names are looked up by the value's
 * low byte where a part keeps its own map.
 */
#include "plugins/text_trace/PirnCoreEvents.h"

#include "plugins/text_trace/PirnText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace dorvik {

std::map<uint8_t, std::string> lowByteNames(EnumNames const* names)
{
    // A null table gives an empty map. Keys are cut to one byte because the fill methods read
    // these values as one byte: an element of value 0x101 lands under key 1, the same key as an
    // element of value 1.
    std::map<uint8_t, std::string> made;
    if (names != nullptr) {
        for (auto const& [value, name] : names->names)
            made[static_cast<uint8_t>(value)] = name;
    }
    return made;
}

void readUnsigned128(void const* record, FieldSlot const& slot, uint64_t* low, uint64_t* high)
{
    *low = 0;
    *high = 0;
    // Both outputs are zeroed beforehand because the copies may be partial. A variable field (size
    // 0) holding 12 bytes puts 8 in *low and 4 in *high, and the other 4 bytes of *high stay 0.
    // Bytes past 16 are ignored. The copies keep memory order, so on a little-endian host the
    // first byte is the lowest.
    std::size_t held = 0;
    if (unsigned char const* const bytes = readBytes(record, slot, &held); bytes != nullptr && slot.size == 0) {
        std::memcpy(low, bytes, std::min<std::size_t>(held, 8));
        if (held > 8)
            std::memcpy(high, bytes + 8, std::min<std::size_t>(held - 8, 8));
    } else if (slot.present()) {
        auto const* const at = static_cast<unsigned char const*>(record) + slot.offset;
        std::memcpy(low, at, std::min<std::size_t>(slot.size, 8));
        if (slot.size > 8)
            std::memcpy(high, at + 8, std::min<std::size_t>(slot.size - 8u, 8));
    }
}

namespace {

// One register of the table, found by its crm and opc pair. A banked register exists twice, so its
// printed name gets "_ns" or "_s" from the record's ns field.
struct KnownCp15
{
    uint8_t crm;
    uint8_t opc;
    char const* name;
    bool banked;
};

// The pairs must stay unique: the search in PellamCp15_64Part::fill does not stop at a match, so a
// later duplicate would win over an earlier row.
constexpr KnownCp15 kKnownCp15[] = {
    {2, 4, "httbr", false},     {2, 6, "vttbr", false},    {2, 0, "ttbr0", true},        {2, 1, "ttbr1", true},
    {7, 0, "par64", true},      {14, 0, "cntpct", false},  {14, 1, "cntvct", false},     {14, 2, "cntpcval", true},
    {14, 3, "cntvcval", false}, {14, 4, "cntvoff", false}, {14, 6, "cntvhpcval", false},
};

/// Appends a line made by a formatted print; the buffer bounds every line
/// these formats can make (names are cut at 63 characters).
template <class... Args>
void appendPrinted(zg::TextBuffer& text, char const* format, Args... args)
{
    char line[160];
    // snprintf returns the length the full text would have had, not what it stored, hence the cut
    // to 159 below; a negative result appends nothing. The longest named line, a 128-bit update,
    // takes 2 + 63 + 1 + 32 + 1 = 99 characters, so its newline always fits.
    int const length = std::snprintf(line, sizeof line, format, args...);
    if (length > 0)
        text.append(line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
}

}  // namespace

void PirnLinePart::fillFixed(char const* line)
{
    // The newline has to go in before endLine, since it is part of the stored line.
    lines_.text().append(line);
    lines_.text().appendChar('\n');
    lines_.endLine();
}

void PellamBTEEventPart::fill(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    auto const type = static_cast<unsigned>(readUnsigned(record, btype, 1));
    text.append("BTE ");
    text.appendHexAddress(readUnsigned(record, pc));
    text.appendChar(' ');
    text.appendHex32(static_cast<uint32_t>(readUnsigned(record, opcode, 4)));
    text.appendChar(' ');
    // The first digit is 1 when bit 1 or bit 4 of the type is set, the second is bit 0. A type of
    // 2 or 0x10 prints "10", 3 prints "11" and 1 prints "01".
    text.appendDigit((type & 0x12) != 0 ? 1 : 0);
    text.appendDigit(type & 1);
    text.appendChar('\n');
    lines_.endLine();
}

void PellamSPEEventPart::fill(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    // The declared size and the bytes held can differ: with 64 declared and 32 held, the line says
    // 64 and shows 32 bytes.
    uint64_t const declared = readUnsigned(record, size, 4);
    std::size_t held = 0;
    unsigned char const* const bytes = readBytes(record, data, &held);
    text.append(discarded_ ? "SPE_DISCARDED " : "SPE ");
    text.appendDecimal64(declared);
    text.appendChar(' ');
    text.appendHexAddress(readUnsigned(record, bufferAddress));
    text.appendChar(' ');
    // SIZE comes from the model; only the bytes the record holds are read.
    appendDataBytes(text, bytes, std::min<uint64_t>(declared, held), 8);
    text.appendChar('\n');
    lines_.endLine();
}

PellamETEEventPart::PellamETEEventPart(Dorvik& plugin, std::string const& shortName, EnumNames const* typeNames)
    : PirnLinePart(plugin, shortName), names_(lowByteNames(typeNames))
{
}

void PellamETEEventPart::fill(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    std::size_t length = 0;
    char const* const chars = readText(record, packet, &length);
    text.append("ETE  ");
    // The packet is appended by its length, so it needs no terminating zero.
    text.append(chars, length);
    text.append(" # ");
    text.append(names_[static_cast<uint8_t>(readUnsigned(record, type, 1))]);
    text.appendChar('\n');
    lines_.endLine();
}

PellamPMUOverflowEventPart::PellamPMUOverflowEventPart(Dorvik& plugin, std::string const& shortName,
                                                       EnumNames const* groupNames)
    : PellamPart(plugin, shortName)
{
    if (groupNames == nullptr)
        return;
    // There is no early exit, so the last element with this name decides. Its value is cut to a
    // byte to compare equal with the one-byte group that fill stores.
    for (auto const& [value, name] : groupNames->names) {
        if (name == "InstructionCounter")
            instructionGroup_ = static_cast<uint8_t>(value);
    }
}

void PellamPMUOverflowEventPart::fill(void const* record)
{
    // The fields are copied out of the record, so format can run later without it.
    records_.push_back({static_cast<uint32_t>(readUnsigned(record, index, 4)),
                        static_cast<uint32_t>(readUnsigned(record, eventId, 4)),
                        static_cast<uint8_t>(readUnsigned(record, counterGroup, 1))});
}

void PellamPMUOverflowEventPart::format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
{
    for (Record const& record : records_) {
        writeLinePrefix(text, timestamp, unit);
        text.append("E PMUOverflow");
        // The instruction counter has no number in its line. A record of another group with index
        // 3 and event 17 prints "E PMUOverflow_COUNTER3_EVENT17".
        if (record.group == instructionGroup_) {
            text.append("_INSTRUCTION_COUNTER");
        } else {
            text.append("_COUNTER");
            text.appendDecimal32(record.index);
            text.append("_EVENT");
            text.appendDecimal32(record.event);
        }
        text.appendChar('\n');
    }
}

PellamDebugEventPart::PellamDebugEventPart(Dorvik& plugin, std::string const& shortName, EnumNames const* eventNames)
    : PellamPart(plugin, shortName), names_(lowByteNames(eventNames))
{
}

void PellamDebugEventPart::fill(void const* record)
{
    records_.emplace_back(static_cast<uint8_t>(readUnsigned(record, event, 1)),
                          static_cast<uint32_t>(readUnsigned(record, value, 4)));
}

void PellamDebugEventPart::format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
{
    for (auto const& [eventValue, data] : records_) {
        writeLinePrefix(text, timestamp, unit);
        text.append("E DebugEvent_");
        // A lookup with find leaves the map unchanged, as this const method requires. A value
        // without a name is printed as its number, so an unnamed 7 gives "E DebugEvent_#7".
        auto const found = names_.find(eventValue);
        if (found != names_.end()) {
            text.append(found->second);
        } else {
            text.appendChar('#');
            text.appendDecimal8(eventValue);
        }
        text.appendChar(' ');
        text.appendHex32(data);
        text.appendChar('\n');
    }
}

void PellamCp15_64Part::fill(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    uint64_t const v = readUnsigned(record, value);
    auto const high = static_cast<unsigned>(v >> 32);
    auto const low = static_cast<unsigned>(v & 0xffffffffU);
    // Both number fields must be present; otherwise values read for absent fields could be matched
    // against the table or printed as a register number.
    bool const numbered = crm.present() && opc.present();
    auto const crmValue = static_cast<unsigned>(readUnsigned(record, crm, 1));
    auto const opcValue = static_cast<unsigned>(readUnsigned(record, opc, 1));
    KnownCp15 const* known = nullptr;
    if (known_ && numbered) {
        for (KnownCp15 const& row : kKnownCp15) {
            if (row.crm == crmValue && row.opc == opcValue)
                known = &row;
        }
    }
    std::size_t nameLength = 0;
    char const* const name = readText(record, regName, &nameLength);
    // The name is chosen in falling order of preference: the built-in table, the record's own
    // name, the crm and opc numbers, then a fixed text. With the table in use, crm 2, opc 0 and a
    // nonzero ns print "R ttbr0_ns", even if the record carries a name.
    if (known != nullptr) {
        char const* const suffix = !known->banked ? "" : (readUnsigned(record, ns, 1) != 0 ? "_ns" : "_s");
        appendPrinted(text, "R %.63s%s %8.8x:%8.8x\n", known->name, suffix, high, low);
    } else if (nameLength != 0) {
        // The precision limits the read to the name's own length, at most 63, so the characters
        // need no terminating zero.
        appendPrinted(text, "R %.*s %8.8x:%8.8x\n", static_cast<int>(std::min<std::size_t>(nameLength, 63)), name, high,
                      low);
    } else if (numbered) {
        appendPrinted(text, "R c%d_%d %8.8x:%8.8x\n", static_cast<int>(crmValue), static_cast<int>(opcValue), high,
                      low);
    } else {
        appendPrinted(text, "R <unknown CP15 system register> %8.8x:%8.8x\n", high, low);
    }
    lines_.endLine();
}

// Keeps values_ sorted by binary search and insertion. A second write to the same register before
// reset overwrites the value in place, so writing 1 and then 2 leaves one line showing 2. Width 0
// stands for the 32-bit source and 1 for the 64-bit one, which keeps equal register numbers of the
// two apart.
void PellamSystemUpdatePart::store(uint8_t width, void const* record, FieldSlot const& reg, FieldSlot const& value)
{
    Value const made{width, static_cast<uint32_t>(readUnsigned(record, reg, 4)), readUnsigned(record, value)};
    auto const at = std::lower_bound(values_.begin(), values_.end(), made, [](Value const& a, Value const& b) {
        return a.width != b.width ? a.width < b.width : a.reg < b.reg;
    });
    if (at != values_.end() && at->width == made.width && at->reg == made.reg)
        at->value = made.value;
    else
        values_.insert(at, made);
}

// Unlike store, this makes a finished line per write, so repeated writes to one register all
// appear.
void PellamSystemUpdatePart::fill128(void const* record)
{
    auto const regValue = static_cast<uint32_t>(readUnsigned(record, reg128, 4));
    uint64_t low = 0;
    uint64_t high = 0;
    readUnsigned128(record, value128, &low, &high);
    zg::TextBuffer& text = lines_.text();
    char const* const name = names128 != nullptr ? names128->find(regValue) : nullptr;
    auto const h = static_cast<unsigned long long>(high);
    auto const l = static_cast<unsigned long long>(low);
    if (name != nullptr) {
        appendPrinted(text, "R %.63s %016llx%016llx\n", name, h, l);
    } else {
        // Without a name the register number is split into its packed fields: bits 13:10, 2:0, 9:6
        // and 5:3, printed in that order. For example, 0xC43 gives "c3_3_c1_0".
        appendPrinted(text, "R c%d_%d_c%d_%d %016llx%016llx\n", static_cast<int>((regValue >> 10) & 0xf),
                      static_cast<int>(regValue & 0x7), static_cast<int>((regValue >> 6) & 0xf),
                      static_cast<int>((regValue >> 3) & 0x7), h, l);
    }
    lines_.endLine();
}

void PellamSystemUpdatePart::format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
{
    // The output order is by width and register, not by arrival: 32-bit updates, then 64-bit ones,
    // and after the loop the 128-bit lines in the order they were filled.
    for (Value const& entry : values_) {
        writeLinePrefix(text, timestamp, unit);
        EnumNames const* const names = entry.width == 0 ? names32 : names64;
        char const* const name = names != nullptr ? names->find(entry.reg) : nullptr;
        if (name != nullptr) {
            text.append("R ");
            text.append(name);
        } else {
            text.append("R sysreg#");
            text.appendDecimal32(entry.reg);
        }
        text.appendChar(' ');
        if (entry.width == 0)
            text.appendHex32(static_cast<uint32_t>(entry.value));
        else
            text.appendHex64(entry.value);
        text.appendChar('\n');
    }
    lines_.writeLines(*this, text, timestamp, unit);
}

void PellamHDBSSPart::fill(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    // Read first because it decides the line's shape: an aborted update has no index, address or
    // VALID field, but still prints the entry data and the fields up to TTWL.
    bool const aborted = readUnsigned(record, wasAborted, 1) != 0;
    text.append("HDBSS");
    if (aborted) {
        text.append(" ABORTED(structure full)");
    } else {
        text.append(" ENTRY_INDEX=");
        text.appendDecimal64(readUnsigned(record, entryIndex, 4));
        text.append(" ENTRY_ADDR=");
        text.appendHex0x64(readUnsigned(record, entryAddr));
    }
    text.append(" ENTRY_DATA=");
    text.appendHex0x64(readUnsigned(record, entryData));
    text.append(" IPA=");
    text.appendHex0x64(readUnsigned(record, ipa));
    text.append(" NSIPA=");
    text.appendDigit(readUnsigned(record, nsIpa, 1) != 0 ? 1 : 0);
    text.append(" TTWL=");
    text.appendDecimal64(readUnsigned(record, ttwl, 1));
    if (!aborted) {
        text.append(" VALID=");
        text.appendDigit(readUnsigned(record, valid, 1) != 0 ? 1 : 0);
    }
    text.appendChar('\n');
    lines_.endLine();
}

}  // namespace dorvik
