/*
 * Connects the trace sources of the traced component kinds to parts that hold their fields and
 * print them. pirnComponentOperations hands out, per kind, a function that makes the object, one
 * that attaches its sources as the plugin's options ask and, for two kinds, one that passes on an
 * RME flag. Attaching creates the part first and binds its slots, because the event handlers use
 * the part without a null test. A fill handler stores a record in the part and has it written at
 * once when unbuffered; otherwise it waits there for emitStep, with hasPending and resetParts
 * covering the same parts.
 */
#include "plugins/text_trace/PirnComponents.h"

#include <array>
#include <string>

using namespace dorvik;
using RUVO::v1::EventClass;

namespace {

/// The element names of an enumerated field, whatever its type code says
/// (a bus logger declares ACE as a plain number with elements).
template <class Visit>
void forEachElement(RUVO::v1::ComponentTraceInterface* trace, char const* sourceName, char const* fieldName,
                    Visit visit)
{
    // Null is carried down these three lines: a missing source gives a null field, and a null
    // field gives a count of 0. The loop then never runs, so it can use field without a test, and
    // callers need not check that the source exists.
    RUVO::v1::TraceSource* const source = trace->GetTraceSource(sourceName);
    RUVO::v1::EventFieldType* const field = source != nullptr ? source->GetField(fieldName) : nullptr;
    uint32_t const count = field != nullptr ? field->GetNumEnumElements() : 0;
    for (uint32_t element = 0; element < count; ++element) {
        uint32_t value = 0;
        char const* name = nullptr;
        // An element that can't be read or has no name is skipped, and the walk goes on with the
        // next one.
        if (field->GetEnumElement(element, &value, &name) == vexal::VOKA_STATUS_OK && name != nullptr)
            visit(value, name);
    }
}

/// A list of field bindings ended by a null name.
template <std::size_t N>
class Bindings
{
public:
    // Stores the slot's address, not its contents, so the slot has to outlive every use of the
    // list. The `names` pointer, where given, is the place that receives the field's enum names.
    void add(char const* name, FieldSlot& slot, bool optional = false, EnumNames const** names = nullptr)
    {
        // N must cover the number of adds. With N entries in place, one more add would take the
        // last element, which serves as the end mark; only the add after that makes at() throw.
        list_.at(count_++) = {name, &slot, optional, names};
    }
    Dorvik::FieldBinding const* data() const { return list_.data(); }

private:
    // The braces zero all N + 1 elements, so the entry after the last one added has a null name
    // and ends the list however few were added.
    std::array<Dorvik::FieldBinding, N + 1> list_{};
    std::size_t count_ = 0;
};

/// MMU_TLB_EVICT's fields, and with `attributeNames` (where the names of
/// MEMTYPE, OUTERCACHE_TYPE, INNERCACHE_TYPE and SH go) MMU_TLB_FILL's.
Bindings<27> tlbBindings(PellamTlbPart::Slots& s, EnumNames const** attributeNames)
{
    // The 12 fields up to AMEC are common to both events and the 15 after the test belong to fills
    // only, 27 in all. A new field needs a larger size here and in the return type.
    Bindings<27> list;
    list.add("PAGESIZE", s.pageSize);
    list.add("VBASE", s.vbase);
    list.add("PBASE", s.pbase);
    list.add("ASID", s.asid);
    list.add("VMID", s.vmid);
    list.add("NS", s.ns);
    list.add("Hyp", s.hyp);
    // The only binding in this list marked optional.
    list.add("REGIME_EL", s.regime, true);
    list.add("nG", s.nG);
    list.add("PAS", s.pas);
    list.add("SECURITY_STATE", s.securityState);
    list.add("AMEC", s.amec);
    // A null attributeNames is what selects the evict list. It also keeps the lines below from
    // indexing a null array.
    if (attributeNames == nullptr)
        return list;
    list.add("SIDE", s.side);
    list.add("NSDesc", s.nsDesc);
    // Indexes 0 to 3 stand for MEMTYPE, OUTERCACHE_TYPE, INNERCACHE_TYPE and SH. attachTlbFill
    // passes the four on by position, so a change of order here has to be made there too.
    list.add("MEMTYPE", s.memType, false, &attributeNames[0]);
    list.add("OUTERCACHE_TYPE", s.outerType, false, &attributeNames[1]);
    list.add("OUTERCACHE_RA", s.outerRa);
    list.add("OUTERCACHE_WA", s.outerWa);
    list.add("INNERCACHE_TYPE", s.innerType, false, &attributeNames[2]);
    list.add("INNERCACHE_RA", s.innerRa);
    list.add("INNERCACHE_WA", s.innerWa);
    list.add("SH", s.shareability, false, &attributeNames[3]);
    list.add("XN", s.xn);
    list.add("PXN", s.pxn);
    list.add("X16HINT", s.contiguousHint);
    list.add("XS", s.xs);
    list.add("ASSURED", s.assured);
    return list;
}

/// WALK_CACHE_EVICT's fields, and with `fill` WALK_CACHE_FILL's.
Bindings<14> walkCacheBindings(PellamWalkCachePart::Slots& s, bool fill)
{
    // Nine shared fields and five for fills only make up the 14.
    Bindings<14> list;
    list.add("PAGESIZE", s.pageSize);
    list.add("VBASE", s.vbase);
    list.add("LEVEL", s.level);
    list.add("PADDR", s.paddr);
    list.add("ASID", s.asid);
    list.add("VMID", s.vmid);
    list.add("NS", s.ns);
    list.add("REGIME_EL", s.regime, true);
    list.add("Hyp", s.hyp);
    if (!fill)
        return list;
    list.add("NSTable", s.nsTable);
    list.add("APTable", s.apTable);
    list.add("XNTable", s.xnTable);
    list.add("PXNTable", s.pxnTable);
    list.add("ASSURED", s.assured);
    return list;
}

/// The fields of an atomic part: ATOMIC_SLAVE_ACCESS's, or with `far`
/// entry_after_far_atomic's in the same roles (no result, no compare value).
std::array<Dorvik::FieldBinding, 10> atomicBindings(PellamAtomicPart& part, bool far)
{
    // Seven fields and the end entry take 8 of the 10 elements, and the other two are zeroed. The
    // part's accessResult and compareValue slots stay unbound in this case.
    if (far)
        return {{{"master_id", &part.master, false, nullptr},
                 {"trans_begin_address", &part.paddr, false, nullptr},
                 {"ns", &part.ns, false, nullptr},
                 {"atomic_operation", &part.operation, false, nullptr},
                 {"incoming_data", &part.operandValue, false, nullptr},
                 {"prior_data", &part.loadValue, false, nullptr},
                 {"data", &part.storeValue, false, nullptr},
                 dorvik::kBindingsEnd}};
    // Nine fields and the end entry fill the array exactly, so another field needs a larger array
    // type.
    return {{{"MASTER", &part.master, false, nullptr},
             {"PADDR", &part.paddr, false, nullptr},
             {"NS", &part.ns, false, nullptr},
             {"OPERATION", &part.operation, false, nullptr},
             {"ACCESS_RESULT", &part.accessResult, false, nullptr},
             {"OPERAND_VALUE", &part.operandValue, false, nullptr},
             {"COMPARE_VALUE", &part.compareValue, false, nullptr},
             {"LOAD_VALUE", &part.loadValue, false, nullptr},
             {"STORE_VALUE", &part.storeValue, false, nullptr},
             dorvik::kBindingsEnd}};
}

}  // namespace

