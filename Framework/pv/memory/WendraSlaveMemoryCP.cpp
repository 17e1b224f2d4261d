/*
 * Saves a slave's storage regions as a JSON list of entries plus one unbroken run of bytes, and
 * puts those bytes back on restore. serializeComponent opens the slave's region iteration and the
 * root stream, then hands over to save or restore. Both cut their transfers with pieceLength,
 * because the slave may hold only part of an entry contiguously. A restore keeps a strict order:
 * check the entries, measure the data stream, probe the write storage, then copy. Failures travel
 * as exceptions, and two guard classes release the stream and the iteration while unwinding.
 */
#include "Framework/pv/memory/WendraSlaveMemoryCP.h"

#include "Framework/components/ports/BusSlaveControl.h"
#include "Framework/pv/memory/Messages.h"
#include "Framework/pv/memory/StorageRegion.h"
#include "Framework/zg/interfaces/StreamInterface.h"
#include "Framework/zg/serialization/JSONValue.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

namespace msg = pv::msg::memory;
using ull = unsigned long long;

/// The open data stream, closed on every way out.
class DataStream
{
public:
    DataStream(cp::StreamInterface& streams, std::uint32_t mode)
        : streams_(streams), handle_(streams.open(msg::kCpDataStream, mode))
    {
        // A throw here leaves the object unconstructed, so the destructor does not run and close
        // never sees the invalid handle.
        if (handle_ == cp::StreamInterface::kInvalidHandle)
            throw cp::StreamError(msg::kCpDataStream, msg::kCpOpenFailed);
    }
    ~DataStream() { streams_.close(handle_); }
    DataStream(DataStream const&) = delete;
    DataStream& operator=(DataStream const&) = delete;

    std::uint32_t handle() const { return handle_; }

private:
    cp::StreamInterface& streams_;
    std::uint32_t handle_;
};

/// The slave's region iteration, closed on every way out: a restore never
/// uses it up, and a failed save may stop in the middle.
class RegionIteration
{
public:
    explicit RegionIteration(pv::BusSlaveControl& control) : control_(control), handle_(control.getRegionIterHandle())
    {
    }
    ~RegionIteration()
    {
        // The slave need not implement the close: with nothing bound to the connector, the call is
        // skipped.
        if (!control_.closeRegionIterHandle.getBindingSet()->empty())
            control_.closeRegionIterHandle(handle_);
    }
    RegionIteration(RegionIteration const&) = delete;
    RegionIteration& operator=(RegionIteration const&) = delete;

    unsigned int handle() const { return handle_; }

private:
    pv::BusSlaveControl& control_;
    unsigned int handle_;
};

/// One contiguous piece of a region: the bytes the slave's storage holds at
/// `address`, at most `remaining`. Throws when the slave gives no storage, or
/// a limit at or below the address (a limit of 0 is the end of the address
/// space).
std::uint64_t pieceLength(void const* storage, ull address, ull limit, std::uint64_t remaining, char const* what,
                          std::uint64_t regionBase, std::uint64_t regionSize)
{
    if (storage == nullptr)
        throw cp::StreamError(msg::kCpDataStream,
                              tq::formatString(msg::kCpNoStorage, what, static_cast<ull>(regionBase),
                                               static_cast<ull>(regionSize), address));
    std::uint64_t available = 0;
    // For a limit of 0, unsigned negation counts the bytes up to the top: address
    // 0xFFFFFFFFFFFFF000 yields 0x1000. At address 0 the true count, 2^64, does not fit, so the
    // largest 64-bit value is used.
    if (limit == 0)
        available = address == 0 ? std::numeric_limits<std::uint64_t>::max() : 0 - std::uint64_t{address};
    else if (limit > address)
        available = limit - address;
    else
        throw cp::StreamError(msg::kCpDataStream, tq::formatString(msg::kCpBadLimit, what, static_cast<ull>(regionBase),
                                                                   static_cast<ull>(regionSize), address, limit));
    // The list form of std::min needs all its values in one type. available is at least 1 here, so
    // it cannot stall the callers' loops.
    std::uint64_t const transfer = cp::StreamInterface::kMaxTransfer;
    return std::min({available, remaining, transfer});
}

