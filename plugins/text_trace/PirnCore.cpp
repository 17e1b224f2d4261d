/*
 * Collects the memory-system trace of one core and prints it as text, step by step. An attach
 * operation makes the part it feeds, binds the source's fields to slots in that part and registers
 * a handler; the handlers later pass records to the same part, which keeps its lines until the
 * step is written. emitStep() then writes the parts in a fixed order, hasPending() tells whether
 * lines are waiting, and resetParts() clears them for the next step. A part is null until
 * something makes it, so these three functions test for null, while the fill handlers don't and
 * rely on attach having run first. The MMU part also serves the address formatting, which adds
 * physical addresses to the virtual ones.
 */
#include "plugins/text_trace/PirnCore.h"

#include "plugins/text_trace/PerComponent.h"
#include "plugins/text_trace/PirnComponents.h"
#include "plugins/text_trace/PirnText.h"

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

using dorvik::FieldSlot;
using RUVO::v1::EventClass;

using dorvik::optional;
using dorvik::required;

// The plug-in goes to the base class and is also kept in pirn_ under its derived type, because
// options() and inFlush() are called through that reference. No part exists after construction, so
// a core with nothing attached has just what the base class prints.
DorvikPirn::PerComponentPirn::PerComponentPirn(DorvikPirn& plugin, RUVO::v1::ComponentTraceInterface* trace,
                                               std::string shortName, std::shared_ptr<dorvik::TraceStream> stream)
    : PerComponent(plugin, trace, std::move(shortName), std::move(stream)), pirn_(plugin)
{
}

DorvikPirn::PerComponentPirn::~PerComponentPirn() = default;

// Goes straight to the MMU part instead of through fillPartAndWrite, as the other handlers here
// do. mmu_ needs no null test: attachMmuTrans(), which registers this handler, makes the part
// first.
void DorvikPirn::PerComponentPirn::onFlushAllMappings(void* user, EventClass* /*eventClass*/, void const* /*record*/)
{
    static_cast<PerComponentPirn*>(user)->mmu_->flushAllMappings();
}

// Shared by the walk, control-bit, translation and maintenance attaches, so whichever runs first
// makes the part and the rest add to it. make() ignores its arguments once the slot is filled.
dorvik::PellamMmuPart& DorvikPirn::PerComponentPirn::mmuPart()
{
    return make(mmu_, plugin_, shortName_);
}

// Makes the MMU part if there is none yet. From then on mmu_ is non-null, so formatAddress() takes
// its annotating path even when no MMU source has been attached.
void DorvikPirn::PerComponentPirn::copyRmeToMmu()
{
    mmuPart().fourState = rme();
}

// The attach operations.

bool DorvikPirn::PerComponentPirn::attachMmuTtbRead()
{
    // The slots live inside the heap-allocated part, which make() never replaces, so references to
    // them stay valid for as long as records can be decoded through them.
    dorvik::PellamMmuPart::WalkSlots& s = mmuPart().walkRead;
    // The list is passed as a bare pointer without a length, so kBindingsEnd must stay last;
    // without it the reader would run past the array.
    Dorvik::FieldBinding const bindings[] = {required("SIDE", s.side),        required("DESC_KIND", s.descKind),
                                             required("STAGE", s.stage),      required("LEVEL", s.level),
                                             required("PADDR", s.paddr),      required("DATA", s.data),
                                             required("ABORTED", s.aborted),  required("OUTADDR", s.outaddr),
                                             required("REGIME_EL", s.regime), dorvik::kBindingsEnd};
    // onRecord gives a separate static function for this fill method, so the source can call it
    // with nothing but the user pointer to find the object.
    return attachRequired("MMU_TTB_READ", bindings, onRecord<&PerComponentPirn::fillWalkRead>);
}

