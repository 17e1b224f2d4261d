/*
 * Turns raw trace records into the text lines of an Arm instruction trace, one family of lines per
 * part. A fill call reads a record's fields through slots and keeps the values in the part; a
 * later format call writes them to the step's text with time and unit in front. System-register,
 * memory and tag parts instead write finished lines without a prefix to a line list, and
 * writeEachLine adds the prefixes while copying them out. Values wait in the part between the two
 * calls, so fills have to come first, and the reset methods drop what one step kept before the
 * next is filled.
 */
#include "plugins/text_trace/PellamParts.h"

#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/Messages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace dorvik {

namespace {

// Never returns, so code after a caller's null check can use the new pointer without another
// branch. The text is the single argument for msg::kErrorFormat, so that format has to take
// exactly one string.
[[noreturn]] void growthFailed(char const* text)
{
    std::fprintf(stderr, msg::kErrorFormat, text);
    std::abort();
}

// Measures with strlen, so chars has to be a terminated, non-null string. Callers whose name may
// be missing test it first.
void appendText(zg::TextBuffer& text, char const* chars)
{
    text.append(chars, std::strlen(chars));
}

// The casts keep only the low 16 bits, so callers may pass a shifted word without masking it:
// 0x12345678 comes out as 5678.
void appendHex16Bits(zg::TextBuffer& text, uint32_t value)
{
    text.appendHex8(static_cast<uint8_t>(value >> 8));
    text.appendHex8(static_cast<uint8_t>(value));
}

// The mask makes every argument a valid index; a tag byte of 0x17 shows as 7, its low four bits.
char hexDigit(unsigned value)
{
    return "0123456789abcdef"[value & 0xf];
}

// Names of the atomic operations by LOCK - 3.
constexpr char const* kAtomicNames[] = {
    "ADD", "BIC",    "EOR",    "ORR",    "SMAX",    "SMIN",    "UMAX",    "UMIN",    "SWP",     "CASc",     "CASd",
    "ACC", "RCWCLR", "RCWSWP", "RCWSET", "RCWSCLR", "RCWSSWP", "RCWSSET", "RCWCASc", "RCWCASd", "RCWSCASc", "RCWSCASd"};

// A response of 1 adds nothing, nor does any value not tested here. Response 3 is marked only for
// callers that ask for it: fillAccess does, fillCacheZero does not.
void appendResponse(zg::TextBuffer& text, uint64_t response, bool withUnsupported)
{
    if (response == 0)
        text.append(" (ABORTED)");
    else if (response == 2)
        text.append(" (FAILED)");
    else if (response == 3 && withUnsupported)
        text.append(" (UNSUPPORTED)");
}

}  // namespace

// Codes 0 to 3 index the letters and the rest become '?', so a wide or unexpected field value
// can't read past the string.
char isetLetter(uint64_t code)
{
    return code < 4 ? "ATJX"[code] : '?';
}

// The numbers go in the order crn, opc1, crm, opc2, the same order as the fields of Cp15Entry.
// With prefix "c" and 7, 0, 10, 4 the result is "c7_0_c10_4"; the second 'c' is fixed text and not
// part of the prefix.
void appendEncoding(zg::TextBuffer& text, char const* prefix, uint64_t crn, uint64_t opc1, uint64_t crm, uint64_t opc2)
{
    appendText(text, prefix);
    text.appendDecimal64(crn);
    text.appendChar('_');
    text.appendDecimal64(opc1);
    text.append("_c");
    text.appendDecimal64(crm);
    text.appendChar('_');
    text.appendDecimal64(opc2);
}

// Takes a length because names read from a record come as pointer and count. Names longer than 63
// characters are cut, and the caller adds the blank before the value.
void appendRegisterName(zg::TextBuffer& text, char const* name, std::size_t length)
{
    text.append("R ");
    text.append(name, std::min<std::size_t>(length, 63));
}

// A non-empty short name gets its trailing blank here once, so no line has to decide whether a
// separator is needed; an empty one stays empty and adds no stray blank.
PellamPart::PellamPart(Dorvik& plugin, std::string const& shortName)
    : plugin_(plugin), label_(shortName.empty() ? shortName : shortName + " "), prefix_(plugin.linePrefix())
{
}

// Builds "<time> <unit> " in the fixed array text_: time 1200 with unit "ns" takes 4 + 1 + 2 + 1 =
// 8 bytes and gives "1200 ns ". Returns false when that doesn't fit. time_ and unitLength_
// describe the stored text, so they change only on success.
bool LinePrefix::format(uint64_t timestamp, std::string const& unit)
{
    // Another time or unit inside a step: the step's lines compare again.
    stepUnit_ = nullptr;
    char digits[zg::TextBuffer::kMaxDecimalDigits];
    char* const end = digits + sizeof digits;
    // The digits are written backwards from the end of the array, so the returned pointer marks
    // the first digit and the distance to end is the digit count.
    char const* const begin = zg::TextBuffer::formatDecimal(end, timestamp);
    auto const count = static_cast<std::size_t>(end - begin);
    std::size_t const length = count + 1 + unit.size() + 1;
    // Tested before any byte is copied, so a long unit can't overrun text_. Setting length_ to 0
    // also discards the previous prefix, which would otherwise still look usable.
    if (length > sizeof text_) {
        length_ = 0;
        return false;
    }
    std::memcpy(text_, begin, count);
    text_[count] = ' ';
    std::memcpy(text_ + count + 1, unit.data(), unit.size());
    text_[length - 1] = ' ';
    time_ = timestamp;
    unitLength_ = unit.size();
    length_ = length;
    return true;
}

// The initialiser reads capacity_, so that member has to be declared before ends_ and already hold
// its starting value. It must not be 0 either, since endLine grows by doubling.
FBL::FBL() : ends_(static_cast<uint64_t*>(std::malloc(capacity_ * sizeof(uint64_t))))
{
    if (ends_ == nullptr)
        growthFailed("FBL realloc failed");
}

FBL::~FBL()
{
    std::free(ends_);
}

// Closes the current line by recording where the text ends now. The entry is an offset and not a
// pointer, so it stays right when text_ grows and moves. Callers append the newline first, which
// makes it part of the line.
void FBL::endLine()
{
    if (count_ == capacity_) {
        auto* const grown = static_cast<uint64_t*>(std::realloc(ends_, 2 * capacity_ * sizeof(uint64_t)));
        if (grown == nullptr)
            growthFailed("FBL realloc failed");
        // ends_ and capacity_ change only after the null check, so the two agree whenever control
        // gets past this block.
        ends_ = grown;
        capacity_ *= 2;
    }
    ends_[count_++] = text_.size();
}

// Forgets the lines but keeps the array of ends at its grown size, so later steps of similar size
// need no new allocation for it.
void FBL::clear()
{
    count_ = 0;
    text_.reset();
}

