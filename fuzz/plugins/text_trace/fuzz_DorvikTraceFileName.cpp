// The split of a trace file name into stem and extension for the per-core
// files: the input up to its first zero byte is the name, the rest the
// default name.

#include "plugins/text_trace/Dorvik.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const input(reinterpret_cast<char const*>(data), size);
    std::size_t const zero = input.find('\0');
    std::string const name = input.substr(0, zero);
    std::string const defaultName = zero == std::string::npos ? std::string() : input.substr(zero + 1);
    auto const [stem, extension] = Dorvik::splitTraceFileName(name, defaultName);
    // Stem and extension never hold more than the name and the default's
    // last component.
    if (stem.size() + extension.size() > name.size() + defaultName.size() + 1)
        __builtin_trap();
    return 0;
}