// The two macros name a class and a member where no parentheses can stand.
// NOLINTBEGIN(bugprone-macro-parentheses)

// Each handler below but the atomic filter's takes a record only inside the
// trace window, fills its part and, unbuffered, writes the step at once.
#define PIRN_FILL_HANDLER(Class, handler, fillCall)                                                                    \
    void DorvikPirn::Class::handler(void* user, EventClass* /*eventClass*/, void const* record)                        \
    {                                                                                                                  \
        Class& object = *static_cast<Class*>(user);                                                                    \
        if (!object.plugin_.insideWindow())                                                                            \
            return;                                                                                                    \
        fillCall;                                                                                                      \
        object.writeNowIfUnbuffered();                                                                                 \
    }

// The step of an object with one part.
#define PIRN_ONE_PART_STEP(Class, member)                                                                              \
    void DorvikPirn::Class::emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)                \
    {                                                                                                                  \
        if (member)                                                                                                    \
            member->format(text, timestamp, unit);                                                                     \
    }                                                                                                                  \
    void DorvikPirn::Class::resetParts()                                                                               \
    {                                                                                                                  \
        if (member)                                                                                                    \
            member->reset();                                                                                           \
    }                                                                                                                  \
    bool DorvikPirn::Class::hasPending() const                                                                         \
    {                                                                                                                  \
        return member && member->pending();                                                                            \
    }