// Copies each closed line into the step behind a prefix. Line i runs from the end of line i - 1 to
// its own end: with ends 10 and 17, the second line starts at 10 and has 7 bytes. Text appended
// after the last endLine is not written, and the list itself is left unchanged.
void FBL::writeEachLine(PellamPart const& part, zg::TextBuffer& step, uint64_t timestamp, std::string const& unit) const
{
    // The prefix room depends only on the unit, which is the same for all lines of the call, so it
    // is worked out once before the loop.
    std::size_t const prefixRoom = part.linePrefixRoom(unit);
    uint64_t begin = 0;
    for (uint64_t line = 0; line < count_; ++line) {
        auto const length = static_cast<std::size_t>(ends_[line] - begin);
        zg::TextCursor cursor(step, prefixRoom + length);
        part.writeLinePrefix(cursor, timestamp, unit);
        cursor.put(text_.data() + begin, length);
        begin = ends_[line];
    }
}

CopiedText::~CopiedText()
{
    std::free(bytes_);
}

// Replaces the content with a copy, so the source may go away afterwards. The source must not lie
// inside bytes_, because realloc may move that block before the copy. No terminator is added:
// readers have to use the stored length.
void CopiedText::assign(char const* text, std::size_t count)
{
    if (count > capacity_) {
        // Adding the old capacity guarantees room for count and also spreads the cost of growth:
        // capacity 40 and count 50 give 90.
        std::size_t const capacity = capacity_ + count;
        auto* const grown = static_cast<char*>(std::realloc(bytes_, capacity));
        if (grown == nullptr)
            growthFailed(failure_);
        bytes_ = grown;
        capacity_ = capacity;
    }
    // An empty text may come with a null pointer, and bytes_ may still be null too; memcpy must
    // not be given either, even for 0 bytes.
    if (count != 0)
        std::memcpy(bytes_, text, count);
    length_ = count;
}

// Instruction lines.

PellamInstPart::PellamInstPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName,
                               EnumNames const* modeNames)
    : PellamPart(plugin, shortName), owner_(owner)
{
    if (modeNames != nullptr)
        modeNames_ = *modeNames;
}

// Keeps one instruction, and a second fill before format replaces the first. The order matters
// within the method: ns_ is set before addresses_ copies it, and size_ before the opcode width is
// chosen from it.
void PellamInstPart::fill(void const* record)
{
    pc_ = readUnsigned(record, slots.pc);
    opcode_ = static_cast<uint32_t>(readUnsigned(record, slots.opcode, 4));
    unsigned const iset = static_cast<unsigned>(readUnsigned(record, slots.iset, 1));
    instCount_ = readUnsigned(record, slots.instCount);
    size_ = static_cast<uint32_t>(readUnsigned(record, slots.size, 1));
    // 255 stands for "no mode" and makes format leave out the whole mode column, so a record whose
    // mode field holds 255 is shown the same way.
    mode_ = slots.mode.present() ? static_cast<uint8_t>(readUnsigned(record, slots.mode, 1)) : 255;
    // Three states: '\0' when the record has no such field, 's' for 0 and 'n' for any other value.
    // The letter itself is later printed after the mode name.
    ns_ = !slots.ns.present() ? '\0' : (readUnsigned(record, slots.ns, 1) == 0 ? 's' : 'n');
    addresses_ = {readUnsigned(record, slots.paddr), readUnsigned(record, slots.nsdesc, 1) != 0,
                  readUnsigned(record, slots.paddr2), readUnsigned(record, slots.nsdesc2, 1) != 0, ns_};
    // Without the slot, securityState_ keeps the value it already had.
    if (slots.securityState.present())
        securityState_ = static_cast<uint8_t>(readUnsigned(record, slots.securityState, 1));
    std::size_t length = 0;
    char const* const text = readText(record, slots.disass, &length);
    // The text is copied because format runs later, when the record's own bytes may no longer be
    // there.
    disassembly_.assign(text, length);
    pending_ = true;
    iset_ = iset;
    isetLetter_ = letterOf(iset);
    // Instruction sets 1 and 3 mix 2-byte and 4-byte opcodes, so the size field decides; any size
    // other than 4 counts as 2. The width steers both putOpcode and conditionPasses.
    if (iset == 1 || iset == 3)
        opcodeWidth_ = size_ == 4 ? 4 : 2;
    else
        opcodeWidth_ = iset == 2 ? 0 : 4;
}

char PellamInstPart::letterOf(unsigned iset) const
{
    return isetLetter(iset);
}

// For instruction sets 1 and 3 the low half is printed first: a 4-byte opcode_ of 0x12345678 comes
// out as 56781234, and a 2-byte one as just 5678. Set 2 has no opcode to show. All other codes,
// including unknown ones, print the full word.
void PellamInstPart::putOpcode(zg::TextCursor& line) const
{
    if (iset_ == 1 || iset_ == 3) {
        line.putHex16(static_cast<uint16_t>(opcode_));
        if (opcodeWidth_ == 4)
            line.putHex16(static_cast<uint16_t>(opcode_ >> 16));
    } else if (iset_ == 2) {
        line.put('?');
    } else {
        line.putHex32(opcode_);
    }
}

// Remembers the last looked-up mode, since consecutive instructions usually share it. A null
// result is remembered as well, so an unnamed mode is not searched again for each instruction.
// This relies on modeNames_ staying unchanged after construction.
char const* PellamInstPart::modeName()
{
    if (namedMode_ != mode_) {
        namedMode_ = mode_;
        modeName_ = modeNames_.find(mode_);
    }
    return modeName_;
}

// Tells whether the kept instruction's condition holds for the given flags. Only letter 'T' is
// examined; the others report true. Needs a completed fill, as it uses the opcode, width and
// letter stored there.
bool PellamInstPart::conditionPasses(uint32_t cpsr) const
{
    if (isetLetter_ != 'T')
        return true;
    // 14 is the "always" condition, the answer for an instruction that is neither a conditional
    // branch nor in an IT block.
    unsigned cond = 14;
    // The IT state is split in the CPSR: bits 15 to 10 hold its upper six bits and bits 26 to 25
    // its lower two. A cpsr of 0x1800 yields 6 from the first field, shifted to 0x18.
    unsigned const it = (((cpsr >> 10) & 0x3f) << 2) | ((cpsr >> 25) & 0x3);
    // A 16-bit conditional branch carries its condition in bits 11 to 8, so 0xd1fe gives 1. Values
    // 14 and 15 in that place are not branches, and the switch below treats both as passing.
    if (opcodeWidth_ == 2 && (opcode_ & 0xf000) == 0xd000)
        cond = (opcode_ >> 8) & 0xf;
    else if (opcodeWidth_ == 4 && (opcode_ & 0xf800d000) == 0xe0008000)
        cond = (opcode_ >> 22) & 0xf;
    // A non-zero low nibble means the instruction is inside an IT block, whose condition is the
    // high nibble. 0x18 therefore gives condition 1. The test comes last so that the block's
    // condition wins.
    if ((it & 0xf) != 0)
        cond = (it >> 4) & 0xf;
    bool const n = (cpsr >> 31) & 1;
    bool const z = (cpsr >> 30) & 1;
    bool const c = (cpsr >> 29) & 1;
    bool const v = (cpsr >> 28) & 1;
    bool result = true;
    // Conditions come in pairs: the upper three bits choose the test and the lowest bit inverts
    // it. Condition 0 asks for Z set and condition 1 takes the same case but passes when Z is
    // clear.
    switch (cond >> 1) {
    case 0:
        result = z;
        break;
    case 1:
        result = c;
        break;
    case 2:
        result = n;
        break;
    case 3:
        result = v;
        break;
    case 4:
        result = c && !z;
        break;
    case 5:
        result = n == v;
        break;
    case 6:
        result = !z && n == v;
        break;
    default:
        // Returns directly and skips the inversion below, which would turn condition 15 into
        // "never".
        return true;
    }
    return (cond & 1) != 0 ? !result : result;
}

