/*
 * Turns trace records of memory-system components into text lines, one line for each record that
 * is kept. A fill method reads fields through its slots, appends to the text buffer of `lines_`,
 * and calls `endLine()` last, which makes the line count as pending until the step is written or
 * reset. The slots, flags and name tables must therefore be set before the first record arrives.
 * Most parts keep nothing between records except these lines, but the entry cache remembers
 * address and security state by index, because its later records carry only the index. Field order
 * and spacing within a line are the output format.
 */
#include "plugins/text_trace/PirnComponentParts.h"

#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/PirnText.h"

#include <cstring>
#include <string_view>

namespace dorvik {

namespace {

// Indexed by the security-state byte, so the order is fixed. Regime 1 with state 1 prints "
// EL1_ns"; the caller checks for values of 4 and above before indexing.
std::string_view const kStateNames[] = {"s", "ns", "rt", "rl"};

void appendName(zg::TextBuffer& text, std::string const& name)
{
    text.append(name.data(), name.size());
}

}  // namespace

// A nonzero slot size marks a fixed-size field. Its bytes are not copied: the pointer leads into
// the record itself and must be used up while the record is still valid. Everything else,
// including a field the record lacks, goes to `readBytes`.
unsigned char const* fieldBytes(void const* record, FieldSlot const& slot, std::size_t* count)
{
    if (slot.present() && slot.size != 0) {
        *count = slot.size;
        return static_cast<unsigned char const*>(record) + slot.offset;
    }
    return readBytes(record, slot, count);
}

// TLB lines.

PellamTlbPart::PellamTlbPart(Dorvik& plugin, std::string const& shortName, std::string const& name)
    : PellamLinePart(plugin, shortName), name_(name)
{
}

// Shared by the fill and evict lines, so a change here alters both. The regime decides what
// follows the address: regime 0 prints no EL text and needs `ns` before a hyp or VMID part
// appears, regime 1 prints a VMID, 2 and 3 print neither, and a higher value prints " error".
void PellamTlbPart::appendContext(zg::TextBuffer& text, Slots const& slots, void const* record,
                                  unsigned vaddrBytes) const
{
    auto byte = [record](FieldSlot const& slot) { return static_cast<uint8_t>(readUnsigned(record, slot, 1)); };
    uint8_t const ns = byte(slots.ns);
    uint8_t const regime = byte(slots.regime);
    uint8_t const securityState = byte(slots.securityState);
    appendSizeText(text, byte(slots.pageSize));
    // The number is the length of the literal, here and in the other two-argument appends; change
    // both together, or text is cut short or read past its end.
    text.append(" 0x", 3);
    text.appendHexAtLeast(readUnsigned(record, slots.vbase, vaddrBytes), 8);
    // With four states the `pas` byte is passed on as it is. With two, any nonzero `ns` becomes 1.
    appendSecurityState(text, fourState ? byte(slots.pas) : (ns != 0 ? 1 : 0), fourState);
    if (regime != 0) {
        text.append(" EL", 3);
        text.appendDecimal8(regime);
        text.appendChar('_');
        text.append(securityState < 4 ? kStateNames[securityState] : "(Error)");
    }
    switch (regime) {
    case 0:
        // A secure regime 0 entry has no VMID to show and stops here. A non-secure one is either
        // marked hyp or falls through to the VMID of case 1.
        if (ns == 0)
            break;
        if (byte(slots.hyp) != 0) {
            text.append(" hyp", 4);
            break;
        }
        [[fallthrough]];
    case 1:
        text.append(" vmid=", 6);
        text.appendHexAtLeast(readUnsigned(record, slots.vmid, 4), 1);
        break;
    case 2:
    case 3:
        break;
    default:
        text.append(" error", 6);
        break;
    }
    auto const asid = static_cast<uint32_t>(readUnsigned(record, slots.asid, 4));
    // The ASID is shown only for an entry with `nG` set, and the value 0xfffffffe suppresses it
    // even then.
    if (byte(slots.nG) != 0 && asid != 0xfffffffeU) {
        text.append(", nG asid=", 10);
        text.appendHexAtLeast(asid, 1);
    }
}

// The context gives the virtual side; the part after the colon gives the physical address, then
// the memory attributes and the flags.
void PellamTlbPart::fillFill(void const* record)
{
    Slots const& s = fillSlots;
    auto byte = [record](FieldSlot const& slot) { return static_cast<uint8_t>(readUnsigned(record, slot, 1)); };
    zg::TextBuffer& text = lines_.text();
    text.append("TLB FILL ", 9);
    appendName(text, name_);
    text.appendChar(' ');
    appendContext(text, s, record, 8);
    text.append(":0x", 3);
    text.appendHexAtLeast(readUnsigned(record, s.pbase), 10);
    // This second security state belongs to the physical address. In the two-state form it comes
    // from `nsDesc`, not from the `ns` used before the colon, so the two can differ on one line.
    // With four states both use `pas`.
    appendSecurityState(text, fourState ? byte(s.pas) : (byte(s.nsDesc) != 0 ? 1 : 0), fourState);
    text.appendChar(' ');
    // Filled by position, so the order must match the members of `MemoryAttributes`; two swapped
    // bytes would still compile and print wrong attributes.
    MemoryAttributes const attributes{byte(s.memType),   byte(s.outerType), byte(s.outerRa), byte(s.outerWa),
                                      byte(s.innerType), byte(s.innerRa),   byte(s.innerWa), byte(s.shareability)};
    names.append(text, attributes);
    struct Flag
    {
        std::string_view label;
        FieldSlot const& slot;
    };
    // The array order is the print order. Each entry refers to a slot instead of copying it, which
    // is fine because the array does not outlive the call.
    Flag const flags[] = {{" xn=", s.xn}, {" pxn=", s.pxn},         {" ContiguousHint=", s.contiguousHint},
                          {" xs=", s.xs}, {" Assured=", s.assured}, {" AMEC=", s.amec}};
    for (Flag const& flag : flags) {
        text.append(flag.label);
        text.appendHexAtLeast(readUnsigned(record, flag.slot, 4), 1);
    }
    endLine();
}

void PellamTlbPart::fillEvict(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    text.append("TLB EVICT ", 10);
    appendName(text, name_);
    text.appendChar(' ');
    // An eviction's VBASE is read as 32 bits.
    appendContext(text, evictSlots, record, 4);
    endLine();
}

// Walk-cache lines.

PellamWalkCachePart::PellamWalkCachePart(Dorvik& plugin, std::string const& shortName, std::string const& name)
    : PellamLinePart(plugin, shortName), name_(name)
{
}

// Differs from the TLB context: the VMID depends on `ns` and `hyp` alone, and the ASID is always
// printed. With ns 1, hyp 0, vmid 3 and asid 5 the tail is "_NS vmid=3, asid=5"; with ns 0 it is
// just ", asid=5".
void PellamWalkCachePart::appendContext(zg::TextBuffer& text, Slots const& slots, void const* record) const
{
    appendSizeText(text, static_cast<unsigned>(readUnsigned(record, slots.pageSize, 1)));
    text.append(" 0x", 3);
    text.appendHexAtLeast(readUnsigned(record, slots.vbase), 8);
    if (readUnsigned(record, slots.ns, 1) != 0) {
        text.append("_NS", 3);
        if (readUnsigned(record, slots.hyp, 1) != 0) {
            text.append(" hyp", 4);
        } else {
            text.append(" vmid=", 6);
            text.appendHexAtLeast(readUnsigned(record, slots.vmid, 4), 1);
        }
    }
    text.append(", asid=", 7);
    text.appendHexAtLeast(readUnsigned(record, slots.asid, 4), 1);
}

void PellamWalkCachePart::fillFill(void const* record)
{
    Slots const& s = fillSlots;
    zg::TextBuffer& text = lines_.text();
    text.append("WALKCACHE FILL ", 15);
    appendName(text, name_);
    text.appendChar(' ');
    appendContext(text, s, record);
    text.append(":0x", 3);
    text.appendHexAtLeast(readUnsigned(record, s.paddr), 10);
    // Marks the address after the colon, independently of the "_NS" the context may have put on
    // the virtual address.
    if (readUnsigned(record, s.nsTable, 1) != 0)
        text.append("_NS", 3);
    text.append("  aptable=", 10);
    text.appendHexAtLeast(readUnsigned(record, s.apTable, 4), 1);
    text.append(" xntable=", 9);
    text.appendHexAtLeast(readUnsigned(record, s.xnTable, 4), 1);
    text.append(" pxntable=", 10);
    text.appendHexAtLeast(readUnsigned(record, s.pxnTable, 4), 1);
    text.append(" assured=", 9);
    // Reduced to 0 or 1, while the three table fields before it keep their value in hex.
    text.appendDigit(readUnsigned(record, s.assured, 4) != 0 ? 1 : 0);
    endLine();
}

void PellamWalkCachePart::fillEvict(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    text.append("WALKCACHE EVICT ", 16);
    appendName(text, name_);
    text.appendChar(' ');
    appendContext(text, evictSlots, record);
    endLine();
}

// Set-associative cache lines.

PellamCachePart::PellamCachePart(Dorvik& plugin, std::string const& shortName, std::string const& name)
    : PellamLinePart(plugin, shortName), name_(name)
{
}

void PellamCachePart::fill(Operation operation, void const* record)
{
    // In the order of `Operation`, which also indexes `slots`; a new operation needs its name at
    // the same position. `kOperationCount` itself is not a valid argument.
    static char const* const kOperations[kOperationCount] = {"FILL", "EVICT", "CLEAN", "INVAL"};
    Slots const& s = slots[operation];
    if (instructionCache)
        plugin_.flushOnce();
    zg::TextBuffer& text = lines_.text();
    text.append("CACHE ", 6);
    appendName(text, name_);
    text.append(" LINE ", 6);
    text.appendHex8(static_cast<uint8_t>(readUnsigned(record, s.set, 2)));
    text.appendChar('.');
    text.appendHex8(static_cast<uint8_t>(readUnsigned(record, s.way, 1)));
    text.appendChar(' ');
    text.append(kOperations[operation]);
    text.appendChar(' ');
    appendAddress0x(text, readUnsigned(record, s.paddr));
    if (readUnsigned(record, s.ns, 1) != 0)
        text.append("_NS", 3);
    endLine();
}

// Cache entry lines.

PellamPVCachePart::PellamPVCachePart(Dorvik& plugin, std::string const& shortName, std::string const& name)
    : PellamLinePart(plugin, shortName), name_(name)
{
}

// Records what the entry now holds, so that later invalidate and dirty records, which bring only
// an index, can be printed with an address. Allocating an index already in the table overwrites
// its old contents.
void PellamPVCachePart::fillAlloc(AllocSlots const& slots, void const* record)
{
    auto const index = static_cast<uint32_t>(readUnsigned(record, slots.entryIndex, 4));
    Entry& entry = entries_[index];
    entry.address = readUnsigned(record, slots.nsAddr);
    entry.memoryAttributes = static_cast<uint16_t>(readUnsigned(record, slots.memoryAttributes, 2));
    entry.pas = static_cast<uint8_t>(readUnsigned(record, slots.pas, 1));
    writeLine(index, "ALLOC", entry.address, entry.pas);
}

// Prints the address the entry held before it was invalidated. An index never allocated still gets
// a line, with address 0, and so does a second invalidation in a row.
void PellamPVCachePart::fillInvalid(void const* record)
{
    auto const index = static_cast<uint32_t>(readUnsigned(record, invalidIndex, 4));
    auto const found = entries_.find(index);
    if (found == entries_.end()) {
        writeLine(index, "INVAL", 0, 0);
        return;
    }
    // Copied before the entry is cleared, since the line needs the old values.
    Entry const was = found->second;
    // Cleared, not removed: the index keeps its slot for the next allocation.
    found->second = Entry{};
    writeLine(index, "INVAL", was.address, was.pas);
}

// Only looks the entry up: an unknown index prints address 0 and is not added to the table, and
// the dirty status is not remembered.
void PellamPVCachePart::fillDirty(void const* record)
{
    auto const index = static_cast<uint32_t>(readUnsigned(record, dirtyIndex, 4));
    auto const found = entries_.find(index);
    Entry const entry = found != entries_.end() ? found->second : Entry{};
    writeLine(index, readUnsigned(record, dirtyStatus, 1) != 0 ? "DIRTY" : "CLEAN", entry.address, entry.pas);
}

void PellamPVCachePart::writeLine(uint32_t index, char const* operation, uint64_t address, uint8_t pas)
{
    zg::TextBuffer& text = lines_.text();
    text.append("CACHE ", 6);
    appendName(text, name_);
    text.append(" LINE ", 6);
    // High byte first, so index 291 (0x123) is written as 0123.
    text.appendHex8(static_cast<uint8_t>(index >> 8));
    text.appendHex8(static_cast<uint8_t>(index));
    text.appendChar(' ');
    text.append(operation);
    text.append(" 0x", 3);
    // Bit 63 repeats bit 62: the model keeps a flag of its own in bit 63.
    uint64_t const shown = (address & ~(uint64_t{1} << 63)) | ((address >> 62 & 1) << 63);
    // For example 0x4000000000001000 is shown as 0xC000000000001000, and 0x8000000000001000 as
    // 0x1000, because its bit 62 is clear.
    text.appendHexAddress(shown);
    if (fourState)
        appendSecurityState(text, pas, true);
    else if (pas != 0)
        text.append("_NS", 3);
    endLine();
}

// Bus-logger lines.

namespace {

// Matches the whole name or its last dotted component: "top.ext_bus" matches "ext_bus",
// "my_ext_bus" does not. The length tests come first, so the index of the dot cannot wrap below
// zero.
bool endsWithName(std::string const& name, char const* suffix)
{
    std::size_t const length = std::strlen(suffix);
    if (name.size() == length)
        return name == suffix;
    return name.size() > length && name[name.size() - length - 1] == '.' &&
           name.compare(name.size() - length, length, suffix) == 0;
}

// ACE operations that move no data.
constexpr char const* kNoDataOperations[] = {
    "CleanShared",    "CleanInvalid",           "MakeInvalid", "CleanUnique", "MakeUnique",
    "Memory_Barrier", "SynchronisationBarrier", "Evict"};

// Indexed by response value. The trailing space separates the response from the data bytes.
char const* const kResponses[] = {"OK ", "EXOKAY ", "SLVERR ", "DECERR "};

}  // namespace

PellamWendraLoggerPart::PellamWendraLoggerPart(Dorvik& plugin, std::string const& shortName, std::string const& name)
    : PellamLinePart(plugin, shortName), name_(name), externalBus_(endsWithName(name, "ext_bus"))
{
}

// Only the low byte of the value selects the entry, so a later element with the same low byte
// replaces the earlier one. An operation is taken to carry data unless its exact name is in the
// no-data list.
void PellamWendraLoggerPart::addAceName(uint32_t value, char const* name)
{
    AceEntry& entry = ace_[value & 0xff];
    entry.name = name;
    entry.isDefault = entry.name == "Default";
    entry.carriesData = true;
    for (char const* noData : kNoDataOperations) {
        if (entry.name == noData)
            entry.carriesData = false;
    }
}

// Writes the attribute word as fixed columns, with '_' or another letter for a clear bit. On the
// external bus, an 8-byte read with attr 0x2ff and the default operation begins "BR8D__S  OWRCBS
// IWRCBS ".
void PellamWendraLoggerPart::fill(char direction, Slots const& slots, void const* record)
{
    auto const attr = static_cast<uint32_t>(readUnsigned(record, slots.attr, 4));
    auto bit = [attr](unsigned number) { return (attr >> number & 1) != 0; };
    std::size_t count = 0;
    // Fetched first because the byte count stands at the head of the line, while the bytes
    // themselves come last.
    unsigned char const* const data = fieldBytes(record, slots.data, &count);
    zg::TextBuffer& text = lines_.text();
    if (externalBus_) {
        text.appendChar('B');
    } else {
        appendName(text, name_);
        text.appendChar(' ');
    }
    text.appendChar(direction);
    text.appendDecimal64(count);
    text.appendChar(bit(12) ? 'I' : 'D');
    // Bit 17 wins when bits 17 and 20 are both set.
    text.appendChar(bit(17) ? 'X' : bit(20) ? 'L' : '_');
    text.appendChar(bit(10) ? 'P' : '_');
    // Bit 26 switches the security text to the two-letter pair; without it bit 11 alone chooses N
    // or S.
    if (bit(26))
        text.append(bit(11) ? "RL" : "RT", 2);
    else
        text.appendChar(bit(11) ? 'N' : 'S');
    AceEntry const& ace = ace_[readUnsigned(record, slots.ace, 1) & 0xff];
    if (!ace.isDefault) {
        text.appendChar('(');
        appendName(text, ace.name);
        text.appendChar(')');
    }
    // 0 marks neither column group with 'S', 1 marks only the inner one, 2 and 3 mark both.
    unsigned const shareable = attr >> 8 & 3;
    text.append("  O", 3);
    text.appendChar(bit(7) ? 'W' : '_');
    text.appendChar(bit(6) ? 'R' : '_');
    text.appendChar(bit(5) ? 'C' : '_');
    text.appendChar(bit(4) ? 'B' : '_');
    text.appendChar(shareable >= 2 ? 'S' : '_');
    text.append(" I", 2);
    text.appendChar(bit(3) ? 'W' : '_');
    text.appendChar(bit(2) ? 'R' : '_');
    text.appendChar(bit(1) ? 'C' : '_');
    text.appendChar(bit(0) ? 'B' : '_');
    text.appendChar(shareable != 0 ? 'S' : '_');
    text.appendChar(' ');
    text.appendHex8(static_cast<uint8_t>(readUnsigned(record, slots.masterId, 4)));
    text.appendChar(' ');
    appendAddress(text, readUnsigned(record, slots.paddr));
    text.appendChar(' ');
    uint64_t const response = readUnsigned(record, slots.response, 1);
    if (response < 4) {
        text.append(kResponses[response]);
    } else {
        text.appendChar('?');
        text.appendDecimal64(response);
        text.appendChar('?');
    }
    // Writes show their data whatever the response. A read shows it only for OK or EXOKAY, and
    // only if the operation moves data, so a CleanUnique read ends after its response.
    if (direction == 'W' || (response <= 1 && ace.carriesData))
        appendDataBytes(text, data, count);
    endLine();
}

// Memory-access lines.

MemoryAccessPart::MemoryAccessPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName, bool write)
    : PellamLinePart(plugin, shortName), owner_(owner), write_(write)
{
}