// NOLINTEND(bugprone-macro-parentheses)

// TLB.

DorvikPirn::PerComponentTLB::PerComponentTLB(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace,
                                             std::string const& coreShortName, std::string componentName,
                                             std::shared_ptr<TraceStream> stream)
    : PerComponent(plugin, trace, coreShortName, std::move(stream)), componentName_(std::move(componentName))
{
}

DorvikPirn::PerComponentTLB::~PerComponentTLB() = default;

// Creates the part on first use and returns the same one afterwards, so fills and evictions end up
// in one part. While MMU tracing is off nobody calls this, and tlb_ stays null.
PellamTlbPart& DorvikPirn::PerComponentTLB::tlbPart()
{
    if (!tlb_)
        tlb_ = std::make_unique<PellamTlbPart>(plugin_, shortName_, componentName_);
    return *tlb_;
}

bool DorvikPirn::PerComponentTLB::attachTlbFill()
{
    // Starts as four null pointers, so a name table that attaching does not supply is handed on as
    // null.
    EnumNames const* names[4] = {};
    // The binding list is a temporary that lives until the end of this statement, while the slots
    // it points to live in the part. tlbPart() runs here as well, which is why tlb_ can be used on
    // the next line.
    bool const attached = attachRequired("MMU_TLB_FILL", tlbBindings(tlbPart().fillSlots, names).data(), &onFill);
    // Has to come after attachRequired, since the pointers are filled in through the bindings
    // while the source is attached.
    tlb_->names = MemoryAttributeNames(names[0], names[1], names[2], names[3]);
    return attached;
}

// Binds evictSlots, a set apart from fillSlots, so attaching one source leaves the other's
// bindings alone. The null argument asks for the shorter list without attributes.
bool DorvikPirn::PerComponentTLB::attachTlbEvict()
{
    return attachRequired("MMU_TLB_EVICT", tlbBindings(tlbPart().evictSlots, nullptr).data(), &onEvict);
}

// The last argument is pasted into the handler's body, so it may use that body's `object` and
// `record`. It dereferences the part directly, which holds because the attach functions create the
// part before they register a handler.
PIRN_FILL_HANDLER(PerComponentTLB, onFill, object.tlb_->fillFill(record))
PIRN_FILL_HANDLER(PerComponentTLB, onEvict, object.tlb_->fillEvict(record))
PIRN_ONE_PART_STEP(PerComponentTLB, tlb_)

// Walk cache.

DorvikPirn::PerComponentWalkCache::PerComponentWalkCache(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace,
                                                         std::string const& coreShortName, std::string componentName,
                                                         std::shared_ptr<TraceStream> stream)
    : PerComponent(plugin, trace, coreShortName, std::move(stream)), componentName_(std::move(componentName))
{
}

DorvikPirn::PerComponentWalkCache::~PerComponentWalkCache() = default;

// Made on first use and then shared by fills and evictions, as with the TLB part. It stays null if
// neither source is ever attached.
PellamWalkCachePart& DorvikPirn::PerComponentWalkCache::walkCachePart()
{
    if (!walkCache_)
        walkCache_ = std::make_unique<PellamWalkCachePart>(plugin_, shortName_, componentName_);
    return *walkCache_;
}

// The `true` picks the list with the table attributes. It must go together with fillSlots and
// onFill, since that handler calls fillFill.
bool DorvikPirn::PerComponentWalkCache::attachWalkCacheFill()
{
    return attachRequired("WALK_CACHE_FILL", walkCacheBindings(walkCachePart().fillSlots, true).data(), &onFill);
}

// Uses the shorter list and its own slots, so that the layout bound for fills is not touched.
bool DorvikPirn::PerComponentWalkCache::attachWalkCacheEvict()
{
    return attachRequired("WALK_CACHE_EVICT", walkCacheBindings(walkCachePart().evictSlots, false).data(), &onEvict);
}

PIRN_FILL_HANDLER(PerComponentWalkCache, onFill, object.walkCache_->fillFill(record))
PIRN_FILL_HANDLER(PerComponentWalkCache, onEvict, object.walkCache_->fillEvict(record))
PIRN_ONE_PART_STEP(PerComponentWalkCache, walkCache_)

// Set-associative cache.

DorvikPirn::PerComponentCache::PerComponentCache(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace,
                                                 std::string const& coreShortName, std::string componentName,
                                                 std::shared_ptr<TraceStream> stream)
    : PerComponent(plugin, trace, coreShortName, std::move(stream)), componentName_(std::move(componentName))
{
}