// Writes the kept instruction as one line in three stages: the start through a cursor, the program
// counter by the owner, and the rest through a second cursor. Without a pending instruction
// nothing is written.
void PellamInstPart::format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    if (!pending_)
        return;
    if (plugin_.parameters().unbuffered && !conditionPasses(owner_.lastCpsr()))
        condition_ = 'S';
    {
        // Up to the program counter: "I<c> (<count>) ".
        zg::TextCursor line(text, linePrefixRoom(unit) + 6 + zg::TextBuffer::kMaxDecimalDigits);
        // This cursor lives in its own block so that it is finished before formatProgramCounter
        // appends to the same buffer. The 6 in its room covers 'I', the condition mark, " (" and
        // ") "; the digits of the count are added separately.
        writeLinePrefix(line, timestamp, unit);
        line.put('I');
        line.put(condition_);
        line.put(" (", 2);
        line.putDecimal64(instCount_);
        line.put(") ", 2);
    }
    owner_.formatProgramCounter(text, pc_, addresses_);
    // The name is looked up before the second cursor is created because its length is part of the
    // room asked for. The fixed 32 is enough: without a name the longest form needs 26 bytes, made
    // of 12 up to the letter and its blank, 11 for "mode_xx_rt ", 2 for ": " and the newline.
    char const* const name = mode_ != 255 ? modeName() : nullptr;
    std::size_t const nameLength = name != nullptr ? std::strlen(name) : 0;
    // The rest: " <opcode> <iset> ", the mode (its name or "mode_<xx>",
    // then "_rt", "_rl" or "_<ns>", and a blank), ": " and the disassembly.
    zg::TextCursor line(text, 32 + nameLength + disassembly_.size());
    line.put(' ');
    putOpcode(line);
    line.put(' ');
    line.put(isetLetter_);
    line.put(' ');
    if (mode_ != 255) {
        if (name != nullptr) {
            line.put(name, nameLength);
        } else {
            line.put("mode_", 5);
            line.putHex8(mode_);
        }
        // States 2 and 3 take precedence over ns_, so a line never shows both a security state
        // suffix and the 's' or 'n' letter.
        if (securityState_ == 2) {
            line.put("_rt", 3);
        } else if (securityState_ == 3) {
            line.put("_rl", 3);
        } else if (ns_ != '\0') {
            line.put('_');
            line.put(ns_);
        }
        line.put(' ');
    }
    line.put(": ", 2);
    line.put(disassembly_.data(), disassembly_.size());
    line.put('\n');
}

// Register lines.

PellamRegPart::PellamRegPart(Dorvik& plugin, LineOwner& /*owner*/, std::string const& shortName,
                             EnumNames const* registerNames, EnumNames const* spsrModeNames)
    : PellamPart(plugin, shortName)
{
    static char const* const kPrefixes[] = {"r0_usr",  "r1_usr",  "r2_usr",  "r3_usr", "r4_usr",
                                            "r5_usr",  "r6_usr",  "r7_usr",  "r8_usr", "r9_usr",
                                            "r10_usr", "r11_usr", "r12_usr", "sp",     "lr"};
    static char const* const kReplacements[] = {"r0", "r1", "r2",  "r3",  "r4",  "r5",  "r6", "r7",
                                                "r8", "r9", "r10", "r11", "r12", "r13", "r14"};
    if (registerNames != nullptr) {
        for (auto const& [value, original] : registerNames->names) {
            std::string name = original;
            // The cast to unsigned char in the lambda matters: tolower is undefined for negative
            // values, which plain char can hold.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            for (std::size_t i = 0; i < std::size(kPrefixes); ++i) {
                std::size_t const length = std::strlen(kPrefixes[i]);
                // Only the front of the name is compared, so a bank suffix survives: "LR_irq" is
                // lowered and becomes "r14_irq". The underscore in "r1_usr" keeps it from matching
                // "r10_usr". At most one replacement is made per name.
                if (name.compare(0, length, kPrefixes[i]) == 0) {
                    name.replace(0, length, kReplacements[i]);
                    break;
                }
            }
            // The table is indexed by register number, so it grows to the largest number seen.
            // Numbers skipped in the input keep an empty name.
            if (value >= names_.size())
                names_.resize(static_cast<std::size_t>(value) + 1);
            names_[value] = name;
        }
    }
    // One slot per register is enough because fillCoreReg keeps at most one entry for each index.
    // Changing names_ after this point would break that bound.
    pending_.resize(names_.size());
    if (spsrModeNames != nullptr)
        spsrModeNames_ = *spsrModeNames;
}

// Records a core register write for this step. A number beyond the name table is reported on
// stderr and dropped, which also protects the later names_ lookup in format.
void PellamRegPart::fillCoreReg(void const* record)
{
    auto const index = static_cast<uint32_t>(readUnsigned(record, physId, 1));
    if (index >= names_.size()) {
        std::fprintf(stderr, msg::kRegisterOutOfRange, static_cast<int>(index));
        return;
    }
    auto const written = static_cast<uint32_t>(readUnsigned(record, value, 4));
    // A second write to the same register replaces the value but keeps the place of the first.
    // Writes r1=5, r2=7, r1=9 lead to two lines, r1 with 9 and then r2 with 7.
    for (std::size_t i = 0; i < pendingCount_; ++i) {
        if (pending_[i].index == index) {
            pending_[i].value = written;
            return;
        }
    }
    pending_[pendingCount_++] = {index, written};
}

// Prepares the cpsr text, replacing an earlier one of the same step, and hands the low 32 bits
// back to the caller.
uint32_t PellamRegPart::fillCpsr(void const* record)
{
    uint64_t const v = readUnsigned(record, cpsrValue);
    cpsr_.reset();
    cpsr_.append("R cpsr ");
    // Bit 4 is set in AArch32 modes, where the register has 32 bits. Otherwise the value may be
    // wider, so it gets at least 8 digits and more when the upper half is in use.
    if ((v & 0x10) != 0)
        cpsr_.appendHex32(static_cast<uint32_t>(v));
    else
        cpsr_.appendHexAtLeast(v, 8);
    return static_cast<uint32_t>(v);
}

