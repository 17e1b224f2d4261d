/*
 * Completes bus requests at 4 KiB pages chosen by address. Two mode maps and a storage map hold
 * what the owner configured, and pages are derived from them, either at first touch or when a
 * change reaches existing pages, so a map is updated before its pages. A change of modes or
 * storage ends by telling the Zolvar cache, if enabled, to ask again for pages it was refused.
 * Memory the slave allocates stays in one list until destruction, so pages and chunks hold plain
 * pointers into it. Tracing goes through a debug view that exists only with a context.
 */
#include "Framework/pv/memory/BusSlave.h"

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/BusOperation.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/memory/BusSlaveUnaligned.h"
#include "Framework/pv/memory/BusSlaveVOKA.h"
#include "Framework/pv/memory/MemoryPage.h"
#include "Framework/pv/routing/BusMapSingleton.h"
#include "Framework/pv/zolvar/CacheHandle.h"
#include "Framework/zg/scheduler/SchedulerTime.h"
#include "Framework/zg/support/ZolvarConfig.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace pv {

namespace {

constexpr std::uint64_t kPageSize = 0x1000;
constexpr std::uint64_t kPageOffsetMask = kPageSize - 1;
constexpr std::uint64_t kLastAddress = ~std::uint64_t{0};
constexpr unsigned kChunkShift = 26;
constexpr std::uint64_t kChunkSize = std::uint64_t{1} << kChunkShift;

// One byte lane of 0xFF for every set bit of the eight mask bits.
std::uint64_t byteLanes(std::uint32_t bits)
{
    // Example: bits 0x05 fills lanes 0 and 2 and gives 0xFF00FF.
    std::uint64_t lanes = 0;
    for (unsigned i = 0; i < 8; ++i)
        if ((bits >> i) & 1u)
            lanes |= std::uint64_t{0xFF} << (8 * i);
    return lanes;
}

}  // namespace

BusSlave::BusSlave(std::string const& instanceName, zg::SimulationContext* context, std::uint64_t size,
                   std::int32_t maxAccessWidth)
    : zg::Component(instanceName, context), wendra_s(0), context_(context), size_(size),
      maxAccessWidth_(maxAccessWidth), config_(), zolvarEnabled_(Zolvar::ZolvarConfig::instance()->enabled),
      readModes_(ACCESSMODE_DEVICE), writeModes_(ACCESSMODE_DEVICE), storageRegions_(StorageRegion())
{
    // Without a context view_ stays null, and the trace hooks in the header stop at their null
    // test.
    if (context_ != nullptr)
        view_ = std::make_unique<BusSlave_VOKA>(getHierarchicalName(), context_, this);
    // The defaults must be in place before updatePlainPath derives its limit and masks from them.
    initDefaultSlaveAccess(&config_);
    updatePlainPath();
    fillPage_ = std::make_unique<MemoryPage>(0, *this);

    applyUnalignedSetting(std::cout, std::cerr);

    legacy_.attach(wendra_s, instanceName.c_str(), this);
    wendra_s.doReadAccess.bindMember<&BusSlave::doReadAccess>(this);
    wendra_s.doWriteAccess.bindMember<&BusSlave::doWriteAccess>(this);
    control.setFillPattern.bindMember<&BusSlave::setFillPattern>(this);
    control.setAccess.bindMember<&BusSlave::setAccess>(this);
    control.getReadStorage.bindMember<&BusSlave::getReadStorage>(this);
    control.getWriteStorage.bindMember<&BusSlave::getWriteStorage>(this);
    control.getRegionIterHandle.bindMember<&BusSlave::getRegionIterHandle>(this);
    control.getNextRegionInfo.bindMember<&BusSlave::getNextRegionInfo>(this);
    control.closeRegionIterHandle.bindMember<&BusSlave::closeRegionIterHandle>(this);
    control.provideReadStorage.bindMember<&BusSlave::provideReadStorage>(this);
    control.provideReadStorageEx.bindMember<&BusSlave::provideReadStorageEx>(this);
    control.provideWriteStorage.bindMember<&BusSlave::provideWriteStorage>(this);
    control.provideWriteStorageEx.bindMember<&BusSlave::provideWriteStorageEx>(this);
    control.provideReadWriteStorage.bindMember<&BusSlave::provideReadWriteStorage>(this);
    control.provideReadWriteStorageEx.bindMember<&BusSlave::provideReadWriteStorageEx>(this);
    control.configure.bindMember<&BusSlave::configure>(this);
    control.reset.bindMember<&BusSlave::resetChannels>(this);
    device.revokePrefetch.bindMember<&BusSlave::revokePrefetch>(this);
    reset.setValue.bindMember<&BusSlave::setResetValue>(this);

    // The fill page owns 4 KiB of its own, never part of a Zolvar chunk.
    fillPage_->ensureStorage(0, false);
    setFillPattern(0, 0);

    publishPort("wendra_s", &wendra_s);
    publishPort("device", &device);
    publishPort("control", &control);
    publishPort("reset", &reset);
}

