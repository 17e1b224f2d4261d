#ifndef TESTS_MODELS_SARNIC_CORE_SARNICSCRIPT_H
#define TESTS_MODELS_SARNIC_CORE_SARNICSCRIPT_H

// A crypto accelerator core driven by lines of text, for checks by programs
// that share none of our code and for fuzzing. One command per line, numbers
// in hexadecimal without prefix:
//   w OFFSET VALUE     write a register
//   r OFFSET           read a register; answers "R VALUE"
//   m ADDRESS BYTES    host memory from ADDRESS := BYTES (two digits each)
//   d ADDRESS LENGTH   answers "D BYTES" with LENGTH bytes of host memory
//   # ...              comment
// Every run-log entry answers "L TYPE TEXT". The host memory (1 MiB from
// address 0) is what the core's DMA master reaches.

#include "models/sarnic/core/SarnicCore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sarnic_script {

class Script
{
public:
    static constexpr std::uint64_t kMemoryBytes = 1 << 20;

    /// `answer` receives each answer line without its newline.
    explicit Script(std::function<void(std::string const&)> answer) : answer_(std::move(answer)), memory_(kMemoryBytes)
    {
        core_->setRunLog([this](bool type, char const* text) { answer_(std::string(type ? "L 1 " : "L 0 ") + text); });
        core_->dmaAccess = [this](bool read, std::uint64_t address, std::uint8_t* data, std::uint32_t length) {
            if (address > kMemoryBytes || length > kMemoryBytes - address)
                return false;
            if (read)
                std::memcpy(data, memory_.data() + address, length);
            else
                std::memcpy(memory_.data() + address, data, length);
            return true;
        };
    }

    SarnicCore& core() { return *core_; }

    /// Runs one line; false for a line that is not a command (nothing done).
    bool run(std::string const& line)
    {
        if (line.empty() || line[0] == '#')
            return true;
        if (line.size() < 3 || line[1] != ' ')
            return false;
        char const* at = line.c_str() + 2;
        std::uint64_t first = 0;
        if (!number(at, first))
            return false;
        switch (line[0]) {
        case 'w': {
            std::uint64_t value = 0;
            if (!space(at) || !number(at, value) || *at != '\0' || first > 0xFFFFFFFF || value > 0xFFFFFFFF)
                return false;
            core_->writeRegister(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(value));
            return true;
        }
        case 'r': {
            if (*at != '\0' || first > 0xFFFFFFFF)
                return false;
            char text[16];
            std::snprintf(text, sizeof text, "R %x", core_->readRegister(static_cast<std::uint32_t>(first)));
            answer_(text);
            return true;
        }
        case 'm': {
            if (!space(at))
                return false;
            std::size_t const digits = std::strlen(at);
            if (digits % 2 != 0 || first > kMemoryBytes || digits / 2 > kMemoryBytes - first)
                return false;
            std::vector<std::uint8_t> bytes(digits / 2);
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                int const hi = digit(at[2 * i]);
                int const lo = digit(at[2 * i + 1]);
                if (hi < 0 || lo < 0)
                    return false;
                bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
            }
            std::copy(bytes.begin(), bytes.end(), memory_.begin() + static_cast<std::ptrdiff_t>(first));
            return true;
        }
        case 'd': {
            std::uint64_t length = 0;
            if (!space(at) || !number(at, length) || *at != '\0' || first > kMemoryBytes ||
                length > kMemoryBytes - first)
                return false;
            static char const hex[] = "0123456789abcdef";
            std::string text = "D ";
            for (std::uint64_t i = 0; i < length; ++i) {
                text += hex[memory_[first + i] >> 4];
                text += hex[memory_[first + i] & 15];
            }
            answer_(text);
            return true;
        }
        default:
            return false;
        }
    }

private:
    static int digit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    /// Up to 16 digits.
    static bool number(char const*& at, std::uint64_t& value)
    {
        int count = 0;
        value = 0;
        for (; digit(*at) >= 0; ++at, ++count) {
            if (count == 16)
                return false;
            value = value << 4 | static_cast<std::uint64_t>(digit(*at));
        }
        return count > 0;
    }
    static bool space(char const*& at)
    {
        if (*at != ' ')
            return false;
        ++at;
        return true;
    }

    std::function<void(std::string const&)> answer_;
    std::unique_ptr<SarnicCore> core_ = SarnicCore::create();
    std::vector<std::uint8_t> memory_;
};

}  // namespace sarnic_script

#endif