// Only the last SPSR write of a step is kept, whatever its mode. A mode without a name is shown by
// its number in hex: 0x13 gives "R spsr_13".
void PellamRegPart::fillSpsr(void const* record)
{
    auto const mode = static_cast<uint32_t>(readUnsigned(record, spsrMode, 1));
    auto const v = static_cast<uint32_t>(readUnsigned(record, spsrValue, 4));
    spsr_.reset();
    spsr_.append("R spsr_");
    if (char const* const name = spsrModeNames_.find(mode))
        appendText(spsr_, name);
    else
        spsr_.appendHexAtLeast(mode, 1);
    spsr_.appendChar(' ');
    spsr_.appendHex32(v);
}

// Order in the output is fixed: core registers by first write, then cpsr, then spsr. The order in
// which the fill methods were called across these groups is not preserved.
void PellamRegPart::format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
{
    std::size_t const prefixRoom = linePrefixRoom(unit);
    for (std::size_t i = 0; i < pendingCount_; ++i) {
        std::string const& name = names_[pending_[i].index];
        // "R <name> <8 digits>\n".
        zg::TextCursor line(text, prefixRoom + name.size() + 12);
        writeLinePrefix(line, timestamp, unit);
        line.put("R ", 2);
        line.put(name);
        line.put(' ');
        line.putHex32(pending_[i].value);
        line.put('\n');
    }
    // An empty buffer means that the register was not written in this step. The kept texts have no
    // newline, hence the extra byte in the room.
    for (zg::TextBuffer const* kept : {&cpsr_, &spsr_}) {
        if (kept->size() == 0)
            continue;
        zg::TextCursor line(text, prefixRoom + kept->size() + 1);
        writeLinePrefix(line, timestamp, unit);
        line.put(kept->view());
        line.put('\n');
    }
}

// Entries in pending_ beyond the count are left as they are; lowering the count is enough, since
// both the search and format stop there.
void PellamRegPart::reset()
{
    pendingCount_ = 0;
    cpsr_.reset();
    spsr_.reset();
}

// Floating-point lines.

PellamFpPart::PellamFpPart(Dorvik& plugin, std::string const& shortName) : PellamPart(plugin, shortName)
{
    // The starting size must not be 0, because the fill methods grow the list by doubling.
    // writeCount_, not the vector's size, says how many entries are live.
    writes_.resize(16);
}

namespace {

constexpr uint8_t kKindS = 0;
constexpr uint8_t kKindD = 1;
constexpr uint8_t kKindQ = 2;

}  // namespace

// Unlike core registers, repeated writes to one register are not merged: every call adds an entry
// and so a line. The mask is kept for the optional display by halves.
void PellamFpPart::fillS(void const* record)
{
    // The list grows only past its largest step so far.
    if (writeCount_ == writes_.size())
        writes_.resize(writes_.size() * 2);
    writes_[writeCount_++] = {readUnsigned(record, sValue, 4),
                              0,
                              kKindS,
                              static_cast<uint8_t>(readUnsigned(record, sId, 1)),
                              static_cast<uint8_t>(readUnsigned(record, sAliasing, 1)),
                              static_cast<uint32_t>(readUnsigned(record, sMask, 4))};
}

// The mask is filled with ones only to complete the entry; format looks at it for S registers
// alone.
void PellamFpPart::fillD(void const* record)
{
    if (writeCount_ == writes_.size())
        writes_.resize(writes_.size() * 2);
    writes_[writeCount_++] = {readUnsigned(record, dValue),
                              0,
                              kKindD,
                              static_cast<uint8_t>(readUnsigned(record, dId, 1)),
                              static_cast<uint8_t>(readUnsigned(record, dAliasing, 1)),
                              ~uint32_t{0}};
}

void PellamFpPart::fillQ(void const* record)
{
    if (writeCount_ == writes_.size())
        writes_.resize(writes_.size() * 2);
    uint64_t high = 0;
    // The upper 8 bytes are taken straight from the record, and only if the slot really has 16;
    // otherwise high stays 0. memcpy is used because the offset need not be aligned for a 64-bit
    // read.
    if (qValue.present() && qValue.size >= 16)
        std::memcpy(&high, static_cast<unsigned char const*>(record) + qValue.offset + 8, sizeof high);
    writes_[writeCount_++] = {readUnsigned(record, qValue),
                              high,
                              kKindQ,
                              static_cast<uint8_t>(readUnsigned(record, qId, 1)),
                              static_cast<uint8_t>(readUnsigned(record, qAliasing, 1)),
                              ~uint32_t{0}};
}

// Knows two registers by their system register number, 1 for FPSCR and 8 for FPEXC. Each has one
// place, so the last write in a step wins. Other numbers are reported on stderr and leave no line.
void PellamFpPart::fillSys(void const* record)
{
    auto const id = static_cast<uint32_t>(readUnsigned(record, sysId, 1));
    auto const v = static_cast<uint32_t>(readUnsigned(record, sysValue, 4));
    if (id == 1) {
        fpscr_ = true;
        fpscrValue_ = v;
    } else if (id == 8) {
        fpexc_ = true;
        fpexcValue_ = v;
    } else {
        std::fprintf(stderr, msg::kUnknownVfpSystemRegister, id);
    }
}

// Register writes come first in the order they were filled, followed by fpscr and fpexc if they
// were written.
void PellamFpPart::format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
{
    Dorvik::Parameters const& params = plugin_.parameters();
    for (std::size_t i = 0; i < writeCount_; ++i) {
        Write const& write = writes_[i];
        writeLinePrefix(text, timestamp, unit);
        // Any register shown full width reads as its Q register.
        if ((write.aliasing != 1 && params.traceAarch64VfpFullWidth) || write.kind == kKindQ) {
            // The number is carried over unchanged, as in AArch64, where S5, D5 and Q5 share one
            // register. A full-width S5 is therefore printed as q5, with 16 zero digits for its
            // upper half.
            text.append("R q");
            text.appendDecimal8(write.number);
            text.appendChar(' ');
            text.appendHex64(write.high);
            text.appendHex64(write.low);
        } else if (write.kind == kKindS) {
            text.append("R s");
            text.appendDecimal8(write.number);
            text.appendChar(' ');
            auto const value = static_cast<uint32_t>(write.low);
            if (params.traceMaskSRegs) {
                for (int shift : {16, 0}) {
                    // One set bit in a half of the mask is enough to show all four digits of that
                    // half. Value 0x12345678 with mask 0xffff0000 prints as "1234----"; the upper
                    // half goes first to keep normal digit order.
                    if (((write.mask >> shift) & 0xffff) != 0)
                        appendHex16Bits(text, value >> shift);
                    else
                        text.append("----");
                }
            } else {
                text.appendHex32(value);
            }
        } else {
            text.append("R d");
            text.appendDecimal8(write.number);
            text.appendChar(' ');
            text.appendHex64(write.low);
        }
        text.appendChar('\n');
    }
    if (fpscr_) {
        writeLinePrefix(text, timestamp, unit);
        text.append("R fpscr ");
        text.appendHex32(fpscrValue_);
        text.appendChar('\n');
    }
    if (fpexc_) {
        writeLinePrefix(text, timestamp, unit);
        text.append("R fpexc ");
        text.appendHex32(fpexcValue_);
        text.appendChar('\n');
    }
}

