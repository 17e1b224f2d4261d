// The Zolvar configuration reader, fed through a file as the cache reads it.
// The reader's failures come back as a result here (loadConfiguration); only
// readConfiguration, which the process-wide cache uses, turns them into the
// process's end. The input's first byte, when present, also picks a master
// name to test the stored patterns against.

#include "Framework/pv/zolvar/BusMaster.h"

#include "fuzz/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static fuzz_support::ScratchFile const scratch("fuzz_zolvar");
    if (!scratch.write(data, size))
        return 0;

    // One block for every run: a fresh allocation of the cache's size costs
    // more in page faults than the reading does.
    alignas(Zolvar::BusMaster) static unsigned char memory[sizeof(Zolvar::BusMaster)];
    auto* const cache = new (memory) Zolvar::BusMaster(Zolvar::BusMaster::Unconfigured());
    cache->loadConfiguration(scratch.path.c_str());
    static char const* const names[] = {"top.cpu0", "ALL", "", "top.cluster.dma"};
    cache->admits(names[size > 0 ? data[0] % 4 : 0]);
    for (std::uint64_t address :
         {std::uint64_t(0), std::uint64_t(0x4000000), std::uint64_t(0xFFFC000000), std::uint64_t(0x10000000000)})
        cache->isServed(address, 8);
    cache->~BusMaster();
    return 0;
}
