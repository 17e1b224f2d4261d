#ifndef PLUGINS_TEXT_TRACE_PELLAMPARTS_H
#define PLUGINS_TEXT_TRACE_PELLAMPARTS_H

// The line parts of a traced core: each keeps what its sources reported
// since the last step and appends the step's Pellam lines for it. Parts are
// filled by the per-core object's handlers and formatted, in a fixed order,
// when the core's step is written; their storage is kept between steps, so a
// steady trace allocates nothing per event.

#include "Framework/trace/format/TextBuffer.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class Dorvik;

namespace dorvik {

/// Where one field's value lies in the event records of the class bound to
/// it. `offset` 0 means the field is missing (records begin with their class
/// number, so no present field lies at 0); `size` is the value size, 0 for a
/// variable-size field whose room is `room`.
struct FieldSlot
{
    uint64_t offset = ~uint64_t{0};
    uint16_t size = 0;
    uint16_t room = 0;

    bool present() const { return offset != 0 && offset != ~uint64_t{0}; }
};

/// The elements of an enumerated field: value size and names by value (a
/// later element of the same value replaces an earlier one).
struct EnumNames
{
    uint16_t size = 0;
    std::map<uint32_t, std::string> names;

    /// The name of `value`, or null.
    char const* find(uint32_t value) const
    {
        auto const found = names.find(value);
        return found != names.end() ? found->second.c_str() : nullptr;
    }
};

/// The value of an integer field, at most `width` bytes of it (fewer when
/// the field is smaller): a value is cut to its own size. 0 for a missing
/// field. Always inlined: a step reads a dozen fields, each a load once the
/// copy below is inlined.
[[gnu::always_inline]] inline uint64_t readUnsigned(void const* record, FieldSlot const& slot, unsigned width = 8)
{
    if (!slot.present())
        return 0;
    unsigned const size = slot.size != 0 && slot.size < width ? slot.size : width;
    unsigned char const* const at = static_cast<unsigned char const*>(record) + slot.offset;
    // The usual sizes are copied with a copy of known size: one load.
    switch (size) {
    case 8: {
        uint64_t value = 0;
        std::memcpy(&value, at, 8);
        return value;
    }
    case 4: {
        uint32_t value = 0;
        std::memcpy(&value, at, 4);
        return value;
    }
    case 2: {
        uint16_t value = 0;
        std::memcpy(&value, at, 2);
        return value;
    }
    case 1:
        return *at;
    default: {
        uint64_t value = 0;
        std::memcpy(&value, at, size);
        return value;
    }
    }
}

/// A variable-size field: its bytes and their count (bounded by the room).
inline unsigned char const* readBytes(void const* record, FieldSlot const& slot, std::size_t* count)
{
    *count = 0;
    if (!slot.present() || slot.offset < 2)
        return nullptr;
    auto const* const data = static_cast<unsigned char const*>(record) + slot.offset;
    uint16_t length = 0;
    std::memcpy(&length, data - 2, sizeof length);
    *count = slot.room != 0 && length > slot.room ? slot.room : length;
    return data;
}

/// A text field without its terminating zero (the length counts it).
inline char const* readText(void const* record, FieldSlot const& slot, std::size_t* count)
{
    auto const* const bytes = reinterpret_cast<char const*>(readBytes(record, slot, count));
    if (*count > 0)
        *count = strnlen(bytes, *count - 1);
    return bytes;
}

/// The text "<time> <unit> " that begins every line written at one time,
/// formatted once for all the lines of a step and all the cores written at
/// that time: the time is formatted again only when it or the unit changes.
/// One per instance, on the simulation thread.
class LinePrefix
{
public:
    /// The room `put` needs with `unit`: it copies its whole kept block, or
    /// formats a time and unit on the line (at most 22 bytes beside the
    /// unit).
    static std::size_t room(std::string const& unit) { return sizeof text_ + unit.size(); }

