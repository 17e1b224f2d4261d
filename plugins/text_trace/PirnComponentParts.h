#ifndef PLUGINS_TEXT_TRACE_PIRNCOMPONENTPARTS_H
#define PLUGINS_TEXT_TRACE_PIRNCOMPONENTPARTS_H

// The line parts of the memory-system components that are not cores (TLBs,
// walk caches, caches, bus loggers, atomic-operation filters) and of the
// accesses a core makes just outside itself. Each part keeps its finished
// lines for the step in an FBL, so a steady trace allocates nothing per
// event; the lines are prefixed with the owning core's label when the step is
// written. Records are read only through the part's field slots, every
// variable-size field bounded by its own count and room.

#include "Framework/trace/format/TextBuffer.h"
#include "plugins/text_trace/PellamParts.h"
#include "plugins/text_trace/PirnText.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

class Dorvik;

namespace dorvik {

/// A part whose pending step is a list of finished lines.
class PellamLinePart : public PellamPart
{
public:
    using PellamPart::PellamPart;
    bool pending() const { return lines_.lineCount() != 0; }
    void format(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
    {
        lines_.writeLines(*this, text, timestamp, unit);
    }
    void reset() { lines_.clear(); }

protected:
    /// Ends the line written to `lines_.text()` since the last end.
    void endLine()
    {
        lines_.text().appendChar('\n');
        lines_.endLine();
    }

    FBL lines_;
};

/// "TLB FILL " and "TLB EVICT " lines of a TLB component.
class PellamTlbPart : public PellamLinePart
{
public:
    PellamTlbPart(Dorvik& plugin, std::string const& shortName, std::string const& name);

    /// The fields of both sources; an eviction binds the ones it has.
    struct Slots
    {
        FieldSlot side, pageSize, vbase, pbase, asid, vmid, ns, hyp, regime, nG, nsDesc, memType, outerType, outerRa,
            outerWa, innerType, innerRa, innerWa, shareability, xn, pxn, contiguousHint, xs, pas, securityState,
            assured, amec;
    } fillSlots, evictSlots;
    /// The names of MMU_TLB_FILL's attribute fields, replaced at each attach.
    MemoryAttributeNames names;
    /// Four security states (the core has the realm extension).
    bool fourState = false;

    void fillFill(void const* record);
    void fillEvict(void const* record);

private:
    /// The page size, virtual address (`vaddrBytes` of it), security state,
    /// regime, VMID and ASID of an entry.
    void appendContext(zg::TextBuffer& text, Slots const& slots, void const* record, unsigned vaddrBytes) const;

    std::string name_;
};

/// "WALKCACHE FILL " and "WALKCACHE EVICT " lines of a walk cache.
class PellamWalkCachePart : public PellamLinePart
{
public:
    PellamWalkCachePart(Dorvik& plugin, std::string const& shortName, std::string const& name);

    struct Slots
    {
        FieldSlot pageSize, vbase, level, paddr, asid, vmid, ns, regime, hyp, nsTable, apTable, xnTable, pxnTable,
            assured;
    } fillSlots, evictSlots;

    void fillFill(void const* record);
    void fillEvict(void const* record);

private:
    void appendContext(zg::TextBuffer& text, Slots const& slots, void const* record) const;

    std::string name_;
};

/// "CACHE <name> LINE set.way" lines of a set-associative cache.
class PellamCachePart : public PellamLinePart
{
public:
    enum Operation
    {
        kFill,
        kEvict,
        kClean,
        kInvalidate,
        kOperationCount
    };

    PellamCachePart(Dorvik& plugin, std::string const& shortName, std::string const& name);

    struct Slots
    {
        FieldSlot paddr, ns, set, way;
    };
    std::array<Slots, kOperationCount> slots;
    /// An instruction cache writes every core's pending step before it
    /// stores a line, so its lines follow the instructions that caused them.
    bool instructionCache = false;
    /// The CACHE_TYPE value whose name begins with "I" (0 without one).
    uint32_t instructionType = 0;

    void fill(Operation operation, void const* record);

private:
    std::string name_;
};

/// "CACHE <name> LINE index" lines of a cache that keeps a table of entries.
/// The table is sparse: an index is stored when it is first allocated, so
/// any 32-bit index costs one entry.
class PellamPVCachePart : public PellamLinePart
{
public:
    PellamPVCachePart(Dorvik& plugin, std::string const& shortName, std::string const& name);

    struct AllocSlots
    {
        FieldSlot nsAddr, entryIndex, memoryAttributes, pas;
    } lineFill, write;
    FieldSlot invalidIndex, dirtyIndex, dirtyStatus;
    bool fourState = false;

    void fillAlloc(AllocSlots const& slots, void const* record);
    void fillInvalid(void const* record);
    void fillDirty(void const* record);
    std::size_t entryCount() const { return entries_.size(); }

private:
    struct Entry
    {
        uint64_t address = 0;
        uint16_t memoryAttributes = 0;
        uint8_t pas = 0;
    };
    void writeLine(uint32_t index, char const* operation, uint64_t address, uint8_t pas);

    std::string name_;
    std::unordered_map<uint32_t, Entry> entries_;
};

/// Bus-logger lines: one per read or write the logger saw.
class PellamWendraLoggerPart : public PellamLinePart
{
public:
    PellamWendraLoggerPart(Dorvik& plugin, std::string const& shortName, std::string const& name);

    struct Slots
    {
        FieldSlot paddr, accessSize, beats, masterId, attr, ace, response, userFlags, data;
    } read, write;

    /// Enters an element of the ACE field's enumeration.
    void addAceName(uint32_t value, char const* name);
    void fillRead(void const* record) { fill('R', read, record); }
    void fillWrite(void const* record) { fill('W', write, record); }

private:
    struct AceEntry
    {
        std::string name;
        bool isDefault = false;
        bool carriesData = false;
    };
    void fill(char direction, Slots const& slots, void const* record);

    std::string name_;
    bool externalBus_;
    /// By the ACE value's low byte; a value the enumeration lacks has an
    /// empty name and no flag.
    std::array<AceEntry, 256> ace_;
};

/// "MR" and "MW" lines of the accesses a core makes just outside itself.
class MemoryAccessPart : public PellamLinePart
{
public:
    MemoryAccessPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName, bool write);

    FieldSlot core, size, addr, nsDesc, data, lock, trans, priv, response;

    void fill(void const* record);

private:
    LineOwner& owner_;
    bool write_;
};

/// "MU" lines of atomic updates done outside the core.
class PellamAtomicPart : public PellamLinePart
{
public:
    /// With `filterByCore` the part keeps only the accesses of the master its
    /// label names ("cpu1 " keeps master 1).
    PellamAtomicPart(Dorvik& plugin, std::string const& shortName, bool filterByCore);

    /// ATOMIC_SLAVE_ACCESS's fields, or entry_after_far_atomic's in the same
    /// roles (its `data` in place of STORE_VALUE).
    FieldSlot master, paddr, ns, operation, accessResult, operandValue, compareValue, loadValue, storeValue;

    void fill(void const* record);

private:
    bool filterByCore_;
};

/// The bytes of a field: a fixed-size field's own bytes, or a byte array's
/// counted bytes (bounded by its room); null and 0 when missing.
unsigned char const* fieldBytes(void const* record, FieldSlot const& slot, std::size_t* count);

}  // namespace dorvik

#endif