bool DorvikPirn::PerComponentPirn::attachMmuTtbWrite()
{
    // Writes have slots of their own, since a field's place in one source's record says nothing
    // about its place in another's. No ABORTED field is bound for writes.
    dorvik::PellamMmuPart::WalkSlots& s = mmuPart().walkWrite;
    Dorvik::FieldBinding const bindings[] = {
        required("SIDE", s.side),       required("DESC_KIND", s.descKind), required("STAGE", s.stage),
        required("LEVEL", s.level),     required("PADDR", s.paddr),        required("DATA", s.data),
        required("OUTADDR", s.outaddr), required("REGIME_EL", s.regime),   dorvik::kBindingsEnd};
    return attachRequired("MMU_TTB_WRITE", bindings, onRecord<&PerComponentPirn::fillWalkWrite>);
}

bool DorvikPirn::PerComponentPirn::attachMmuD128TtbRead()
{
    // The descriptor comes as two fields, DATA_HIGH and DATA_LOW, and both are required. Unlike
    // MMU_TTB_READ, no DESC_KIND is bound.
    dorvik::PellamMmuPart::Walk128Slots& s = mmuPart().walk128Read;
    Dorvik::FieldBinding const bindings[] = {required("SIDE", s.side),          required("STAGE", s.stage),
                                             required("LEVEL", s.level),        required("PADDR", s.paddr),
                                             required("DATA_HIGH", s.dataHigh), required("DATA_LOW", s.dataLow),
                                             required("ABORTED", s.aborted),    required("OUTADDR", s.outaddr),
                                             required("REGIME_EL", s.regime),   dorvik::kBindingsEnd};
    return attachRequired("MMU_D128_TTB_READ", bindings, onRecord<&PerComponentPirn::fillWalk128Read>);
}

bool DorvikPirn::PerComponentPirn::attachMmuUpdateControlBits()
{
    // This source has a single slot, held directly in the part rather than in a slot group.
    dorvik::PellamMmuPart& mmu = mmuPart();
    Dorvik::FieldBinding const bindings[] = {required("AIE_ENABLED", mmu.aieEnabled), dorvik::kBindingsEnd};
    return attachRequired("MMU_UPDATE_CONTROL_BITS", bindings, onRecord<&PerComponentPirn::fillControlBits>);
}

bool DorvikPirn::PerComponentPirn::attachMmuD128TtbWrite()
{
    dorvik::PellamMmuPart::Walk128Slots& s = mmuPart().walk128Write;
    Dorvik::FieldBinding const bindings[] = {
        required("SIDE", s.side),       required("STAGE", s.stage),        required("LEVEL", s.level),
        required("PADDR", s.paddr),     required("DATA_HIGH", s.dataHigh), required("DATA_LOW", s.dataLow),
        required("OUTADDR", s.outaddr), required("REGIME_EL", s.regime),   dorvik::kBindingsEnd};
    return attachRequired("MMU_D128_TTB_WRITE", bindings, onRecord<&PerComponentPirn::fillWalk128Write>);
}

bool DorvikPirn::PerComponentPirn::attachMmuTrans()
{
    dorvik::PellamMmuPart& mmu = mmuPart();
    dorvik::PellamMmuPart::TranslationSlots& s = mmu.translation;
    // These pointers are filled in by the attach below through the third argument of their
    // bindings, and stay null until then.
    dorvik::EnumNames const* memType = nullptr;
    dorvik::EnumNames const* outerType = nullptr;
    dorvik::EnumNames const* innerType = nullptr;
    dorvik::EnumNames const* shareability = nullptr;
    // PAS is the one optional field in this list, so a model without it can still attach.
    Dorvik::FieldBinding const bindings[] = {required("SIDE", s.side),
                                             required("PAGESIZE", s.pageSize),
                                             required("VADDR", s.vaddr),
                                             required("PADDR", s.paddr),
                                             required("ASID", s.asid),
                                             required("VMID", s.vmid),
                                             required("Hyp", s.hyp),
                                             required("nG", s.nG),
                                             required("NSDESC", s.nsDesc),
                                             required("MEMTYPE", s.memType, &memType),
                                             required("OUTERCACHE_TYPE", s.outerType, &outerType),
                                             required("OUTERCACHE_RA", s.outerRa),
                                             required("OUTERCACHE_WA", s.outerWa),
                                             required("INNERCACHE_TYPE", s.innerType, &innerType),
                                             required("INNERCACHE_RA", s.innerRa),
                                             required("INNERCACHE_WA", s.innerWa),
                                             required("SH", s.shareability, &shareability),
                                             optional("PAS", s.pas),
                                             dorvik::kBindingsEnd};
    // Returning here also skips the flush source, so flushes are not followed when there are no
    // translations to flush.
    if (!attachRequired("MMU_TRANS", bindings, onRecord<&PerComponentPirn::fillTranslation>))
        return false;
    // Must come after the successful attach, because the four name tables are still null before
    // it.
    mmu.attributeNames = dorvik::MemoryAttributeNames(memType, outerType, innerType, shareability);
    // The source has no fields to read, so the address of the end marker alone serves as an empty
    // list. A false result here leaves MMU_TRANS attached, as nothing in this function undoes the
    // first attach.
    return attachRequired("FLUSHALLMAPPINGS_END", &dorvik::kBindingsEnd, &onFlushAllMappings);
}