    /// Appends the text `put` writes.
    void append(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
    {
        zg::TextCursor line(text, room(unit));
        put(line, timestamp, unit);
    }

    /// Always inlined: every line of a step begins here. Inside a step
    /// (`StepScope`) a line of the step's own time and unit string takes the
    /// kept text without comparing the unit again. `line` has `room(unit)`
    /// bytes left for it.
    [[gnu::always_inline]] void put(zg::TextCursor& line, uint64_t timestamp, std::string const& unit)
    {
        if (&unit == stepUnit_ && timestamp == time_) {
            line.putFrom(text_, length_);
            return;
        }
        putChecked(line, timestamp, unit);
    }

    /// The composition of one step of one object at `timestamp` in `unit`,
    /// which stays unchanged meanwhile (the caller's string, on the
    /// simulation thread). A scope inside another ends the shortcut for the
    /// rest of the outer one, whose lines then compare the unit again.
    class StepScope
    {
    public:
        StepScope(LinePrefix& prefix, uint64_t timestamp, std::string const& unit) : prefix_(prefix)
        {
            if (prefix.matches(timestamp, unit) || prefix.format(timestamp, unit))
                prefix.stepUnit_ = &unit;
        }
        ~StepScope() { prefix_.stepUnit_ = nullptr; }
        StepScope(StepScope const&) = delete;
        StepScope& operator=(StepScope const&) = delete;

    private:
        LinePrefix& prefix_;
    };

private:
    void putChecked(zg::TextCursor& line, uint64_t timestamp, std::string const& unit)
    {
        if (!matches(timestamp, unit) && !format(timestamp, unit)) {
            // A unit too long to keep: formatted on each line.
            line.putDecimal64(timestamp);
            line.put(' ');
            line.put(unit);
            line.put(' ');
            return;
        }
        line.putFrom(text_, length_);
    }

private:
    bool matches(uint64_t timestamp, std::string const& unit) const
    {
        if (length_ == 0 || timestamp != time_ || unit.size() != unitLength_)
            return false;
        char const* const kept = text_ + length_ - 1 - unitLength_;
        for (std::size_t i = 0; i < unitLength_; ++i) {
            if (kept[i] != unit[i])
                return false;
        }
        return true;
    }
    /// Keeps the text of `timestamp` and `unit`; false when it does not fit.
    bool format(uint64_t timestamp, std::string const& unit);

    uint64_t time_ = 0;
    std::size_t unitLength_ = 0;
    std::size_t length_ = 0;  // 0: nothing kept
    char text_[48] = {};
    /// The unit of the step being composed, whose text is kept; null
    /// outside a step.
    std::string const* stepUnit_ = nullptr;
};

/// The label of a part's owner and the plug-in it reads its parameters of.
/// Every line a part writes begins with the line prefix.
class PellamPart
{
public:
    PellamPart(Dorvik& plugin, std::string const& shortName);
    virtual ~PellamPart() = default;
    PellamPart(PellamPart const&) = delete;
    PellamPart& operator=(PellamPart const&) = delete;

    /// Timestamp in decimal, a blank, the unit, a blank and the label.
    void writeLinePrefix(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
    {
        zg::TextCursor line(text, linePrefixRoom(unit));
        writeLinePrefix(line, timestamp, unit);
    }
    /// The same through a cursor with `linePrefixRoom(unit)` bytes left for
    /// it: a line composed through one cursor checks its room once. Inline:
    /// every line of a step begins here.
    [[gnu::always_inline]] void writeLinePrefix(zg::TextCursor& line, uint64_t timestamp, std::string const& unit) const
    {
        prefix_.put(line, timestamp, unit);
        line.put(label_);
    }
    /// The most bytes the line prefix takes with `unit`.
    std::size_t linePrefixRoom(std::string const& unit) const { return LinePrefix::room(unit) + label_.size(); }

protected:
    Dorvik& plugin_;
    std::string label_;

private:
    /// The plug-in's time and unit text.
    LinePrefix& prefix_;
};

/// Finished lines of a step, one after the other in one text; the line ends
/// are kept apart so each line gets its prefix when the step is written.
/// Both keep their storage when cleared.
class FBL
{
public:
    FBL();
    ~FBL();
    FBL(FBL const&) = delete;
    FBL& operator=(FBL const&) = delete;

