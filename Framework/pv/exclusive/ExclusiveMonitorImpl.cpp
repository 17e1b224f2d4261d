/*
 * Keeps exclusive reservations for bus masters and lets an exclusive store through only while its
 * master's reservation holds. decide picks the snooper handler, if any, that watches an access
 * path; exclusiveLoad, exclusiveStore and nonExclusiveStore then do the work on the shared entry
 * array. Every reserved entry lies below used_, which bounds their searches. reserve fills an
 * entry and raises used_; open ends a reservation and lowers it, usually called by clear, which
 * first checks that the reason is enabled and tells the owner. serialize saves the entries and
 * rebuilds them through the same reserve and open.
 */
#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/exclusive/ExclusiveMonitorCheckpointInterface.h"
#include "Framework/pv/exclusive/ExclusiveMonitorSnooper.h"
#include "Framework/pv/exclusive/Messages.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/interfaces/SerializationInterface.h"

#include <cstdio>
#include <cstring>

namespace pv {
namespace ExclusiveMonitor {

namespace {

// Clears the low 12 bits: 0x12345 lies in the 4 KiB page 0x12000.
constexpr std::uint64_t kPageMask = ~std::uint64_t(0xFFF);

/// [first, first + length - 1], empty for length 0 or when it wraps.
AddressRange byteRange(std::uint64_t first, std::uint64_t length)
{
    // The end is inclusive, so a range may reach the very last address: start 0x1000 with length
    // 0x10 gives 0x1000 to 0x100F. Testing length 0 first keeps length - 1 from wrapping.
    if (length == 0 || first + (length - 1) < first)
        return kEmptyRange;
    return AddressRange{first, first + (length - 1)};
}

/// Bytes of one beat: 2^log2Size, 0 without a size (or one no beat has).
std::uint64_t accessSize(Request const& record)
{
    return record.beatSize();
}

/// size x beats, saturated (a byte count past 2^64 covers everything anyway).
std::uint64_t accessBytes(Request const& record)
{
    std::uint64_t const size = accessSize(record);
    std::uint64_t const beats = record.beats;
    if (size != 0 && beats > ~std::uint64_t(0) / size)
        return ~std::uint64_t(0);
    return size * beats;
}

// Yields 0 to 3: 1 for the non-secure bit alone, 2 for the NSE bit alone, 3 for both. snooperFor
// uses the value as part of its key.
std::uint8_t secureStateOf(TransactionAttributes const& attributes)
{
    std::uint8_t state = 0;
    if ((attributes.attributes & TransactionAttributes::kNonSecure) != 0)
        state |= kSecureNonSecure;
    if ((attributes.attributes & TransactionAttributes::kSecurityHigh) != 0)
        state |= kSecureNSE;
    return state;
}

/// The two's power, 0 when it does not fit 64 bits (or for -1).
std::uint64_t powerOfTwo(std::int32_t log2)
{
    // Shifting a 64-bit value by 64 or more, or by a negative count, is undefined in C++, so those
    // cases are answered before the shift. Callers read the 0 as "no width" or as a granule that
    // spans the whole address space.
    return log2 < 0 || log2 >= 64 ? 0 : std::uint64_t(1) << log2;
}

/// Takes the direct path away from the access: the slave's answer must not
/// hand the master a way around the monitor.
void denyDirectPath(Request& record)
{
    // Has to run before the request is passed on, so that whoever answers it no longer sees a wish
    // for a direct pointer.
    record.clearDirectResults();
    record.directWanted = 0;
}

/// An access the monitor answers itself: every beat gets the status, as a
/// slave would have recorded it.
Tx_Result answer(Request& record, std::uint32_t status)
{
    record.completeAllBeats(static_cast<std::uint8_t>(status));
    return Tx_Result(status);
}

// Maps a status to the RESPONSE values of the trace source. An exclusive access that worked
// reports 1 (EXOKAY), while a refused one reports 0 (OK), which is how the AXI protocol signals a
// failed exclusive. An ordinary store that worked is also 0, so TYPE is needed to tell the two
// apart.
std::uint8_t responseOf(std::uint8_t type, Tx_Result result)
{
    switch (result.status) {
    case TxStatusOK:
        return type == Impl::TypeSTORE ? 0 : 1;
    case TxStatusExclusiveFailed:
        return 0;
    case TxStatusAbort:
        return 2;
    default:
        return 3;
    }
}

/// One element of the "monitors" array as the checkpoint holds it.
struct SavedEntry
{
    bool isOpen = true;
    std::uint32_t masterId = 0;
    bool nonSecure = false;
    bool nse = false;
    std::uint64_t address = 0;
    std::int32_t accessWidth = 0;
};

// Turns a saved width in bytes back into its power: 8 gives 3. Anything but 1, 2, 4, 8 or 16 gives
// -1, including the 0 that was saved for an entry without a size.
std::int32_t log2OfWidth(std::int32_t width)
{
    for (std::int32_t log2 = 0; log2 <= 4; ++log2) {
        if (width == (1 << log2))
            return log2;
    }
    return -1;
}

// Serves both saving and restoring, so field names and their order stay the same in the two
// directions.
void serializeEntry(cp::SerializationInterface& s, SavedEntry& e)
{
    s.start_object(nullptr);
    s.field("is_open", &e.isOpen);
    s.field("master_id", &e.masterId);
    s.field("non_secure", &e.nonSecure);
    s.field("nse", &e.nse);
    s.field("address", &e.address);
    s.field("access_width", &e.accessWidth);
    s.end_object(nullptr);
}

}  // namespace

// Null means the settings are usable; otherwise the result is the message to report.
char const* Impl::checkSettings(Settings const& settings)
{
    return settings.numberOfMonitors == 0 ? msg::exclusive::kNoMonitors : nullptr;
}

Impl::Impl(Settings const& settings, ExternalInterface* external)
    : settings_(settings), external_(external), clearingEnabled_{1, 1, 1, 1, 1, 1, 1, 1}
{
    // A caller that skipped checkSettings still gets an engine that never
    // indexes or divides by an empty array.
    if (settings_.numberOfMonitors == 0)
        settings_.numberOfMonitors = 1;
    // The array gets its full size here. The handlers hold references to entries while they call
    // clear, which a resize in between would break.
    entries_.resize(settings_.numberOfMonitors);
    for (Entry& e : entries_)
        e.owner = this;
    // Only these three reasons follow the settings. The other clearing reasons stay at 1, so an
    // eviction, a reset or another master's store cannot be switched off. ExclusiveLoad (9) lies
    // beyond the eight initial values and must not be passed to clear.
    clearingEnabled_[ExclusiveStoreSuccess] = settings_.clearOnExclusiveStoreSuccess;
    clearingEnabled_[ExclusiveStoreFail] = settings_.clearOnExclusiveStoreAddressMismatch;
    clearingEnabled_[StoreSame] = settings_.clearOnStoreFromSameMaster;
}

Impl::~Impl() = default;

std::uint64_t Impl::granuleSize() const
{
    // A negative setting counts as 0, a granule of one byte. The result 0 stands for a setting of
    // 64 or more, which reserve turns into the whole address range.
    return powerOfTwo(settings_.log2GranuleSize < 0 ? 0 : settings_.log2GranuleSize);
}

// --- debug interface --------------------------------------------------------

std::uint64_t Impl::getAddress(std::uint32_t index) const
{
    // Ending a reservation changes only the entry's state, so address, master id and secure bits
    // keep their last values. A caller has to ask isExclusive whether they still mean anything.
    return index < entries_.size() ? entries_[index].address : 0;
}

bool Impl::isNonSecure(std::uint32_t index) const
{
    return index < entries_.size() && (entries_[index].secureState & kSecureNonSecure) != 0;
}

bool Impl::isNSE(std::uint32_t index) const
{
    return index < entries_.size() && (entries_[index].secureState & kSecureNSE) != 0;
}

bool Impl::isExclusive(std::uint32_t index) const
{
    // The stored flag is inverted: `open` is 0 while the entry is reserved.
    return index < entries_.size() && entries_[index].open == 0;
}

std::uint32_t Impl::getMasterId(std::uint32_t index) const
{
    return index < entries_.size() ? entries_[index].masterId : 0;
}

// --- trace ------------------------------------------------------------------

void Impl::addTraceSources(zg::ComponentTrace* trace)
{
    // A second call adds nothing, so the sources exist once at most.
    if (trace == nullptr || globalMonitor_ != nullptr)
        return;
    using RUVO::v1::kFieldEnum;
    using RUVO::v1::kFieldUnsigned;

    // Fields are added in the order in which traceMonitorChange passes its values to fire; a field
    // added, removed or moved here needs the same change there.
    auto* global = new GlobalMonitorSource("GLOBAL_MONITOR", "Global monitor activity");
    global->addField("MASTER_ID", "Indicates the master associated with this monitor", kFieldUnsigned, 4, 0);
    std::uint32_t const state = global->addField("STATE", "State of the monitor (Open/Exclusive)", kFieldEnum, 1, 0);
    global->addEnumElement(state, 0, "Open");
    global->addEnumElement(state, 1, "Exclusive");
    global->addField("PADDR", "Physical address of the region monitored", kFieldUnsigned, 8, 0);
    std::uint32_t const ns = global->addField("NS", "Secure state of the region monitored", kFieldEnum, 1, 0);
    global->addEnumElement(ns, 0, "Secure");
    global->addEnumElement(ns, 1, "NonSecure");
    global->addField("SIZE", "Size of the region monitored", kFieldUnsigned, 2, 0);
    global->addField("WIDTH", "Width in bytes of the access which created the exclusive region", kFieldUnsigned, 2, 0);
    std::uint32_t const trigger = global->addField("TRIGGER", "Reason the monitor changed state", kFieldEnum, 1, 0);
    global->addEnumElement(trigger, ExclusiveStoreSuccess, "ExclusiveStoreSuccess");
    global->addEnumElement(trigger, ExclusiveStoreFail, "ExclusiveStoreFail");
    global->addEnumElement(trigger, ExclusiveStoreSuccessOther, "ExclusiveStoreSuccessOther");
    global->addEnumElement(trigger, StoreSame, "StoreSame");
    global->addEnumElement(trigger, StoreOther, "StoreOther");
    global->addEnumElement(trigger, Reset, "Reset");
    global->addEnumElement(trigger, Evicted, "Evicted");
    global->addEnumElement(trigger, ExclusiveLoad, "ExclusiveLoad");
    global->addEnumElement(trigger, FarAtomic, "FarAtomic");

    // The same rule of order ties these fields to the fire call in traceTransaction.
    auto* transaction = new MonitorTransactionSource("MONITOR_TRANSACTION", "Transactions observed by the monitor");
    std::uint32_t const type = transaction->addField("TYPE", "Type of transaction", kFieldEnum, 1, 0);
    transaction->addEnumElement(type, TypeLDREX, "LDREX");
    transaction->addEnumElement(type, TypeSTREX, "STREX");
    transaction->addEnumElement(type, TypeSTORE, "STORE");
    transaction->addField("MASTER_ID", "Identifies the master of this transaction", kFieldUnsigned, 4, 0);
    std::uint32_t const tns = transaction->addField("NS", "Secure state of the transaction", kFieldEnum, 1, 0);
    transaction->addEnumElement(tns, 0, "Secure");
    transaction->addEnumElement(tns, 1, "NonSecure");
    transaction->addField("PADDR", "Physical address of the transaction", kFieldUnsigned, 8, 0);
    transaction->addField("WIDTH", "Width in bytes of the access", kFieldUnsigned, 2, 0);
    transaction->addField("DATA", "The data transfered by the transaction", kFieldUnsigned, 8, 0);
    std::uint32_t const response = transaction->addField("RESPONSE", "The transaction result", kFieldEnum, 1, 0);
    transaction->addEnumElement(response, 0, "OK");
    transaction->addEnumElement(response, 1, "EXOKAY");
    transaction->addEnumElement(response, 2, "SLVERR");
    transaction->addEnumElement(response, 3, "DECERR");

    globalMonitor_ = global;
    monitorTransaction_ = transaction;
    // Ownership passes to `trace`; the engine keeps plain pointers for firing.
    trace->addOwnedTraceSource(global);
    trace->addOwnedTraceSource(transaction);
}

void Impl::traceMonitorChange(std::uint32_t masterId, std::uint8_t open, std::uint64_t address, std::uint8_t nonSecure,
                              std::int32_t log2Width, std::uint8_t reason)
{
    if (globalMonitor_ == nullptr || !globalMonitor_->isActive())
        return;
    // STATE is the reverse of the entry's flag: open 1 is traced as 0 (Open), open 0 as 1
    // (Exclusive).
    globalMonitor_->fire(masterId, static_cast<std::uint8_t>(1 - open), address, nonSecure,
                         static_cast<std::uint16_t>(granuleSize()), static_cast<std::uint16_t>(powerOfTwo(log2Width)),
                         reason);
}

template <class Access>
void Impl::traceTransaction(TransactionType type, MonitorAttributes const& who, DownstreamRequest<Access>& request,
                            std::uint64_t address, Tx_Result result)
{
    if (monitorTransaction_ == nullptr || !monitorTransaction_->isActive())
        return;
    Request const& record = *request.record;
    std::uint64_t const width = accessSize(record);
    std::uint64_t data = 0;
    // Only the first beat is traced, and only when it fits the 8-byte field exactly as 1, 2, 4 or
    // 8 bytes. For other widths, such as 16, DATA stays 0.
    if (record.data != nullptr && (width == 1 || width == 2 || width == 4 || width == 8))
        std::memcpy(&data, record.data, width);
    monitorTransaction_->fire(type, who.masterId, static_cast<std::uint8_t>(who.secureState & kSecureNonSecure),
                              address, static_cast<std::uint16_t>(width), data, responseOf(type, result));
}

// --- entries ----------------------------------------------------------------

void Impl::reserve(std::uint32_t index, std::uint32_t masterId, std::uint8_t secureState, std::uint64_t address,
                   std::int32_t log2Width, std::uint64_t untranslated, std::uint64_t channelKey)
{
    // Overwrites whatever the entry held without telling the owner, so a caller that takes another
    // master's entry has to clear it first.
    Entry& e = entries_[index];
    std::uint64_t const granule = granuleSize();
    e.secureState = secureState;
    e.masterId = masterId;
    e.open = 0;
    e.address = address;
    e.log2Width = log2Width;
    // Kept beside the exact range so that nonExclusiveStore can dismiss an entry with one
    // comparison.
    e.page = address & kPageMask;
    // With a granule of 64 bytes, address 0x1040 gives the range 0x1040 to 0x107F. Granule 0 has
    // no usable mask and is handled apart.
    e.range = granule == 0 ? kWholeRange : AddressRange{address & ~(granule - 1), address | (granule - 1)};
    traceMonitorChange(masterId, 0, address, secureState & kSecureNonSecure, log2Width, ExclusiveLoad);
    // Keeps the rule that reserved entries lie below used_; without it the handlers' loops would
    // miss this one.
    if (index >= used_)
        used_ = index + 1;
    // While nothing was reserved, nonExclusiveStore left direct pointers alone. Stores through
    // such pointers do not come past the monitor, so they have to be withdrawn now that there is
    // something to watch.
    revokeStoreChannels(masterId, secureState, byteRange(untranslated, granule), channelKey);
}

void Impl::revokeStoreChannels(std::uint32_t masterId, std::uint8_t secureState, AddressRange const& range,
                               std::uint64_t channelKey)
{
    if (isEmpty(range))
        return;
    for (auto& item : snoopers_) {
        Snooper& snooper = *item.second;
        // With secure-state matching on, a master in another state cannot disturb this
        // reservation, so its channels may stay.
        if (settings_.matchSecureState != 0 && snooper.secureState() != secureState)
            continue;
        // The master's own stores clear nothing while StoreSame is disabled, so there is no need
        // to bring them back to the monitor.
        if (settings_.clearOnStoreFromSameMaster == 0 && snooper.masterId() == masterId)
            continue;
        snooper.revoke(channelKey, range);
    }
}

void Impl::clear(std::uint32_t index, Trigger reason)
{
    // A disabled reason leaves the reservation in place. With ExclusiveStoreSuccess disabled, for
    // example, a second exclusive store to the same granule succeeds without a new load.
    if (clearingEnabled_[reason] == 0)
        return;
    Entry const& e = entries_[index];
    // The owner is told before the state changes, so during the call the entry still counts as
    // reserved.
    if (external_ != nullptr) {
        external_->exclusiveCleared(e.masterId, e.address, settings_.log2GranuleSize,
                                    (e.secureState & kSecureNonSecure) != 0, (e.secureState & kSecureNSE) != 0);
    }
    open(index, reason);
}

void Impl::open(std::uint32_t index, Trigger reason)
{
    Entry& e = entries_[index];
    e.open = 1;
    traceMonitorChange(e.masterId, 1, e.address, e.secureState & kSecureNonSecure, e.log2Width, reason);
    // Only giving up the topmost entry can lower the bound, and open entries beneath it are
    // skipped as well. With entries 0 and 2 reserved used_ is 3; opening 2 takes it past the open
    // entry 1 down to 1. Opening entry 0 instead would leave it at 3, with a gap that
    // exclusiveLoad can refill.
    if (index + 1 == used_) {
        used_ = index;
        while (used_ != 0 && entries_[used_ - 1].open != 0)
            --used_;
    }
}

void Impl::resetAll()
{
    // clear may lower used_ during the loop. That is harmless, because the entries dropped from
    // the bound are all open.
    for (std::uint32_t i = 0; i < used_; ++i) {
        if (entries_[i].open == 0)
            clear(i, Reset);
    }
}

// --- remap decision ---------------------------------------------------------

Impl::Watch Impl::decide(TransactionAttributes& live, bool isRead)
{
    // Each early return below hands this back with `watched` not set, which leaves the access
    // unmonitored and its attributes unchanged.
    Watch watch;
    std::uint32_t const bits = live.attributes;
    // Level 1 exempts an access when either attribute group qualifies: bit 2 or 3 together with
    // bit 0, or bit 6 or 7 together with bit 4. Bits 0x5 are exempt, 0x4 alone is not. Level 2
    // exempts both, since any one of bits 2, 3, 6 and 7 is enough there.
    if (settings_.accessLevel == 1) {
        if (((bits & 0xC) != 0 && (bits & 0x1) != 0) || ((bits & 0xC0) != 0 && (bits & 0x10) != 0))
            return watch;
    } else if (settings_.accessLevel == 2) {
        if ((bits & 0xCC) != 0)
            return watch;
    }
    bool const farAtomic = live.payloadKind() == TransactionAttributes::kPayloadAtomic;
    // Debug accesses must not disturb reservations. Far atomics are the exception and are watched
    // even with the debug bit set.
    if ((bits & TransactionAttributes::kDebug) != 0 && !farAtomic)
        return watch;
    // With the setting at 2, an access of domain 3 is ignored and domains 0 to 2 are watched.
    if (static_cast<std::int32_t>(live.shareability()) > settings_.shareabilityDomain)
        return watch;

    watch.watched = true;
    Snooper& snooper = snooperFor(live.masterId, secureStateOf(live));
    if ((bits & TransactionAttributes::kExclusive) != 0 || farAtomic) {
        // The monitor decides about exclusivity itself, so the bit is removed from the caller's
        // live attributes and the access goes on as an ordinary one.
        live.attributes = bits & ~TransactionAttributes::kExclusive;
        // A far atomic is handled on the read path; on the write path it is watched but gets no
        // handler. The same holds for an ordinary load, which cannot end a reservation.
        if (isRead)
            watch.read = &snooper.exclusive;
        else if (!farAtomic)
            watch.write = &snooper.exclusive;
    } else if (!isRead) {
        watch.write = &snooper.nonExclusive;
    }
    return watch;
}

Impl::Snooper& Impl::snooperFor(std::uint32_t masterId, std::uint8_t secureState)
{
    // The secure state sits above the 32-bit master id: state 1 with master 5 gives 0x100000005. A
    // master thus has a separate snooper for each state it uses.
    std::uint64_t const key = (std::uint64_t(secureState) << 32) | masterId;
    // Remembers the last answer to save a lookup when the same master comes again. The pointer
    // stays good when the map grows, because the map holds the snoopers through unique_ptr.
    if (lastSnooper_ != nullptr && lastSnooperKey_ == key)
        return *lastSnooper_;
    auto found = snoopers_.find(key);
    if (found == snoopers_.end())
        found = snoopers_.emplace(key, std::make_unique<Snooper>(this, masterId, secureState)).first;
    lastSnooper_ = found->second.get();
    lastSnooperKey_ = key;
    return *lastSnooper_;
}

// --- handlers ---------------------------------------------------------------

Tx_Result Impl::exclusiveLoad(MonitorAttributes const& who, DownstreamRequest<AccessRead>& request)
{
    Request& record = *request.record;
    bool const farAtomic = request.attributes().payloadKind() == TransactionAttributes::kPayloadAtomic;
    // A far atomic is let through without beats, since its length comes from the payload's atomic
    // record.
    if (record.beats == 0 && !farAtomic)
        return answer(record, TxStatusNoData);

    std::uint64_t const address = request.channel->addressAtHandler(request);
    if (farAtomic) {
        AtomicAccess const* atomic = record.payload != nullptr ? record.payload->atomic() : nullptr;
        // Without an atomic record the length is 0, which gives the empty range.
        AddressRange const bytes = byteRange(address, atomic != nullptr ? atomic->length : 0);
        for (std::uint32_t i = 0; i < used_; ++i) {
            Entry const& e = entries_[i];
            if (e.open != 0 || !secureMatches(e, who.secureState))
                continue;
            // By default an atomic also ends its own master's reservation; with the setting off,
            // only those of other masters.
            if (e.masterId == who.masterId && settings_.clearOnAtomicFromSameMaster == 0)
                continue;
            if (overlaps(e.range, bytes))
                clear(i, FarAtomic);
        }
    } else {
        // The count itself means "none chosen yet", as no index can equal it. A master's present
        // entry comes first, whatever its address, so a new load replaces the old reservation
        // instead of adding a second.
        std::uint32_t chosen = settings_.numberOfMonitors;
        for (std::uint32_t i = 0; i < used_; ++i) {
            if (entries_[i].open == 0 && entries_[i].masterId == who.masterId) {
                chosen = i;
                break;
            }
        }
        // Next come gaps below used_, then the first entry above it; only a full array leads to an
        // eviction.
        for (std::uint32_t i = 0; chosen == settings_.numberOfMonitors && i < used_; ++i) {
            if (entries_[i].open != 0)
                chosen = i;
        }
        if (chosen == settings_.numberOfMonitors && used_ < settings_.numberOfMonitors)
            chosen = used_;
        if (chosen == settings_.numberOfMonitors) {
            // Victims are taken in turn. With two monitors held by masters 1 and 2, a load by
            // master 3 evicts entry 0, one by master 4 evicts entry 1, and the index is back at 0.
            chosen = nextEvictId_;
            nextEvictId_ = (nextEvictId_ + 1) % settings_.numberOfMonitors;
            // May lower used_ when the victim is the topmost entry; reserve raises it again.
            clear(chosen, Evicted);
        }
        // Comparisons use the address as seen at the monitor, cut to its granule. The upstream
        // form of the address and the channel's key serve only to withdraw store channels.
        reserve(chosen, who.masterId, who.secureState, address & settings_.granuleMask, record.log2Size,
                request.channel->upstreamAddress(request.address), Snooper::keyOf(*request.channel));
    }

    denyDirectPath(record);
    // The reservation already stands at this point, so a store that reaches the monitor while the
    // load is under way can clear it.
    Tx_Result const result = Snooper::passOn(request);
    // Traced after the access, when its result is known and a load's data can be in the record.
    traceTransaction(TypeLDREX, who, request, address, result);
    return result;
}

Tx_Result Impl::exclusiveStore(MonitorAttributes const& who, DownstreamRequest<AccessWrite>& request)
{
    Request& record = *request.record;
    if (record.beats == 0)
        return answer(record, TxStatusNoData);
    std::uint64_t const address = request.channel->addressAtHandler(request);

    bool success = false;
    // Only the granule of the first byte counts. With 64-byte granules, a load at 0x1044 and a
    // store at 0x1078 both give 0x1040 and match.
    std::uint64_t const granule = address & settings_.granuleMask;
    for (std::uint32_t i = 0; i < used_; ++i) {
        Entry const& e = entries_[i];
        if (e.open != 0 || e.masterId != who.masterId)
            continue;
        bool const match = e.address == granule && secureMatches(e, who.secureState) &&
                           (settings_.matchAccessWidth == 0 || e.log2Width == record.log2Size);
        // A mismatch in address, secure state or width ends the reservation too, unless that
        // reason is disabled. Shrinking used_ here only ends the loop sooner.
        clear(i, match ? ExclusiveStoreSuccess : ExclusiveStoreFail);
        success = success || match;
    }

    Tx_Result result;
    if (success) {
        // The bytes actually written, over all beats, decide which other masters lose their
        // reservations; a granule they touch only partly is lost as well. This happens before the
        // store is passed on.
        AddressRange const written = byteRange(address, accessBytes(record));
        for (std::uint32_t i = 0; i < used_; ++i) {
            Entry const& e = entries_[i];
            if (e.open == 0 && e.masterId != who.masterId && secureMatches(e, who.secureState) &&
                overlaps(e.range, written))
                clear(i, ExclusiveStoreSuccessOther);
        }
        denyDirectPath(record);
        result = Snooper::passOn(request);
    } else {
        // The store goes no further and writes nothing; every beat gets status 7. Other masters
        // keep their reservations.
        result = answer(record, TxStatusExclusiveFailed);
    }
    traceTransaction(TypeSTREX, who, request, address, result);
    return result;
}

Tx_Result Impl::nonExclusiveStore(MonitorAttributes const& who, DownstreamRequest<AccessWrite>& request)
{
    // The common case: with nothing reserved the store passes untouched and may still obtain a
    // direct pointer, which a later reserve has to withdraw.
    if (used_ == 0)
        return Snooper::passOn(request);
    std::uint64_t const address = request.channel->addressAtHandler(request);

    Request& record = *request.record;
    std::uint64_t const page = address & kPageMask;
    std::uint64_t const bytes = accessBytes(record);
    AddressRange const written = byteRange(address, bytes);
    bool const widthMatters = settings_.matchAccessWidth != 0 && settings_.applyAccessWidthCriteriaToNonExclStores != 0;
    bool hit = false;
    for (std::uint32_t i = 0; i < used_; ++i) {
        Entry const& e = entries_[i];
        if (e.open != 0 || e.page != page || !secureMatches(e, who.secureState))
            continue;
        // Set before width and overlap are checked, so a store anywhere in a page with a matching
        // reservation loses the direct path. A pointer granted for it could otherwise carry later
        // stores into the reserved granule unseen.
        hit = true;
        if (bytes == 0)
            break;
        // With both width settings on, a byte store (log2 size 0) leaves a reservation made by a
        // 4-byte load (2) alone, even inside its granule.
        if (widthMatters && e.log2Width != record.log2Size)
            continue;
        if (overlaps(e.range, written))
            clear(i, e.masterId == who.masterId ? StoreSame : StoreOther);
    }
    if (hit) {
        // A store without beats is answered here only when its page holds a matching reservation;
        // otherwise it is passed on like any other.
        if (record.beats == 0)
            return answer(record, TxStatusNoData);
        denyDirectPath(record);
    }
    Tx_Result const result = Snooper::passOn(request);
    if (hit)
        traceTransaction(TypeSTORE, who, request, address, result);
    return result;
}

// --- checkpoint -------------------------------------------------------------

ExclusiveMonitorCheckpointInterface* Impl::getCheckpointInterface(vexal::Plexon* view)
{
    // Made on first request and kept by the engine; `view` matters only in that first call, later
    // ones get the same object.
    if (!checkpoint_)
        checkpoint_ = std::make_unique<ExclusiveMonitorCheckpointInterface>(view, this);
    return checkpoint_.get();
}

void Impl::serialize(char const* name, cp::SerializationInterface* serializer)
{
    cp::SerializationInterface& s = *serializer;
    bool const restoring = !s.isSaving();
    std::uint32_t const n = settings_.numberOfMonitors;

    s.start_object(name);
    std::uint32_t nextEvict = nextEvictId_;
    s.field("next_evict_id", &nextEvict);
    // Goes in as this engine's count and, when restoring, comes back as the count in the stream.
    std::uint64_t count = n;
    s.start_array("monitors", &count);
    std::uint64_t processed = n;
    if (restoring && count != n) {
        // Restores only as many entries as both sides have: 16 saved entries in an engine of 8
        // give 8, and 4 saved entries give 4.
        processed = count < n ? count : n;
        // The extra 64 bytes leave room for the three numbers, which take at most 10, 20 and 20
        // digits.
        char text[sizeof msg::exclusive::kMonitorCountMismatch + 64];
        std::snprintf(text, sizeof text, msg::exclusive::kMonitorCountMismatch, n,
                      static_cast<unsigned long long>(count), static_cast<unsigned long long>(processed));
        s.reportMessage(text);
    }

    // Restoring reads everything first: a stream that fails part way (the
    // serializer throws) leaves the engine as it was.
    std::vector<SavedEntry> saved(processed);
    for (std::uint64_t i = 0; i < processed; ++i) {
        SavedEntry& element = saved[i];
        if (!restoring) {
            Entry const& e = entries_[i];
            element.isOpen = e.open != 0;
            element.masterId = e.masterId;
            element.nonSecure = (e.secureState & kSecureNonSecure) != 0;
            element.nse = (e.secureState & kSecureNSE) != 0;
            element.address = e.address;
            // Saved in bytes, so 3 is written as 8, and a missing size (-1) as 0.
            element.accessWidth = static_cast<std::int32_t>(powerOfTwo(e.log2Width));
        }
        serializeEntry(s, element);
    }
    // The serializer wants every element read: the ones beyond this engine's
    // monitors are checked and dropped.
    SavedEntry ignored;
    for (std::uint64_t i = processed; restoring && i < count; ++i)
        serializeEntry(s, ignored);
    s.end_array("monitors");
    s.end_object(name);
    if (!restoring)
        return;

    // The index may come from an engine with more monitors: 10 becomes 2 in an engine of 8.
    // Without the modulo, exclusiveLoad could evict past the end of the array.
    nextEvictId_ = nextEvict % n;
    // Reservations the checkpoint does not hold go first (reported, nobody
    // told), so that used shrinks before the restored ones raise it again.
    for (std::uint32_t i = 0; i < n; ++i) {
        // Calls open directly instead of clear, so the change is traced but the owner gets no
        // notification.
        if (entries_[i].open == 0 && (i >= processed || saved[i].isOpen))
            open(i, Reset);
    }
    for (std::uint32_t i = 0; i < processed; ++i) {
        SavedEntry const& element = saved[i];
        if (element.isOpen)
            continue;
        std::uint8_t const secure =
            static_cast<std::uint8_t>((element.nonSecure ? kSecureNonSecure : 0) | (element.nse ? kSecureNSE : 0));
        // No request stands behind a restored entry, so the saved address also serves as the
        // untranslated one and the channel key is 0. Going through reserve rebuilds page, range
        // and used_, which the checkpoint does not hold, and withdraws store channels that are
        // open now.
        reserve(i, element.masterId, secure, element.address, log2OfWidth(element.accessWidth), element.address, 0);
    }
}

}  // namespace ExclusiveMonitor
}  // namespace pv
