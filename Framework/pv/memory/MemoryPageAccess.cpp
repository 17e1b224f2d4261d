#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/BusOperation.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveVOKA.h"
#include "Framework/pv/memory/MemoryPage.h"
#include "Framework/zg/ports/Device.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The page's read and write paths: beats, granules, direct grants, device
// hand-over, tracked memory, exclusives and atomics.

namespace pv {

namespace {

/// The most beats a page serves in one request: a request never leaves its
/// page and the narrowest beat is a byte. Sizes the temporary status arrays.
constexpr std::size_t kMaxBeats = MemoryPage::kPageSize;

/// The request carries an atomic record that a memory slave may carry out:
/// payload kind 2 in the attribute block and an AtomicAccess in the payload.
AtomicAccess* atomicRecord(TransactionAttributes const& attributes, Request const& record)
{
    if (attributes.payloadKind() != UserPayloadBase::kAtomic || record.payload == nullptr)
        return nullptr;
    return record.payload->atomic();
}

/// Answers an atomic record on a granule that aborts (2) or reads as zeros (1).
std::uint32_t answerAtomic(AtomicAccess& atomic, std::uint32_t status)
{
    atomic.handled = 1;
    if (status == TxStatusOK && atomic.returnOldValue) {
        std::memset(atomic.oldValue, 0, sizeof atomic.oldValue);
        atomic.oldValueValid = 1;
    }
    atomic.setStatus(status);
    return TxStatusNoData;
}

/// Answers an access with a payload that the page does not carry out: an
/// atomic record is handled with the not-supported status; 5 either way.
std::uint32_t refuseAtomic(TransactionAttributes const& attributes, Request const& record)
{
    if (AtomicAccess* const atomic = atomicRecord(attributes, record)) {
        atomic->handled = 1;
        atomic->setStatus(AtomicAccess::NotSupported);
    }
    return TxStatusNoData;
}

/// Ends a one-beat access that an abort-mode (2) or ignore-mode (1) granule
/// answers: an abort leaves the beat incomplete, an ignored access is done.
std::uint32_t answerOne(Request& record, std::uint32_t status)
{
    if (status == TxStatusAbort) {
        if (record.statusArray != nullptr)
            record.statusArray[0] = TxStatusAbort;
        return TxStatusAbort;
    }
    if (record.statusArray != nullptr && record.beats != 0)
        record.statusArray[0] = TxStatusOK;
    record.completedBeats = record.beats;
    return TxStatusOK;
}

/// Whether the slave's direct-access trace reaches anyone: a one-byte test
/// while nobody listens.
bool grantsTraced(BusSlave& slave)
{
    BusSlave::BusSlave_VOKA* const view = slave.view();
    return view != nullptr && view->dmi.isArmed() && view->dmi.isActive();
}

/// Copies 1 to 8 bytes of a beat, with fixed sizes where it can (plain
/// loads and stores instead of a call).
void copyPart(std::uint8_t* to, std::uint8_t const* from, std::uint32_t bytes)
{
    switch (bytes) {
    case 1:
        *to = *from;
        return;
    case 2:
        std::memcpy(to, from, 2);
        return;
    case 4:
        std::memcpy(to, from, 4);
        return;
    case 8:
        std::memcpy(to, from, 8);
        return;
    default:
        std::memcpy(to, from, bytes);
        return;
    }
}

/// Whether the request's bytes (a wide beat, or a burst's beats together)
/// are more than one access of the slave's widest size (1 << maxWidth).
bool exceedsWidth(Request const& record, std::int32_t maxWidth)
{
    if (record.log2Size > maxWidth)
        return true;
    std::uint64_t const bytes = std::uint64_t(record.beats) * record.beatSize();
    return record.beats > 1 && bytes > (std::uint64_t(1) << maxWidth);
}

/// Ends a one-beat exclusive access that no monitor covers: nothing moves,
/// the beat's status is 7.
std::uint32_t failExclusive(Request& record)
{
    if (record.statusArray != nullptr && record.beats != 0)
        record.statusArray[0] = TxStatusExclusiveFailed;
    return TxStatusExclusiveFailed;
}

/// What differs between the directions of an access handed to the device.
template <class Access>
struct Direction;

template <>
struct Direction<AccessRead>
{
    using Transaction = ReadTransaction;
    static Tx_Result call(Device& device, Transaction const& transaction, bool debug)
    {
        return debug ? device.debugRead(transaction) : device.read(transaction);
    }
    static std::uint32_t mode(MemoryPage::Granule const& g) { return g.readMode(); }
    static std::uint8_t& flagged(Request& record) { return record.readFlagged; }
    static void dropPointer(Request& record) { record.readDirect = nullptr; }
};

template <>
struct Direction<AccessWrite>
{
    using Transaction = WriteTransaction;
    static Tx_Result call(Device& device, Transaction const& transaction, bool debug)
    {
        return debug ? device.debugWrite(transaction) : device.write(transaction);
    }
    static std::uint32_t mode(MemoryPage::Granule const& g) { return g.writeMode(); }
    static std::uint8_t& flagged(Request& record) { return record.writeFlagged; }
    static void dropPointer(Request& record) { record.writeDirect = nullptr; }
};

/// The transaction handed to the device. The device port takes it by value,
/// so each call copies it into the call's arguments, 16 bytes per load. Had
/// its fields just been stored one by one (an 8-byte address beside a 4-byte
/// width, a 4-byte beat count beside a pointer), each such load would span
/// stores still on their way to the cache, whose bytes the processor does not
/// forward to a load wider than one of them: the load waits for them to land,
/// which cost a third of a device access. So the record is written as three
/// 16-byte stores and an 8-byte one, where the copy's loads read it.
template <class D>
typename D::Transaction deviceTransaction(std::uint64_t address, std::uint32_t widthLog2, std::uint8_t* data,
                                          TransactionAttributes const& attributes, std::uint32_t beats,
                                          std::uint8_t* beatStatus, Request& record)
{
    using Transaction = typename D::Transaction;
    using Pair = std::uint64_t __attribute__((vector_size(16)));
    static_assert(sizeof(Transaction) == 56 && offsetof(Transaction, address) == 0 &&
                      offsetof(Transaction, widthLog2) == 8 && offsetof(Transaction, data) == 16 &&
                      offsetof(Transaction, attributes) == 24 && offsetof(Transaction, beats) == 32 &&
                      offsetof(Transaction, beatsDone) == 36 && offsetof(Transaction, beatStatus) == 40 &&
                      offsetof(Transaction, request) == 48,
                  "the stores below follow the transaction's layout");
    Pair const first = {address, widthLog2};
    Pair const second = {reinterpret_cast<std::uintptr_t>(data), reinterpret_cast<std::uintptr_t>(&attributes)};
    // Beats in the low half, no beat done in the high half (little-endian).
    Pair const third = {beats, reinterpret_cast<std::uintptr_t>(beatStatus)};
    Transaction transaction;
    auto* const bytes = reinterpret_cast<unsigned char*>(&transaction);
    std::memcpy(bytes, &first, sizeof first);
    std::memcpy(bytes + 16, &second, sizeof second);
    std::memcpy(bytes + 32, &third, sizeof third);
    transaction.request = &record;
    return transaction;
}

}  // namespace

std::uint64_t MemoryPage::readLatency(std::uint64_t offset) const
{
    return latencyKnown_ ? readLatency_ : slave_->regionAt(base_ + (offset & kOffsetMask)).readLatency;
}

std::uint64_t MemoryPage::writeLatency(std::uint64_t offset) const
{
    return latencyKnown_ ? writeLatency_ : slave_->regionAt(base_ + (offset & kOffsetMask)).writeLatency;
}

std::uint32_t MemoryPage::read(DownstreamRequest<AccessRead>& request, std::uint64_t address)
{
    return serve(request, address);
}

std::uint32_t MemoryPage::write(DownstreamRequest<AccessWrite>& request, std::uint64_t address)
{
    return serve(request, address);
}

template <class Access>
std::uint32_t MemoryPage::serve(DownstreamRequest<Access>& request, std::uint64_t address)
{
    Granule const* const g = plainBeat<Access>(request, address);
    if (g == nullptr)
        return access(request, address);
    if ((Access::isRead ? g->readMode() : g->writeMode()) == ACCESSMODE_DEVICE)
        return deviceBeat(request, address);
    std::uint8_t const* const storage = plainStorage<Access>(*g, address & kOffsetMask);
    if (storage == nullptr)
        return access(request, address);
    Request& record = *request.record;
    std::uint32_t const bytes = record.beatSize();
    if constexpr (Access::isRead) {
        record.readFlagged = 1;
        record.accumulatedCost += std::uint64_t(bytes) * readLatency(address);
        copyPart(record.data, storage, bytes);
    } else {
        record.writeFlagged = 1;
        record.accumulatedCost += std::uint64_t(bytes) * writeLatency(address);
        copyPart(const_cast<std::uint8_t*>(storage), record.data, bytes);
    }
    if (record.statusArray != nullptr)
        record.statusArray[0] = TxStatusOK;
    record.completedBeats = 1;
    return TxStatusOK;
}

// The access of almost every request on a cached channel: one aligned beat
// of at most 8 bytes, no wider than the slave takes, inside one granule, no
// grant wanted, nothing exclusive, atomic, debug, maintenance or tracked, a
// served operation. On plain memory (storage, no grant traced; for a write,
// storage of its own that no watching reader covers) the general path gives
// such a beat exactly this: the storage of the beat, flagged, its cost
// added, the beat done. On a device-mode granule it gives the device's one
// call (deviceBeat).
template <class Access>
MemoryPage::Granule const* MemoryPage::plainBeat(DownstreamRequest<Access>& request, std::uint64_t address)
{
    Request const& record = *request.record;
    TransactionAttributes const& attributes = request.attributes();
    std::int32_t const log2Size = record.log2Size;
    std::uint64_t const offset = address & kOffsetMask;
    if (record.beats != 1 || log2Size < 0 || log2Size > slave_->plainBeatLimit() || std::uint32_t(log2Size) > shift_ ||
        (offset & ((1u << log2Size) - 1)) != 0 || record.directWanted != 0)
        return nullptr;
    constexpr std::uint32_t kSpecial = TransactionAttributes::kExclusive | TransactionAttributes::kDebug;
    if ((attributes.attributes & kSpecial) != 0 || attributes.payloadKind() != 0 ||
        !slave_->plainOperation(record.operation, attributes.attributes))
        return nullptr;
    return &granule(offset);
}

template <class Access>
std::uint8_t const* MemoryPage::plainStorage(Granule const& g, std::uint64_t offset)
{
    std::uint8_t const* storage;
    if constexpr (Access::isRead) {
        if (g.readMode() != ACCESSMODE_MEMORY)
            return nullptr;
        storage = g.readStorage;
    } else {
        if (g.writeMode() != ACCESSMODE_MEMORY || (g.flags & kWriteWatched) != 0)
            return nullptr;
        storage = g.writeStorage;
    }
    if (storage == nullptr || grantsTraced(*slave_))
        return nullptr;
    return storage + (offset & (granuleSize() - 1));
}

// What fromDevice gives a plain beat: no grant was wanted, so none is noted;
// the request is flagged when the device left the granule plain memory.
template <class Access>
std::uint32_t MemoryPage::deviceBeat(DownstreamRequest<Access>& request, std::uint64_t address)
{
    using D = Direction<Access>;
    Request& record = *request.record;
    TransactionAttributes const& attributes = request.attributes();
    std::uint32_t const status = D::call(slave_->device,
                                         deviceTransaction<D>(address, std::uint32_t(record.log2Size), record.data,
                                                              attributes, 1, record.statusArray, record),
                                         false)
                                     .status;
    if (record.statusArray != nullptr)
        record.statusArray[0] = std::uint8_t(status);
    record.completedBeats = 1;
    // The granule afresh: the device may have changed the modes.
    if (D::mode(granule(address & kOffsetMask)) == ACCESSMODE_MEMORY && !slave_->config().trackedMemory)
        D::flagged(record) = 1;
    return status;
}

template <class Access>
std::uint32_t MemoryPage::access(DownstreamRequest<Access>& request, std::uint64_t address)
{
    constexpr bool kRead = Access::isRead;
    Request& record = *request.record;
    TransactionAttributes const& attributes = request.attributes();
    std::int32_t const maxWidth = slave_->maxAccessWidth();
    if (maxWidth >= 0 && (attributes.payloadKind() != 0 || attributes.isExclusive()) &&
        exceedsWidth(record, maxWidth)) {
        // An exclusive or atomic access is one access: a slave narrower than
        // it would carry it out as plain pieces, so it fails instead, the same
        // whatever its form (one wide beat with or without a status array, or
        // a burst), and nothing moves.
        if (attributes.payloadKind() != 0)
            return refuseAtomic(attributes, record);
        slave_->traceUnmonitoredExclusive(base_ + (address & kOffsetMask),
                                          (attributes.attributes & TransactionAttributes::kNonSecure) != 0,
                                          kRead ? 1 : 0);
        record.completeAllBeats(TxStatusExclusiveFailed);
        return TxStatusExclusiveFailed;
    }
    if (maxWidth >= 0 && record.log2Size > maxWidth && record.statusArray != nullptr)
        return narrowBeats(request, address, maxWidth);

    std::uint64_t const offset = address & kOffsetMask;
    std::uint64_t const bytes = std::uint64_t(record.beats) * record.beatSize();
    if (shift_ != kPageShift && bytes != 0 && ((offset + bytes - 1) >> shift_) != (offset >> shift_))
        return acrossGranules(request, address);

    slave_config_t const& config = slave_->config();
    if (!servesOperation(config.transactionKindMask, record.operation, attributes.attributes))
        return TxStatusOK;

    AtomicAccess* const atomic = kRead ? atomicRecord(attributes, record) : nullptr;
    if (atomic != nullptr && !config.deviceTakesTypedTransactions && !config.memoryDoesAtomics)
        return TxStatusNoData;

    if (record.directWanted)
        record.grantingPage = this;

    bool const tracked = config.trackedMemory != 0;
    Granule const& g = granule(offset);
    bool const plain = (kRead ? g.readMode() : g.writeMode()) == ACCESSMODE_MEMORY && !tracked;
    if (plain) {
        // A grant nobody asked for is dropped on the way back: unless the
        // grants are traced, only its flagged byte is made.
        if (record.directWanted || grantsTraced(*slave_))
            grantDirect<Access>(record, offset);
        else
            flagUnwanted<Access>(record, offset);
        if (record.beats == 0 && atomic == nullptr)
            return TxStatusOK;
    }

    if (record.beats != 0 || atomic != nullptr || (!plain && config.carryOutEmptyRequests)) {
        bool const beats = record.beats > 1 || attributes.isDebug();
        if constexpr (kRead)
            return beats ? readBeats(request, address) : readOne(request, address);
        else
            return beats ? writeBeats(request, address) : writeOne(request, address);
    }
    if (kRead)
        return TxStatusNoData;
    return (granule(offset).writeMode() != ACCESSMODE_MEMORY || tracked) ? TxStatusNoData : TxStatusOK;
}

template <class Access>
std::uint32_t MemoryPage::narrowBeats(DownstreamRequest<Access>& request, std::uint64_t address, std::int32_t maxWidth)
{
    Request& record = *request.record;
    std::uint32_t const ratioShift = std::uint32_t(record.log2Size - maxWidth);
    std::uint32_t const beats = record.beats;
    std::uint64_t const pieces = std::uint64_t(beats) << ratioShift;
    if (pieces > kMaxBeats) {
        record.completeAllBeats(TxStatusAbort);
        return TxStatusAbort;
    }
    std::uint8_t statuses[kMaxBeats];
    std::memset(statuses, TxStatusOK, std::size_t(pieces));
    std::uint8_t* const requested = record.statusArray;
    std::int32_t const log2Size = record.log2Size;

    record.log2Size = maxWidth;
    record.beats = std::uint32_t(pieces);
    record.statusArray = statuses;
    record.completedBeats = 0;
    std::uint32_t const status = access(request, address);

    record.log2Size = log2Size;
    record.beats = beats;
    record.statusArray = requested;
    record.completedBeats >>= ratioShift;
    std::uint32_t const perBeat = 1u << ratioShift;
    for (std::uint32_t i = 0; i < beats; ++i) {
        std::uint32_t merged = TxStatusOK;
        for (std::uint32_t k = 0; k < perBeat; ++k)
            merged = mergeStatus(merged, statuses[std::size_t(i) * perBeat + k]);
        requested[i] = std::uint8_t(merged);
    }
    return status;
}

template <class Access>
std::uint32_t MemoryPage::acrossGranules(DownstreamRequest<Access>& request, std::uint64_t address)
{
    Request& record = *request.record;
    std::uint32_t const beatSize = record.beatSize();
    std::uint64_t const size = granuleSize();
    std::uint64_t const offset = address & kOffsetMask;
    std::uint64_t const total = std::uint64_t(record.beats) * beatSize;
    std::uint32_t pieceLog2;
    if (address & (beatSize - 1))
        pieceLog2 = 0;
    else if (size >= beatSize)
        pieceLog2 = std::uint32_t(record.log2Size);
    else if (size <= 16)
        pieceLog2 = shift_;
    else
        pieceLog2 = ~0u;
    if (pieceLog2 == ~0u || offset + total > kPageSize) {
        record.completeAllBeats(TxStatusAbort);
        return TxStatusAbort;
    }

    // Saved around the pieces, which run without asking for direct access:
    // a grant for one piece would not describe the request.
    std::uint8_t* const data = record.data;
    std::uint8_t* const secondary = record.secondaryData;
    std::uint8_t* const requested = record.statusArray;
    std::uint32_t const beats = record.beats;
    std::int32_t const log2Size = record.log2Size;
    std::uint8_t const directWanted = record.directWanted;
    std::uint8_t const writeTracking = record.writeTracking;
    record.clearDirectResults();
    record.directWanted = 0;
    record.writeTracking = 0;

    bool const changed = pieceLog2 != std::uint32_t(log2Size);
    std::uint8_t statuses[kMaxBeats];
    std::uint8_t* const pieceStatus = (changed && requested) ? statuses : requested;
    if (changed && requested)
        std::memset(statuses, TxStatusOK, std::size_t(total >> pieceLog2));

    record.log2Size = std::int32_t(pieceLog2);
    std::uint32_t status = TxStatusOK;
    std::uint64_t done = 0;
    while (done < total) {
        std::uint64_t const at = offset + done;
        std::uint64_t const here = std::min<std::uint64_t>(size - (at & (size - 1)), total - done);
        record.beats = std::uint32_t(here >> pieceLog2);
        record.data = data + done;
        if (secondary != nullptr)
            record.secondaryData = secondary + done;
        record.statusArray = pieceStatus != nullptr ? pieceStatus + (done >> pieceLog2) : nullptr;
        record.completedBeats = 0;
        status = access(request, address + done);
        done += here;
        if (status != TxStatusOK)
            break;
    }

    record.data = data;
    record.secondaryData = secondary;
    record.statusArray = requested;
    record.beats = beats;
    record.log2Size = log2Size;
    record.completedBeats = std::uint32_t(done / beatSize);
    record.clearDirectResults();
    record.directWanted = directWanted;
    record.writeTracking = writeTracking;
    if (changed && requested) {
        std::uint64_t const perBeat = beatSize >> pieceLog2;
        for (std::uint32_t i = 0; i < beats; ++i) {
            std::uint32_t merged = TxStatusOK;
            for (std::uint64_t k = 0; k < perBeat; ++k)
                merged = mergeStatus(merged, statuses[i * perBeat + k]);
            requested[i] = std::uint8_t(merged);
        }
    }
    return status;
}

// A run is the maximal stretch of memory-mode granules with contiguous
// storage around the access, the same for every granule in it; so the last
// run found for each direction serves every later access inside it until a
// granule's modes or storage change (layoutChanged).
MemoryPage::DirectRun MemoryPage::directRun(std::uint64_t offset, bool read)
{
    std::uint32_t const index = std::uint32_t((offset & kOffsetMask) >> shift_);
    RunMemo& memo = runs_[read ? 0 : 1];
    if (memo.valid && index >= memo.run.first && index <= memo.run.last)
        return memo.run;

    auto storageOf = [read](Granule const& g) -> std::uint8_t const* { return read ? g.readStorage : g.writeStorage; };
    auto otherOf = [read](Granule const& g) -> std::uint8_t const* { return read ? g.writeStorage : g.readStorage; };
    auto modeOf = [read](Granule const& g) { return read ? g.readMode() : g.writeMode(); };
    auto otherModeOf = [read](Granule const& g) { return read ? g.writeMode() : g.readMode(); };

    Granule const& at = granules_[index];
    DirectRun run{index, index, otherModeOf(at) == ACCESSMODE_MEMORY && otherOf(at) != nullptr};
    if (storageOf(at) == nullptr)
        return run;
    std::size_t const size = std::size_t(1) << shift_;
    auto follows = [size](std::uint8_t const* lower, std::uint8_t const* upper) {
        return lower != nullptr && upper != nullptr && lower + size == upper;
    };
    std::uint32_t const count = granuleCount();
    while (run.first > 0) {
        Granule const& lower = granules_[run.first - 1];
        Granule const& first = granules_[run.first];
        if (modeOf(lower) != ACCESSMODE_MEMORY || !follows(storageOf(lower), storageOf(first)))
            break;
        run.otherSide =
            run.otherSide && otherModeOf(lower) == ACCESSMODE_MEMORY && follows(otherOf(lower), otherOf(first));
        --run.first;
    }
    while (run.last + 1 < count) {
        Granule const& last = granules_[run.last];
        Granule const& upper = granules_[run.last + 1];
        if (modeOf(upper) != ACCESSMODE_MEMORY || !follows(storageOf(last), storageOf(upper)))
            break;
        run.otherSide =
            run.otherSide && otherModeOf(upper) == ACCESSMODE_MEMORY && follows(otherOf(last), otherOf(upper));
        ++run.last;
    }
    // Only a run whose every granule meets the walk's test is the run of each
    // of them (the granule of the access is not tested above).
    if (modeOf(at) == ACCESSMODE_MEMORY)
        memo = RunMemo{run, true, 0, 0};
    return run;
}

MemoryPage::RunMemo* MemoryPage::memoOf(DirectRun const& run, bool read)
{
    RunMemo& memo = runs_[read ? 0 : 1];
    bool const same = memo.valid && memo.run.first == run.first && memo.run.last == run.last;
    return same ? &memo : nullptr;
}

void MemoryPage::markRun(DirectRun const& run, bool read, std::uint16_t bit)
{
    RunMemo* memo = memoOf(run, read);
    if (memo != nullptr && (memo->marked & bit))
        return;
    for (std::uint32_t i = run.first; i <= run.last; ++i)
        granules_[i].flags |= bit;
    flagsSet(bit);
    if (memo != nullptr)
        memo->marked |= bit;
}

template <class Access>
void MemoryPage::grantDirect(Request& record, std::uint64_t offset)
{
    constexpr bool kRead = Access::isRead;
    // Whatever this revokes (a borrowed granule taking storage of its own, a
    // watching read pointer, write pointers a watching reader must not
    // leave out) reaches the request's own channel too: it is revoked before
    // the grant is placed in the request.
    if (!kRead)
        makeWritable(offset);
    DirectRun const run = directRun(offset, kRead);
    if (kRead && record.writeTracking)
        revokeWritersOf(run);
    std::uint64_t const first = base_ + (std::uint64_t(run.first) << shift_);
    std::uint64_t const size = std::uint64_t(run.last - run.first + 1) << shift_;
    record.directRange = AddressRange{first, first + size - 1};

    if constexpr (kRead) {
        std::uint8_t const* const pointer = granules_[run.first].readStorage;
        traceDirect(kTraceReadChannelRead, first, size, pointer);
        record.readDirect = pointer;
        record.readFlagged = pointer != nullptr;
        record.readCost = readLatency(offset);
        record.writeCost = writeLatency(offset);
        markRun(run, true, kReadHandedOut);
        if (record.writeTracking)
            markRun(run, true, kWriteWatched);
        Granule const& g = granule(offset);
        if (run.otherSide && !(g.flags & kWriteWatched) && g.writeMode() == ACCESSMODE_MEMORY &&
            g.writeStorage != nullptr) {
            std::uint8_t* const writePointer = granules_[run.first].writeStorage;
            traceDirect(kTraceReadChannelWrite, first, size, writePointer);
            record.writeDirect = writePointer;
            record.writeFlagged = 1;
            markRun(run, true, kWriteHandedOut);
        }
    } else {
        std::uint8_t* const pointer = granules_[run.first].writeStorage;
        traceDirect(kTraceWriteChannelWrite, first, size, pointer);
        record.writeDirect = pointer;
        record.writeFlagged = pointer != nullptr;
        record.writeCost = writeLatency(offset);
        markRun(run, false, kWriteHandedOut);
        Granule const& g = granule(offset);
        if (run.otherSide && g.readMode() == ACCESSMODE_MEMORY && g.readStorage != nullptr) {
            std::uint8_t const* const readPointer = granules_[run.first].readStorage;
            traceDirect(kTraceWriteChannelRead, first, size, readPointer);
            record.readDirect = readPointer;
            record.readFlagged = 1;
            record.readCost = readLatency(offset);
            markRun(run, false, kReadHandedOut);
        }
    }
}

// The holder of a read pointer that watches writes must see every write: no
// write pointer may stay out over its granules.
void MemoryPage::revokeWritersOf(DirectRun const& run)
{
    RunMemo* memo = memoOf(run, true);
    if (memo != nullptr && (memo->clear & kWriteHandedOut))
        return;
    std::uint32_t const sets = flagSets_;
    for (std::uint32_t i = run.first; i <= run.last; ++i) {
        if (!(granules_[i].flags & kWriteHandedOut))
            continue;
        granules_[i].flags &= std::uint16_t(~kWriteHandedOut);
        flagsCleared(kWriteHandedOut);
        std::uint64_t const low = base_ + (std::uint64_t(i) << shift_);
        revokeChannels(low, low + granuleSize() - 1);
    }
    // Known clear only if no revoked holder set write flags again.
    memo = memoOf(run, true);
    if (memo != nullptr && sets == flagSets_)
        memo->clear |= kWriteHandedOut;
}

template <class Access>
void MemoryPage::flagUnwanted(Request& record, std::uint64_t offset)
{
    if constexpr (Access::isRead)
        record.readFlagged = granule(offset).readStorage != nullptr;
    else
        record.writeFlagged = 1;
}

void MemoryPage::noteDeviceGrant(Request const& record, bool read)
{
    std::uint8_t const* const pointer = read ? record.readDirect : record.writeDirect;
    if (!record.directWanted || pointer == nullptr)
        return;
    AddressRange const range = intersect(record.directRange, AddressRange{base_, base_ + kOffsetMask});
    if (isEmpty(range))
        return;
    std::uint64_t const low = range.first - base_;
    std::uint64_t const high = range.last - base_;
    std::uint8_t const* const host = pointer + (range.first - record.directRange.first);
    std::uint64_t const bytes = range.last - range.first + 1;
    if (deviceHostBytes_ == 0) {
        deviceHost_ = host;
        deviceHostBytes_ = bytes;
    } else {
        // As integers: the grants may lie in different objects.
        std::uintptr_t const held = reinterpret_cast<std::uintptr_t>(deviceHost_);
        std::uintptr_t const added = reinterpret_cast<std::uintptr_t>(host);
        std::uintptr_t const first = std::min(held, added);
        std::uintptr_t const end = std::max(held + deviceHostBytes_, added + bytes);
        deviceHost_ = deviceHost_ + (static_cast<std::intptr_t>(first) - static_cast<std::intptr_t>(held));
        deviceHostBytes_ = end - first;
    }
    if (low != 0 || high != kOffsetMask) {
        std::uint32_t const lowShift = low == 0 ? kPageShift : std::uint32_t(__builtin_ctzll(low));
        std::uint32_t const highShift = std::uint32_t(__builtin_ctzll(high + 1));
        split(std::min({kPageShift, lowShift, highShift}));
    }
    markHandedOut(low, high, read ? kReadHandedOut : kWriteHandedOut);
}

// ---------------------------------------------------------------------------
// The device

/// Hands the access to the device in one call, or beat by beat (bursts and
/// debug accesses), each beat completed on the request.
template <class Access>
std::uint32_t MemoryPage::deviceAccess(DownstreamRequest<Access>& request, std::uint64_t address, bool beatByBeat)
{
    using D = Direction<Access>;
    Request& record = *request.record;
    TransactionAttributes const& attributes = request.attributes();
    bool const debug = attributes.isDebug();
    std::uint32_t const widthLog2 = record.log2Size < 0 ? 0xFFFFFFFFu : std::uint32_t(record.log2Size);
    if (!beatByBeat) {
        std::uint32_t const status = D::call(slave_->device,
                                             deviceTransaction<D>(address, widthLog2, record.data, attributes,
                                                                  record.beats, record.statusArray, record),
                                             debug)
                                         .status;
        if (record.statusArray != nullptr)
            record.statusArray[0] = std::uint8_t(status);
        record.completedBeats = record.beats;
        return status;
    }
    std::uint32_t result = TxStatusOK;
    std::uint32_t status;
    do {
        std::uint64_t const at = address + std::uint64_t(record.completedBeats) * record.beatSize();
        status = D::call(slave_->device,
                         deviceTransaction<D>(at, widthLog2, record.data, attributes, 1, nullptr, record), debug)
                     .status;
        if (status != TxStatusOK)
            result = status;
    } while (record.completeBeat(std::uint8_t(status)));
    return result;
}

/// A memory granule's access handed to the device (exclusives, maintenance):
/// one call, and the direct range the device granted noted.
template <class Access>
std::uint32_t MemoryPage::deviceNoted(DownstreamRequest<Access>& request, std::uint64_t address)
{
    std::uint32_t const status = deviceAccess(request, address, false);
    noteDeviceGrant(*request.record, Access::isRead);
    return status;
}

/// An access on a device-mode granule at page offset `offset`: handed to the
/// device, the direct range it granted noted (a failed burst keeps none),
/// and the request flagged for its direction when the granule is plain
/// memory once the device is done (the device may change modes).
template <class Access>
std::uint32_t MemoryPage::fromDevice(DownstreamRequest<Access>& request, std::uint64_t address, std::uint64_t offset,
                                     bool beatByBeat)
{
    using D = Direction<Access>;
    Request& record = *request.record;
    std::uint32_t const status = deviceAccess(request, address, beatByBeat);
    if (!beatByBeat || status == TxStatusOK) {
        noteDeviceGrant(record, Access::isRead);
    } else {
        D::dropPointer(record);
        record.directRange = kEmptyRange;
        D::flagged(record) = 0;
    }
    if (D::mode(granule(offset)) == ACCESSMODE_MEMORY && !slave_->config().trackedMemory &&
        !request.attributes().isExclusive())
        D::flagged(record) = 1;
    return status;
}

// ---------------------------------------------------------------------------
// Reads

std::uint32_t MemoryPage::performAtomic(DownstreamRequest<AccessRead>& request, std::uint64_t offset)
{
    Request& record = *request.record;
    AtomicAccess* const atomic = atomicRecord(request.attributes(), record);
    Granule const& g = granule(offset);
    if (atomic == nullptr || request.attributes().payloadKind() != UserPayloadBase::kAtomic ||
        g.writeMode() != ACCESSMODE_MEMORY || !slave_->config().memoryDoesAtomics)
        return TxStatusNoData;
    std::uint64_t const inGranule = granuleSize() - (offset & (granuleSize() - 1));
    atomic->handled = 1;
    if (atomic->length == 0 || atomic->length > inGranule) {
        // The operand would run past the storage this granule describes.
        atomic->setStatus(AtomicAccess::NotSupported);
        return TxStatusNoData;
    }
    std::uint8_t* const memory = writeStorage(offset);
    if (memory == nullptr) {
        atomic->setStatus(AtomicAccess::NotSupported);
        return TxStatusNoData;
    }
    atomic->perform(memory);
    if (slave_->config().trackedMemory)
        markWritten(offset, atomic->length);
    slave_->traceAtomic(request.attributes(), base_ + offset, *atomic, memory);
    return TxStatusNoData;
}

std::uint32_t MemoryPage::readOne(DownstreamRequest<AccessRead>& request, std::uint64_t address)
{
    Request& record = *request.record;
    TransactionAttributes const& attributes = request.attributes();
    slave_config_t const& config = slave_->config();
    std::uint32_t const bytes = record.beatSize();
    std::uint64_t offset = address & kOffsetMask;
    if (bytes != 0)
        offset &= ~std::uint64_t(bytes - 1);
    Granule const& g = granule(offset);
    AtomicAccess* const atomic = atomicRecord(attributes, record);

    switch (std::min<std::uint32_t>(g.readMode(), ACCESSMODE_IGNORE)) {
    case ACCESSMODE_MEMORY:
        if (attributes.payloadKind() != 0)
            return performAtomic(request, offset);
        if (attributes.isExclusive()) {
            if (config.exclusivesToDevice)
                return deviceNoted(request, address);
            slave_->traceUnmonitoredExclusive(base_ + offset,
                                              (attributes.attributes & TransactionAttributes::kNonSecure) != 0, 1);
            return failExclusive(record);
        }
        if (isMaintenanceOperation(record.operation))
            return deviceNoted(request, address);
        record.readFlagged = 1;
        record.accumulatedCost += std::uint64_t(bytes) * readLatency(offset);
        if (bytes != 0 && config.trackedMemory)
            checkUnwritten(offset, bytes);
        if (bytes != 0)
            copyOut(record.data, offset, bytes);
        if (record.statusArray != nullptr && record.beats != 0)
            record.statusArray[0] = TxStatusOK;
        record.completedBeats = record.beats;
        return TxStatusOK;
    case ACCESSMODE_DEVICE:
        if (attributes.payloadKind() != 0 && !config.deviceTakesTypedTransactions)
            return TxStatusNoData;
        return fromDevice(request, address, offset, false);
    case ACCESSMODE_ABORT:
        if (atomic != nullptr)
            return answerAtomic(*atomic, TxStatusAbort);
        return answerOne(record, TxStatusAbort);
    default:
        if (atomic != nullptr)
            return answerAtomic(*atomic, TxStatusOK);
        if (record.data != nullptr)
            std::memset(record.data, 0, std::size_t(record.beats) * bytes);
        return answerOne(record, TxStatusOK);
    }
}

std::uint32_t MemoryPage::readBeats(DownstreamRequest<AccessRead>& request, std::uint64_t address)
{
    Request& record = *request.record;
    TransactionAttributes const& attributes = request.attributes();
    slave_config_t const& config = slave_->config();
    std::uint32_t const bytes = record.beatSize();
    std::uint64_t const offset = address & kOffsetMask;
    std::uint64_t const total = std::uint64_t(record.beats) * bytes;
    AtomicAccess* const atomic = atomicRecord(attributes, record);
    Granule const& g = granule(offset);

    switch (std::min<std::uint32_t>(g.readMode(), ACCESSMODE_IGNORE)) {
    case ACCESSMODE_MEMORY: {
        if (offset + total > kPageSize) {
            // An unaligned burst that would leave the page.
            record.completeAllBeats(TxStatusAbort);
            return TxStatusAbort;
        }
        if (!attributes.isExclusive())
            record.readFlagged = 1;
        if (config.trackedMemory != 0) {
            // Each beat is checked (and reported) on its own.
            for (std::uint32_t i = 0; i < record.beats; ++i) {
                std::uint64_t const at = offset + std::uint64_t(i) * bytes;
                checkUnwritten(at, bytes);
                copyOut(record.data + std::size_t(i) * bytes, at, bytes);
            }
        } else {
            copyRunOut(record.data, offset, total);
        }
        record.completeAllBeats(TxStatusOK);
        record.accumulatedCost += total * readLatency(offset);
        return TxStatusOK;
    }
    case ACCESSMODE_DEVICE:
        return fromDevice(request, address, offset, true);
    case ACCESSMODE_ABORT:
        if (atomic != nullptr)
            return answerAtomic(*atomic, TxStatusAbort);
        record.completeAllBeats(TxStatusAbort);
        return TxStatusAbort;
    default:
        if (atomic != nullptr)
            return answerAtomic(*atomic, TxStatusOK);
        if (record.data != nullptr)
            std::memset(record.data, 0, std::size_t(total));
        record.completeAllBeats(TxStatusOK);
        return TxStatusOK;
    }
}

// ---------------------------------------------------------------------------
// Writes

std::uint32_t MemoryPage::writeOne(DownstreamRequest<AccessWrite>& request, std::uint64_t address)
{
    Request& record = *request.record;
    TransactionAttributes const& attributes = request.attributes();
    slave_config_t const& config = slave_->config();
    std::uint32_t const bytes = record.beatSize();
    std::uint64_t offset = address & kOffsetMask;
    if (bytes >= 4)
        offset &= ~std::uint64_t(3);
    Granule const& g = granule(offset);

    switch (std::min<std::uint32_t>(g.writeMode(), ACCESSMODE_IGNORE)) {
    case ACCESSMODE_MEMORY:
        if (attributes.isExclusive()) {
            if (config.exclusivesToDevice)
                return deviceNoted(request, address);
            slave_->traceUnmonitoredExclusive(base_ + offset,
                                              (attributes.attributes & TransactionAttributes::kNonSecure) != 0, 0);
            return failExclusive(record);
        }
        if (offset + bytes > kPageSize) {
            record.completeAllBeats(TxStatusAbort);
            return TxStatusAbort;
        }
        makeWritable(offset);
        if (bytes != 0 && config.trackedMemory)
            markWritten(offset, bytes);
        if (bytes != 0)
            copyIn(record.data, offset, bytes);
        if (record.statusArray != nullptr && record.beats != 0)
            record.statusArray[0] = TxStatusOK;
        record.writeFlagged = 1;
        record.accumulatedCost += std::uint64_t(bytes) * record.beats * writeLatency(offset);
        record.completedBeats = record.beats;
        return TxStatusOK;
    case ACCESSMODE_DEVICE:
        return fromDevice(request, address, offset, false);
    case ACCESSMODE_ABORT:
        return answerOne(record, TxStatusAbort);
    default:
        return answerOne(record, TxStatusOK);
    }
}

std::uint32_t MemoryPage::writeBeats(DownstreamRequest<AccessWrite>& request, std::uint64_t address)
{
    Request& record = *request.record;
    TransactionAttributes const& attributes = request.attributes();
    slave_config_t const& config = slave_->config();
    std::uint32_t const bytes = record.beatSize();
    std::uint64_t const offset = address & kOffsetMask;
    std::uint64_t const total = std::uint64_t(record.beats) * bytes;
    Granule const& g = granule(offset);

    switch (std::min<std::uint32_t>(g.writeMode(), ACCESSMODE_IGNORE)) {
    case ACCESSMODE_MEMORY: {
        if (offset + total > kPageSize) {
            record.completeAllBeats(TxStatusAbort);
            return TxStatusAbort;
        }
        makeWritable(offset);
        if (config.trackedMemory != 0)
            markWritten(offset, std::uint32_t(total));
        copyRunIn(record.data, offset, total);
        record.completeAllBeats(TxStatusOK);
        if (!attributes.isExclusive())
            record.writeFlagged = 1;
        record.accumulatedCost += total * writeLatency(offset);
        return TxStatusOK;
    }
    case ACCESSMODE_DEVICE:
        return fromDevice(request, address, offset, true);
    case ACCESSMODE_ABORT:
        record.completeAllBeats(TxStatusAbort);
        return TxStatusAbort;
    default:
        record.completeAllBeats(TxStatusOK);
        return TxStatusOK;
    }
}

// ---------------------------------------------------------------------------
// Bytes

void MemoryPage::checkUnwritten(std::uint64_t offset, std::uint32_t bytes) const
{
    std::uint32_t mask = 0;
    for (std::uint32_t k = 0; k < bytes; ++k) {
        std::uint64_t const at = (offset + k) & kOffsetMask;
        // No map yet: nothing of the page was ever written.
        if (!unwritten_ || (unwritten_[at >> 3] & (1u << (at & 7))))
            mask |= 1u << k;
    }
    if (mask)
        slave_->traceUninitialisedRead(base_ + (offset & kOffsetMask), bytes * 8, mask);
}

void MemoryPage::markWritten(std::uint64_t offset, std::uint32_t bytes)
{
    if (!unwritten_) {
        unwritten_ = new std::uint8_t[kPageSize / 8];
        std::memset(unwritten_, 0xFF, kPageSize / 8);
    }
    for (std::uint32_t k = 0; k < bytes; ++k) {
        std::uint64_t const at = (offset + k) & kOffsetMask;
        unwritten_[at >> 3] &= std::uint8_t(~(1u << (at & 7)));
    }
}

/// Copies one beat of `bytes` (1 to 16) at page offset `offset` out of the
/// read storage; a 16-byte beat takes its second half through the granule of
/// offset + 8. A granule without read storage reads as zeros.
void MemoryPage::copyOut(std::uint8_t* data, std::uint64_t offset, std::uint32_t bytes) const
{
    std::uint32_t const first = bytes > 8 ? 8 : bytes;
    std::uint8_t const* const source = readStorage(offset);
    if (source)
        copyPart(data, source, first);
    else
        std::memset(data, 0, first);
    if (bytes > 8)
        copyOut(data + 8, offset + 8, bytes - 8);
}

// A burst never leaves its granule here (access() sends those that would
// across granules piece by piece), and a granule's storage is contiguous: the
// beats of a burst lie one after the other in it, so one copy moves them all,
// in the bytes' memory order as beat copies would.

void MemoryPage::copyRunOut(std::uint8_t* data, std::uint64_t offset, std::uint64_t bytes) const
{
    if (bytes == 0)
        return;
    std::uint8_t const* const source = readStorage(offset);
    if (source)
        std::memcpy(data, source, std::size_t(bytes));
    else
        std::memset(data, 0, std::size_t(bytes));
}

void MemoryPage::copyRunIn(std::uint8_t const* data, std::uint64_t offset, std::uint64_t bytes)
{
    std::uint8_t* const target = granule(offset).writeStorage;
    if (bytes != 0 && target != nullptr)
        std::memcpy(target + (offset & (granuleSize() - 1)), data, std::size_t(bytes));
}

/// Copies one beat into the write storage; the granules touched are writable.
void MemoryPage::copyIn(std::uint8_t const* data, std::uint64_t offset, std::uint32_t bytes)
{
    std::uint32_t const first = bytes > 8 ? 8 : bytes;
    Granule const& g = granule(offset);
    if (g.writeStorage)
        copyPart(g.writeStorage + (offset & (granuleSize() - 1)), data, first);
    if (bytes > 8) {
        makeWritable(offset + 8);
        copyIn(data + 8, offset + 8, bytes - 8);
    }
}

template std::uint32_t MemoryPage::access(DownstreamRequest<AccessRead>&, std::uint64_t);
template std::uint32_t MemoryPage::access(DownstreamRequest<AccessWrite>&, std::uint64_t);

}  // namespace pv
