#ifndef TESTS_SUPPORT_TESTBUSMASTER_H
#define TESTS_SUPPORT_TESTBUSMASTER_H

// A bus master with one transaction generator, for tests that reach a device
// model's register window as software does. Accesses carry the master id set
// last (0 unless set); the status byte of each access is 1 for OK and 2 for
// an abort. Tests that use it link pv_masters.

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/objects/Port.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zg_test {

class TestBusMaster
{
public:
    /// What read32 gives for an aborted read.
    static constexpr std::uint32_t kAborted = 0xDEADDEAD;

    explicit TestBusMaster(std::string const& name = "top:cpu")
        : master_(std::make_unique<pv::BusMasterImpl>(name, nullptr))
    {
    }
    ~TestBusMaster() { release(); }
    TestBusMaster(TestBusMaster const&) = delete;
    TestBusMaster& operator=(TestBusMaster const&) = delete;

    void connect(zg::Port* target)
    {
        zg::Port::connectToWithResult(&master_->wendra_m, target);
        generator_ = master_->control.createTransactionGenerator();
        generator_->setMasterId(0);
    }
    /// The 16-bit master id a device sees.
    void setMasterId(std::uint32_t id) { generator_->setMasterId(id << 16); }
    /// Secure privileged data accesses of master id `id` unless told otherwise.
    void attributes(bool secure, bool privileged = true, bool fetch = false, std::uint32_t id = 0)
    {
        generator_->setNonSecure(!secure);
        generator_->setPrivileged(privileged);
        generator_->setInstructionFetch(fetch);
        setMasterId(id);
    }
    /// Drops the master before the device it reaches goes.
    void release()
    {
        master_.reset();
        generator_ = nullptr;
    }

    /// One access of 1 << log2Size bytes; the status byte.
    std::uint8_t read(std::uint64_t address, std::uint64_t& value, std::int32_t log2Size = 2, bool debug = false)
    {
        std::uint8_t status = 0;
        value = 0;
        generator_->read(address, log2Size, &value, debug, &status);
        return status;
    }
    /// The same with a 32-bit value, which goes in as the buffer's word.
    std::uint8_t read(std::uint64_t address, std::uint32_t& value, std::int32_t log2Size = 2, bool debug = false)
    {
        std::uint8_t status = 0;
        std::uint64_t data = value;
        generator_->read(address, log2Size, &data, debug, &status);
        value = static_cast<std::uint32_t>(data);
        return status;
    }
    std::uint8_t write(std::uint64_t address, std::uint64_t value, std::int32_t log2Size = 2, bool debug = false)
    {
        std::uint8_t status = 0;
        generator_->write(address, log2Size, &value, debug, &status);
        return status;
    }
    /// A 32-bit read's value, or kAborted.
    std::uint32_t read32(std::uint64_t address)
    {
        std::uint64_t value = 0;
        return read(address, value) == 1 ? static_cast<std::uint32_t>(value) : kAborted;
    }

    pv::TransactionGenerator& generator() { return *generator_; }

private:
    std::unique_ptr<pv::BusMasterImpl> master_;
    pv::TransactionGenerator* generator_ = nullptr;
};

}  // namespace zg_test

#endif