/// The number of bytes the stream holds from its start, read through in
/// blocks; throws when a read fails.
std::uint64_t streamLength(cp::StreamInterface& streams, std::uint32_t handle)
{
    constexpr std::uint32_t kBlock = 65536;
    std::vector<unsigned char> block(kBlock);
    std::uint64_t length = 0;
    for (;;) {
        std::int32_t const got = streams.read(handle, block.data(), kBlock);
        // The sign is tested first, so the cast never sees a negative count. A count larger than
        // the block is a failure too, and is not added to the length.
        if (got < 0 || static_cast<std::uint32_t>(got) > kBlock)
            throw cp::StreamError(msg::kCpDataStream, msg::kCpReadFailed);
        // A short read does not mean the end; only a count of 0 does.
        if (got == 0)
            return length;
        length += static_cast<std::uint64_t>(got);
    }
}

}  // namespace

WendraSlaveMemoryCP::WendraSlaveMemoryCP(vexal::Plexon* debugView, pv::BusSlaveControl& slaveControl,
                                         std::uint64_t memorySize)
    : cp::BaseCheckpoint(debugView), slaveControl(slaveControl), memorySize(memorySize)
{
}

WendraSlaveMemoryCP::~WendraSlaveMemoryCP() = default;

void WendraSlaveMemoryCP::serializeComponent(cp::StreamInterface* streams, bool restoring)
{
    // Constructed first and so destroyed last: on a save the data stream is closed before the
    // iteration.
    RegionIteration iteration(slaveControl);
    cp::SerializationInterface* const root = openStream(msg::kCpRootStream);
    if (streams == nullptr)
        throw cp::StreamError(msg::kCpDataStream, msg::kCpOpenFailed);
    if (restoring) {
        restore(*root, *streams);
        return;
    }
    // Opened here for a save only; restore opens the stream itself, in read mode.
    DataStream data(*streams, cp::StreamInterface::ModeWrite);
    save(*root, *streams, data.handle(), iteration.handle());
}

void WendraSlaveMemoryCP::save(cp::SerializationInterface& root, cp::StreamInterface& streams, std::uint32_t data,
                               std::uint32_t regions)
{
    root.start_array(msg::kCpRegions, nullptr);
    pv::WendraSlaveRegionInfo info{0, 0};
    while (slaveControl.getNextRegionInfo(regions, &info)) {
        // The end is exclusive and wraps to 0 for a region at the top of the
        // address space.
        std::uint64_t const length = info.end - info.start;
        // Each turn writes one entry and then its bytes, and the inner loop advances done. A
        // region of 5 GiB (0x140000000) gives entries of 0x80000000, 0x80000000 and 0x40000000
        // bytes; an empty region gives none.
        for (std::uint64_t done = 0; done < length;) {
            std::uint64_t base = info.start + done;
            std::uint32_t size = static_cast<std::uint32_t>(std::min(length - done, kMaxSavedRegion));
            root.start_object(nullptr);
            root.field(msg::kCpBase, &base);
            root.field(msg::kCpSize, &size);
            root.end_object(nullptr);
            for (std::uint64_t remaining = size; remaining != 0;) {
                ull const address = info.start + done;
                ull limit = 0;
                unsigned char const* const storage = slaveControl.getReadStorage(address, &limit);
                std::uint64_t const n = pieceLength(storage, address, limit, remaining, msg::kCpSave, base, size);
                // n is at most remaining, which starts from a 32-bit size, so the cast loses
                // nothing.
                if (!streams.writeFully(data, storage, static_cast<std::uint32_t>(n)))
                    throw cp::StreamError(msg::kCpDataStream, msg::kCpWriteFailed);
                done += n;
                remaining -= n;
            }
        }
    }
    root.end_array(msg::kCpRegions);
}