// An 8-byte read with lock 2 and response 0 gives "MR8L", the address and " (ABORTED)".
void MemoryAccessPart::fill(void const* record)
{
    auto const accessSize = static_cast<uint8_t>(readUnsigned(record, size, 1));
    uint64_t const lockValue = readUnsigned(record, lock, 1);
    uint64_t const responseValue = readUnsigned(record, response, 1);
    zg::TextBuffer& text = lines_.text();
    text.appendChar('M');
    text.appendChar(write_ ? 'W' : 'R');
    text.appendDecimal8(accessSize);
    // `trans` is consulted only when the lock value is 0, so a locked or exclusive access never
    // shows 'T'.
    if (lockValue >= 3)
        text.appendChar('?');
    else if (lockValue == 1)
        text.appendChar('X');
    else if (lockValue == 2)
        text.appendChar('L');
    else if (readUnsigned(record, trans, 1) != 0)
        text.appendChar('T');
    text.appendChar(' ');
    // ADDR is read as 32 bits.
    owner_.formatAddress(text, readUnsigned(record, addr, 4), true, accessSize);
    // An aborted read has no data to show; a write prints what it tried to store even when it
    // aborted.
    if (write_ || responseValue != 0) {
        // SIZE bytes, but never more than the record holds.
        std::size_t count = 0;
        unsigned char const* const bytes = fieldBytes(record, data, &count);
        text.appendChar(' ');
        appendDataBytes(text, bytes, count < accessSize ? count : accessSize);
    }
    // Response 1 is the normal case and adds nothing.
    if (responseValue == 0)
        text.append(" (ABORTED)");
    else if (responseValue == 2)
        text.append(" (FAILED)");
    else if (responseValue != 1)
        text.append(" (UNKNOWN)");
    endLine();
}

