#ifndef TESTS_PLATFORM_HOST_BLOCKS_KERNEL_KERNELBLOCKRIG_H
#define TESTS_PLATFORM_HOST_BLOCKS_KERNEL_KERNELBLOCKRIG_H

// A host block on the real scheduler mapping: made through its factory,
// elaborated as the platform does, with bus masters on its windows and
// recording peers on its outputs.

#include "tests/Framework/scheduler/components/kernel/ComponentKernelSupport.h"
#include "tests/platform/host_blocks/HostBlockRig.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace host_blocks_kernel_test {

using components_kernel_test::ClockSource;
using components_kernel_test::Instance;
using components_kernel_test::kMs;
using components_kernel_test::kUs;
using components_kernel_test::now;
using components_kernel_test::picoseconds;

/// Bus masters joined to named bus inputs, made on first use.
class Masters
{
public:
    pv::TransactionGenerator& on(zg::Port* input)
    {
        auto found = generators_.find(input);
        if (found != generators_.end())
            return *found->second;
        masters_.push_back(std::make_unique<pv::BusMasterImpl>("top:master", nullptr));
        zg::Port::connectToWithResult(&masters_.back()->wendra_m, input);
        pv::TransactionGenerator* generator = masters_.back()->control.createTransactionGenerator();
        generators_[input] = generator;
        return *generator;
    }

    /// A 32-bit access; the status byte (1 OK, 2 abort).
    std::uint8_t write(zg::Port* input, std::uint64_t offset, std::uint64_t value, int log2 = 2)
    {
        std::uint8_t status = 0;
        on(input).write(offset, log2, &value, false, &status);
        return status;
    }
    std::uint8_t read(zg::Port* input, std::uint64_t offset, std::uint64_t& value, int log2 = 2)
    {
        std::uint8_t status = 0;
        value = 0;
        on(input).read(offset, log2, &value, false, &status);
        return status;
    }

private:
    std::vector<std::unique_ptr<pv::BusMasterImpl>> masters_;
    std::map<zg::Port*, pv::TransactionGenerator*> generators_;
};

}  // namespace host_blocks_kernel_test

#endif