DorvikPirn::PerComponentCache::~PerComponentCache() = default;

// Besides creating the part, the first call finds out whether this is an instruction cache. The
// outcome of that never reaches the caller: a cache that can't tell its type is still traced.
PellamCachePart& DorvikPirn::PerComponentCache::cachePart()
{
    // Returning early keeps the type query below to a single run, although attachLine calls this
    // for each of the four sources.
    if (cache_)
        return *cache_;
    // Must be set before the query, because both the lambda and onCacheInfo write through cache_.
    cache_ = std::make_unique<PellamCachePart>(plugin_, shortName_, componentName_);
    // The last CACHE_TYPE element named "I…" marks an instruction cache;
    // the cache's own type comes from a state dump. Without CACHE_INFO or
    // its CACHE_TYPE the cache counts as a data cache.
    if (!hasSource("CACHE_INFO"))
        return *cache_;
    // Settles instructionType before the dump is requested, as onCacheInfo compares against it.
    // With elements DATA = 0 and INSTRUCTION = 1, for example, it becomes 1, and a dumped type of
    // 1 then marks an instruction cache.
    forEachElement(trace_, "CACHE_INFO", "CACHE_TYPE", [this](uint32_t value, char const* name) {
        if (name[0] == 'I')
            cache_->instructionType = value;
    });
    // CACHE_TYPE is bound as optional, so its absence has to be caught by the present() test below
    // rather than by the attach result.
    FieldBinding const bindings[] = {{"CACHE_TYPE", &cacheType_, true, nullptr}, dorvik::kBindingsEnd};
    EventClass* eventClass = nullptr;
    // The tests run from left to right: the source is attached, then the event class is known to
    // be non-null, then the slot is known to be bound. Only then is a dump requested whose
    // callback reads that slot. The dump's status is dropped, and a dump that delivers no record
    // leaves instructionCache as it was.
    if (Dorvik::attachSource(trace_, "CACHE_INFO", bindings, true, &eventClass, nullptr) && eventClass != nullptr &&
        cacheType_.present())
        (void)eventClass->DumpState(&onCacheInfo, this);
    return *cache_;
}

// Receives the state dump requested in cachePart, with the `this` given there as `user`. It has no
// window test, as it sets up the part and records no traced event.
void DorvikPirn::PerComponentCache::onCacheInfo(void* user, EventClass* /*eventClass*/, void const* record)
{
    auto& object = *static_cast<PerComponentCache*>(user);
    object.cache_->instructionCache = readUnsigned(record, object.cacheType_, 4) == object.cache_->instructionType;
}

// Attaches one line source with the slots of its operation. The operation and the handler must
// match: onClean, for instance, fills with kClean, so binding its source to the slots of another
// operation would leave it reading slots that were never bound for it.
bool DorvikPirn::PerComponentCache::attachLine(char const* sourceName, PellamCachePart::Operation operation,
                                               RUVO::v1::EventCallback handler)
{
    // The first call creates the part and queries the cache type. The reference points into the
    // part, so the slot addresses stay valid after this function returns.
    PellamCachePart::Slots& s = cachePart().slots[operation];
    FieldBinding const bindings[] = {{"PADDR", &s.paddr, false, nullptr},
                                     {"NS", &s.ns, false, nullptr},
                                     {"SET", &s.set, false, nullptr},
                                     {"WAY", &s.way, false, nullptr},
                                     dorvik::kBindingsEnd};
    return attachRequired(sourceName, bindings, handler);
}

// This and the next three functions differ only in source name, operation and handler. Whichever
// runs first also creates the part.
bool DorvikPirn::PerComponentCache::attachCacheLineFill()
{
    return attachLine("CACHE_LINE_FILL", PellamCachePart::kFill, &onFill);
}

bool DorvikPirn::PerComponentCache::attachCacheLineEviction()
{
    return attachLine("CACHE_LINE_EVICTION", PellamCachePart::kEvict, &onEviction);
}

bool DorvikPirn::PerComponentCache::attachCacheLineClean()
{
    return attachLine("CACHE_LINE_CLEAN", PellamCachePart::kClean, &onClean);
}

bool DorvikPirn::PerComponentCache::attachCacheLineInvalidate()
{
    return attachLine("CACHE_LINE_INVALIDATE", PellamCachePart::kInvalidate, &onInvalidate);
}