// Atomic-operation lines.

namespace {

// Indexed by the operation value, so entries may be added only at the end; one inserted earlier
// would rename all that follow.
constexpr char const* kAtomicOperations[] = {
    "ADD", "BIC",    "EOR",    "ORR",    "SMAX",    "SMIN",    "UMAX",    "UMIN",    "SWP",     "CAS",      "CASd",
    "ACC", "RCWCLR", "RCWSWP", "RCWSET", "RCWSCLR", "RCWSSWP", "RCWSSET", "RCWCASc", "RCWCASd", "RCWSCASc", "RCWSCASd"};

}  // namespace

PellamAtomicPart::PellamAtomicPart(Dorvik& plugin, std::string const& shortName, bool filterByCore)
    : PellamLinePart(plugin, shortName), filterByCore_(filterByCore)
{
}

// The filter runs before any text is written, so a rejected record leaves no partial line. An
// 8-byte operation 8 starts "MU8_SWP ".
void PellamAtomicPart::fill(void const* record)
{
    // With an empty label there is no core to compare with, and every master's accesses are kept.
    if (filterByCore_ && !label_.empty()) {
        // The label of core N is "cpuN ".
        char master[16] = "cpu";
        // `this->` is needed because the local array hides the field slot. One byte is read, so
        // the number is at most 255 and "cpu255 " fits the array easily.
        auto const number = static_cast<unsigned>(readUnsigned(record, this->master, 1));
        int length = 3;
        if (number >= 100)
            master[length++] = static_cast<char>('0' + number / 100);
        // Tests the whole number, not the tens digit, so master 105 keeps its middle zero.
        if (number >= 10)
            master[length++] = static_cast<char>('0' + number / 10 % 10);
        master[length++] = static_cast<char>('0' + number % 10);
        master[length++] = ' ';
        // Equal length is required as well as equal text, so "cpu1 " does not accept master 12.
        if (label_.size() != static_cast<std::size_t>(length) || label_.compare(0, label_.size(), master, length) != 0)
            return;
    }
    std::size_t count = 0;
    unsigned char const* const bytes = fieldBytes(record, storeValue, &count);
    uint64_t const op = readUnsigned(record, operation, 4);
    zg::TextBuffer& text = lines_.text();
    text.append("MU", 2);
    text.appendDecimal64(count);
    text.appendChar('_');
    // The bound follows the table's size, so a name added there needs no change here.
    if (op < sizeof kAtomicOperations / sizeof kAtomicOperations[0]) {
        text.append(kAtomicOperations[op]);
    } else {
        // No name: the value between question marks, as an unknown response.
        text.appendChar('?');
        text.appendDecimal64(op);
        text.appendChar('?');
    }
    text.appendChar(' ');
    appendAddress(text, readUnsigned(record, paddr));
    if (readUnsigned(record, ns, 1) != 0)
        text.append("_NS", 3);
    text.appendChar(' ');
    appendDataBytes(text, bytes, count);
    endLine();
}

}  // namespace dorvik
