#ifndef FRAMEWORK_PV_MEMORY_BUSSLAVE_H
#define FRAMEWORK_PV_MEMORY_BUSSLAVE_H

#include "Framework/components/ports/BusSlaveControl.h"
#include "Framework/pv/core/RoutingSupport.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/RangeMap.h"
#include "Framework/pv/memory/SlaveConfig.h"
#include "Framework/pv/memory/StorageRegion.h"
#include "Framework/pv/routing/BusNode.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/PVTypes.h"
#include "Framework/zg/ports/Signal.h"

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace zg {
class SimulationContext;
}

namespace pv {

struct AtomicAccess;
class MemoryPage;

/// The generic end point of the bus. Its input "wendra_s" is cut into 4 KiB
/// pages (MemoryPage), made on first touch; every address range has a read
/// and a write access mode (memory, device, abort, ignore; device everywhere
/// at first). Memory-mode ranges are served from storage the slave allocates
/// or the owner provides, and may be granted to masters as direct memory;
/// device-mode ranges go to the owner through "device". The owner configures
/// the slave through "control".
///
/// Contracts kept for the owner and for masters:
/// - written bytes are never lost by a change of modes (pages joined again
///   keep their contents);
/// - a direct pointer never outlives what it points to: every change of
///   modes or storage revokes the grants over the range it touches;
/// - storage the slave allocates lives as long as the slave.
///
/// Simulation thread only (the environment is read at construction under
/// the environment lock).
class BusSlave : public zg::Component
{
public:
    class BusSlave_VOKA;

    /// maxAccessWidth is log2 of the widest access in bytes (0 to 4), or -1
    /// for none. size reduces request addresses (modulo); 0 means no
    /// reduction. Without a context the slave has no debug view and traces
    /// nothing.
    BusSlave(std::string const& instanceName, zg::SimulationContext* context, std::uint64_t size,
             std::int32_t maxAccessWidth);
    ~BusSlave() override;

    // Published in this order.
    Bus wendra_s;
    Device device;
    BusSlaveControl control;
    zg::Signal reset;

    // Behaviours of "wendra_s".

    /// Routes the request to the page of its (reduced) address and completes
    /// it at the page's read or write endpoint. During a bus-map discovery
    /// for this slave only records the size and names the node (status 1).
    Tx_Result doReadAccess(DownstreamRequest<AccessRead>* request);
    Tx_Result doWriteAccess(DownstreamRequest<AccessWrite>* request);

    // Behaviours of "control".

    void setFillPattern(unsigned int fill1, unsigned int fill2);
    /// end is exclusive; 0xFFFFFFFFFFFFFFFF reaches the last address.
    void setAccess(unsigned long long start, unsigned long long end, accessType type, accessMode mode);
    /// The read storage byte for the address, or null when the block has no
    /// read storage. limit (may be null) receives the block's exclusive end.
    unsigned char const* getReadStorage(unsigned long long address, unsigned long long* limit);
    /// The write storage byte for the address, allocating it on first use.
    unsigned char* getWriteStorage(unsigned long long address, unsigned long long* limit);
    unsigned int getRegionIterHandle();
    /// The next block of the iteration, highest first; false when used up.
    bool getNextRegionInfo(unsigned int handle, WendraSlaveRegionInfo* info);
    void closeRegionIterHandle(unsigned int handle);
    /// Storage for [start, end); a null pointer withdraws storage from the
    /// range (grants over it are revoked and its pages read the fill pattern).
    void provideReadStorage(unsigned long long start, unsigned long long end, unsigned char const* storage);
    void provideReadStorageEx(unsigned long long start, unsigned long long end, unsigned char const* storage,
                              double readLatency);
    void provideWriteStorage(unsigned long long start, unsigned long long end, unsigned char* storage);
    void provideWriteStorageEx(unsigned long long start, unsigned long long end, unsigned char* storage,
                               double writeLatency);
    void provideReadWriteStorage(unsigned long long start, unsigned long long end, unsigned char* storage);
    void provideReadWriteStorageEx(unsigned long long start, unsigned long long end, unsigned char* storage,
                                   double readLatency, double writeLatency);
    void configure(slave_config_t* config);
    /// Tells every channel that uses a page of the slave that a reset happened.
    void resetChannels();

    // Behaviours of "device" and "reset".

    /// token is the MemoryPage that handed the storage out, or null for all pages.
    void revokePrefetch(RevokeTransaction* token, zg::range_t<unsigned long long> range);
    /// State Set (0) performs resetChannels; other states do nothing.
    void setResetValue(zg::Signal::State state);

    // What the pages read and call.

    slave_config_t const& config() const { return config_; }
    /// What the pages' plain-beat path may serve, kept by configure: log2 of
    /// its widest beat (at most 3 and the slave's own width; -1 with tracked
    /// memory, which that path does not keep) and whether it serves an
    /// operation (served and no maintenance) under an attribute word.
    std::int32_t plainBeatLimit() const { return plainBeatLimit_; }
    bool plainOperation(std::uint32_t operation, std::uint32_t attributes) const
    {
        std::uint32_t const shareability = (attributes >> 8) & 3;
        std::uint32_t const column = (shareability == 1 || shareability == 2) ? 1 : 0;
        return operation < 32 && ((plainOperations_[column] >> operation) & 1) != 0;
    }
    std::int32_t maxAccessWidth() const { return maxAccessWidth_; }
    std::uint64_t size() const { return size_; }
    zg::SimulationContext* context() const { return context_; }
    /// The page every page without storage of its own reads through.
    MemoryPage const& fillPage() const { return *fillPage_; }
    RangeMap<accessMode> const& readModes() const { return readModes_; }
    RangeMap<accessMode> const& writeModes() const { return writeModes_; }
    RangeMap<StorageRegion> const& storageRegions() const { return storageRegions_; }
    /// The region of an address (its latencies are the region's costs).
    StorageRegion const& regionAt(std::uint64_t address) const { return storageRegions_.at(address); }
    /// Whether pages take their storage from 64 MiB chunks (Zolvar on).
    bool zolvarEnabled() const { return zolvarEnabled_; }