bool DorvikPirn::PerComponentPirn::attachCacheMaintenanceOp()
{
    // The name tables go straight into the part, unlike in attachMmuTrans(), because they are kept
    // as they come and not combined into one object.
    dorvik::PellamMmuPart& mmu = mmuPart();
    dorvik::PellamMmuPart::MaintenanceSlots& s = mmu.maintenance;
    Dorvik::FieldBinding const bindings[] = {
        required("SIDE", s.side, &mmu.maintenanceSides), required("FUNCTION", s.function, &mmu.maintenanceFunctions),
        required("SCOPE", s.scope, &mmu.maintenanceScopes), required("DATA", s.data), dorvik::kBindingsEnd};
    return attachRequired("CACHE_MAINTENANCE_OP", bindings, onRecord<&PerComponentPirn::fillMaintenance>);
}

bool DorvikPirn::PerComponentPirn::attachGptLookup()
{
    dorvik::PellamGPTPart& gpt = make(gpt_, plugin_, shortName_);
    Dorvik::FieldBinding const bindings[] = {
        required("SIDE", gpt.side),         required("LEVEL", gpt.level),     required("PADDR", gpt.paddr),
        required("DESTADDR", gpt.destaddr), required("DATA", gpt.data),       required("GPI", gpt.gpi),
        required("PAGEBITS", gpt.pageBits), required("ABORTED", gpt.aborted), dorvik::kBindingsEnd};
    return attachRequired("GPT_LOOKUP", bindings, onRecord<&PerComponentPirn::fillGpt>);
}

bool DorvikPirn::PerComponentPirn::attachHdbss()
{
    // The part is made before the source is looked for, so it may exist without ever receiving a
    // record; it then has nothing to print.
    dorvik::PellamHDBSSPart& hdbss = make(hdbss_, plugin_, shortName_);
    // Asking first keeps an absent source quiet, since attachRequired() would print the
    // could-not-find warning.
    if (!hasSource("HDBSS"))
        return false;
    Dorvik::FieldBinding const bindings[] = {required("ENTRY_INDEX", hdbss.entryIndex),
                                             required("ENTRY_ADDR", hdbss.entryAddr),
                                             required("ENTRY_DATA", hdbss.entryData),
                                             required("IPA", hdbss.ipa),
                                             required("NSIPA", hdbss.nsIpa),
                                             required("TTWL", hdbss.ttwl),
                                             required("VALID", hdbss.valid),
                                             required("WAS_ABORTED", hdbss.wasAborted),
                                             dorvik::kBindingsEnd};
    return attachRequired("HDBSS", bindings, onRecord<&PerComponentPirn::fillHdbss>);
}