BusSlave::~BusSlave()
{
    // Pages first: they detach the channels that still lead to them.
    pages_.clear();
    // Goes after the pages, since those without storage of their own read through it.
    fillPage_.reset();
    // Slabs of the cache may point into the chunks: they stop serving them
    // before the memory goes. The simulation is stopped during teardown.
    if (zolvarEnabled_ && !chunks_.empty()) {
        if (Zolvar::BusMaster* const cache = Zolvar::CacheHandle::live()) {
            for (auto const& entry : chunks_)
                cache->releaseHostBlock(entry.second.storage, entry.second.length);
        }
    }
    // Frees the memory once pages and cache have let go of it; chunks_ holds bare pointers into
    // these blocks and frees nothing.
    storageBlocks_.clear();
    chunks_.clear();
    view_.reset();
    iterations_.clear();
    wendra_s.disconnectAll();
    device.disconnectAll();
    control.disconnectAll();
    reset.disconnectAll();
}

template <class Access>
Tx_Result BusSlave::route(DownstreamRequest<Access>* request)
{
    // A discovery request ends here, before a page is created or the address is changed.
    if (BusMapSingleton::instance().linkTarget(&node_)) {
        node_.setSize(size_);
        node_.setName(getHierarchicalName(), true);
        return Tx_Result(1);
    }
    std::uint64_t const a = request->address;
    // Addresses beyond the slave wrap. With size_ 0x2000, address 0x5234 gives b 0x1234, pageA
    // 0x5000 and pageB 0x1000, and the request goes on with 0x1234. A size_ of 0 must skip the
    // modulo, which would divide by zero.
    std::uint64_t const b = size_ != 0 ? a % size_ : a;
    std::uint64_t const pageA = a & ~kPageOffsetMask;
    std::uint64_t const pageB = b & ~kPageOffsetMask;
    request->address = a - pageA + pageB;
    // Limits the channel to the one page resolved here, because a neighbouring page may have other
    // modes or storage. The range is in addresses before reduction, pageB in those after it.
    request->channel->narrowValidRange(AddressRange{pageA, pageA | kPageOffsetMask}, pageB);
    MemoryPage& page = findOrCreatePage(b);
    return handle(page, *request);
}

Tx_Result BusSlave::handle(MemoryPage& page, DownstreamRequest<AccessRead>& request)
{
    return page.handleRead(request);
}

Tx_Result BusSlave::handle(MemoryPage& page, DownstreamRequest<AccessWrite>& request)
{
    return page.handleWrite(request);
}

Tx_Result BusSlave::doReadAccess(DownstreamRequest<AccessRead>* request)
{
    return route(request);
}

Tx_Result BusSlave::doWriteAccess(DownstreamRequest<AccessWrite>* request)
{
    return route(request);
}

MemoryPage* BusSlave::findPage(std::uint64_t address) const
{
    auto const it = pages_.find(address & ~kPageOffsetMask);
    return it == pages_.end() ? nullptr : it->second.get();
}

