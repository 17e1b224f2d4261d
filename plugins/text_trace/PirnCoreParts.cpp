/*
 * Decodes translation-table walks and GPTW records into text, and keeps the address mappings and
 * cache-maintenance operations of the current step. Walk lines are finished while filling:
 * walkLines picks the buffer for the side, then a descriptor decoder adds the fields for its
 * format, stage and level. Mappings are collected by fillTranslation and searched through
 * findTranslation when annotate or formatMaintenance needs a physical address, so they must be
 * filled before the text is made. At the end, reset drops the printed output and, outside a flush,
 * retires the mappings too.
 */
#include "plugins/text_trace/PirnCoreParts.h"

#include "plugins/text_trace/Dorvik.h"

namespace dorvik {
namespace {

// The position must be below 64, as a wider shift is undefined.
unsigned bit(uint64_t value, unsigned position)
{
    return static_cast<unsigned>((value >> position) & 1);
}

// Both ends are inclusive: bits(0x60, 6, 5) is 3. The range must be narrower than 64 bits, because
// the mask is made by shifting 1 by the range's width.
uint64_t bits(uint64_t value, unsigned high, unsigned low)
{
    return (value >> low) & ((uint64_t{1} << (high - low + 1)) - 1);
}

// Always inlined, so that each label's length is a constant and its copy a
// few stores: a walk line holds a dozen labelled fields.
[[gnu::always_inline]] inline void appendFlag(zg::TextBuffer& text, char const* label, unsigned value)
{
    text.append(label);
    text.appendDigit(value);
}

[[gnu::always_inline]] inline void appendNumber(zg::TextBuffer& text, char const* label, uint64_t value)
{
    text.append(label);
    text.appendDecimal64(value);
}

[[gnu::always_inline]] inline void appendOutAddress(zg::TextBuffer& text, uint64_t outaddr)
{
    text.append(" ADDR=");
    text.appendHex0x64(outaddr);
}

/// LEVEL, a signed byte: 0xff is level -1.
int signedLevel(uint64_t byte)
{
    // The sign matters to the decoders, which compare the level with 3 and add to it: left as 255,
    // level -1 would be taken for a level beyond the last.
    return byte >= 0x80 ? static_cast<int>(byte) - 0x100 : static_cast<int>(byte);
}

/// The permission-indirection index of a descriptor: bit 6, bit 51 and bits
/// 54:53 as its four bits.
uint64_t permissionIndex(uint64_t data)
{
    // With bits 6 and 53 set, the index is 1 + 4 = 5.
    return bit(data, 6) | (bit(data, 51) << 1) | (bits(data, 54, 53) << 2);
}

/// The short-format descriptors, stage 1 only.
void decodeShort(zg::TextBuffer& text, uint64_t data, int level)
{
    // The low two bits choose the kind of entry. At level 1 both 2 and 3 are sections, since bit 0
    // then carries PXN; at level 2 both are small pages, since bit 0 then carries XN.
    unsigned const type = static_cast<unsigned>(bits(data, 1, 0));
    if (level == 1) {
        if (type == 0) {
            text.append("FAULT");
        } else if (type == 1) {
            appendFlag(text, "PAGETABLE NS=", bit(data, 3));
            appendNumber(text, " DOM=", bits(data, 8, 5));
            text.append(" BASE=");
            // A second-level table is aligned to 1 KB, so the low 10 bits are attributes and are
            // cleared: 0x12345401 gives the base 0x12345400.
            text.appendHex0x32(static_cast<uint32_t>(data & ~uint64_t{0x3ff}));
        } else {
            // The permission field is split in the descriptor: bit 15 is its top bit, above bits
            // 11:10. Bits 15 and 10 set give 4 + 1 = 5.
            uint64_t const ap = (bit(data, 15) << 2) | bits(data, 11, 10);
            bool const supersection = bit(data, 18) != 0;
            appendNumber(text, supersection ? "SUPERSECTION TEX=" : "SECTION TEX=", bits(data, 14, 12));
            appendFlag(text, " C=", bit(data, 3));
            appendFlag(text, " B=", bit(data, 2));
            appendFlag(text, " XN=", bit(data, 4));
            appendFlag(text, " PXN=", bit(data, 0));
            // In a supersection bits 8:5 are address bits, used for the base below, so there is no
            // domain to print.
            if (!supersection)
                appendNumber(text, " DOM=", bits(data, 8, 5));
            appendNumber(text, " AP=", ap);
            appendFlag(text, " S=", bit(data, 16));
            appendFlag(text, " nG=", bit(data, 17));
            appendFlag(text, " NS=", bit(data, 19));
            text.append(" BASE=");
            if (supersection) {
                // The base is put together from three fields into a 40-bit address, which is why
                // it is printed as 64 bits. With 4 in bits 8:5, 3 in bits 23:20 and 0x12 in bits
                // 31:24 it is 0x4312000000.
                uint64_t const base =
                    (bits(data, 8, 5) << 36) | (bits(data, 23, 20) << 32) | (bits(data, 31, 24) << 24);
                text.appendHex0x64(base);
            } else {
                text.appendHex0x32(static_cast<uint32_t>(data & ~uint64_t{0xfffff}));
            }
        }
        return;
    }
    if (level == 2) {
        if (type == 0) {
            text.append("FAULT");
            return;
        }
        bool const large = type == 1;
        // Large and small pages keep TEX and XN in different places, so each is picked by the page
        // kind. The base follows suit: 16 low bits are cleared for a large page, 12 for a small
        // one.
        appendNumber(text, large ? "LARGEPAGE TEX=" : "SMALLPAGE TEX=", large ? bits(data, 14, 12) : bits(data, 8, 6));
        appendFlag(text, " C=", bit(data, 3));
        appendFlag(text, " B=", bit(data, 2));
        appendNumber(text, " AP=", (bit(data, 9) << 2) | bits(data, 5, 4));
        appendFlag(text, " S=", bit(data, 10));
        appendFlag(text, " nG=", bit(data, 11));
        appendFlag(text, " XN=", large ? bit(data, 15) : bit(data, 0));
        text.append(" BASE=");
        text.appendHex0x32(static_cast<uint32_t>(data & (large ? ~uint64_t{0xffff} : ~uint64_t{0xfff})));
        return;
    }
    text.append("???");
}

}  // namespace

// Returns the first record in list order that covers the address, with the mask of its page
// offset. For 12 page bits and a virtual base of 0x4000, address 0x4123 matches and the mask is
// 0xfff. Without a match the result is null and *offsetMask is left as it was. The pointer refers
// into the list, so it must not be kept across a change to it.
Translation const* findTranslation(std::vector<Translation> const& list, uint64_t address, uint64_t* offsetMask)
{
    for (std::size_t index = 0; index < list.size(); ++index) {
        Translation const& record = list[index];
        // Page bits 0 take no bit of the address, unless the record is the
        // last: then every bit (the catch-all that maps an address to itself).
        bool const everyBit = record.pageBits >= 64 || (record.pageBits == 0 && index + 1 == list.size());
        // The full mask is a case of its own because shifting by 64 is undefined. A record with 0
        // page bits that is not last gets mask 0 and so matches its exact address alone.
        uint64_t const mask = everyBit ? ~uint64_t{0} : (uint64_t{1} << record.pageBits) - 1;
        if ((address & ~mask) == (record.virtualBase & ~mask)) {
            *offsetMask = mask;
            return &record;
        }
    }
    return nullptr;
}

PellamMmuPart::PellamMmuPart(Dorvik& plugin, std::string const& shortName) : PellamPart(plugin, shortName) {}

// Call this before appending anything of a new walk: for the instruction side it flushes, and a
// line begun earlier would be caught half made.
FBL& PellamMmuPart::walkLines(bool dataSide)
{
    if (dataSide)
        return dataWalks_;
    // The walk precedes the instruction it fetches: every step still
    // pending belongs before it.
    plugin_.flushOnce();
    return instructionWalks_;
}

void PellamMmuPart::fillWalk(void const* record, WalkSlots const& walk, bool update)
{
    // A nonzero side selects the data walks. The side is read ahead of all text because it decides
    // both the buffer and whether a flush comes first.
    bool const dataSide = readUnsigned(record, walk.side, 1) != 0;
    FBL& lines = walkLines(dataSide);
    zg::TextBuffer& text = lines.text();
    unsigned const descKind = static_cast<unsigned>(readUnsigned(record, walk.descKind, 1));
    unsigned const stage = static_cast<unsigned>(readUnsigned(record, walk.stage, 1));
    int const level = signedLevel(readUnsigned(record, walk.level, 1));
    text.append(update ? "TTU " : "TTW ");
    text.appendChar(dataSide ? 'D' : 'I');
    text.append("TLB ");
    // Kinds 1 and 2 share this label; they differ in the decoder, where kind 2 has indirect
    // permissions.
    text.append(descKind != 0 ? "LPAE " : "VMSA ");
    text.appendDecimal64(stage);
    text.appendChar(':');
    text.appendSignedDecimal8(static_cast<int8_t>(level));
    text.appendChar(' ');
    text.appendHexAddress(readUnsigned(record, walk.paddr));
    text.appendChar(' ');
    // The aborted field counts for walks alone; an update always prints its descriptor. An aborted
    // walk shows no data, as there is no descriptor to decode.
    if (!update && readUnsigned(record, walk.aborted, 1) != 0) {
        text.append("(ABORTED)");
    } else {
        uint64_t const data = readUnsigned(record, walk.data);
        text.appendHex64(data);
        text.append(" : ");
        // The output address comes from the record, not from the descriptor. The short format
        // ignores it and works out its own base.
        decodeDescriptor(text, data, descKind, stage, level, readUnsigned(record, walk.outaddr),
                         static_cast<unsigned>(readUnsigned(record, walk.regime, 1)));
    }
    text.appendChar('\n');
    lines.endLine();
}

// The counterpart of fillWalk for descriptors of two 64-bit halves, printed high half first. There
// is no descriptor kind to read, as the label and the decoder are fixed.
void PellamMmuPart::fillWalk128(void const* record, Walk128Slots const& walk128, bool update)
{
    bool const dataSide = readUnsigned(record, walk128.side, 1) != 0;
    FBL& lines = walkLines(dataSide);
    zg::TextBuffer& text = lines.text();
    unsigned const stage = static_cast<unsigned>(readUnsigned(record, walk128.stage, 1));
    int const level = signedLevel(readUnsigned(record, walk128.level, 1));
    text.append(update ? "TTU " : "TTW ");
    text.appendChar(dataSide ? 'D' : 'I');
    text.append("TLB D128 ");
    text.appendDecimal64(stage);
    text.appendChar(':');
    text.appendSignedDecimal8(static_cast<int8_t>(level));
    text.appendChar(' ');
    text.appendHexAddress(readUnsigned(record, walk128.paddr));
    text.appendChar(' ');
    if (!update && readUnsigned(record, walk128.aborted, 1) != 0) {
        text.append("(ABORTED)");
    } else {
        uint64_t const high = readUnsigned(record, walk128.dataHigh);
        uint64_t const low = readUnsigned(record, walk128.dataLow);
        text.appendHex64(high);
        text.append(" : ");
        text.appendHex64(low);
        text.append(" : ");
        decodeDescriptor128(text, high, low, stage, level, readUnsigned(record, walk128.outaddr),
                            static_cast<unsigned>(readUnsigned(record, walk128.regime, 1)));
    }
    text.appendChar('\n');
    lines.endLine();
}

// Narrows the descriptor down in order: short format, invalid entry, table, and last a block or
// page, whose fields depend on the stage. The order matters, because the later steps rely on the
// earlier ones having returned.
void PellamMmuPart::decodeDescriptor(zg::TextBuffer& text, uint64_t data, unsigned descKind, unsigned stage, int level,
                                     uint64_t outaddr, unsigned regime) const
{
    if (descKind == 0) {
        if (stage == 1)
            decodeShort(text, data, level);
        else
            text.append("???");
        return;
    }
    bool const indirect = descKind == 2;
    // At level 3 bit 1 must be set as well. Low bits 01 are thus a block at level 2 but a fault at
    // level 3, while 11 is a table at level 2 and a page at level 3.
    if (bit(data, 0) == 0 || (level == 3 && bit(data, 1) == 0)) {
        text.append("FAULT");
        return;
    }
    if (bit(data, 1) != 0 && level != 3) {
        if (level > 3) {
            text.append("FAULT");
            return;
        }
        if (stage != 1 && stage != 2) {
            text.append("???");
            return;
        }
        text.append("TABLE");
        if (stage == 1) {
            // With indirect permissions the table entry's own permission limits are not printed.
            if (!indirect) {
                appendFlag(text, " PXN=", bit(data, 59));
                appendFlag(text, " XN=", bit(data, 60));
                appendNumber(text, " AP=", bits(data, 62, 61));
            }
            appendFlag(text, " NS=", bit(data, 63));
        }
        appendOutAddress(text, outaddr);
        return;
    }
    if (stage == 1) {
        // The index has three bits, plus bit 59 as a fourth when the last control-bits record
        // enabled it. Bits 4:2 holding 5 with bit 59 set give 13 when enabled and 5 otherwise.
        uint64_t const attrIndex = bits(data, 4, 2) + (aie_ ? uint64_t{bit(data, 59)} * 8 : 0);
        appendNumber(text, "BLOCK ATTRIDX=", attrIndex);
        appendFlag(text, " NS=", bit(data, 5));
        if (!indirect)
            appendNumber(text, " AP=", bits(data, 7, 6));
        appendNumber(text, " SH=", bits(data, 9, 8));
        appendFlag(text, " AF=", bit(data, 10));
        appendFlag(text, " nT=", bit(data, 16));
        // Bit 11 has two meanings: NSE in regime 3 when four security states are in use, nG in
        // every other case.
        appendFlag(text, fourState && regime == 3 ? " NSE=" : " nG=", bit(data, 11));
        appendFlag(text, " 16E=", bit(data, 52));
        // Indirect descriptors reuse the direct permission bits: bit 7 becomes nDirty and bits
        // 54:53 go into the index, so the two sets of labels exclude each other.
        if (indirect) {
            appendNumber(text, " PIIndex=", permissionIndex(data));
            appendFlag(text, " nDirty=", bit(data, 7));
            appendNumber(text, " POIndex=", bits(data, 62, 60));
        } else {
            appendFlag(text, " PXN=", bit(data, 53));
            appendFlag(text, " XN=", bit(data, 54));
        }
        if (fourState && regime == 2)
            appendFlag(text, " AMEC=", bit(data, 63));
        appendOutAddress(text, outaddr);
        return;
    }
    if (stage == 2) {
        appendNumber(text, "BLOCK MEMATTR=", bits(data, 5, 2));
        if (!indirect)
            appendNumber(text, " HAP=", bits(data, 7, 6));
        appendNumber(text, " SH=", bits(data, 9, 8));
        appendFlag(text, " AF=", bit(data, 10));
        appendFlag(text, " nT=", bit(data, 16));
        appendFlag(text, " 16E=", bit(data, 52));
        if (indirect) {
            appendNumber(text, " PIIndex=", permissionIndex(data));
            // This index takes four bits here but three in stage 1, where bit 59 belongs to the
            // attribute index.
            appendNumber(text, " POIndex=", bits(data, 62, 59));
        } else {
            appendNumber(text, " XN=", bits(data, 54, 53));
        }
        if (fourState)
            appendFlag(text, " AMEC=", bit(data, 63));
        appendOutAddress(text, outaddr);
        return;
    }
    text.append("???");
}

void PellamMmuPart::decodeDescriptor128(zg::TextBuffer& text, uint64_t high, uint64_t low, unsigned stage, int level,
                                        uint64_t outaddr, unsigned regime) const
{
    // SKL is the number of levels the walk skips, so the level reached is their sum. Level 1 with
    // SKL 1 reaches 2, a table; with SKL 2 it reaches 3, a block or page; level 2 with SKL 2
    // reaches 4, past the last level, which is a fault.
    uint64_t const skl = bits(high, 46, 45);
    int const depth = level + static_cast<int>(skl);
    if (bit(low, 0) == 0 || depth > 3) {
        // Both values are printed so that the reader can tell an invalid entry (VALID=0) from a
        // skip that goes too deep (VALID=1).
        appendNumber(text, "FAULT SKL=", skl);
        appendNumber(text, " VALID=", bit(low, 0));
        return;
    }
    if (depth < 3) {
        text.append("TABLE");
        if (stage != 1 && stage != 2) {
            text.append("???");
            return;
        }
        if (stage == 1)
            appendFlag(text, " NS=", bit(high, 63));
        appendNumber(text, " SKL=", skl);
        appendOutAddress(text, outaddr);
        return;
    }
    // Just the opening fields depend on the stage. The rest is shared, except for bit 11, which is
    // printed for stage 1 alone.
    if (stage == 1) {
        appendNumber(text, "BLOCK ATTRIDX=", bits(low, 5, 2));
        appendFlag(text, " NS=", bit(high, 63));
    } else if (stage == 2) {
        appendNumber(text, "BLOCK MEMATTR=", bits(low, 5, 2));
    } else {
        text.append("???");
    }
    appendNumber(text, " SH=", bits(low, 9, 8));
    appendFlag(text, " AF=", bit(low, 10));
    appendFlag(text, " nT=", bit(low, 6));
    if (stage == 1)
        appendFlag(text, fourState && regime == 3 ? " NSE=" : " nG=", bit(low, 11));
    appendFlag(text, " Contiguous=", bit(high, 47));
    appendFlag(text, " Protected=", bit(high, 50));
    appendNumber(text, " PIIndex=", bits(high, 54, 51));
    appendFlag(text, " nDirty=", bit(low, 7));
    appendNumber(text, " POIndex=", bits(high, 60, 57));
    appendNumber(text, " SKL=", skl);
    appendOutAddress(text, outaddr);
}

void PellamMmuPart::fillControlBits(void const* record)
{
    // Affects walks filled from now on; lines already made keep the index they were printed with.
    aie_ = readUnsigned(record, aieEnabled) != 0;
}

void PellamMmuPart::fillTranslation(void const* record)
{
    Translation made;
    made.pageBits = static_cast<uint8_t>(readUnsigned(record, translation.pageSize, 1));
    // A VADDR field narrower than 8 bytes gives a value of its own width.
    made.virtualBase = readUnsigned(record, translation.vaddr);
    made.physicalBase = readUnsigned(record, translation.paddr);
    made.nonSecure = static_cast<uint8_t>(readUnsigned(record, translation.nsDesc, 1));
    auto byte = [&](FieldSlot const& slot) { return static_cast<uint8_t>(readUnsigned(record, slot, 1)); };
    // The values are positional, so the order of this list must match the order of the attribute
    // fields.
    made.attributes = {byte(translation.memType), byte(translation.outerType),   byte(translation.outerRa),
                       byte(translation.outerWa), byte(translation.innerType),   byte(translation.innerRa),
                       byte(translation.innerWa), byte(translation.shareability)};
    made.pas = byte(translation.pas);
    if (readUnsigned(record, translation.side, 1) == 0) {
        instruction_.push_back(made);
        return;
    }
    // A data record with 0 page bits trims the list to its two newest entries before it is added:
    // with five entries, the fourth and fifth stay and the new one becomes the third. It has to go
    // in last, because findTranslation takes 0 page bits as a catch-all in that position alone.
    if (made.pageBits == 0 && data_.size() > 2)
        data_.erase(data_.begin(), data_.end() - 2);
    data_.push_back(made);
}

// Replaces the step's instruction mappings by a single record instead of leaving the list empty.
// An empty list would make reset hold on to the older kept mappings; a list of one entry replaces
// them. When that record acts as the catch-all, the mask covers every bit, so its base drops out
// and an address maps to itself.
void PellamMmuPart::flushAllMappings()
{
    instruction_.clear();
    Translation catchAll;
    catchAll.virtualBase = ~uint64_t{0};
    catchAll.physicalBase = ~uint64_t{0};
    instruction_.push_back(catchAll);
}

void PellamMmuPart::fillMaintenance(void const* record)
{
    // Just the fields are stored. The address is looked up in formatMaintenance, so a translation
    // that arrives later in the same step still counts.
    Maintenance made;
    made.side = static_cast<uint8_t>(readUnsigned(record, maintenance.side, 1));
    made.function = static_cast<uint8_t>(readUnsigned(record, maintenance.function, 1));
    made.scope = static_cast<uint8_t>(readUnsigned(record, maintenance.scope, 1));
    // Cut to the field's own size, as every integer read is.
    made.data = readUnsigned(record, maintenance.data);
    maintenance_.push_back(made);
}

void PellamMmuPart::appendState(zg::TextBuffer& text, Translation const& record) const
{
    // With two states, any nonzero nonSecure value is reduced to 1; with four, the pas value is
    // passed on as it is.
    appendSecurityState(text, fourState ? record.pas : (record.nonSecure != 0 ? 1 : 0), fourState);
}

// Appends the physical address and security state behind an address already printed, or nothing if
// no mapping covers it. The memory type is added for data accesses on request, and for the first
// page alone.
void PellamMmuPart::annotate(zg::TextBuffer& text, uint64_t address, bool dataAccess, unsigned accessSize,
                             bool memoryType) const
{
    std::vector<Translation> const& list = dataAccess ? dataTranslations() : instructionTranslations();
    uint64_t mask = 0;
    Translation const* const record = findTranslation(list, address, &mask);
    if (record == nullptr)
        return;
    text.appendChar(':');
    // The page comes from the mapping and the offset from the address: base 0x80000000 with mask
    // 0xfff and address 0x1ffc gives 0x80000ffc.
    text.appendHexAddress((record->physicalBase & ~mask) | (address & mask));
    appendState(text, *record);
    if (dataAccess && memoryType) {
        text.appendChar(' ');
        attributeNames.append(text, record->attributes);
    }
    // A size of 0 means there is no end to check. Without this return the last byte would be
    // worked out as the one before the address.
    if (accessSize == 0)
        return;
    uint64_t const last = address + accessSize - 1;
    // An access that leaves its page gets a second address, that of its last byte. With 4 KB
    // pages, 8 bytes at 0x1ffc end at 0x2003, so the page at 0x2000 is looked up as well and the
    // offset 0x003 is shown.
    if ((last & ~mask) == (address & ~mask))
        return;
    uint64_t lastMask = 0;
    if (Translation const* const next = findTranslation(list, last, &lastMask)) {
        text.appendChar(',');
        text.appendHexAddress((next->physicalBase & ~lastMask) | (last & lastMask));
        appendState(text, *next);
    }
}

void PellamMmuPart::formatMaintenance(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
{
    // A missing table and a value without a name are treated alike, so the line keeps its shape.
    auto name = [&](EnumNames const* names, uint8_t value) {
        char const* const found = names != nullptr ? names->find(value) : nullptr;
        text.append(found != nullptr ? found : "(UNK)");
    };
    for (Maintenance const& record : maintenance_) {
        writeLinePrefix(text, timestamp, unit);
        text.append("CACHE MAINTENANCE ");
        name(maintenanceSides, record.side);
        text.append(" cache ");
        name(maintenanceFunctions, record.function);
        text.appendChar(' ');
        name(maintenanceScopes, record.scope);
        text.appendChar(' ');
        // The width follows the value, not the field: anything that fits in 32 bits takes the
        // short form.
        if ((record.data >> 32) == 0)
            text.appendHex32(static_cast<uint32_t>(record.data));
        else
            text.appendHex64(record.data);
        uint64_t mask = 0;
        // The data mappings are searched whichever side the operation names. Without a covering
        // one, the line ends after the operand.
        if (Translation const* const covering = findTranslation(data_, record.data, &mask)) {
            text.appendChar(':');
            text.appendHexAddress((covering->physicalBase & ~mask) | (record.data & mask));
            appendState(text, *covering);
            text.appendChar(' ');
            appendSizeText(text, covering->pageBits);
            text.appendChar(' ');
            attributeNames.append(text, covering->attributes);
        }
        text.appendChar('\n');
    }
}

void PellamMmuPart::reset(bool inFlush)
{
    instructionWalks_.clear();
    dataWalks_.clear();
    // During a flush the mappings stay, so that addresses printed afterwards can still be
    // resolved. Walk lines and maintenance records go in both cases.
    if (!inFlush) {
        // The swap happens only if the step brought instruction mappings, so a step without any
        // keeps the last known ones. The clear that follows is needed because the swap leaves the
        // older kept entries in instruction_.
        if (!instruction_.empty())
            keptInstruction_.swap(instruction_);
        instruction_.clear();
        data_.clear();
    }
    maintenance_.clear();
}

void PellamGPTPart::fill(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    unsigned const levelValue = static_cast<unsigned>(readUnsigned(record, level, 1));
    uint64_t const entry = readUnsigned(record, data);
    unsigned const pageBitsValue = static_cast<unsigned>(readUnsigned(record, pageBits, 1));
    text.append("GPTW ");
    text.appendChar(readUnsigned(record, side, 1) != 0 ? 'D' : 'I');
    text.append("SIDE L");
    text.appendDecimal64(levelValue);
    text.appendChar(' ');
    text.appendHexAddress(readUnsigned(record, paddr));
    text.appendChar(' ');
    text.appendHex64(readUnsigned(record, destaddr));
    text.append(" : ");
    text.appendHex64(entry);
    text.appendChar(' ');
    // The low four bits of the entry give its type and the next four its GPI. An entry of 0x91 is
    // type 1 with GPI 9.
    auto const type = static_cast<uint8_t>(entry & 0xf);
    auto const granule = static_cast<uint8_t>((entry >> 4) & 0xf);
    // An abort outranks the type, but the entry itself has already been printed. Combinations of
    // level and type that no branch names end the line after the entry.
    if (readUnsigned(record, aborted, 1) != 0) {
        text.append("FAULT");
    } else if (levelValue == 0 && type == 1) {
        text.append("BLOCK TYPE=");
        text.appendHex0x8(1);
        text.append(" GPI=");
        text.appendHex0x8(granule);
        appendPageSize(text, pageBitsValue);
    } else if (levelValue == 0 && type == 3) {
        text.append("TABLE TYPE=");
        text.appendHex0x8(3);
        text.append(" ADDR=");
        // The mask keeps bits 51:12, the address of the next table, and drops the type bits.
        text.appendHex0x64(entry & 0x000ffffffffff000ULL);
    } else if (levelValue == 1 && type == 1) {
        text.append("CONTIGUOUS TYPE=");
        text.appendHex0x8(1);
        text.append(" GPI=");
        text.appendHex0x8(granule);
        // The size is the power of two of the page bits, so 21 is 2 MB. Any other value leaves CRS
        // out.
        if (pageBitsValue == 21)
            text.append(" CRS=2MB");
        else if (pageBitsValue == 25)
            text.append(" CRS=32MB");
        else if (pageBitsValue == 29)
            text.append(" CRS=512MB");
    } else if (levelValue == 1) {
        text.append("GRANULE TYPE=");
        text.appendHex0x8(type);
        text.append(" GPI=");
        // Here GPI is taken from the record's own field, not from bits 7:4 of the entry as in the
        // block and contiguous cases.
        text.appendHex0x8(static_cast<uint8_t>(readUnsigned(record, gpi, 1)));
        appendPageSize(text, pageBitsValue);
    }
    text.appendChar('\n');
    lines_.endLine();
}

}  // namespace dorvik
