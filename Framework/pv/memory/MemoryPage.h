#ifndef FRAMEWORK_PV_MEMORY_MEMORYPAGE_H
#define FRAMEWORK_PV_MEMORY_MEMORYPAGE_H

#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/RevokeTransaction.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/MemoryPageHandler.h"
#include "Framework/pv/memory/RangeMap.h"
#include "Framework/pv/memory/StorageRegion.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>

namespace pv {

class BusSlave;

/// One 4 KiB page of a bus slave's window. The page divides itself into
/// granules of equal power-of-two size (4096 down to 1 byte) wherever access
/// modes or storage change inside it, and keeps per granule a read storage
/// pointer, a write storage pointer and a flag word. Requests routed to the
/// page end at its read or write handler, which performs the access and
/// remembers the request's channel so that direct pointers handed out can be
/// revoked when modes or storage change.
///
/// Storage the page allocates itself is one 4 KiB block per page (taken from
/// the slave on the first write to any granule), so that the page's own
/// storage is contiguous: direct ranges span neighbouring granules and a page
/// joined again keeps every written byte. The page remembers which bytes of
/// it its granules took, so that storage provided over written bytes and
/// later withdrawn gives those bytes back.
///
/// The page is the RevokeTransaction token of the grants it makes: a device
/// hands it back through revokePrefetch.
///
/// Owned by its BusSlave; simulation thread only.
class MemoryPage : public RevokeTransaction
{
public:
    static constexpr std::uint32_t kPageShift = 12;
    static constexpr std::uint64_t kPageSize = 4096;
    static constexpr std::uint64_t kOffsetMask = kPageSize - 1;

    /// Operations of the slave's direct-access trace.
    enum TraceOperation : std::uint32_t
    {
        kTraceReadChannelRead = 0,
        kTraceReadChannelWrite = 1,
        kTraceWriteChannelRead = 2,
        kTraceWriteChannelWrite = 3,
        kTraceClear = 4,
        kTraceSetStorage = 5,
    };

    /// Granule flag bits.
    enum : std::uint16_t
    {
        /// The read storage is borrowed (the fill page); the granule copies it
        /// into storage of its own before its first write.
        kBorrowed = 0x1,
        /// A read direct pointer covering the granule has been handed out.
        kReadHandedOut = 0x2,
        /// A write direct pointer covering the granule has been handed out.
        kWriteHandedOut = 0x4,
        /// A read direct pointer whose holder wants to hear of writes covers
        /// the granule: making it writable revokes read pointers first.
        kWriteWatched = 0x8,
        kReadModeShift = 4,
        kWriteModeShift = 8,
        kModeMask = 0xF,
        /// Read and write mode 2 (abort), nothing handed out.
        kInitialFlags = 0x220,
    };

    struct Granule
    {
        /// Host address of the granule's first byte for reads; null when none.
        std::uint8_t const* readStorage = nullptr;
        /// Host address of the granule's first byte for writes; null when none.
        std::uint8_t* writeStorage = nullptr;
        std::uint16_t flags = kInitialFlags;

        std::uint32_t readMode() const { return (flags >> kReadModeShift) & kModeMask; }
        std::uint32_t writeMode() const { return (flags >> kWriteModeShift) & kModeMask; }
    };

    /// An inclusive range of bus addresses; first above last is empty.
    using Range = AddressRange;

    /// A page for [base, base + 4095] of `slave`: undivided, modes 2, no
    /// storage. `base` is a multiple of 4096.
    MemoryPage(std::uint64_t base, BusSlave& slave);
    /// Leaves every channel still attached with empty ranges and without this
    /// page's handlers.
    ~MemoryPage();
    MemoryPage(MemoryPage const&) = delete;
    MemoryPage& operator=(MemoryPage const&) = delete;

    std::uint64_t base() const { return base_; }
    BusSlave& slave() const { return *slave_; }
    /// log2 of the granule size: 12 undivided, down to 0.
    std::uint32_t granuleShift() const { return shift_; }
    std::uint64_t granuleSize() const { return std::uint64_t(1) << shift_; }
    std::uint32_t granuleCount() const { return 1u << (kPageShift - shift_); }
    /// The granule holding page offset `offset` (taken modulo 4096). Read
    /// only: the page remembers runs of granules, so granules change only
    /// through the page's operations.
    Granule const& granule(std::uint64_t offset) const { return granules_[(offset & (kPageSize - 1)) >> shift_]; }
    Granule const& granuleAt(std::uint32_t index) const { return granules_[index]; }

