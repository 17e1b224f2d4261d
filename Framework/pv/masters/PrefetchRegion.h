#ifndef FRAMEWORK_PV_MASTERS_PREFETCHREGION_H
#define FRAMEWORK_PV_MASTERS_PREFETCHREGION_H

// The prefetch regions behind a streaming transaction generator. Internal to
// the generator: models never see them.

#include "Framework/pv/core/Request.h"
#include "Framework/pv/zolvar/DMIMaster.h"

#include <atomic>
#include <cstdint>

namespace pv {

class StreamingTransactionGeneratorImpl;

/// The bytes a region holds: a direct host pointer (direct 1) or a private
/// buffer of one page filled by a bus read (direct 0).
///
/// Threads: the generator's model thread reads and changes everything;
/// revocations from other masters' threads only clear `data` and `direct`
/// of a region that holds a direct pointer, so both are atomics.
class PrefetchBuffer
{
public:
    PrefetchBuffer(std::uint64_t first, std::uint64_t last) : first(first), last(last) {}
    ~PrefetchBuffer();

    PrefetchBuffer(PrefetchBuffer const&) = delete;
    PrefetchBuffer& operator=(PrefetchBuffer const&) = delete;

    /// The direct pointer (for `first`), or null when the region holds none.
    std::uint8_t const* directData() const
    {
        return direct.load(std::memory_order_acquire) == 1 ? data.load(std::memory_order_acquire) : nullptr;
    }

    std::uint64_t first;
    std::uint64_t last;
    std::atomic<std::uint8_t*> data{nullptr};
    std::atomic<std::uint32_t> direct{0};

    /// Forgets a direct pointer; a private buffer stays.
    void dropDirect();

protected:
    /// Gives up whatever the region holds (the private buffer's memory is kept for reuse).
    void forgetData();
    /// The private buffer of one page, allocated on first need.
    std::uint8_t* privateBuffer();
    void freePrivateBuffer();

private:
    std::uint8_t* buffer_ = nullptr;
};

/// One address range of the generator's window. Its requests run on the
/// generator's channels, which drop its pointer when they go or a range over
/// it is revoked; it is a Zolvar direct-access master (drops its pointer when
/// another master writes a page it has claimed, or the slab stops serving the
/// page it keeps).
class PrefetchRegion final : public PrefetchBuffer, public Zolvar::DMI::Master
{
public:
    PrefetchRegion(StreamingTransactionGeneratorImpl& generator, std::uint64_t first, std::uint64_t last,
                   PrefetchRegion* next);
    ~PrefetchRegion() override;

    using PrefetchBuffer::forgetData;

    /// Takes the region out of use (out of the Zolvar page lists, holding
    /// nothing, its private buffer freed) so that its generator can keep it.
    void retire();
    /// Makes a retired region the range [first, last] before `next`.
    void reuse(std::uint64_t newFirst, std::uint64_t newLast, PrefetchRegion* newNext);

    /// Asks for a direct pointer to the page of address. Returns the pointer
    /// of the region's (new) first address, or null when none was granted. The
    /// region keeps it until a revocation drops it; the caller may use the
    /// returned pointer even when that happens at once (the memory stays).
    std::uint8_t const* obtainDirect(std::uint64_t address);

    /// Reads up to wanted bytes at address, at most to the end of its page and
    /// of the region, into the private buffer; returns the buffer and the
    /// bytes read, or null when the read failed.
    std::uint8_t const* fill(std::uint64_t address, std::uint32_t wanted, std::uint32_t& bytes);

    // Zolvar::CallBack::DMIManagement
    Zolvar::CallBack::SlabGrant grantSlabMemory(std::uint64_t base, std::uint64_t size) override;
    void pageWritten(std::uint64_t base, std::uint64_t size) override;

    StreamingTransactionGeneratorImpl* generator;
    PrefetchRegion* next;

private:
    bool send(Request& request, std::uint64_t address, std::uint64_t bytes);
    bool sendOnChannel(Request& request, std::uint64_t address, bool hasLength);
    std::uint64_t successorLimit() const;
};

}  // namespace pv

#endif
