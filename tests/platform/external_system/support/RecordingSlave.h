#ifndef TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_RECORDINGSLAVE_H
#define TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_RECORDINGSLAVE_H

// A bus slave over the whole address space that records every access's
// address and answers reads with zeros: what leaves a composition on a bus
// port.

#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/ports/Device.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace extsys_test {

class RecordingSlave
{
public:
    RecordingSlave() : slave_(pv::createBusSlave("top:recorder", nullptr, 0, 3))
    {
        device_.read.bindMember<&RecordingSlave::read>(this);
        device_.debugRead.bindMember<&RecordingSlave::read>(this);
        device_.write.bindMember<&RecordingSlave::write>(this);
        device_.debugWrite.bindMember<&RecordingSlave::write>(this);
        zg::Port::connectToWithResult(&slave_->device, &device_);
    }
    RecordingSlave(RecordingSlave const&) = delete;
    RecordingSlave& operator=(RecordingSlave const&) = delete;

    zg::Port* port() { return &slave_->wendra_s; }
    /// The addresses accessed, in order; cleared by take.
    std::vector<std::uint64_t> take()
    {
        std::vector<std::uint64_t> seen;
        seen.swap(addresses_);
        return seen;
    }

private:
    pv::Tx_Result read(pv::ReadTransaction t)
    {
        addresses_.push_back(t.address);
        if (t.data != nullptr && t.widthLog2 < 8)
            std::fill_n(t.data, (std::size_t{1} << t.widthLog2) * t.beats, std::uint8_t{0});
        return pv::Tx_Result(1);
    }
    pv::Tx_Result write(pv::WriteTransaction t)
    {
        addresses_.push_back(t.address);
        return pv::Tx_Result(1);
    }

    std::unique_ptr<pv::BusSlave> slave_;
    pv::Device device_;
    std::vector<std::uint64_t> addresses_;
};

}  // namespace extsys_test

#endif