    std::uint32_t readMode(std::uint64_t offset) const { return granule(offset).readMode(); }
    std::uint32_t writeMode(std::uint64_t offset) const { return granule(offset).writeMode(); }

    /// Refines the granules to `shift` (never coarsens): each granule becomes
    /// 2^(old - shift) granules with its flags and its storage pointers
    /// advanced by their position (null stays null).
    void split(std::uint32_t shift);

    /// Sets the read (write) modes of the granules from a mode map, dividing
    /// the page as finely as the map's boundaries inside it need.
    void applyReadModes(RangeMap<accessMode> const& modes);
    void applyWriteModes(RangeMap<accessMode> const& modes);
    /// Whether `modes` has no boundary inside this page.
    bool mapIsUniform(RangeMap<accessMode> const& modes) const;

    /// Re-derives the storage pointers from the slave's storage regions,
    /// revoking what was handed out where they change. `fill` is the slave's
    /// fill page (required): granules without read storage read through it,
    /// so no granule is left with a null read pointer. Pointers into storage
    /// that a region no longer provides are dropped; storage of the page's
    /// own is kept. `newPage` marks the first derivation of a fresh page.
    void deriveStorage(RangeMap<StorageRegion> const& regions, bool newPage, MemoryPage const& fill);
    /// Points the whole undivided page at `fill`'s storage, borrowed.
    void useFillStorage(MemoryPage const& fill);

    /// Joins the page into as few granules as its storage allows once the
    /// slave's mode maps are uniform over it: revokes every direct pointer,
    /// then merges neighbouring granules whose flags agree and whose storage
    /// is contiguous. Contents are kept: borrowed granules of a page that
    /// also holds storage of its own take copies of the fill first.
    void join();

    /// Gives the granule of `offset` storage of its own when it has no write
    /// storage: a borrowed granule revokes its direct pointers and copies the
    /// borrowed bytes, any other granule gets zeroed bytes; null pointers are
    /// then set to the new storage. `chunkAllowed` lets the slave take the
    /// page's block from its Zolvar slab.
    void ensureStorage(std::uint64_t offset, bool chunkAllowed = true);
    /// ensureStorage, then, when a watching read pointer covers the granule,
    /// revokes the read direct pointers of the granule's range.
    void makeWritable(std::uint64_t offset);

    /// Read storage at `offset` without marking anything; null when none.
    std::uint8_t const* readStorage(std::uint64_t offset) const;
    /// Read storage at `offset`, marking the granule's read storage handed
    /// out; null (never null plus an offset) when the granule has none.
    /// `limit`, when given, receives the exclusive end of the granule.
    std::uint8_t const* readPointer(std::uint64_t offset, std::uint64_t* limit = nullptr);
    /// Makes the granule writable, marks its write storage handed out and
    /// returns it at `offset`. `limit` as for readPointer.
    std::uint8_t* writeStorage(std::uint64_t offset, std::uint64_t* limit = nullptr);

    /// Marks read (write) storage handed out on every granule meeting the
    /// inclusive page-offset range [low, high].
    void markReadHandedOut(std::uint64_t low, std::uint64_t high);
    void markWriteHandedOut(std::uint64_t low, std::uint64_t high);

    /// Withdraws read (write) direct pointers over the bus-address range:
    /// traces CLEAR for every granule meeting it and, for granules that had
    /// them handed out, tells the channels of both endpoints to drop their
    /// pointers for the granule's range (each direction's grant also hands
    /// out the other side where it can, so either channel may hold them).
    void revokeReadDirect(Range range);
    void revokeWriteDirect(Range range);

    /// Tells every channel that uses the page that its path was reset.
    void notifyReset();

    /// Forwards to the slave's direct-access trace.
    void traceDirect(std::uint32_t operation, std::uint64_t address, std::uint64_t size,
                     std::uint8_t const* storage) const;

    /// Ends a request routed to the page at its read (write) endpoint: the
    /// endpoint joins the request's channel and performs the access.
    Tx_Result handleRead(DownstreamRequest<AccessRead>& request) { return readEndpoint_.attach(request); }
    Tx_Result handleWrite(DownstreamRequest<AccessWrite>& request) { return writeEndpoint_.attach(request); }