// The list keeps its grown size for the next step, and the two stored system values may stay
// because format reads them only when their flags are set.
void PellamFpPart::reset()
{
    writeCount_ = 0;
    fpscr_ = false;
    fpexc_ = false;
}

// System-register lines.

namespace {

// One named CP15 register: the four encoding numbers are the key, and banked asks for an "_ns" or
// "_s" suffix after the name.
struct Cp15Entry
{
    uint8_t crn, opc1, crm, opc2;
    bool banked;
    char const* name;
};

// Used for every memory architecture other than 1. The same encoding can have another name in the
// second table: 10, 0, 2, 0 is "prrr" here and "mair0" there, so a new row belongs in the table of
// its own architecture.
constexpr Cp15Entry kCp15Vmsa[] = {
    {0, 0, 0, 0, false, "midr"},       {0, 0, 0, 1, false, "ctr"},       {0, 0, 0, 2, false, "tcmtr"},
    {0, 0, 0, 3, false, "tlbtr"},      {0, 0, 0, 4, false, "midr"},      {0, 0, 0, 5, false, "mpidr"},
    {0, 0, 0, 6, false, "midr"},       {0, 0, 0, 7, false, "midr"},      {0, 1, 0, 0, false, "ccsidr"},
    {0, 1, 0, 1, false, "clidr"},      {0, 1, 0, 7, false, "aidr"},      {0, 2, 0, 0, true, "csselr"},
    {1, 0, 0, 0, true, "sctlr"},       {1, 0, 0, 1, true, "actlr"},      {1, 0, 0, 2, false, "cpacr"},
    {1, 0, 0, 3, true, "actlr2"},      {1, 0, 1, 0, false, "scr"},       {1, 0, 1, 1, false, "sder"},
    {1, 0, 1, 2, false, "nsacr"},      {2, 0, 0, 0, true, "ttbr0"},      {2, 0, 0, 1, true, "ttbr1"},
    {2, 0, 0, 2, true, "ttbcr"},       {2, 0, 0, 3, true, "ttbcr2"},     {3, 0, 0, 0, true, "dacr"},
    {5, 0, 0, 0, true, "dfsr"},        {5, 0, 0, 1, true, "ifsr"},       {5, 0, 1, 0, true, "adfsr"},
    {5, 0, 1, 1, true, "aifsr"},       {6, 0, 0, 0, true, "dfar"},       {6, 0, 0, 2, true, "ifar"},
    {7, 0, 0, 4, false, "nop"},        {7, 0, 1, 0, false, "icialluis"}, {7, 0, 1, 6, false, "bpiallis"},
    {7, 0, 4, 0, true, "par"},         {7, 0, 5, 0, false, "iciallu"},   {7, 0, 5, 1, false, "icimvau"},
    {7, 0, 5, 4, false, "cp15isb"},    {7, 0, 5, 6, false, "bpiall"},    {7, 0, 5, 7, false, "bpimva"},
    {7, 0, 6, 1, false, "dcimvac"},    {7, 0, 6, 2, false, "dcisw"},     {7, 0, 8, 0, false, "v2pcwpr"},
    {7, 0, 8, 1, false, "v2pcwpw"},    {7, 0, 8, 2, false, "v2pcwur"},   {7, 0, 8, 3, false, "v2pcwuw"},
    {7, 0, 8, 4, false, "v2powpr"},    {7, 0, 8, 5, false, "v2powpw"},   {7, 0, 8, 6, false, "v2powur"},
    {7, 0, 8, 7, false, "v2powuw"},    {7, 0, 10, 1, false, "dccmvac"},  {7, 0, 10, 2, false, "dccsw"},
    {7, 0, 10, 4, false, "cp15dsb"},   {7, 0, 10, 5, false, "cp15dmb"},  {7, 0, 11, 1, false, "dccmvau"},
    {7, 0, 13, 1, false, "nop"},       {7, 0, 14, 1, false, "dccimvac"}, {7, 0, 14, 2, false, "dccisw"},
    {8, 0, 3, 0, false, "tlbiallis"},  {8, 0, 3, 1, false, "tlbimvais"}, {8, 0, 3, 2, false, "tlbiasidis"},
    {8, 0, 3, 3, false, "tlbimvaais"}, {8, 0, 5, 0, false, "itlbiall"},  {8, 0, 5, 1, false, "itlbimva"},
    {8, 0, 5, 2, false, "itlbiasid"},  {8, 0, 6, 0, false, "dtlbiall"},  {8, 0, 6, 1, false, "dtlbimva"},
    {8, 0, 6, 2, false, "dtlbiasid"},  {8, 0, 7, 0, false, "tlbiall"},   {8, 0, 7, 1, false, "tlbimva"},
    {8, 0, 7, 2, false, "tlbiasid"},   {8, 0, 7, 3, false, "tlbimvaa"},  {10, 0, 2, 0, true, "prrr"},
    {10, 0, 2, 1, true, "nmrr"},       {12, 0, 0, 0, true, "vbar"},      {12, 0, 0, 1, false, "mvbar"},
    {12, 0, 1, 0, false, "isr"},       {13, 0, 0, 0, true, "fcseidr"},   {13, 0, 0, 1, true, "contextidr"},
    {13, 0, 0, 2, true, "tpidrurw"},   {13, 0, 0, 3, true, "tpidruro"},  {13, 0, 0, 4, true, "tpidrprw"},
};

constexpr Cp15Entry kCp15Pmsa[] = {
    {0, 0, 0, 0, false, "midr"},     {0, 0, 0, 1, false, "ctr"},        {0, 0, 0, 2, false, "tcmtr"},
    {0, 0, 0, 3, false, "midr"},     {0, 0, 0, 4, false, "mpuir"},      {0, 0, 0, 5, false, "mpidr"},
    {0, 0, 0, 6, false, "midr"},     {0, 0, 0, 7, false, "midr"},       {0, 1, 0, 0, false, "ccsidr"},
    {0, 1, 0, 1, false, "clidr"},    {0, 1, 0, 7, false, "aidr"},       {0, 2, 0, 0, true, "csselr"},
    {1, 0, 0, 0, true, "sctlr"},     {1, 0, 0, 1, true, "actlr"},       {1, 0, 0, 2, false, "cpacr"},
    {5, 0, 0, 0, true, "dfsr"},      {5, 0, 0, 1, true, "ifsr"},        {5, 0, 1, 0, true, "adfsr"},
    {5, 0, 1, 1, true, "aifsr"},     {6, 0, 0, 0, true, "dfar"},        {6, 0, 0, 2, true, "ifar"},
    {6, 0, 1, 0, false, "drbar"},    {6, 0, 1, 1, false, "irbar"},      {6, 0, 1, 2, false, "drsr"},
    {6, 0, 1, 3, false, "irsr"},     {6, 0, 1, 4, false, "dracr"},      {6, 0, 1, 5, false, "iracr"},
    {6, 0, 2, 0, false, "rgnr"},     {7, 0, 0, 4, false, "nop"},        {7, 0, 1, 0, false, "icialluis"},
    {7, 0, 1, 6, false, "bpiallis"}, {7, 0, 5, 0, false, "iciallu"},    {7, 0, 5, 1, false, "icimvau"},
    {7, 0, 5, 4, false, "cp15isb"},  {7, 0, 5, 6, false, "bpiall"},     {7, 0, 5, 7, false, "bpimva"},
    {7, 0, 6, 1, false, "dcimvac"},  {7, 0, 6, 2, false, "dcisw"},      {7, 0, 10, 1, false, "dccmvac"},
    {7, 0, 10, 2, false, "dccsw"},   {7, 0, 10, 4, false, "cp15dsb"},   {7, 0, 10, 5, false, "cp15dmb"},
    {7, 0, 11, 1, false, "dccmvau"}, {7, 0, 13, 1, false, "nop"},       {7, 0, 14, 1, false, "dccimvac"},
    {7, 0, 14, 2, false, "dccisw"},  {10, 0, 2, 0, true, "mair0"},      {10, 0, 2, 1, true, "mair1"},
    {13, 0, 0, 0, true, "fcseidr"},  {13, 0, 0, 1, true, "contextidr"}, {13, 0, 0, 2, true, "tpidrurw"},
    {13, 0, 0, 3, true, "tpidruro"}, {13, 0, 0, 4, true, "tpidrprw"},
};

// The counts are tied to the tables on purpose: adding or removing a row stops the build until the
// number here is changed along with it.
static_assert(std::size(kCp15Vmsa) == 81, "81 entries for memory architecture 0");
static_assert(std::size(kCp15Pmsa) == 53, "53 entries for memory architecture 1");

/// "c%d_%d_c%d_%d" or "p14c%d_%d_c%d_%d".

}  // namespace