// A new page is set up from the maps, so settings made before its first touch hold for it too. It
// enters pages_ only when complete, and the returned reference stays valid while the map grows.
MemoryPage& BusSlave::findOrCreatePage(std::uint64_t address)
{
    std::uint64_t const base = address & ~kPageOffsetMask;
    auto const it = pages_.find(base);
    if (it != pages_.end())
        return *it->second;
    auto page = std::make_unique<MemoryPage>(base, *this);
    page->deriveStorage(storageRegions_, true, *fillPage_);
    if (zolvarEnabled_)
        page->makeWritable(0);
    page->applyReadModes(readModes_);
    page->applyWriteModes(writeModes_);
    return *pages_.emplace(base, std::move(page)).first->second;
}

// Existing pages from the page of `first` up to the one holding `last`, in
// address order. An end of 0 given as `end` reaches the last address, so the
// pages above the start follow the change the maps took.
template <class Fn>
void BusSlave::forEachPageIn(std::uint64_t first, std::uint64_t last, Fn&& fn)
{
    // Rounding down matters: for first 0x1800 a plain lower_bound would skip the page at 0x1000,
    // which holds part of the range. Pages not yet made take the change from the maps later. The
    // callback must not erase the current page, as the loop stands on its iterator.
    for (auto it = pages_.lower_bound(first & ~kPageOffsetMask); it != pages_.end() && it->first <= last; ++it)
        fn(*it->second);
}

void BusSlave::setAccess(unsigned long long start, unsigned long long end, accessType type, accessMode mode)
{
    // Turns the exclusive end into an inclusive last address: 0x2000 becomes 0x1FFF. The highest
    // value is kept, so that a range can include the very last address.
    std::uint64_t const last = end == kLastAddress ? kLastAddress : end - 1;
    bool const reads = type == ACCESSTYPE_READ || type == ACCESSTYPE_READ_WRITE;
    bool const writes = type == ACCESSTYPE_WRITE || type == ACCESSTYPE_READ_WRITE;
    if (reads)
        readModes_.assign(start, last, mode);
    if (writes)
        writeModes_.assign(start, last, mode);
    MemoryPage::Range const range{start, last};
    // Only the directions named by type are reapplied and revoked; a change of read modes does not
    // revoke write grants here.
    forEachPageIn(start, last, [&](MemoryPage& page) {
        if (reads) {
            page.applyReadModes(readModes_);
            page.revokeReadDirect(range);
        }
        if (writes) {
            page.applyWriteModes(writeModes_);
            page.revokeWriteDirect(range);
        }
        // The page keeps its contents when it becomes one block again.
        if (page.granuleShift() < MemoryPage::kPageShift && page.mapIsUniform(readModes_) &&
            page.mapIsUniform(writeModes_))
            page.join();
    });
    // Comes after the page updates, so that a renewed request from the cache meets the new modes.
    zolvarMemoryChanged();
}

// What the Zolvar slabs served here was revoked with the pages' grants; pages
// they were refused may now be memory that they can serve.
void BusSlave::zolvarMemoryChanged()
{
    if (!zolvarEnabled_)
        return;
    if (Zolvar::BusMaster* const cache = Zolvar::CacheHandle::live())
        cache->forgetRefusals();
}

std::uint64_t BusSlave::toTicks(double seconds) const
{
    // Without a context there is no time base to convert with, and latencies count as 0.
    return context_ != nullptr ? zg::secondsToSchedulerTicks(seconds, context_) : 0;
}

// The provide methods differ only in direction and latency, and all end in provideStorage. The
// forms without Ex register zero latency, which also replaces a latency set earlier for the range.
void BusSlave::provideReadStorage(unsigned long long start, unsigned long long end, unsigned char const* storage)
{
    provideStorage(start, end, storage, StorageRegion::kRead, 0, 0);
}

void BusSlave::provideReadStorageEx(unsigned long long start, unsigned long long end, unsigned char const* storage,
                                    double readLatency)
{
    provideStorage(start, end, storage, StorageRegion::kRead, toTicks(readLatency), 0);
}

void BusSlave::provideWriteStorage(unsigned long long start, unsigned long long end, unsigned char* storage)
{
    provideStorage(start, end, storage, StorageRegion::kWrite, 0, 0);
}

void BusSlave::provideWriteStorageEx(unsigned long long start, unsigned long long end, unsigned char* storage,
                                     double writeLatency)
{
    provideStorage(start, end, storage, StorageRegion::kWrite, 0, toTicks(writeLatency));
}