    /// The page's read and write paths for a request at `address` (in the
    /// page's address space; only its offset in the page counts). The status
    /// is the access's: 1 done, 2 abort, 5 answered without moving data (or
    /// through the request's atomic record), 7 unmonitored exclusive.
    std::uint32_t read(DownstreamRequest<AccessRead>& request, std::uint64_t address);
    std::uint32_t write(DownstreamRequest<AccessWrite>& request, std::uint64_t address);

    MemoryPageHandler<AccessRead> const& readEndpoint() const { return readEndpoint_; }
    MemoryPageHandler<AccessWrite> const& writeEndpoint() const { return writeEndpoint_; }

    /// The 512-byte map of never-written bytes (bit i of byte j stands for
    /// offset 8j + i); null until tracked memory first needs it.
    std::uint8_t const* unwrittenBits() const { return unwritten_; }

private:
    /// A run of granules [first, last] around an access that one direct
    /// pointer serves, and whether the other direction qualifies too.
    struct DirectRun
    {
        std::uint32_t first;
        std::uint32_t last;
        bool otherSide;
    };

    /// The last run directRun found for one direction, kept until the
    /// granules' modes, storage pointers or size change (then `valid` is
    /// cleared), with the flag bits known set on every granule of the run
    /// (`marked`) and known clear on every one (`clear`), so that repeated
    /// grants over a page of many granules neither walk nor mark it again.
    struct RunMemo
    {
        DirectRun run{0, 0, false};
        bool valid = false;
        std::uint16_t marked = 0;
        std::uint16_t clear = 0;
    };

    Granule& granule(std::uint64_t offset) { return granules_[(offset & (kPageSize - 1)) >> shift_]; }
    /// Forget the remembered runs: called after every change to a granule's
    /// mode bits or storage pointers or to the granule size.
    void layoutChanged();
    /// Keep the remembered flag knowledge true: some granule gained
    /// (lost) `bits`.
    void flagsSet(std::uint16_t bits);
    void flagsCleared(std::uint16_t bits);
    /// The remembered run of the direction when it is `run`, else null.
    RunMemo* memoOf(DirectRun const& run, bool read);
    /// Sets `bit` on every granule of `run`, unless known set already.
    void markRun(DirectRun const& run, bool read, std::uint16_t bit);

    std::uint8_t* ownStorage(bool chunkAllowed);
    bool ownsStorage(std::uint8_t const* storage) const;
    bool ownValid(std::uint64_t first, std::uint64_t size) const;
    void markOwnValid(std::uint64_t first, std::uint64_t size);
    /// Whether the page wrote any byte of [first, first + size) into its own
    /// storage; if so, the bytes of that range it did not write are filled
    /// from `fill`, so that own storage serves the whole range.
    bool reclaimOwn(std::uint64_t first, std::uint64_t size, MemoryPage const& fill);
    void setGranules(Granule* granules, std::uint32_t shift);
    void applyModes(RangeMap<accessMode> const& modes, std::uint32_t modeShift);
    Range granuleRange(std::uint64_t offset) const;
    void markHandedOut(std::uint64_t low, std::uint64_t high, std::uint16_t bit);
    void revokeDirect(Range range, bool read);
    void revokeChannels(std::uint64_t first, std::uint64_t last);
    bool mergeable(std::uint32_t target) const;

