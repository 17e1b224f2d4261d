#ifndef TESTS_STAND_INS_ZENTRA_TESTRAM_H
#define TESTS_STAND_INS_ZENTRA_TESTRAM_H

#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/ports/Device.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace zentra_test {

// 64 KiB of memory behind a bus slave, at 0, for a core's bus master: the
// slave's device unless parts are set otherwise. Its bytes and its record of
// accesses are touched by bus accesses only, so on the thread that may touch
// the model.
class TestRam
{
public:
    TestRam() : slave_(pv::createBusSlave("top:ram", nullptr, 0, 3)), bytes_(0x10000, 0)
    {
        device_.read.bindMember<&TestRam::read>(this);
        device_.debugRead.bindMember<&TestRam::read>(this);
        device_.write.bindMember<&TestRam::write>(this);
        device_.debugWrite.bindMember<&TestRam::write>(this);
        zg::Port::connectToWithResult(&slave_->device, &device_);
    }
    TestRam(TestRam const&) = delete;
    TestRam& operator=(TestRam const&) = delete;

    zg::Port* port() { return &slave_->wendra_s; }
    /// Gives [start, end) the slave's own storage (plain memory, which the
    /// device never sees) or makes it refuse every access.
    void setMemory(std::uint64_t start, std::uint64_t end)
    {
        slave_->setAccess(start, end, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    }
    void setAbort(std::uint64_t start, std::uint64_t end)
    {
        slave_->setAccess(start, end, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_ABORT);
    }

    /// Each access the slave received: its address and its bytes.
    struct Access
    {
        std::uint64_t address;
        std::size_t bytes;
        bool operator==(Access const& other) const { return address == other.address && bytes == other.bytes; }
        friend std::ostream& operator<<(std::ostream& out, Access const& access)
        {
            return out << "{0x" << std::hex << access.address << std::dec << ", " << access.bytes << "}";
        }
    };
    std::vector<Access> accesses;

private:
    pv::Tx_Result read(pv::ReadTransaction t)
    {
        accesses.push_back({t.address, (std::size_t{1} << t.widthLog2) * t.beats});
        std::size_t const size = (std::size_t{1} << t.widthLog2) * t.beats;
        if (t.address > bytes_.size() || size > bytes_.size() - t.address)
            return pv::Tx_Result(2);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(t.address), size, t.data);
        return pv::Tx_Result(1);
    }
    pv::Tx_Result write(pv::WriteTransaction t)
    {
        accesses.push_back({t.address, (std::size_t{1} << t.widthLog2) * t.beats});
        std::size_t const size = (std::size_t{1} << t.widthLog2) * t.beats;
        if (t.address > bytes_.size() || size > bytes_.size() - t.address)
            return pv::Tx_Result(2);
        std::copy_n(t.data, size, bytes_.begin() + static_cast<std::ptrdiff_t>(t.address));
        return pv::Tx_Result(1);
    }

    std::unique_ptr<pv::BusSlave> slave_;
    pv::Device device_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace zentra_test

#endif