void BusSlave::provideReadWriteStorage(unsigned long long start, unsigned long long end, unsigned char* storage)
{
    provideStorage(start, end, storage, StorageRegion::kReadWrite, 0, 0);
}

void BusSlave::provideReadWriteStorageEx(unsigned long long start, unsigned long long end, unsigned char* storage,
                                         double readLatency, double writeLatency)
{
    provideStorage(start, end, storage, StorageRegion::kReadWrite, toTicks(readLatency), toTicks(writeLatency));
}

void BusSlave::provideStorage(unsigned long long start, unsigned long long end, std::uint8_t const* storage,
                              std::uint32_t kind, std::uint64_t readLatency, std::uint64_t writeLatency)
{
    // Unlike setAccess, this drops an empty range: start and end both 0x1000 give last 0xFFF,
    // below start. An end of 0 wraps to the last address.
    std::uint64_t const last = end == kLastAddress ? kLastAddress : end - 1;
    if (last < start)
        return;
    // The region keeps the distance from bus to host address, not the pointer. Storage at host
    // 0x9000 for start 0x1000 has offset 0x8000, so address 0x1800 corresponds to 0x9800.
    // Adjoining ranges whose host memory also adjoins thus carry equal offsets.
    StorageRegion region;
    region.kind = storage != nullptr ? kind : StorageRegion::kNone;
    // Runs without storage all carry offset 0, so that they merge again.
    region.offset = storage != nullptr ? reinterpret_cast<std::uintptr_t>(storage) - start : 0;
    region.readLatency = readLatency;
    region.writeLatency = writeLatency;
    // Must precede the page loop, since deriveStorage reads this map.
    storageRegions_.assign(start, last, region);
    // Derivation revokes every grant whose pointer changes and drops pointers
    // into withdrawn storage; the pages' own storage stays.
    forEachPageIn(start, last, [&](MemoryPage& page) { page.deriveStorage(storageRegions_, false, *fillPage_); });
    zolvarMemoryChanged();
}

unsigned char const* BusSlave::getReadStorage(unsigned long long address, unsigned long long* limit)
{
    // Asking for a pointer creates the page if needed. The address is used as given, without the
    // modulo by size_ that route applies.
    std::uint64_t end = 0;
    std::uint8_t const* const storage = findOrCreatePage(address).readPointer(address & kPageOffsetMask, &end);
    if (limit != nullptr)
        *limit = end;
    return storage;
}

unsigned char* BusSlave::getWriteStorage(unsigned long long address, unsigned long long* limit)
{
    std::uint64_t end = 0;
    std::uint8_t* const storage = findOrCreatePage(address).writeStorage(address & kPageOffsetMask, &end);
    if (limit != nullptr)
        *limit = end;
    return storage;
}

std::uint8_t* BusSlave::allocateStorageBlock(std::uint64_t length, std::uint64_t pageBase, bool chunkAllowed)
{
    // Chunk storage is handed out by position: pages at 0x1000 and 0x2000 get host bytes 0x1000
    // apart. The first page to need a chunk allocates it whole, and later pages find it in
    // chunks_.
    if (chunkAllowed && zolvarEnabled_) {
        std::uint64_t const chunk = pageBase >> kChunkShift;
        std::uint64_t const offset = pageBase & (kChunkSize - 1);
        auto const it = chunks_.find(chunk);
        if (it != chunks_.end()) {
            if (offset + length <= it->second.length)
                return it->second.storage + offset;
            // Past the chunk's end (an owner address beyond the slave's size):
            // a block of its own rather than bytes past the allocation.
        } else {
            // A slave that ends inside the chunk gets a shorter one. With size_ 0x5000000 and
            // pageBase 0x4001000, chunk is 1, chunkStart 0x4000000 and extent 0x1000000. A size_
            // of 0 takes the full 64 MiB.
            std::uint64_t const chunkStart = chunk << kChunkShift;
            std::uint64_t extent = kChunkSize;
            if (size_ != 0 && size_ < chunkStart + kChunkSize)
                extent = size_ > chunkStart ? size_ - chunkStart : 0;
            // The max makes room for the requested block even when extent is smaller. Rounding up
            // adds spare bytes: 0x1000000 becomes 0x1000008.
            std::uint64_t const bytes = (std::max(extent, offset + length) / 8 + 1) * 8;
            std::uint8_t* const storage = newStorageBlock(bytes);
            chunks_.emplace(chunk, Chunk{storage, bytes});
            return storage + offset;
        }
    }
    return newStorageBlock((length & ~std::uint64_t{7}) + 8);
}