    zg::TextBuffer& text() { return text_; }
    zg::TextBuffer const& text() const { return text_; }
    /// Ends the line appended to the text since the last end.
    void endLine();
    void clear();
    /// Appends the lines, each after the part's line prefix. Inline for the
    /// usual empty list: a step asks every part of its core.
    void writeLines(PellamPart const& part, zg::TextBuffer& step, uint64_t timestamp, std::string const& unit) const
    {
        if (count_ != 0)
            writeEachLine(part, step, timestamp, unit);
    }
    uint64_t lineCount() const { return count_; }
    uint64_t capacity() const { return capacity_; }

private:
    void writeEachLine(PellamPart const& part, zg::TextBuffer& step, uint64_t timestamp, std::string const& unit) const;

    uint64_t count_ = 0;
    uint64_t capacity_ = 10;
    uint64_t* ends_;
    zg::TextBuffer text_{200};
};

/// A growable byte buffer for a text copied out of a record (the
/// instruction's disassembly, a generic event's message). Growth past the
/// C heap prints "Error: <failure text>" and aborts.
class CopiedText
{
public:
    explicit CopiedText(char const* failureText) : failure_(failureText) {}
    ~CopiedText();
    CopiedText(CopiedText const&) = delete;
    CopiedText& operator=(CopiedText const&) = delete;

    void assign(char const* text, std::size_t count);
    void clear() { length_ = 0; }
    char const* data() const { return bytes_; }
    std::size_t size() const { return length_; }

private:
    char const* failure_;
    char* bytes_ = nullptr;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
};

/// Where an instruction's first and last byte lie, as its INST record gives
/// them, and its security-state letter ('s', 'n', or 0 without one).
struct InstructionAddresses
{
    uint64_t physical = 0;
    bool nonSecure = false;
    uint64_t physicalLast = 0;
    bool nonSecureLast = false;
    char letter = 0;
};

/// Formats addresses and values for the parts; the per-core object.
class LineOwner
{
public:
    virtual ~LineOwner() = default;
    virtual void formatAddress(zg::TextBuffer& text, uint64_t address, bool dataAccess, unsigned accessSize) = 0;
    virtual void formatValue(zg::TextBuffer& text, uint64_t value) = 0;
    /// The program counter of an instruction line; a core that translates
    /// addresses adds where the instruction lies.
    virtual void formatProgramCounter(zg::TextBuffer& text, uint64_t pc, InstructionAddresses const& /*addresses*/)
    {
        formatValue(text, pc);
    }
    virtual uint32_t lastCpsr() const = 0;
};

/// The IT/IS line of the step's instruction.
class PellamInstPart : public PellamPart
{
public:
    PellamInstPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName, EnumNames const* modeNames);

    struct Slots
    {
        FieldSlot pc, opcode, mode, iset, ns, securityState, itstate, instCount, disass, size, paddr, nsdesc, paddr2,
            nsdesc2;
    } slots;

    void fill(void const* record);
    void markConditionFailed() { condition_ = 'S'; }
    bool pending() const { return pending_; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit);
    void reset()
    {
        pending_ = false;
        condition_ = 'T';
    }
    /// The condition test of an unbuffered line, which CCFAIL comes too late
    /// to mark: true when the instruction's condition holds on `cpsr`.
    bool conditionPasses(uint32_t cpsr) const;

protected:
    /// The instruction-set letter of an ISET value.
    virtual char letterOf(unsigned iset) const;

private:
    /// The opcode's digits as the instruction set shows them: two halfwords
    /// of T32 low first, "?" for ISET 2 (at most 8 bytes).
    void putOpcode(zg::TextCursor& line) const;
    /// The mode's name, looked up again only when the mode changes.
    char const* modeName();

