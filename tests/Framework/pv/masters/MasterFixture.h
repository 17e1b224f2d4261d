#ifndef TESTS_FRAMEWORK_PV_MASTERS_MASTERFIXTURE_H
#define TESTS_FRAMEWORK_PV_MASTERS_MASTERFIXTURE_H

#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/masters/TransactionGeneratorImpl.h"

#include "FakeMemory.h"

#include <memory>

namespace pv_test {

/// A bus master whose port leads to a FakeMemory, with the test's own
/// control port and reset line connected to the master's.
struct MasterOnFakeMemory
{
    MasterOnFakeMemory() : master(std::make_unique<pv::BusMasterImpl>("top:master", nullptr)), memory(0x10000)
    {
        zg::Port::connectToWithResult(&master->wendra_m, &memory.port);
        zg::Port::connectToWithResult(&control, &master->control);
        zg::Port::connectToWithResult(&resetLine, &master->reset);
    }

    pv::TransactionGeneratorImpl* newGenerator()
    {
        return static_cast<pv::TransactionGeneratorImpl*>(control.createTransactionGenerator());
    }

    /// The master-reset counts of the cached read channels, summed.
    std::uint64_t upstreamResets()
    {
        std::uint64_t sum = 0;
        master->channelMaster().readMaps().forEachChannel(
            [&](pv::Channel<pv::AccessRead>& channel) { sum += channel.resetGeneration() & 0xFFFF; });
        return sum;
    }

    std::unique_ptr<pv::BusMasterImpl> master;
    FakeMemory memory;
    pv::TransactionMasterControl control;
    zg::Signal resetLine;
};

}  // namespace pv_test

#endif