bool DorvikPirn::PerComponentPirn::attachCp15Write64()
{
    // The memoryArchitecture() test is handed over at construction and has no effect on a part
    // that already exists, so the architecture must be known before the first attach.
    dorvik::PellamCp15_64Part& cp15 = make(cp15_64_, plugin_, shortName_, memoryArchitecture() == 0);
    // Either value field is bound to the same slot, so the option matters only here and the fill
    // function need not know which was chosen. It is read once, at attach time; changing it later
    // does not rebind the slot.
    Dorvik::FieldBinding const bindings[] = {
        optional("CRm", cp15.crm),
        optional("opc", cp15.opc),
        optional("NS", cp15.ns),
        required(plugin_.parameters().updatedRegisters ? "UPDATED_VALUE" : "VALUE", cp15.value),
        optional("UNDEF", cp15.undef),
        required("REG_NAME", cp15.regName),
        dorvik::kBindingsEnd};
    return attachRequired("CP15_WRITE64", bindings, onRecord<&PerComponentPirn::fillCp15_64>);
}

bool DorvikPirn::PerComponentPirn::attachSysregUpdate()
{
    // One part serves all three widths, but each width has its own slots and its own name table,
    // because REG is an enumeration of the source it comes from.
    dorvik::PellamSystemUpdatePart& sysreg = make(sysreg_, plugin_, shortName_);
    Dorvik::FieldBinding const bindings32[] = {required("REG", sysreg.reg32, &sysreg.names32),
                                               required("VALUE", sysreg.value32), dorvik::kBindingsEnd};
    // The 32-bit source is the mandatory one: without it the wider ones are not tried.
    if (!attachRequired("SYSREG_UPDATE32", bindings32, onRecord<&PerComponentPirn::fillSysreg32>))
        return false;
    // An absent wider source is not a failure, so a core with just SYSREG_UPDATE32 ends with true.
    // A source that is present but cannot be attached does give false, with the narrower ones
    // already attached.
    if (hasSource("SYSREG_UPDATE64")) {
        Dorvik::FieldBinding const bindings64[] = {required("REG", sysreg.reg64, &sysreg.names64),
                                                   required("VALUE", sysreg.value64), dorvik::kBindingsEnd};
        if (!attachRequired("SYSREG_UPDATE64", bindings64, onRecord<&PerComponentPirn::fillSysreg64>))
            return false;
    }
    if (hasSource("SYSREG_UPDATE128")) {
        Dorvik::FieldBinding const bindings128[] = {required("REG", sysreg.reg128, &sysreg.names128),
                                                    required("VALUE", sysreg.value128), dorvik::kBindingsEnd};
        if (!attachRequired("SYSREG_UPDATE128", bindings128, onRecord<&PerComponentPirn::fillSysreg128>))
            return false;
    }
    return true;
}

bool DorvikPirn::PerComponentPirn::attachDebugEvent()
{
    // The event names are passed in when the part is made, rather than through the EVENT binding
    // as the system-register names are.
    dorvik::PellamDebugEventPart& debug = make(debugEvent_, plugin_, shortName_, enumNamesOf("DEBUG_EVENT", "EVENT"));
    Dorvik::FieldBinding const bindings[] = {required("EVENT", debug.event), required("VALUE", debug.value),
                                             dorvik::kBindingsEnd};
    return attachRequired("DEBUG_EVENT", bindings, onRecord<&PerComponentPirn::fillDebugEvent>);
}

bool DorvikPirn::PerComponentPirn::attachPmuCounterOverflow()
{
    // Only COUNTER_GROUP is given a name table; INDEX and EVENT_ID are bound without one.
    dorvik::PellamPMUOverflowEventPart& pmu =
        make(pmuOverflow_, plugin_, shortName_, enumNamesOf("PMU_COUNTER_OVERFLOW", "COUNTER_GROUP"));
    Dorvik::FieldBinding const bindings[] = {required("INDEX", pmu.index), required("EVENT_ID", pmu.eventId),
                                             required("COUNTER_GROUP", pmu.counterGroup), dorvik::kBindingsEnd};
    return attachRequired("PMU_COUNTER_OVERFLOW", bindings, onRecord<&PerComponentPirn::fillPmuOverflow>);
}

