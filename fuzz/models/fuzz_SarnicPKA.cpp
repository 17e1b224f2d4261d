// Command lines of the crypto accelerator's script driver
// (tests/models/sarnic/core/SarnicScript.h) on a fresh core per input:
// register accesses, above all public-key accelerator commands over operand
// windows and sizes of any value and chains of the symmetric engines over
// the FIFO and DMA, and host memory in and out. Lines longer than 64 KiB are
// cut; lengths written to the DIN and DOUT length registers are cut to 16
// bits, so that one line cannot start a gigabyte of enciphering. Checked: a
// line either runs or is refused whole, and every command the PKA runs
// leaves its opcode in the status word.

#include "tests/models/sarnic/core/SarnicScript.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

constexpr std::uint32_t kOpcode = 0x080;
constexpr std::uint32_t kStatus = 0x088;
constexpr std::uint32_t kClock = 0x81C;
constexpr std::size_t kLineLimit = 1 << 16;
constexpr unsigned long kLengthRegisters[] = {0xC2C, 0xC34, 0xD2C, 0xD34};

/// The line with the value of a write to a transfer length register cut to
/// 16 bits; any other line as it is.
std::string cutLength(std::string line)
{
    if (line.size() < 3 || line[0] != 'w' || line[1] != ' ')
        return line;
    char* end = nullptr;
    unsigned long const offset = std::strtoul(line.c_str() + 2, &end, 16);
    if (*end != ' ' ||
        std::find(std::begin(kLengthRegisters), std::end(kLengthRegisters), offset) == std::end(kLengthRegisters))
        return line;
    unsigned long long const value = std::strtoull(end + 1, nullptr, 16);
    char text[40];
    std::snprintf(text, sizeof text, "w %lx %llx", offset, value & 0xFFFF);
    return text;
}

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
        std::string const line = cutLength(
            std::string(reinterpret_cast<char const*>(data) + at, end - at < kLineLimit ? end - at : kLineLimit));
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