PellamCp15Part::PellamCp15Part(Dorvik& plugin, std::string const& shortName, int memoryArchitecture)
    : PellamPart(plugin, shortName), memoryArchitecture_(memoryArchitecture)
{
}

// Writes one finished line at once instead of keeping values. The name is chosen in order of
// preference: the table, the name in the record, the raw encoding, and last a fixed text. With 2,
// 0, 0, 0 and ns set in the first table the line starts "R ttbr0_ns ".
void PellamCp15Part::fillCp15(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    // All four fields have to be present. With one missing, the numbers read below don't form a
    // real encoding and must be used neither for the lookup nor for the printed fallback.
    bool const encoded = cp15.crn.present() && cp15.opc1.present() && cp15.crm.present() && cp15.opc2.present();
    uint64_t const crn = readUnsigned(record, cp15.crn, 1);
    uint64_t const opc1 = readUnsigned(record, cp15.opc1, 1);
    uint64_t const crm = readUnsigned(record, cp15.crm, 1);
    uint64_t const opc2 = readUnsigned(record, cp15.opc2, 1);
    auto const v = static_cast<uint32_t>(readUnsigned(record, cp15.value, 4));
    uint64_t const ns = readUnsigned(record, cp15.ns, 1);
    Cp15Entry const* entry = nullptr;
    if (encoded) {
        Cp15Entry const* const begin = memoryArchitecture_ == 1 ? std::begin(kCp15Pmsa) : std::begin(kCp15Vmsa);
        Cp15Entry const* const end = memoryArchitecture_ == 1 ? std::end(kCp15Pmsa) : std::end(kCp15Vmsa);
        entry = std::find_if(begin, end, [&](Cp15Entry const& e) {
            return e.crn == crn && e.opc1 == opc1 && e.crm == crm && e.opc2 == opc2;
        });
        // find_if reports a miss as the end pointer, which must not be read; turning it into null
        // gives the code below one test for "no table name".
        if (entry == end)
            entry = nullptr;
    }
    std::size_t nameLength = 0;
    char const* const name = readText(record, cp15.regName, &nameLength);
    if (entry != nullptr) {
        appendRegisterName(text, entry->name, std::strlen(entry->name));
        // The suffix is added to table names only. A name taken from the record is printed as it
        // came.
        if (entry->banked)
            text.append(ns != 0 ? "_ns" : "_s");
    } else if (nameLength != 0) {
        appendRegisterName(text, name, nameLength);
    } else if (encoded) {
        text.append("R ");
        appendEncoding(text, "c", crn, opc1, crm, opc2);
    } else {
        text.append("R <unknown CP15 system register>");
    }
    text.appendChar(' ');
    text.appendHex32(v);
    text.appendChar('\n');
    lines_.endLine();
}

// There is no name table here, so the record's own name comes first and the encoding is the
// fallback. The prefix "p14c" sets these lines apart from CP15 ones with the same numbers.
void PellamCp15Part::fillCp14(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    std::size_t nameLength = 0;
    char const* const name = readText(record, cp14.regName, &nameLength);
    if (nameLength != 0) {
        appendRegisterName(text, name, nameLength);
    } else {
        text.append("R ");
        appendEncoding(text, "p14c", readUnsigned(record, cp14.crn, 1), readUnsigned(record, cp14.opc1, 1),
                       readUnsigned(record, cp14.crm, 1), readUnsigned(record, cp14.opc2, 1));
    }
    text.appendChar(' ');
    text.appendHex32(static_cast<uint32_t>(readUnsigned(record, cp14.value, 4)));
    text.appendChar('\n');
    lines_.endLine();
}

// The two forms carry different data: a named register is shown with its value, an unnamed one
// with its address and the kind of access, without the value.
void PellamCp15Part::fillDebugWrite(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    std::size_t nameLength = 0;
    char const* const name = readText(record, debugRegName, &nameLength);
    if (nameLength != 0) {
        appendRegisterName(text, name, nameLength);
        text.appendChar(' ');
        text.appendHex32(static_cast<uint32_t>(readUnsigned(record, debugValue, 4)));
    } else {
        text.append("R ");
        text.append(readUnsigned(record, debugExt, 1) != 0 ? "ext" : "memmap");
        text.append("_debug_0x");
        text.appendHexAtLeast(readUnsigned(record, debugAddr), 1);
    }
    text.appendChar('\n');
    lines_.endLine();
}

// Memory and tag lines.

PellamCMemPart::PellamCMemPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName)
    : PellamPart(plugin, shortName), owner_(owner)
{
}