bool DorvikPirn::PerComponentPirn::attachPmuSnapshot()
{
    // The returned reference is not needed, since there are no fields to bind, but the call is:
    // fillPmuSnapshot() uses the part without a null test, so it must exist before the first
    // record arrives.
    make(pmuSnapshot_, plugin_, shortName_);
    return attachRequired("PMU_SNAPSHOT", &dorvik::kBindingsEnd, onRecord<&PerComponentPirn::fillPmuSnapshot>);
}

bool DorvikPirn::PerComponentPirn::attachWfiEnd()
{
    make(wfiEnd_, plugin_, shortName_);
    return attachRequired("WFI_END", &dorvik::kBindingsEnd, onRecord<&PerComponentPirn::fillWfiEnd>);
}

bool DorvikPirn::PerComponentPirn::attachWfeEnd()
{
    // Kept apart from the WFI part, so that both ends can wait in the same step and be written in
    // a fixed order, WFI first.
    make(wfeEnd_, plugin_, shortName_);
    return attachRequired("WFE_END", &dorvik::kBindingsEnd, onRecord<&PerComponentPirn::fillWfeEnd>);
}

bool DorvikPirn::PerComponentPirn::attachSpeSampleRecorded()
{
    // The recorded and discarded samples use the same part class; the last argument, false here
    // and true for discarded ones, tells the two objects apart.
    dorvik::PellamSPEEventPart& spe = make(speRecorded_, plugin_, shortName_, false);
    if (!hasSource("SBP_SAMPLE_RECORDED"))
        return false;
    Dorvik::FieldBinding const bindings[] = {required("BUFFER_ADDRESS", spe.bufferAddress), required("SIZE", spe.size),
                                             required("DATA", spe.data), dorvik::kBindingsEnd};
    return attachRequired("SBP_SAMPLE_RECORDED", bindings, onRecord<&PerComponentPirn::fillSpeRecorded>);
}

bool DorvikPirn::PerComponentPirn::attachSpeSampleDiscarded()
{
    dorvik::PellamSPEEventPart& spe = make(speDiscarded_, plugin_, shortName_, true);
    if (!hasSource("SBP_SAMPLE_DISCARDED"))
        return false;
    // This source calls its address BUFFER_POINTER where the recorded one has BUFFER_ADDRESS. Both
    // go to the bufferAddress slot, so the part treats them alike.
    Dorvik::FieldBinding const bindings[] = {required("BUFFER_POINTER", spe.bufferAddress), required("SIZE", spe.size),
                                             required("DATA", spe.data), dorvik::kBindingsEnd};
    return attachRequired("SBP_SAMPLE_DISCARDED", bindings, onRecord<&PerComponentPirn::fillSpeDiscarded>);
}

bool DorvikPirn::PerComponentPirn::attachBte()
{
    // One constant names the source for both the presence test and the attach, so the two cannot
    // drift apart.
    static char const kSource[] = "Ravlen.Why.why_branch_target_exception";
    dorvik::PellamBTEEventPart& bte = make(bte_, plugin_, shortName_);
    if (!hasSource(kSource))
        return false;
    Dorvik::FieldBinding const bindings[] = {required("PC", bte.pc), required("OPCODE", bte.opcode),
                                             required("BTYPE", bte.btype), dorvik::kBindingsEnd};
    return attachRequired(kSource, bindings, onRecord<&PerComponentPirn::fillBte>);
}

bool DorvikPirn::PerComponentPirn::attachEtePackets()
{
    dorvik::PellamETEEventPart& ete = make(ete_, plugin_, shortName_, enumNamesOf("ETE_PACKETS", "TYPE"));
    if (!hasSource("ETE_PACKETS"))
        return false;
    Dorvik::FieldBinding const bindings[] = {required("TYPE", ete.type), required("PACKET", ete.packet),
                                             dorvik::kBindingsEnd};
    return attachRequired("ETE_PACKETS", bindings, onRecord<&PerComponentPirn::fillEte>);
}

