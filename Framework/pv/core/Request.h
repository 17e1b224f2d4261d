#ifndef FRAMEWORK_PV_CORE_REQUEST_H
#define FRAMEWORK_PV_CORE_REQUEST_H

#include "Framework/pv/core/BusOperation.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>

namespace pv {

class RevokeTransaction;
struct UserPayloadBase;

/// Direction tags of requests and channels.
struct AccessRead
{
    static constexpr bool isRead = true;
};
struct AccessWrite
{
    static constexpr bool isRead = false;
};

using AddressRange = zg::range_t<std::uint64_t>;

/// The empty range [1, 0].
constexpr AddressRange kEmptyRange{1, 0};
/// The whole 64-bit address space.
constexpr AddressRange kWholeRange{0, ~std::uint64_t(0)};

constexpr bool isEmpty(AddressRange const& range)
{
    return range.first > range.last;
}
constexpr bool contains(AddressRange const& range, std::uint64_t address)
{
    return range.first <= address && address <= range.last;
}
constexpr bool overlaps(AddressRange const& a, AddressRange const& b)
{
    return !isEmpty(a) && !isEmpty(b) && a.first <= b.last && b.first <= a.last;
}
/// The intersection; kEmptyRange when either is empty or they do not meet.
constexpr AddressRange intersect(AddressRange const& a, AddressRange const& b)
{
    if (!overlaps(a, b))
        return kEmptyRange;
    return AddressRange{a.first > b.first ? a.first : b.first, a.last < b.last ? a.last : b.last};
}
/// Per-16-byte-granule bookkeeping that travels with a direct grant: a
/// pointer to one byte per granule, the address range it covers and a flag
/// word of bit pairs (even bits read side, odd bits write side).
struct GranuleTracking
{
    std::uint8_t* pointer = nullptr;
    AddressRange range{1, 0};
    std::uint64_t flags = 3;

    /// Back to {null, [1, 0], 0}.
    void reset()
    {
        pointer = nullptr;
        range = kEmptyRange;
        flags = 0;
    }
    bool isActive() const { return pointer != nullptr && !isEmpty(range) && flags != 0; }
    /// Narrows the record to `window` (in the same address space) and then
    /// moves it by `shift` (added to both ends); the pointer moves one byte
    /// per 16 bytes that the start moved from the 16-byte-aligned old start.
    /// An inactive record is left alone; no overlap resets it.
    void narrowAndShift(AddressRange const& window, std::uint64_t shift);
    /// A copy whose range starts at `newStart` (inside the range): the
    /// pointer moves one byte per 16-byte granule between the old start and
    /// the new one. An inactive record is copied unchanged.
    GranuleTracking movedTo(std::uint64_t newStart) const;
};

/// The leading fields of a request record. The random-context generator and
/// the direct-access request take a head from their caller, copy it in
/// before the access and back out after it.
struct RequestHead
{
    /// The bus operation (ACE operation code); its low six bits are what a
    /// translation table maps.
    std::uint32_t operation = static_cast<std::uint32_t>(BusOperation::Default);
    /// Position in the channel's route bytes; decoders and mappers move it
    /// and completeAtEndpoint restores it.
    std::uint32_t routePosition = 0;
    /// Carried with the head; not interpreted by the bus library.
    std::uint32_t headWord = 0;
    /// Bits 3:2: the two coherency permission bits; channels with a
    /// translation table mask them on the way back.
    std::uint8_t permissions = 0;

    static constexpr std::uint8_t kPermissionBits = 0x0C;
};

/// The request record (the "payload" of a downstream request): everything a
/// master says about one access and everything slaves answer in it, apart
/// from the address and the attribute block (held by the DownstreamRequest
/// and its channel). A master owns one and reuses it for every access.
/// Simulation thread only.
struct Request : RequestHead
{
    /// The caller's buffer of the current beat; slaves serving beat by beat
    /// move it with completeBeat. Not owned.
    std::uint8_t* data = nullptr;
    /// The payload of a payload request (its kind 2 names an AtomicAccess,
    /// 3 an Access64, see UserPayloadBase), or null. Not owned. A slave reads
    /// it when the attribute block's payload kind is not 0.
    UserPayloadBase* payload = nullptr;