// Each line repeats the operation that its attach function passed to attachLine, and the two have
// to be kept in step.
PIRN_FILL_HANDLER(PerComponentCache, onFill, object.cache_->fill(PellamCachePart::kFill, record))
PIRN_FILL_HANDLER(PerComponentCache, onEviction, object.cache_->fill(PellamCachePart::kEvict, record))
PIRN_FILL_HANDLER(PerComponentCache, onClean, object.cache_->fill(PellamCachePart::kClean, record))
PIRN_FILL_HANDLER(PerComponentCache, onInvalidate, object.cache_->fill(PellamCachePart::kInvalidate, record))
PIRN_ONE_PART_STEP(PerComponentCache, cache_)

// Cache with an entry table.

DorvikPirn::PerComponentPVCache::PerComponentPVCache(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace,
                                                     std::string const& coreShortName, std::string componentName,
                                                     std::shared_ptr<TraceStream> stream)
    : PerComponent(plugin, trace, coreShortName, std::move(stream)), componentName_(std::move(componentName))
{
}

DorvikPirn::PerComponentPVCache::~PerComponentPVCache() = default;

// Created only when the entry sources are wanted. An object that traces just atomics keeps
// entries_ null, hence the null tests in the step functions below.
PellamPVCachePart& DorvikPirn::PerComponentPVCache::entryPart()
{
    if (!entries_)
        entries_ = std::make_unique<PellamPVCachePart>(plugin_, shortName_, componentName_);
    return *entries_;
}

// Returns true only if all four sources were attached. After a false result some of them may still
// be live and delivering records.
bool DorvikPirn::PerComponentPVCache::attachPVCacheEntries()
{
    PellamPVCachePart& part = entryPart();
    // Both allocation sources carry the same fields, so one lambda builds either list. Each gets
    // its own AllocSlots, because the two sources are bound separately.
    auto allocBindings = [](PellamPVCachePart::AllocSlots& s) {
        return std::array<FieldBinding, 5>{{{"NS_ADDR", &s.nsAddr, false, nullptr},
                                            {"ENTRY_INDEX", &s.entryIndex, false, nullptr},
                                            {"MEMORY_ATTRIBUTES", &s.memoryAttributes, false, nullptr},
                                            {"PAS", &s.pas, false, nullptr},
                                            dorvik::kBindingsEnd}};
    };
    auto const lineFill = allocBindings(part.lineFill);
    auto const write = allocBindings(part.write);
    FieldBinding const invalid[] = {{"ENTRY_INDEX", &part.invalidIndex, false, nullptr}, dorvik::kBindingsEnd};
    FieldBinding const dirty[] = {{"ENTRY_INDEX", &part.dirtyIndex, false, nullptr},
                                  {"STATUS", &part.dirtyStatus, false, nullptr},
                                  dorvik::kBindingsEnd};
    // Every source is tried, so one missing source leaves the others traced.
    bool attached = attachRequired("ALLOC_LINEFILL", lineFill.data(), &onLineFill);
    // The attach call stands to the left of && on purpose. Written the other way round, an earlier
    // failure would short-circuit the call and leave this source untried.
    attached = attachRequired("ALLOC_WRITE", write.data(), &onWrite) && attached;
    attached = attachRequired("ENTRY_BECOMES_INVALID", invalid, &onInvalid) && attached;
    return attachRequired("ENTRY_SET_DIRTY", dirty, &onDirty) && attached;
}

// Uses two parts because ATOMIC_SLAVE_ACCESS and entry_after_far_atomic name their fields
// differently and fill the same roles. Each part is created once and kept on a repeated call.
bool DorvikPirn::PerComponentPVCache::attachPVCacheAtomics()
{
    if (!slaveAtomics_)
        slaveAtomics_ = std::make_unique<PellamAtomicPart>(plugin_, shortName_, true);
    if (!farAtomics_)
        farAtomics_ = std::make_unique<PellamAtomicPart>(plugin_, shortName_, false);
    // Kept in a variable so that the far source is tried even when this one fails; the return
    // below combines the two results.
    bool const slave =
        attachRequired("ATOMIC_SLAVE_ACCESS", atomicBindings(*slaveAtomics_, false).data(), &onSlaveAtomic);
    return attachRequired("entry_after_far_atomic", atomicBindings(*farAtomics_, true).data(), &onFarAtomic) && slave;
}