// Memory reads and writes just outside the core.
bool DorvikPirn::PerComponentPirn::attachMemoryAccesses(std::unique_ptr<dorvik::MemoryAccessPart>& slot,
                                                        char const* source, bool write, RUVO::v1::EventCallback handler)
{
    // The part is also given this object, through which it can reach formatAddress() and its
    // translations. The write flag counts only when the part is made, so a slot must always be
    // used with the same direction.
    dorvik::MemoryAccessPart& part = make(slot, plugin_, *this, shortName_, write);
    // The array must be a named local: attachRequired() gets a pointer into it through data(),
    // which has to stay valid during the call. Its ten elements are the nine fields and the end
    // marker.
    auto const bindings = dorvik::memoryAccessBindings(part);
    return attachRequired(source, bindings.data(), handler);
}

bool DorvikPirn::PerComponentPirn::attachMemoryReads()
{
    return attachMemoryAccesses(memoryReads_, "MEMORY_READ_ACCESS", false, onRecord<&PerComponentPirn::fillMemoryRead>);
}

bool DorvikPirn::PerComponentPirn::attachMemoryWrites()
{
    return attachMemoryAccesses(memoryWrites_, "MEMORY_WRITE_ACCESS", true,
                                onRecord<&PerComponentPirn::fillMemoryWrite>);
}

// Addresses.

void DorvikPirn::PerComponentPirn::formatAddress(zg::TextBuffer& text, uint64_t address, bool dataAccess,
                                                 unsigned accessSize)
{
    // Without an MMU part there are no translations to add, so the base class's form is used.
    if (!mmu_) {
        PerComponent::formatAddress(text, address, dataAccess, accessSize);
        return;
    }
    appendValue(text, address);
    mmu_->annotate(text, address, dataAccess, accessSize, pirn_.options().traceLoadsStoreMemtype);
}

void DorvikPirn::PerComponentPirn::formatProgramCounter(zg::TextBuffer& text, uint64_t pc,
                                                        dorvik::InstructionAddresses const& addresses)
{
    // The program counter is written first and whatever follows is added only when it tells
    // something new. With pc 0x8000, both physical addresses 0x8000 and letter 0, the result is
    // the plain value. With physical 0x4000 and physicalLast 0x9000, a colon, the first address, a
    // comma and the last address follow.
    appendValue(text, pc);
    // For the M profile the last address is left out of this and the later comparisons, so its
    // value there has no effect on the text.
    bool const same = addresses.physical == pc && (mProfile_ || addresses.physicalLast == pc);
    if (same) {
        // With letter 0 there is no security state to compare, so equal addresses are enough to
        // stop.
        if (addresses.letter == 0)
            return;
        // Any letter but 'n' counts as not non-secure. With letter 'n' and both nonSecure flags
        // true nothing is added; if either flag is false, the address is written out although it
        // equals the pc, to show the differing state.
        bool const letterNonSecure = addresses.letter == 'n';
        if (letterNonSecure == addresses.nonSecure && (mProfile_ || letterNonSecure == addresses.nonSecureLast))
            return;
    }
    text.appendChar(':');
    dorvik::appendAddressNS(text, addresses.physical, addresses.nonSecure);
    // A second address is needed if either the address or its security state differs from the
    // first, so two equal addresses with different states are both written.
    if (mProfile_ || (addresses.physicalLast == addresses.physical && addresses.nonSecureLast == addresses.nonSecure))
        return;
    text.appendChar(',');
    dorvik::appendAddressNS(text, addresses.physicalLast, addresses.nonSecureLast);
}

// Steps.

