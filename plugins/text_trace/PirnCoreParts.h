#ifndef PLUGINS_TEXT_TRACE_PIRNCOREPARTS_H
#define PLUGINS_TEXT_TRACE_PIRNCOREPARTS_H

// The memory-system line parts of a traced core: table walks ("TTW ",
// "TTU "), the translations that annotate the core's addresses, cache
// maintenance ("CACHE MAINTENANCE ") and granule-protection lookups
// ("GPTW "). Lines are written into the part's FBL as the events come, so a
// steady trace allocates nothing per event; the translation lists keep their
// storage between steps. Records are read only through the field slots.

#include "Framework/trace/format/TextBuffer.h"
#include "plugins/text_trace/PellamParts.h"
#include "plugins/text_trace/PirnText.h"

#include <cstdint>
#include <string>
#include <vector>

class Dorvik;

namespace dorvik {

/// One translation the core reported: the page as a bit count, both bases,
/// the descriptor's non-secure flag, the memory attributes and the physical
/// address space (0 to 3).
struct Translation
{
    uint8_t pageBits = 0;
    uint64_t virtualBase = 0;
    uint64_t physicalBase = 0;
    uint8_t nonSecure = 0;
    MemoryAttributes attributes;
    uint8_t pas = 0;
};

/// The first record of `list` whose page holds `address`. A record of page
/// bits p covers the addresses that agree with its virtual base above bit
/// p - 1; page bits 0 cover the base alone, except in the last record,
/// which then covers every address and maps it to itself. `offsetMask`
/// receives the bits taken from the address. Null when none covers it.
Translation const* findTranslation(std::vector<Translation> const& list, uint64_t address, uint64_t* offsetMask);

/// The walks, translations, control bits and cache maintenance of one core.
class PellamMmuPart : public PellamPart
{
public:
    PellamMmuPart(Dorvik& plugin, std::string const& shortName);

    /// MMU_TTB_READ and MMU_TTB_WRITE: one set each, since a field's offset
    /// depends on the fields its class holds (only the read has ABORTED,
    /// which lies before OUTADDR and REGIME_EL).
    struct WalkSlots
    {
        FieldSlot side, descKind, stage, level, paddr, data, aborted, outaddr, regime;
    } walkRead, walkWrite;
    /// MMU_D128_TTB_READ and MMU_D128_TTB_WRITE, one set each.
    struct Walk128Slots
    {
        FieldSlot side, stage, level, paddr, dataHigh, dataLow, aborted, outaddr, regime;
    } walk128Read, walk128Write;
    struct TranslationSlots
    {
        FieldSlot side, pageSize, vaddr, paddr, asid, vmid, hyp, nG, nsDesc, memType, outerType, outerRa, outerWa,
            innerType, innerRa, innerWa, shareability, pas;
    } translation;
    FieldSlot aieEnabled;
    struct MaintenanceSlots
    {
        FieldSlot side, function, scope, data;
    } maintenance;

    /// Names of MMU_TRANS's attribute fields.
    MemoryAttributeNames attributeNames;
    /// Names of CACHE_MAINTENANCE_OP's SIDE, FUNCTION and SCOPE (not owned).
    EnumNames const* maintenanceSides = nullptr;
    EnumNames const* maintenanceFunctions = nullptr;
    EnumNames const* maintenanceScopes = nullptr;
    /// Four security states: the core has the realm extension.
    bool fourState = false;

    void fillWalkRead(void const* record) { fillWalk(record, walkRead, false); }
    void fillWalkWrite(void const* record) { fillWalk(record, walkWrite, true); }
    void fillWalk128Read(void const* record) { fillWalk128(record, walk128Read, false); }
    void fillWalk128Write(void const* record) { fillWalk128(record, walk128Write, true); }
    void fillControlBits(void const* record);
    void fillTranslation(void const* record);
    /// Empties the instruction-side translations and leaves one record that
    /// maps every address to itself.
    void flushAllMappings();
    void fillMaintenance(void const* record);

    bool pending() const
    {
        return instructionWalks_.lineCount() != 0 || dataWalks_.lineCount() != 0 || !maintenance_.empty();
    }
    void formatInstructionWalks(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
    {
        instructionWalks_.writeLines(*this, text, timestamp, unit);
    }
    void formatDataWalks(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
    {
        dataWalks_.writeLines(*this, text, timestamp, unit);
    }
    void formatMaintenance(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const;
    /// After a written step: the lines go; outside a flush of every core
    /// the step's instruction-side translations, when it recorded any,
    /// replace the kept ones, and both recorded lists are emptied.
    void reset(bool inFlush);

    /// The lists addresses are looked up in: the data side's, and the
    /// instruction side's as kept for the step being written (this step's
    /// translations when it recorded any, else the kept ones).
    std::vector<Translation> const& dataTranslations() const { return data_; }
    std::vector<Translation> const& instructionTranslations() const
    {
        return instruction_.empty() ? keptInstruction_ : instruction_;
    }

    /// What follows a memory or fetch address (`dataAccess` false for an
    /// instruction address) when a translation covers it: ":", the physical
    /// address and its state; with `memoryType` for a data access, a blank
    /// and the memory attributes; when the access of `accessSize` bytes ends
    /// in another page that a translation covers, "," and that physical
    /// address and its state. Nothing when no translation covers it.
    void annotate(zg::TextBuffer& text, uint64_t address, bool dataAccess, unsigned accessSize, bool memoryType) const;

    /// The security-state suffix of a record: its address space with four
    /// states, else "_NS" for a non-secure descriptor.
    void appendState(zg::TextBuffer& text, Translation const& record) const;

    /// The text after " : " of a 64-bit descriptor.
    void decodeDescriptor(zg::TextBuffer& text, uint64_t data, unsigned descKind, unsigned stage, int level,
                          uint64_t outaddr, unsigned regime) const;
    /// The text after the last " : " of a 128-bit descriptor.
    void decodeDescriptor128(zg::TextBuffer& text, uint64_t high, uint64_t low, unsigned stage, int level,
                             uint64_t outaddr, unsigned regime) const;

private:
    struct Maintenance
    {
        uint8_t side;
        uint8_t function;
        uint8_t scope;
        uint64_t data;
    };

    void fillWalk(void const* record, WalkSlots const& walk, bool update);
    void fillWalk128(void const* record, Walk128Slots const& walk128, bool update);
    /// The list of the line's side; an instruction-side line first has the
    /// pending steps written.
    FBL& walkLines(bool dataSide);

    bool aie_ = false;
    FBL instructionWalks_;
    FBL dataWalks_;
    std::vector<Translation> instruction_;
    std::vector<Translation> keptInstruction_;
    std::vector<Translation> data_;
    std::vector<Maintenance> maintenance_;
};

/// "GPTW " lines of granule-protection-table reads.
class PellamGPTPart : public PellamPart
{
public:
    using PellamPart::PellamPart;

    FieldSlot side, level, paddr, destaddr, data, gpi, pageBits, aborted;

    void fill(void const* record);
    bool pending() const { return lines_.lineCount() != 0; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
    {
        lines_.writeLines(*this, text, timestamp, unit);
    }
    void reset() { lines_.clear(); }

private:
    FBL lines_;
};

}  // namespace dorvik

#endif