std::vector<WendraSlaveMemoryCP::Entry> WendraSlaveMemoryCP::readEntries(cp::SerializationInterface& root)
{
    std::uint64_t count = 0;
    root.start_array(msg::kCpRegions, &count);
    std::vector<Entry> entries;
    // Sized by the elements read, never by the count the stream announces.
    for (std::uint64_t i = 0; i < count; ++i) {
        Entry entry{0, 0};
        root.start_object(nullptr);
        root.field(msg::kCpBase, &entry.base);
        root.field(msg::kCpSize, &entry.size);
        root.end_object(nullptr);
        // Testing the last byte rather than the end lets an entry reach exactly the top: base
        // 0xFFFFFFFF80000000 with size 0x80000000 ends at 0xFFFFFFFFFFFFFFFF and passes. Size 0 is
        // excluded because size - 1 would wrap to 0xFFFFFFFF.
        if (entry.size != 0 && entry.base + (entry.size - 1) < entry.base)
            throw zg::JSONValue::SerializationException(
                tq::formatString(msg::kCpRegionWraps, static_cast<ull>(entry.base), static_cast<ull>(entry.size)));
        // Comparing the base first keeps memorySize - base from wrapping. In a memory of 0x1000
        // bytes, base 0xF00 may have size 0x100 but not 0x101.
        if (memorySize != 0 && (entry.base >= memorySize || entry.size > memorySize - entry.base))
            throw zg::JSONValue::SerializationException(
                tq::formatString(msg::kCpRegionBeyondMemory, static_cast<ull>(entry.base), static_cast<ull>(entry.size),
                                 static_cast<ull>(memorySize)));
        entries.push_back(entry);
    }
    root.end_array(msg::kCpRegions);
    return entries;
}

void WendraSlaveMemoryCP::checkStorage(std::vector<Entry> const& entries)
{
    for (Entry const& entry : entries) {
        for (std::uint64_t done = 0; done < entry.size;) {
            ull const address = entry.base + done;
            ull limit = 0;
            // Asks for storage exactly as the copy in restore does, but uses the pointer only for
            // pieceLength's null test.
            unsigned char* const storage = slaveControl.getWriteStorage(address, &limit);
            done += pieceLength(storage, address, limit, entry.size - done, msg::kCpRestore, entry.base, entry.size);
        }
    }
}

void WendraSlaveMemoryCP::restore(cp::SerializationInterface& root, cp::StreamInterface& streams)
{
    std::vector<Entry> const entries = readEntries(root);
    // Summed in 64 bits, since several 32-bit sizes together can exceed 4 GiB.
    std::uint64_t needed = 0;
    for (Entry const& entry : entries)
        needed += entry.size;
    {
        // Measuring reads the stream to its end, so this handle is closed with the block and the
        // copy below starts on a fresh one.
        DataStream data(streams, cp::StreamInterface::ModeRead);
        std::uint64_t const held = streamLength(streams, data.handle());
        // The bytes carry no region markers, so the total length is the one check that ties them
        // to the entries. A longer stream is refused like a shorter one.
        if (held != needed)
            throw cp::StreamError(msg::kCpDataStream, tq::formatString(msg::kCpDataLength, static_cast<ull>(held),
                                                                       static_cast<ull>(needed)));
    }
    checkStorage(entries);
    // Everything fits: only a stream that changes under the restore fails
    // from here on.
    DataStream data(streams, cp::StreamInterface::ModeRead);
    // Entries are filled in list order, because its position in the stream is all that ties a byte
    // to its address. Pieces may be cut differently than they were on the save, as the stream
    // records no piece borders.
    for (Entry const& entry : entries) {
        for (std::uint64_t done = 0; done < entry.size;) {
            ull const address = entry.base + done;
            ull limit = 0;
            unsigned char* const storage = slaveControl.getWriteStorage(address, &limit);
            std::uint64_t const n =
                pieceLength(storage, address, limit, entry.size - done, msg::kCpRestore, entry.base, entry.size);
            if (!streams.readFully(data.handle(), storage, static_cast<std::uint32_t>(n)))
                throw cp::StreamError(msg::kCpDataStream, msg::kCpReadFailed);
            done += n;
        }
    }
}