    LineOwner& owner_;
    bool pending_ = false;
    char condition_ = 'T';
    char isetLetter_ = '?';
    int opcodeWidth_ = 0;
    unsigned iset_ = 0;
    uint64_t instCount_ = 0;
    uint64_t pc_ = 0;
    uint32_t opcode_ = 0;
    int namedMode_ = -1;
    char const* modeName_ = nullptr;
    char ns_ = 's';
    InstructionAddresses addresses_;
    uint8_t mode_ = 255;
    uint32_t size_ = 0;
    uint8_t securityState_ = 0;
    CopiedText disassembly_{"disassembly realloc failed"};
    EnumNames modeNames_;
};

/// R lines of the core registers, the CPSR (or XPSR) and the SPSR.
class PellamRegPart : public PellamPart
{
public:
    PellamRegPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName, EnumNames const* registerNames,
                  EnumNames const* spsrModeNames);

    FieldSlot physId, value, cpsrValue, spsrValue, spsrMode;

    void fillCoreReg(void const* record);
    /// Returns the low 32 bits, the owner's last CPSR.
    uint32_t fillCpsr(void const* record);
    void fillSpsr(void const* record);
    bool pending() const { return pendingCount_ != 0 || cpsr_.size() != 0 || spsr_.size() != 0; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const;
    void reset();

private:
    struct Pending
    {
        uint32_t index;
        uint32_t value;
    };
    std::vector<std::string> names_;
    EnumNames spsrModeNames_;
    std::vector<Pending> pending_;
    std::size_t pendingCount_ = 0;
    zg::TextBuffer cpsr_{32};
    zg::TextBuffer spsr_{64};
};

/// R lines of the floating-point registers, FPSCR and FPEXC.
class PellamFpPart : public PellamPart
{
public:
    PellamFpPart(Dorvik& plugin, std::string const& shortName);

    FieldSlot sId, sValue, sAliasing, sMask, dId, dValue, dAliasing, qId, qValue, qAliasing, sysId, sysValue;

    void fillS(void const* record);
    void fillD(void const* record);
    void fillQ(void const* record);
    void fillSys(void const* record);
    bool pending() const { return writeCount_ != 0 || fpscr_ || fpexc_; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const;
    void reset();

private:
    struct Write
    {
        uint64_t low;
        uint64_t high;
        uint8_t kind;
        uint8_t number;
        uint8_t aliasing;
        uint32_t mask;
    };
    std::vector<Write> writes_;
    std::size_t writeCount_ = 0;
    bool fpscr_ = false;
    bool fpexc_ = false;
    uint32_t fpscrValue_ = 0;
    uint32_t fpexcValue_ = 0;
};

/// R lines of CP15, CP14 and memory-mapped debug register writes.
class PellamCp15Part : public PellamPart
{
public:
    PellamCp15Part(Dorvik& plugin, std::string const& shortName, int memoryArchitecture);

    struct Slots
    {
        FieldSlot crn, opc1, crm, opc2, ns, value, undef, regName;
    } cp15, cp14;
    FieldSlot debugAddr, debugExt, debugValue, debugUndef, debugRegName;

    void fillCp15(void const* record);
    void fillCp14(void const* record);
    void fillDebugWrite(void const* record);
    bool pending() const { return lines_.lineCount() != 0; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
    {
        lines_.writeLines(*this, text, timestamp, unit);
    }
    void reset() { lines_.clear(); }

private:
    int memoryArchitecture_;
    FBL lines_;
};

/// M, MT and TW lines of loads, stores, cache zeroing and tag setting.
class PellamCMemPart : public PellamPart
{
public:
    PellamCMemPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName);

    struct Slots
    {
        FieldSlot vaddr, response, lock, trans, size, elementSize, data, tagChecked, tagChecked2, paddrTag, accessType;
    } loads, stores;
    struct ZeroSlots
    {
        FieldSlot vaddr, response, size, tagChecked, paddrTag;
    } zero;
    struct TagSlots
    {
        FieldSlot vaddr, response, size, tag;
    } setTags;
    FieldSlot be8;

    void fillLoad(void const* record) { fillAccess('R', loads, record); }
    void fillStore(void const* record) { fillAccess('W', stores, record); }
    void fillCacheZero(void const* record);
    void fillSetTags(void const* record);
    void fillEndian(void const* record) { be8_ = readUnsigned(record, be8, 1) != 0; }
    bool pending() const { return lines_.lineCount() != 0; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
    {
        lines_.writeLines(*this, text, timestamp, unit);
    }
    void reset() { lines_.clear(); }
    FBL const& lines() const { return lines_; }

private:
    void fillAccess(char direction, Slots const& slots, void const* record);

    LineOwner& owner_;
    bool be8_ = false;
    FBL lines_;
};

/// TR and TW lines of tag loads and stores.
class PellamTMemPart : public PellamPart
{
public:
    PellamTMemPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName);