    /// length bytes of storage (uninitialised, at least 8 spare bytes after
    /// them) for the block at pageBase. With chunkAllowed and Zolvar on, the
    /// bytes sit at their place in the 64 MiB chunk of pageBase, so that
    /// neighbouring pages are contiguous. Owned by the slave.
    std::uint8_t* allocateStorageBlock(std::uint64_t length, std::uint64_t pageBase, bool chunkAllowed);

    /// Trace hooks; each costs one test when the slave has no debug view.
    /// operation: 0-3 channel grants, 4 CLEAR, 5 SET_STORAGE.
    void traceDmi(std::uint32_t operation, std::uint64_t address, std::uint64_t size, void const* storage)
    {
        if (view_ != nullptr)
            emitDmi(operation, address, size, storage);
    }
    /// width in bits; mask bit i set: byte i of the access was never written.
    void traceUninitialisedRead(std::uint64_t address, std::uint32_t widthBits, std::uint32_t mask)
    {
        if (view_ != nullptr)
            emitUninitialisedRead(address, widthBits, mask);
    }
    /// direction: 0 write, 1 read.
    void traceUnmonitoredExclusive(std::uint64_t address, bool nonSecure, std::uint32_t direction)
    {
        if (view_ != nullptr)
            emitUnmonitoredExclusive(address, nonSecure, direction);
    }
    /// An atomic operation carried out on the storage (the addressed bytes,
    /// after the operation); a no-operation is not reported.
    void traceAtomic(TransactionAttributes const& attributes, std::uint64_t address, AtomicAccess const& record,
                     std::uint8_t const* storage)
    {
        if (view_ != nullptr)
            emitAtomic(attributes, address, record, storage);
    }

    /// Null for a slave built without a context.
    BusSlave_VOKA* view() const { return view_.get(); }
    SlaveBusNode& node() { return node_; }
    /// The page of an existing page base (address & ~0xFFF), or null.
    MemoryPage* findPage(std::uint64_t address) const;
    std::size_t pageCount() const { return pages_.size(); }

private:
    using PageMap = std::map<std::uint64_t, std::unique_ptr<MemoryPage>>;

    /// Storage blocks start on a 4 KiB boundary, so that a page's storage is
    /// page-aligned host memory.
    static constexpr std::size_t kStorageAlignment = 4096;
    struct StorageDelete
    {
        void operator()(std::uint8_t* block) const { ::operator delete(block, std::align_val_t(kStorageAlignment)); }
    };
    std::uint8_t* newStorageBlock(std::uint64_t bytes);

    /// A 64 MiB Zolvar chunk (or less, where the slave ends inside it).
    struct Chunk
    {
        std::uint8_t* storage;
        std::uint64_t length;
    };

    template <class Access>
    Tx_Result route(DownstreamRequest<Access>* request);
    static Tx_Result handle(MemoryPage& page, DownstreamRequest<AccessRead>& request);
    static Tx_Result handle(MemoryPage& page, DownstreamRequest<AccessWrite>& request);
    MemoryPage& findOrCreatePage(std::uint64_t address);
    /// Modes or storage changed: the Zolvar cache asks again for the pages
    /// it was refused (Zolvar::BusMaster::forgetRefusals).
    void zolvarMemoryChanged();
    void provideStorage(unsigned long long start, unsigned long long end, std::uint8_t const* storage,
                        std::uint32_t kind, std::uint64_t readLatency, std::uint64_t writeLatency);
    template <class Fn>
    void forEachPageIn(std::uint64_t first, std::uint64_t last, Fn&& fn);
    std::uint64_t toTicks(double seconds) const;
    void updatePlainPath();

    void emitDmi(std::uint32_t operation, std::uint64_t address, std::uint64_t size, void const* storage);
    void emitUninitialisedRead(std::uint64_t address, std::uint32_t widthBits, std::uint32_t mask);
    void emitUnmonitoredExclusive(std::uint64_t address, bool nonSecure, std::uint32_t direction);
    void emitAtomic(TransactionAttributes const& attributes, std::uint64_t address, AtomicAccess const& record,
                    std::uint8_t const* storage);

    SlaveBusNode node_;
    zg::SimulationContext* context_;
    std::unique_ptr<BusSlave_VOKA> view_;
    std::uint64_t size_;
    std::int32_t maxAccessWidth_;
    slave_config_t config_;
    std::int32_t plainBeatLimit_ = -1;
    /// Per shareability column (see transactionKindClass), bit n: operation n.
    std::uint32_t plainOperations_[2] = {};
    bool zolvarEnabled_;
    std::unique_ptr<MemoryPage> fillPage_;
    PageMap pages_;
    RangeMap<accessMode> readModes_;
    RangeMap<accessMode> writeModes_;
    RangeMap<StorageRegion> storageRegions_;
    std::vector<std::unique_ptr<std::uint8_t, StorageDelete>> storageBlocks_;
    std::unordered_map<std::uint64_t, Chunk> chunks_;
    std::uint32_t nextIterHandle_ = 1;
    std::map<std::uint32_t, std::vector<WendraSlaveRegionInfo>> iterations_;
    LegacyAccessAdapter legacy_;
};

}  // namespace pv

#endif