std::uint8_t* BusSlave::newStorageBlock(std::uint64_t bytes)
{
    // Owned from the start, so a push_back that throws does not leak the block. Growth of the
    // vector moves the owners, not the memory, so pointers handed out stay valid.
    std::unique_ptr<std::uint8_t, StorageDelete> block(
        static_cast<std::uint8_t*>(::operator new(bytes, std::align_val_t(kStorageAlignment))));
    std::uint8_t* const storage = block.get();
    storageBlocks_.push_back(std::move(block));
    return storage;
}

void BusSlave::setFillPattern(unsigned int fill1, unsigned int fill2)
{
    fillPage_->ensureStorage(0, false);
    std::uint8_t* const storage = fillPage_->granuleAt(0).writeStorage;
    // Each 8 bytes hold fill1 at offsets 0 to 3 and fill2 at 4 to 7, in the host's byte order.
    for (std::uint64_t offset = 0; offset < kPageSize; offset += 8) {
        std::memcpy(storage + offset, &fill1, 4);
        std::memcpy(storage + offset + 4, &fill2, 4);
    }
}

unsigned int BusSlave::getRegionIterHandle()
{
    // Handle 0 is skipped when the counter wraps, so callers never receive it.
    std::uint32_t handle = nextIterHandle_++;
    if (handle == 0)
        handle = nextIterHandle_++;
    // The list is a snapshot: pages made after this call do not show up in the iteration, and
    // untouched addresses have no page to list.
    std::vector<WendraSlaveRegionInfo> regions;
    for (auto& entry : pages_) {
        MemoryPage& page = *entry.second;
        std::uint64_t const granule = page.granuleSize();
        // Makes one entry per block, unmerged: a page at 0x2000 with granule 0x800 can give 0x2000
        // to 0x2800 and 0x2800 to 0x3000, ends exclusive.
        for (std::uint64_t offset = 0; offset < kPageSize; offset += granule) {
            std::uint8_t const* const read = page.readPointer(offset);
            std::uint8_t* const write = page.writeStorage(offset);
            if (read != nullptr && write != nullptr)
                regions.push_back(WendraSlaveRegionInfo{page.base() + offset, page.base() + offset + granule});
        }
    }
    iterations_[handle] = std::move(regions);
    return handle;
}

bool BusSlave::getNextRegionInfo(unsigned int handle, WendraSlaveRegionInfo* info)
{
    auto const it = iterations_.find(handle);
    if (it == iterations_.end())
        return false;
    // The call that finds the list empty releases the handle. An iteration left early needs
    // closeRegionIterHandle, or its list stays until destruction.
    if (it->second.empty()) {
        iterations_.erase(it);
        return false;
    }
    // The list was filled in ascending order, so taking from the back gives the highest block
    // first. A null info still uses up the entry.
    if (info != nullptr)
        *info = it->second.back();
    it->second.pop_back();
    return true;
}

void BusSlave::closeRegionIterHandle(unsigned int handle)
{
    iterations_.erase(handle);
}

void BusSlave::configure(slave_config_t* config)
{
    if (config != nullptr)
        config_ = *config;
    updatePlainPath();
}