// The four entry handlers share entries_, while each kind of atomic has its own part. A handler
// relies only on the part that its own attach function created.
PIRN_FILL_HANDLER(PerComponentPVCache, onLineFill, object.entries_->fillAlloc(object.entries_->lineFill, record))
PIRN_FILL_HANDLER(PerComponentPVCache, onWrite, object.entries_->fillAlloc(object.entries_->write, record))
PIRN_FILL_HANDLER(PerComponentPVCache, onInvalid, object.entries_->fillInvalid(record))
PIRN_FILL_HANDLER(PerComponentPVCache, onDirty, object.entries_->fillDirty(record))
PIRN_FILL_HANDLER(PerComponentPVCache, onSlaveAtomic, object.slaveAtomics_->fill(record))
PIRN_FILL_HANDLER(PerComponentPVCache, onFarAtomic, object.farAtomics_->fill(record))

void DorvikPirn::PerComponentPVCache::emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    // The order of these blocks is the order of the text within a step: entries, then slave
    // atomics, then far atomics. Each is tested on its own, since the options may have left any of
    // the three parts uncreated.
    if (entries_)
        entries_->format(text, timestamp, unit);
    if (slaveAtomics_)
        slaveAtomics_->format(text, timestamp, unit);
    if (farAtomics_)
        farAtomics_->format(text, timestamp, unit);
}

void DorvikPirn::PerComponentPVCache::resetParts()
{
    // Covers the same three parts as emitStep and hasPending. A part added to one of the three
    // functions has to be added to the others.
    if (entries_)
        entries_->reset();
    if (slaveAtomics_)
        slaveAtomics_->reset();
    if (farAtomics_)
        farAtomics_->reset();
}

bool DorvikPirn::PerComponentPVCache::hasPending() const
{
    // One part with something pending is enough, and a part that was never created counts as
    // having nothing.
    return (entries_ && entries_->pending()) || (slaveAtomics_ && slaveAtomics_->pending()) ||
           (farAtomics_ && farAtomics_->pending());
}

// Bus logger.

DorvikPirn::PerComponentWendraLogger::PerComponentWendraLogger(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace,
                                                               std::string const& coreShortName,
                                                               std::string componentName,
                                                               std::shared_ptr<TraceStream> stream)
    : PerComponent(plugin, trace, coreShortName, std::move(stream)), componentName_(std::move(componentName))
{
}

DorvikPirn::PerComponentWendraLogger::~PerComponentWendraLogger() = default;

// Attaches the read and write sources and, for a component with a DAP name, two start sources as
// well. Every source is tried, and the result is true only if all of them were attached.
bool DorvikPirn::PerComponentWendraLogger::attachBusAccesses()
{
    // The names are collected only when the part is new, so a second call does not add them again.
    if (!logger_) {
        logger_ = std::make_unique<PellamWendraLoggerPart>(plugin_, shortName_, componentName_);
        // The names are taken from READ_ACCESS alone. If that source or its ACE field is missing,
        // none are added and attaching goes on.
        forEachElement(trace_, "READ_ACCESS", "ACE",
                       [this](uint32_t value, char const* name) { logger_->addAceName(value, name); });
    }
    auto bindings = [](PellamWendraLoggerPart::Slots& s) {
        return std::array<FieldBinding, 10>{{{"PADDR", &s.paddr, false, nullptr},
                                             {"ACCESS_SIZE", &s.accessSize, false, nullptr},
                                             {"NUMBER_OF_BEATS", &s.beats, false, nullptr},
                                             {"MASTER_ID", &s.masterId, false, nullptr},
                                             {"ATTR", &s.attr, false, nullptr},
                                             {"ACE", &s.ace, false, nullptr},
                                             {"RESPONSE", &s.response, false, nullptr},
                                             {"USER_FLAGS", &s.userFlags, false, nullptr},
                                             {"DATA", &s.data, false, nullptr},
                                             dorvik::kBindingsEnd}};
    };
    bool attached = attachRequired("READ_ACCESS", bindings(logger_->read).data(), &onRead);
    attached = attachRequired("WRITE_ACCESS", bindings(logger_->write).data(), &onWrite) && attached;
    // Other components are finished here, so the start sources do not affect their result.
    if (!DorvikPirn::isDapName(componentName_))
        return attached;
    // A list holding just the end entry: the start events are wanted for their timing, and
    // onAccessStart ignores the record.
    FieldBinding const none[] = {dorvik::kBindingsEnd};
    attached = attachRequired("READ_ACCESS_START", none, &onAccessStart) && attached;
    return attachRequired("WRITE_ACCESS_START", none, &onAccessStart) && attached;
}