// Splits one access into lines of at most the display width, never joining bytes of two elements.
// A checked access first gets an MT line for its start address. The lines go to the list directly,
// so several accesses of a step simply follow each other in call order.
void PellamCMemPart::fillAccess(char direction, Slots const& slots, void const* record)
{
    zg::TextBuffer& text = lines_.text();
    uint64_t const response = readUnsigned(record, slots.response, 1);
    uint64_t const lock = readUnsigned(record, slots.lock, 1);
    uint64_t const trans = readUnsigned(record, slots.trans, 1);
    uint64_t const vaddr = readUnsigned(record, slots.vaddr);
    std::size_t n = 0;
    unsigned char const* const data = readBytes(record, slots.data, &n);
    uint64_t const size = readUnsigned(record, slots.size, 2);
    uint64_t const element = readUnsigned(record, slots.elementSize, 1);
    uint64_t const accessType = readUnsigned(record, slots.accessType, 1);
    char lockMark = '\0';
    char const* atomic = nullptr;
    // The bound 24 belongs to kAtomicNames: its 22 names cover lock values 3 to 24, so a longer
    // table needs a higher bound. trans counts only when lock is 0.
    if (lock > 24)
        lockMark = '?';
    else if (lock >= 3)
        atomic = kAtomicNames[lock - 3];
    else if (lock == 1)
        lockMark = 'X';
    else if (lock == 2)
        lockMark = 'L';
    else if (trans != 0)
        lockMark = 'T';
    int32_t const widthParameter = plugin_.parameters().loadstoreDisplayWidth;
    // A parameter of 0 means no limit, so the size of the access is taken. Going through uint32_t
    // turns a negative setting into a very large width, which the min below reduces to the element
    // size.
    uint64_t const width = widthParameter != 0 ? static_cast<uint32_t>(widthParameter) : size;
    uint64_t const piece = std::min(element, width);
    if (readUnsigned(record, slots.tagChecked, 1) != 0 || readUnsigned(record, slots.tagChecked2, 1) != 0) {
        text.append("MT ");
        owner_.formatAddress(text, vaddr, true, static_cast<unsigned>(piece));
        text.appendChar(' ');
        text.appendChar(hexDigit(static_cast<unsigned>(readUnsigned(record, slots.paddrTag, 1))));
        text.appendChar('\n');
        lines_.endLine();
    }
    // An element or piece of 0 bytes would never advance: such a record
    // writes no M line.
    if (element == 0 || piece == 0)
        return;
    for (uint64_t s = 0; s < size; s += element) {
        for (uint64_t d = 0; d < element; d += piece) {
            // The last piece of an element may be shorter: an 8-byte element with width 3 gives
            // pieces of 3, 3 and 2 bytes.
            uint64_t const b = std::min(piece, element - d);
            // s + d is the offset for the address and p the offset into the data. With be8_ the
            // pieces are taken from the far end of the element: for an 8-byte element in 4-byte
            // pieces, the line at offset 0 shows data bytes 4 to 7 and the one at offset 4 shows
            // bytes 0 to 3.
            uint64_t const p = s + (be8_ ? element - d - b : d);
            {
                // "M<direction>[_GCS]<bytes>[<lock>][_<atomic>] ": the
                // atomic names have at most 8 characters.
                zg::TextCursor line(text, 17 + zg::TextBuffer::kMaxDecimalDigits);
                line.put('M');
                line.put(direction);
                if (accessType == 5)
                    line.put("_GCS", 4);
                line.putDecimal64(b);
                if (lockMark != '\0')
                    line.put(lockMark);
                if (atomic != nullptr) {
                    line.put('_');
                    line.put(atomic, std::strlen(atomic));
                }
                line.put(' ');
            }
            owner_.formatAddress(text, vaddr + s + d, true, static_cast<unsigned>(b));
            // Data is shown only if the record holds the whole piece; otherwise the line still
            // appears with address and response but no bytes. At most 64 bytes are printed per
            // line, even if the count after "M" is larger.
            if (p + b <= n) {
                text.appendChar(' ');
                text.appendHexBytes(data + p, static_cast<std::size_t>(std::min<uint64_t>(b, 64)), false);
            }
            appendResponse(text, response, true);
            text.appendChar('\n');
            lines_.endLine();
        }
    }
}

// The record supplies no data for this operation, so the zero bytes are generated. The block is
// cut by the display width alone, as there are no elements: size 64 with width 16 gives four MW16
// lines.
void PellamCMemPart::fillCacheZero(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    uint64_t const vaddr = readUnsigned(record, zero.vaddr);
    uint64_t const response = readUnsigned(record, zero.response, 1);
    uint64_t const size = readUnsigned(record, zero.size, 2);
    int32_t const widthParameter = plugin_.parameters().loadstoreDisplayWidth;
    uint64_t const width = widthParameter != 0 ? static_cast<uint32_t>(widthParameter) : size;
    if (readUnsigned(record, zero.tagChecked, 1) != 0) {
        text.append("MT ");
        owner_.formatAddress(text, vaddr, true, static_cast<unsigned>(width));
        text.appendChar(' ');
        text.appendChar(hexDigit(static_cast<unsigned>(readUnsigned(record, zero.paddrTag, 1))));
        text.appendChar('\n');
        lines_.endLine();
    }
    if (width == 0)
        return;
    for (uint64_t s = 0; s < size; s += width) {
        uint64_t const b = std::min(width, size - s);
        text.append("MW");
        text.appendDecimal64(b);
        text.appendChar(' ');
        owner_.formatAddress(text, vaddr + s, true, static_cast<unsigned>(b));
        text.appendChar(' ');
        for (uint64_t i = 0; i < b; ++i) {
            // Groups the digits by four bytes with no underscore at the front; 8 bytes give
            // "00000000_00000000".
            if (i != 0 && i % 4 == 0)
                text.appendChar('_');
            text.append("00");
        }
        appendResponse(text, response, false);
        text.appendChar('\n');
        lines_.endLine();
    }
}

// Writes one line for each 16 bytes, the memory covered by one tag. A size of 64 gives four lines
// at offsets 0, 16, 32 and 48, all with the same tag, and a size of 0 gives none.
void PellamCMemPart::fillSetTags(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    uint64_t const vaddr = readUnsigned(record, setTags.vaddr);
    uint64_t const response = readUnsigned(record, setTags.response, 1);
    uint64_t const size = readUnsigned(record, setTags.size, 2);
    auto const tag = static_cast<uint8_t>(readUnsigned(record, setTags.tag, 1));
    for (uint64_t o = 0; o < size; o += 16) {
        text.append("TW1 ");
        owner_.formatAddress(text, vaddr + o, true, 1);
        text.append(" 0x");
        text.appendHex8(tag);
        if (response == 0)
            text.append(" (ABORTED)");
        text.appendChar('\n');
        lines_.endLine();
    }
}

PellamTMemPart::PellamTMemPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName)
    : PellamPart(plugin, shortName), owner_(owner)
{
}

// Puts all tags of the record on a single line, in contrast to fillSetTags. The address is that of
// the record, not of each tag.
void PellamTMemPart::writeTags(char direction, Slots const& slots, void const* record)
{
    zg::TextBuffer& text = lines_.text();
    uint64_t const granules = readUnsigned(record, slots.numGranules, 1);
    std::size_t available = 0;
    unsigned char const* const tags = readBytes(record, slots.tags, &available);
    text.appendChar('T');
    text.appendChar(direction);
    text.appendDecimal64(granules);
    text.appendChar(' ');
    owner_.formatAddress(text, readUnsigned(record, slots.vaddr), true, 1);
    text.appendChar(' ');
    // Counts down so that the tag of the highest granule comes first: tags 3 and 5 for granules 0
    // and 1 print as 53. The test runs before the decrement, so the unsigned counter ends cleanly
    // at 0 and a count of 0 prints no tags.
    for (uint64_t i = granules; i-- > 0;) {
        if (i != 0 && i % 8 == 0)
            text.appendChar('_');
        // A record with fewer tag bytes than granules shows 0 for the rest.
        text.appendChar(hexDigit(i < available ? tags[i] : 0));
    }
    if (readUnsigned(record, slots.response, 1) == 0)
        text.append(" (ABORTED)");
    text.appendChar('\n');
    lines_.endLine();
}