void DorvikPirn::PerComponentPirn::emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    // The MMU part is written in two places: instruction walks go ahead of the instruction they
    // served, while data walks and maintenance follow the flow lines and precede the memory lines.
    if (mmu_)
        mmu_->formatInstructionWalks(text, timestamp, unit);
    // The base class's pieces are called one by one instead of through its emitStep(), so that
    // this class's lines can be placed between them. The order of the calls is the order of the
    // output.
    emitInstructionPart(text, timestamp, unit);
    emitEventParts(text, timestamp, unit);
    if (debugEvent_)
        debugEvent_->format(text, timestamp, unit);
    if (pmuOverflow_)
        pmuOverflow_->format(text, timestamp, unit);
    // Works without naming a list type because all three pointers have the same type.
    for (dorvik::PirnLinePart const* const fixed : {pmuSnapshot_.get(), wfiEnd_.get(), wfeEnd_.get()}) {
        if (fixed != nullptr)
            fixed->format(text, timestamp, unit);
    }
    emitFlowPart(text, timestamp, unit);
    if (mmu_) {
        mmu_->formatDataWalks(text, timestamp, unit);
        mmu_->formatMaintenance(text, timestamp, unit);
    }
    emitMemoryParts(text, timestamp, unit);
    for (dorvik::MemoryAccessPart const* const accesses : {memoryReads_.get(), memoryWrites_.get()}) {
        if (accesses != nullptr)
            accesses->format(text, timestamp, unit);
    }
    emitRegisterParts(text, timestamp, unit);
    if (cp15_64_)
        cp15_64_->format(text, timestamp, unit);
    if (sysreg_)
        sysreg_->format(text, timestamp, unit);
    // The list type is spelled out because these pointers have different derived types, from which
    // the loop could not deduce a common one.
    for (dorvik::PirnLinePart const* const lines : std::initializer_list<dorvik::PirnLinePart const*>{
             speRecorded_.get(), speDiscarded_.get(), bte_.get(), ete_.get()}) {
        if (lines != nullptr)
            lines->format(text, timestamp, unit);
    }
    if (gpt_)
        gpt_->format(text, timestamp, unit);
    if (hdbss_)
        hdbss_->format(text, timestamp, unit);
}

// Serves resetParts() and hasPending(), so the order has no effect on the output. A new part of
// this kind must be added here, with the array size raised in both places, and also to emitStep(),
// which does not use this list. Callers must expect null entries.
std::array<dorvik::PirnLinePart*, 9> DorvikPirn::PerComponentPirn::lineParts() const
{
    return {hdbss_.get(),       cp15_64_.get(),      pmuSnapshot_.get(), wfiEnd_.get(), wfeEnd_.get(),
            speRecorded_.get(), speDiscarded_.get(), bte_.get(),         ete_.get()};
}

void DorvikPirn::PerComponentPirn::resetParts()
{
    // Covers the same parts as emitStep(). One left out would keep its lines and print them again
    // with the next step.
    PerComponent::resetParts();
    // The MMU part alone is told whether the plug-in is in a flush. The state is read at this
    // moment, so it must still be set when the reset runs.
    if (mmu_)
        mmu_->reset(pirn_.inFlush());
    for (dorvik::PirnLinePart* const lines : lineParts()) {
        if (lines != nullptr)
            lines->reset();
    }
    // The parts from here on are not in lineParts(), so each needs its own call here and its own
    // test in hasPending().
    if (gpt_)
        gpt_->reset();
    if (sysreg_)
        sysreg_->reset();
    if (debugEvent_)
        debugEvent_->reset();
    for (dorvik::MemoryAccessPart* const accesses : {memoryReads_.get(), memoryWrites_.get()}) {
        if (accesses != nullptr)
            accesses->reset();
    }
    if (pmuOverflow_)
        pmuOverflow_->reset();
}

bool DorvikPirn::PerComponentPirn::hasPending() const
{
    // Stops at the first part with something waiting. If just a WFE_END line is held, the base
    // class answers false and the loop over lineParts() then finds it and returns true.
    if (PerComponent::hasPending())
        return true;
    for (dorvik::PirnLinePart const* const lines : lineParts()) {
        if (lines != nullptr && lines->pending())
            return true;
    }
    for (dorvik::MemoryAccessPart const* const accesses : {memoryReads_.get(), memoryWrites_.get()}) {
        if (accesses != nullptr && accesses->pending())
            return true;
    }
    // Each null test guards the call beside it, so parts that were never made count as having
    // nothing pending.
    return (mmu_ && mmu_->pending()) || (gpt_ && gpt_->pending()) || (sysreg_ && sysreg_->pending()) ||
           (debugEvent_ && debugEvent_->pending()) || (pmuOverflow_ && pmuOverflow_->pending());
}