PIRN_FILL_HANDLER(PerComponentWendraLogger, onRead, object.logger_->fillRead(record))
PIRN_FILL_HANDLER(PerComponentWendraLogger, onWrite, object.logger_->fillWrite(record))
PIRN_ONE_PART_STEP(PerComponentWendraLogger, logger_)

void DorvikPirn::PerComponentWendraLogger::onAccessStart(void* user, EventClass* /*eventClass*/, void const* /*record*/)
{
    auto& object = *static_cast<PerComponentWendraLogger*>(user);
    // Stores nothing in logger_. Inside the trace window, the start of an access makes the plugin
    // flush everything, not just this object.
    if (object.plugin_.insideWindow())
        object.plugin_.flushAll();
}

// Atomic-operation filter.

DorvikPirn::PerComponentAtomicOpBusFilter::PerComponentAtomicOpBusFilter(Dorvik& plugin,
                                                                         RUVO::v1::ComponentTraceInterface* trace,
                                                                         std::string const& coreShortName,
                                                                         std::string componentName,
                                                                         std::shared_ptr<TraceStream> stream)
    : PerComponent(plugin, trace, coreShortName, std::move(stream)), componentName_(std::move(componentName))
{
}

DorvikPirn::PerComponentAtomicOpBusFilter::~PerComponentAtomicOpBusFilter() = default;

bool DorvikPirn::PerComponentAtomicOpBusFilter::attachAtomicAccesses()
{
    // Built with the same flag as the slave part of PerComponentPVCache, since both read
    // ATOMIC_SLAVE_ACCESS and use the same field list.
    if (!atomics_)
        atomics_ = std::make_unique<PellamAtomicPart>(plugin_, shortName_, true);
    return attachRequired("ATOMIC_SLAVE_ACCESS", atomicBindings(*atomics_, false).data(), &onAtomic);
}

void DorvikPirn::PerComponentAtomicOpBusFilter::onAtomic(void* user, EventClass* /*eventClass*/, void const* record)
{
    // No window test: a filter's atomic updates are traced whenever they come.
    auto& object = *static_cast<PerComponentAtomicOpBusFilter*>(user);
    // The part exists by now, because attachAtomicAccesses creates it before registering this
    // handler.
    object.atomics_->fill(record);
    object.writeNowIfUnbuffered();
}

PIRN_ONE_PART_STEP(PerComponentAtomicOpBusFilter, atomics_)

#undef PIRN_FILL_HANDLER
#undef PIRN_ONE_PART_STEP

// The kind table's rows.