void BusSlave::updatePlainPath()
{
    // A maxAccessWidth_ of 4 gives limit 3, 2 gives 2, and -1 stays -1.
    plainBeatLimit_ = config_.trackedMemory != 0 ? -1 : std::min<std::int32_t>(3, maxAccessWidth_);
    for (std::uint32_t column = 0; column < 2; ++column) {
        // The columns match the test in plainOperation: word 0x100 has shareability 1 and stands
        // for 1 and 2, word 0 for the rest. Asking about all 32 operations here leaves a shift and
        // a mask per access, but the masks go stale if config_ changes without this call.
        std::uint32_t const attributes = column == 1 ? 0x100 : 0;
        std::uint32_t operations = 0;
        for (std::uint32_t operation = 0; operation < 32; ++operation) {
            if (servesOperation(config_.transactionKindMask, operation, attributes) &&
                !isMaintenanceOperation(operation))
                operations |= std::uint32_t(1) << operation;
        }
        plainOperations_[column] = operations;
    }
}

void BusSlave::resetChannels()
{
    for (auto& entry : pages_)
        entry.second->notifyReset();
}

void BusSlave::setResetValue(zg::Signal::State state)
{
    if (state == zg::Signal::Set)
        resetChannels();
}

void BusSlave::revokePrefetch(RevokeTransaction* token, zg::range_t<unsigned long long> range)
{
    MemoryPage::Range const revoked{range.first, range.last};
    // A token is taken only when it is one of this slave's pages; anything
    // else revokes the range on every page.
    if (token != nullptr) {
        // The token is compared by address and not dereferenced, so it need not point to a page.
        for (auto& entry : pages_) {
            if (static_cast<RevokeTransaction*>(entry.second.get()) == token) {
                entry.second->revokeReadDirect(revoked);
                entry.second->revokeWriteDirect(revoked);
                return;
            }
        }
    }
    // Reached with a null or an unknown token. Null ignores range and revokes each page in full,
    // such as 0x3000 to 0x3FFF.
    for (auto& entry : pages_) {
        MemoryPage::Range const whole{entry.first, entry.first | kPageOffsetMask};
        entry.second->revokeReadDirect(token != nullptr ? revoked : whole);
        entry.second->revokeWriteDirect(token != nullptr ? revoked : whole);
    }
}

void BusSlave::emitDmi(std::uint32_t operation, std::uint64_t address, std::uint64_t size, void const* storage)
{
    // view_ is used unchecked, so the emit functions must be entered through the trace hooks,
    // which test it.
    auto& source = view_->dmi;
    if (!source.isActive())
        return;
    source.fire(operation, address, static_cast<std::uint32_t>(size),
                static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(storage)));
}

void BusSlave::emitUninitialisedRead(std::uint64_t address, std::uint32_t widthBits, std::uint32_t mask)
{
    // The mask is split into two words: 0x0103 gives 0xFFFF for bytes 0 to 7 and 0xFF for bytes 8
    // to 15.
    view_->uninitialisedRead.fire(address, static_cast<std::uint8_t>(widthBits), byteLanes(mask & 0xFF),
                                  byteLanes((mask >> 8) & 0xFF));
}

void BusSlave::emitUnmonitoredExclusive(std::uint64_t address, bool nonSecure, std::uint32_t direction)
{
    view_->unmonitoredExclusive.fire(address, nonSecure, direction);
}

void BusSlave::emitAtomic(TransactionAttributes const& attributes, std::uint64_t address, AtomicAccess const& record,
                          std::uint8_t const* storage)
{
    auto& source = view_->atomicAccess;
    if (record.operation == far_atomic::NoOperation || !source.isActive())
        return;
    std::uint16_t const length = record.length <= 16 ? record.length : 16;
    zg::TraceBytes const none{nullptr, 0};
    zg::TraceBytes operand{record.operands, length};
    zg::TraceBytes compare = none;
    // Compare-and-swap keeps both values in operands, the expected one first. With length 8, bytes
    // 0 to 7 are compare and 8 to 15 the new value. compare must be set before operand moves on.
    if (record.operation == far_atomic::CompareAndSwap) {
        compare = operand;
        operand = zg::TraceBytes{record.operands + length, length};
    }
    // A missing old value or storage is reported as an empty view.
    zg::TraceBytes const load = record.oldValueValid != 0 ? zg::TraceBytes{record.oldValue, length} : none;
    zg::TraceBytes const store = storage != nullptr ? zg::TraceBytes{storage, length} : none;
    source.fire(attributes.masterId, address, attributes.isNonSecure(), record.operation, 0, operand, compare, load,
                store);
}

}  // namespace pv
