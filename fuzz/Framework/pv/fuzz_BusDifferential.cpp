// The differential run of the bus library (tests/Framework/pv/masters/
// BusDifferential.h) with its choices taken from the input: reads, writes,
// grants, atomics, exclusives, resets, mode changes and provided storage on a
// fresh bus per input, every read compared with the model. A difference ends
// the process with its description. Seed seed_<n> holds the first choices of
// the tests' seeded run n.

#include "tests/Framework/pv/masters/BusDifferential.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    pv_test::BusDifferential bus("top:cpu");
    pv_test::Choices choices(data, size);
    std::string const difference = bus.run(choices, 10000);
    if (!difference.empty()) {
        std::fprintf(stderr, "%s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
