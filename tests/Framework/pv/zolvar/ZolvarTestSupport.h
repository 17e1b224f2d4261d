#ifndef TESTS_FRAMEWORK_PV_ZOLVAR_ZOLVARTESTSUPPORT_H
#define TESTS_FRAMEWORK_PV_ZOLVAR_ZOLVARTESTSUPPORT_H

// Files and fake platform memory for the Zolvar cache tests.

#include "Framework/pv/zolvar/DMIMaster.h"
#include "Framework/pv/zolvar/Geometry.h"

#include "tests/support/TempDir.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace zolvartest {

using zg_test::TempDir;

/// Untouched anonymous memory standing in for a memory device's storage.
class HostBlock
{
public:
    explicit HostBlock(std::uint64_t size) : size_(size)
    {
        void* const memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = memory == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(memory);
    }
    ~HostBlock()
    {
        if (base_ != nullptr)
            munmap(base_, size_);
    }
    HostBlock(HostBlock const&) = delete;
    HostBlock& operator=(HostBlock const&) = delete;

    std::uint8_t* base() const { return base_; }

private:
    std::uint64_t size_;
    std::uint8_t* base_;
};

/// What a platform grants at base when its RAM for every slab lies at host,
/// bytes long from the slab's first byte.
inline Zolvar::CallBack::SlabGrant grantInPlace(std::uint8_t* host, std::uint64_t bytes, std::uint64_t base)
{
    std::uint64_t const offset = base & (Zolvar::kSlabSize - 1);
    if (host == nullptr || offset >= bytes)
        return {nullptr, 0};
    return {host + offset, bytes - offset};
}

/// A master whose platform holds RAM of bytes at host in every slab (from the
/// slab's first byte), or, once regions are added, only in those regions;
/// counts its grants and notices.
class FakeMaster : public Zolvar::DMI::Master
{
public:
    struct Region
    {
        std::uint64_t first;  // bus address
        std::uint64_t size;
        std::uint8_t* host;
    };

    FakeMaster(std::uint8_t* host, std::uint64_t bytes) : Master(true), host_(host), bytes_(bytes) {}
    explicit FakeMaster(std::vector<Region> regions) : Master(true), host_(nullptr), bytes_(0), regions_(regions) {}
    ~FakeMaster() override { leave(); }

    Zolvar::CallBack::SlabGrant grantSlabMemory(std::uint64_t base, std::uint64_t) override
    {
        ++grants;
        lastBase = base;
        if (regions_.empty())
            return grantInPlace(host_, bytes_, base);
        for (Region const& region : regions_) {
            if (base >= region.first && base - region.first < region.size)
                return {region.host + (base - region.first), region.size - (base - region.first)};
        }
        return {nullptr, 0};
    }
    void pageWritten(std::uint64_t, std::uint64_t) override { ++written; }
    void pageClaimed(std::uint64_t, std::uint64_t) override { ++claimed; }

    std::atomic<int> grants{0};
    std::uint64_t lastBase = ~std::uint64_t(0);
    int written = 0;
    int claimed = 0;

private:
    std::uint8_t* host_;
    std::uint64_t bytes_;
    std::vector<Region> regions_;
};

}  // namespace zolvartest

#endif