    /// The granule of the request's one plain beat, when it is one the page
    /// serves without the general path in the granule's mode (memory with
    /// storage, or device); else null.
    template <class Access>
    Granule const* plainBeat(DownstreamRequest<Access>& request, std::uint64_t address);
    /// Where a plain beat on memory-mode granule `g` moves its bytes; null
    /// when the general path must serve it.
    template <class Access>
    std::uint8_t const* plainStorage(Granule const& g, std::uint64_t offset);
    /// A plain beat on a device-mode granule: the device's one call.
    template <class Access>
    std::uint32_t deviceBeat(DownstreamRequest<Access>& request, std::uint64_t address);
    /// read and write: the plain beat, else the general path.
    template <class Access>
    std::uint32_t serve(DownstreamRequest<Access>& request, std::uint64_t address);
    /// The general path. Kept out of read and write, so that their plain
    /// beat does not pay for its registers.
    template <class Access>
    [[gnu::noinline]] std::uint32_t access(DownstreamRequest<Access>& request, std::uint64_t address);
    template <class Access>
    std::uint32_t narrowBeats(DownstreamRequest<Access>& request, std::uint64_t address, std::int32_t maxWidth);
    template <class Access>
    std::uint32_t acrossGranules(DownstreamRequest<Access>& request, std::uint64_t address);
    DirectRun directRun(std::uint64_t offset, bool read);
    template <class Access>
    void grantDirect(Request& record, std::uint64_t offset);
    void revokeWritersOf(DirectRun const& run);
    /// The flagged byte a grant would set, for a request that wants none.
    template <class Access>
    void flagUnwanted(Request& record, std::uint64_t offset);
    /// The costs per byte of the storage region at page offset `offset`.
    std::uint64_t readLatency(std::uint64_t offset) const;
    std::uint64_t writeLatency(std::uint64_t offset) const;
    void noteDeviceGrant(Request const& record, bool read);
    std::uint32_t readOne(DownstreamRequest<AccessRead>& request, std::uint64_t address);
    std::uint32_t readBeats(DownstreamRequest<AccessRead>& request, std::uint64_t address);
    std::uint32_t writeOne(DownstreamRequest<AccessWrite>& request, std::uint64_t address);
    std::uint32_t writeBeats(DownstreamRequest<AccessWrite>& request, std::uint64_t address);
    std::uint32_t performAtomic(DownstreamRequest<AccessRead>& request, std::uint64_t offset);
    template <class Access>
    std::uint32_t deviceAccess(DownstreamRequest<Access>& request, std::uint64_t address, bool beatByBeat);
    template <class Access>
    std::uint32_t deviceNoted(DownstreamRequest<Access>& request, std::uint64_t address);
    template <class Access>
    std::uint32_t fromDevice(DownstreamRequest<Access>& request, std::uint64_t address, std::uint64_t offset,
                             bool beatByBeat);
    void checkUnwritten(std::uint64_t offset, std::uint32_t bytes) const;
    void markWritten(std::uint64_t offset, std::uint32_t bytes);
    void copyOut(std::uint8_t* data, std::uint64_t offset, std::uint32_t bytes) const;
    void copyIn(std::uint8_t const* data, std::uint64_t offset, std::uint32_t bytes);
    /// The beats of a burst inside one granule, `bytes` in all, in one copy
    /// (reads of a granule without read storage give zeros; writes need the
    /// granule writable).
    void copyRunOut(std::uint8_t* data, std::uint64_t offset, std::uint64_t bytes) const;
    void copyRunIn(std::uint8_t const* data, std::uint64_t offset, std::uint64_t bytes);

    std::uint64_t base_;
    BusSlave* slave_;
    std::uint32_t shift_ = kPageShift;
    Granule single_;
    /// &single_ while undivided, else an owned array of granuleCount().
    Granule* granules_;
    std::uint8_t* unwritten_ = nullptr;
    /// The page's own 4 KiB of storage, owned by the slave; null until the
    /// first granule needs storage of its own.
    std::uint8_t* own_ = nullptr;
    /// One bit per byte of own_: the byte belongs to a granule that took it
    /// (and so holds what the page wrote there). Allocated with own_.
    std::uint8_t* ownValid_ = nullptr;
    /// Indexed by direction: 0 read, 1 write.
    RunMemo runs_[2];
    /// The host bytes the device granted over this page (the hull of its
    /// grants), told to the Zolvar cache when grants here are revoked.
    std::uint8_t const* deviceHost_ = nullptr;
    std::uint64_t deviceHostBytes_ = 0;
    /// One storage region covers the page, with these costs (set by
    /// deriveStorage, which every change of the regions over the page runs).
    bool latencyKnown_ = false;
    std::uint64_t readLatency_ = 0;
    std::uint64_t writeLatency_ = 0;
    /// Counts flagsSet calls, so that a walk that clears flags and calls out
    /// can tell whether flags were set again meanwhile.
    std::uint32_t flagSets_ = 0;
    MemoryPageHandler<AccessRead> readEndpoint_;
    MemoryPageHandler<AccessWrite> writeEndpoint_;
};

}  // namespace pv

#endif
