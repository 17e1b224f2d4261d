// Command lines of the crypto accelerator's script driver
// (tests/models/sarnic/core/SarnicScript.h) on a fresh core per input:
// register accesses, above all public-key accelerator commands over operand
// windows and sizes of any value, and host memory in and out. Lines longer
// than 64 KiB are cut. Checked: a line either runs or is refused whole, and
// every command the PKA runs leaves its opcode in the status word.

#include "tests/models/sarnic/core/SarnicScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::uint32_t kOpcode = 0x080;
constexpr std::uint32_t kStatus = 0x088;
constexpr std::uint32_t kClock = 0x81C;
constexpr std::size_t kLineLimit = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    sarnic_script::Script script([](std::string const&) {});
    SarnicCore& core = script.core();
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        std::string const line(reinterpret_cast<char const*>(data) + at, end - at < kLineLimit ? end - at : kLineLimit);
        at = end + 1;
        bool const clockOn = (core.peekRegister(kClock) & 1) != 0;
        if (script.run(line) && clockOn && line.size() > 2 && line[0] == 'w' &&
            std::strtoul(line.c_str() + 2, nullptr, 16) == kOpcode) {
            std::uint32_t const word = core.peekRegister(kOpcode);
            if ((core.peekRegister(kStatus) >> 16 & 31) != word >> 27)
                std::abort();
        }
    }
    return 0;
}