    struct Slots
    {
        FieldSlot vaddr, response, numGranules, tags;
    } loads, stores;

    void fillLoad(void const* record) { writeTags('R', loads, record); }
    void fillStore(void const* record) { writeTags('W', stores, record); }
    bool pending() const { return lines_.lineCount() != 0; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
    {
        lines_.writeLines(*this, text, timestamp, unit);
    }
    void reset() { lines_.clear(); }

private:
    void writeTags(char direction, Slots const& slots, void const* record);

    LineOwner& owner_;
    FBL lines_;
};

/// The immediate of the last system call, for the SVC and HVC lines.
class PellamSyscallPart : public PellamPart
{
public:
    using PellamPart::PellamPart;
    FieldSlot imm;
    void fill(void const* record) { immediate_ = static_cast<uint32_t>(readUnsigned(record, imm, 4)); }
    uint32_t immediate() const { return immediate_; }

private:
    uint32_t immediate_ = 0;
};

/// E lines of exceptions and mode changes.
class PellamEventPart : public PellamPart
{
public:
    /// profile: 0 A/R, 1 M, 2 A64.
    PellamEventPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName, int profile,
                    EnumNames const* modeNames);

    FieldSlot pc, vector, mode;
    /// The VECTOR field's names (owned by the per-core object); without
    /// them every exception counts as unnamed.
    EnumNames const* vectorNames = nullptr;

    void fillException(void const* record, PellamSyscallPart const* syscall);
    void fillModeChange(void const* record);
    bool pending() const { return exception_ || modeChange_; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit);
    void reset();

private:
    LineOwner& owner_;
    int profile_;
    bool exception_ = false;
    bool modeChange_ = false;
    bool immediateShown_ = false;
    uint64_t address_ = 0;
    uint32_t immediate_ = 0;
    uint32_t number_ = 0;
    char const* exceptionName_ = nullptr;
    char const* modeName_ = nullptr;
    char modeText_[16] = {};
    EnumNames modeNames_;
};

/// FD, FI and FR lines of the step's last branch.
class PellamFlowPart : public PellamPart
{
public:
    PellamFlowPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName);

    struct Slots
    {
        FieldSlot pc, iset, targetPc, targetIset, instCount;
    } direct, indirect, ret;

    void fillDirect(void const* record) { fillBranch('D', direct, record); }
    void fillIndirect(void const* record) { fillBranch('I', indirect, record); }
    void fillReturn(void const* record);
    bool pending() const { return pending_; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit);
    void reset();

private:
    void fillBranch(char kind, Slots const& slots, void const* record);

    LineOwner& owner_;
    bool pending_ = false;
    char kind_ = '?';
    char isetLetter_ = '?';
    uint64_t address_ = 0;
    uint64_t target_ = 0;
    uint64_t instCount_ = 0;
};

/// The EV line of the step's last generic event.
class PellamGenericEventPart : public PellamPart
{
public:
    using PellamPart::PellamPart;
    FieldSlot message;
    void fill(void const* record);
    bool pending() const { return message_.size() != 0; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const;
    void reset() { message_.clear(); }

private:
    CopiedText message_{"message realloc failed"};
};

/// "ATJX" by instruction-set code, '?' from 4 on.
char isetLetter(uint64_t code);

/// A register number in its encoded form: the prefix, then "<crn>_<opc1>_c<crm>_<opc2>" in decimal.
void appendEncoding(zg::TextBuffer& text, char const* prefix, uint64_t crn, uint64_t opc1, uint64_t crm, uint64_t opc2);
/// "R " and at most the first 63 characters of a register's name.
void appendRegisterName(zg::TextBuffer& text, char const* name, std::size_t length);

}  // namespace dorvik

#endif