namespace {

// Gives every kind the same creation signature, so the table can hold plain function pointers. The
// concrete type is lost to the caller, and the row's other functions have to cast back to the same
// Object.
template <class Object>
std::unique_ptr<Dorvik::PerComponent> make(DorvikPirn& plugin, DorvikPirn::ComponentSite const& site)
{
    return std::make_unique<Object>(plugin, site.trace, site.coreShortName, site.componentName, site.stream);
}

// The static_cast is unchecked and holds only while the table pairs this function with
// make<PerComponentTLB>. The same goes for the other attach and note functions below.
bool attachTlb(DorvikPirn& plugin, Dorvik::PerComponent& object, bool /*atomicsOnly*/)
{
    auto& tlb = static_cast<DorvikPirn::PerComponentTLB&>(object);
    // With MMU tracing off the answer is true, meaning that nothing was asked for and nothing
    // failed. With it on, a failed fill source ends the expression, and the eviction source is not
    // tried.
    return !plugin.options().traceMmu || (tlb.attachTlbFill() && tlb.attachTlbEvict());
}

bool attachWalkCache(DorvikPirn& plugin, Dorvik::PerComponent& object, bool /*atomicsOnly*/)
{
    auto& walkCache = static_cast<DorvikPirn::PerComponentWalkCache&>(object);
    // Follows the same rule as the TLB: success when the option is off, and a stop at the first
    // source that fails.
    return !plugin.options().traceMmu || (walkCache.attachWalkCacheFill() && walkCache.attachWalkCacheEvict());
}

bool attachCache(DorvikPirn& plugin, Dorvik::PerComponent& object, bool /*atomicsOnly*/)
{
    auto& cache = static_cast<DorvikPirn::PerComponentCache&>(object);
    // The sources are attached from left to right, and the first failure skips the rest. If
    // CACHE_LINE_CLEAN fails, fills and evictions are already attached, invalidations are not, and
    // the result is false.
    return !plugin.options().traceCache || (cache.attachCacheLineFill() && cache.attachCacheLineEviction() &&
                                            cache.attachCacheLineClean() && cache.attachCacheLineInvalidate());
}

// On a further core only the atomic sources are attached.
bool attachPVCache(DorvikPirn& plugin, Dorvik::PerComponent& object, bool atomicsOnly)
{
    auto& cache = static_cast<DorvikPirn::PerComponentPVCache&>(object);
    // A failure among the entry sources returns before the atomics are attached. With atomicsOnly
    // set, the entry sources are passed over without counting as a failure.
    if (plugin.options().traceCache && !atomicsOnly && !cache.attachPVCacheEntries())
        return false;
    // Returns true when atomic tracing is off. A further core with that option off therefore
    // succeeds with nothing attached.
    return !plugin.options().traceAtomic || cache.attachPVCacheAtomics();
}

// Tests no option: once a logger object exists, its sources are attached.
bool attachLogger(DorvikPirn& /*plugin*/, Dorvik::PerComponent& object, bool /*atomicsOnly*/)
{
    return static_cast<DorvikPirn::PerComponentWendraLogger&>(object).attachBusAccesses();
}

// Like the logger, this attaches regardless of the options, traceAtomic included.
bool attachFilter(DorvikPirn& /*plugin*/, Dorvik::PerComponent& object, bool /*atomicsOnly*/)
{
    return static_cast<DorvikPirn::PerComponentAtomicOpBusFilter&>(object).attachAtomicAccesses();
}

// Passes the flag on as the object's four-state setting. Only the TLB and the entry-table cache
// have such a function; the other rows hold null in its place.
void noteTlbRme(Dorvik::PerComponent& object, bool rme)
{
    static_cast<DorvikPirn::PerComponentTLB&>(object).setFourState(rme);
}

void notePVCacheRme(Dorvik::PerComponent& object, bool rme)
{
    static_cast<DorvikPirn::PerComponentPVCache&>(object).setFourState(rme);
}

}  // namespace

namespace dorvik {

// Nine fields and the end entry fill the ten elements. The list holds addresses inside `part`, so
// the part must stay where it is for as long as the bound slots are in use.
std::array<Dorvik::FieldBinding, 10> memoryAccessBindings(MemoryAccessPart& part)
{
    return {{{"CORE", &part.core, false, nullptr},
             {"SIZE", &part.size, false, nullptr},
             {"ADDR", &part.addr, false, nullptr},
             {"NSDESC", &part.nsDesc, false, nullptr},
             {"DATA", &part.data, false, nullptr},
             {"LOCK", &part.lock, false, nullptr},
             {"TRANS", &part.trans, false, nullptr},
             {"PRIV", &part.priv, false, nullptr},
             {"RESPONSE", &part.response, false, nullptr},
             dorvik::kBindingsEnd}};
}

DorvikPirn::KindOperations const& pirnComponentOperations(DorvikPirn::Kind kind)
{
    // By the order of DorvikPirn::Kind.
    static DorvikPirn::KindOperations const kRows[] = {
        {nullptr, nullptr, nullptr},
        {&make<DorvikPirn::PerComponentTLB>, &attachTlb, &noteTlbRme},
        {&make<DorvikPirn::PerComponentWalkCache>, &attachWalkCache, nullptr},
        {&make<DorvikPirn::PerComponentCache>, &attachCache, nullptr},
        {&make<DorvikPirn::PerComponentPVCache>, &attachPVCache, &notePVCacheRme},
        {&make<DorvikPirn::PerComponentWendraLogger>, &attachLogger, nullptr},
        {&make<DorvikPirn::PerComponentAtomicOpBusFilter>, &attachFilter, nullptr},
    };
    // A negative kind turns into a very large index here, so the single upper bound below catches
    // it as well.
    auto const row = static_cast<std::size_t>(kind);
    // The table has seven rows, so kinds 0 to 6 select their own and a value such as 7 falls back
    // to row 0. That row is all null, so callers have to test a pointer before calling through it.
    // A new kind needs its row at the matching position, or the rows after it would cast objects
    // to the wrong type.
    return row < sizeof kRows / sizeof kRows[0] ? kRows[row] : kRows[0];
}

}  // namespace dorvik