    // Direct access: a slave that serves the access from plain host memory
    // reports pointers valid for directRange (in the address space of the
    // request's channel at the point of answer; channels translate it on the
    // way back). Only meaningful when directWanted was set by the master.
    std::uint8_t* writeDirect = nullptr;
    std::uint8_t const* readDirect = nullptr;
    /// The page that granted the direct pointers (a slave remembers itself
    /// here when directWanted is set); what a device gets in revokePrefetch.
    RevokeTransaction* grantingPage = nullptr;
    AddressRange directRange{1, 0};
    /// The master asks for direct pointers and the direct range.
    std::uint8_t directWanted = 0;
    /// The master wants writes to the memory behind its read pointer to
    /// revoke that pointer.
    std::uint8_t writeTracking = 0;
    /// Makes a refused direct-access reply report both directions.
    std::uint8_t secondDirectFlag = 0;
    /// Set by a slave that served the access from plain memory (a direct
    /// pointer could have served it); cleared by masters before an access of
    /// that direction.
    std::uint8_t readFlagged = 0;
    std::uint8_t writeFlagged = 0;

    /// The extra value of readWithExtra/writeWithExtra, else 0.
    std::uint64_t extra = 0;
    /// Cleared together with extra; free for the slave's use.
    std::uint64_t extra2 = 0;

    GranuleTracking tracking;

    /// Time spent downstream, in ticks; slaves add the cost of every access
    /// they serve. Carried from access to access by the master.
    std::uint64_t accumulatedCost = 0;
    /// The serving region's costs (ticks per byte), copied in by the slave.
    std::uint64_t readCost = 0;
    std::uint64_t writeCost = 0;
    /// A second buffer of an access that carries one; moved along with data
    /// when an access is split. Not owned.
    std::uint8_t* secondaryData = nullptr;

    /// Beats of the access; 1 except during a burst. 0: no data moves (a
    /// pure direct-access or payload request).
    std::uint32_t beats = 1;
    /// One status byte per beat, or null. Not owned.
    std::uint8_t* statusArray = nullptr;
    std::uint32_t completedBeats = 0;
    /// log2 of the bytes per beat; -1 when the access has no size.
    std::int32_t log2Size = -1;

    /// Bytes per beat: 1 << log2Size; 0 for -1 and for sizes of 2^32 bytes
    /// or more, which no beat has.
    std::uint32_t beatSize() const { return log2Size < 0 || log2Size > 31 ? 0 : (1u << log2Size); }
    BusOperation busOperation() const { return static_cast<BusOperation>(operation); }

    /// Records one beat's status and moves on. False when every beat was
    /// already done. Otherwise stores `status` at index completedBeats of the
    /// status array (when there is one) and counts the beat; while beats
    /// remain, advances data by the beat size and returns true; after the
    /// last beat, moves data back to the first beat and returns false.
    bool completeBeat(std::uint8_t status);

    /// Sets every byte of the status array (when there is one) to `status`
    /// and counts every beat as done.
    void completeAllBeats(std::uint8_t status);

    /// True when a direct grant may still be used: directWanted set and the
    /// direct range not empty.
    bool directUsable() const { return directWanted != 0 && !isEmpty(directRange); }

    /// Clears every direct-access result: both pointers null, both flagged
    /// bytes 0, the second direct-access flag 0, direct range [1, 0], the
    /// granule tracking reset.
    void clearDirectResults();
    /// Withdraws the grant without touching the flagged bytes: both pointers
    /// null, direct range [1, 0], the granule tracking reset.
    void dropDirectPointers();
    /// Drops the read pointer (dropReadGrant): pointer null, readFlagged 0,
    /// the tracking keeps only the write-side bits; the tracking is reset
    /// when no usable grant remains (no write pointer, no directWanted, or an
    /// empty direct range).
    void dropReadDirect();
    /// The write twin of dropReadDirect.
    void dropWriteDirect();
    /// Narrows the direct results to `downstream` (the window of a channel
    /// in the address space the results are in) and translates them by
    /// `shift` (upstream start minus downstream start, modulo 2^64). Only
    /// when directUsable(). Pointers move by the distance the start moved.
    void narrowDirectResults(AddressRange const& downstream, std::uint64_t shift);
    /// Prepares the record for an access of one direction, as generators do:
    /// completed beats 0, that direction's pointer and flagged byte cleared,
    /// the tracking keeping only the other direction's bits and reset when
    /// the other pointer cannot be used.
    void prepareRead()
    {
        completedBeats = 0;
        readDirect = nullptr;
        readFlagged = 0;
        tracking.flags &= kWriteTrackingBits;
        if (writeDirect == nullptr || !directUsable())
            tracking.reset();
    }
    void prepareWrite()
    {
        completedBeats = 0;
        writeDirect = nullptr;
        writeFlagged = 0;
        tracking.flags &= kReadTrackingBits;
        if (readDirect == nullptr || !directUsable())
            tracking.reset();
    }

    /// The read (even) and write (odd) bits of the granule tracking's flag
    /// word.
    static constexpr std::uint64_t kReadTrackingBits = 0x5555555555555555ull;
    static constexpr std::uint64_t kWriteTrackingBits = 0xAAAAAAAAAAAAAAAAull;
};

}  // namespace pv

#endif
