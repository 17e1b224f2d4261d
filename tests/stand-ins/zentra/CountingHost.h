#ifndef TESTS_STAND_INS_ZENTRA_COUNTINGHOST_H
#define TESTS_STAND_INS_ZENTRA_COUNTINGHOST_H

#include "stand-ins/zentra/ZentraCore.h"

#include <cstdint>

namespace zentra_test {

// A core's host whose cycle count the test sets; no clock rate to speak of
// and no bus.
class CountingHost : public zentra_standin::CoreHost
{
public:
    std::uint64_t cycles() override { return cycles_; }
    double rateInHz() override { return 1e6; }
    pv::TransactionGenerator* bus() override { return nullptr; }

    std::uint64_t cycles_ = 0;
};

}  // namespace zentra_test

#endif
