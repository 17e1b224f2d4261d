// Fuzz target of the frame assembly of one channel: the input after its first
// byte is a byte stream, fed once whole and once in chunks whose sizes follow
// from the first byte. Both feeds must give the same frames and the same
// ending; no frame may pass the length limit.
#include "debug/voka_server/FrameAssembler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Outcome
{
    std::vector<std::string> frames;
    vexal::FrameAssembler::Result result = vexal::FrameAssembler::Result::ok;
};

Outcome run(uint8_t const* data, size_t size, unsigned seed)
{
    Outcome outcome;
    vexal::FrameAssembler assembler;
    unsigned state = seed * 2654435761u + 1;
    for (size_t at = 0; at < size;) {
        size_t chunk = size - at;
        if (seed != 0) {
            state = state * 1103515245u + 12345u;
            chunk = std::min<size_t>(chunk, 1 + (state >> 16) % 97);
        }
        outcome.result = assembler.feed(data + at, chunk, [&](uint8_t const* payload, uint32_t length) {
            if (length > vexal::FrameAssembler::kMaxFrameLength)
                __builtin_trap();
            outcome.frames.emplace_back(reinterpret_cast<char const*>(payload), length);
            return true;
        });
        if (outcome.result != vexal::FrameAssembler::Result::ok)
            break;
        at += chunk;
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    Outcome const whole = run(data + 1, size - 1, 0);
    Outcome const cut = run(data + 1, size - 1, data[0] | 1u);
    if (whole.frames != cut.frames || whole.result != cut.result)
        __builtin_trap();
    return 0;
}
