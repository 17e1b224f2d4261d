#ifndef PLUGINS_TEXT_TRACE_PIRNCOREEVENTS_H
#define PLUGINS_TEXT_TRACE_PIRNCOREEVENTS_H

// The line parts of a core's events that are neither walks nor memory
// traffic: branch-target rejections ("BTE "), profiling samples ("SPE ",
// "SPE_DISCARDED "), trace-extension packets ("ETE "), PMU overflows and
// snapshots, wait ends, debug events, 64-bit CP15 writes, system-register
// updates and HDBSS updates. Lines go into the part's FBL as they come;
// records kept until the step is written live in vectors that keep their
// storage, so a steady trace allocates nothing per event.

#include "Framework/trace/format/TextBuffer.h"
#include "plugins/text_trace/PellamParts.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Dorvik;

namespace dorvik {

/// The element names of an enumeration by their value's low 8 bits; a later
/// element with the same key replaces an earlier one.
std::map<uint8_t, std::string> lowByteNames(EnumNames const* names);

/// A value of up to 16 bytes, lower word first: a fixed field's own bytes,
/// or as many of a variable field's bytes as it holds; 0 for a missing one.
void readUnsigned128(void const* record, FieldSlot const& slot, uint64_t* low, uint64_t* high);

/// A part whose pending step is a list of finished lines, each stored with
/// its line end.
class PirnLinePart : public PellamPart
{
public:
    using PellamPart::PellamPart;
    bool pending() const { return lines_.lineCount() != 0; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
    {
        lines_.writeLines(*this, text, timestamp, unit);
    }
    void reset() { lines_.clear(); }
    /// Stores a fixed line ("E PMU_Snapshot", "E WFI_END", "E WFE_END").
    void fillFixed(char const* line);

protected:
    FBL lines_;
};

class PellamBTEEventPart : public PirnLinePart
{
public:
    using PirnLinePart::PirnLinePart;
    FieldSlot pc, opcode, btype;
    void fill(void const* record);
};

class PellamSPEEventPart : public PirnLinePart
{
public:
    PellamSPEEventPart(Dorvik& plugin, std::string const& shortName, bool discarded)
        : PirnLinePart(plugin, shortName), discarded_(discarded)
    {
    }
    FieldSlot bufferAddress, size, data;
    /// Prints SIZE, but never more bytes of DATA than the record holds.
    void fill(void const* record);

private:
    bool discarded_;
};

class PellamETEEventPart : public PirnLinePart
{
public:
    PellamETEEventPart(Dorvik& plugin, std::string const& shortName, EnumNames const* typeNames);
    FieldSlot type, packet;
    void fill(void const* record);

private:
    /// By the element value's low 8 bits; an unnamed value gets an empty
    /// entry the first time it is seen.
    std::map<uint8_t, std::string> names_;
};

class PellamPMUOverflowEventPart : public PellamPart
{
public:
    /// `groupNames`: the COUNTER_GROUP elements; the group of the element
    /// named "InstructionCounter" is the instruction counter's (255 without
    /// one).
    PellamPMUOverflowEventPart(Dorvik& plugin, std::string const& shortName, EnumNames const* groupNames);
    FieldSlot index, eventId, counterGroup;
    void fill(void const* record);
    bool pending() const { return !records_.empty(); }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const;
    void reset() { records_.clear(); }
    uint8_t instructionCounterGroup() const { return instructionGroup_; }

private:
    struct Record
    {
        uint32_t index;
        uint32_t event;
        uint8_t group;
    };
    uint8_t instructionGroup_ = 255;
    std::vector<Record> records_;
};

class PellamDebugEventPart : public PellamPart
{
public:
    PellamDebugEventPart(Dorvik& plugin, std::string const& shortName, EnumNames const* eventNames);
    FieldSlot event, value;
    void fill(void const* record);
    bool pending() const { return !records_.empty(); }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const;
    void reset() { records_.clear(); }

private:
    std::map<uint8_t, std::string> names_;
    std::vector<std::pair<uint8_t, uint32_t>> records_;
};

class PellamCp15_64Part : public PirnLinePart
{
public:
    /// `knownRegisters`: the table of 64-bit CP15 registers is used (memory
    /// architecture 0).
    PellamCp15_64Part(Dorvik& plugin, std::string const& shortName, bool knownRegisters)
        : PirnLinePart(plugin, shortName), known_(knownRegisters)
    {
    }
    FieldSlot crm, opc, ns, value, undef, regName;
    void fill(void const* record);

private:
    bool known_;
};

class PellamSystemUpdatePart : public PellamPart
{
public:
    using PellamPart::PellamPart;
    FieldSlot reg32, value32, reg64, value64, reg128, value128;
    /// The REG names of each width's source (not owned; null for none).
    EnumNames const* names32 = nullptr;
    EnumNames const* names64 = nullptr;
    EnumNames const* names128 = nullptr;
    void fill32(void const* record) { store(0, record, reg32, value32); }
    void fill64(void const* record) { store(1, record, reg64, value64); }
    void fill128(void const* record);
    bool pending() const { return !values_.empty() || lines_.lineCount() != 0; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const;
    void reset()
    {
        values_.clear();
        lines_.clear();
    }

private:
    struct Value
    {
        uint8_t width;
        uint32_t reg;
        uint64_t value;
    };
    void store(uint8_t width, void const* record, FieldSlot const& reg, FieldSlot const& value);
    /// Ordered by width, then register; one entry per register.
    std::vector<Value> values_;
    FBL lines_;
};

class PellamHDBSSPart : public PirnLinePart
{
public:
    using PirnLinePart::PirnLinePart;
    FieldSlot entryIndex, entryAddr, entryData, ipa, nsIpa, ttwl, valid, wasAborted;
    void fill(void const* record);
};

}  // namespace dorvik

#endif
