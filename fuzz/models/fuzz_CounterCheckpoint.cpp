// The counter module's checkpoint restore from the bytes of its stream "root".
// Checked: the restore never crashes; a refused stream leaves the registers
// and requested points as they were; an accepted one holds no more points than
// the stream has bytes; the counter then runs 1000 ticks with whatever it
// restored.

#include "tests/models/counter_module/CounterPlatform.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

/// One module for the whole run, built at the first input: building one per
/// input would leave the fuzzer a few inputs a second.
struct Rig : counter_test::QuietTimerPlatform
{
    Rig() : QuietTimerPlatform(counter_test::counterParams({{"has_counter_scaling", "1"}})) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static Rig rig;
    MemoryMappedCounterModule& module = *rig.module;
    std::vector<std::uint64_t> const signalBefore = module.signalPoints();
    std::vector<std::uint64_t> const eventBefore = module.eventPoints();
    std::uint32_t const cntcrBefore = module.cntcr();
    cp_test::MemoryStreamInterface streams;
    streams.files["root"] = std::string(reinterpret_cast<char const*>(data), size);
    if (module.checkpoint()->restoreState(&streams)) {
        check(module.signalPoints().size() + module.eventPoints().size() <= size);
    } else {
        check(module.signalPoints() == signalBefore);
        check(module.eventPoints() == eventBefore);
        check(module.cntcr() == cntcrBefore);
    }
    module.getCounterValue();
    rig.ticks(1000);
    return 0;
}
