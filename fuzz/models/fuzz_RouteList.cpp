// The interrupt router's route list text (the parameters "ici_dst" and
// "ici_en"): whatever the text, the reader stores at most the table's
// capacity and reports a longer list without storing past it.

#include "models/interrupt_router/RouteList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    constexpr std::size_t kCapacity = 428;
    // One guard word past the table: it must never be written.
    static std::uint32_t values[kCapacity + 1];
    values[kCapacity] = 0xA5A5A5A5u;
    std::string const text(reinterpret_cast<char const*>(data), size);
    std::size_t const count = Interrupt_Router_NS::readRouteList(text, values, kCapacity);
    if (count > kCapacity + 1 || values[kCapacity] != 0xA5A5A5A5u)
        std::abort();
    return 0;
}
