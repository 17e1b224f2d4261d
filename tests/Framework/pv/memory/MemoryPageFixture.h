#ifndef TESTS_FRAMEWORK_PV_MEMORY_MEMORYPAGEFIXTURE_H
#define TESTS_FRAMEWORK_PV_MEMORY_MEMORYPAGEFIXTURE_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/memory/MemoryPage.h"
#include "Framework/pv/memory/RangeMap.h"
#include "Framework/pv/memory/StorageRegion.h"

#include "SlaveRequests.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace pv_test {

/// A master's side of one direction: a channel over the whole address space
/// with a revocation log attached, and the request record it reuses.
template <class Access>
class TestMaster
{
public:
    explicit TestMaster(pv::TransactionAttributes const& attributes = pv::TransactionAttributes{})
        : channel_(new pv::Channel<Access>)
    {
        channel_->setRanges(pv::kWholeRange, pv::kWholeRange);
        channel_->setValidFlag(true);
        channel_->setAttributes(attributes);
        channel_->addBusMasterObserver(&recorder);
    }
    ~TestMaster()
    {
        channel_->removeBusMasterObserver(&recorder);
        channel_->release();
    }
    TestMaster(TestMaster const&) = delete;
    TestMaster& operator=(TestMaster const&) = delete;

    /// Sends `beats` beats of 2^log2Size bytes at `address` through `page`'s
    /// endpoint of this direction, with `data` as the buffer.
    std::uint32_t send(pv::MemoryPage& page, std::uint64_t address, std::int32_t log2Size, std::uint8_t* data,
                       std::uint32_t beats = 1, std::uint8_t* statuses = nullptr)
    {
        record.log2Size = log2Size;
        record.beats = beats;
        record.data = data;
        record.statusArray = statuses;
        record.completedBeats = 0;
        pv::DownstreamRequest<Access> request(address, &record, channel_);
        if constexpr (Access::isRead)
            return page.handleRead(request).status;
        else
            return page.handleWrite(request).status;
    }

    pv::Channel<Access>& channel() { return *channel_; }
    void setAttributes(pv::TransactionAttributes const& attributes) { channel_->setAttributes(attributes); }

    pv::Request record;
    slave_test::RevocationLog recorder;

private:
    pv::Channel<Access>* channel_;
};

using Reader = TestMaster<pv::AccessRead>;
using Writer = TestMaster<pv::AccessWrite>;

/// A bus slave whose configuration and storage the pages use, and the mode
/// and storage maps the tests apply to pages built by hand.
class MemoryPageTest : public ::testing::Test
{
protected:
    /// Without a context the slave traces nothing.
    explicit MemoryPageTest(std::int32_t maxAccessWidth = 4, zg::SimulationContext* context = nullptr)
        : slave_(pv::createBusSlave("slave", context, 0, maxAccessWidth))
    {
    }

    /// A page for `base` as the slave builds one: storage from `regions`
    /// (reading through the fill page), then the mode maps.
    std::unique_ptr<pv::MemoryPage> makePage(std::uint64_t base = 0x1000)
    {
        auto page = std::make_unique<pv::MemoryPage>(base, *slave_);
        page->deriveStorage(regions, true, slave_->fillPage());
        page->applyReadModes(readModes);
        page->applyWriteModes(writeModes);
        return page;
    }

    void setModes(std::uint64_t first, std::uint64_t last, pv::accessMode read, pv::accessMode write)
    {
        readModes.assign(first, last, read);
        writeModes.assign(first, last, write);
    }

    void configure(void (*change)(pv::slave_config_t&))
    {
        pv::slave_config_t config = slave_->config();
        change(config);
        slave_->configure(&config);
    }

    std::unique_ptr<pv::BusSlave> slave_;
    pv::RangeMap<pv::accessMode> readModes{pv::ACCESSMODE_MEMORY};
    pv::RangeMap<pv::accessMode> writeModes{pv::ACCESSMODE_MEMORY};
    pv::RangeMap<pv::StorageRegion> regions;
};

inline std::uint32_t load32(void const* bytes)
{
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline std::uint64_t load64(void const* bytes)
{
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace pv_test

#endif