// Event, exception and branch lines.

PellamEventPart::PellamEventPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName, int profile,
                                 EnumNames const* modeNames)
    : PellamPart(plugin, shortName), owner_(owner), profile_(profile)
{
    if (modeNames != nullptr)
        modeNames_ = *modeNames;
}

// Keeps the exception for format. The syscall part has to be filled before this call, because its
// immediate is read here and not when the line is written.
void PellamEventPart::fillException(void const* record, PellamSyscallPart const* syscall)
{
    address_ = readUnsigned(record, pc);
    exception_ = true;
    auto const v = static_cast<uint32_t>(readUnsigned(record, vector, 2));
    // Only the pointer is kept, so the name it refers to has to stay valid until format has run.
    // Null selects the "IntInvoke" form.
    exceptionName_ = vectorNames != nullptr ? vectorNames->find(v) : nullptr;
    if (profile_ == 0) {
        // In profile 0 the vector is a byte offset into a table of 4-byte entries, and numbering
        // starts at 1: offset 8 gives 3. In other profiles the vector is the number already.
        number_ = v / 4 + 1;
        // Offsets 8 and 20 are the entries whose line also shows an immediate. It is shown as 0
        // when no syscall part was passed.
        if (v == 8 || v == 20) {
            immediateShown_ = true;
            immediate_ = syscall != nullptr ? syscall->immediate() : 0;
        }
    } else {
        number_ = v;
    }
}

void PellamEventPart::fillModeChange(void const* record)
{
    modeChange_ = true;
    auto const m = static_cast<uint32_t>(readUnsigned(record, mode, 1));
    modeName_ = modeNames_.find(m);
    if (modeName_ == nullptr) {
        std::snprintf(modeText_, sizeof modeText_, "mode_%x", m);
        // modeName_ may now point into this object's own modeText_, so a copy of the part would
        // still refer to the text of the original.
        modeName_ = modeText_;
    }
}

// A mode change is written before an exception of the same step, whichever was filled first. Both
// lines show address_, which fillException stores.
void PellamEventPart::format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    if (modeChange_) {
        writeLinePrefix(text, timestamp, unit);
        text.append("E ");
        owner_.formatAddress(text, address_, false, 0);
        text.appendChar(' ');
        appendText(text, modeName_);
        text.append(" 00000019 CoreEvent_ModeChange\n");
    }
    if (exception_) {
        writeLinePrefix(text, timestamp, unit);
        text.append("E ");
        owner_.formatAddress(text, address_, false, 0);
        // One blank after the address, shared by the 8 (or 16) digits and
        // " IntInvoke".
        if (immediateShown_) {
            // With an immediate, the blank is written here and the exception number follows its
            // digits without a gap: immediate 0x10 and number 3 give "0000001000000003". Without
            // one, the named branch below adds the blank itself.
            text.appendChar(' ');
            text.appendHex32(immediate_);
        }
        if (exceptionName_ != nullptr) {
            if (!immediateShown_)
                text.appendChar(' ');
            text.appendHex32(number_);
            text.append(" CoreEvent_");
            appendText(text, exceptionName_);
        } else {
            text.append(" IntInvoke ");
            text.appendHex8(static_cast<uint8_t>(number_));
        }
        text.appendChar('\n');
    }
}

// modeName_ and immediate_ are not cleared; format reads them only when modeChange_ or
// immediateShown_ is set, and the fill methods set each value along with its flag.
void PellamEventPart::reset()
{
    exception_ = false;
    modeChange_ = false;
    immediateShown_ = false;
    address_ = 0;
    number_ = 0;
    exceptionName_ = nullptr;
}

PellamFlowPart::PellamFlowPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName)
    : PellamPart(plugin, shortName), owner_(owner)
{
}

// Keeps one branch per step: a later call, or fillReturn, overwrites the first. The caller's kind
// becomes the second letter of the line, after 'F'.
void PellamFlowPart::fillBranch(char kind, Slots const& slots, void const* record)
{
    address_ = readUnsigned(record, slots.pc);
    target_ = readUnsigned(record, slots.targetPc);
    isetLetter_ = isetLetter(readUnsigned(record, slots.targetIset, 1));
    instCount_ = readUnsigned(record, slots.instCount);
    kind_ = kind;
    pending_ = true;
}

void PellamFlowPart::fillReturn(void const* record)
{
    address_ = readUnsigned(record, ret.pc);
    instCount_ = readUnsigned(record, ret.instCount);
    // A return without a target shows its own address twice, so address_ has to be read before
    // this line.
    target_ = ret.targetPc.present() ? readUnsigned(record, ret.targetPc) : address_;
    uint64_t code = 0;
    // The target's instruction set is preferred, then that of the return itself. With neither,
    // code stays 0 and the line ends in 'A'.
    if (ret.targetIset.present())
        code = readUnsigned(record, ret.targetIset, 1);
    else if (ret.iset.present())
        code = readUnsigned(record, ret.iset, 1);
    isetLetter_ = isetLetter(code);
    kind_ = 'R';
    pending_ = true;
}

// Writes "F<kind> (<count>) <from> <to> <letter>"; a return counted as 12 starts "FR (12) ".
// Nothing is written unless a branch or return was filled.
void PellamFlowPart::format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    if (!pending_)
        return;
    writeLinePrefix(text, timestamp, unit);
    text.appendChar('F');
    text.appendChar(kind_);
    text.append(" (");
    text.appendDecimal64(instCount_);
    text.append(") ");
    owner_.formatAddress(text, address_, false, 0);
    text.appendChar(' ');
    owner_.formatAddress(text, target_, false, 0);
    text.appendChar(' ');
    text.appendChar(isetLetter_);
    text.appendChar('\n');
}

// isetLetter_ keeps its old value, which does no harm: both fill methods set it before they raise
// pending_, and format reads nothing while that is false.
void PellamFlowPart::reset()
{
    pending_ = false;
    kind_ = '?';
    address_ = 0;
    target_ = 0;
    instCount_ = 0;
}

// Copies the message because it is written only later; a second event before format replaces the
// first.
void PellamGenericEventPart::fill(void const* record)
{
    std::size_t length = 0;
    char const* const text = readText(record, message, &length);
    message_.assign(text, length);
}

void PellamGenericEventPart::format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
{
    // The length doubles as the pending flag, so an event with an empty message leaves no line at
    // all.
    if (message_.size() == 0)
        return;
    writeLinePrefix(text, timestamp, unit);
    text.append("EV ");
    text.append(message_.data(), message_.size());
    text.appendChar('\n');
}

}  // namespace dorvik
