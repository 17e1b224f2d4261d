// The serial port's input file reader under guest register traffic. The
// input is a 16-bit little-endian length L, L bytes of input file (escape
// lines, prompts, CR/LF mixes), then a run of operations, each an operation
// byte (bits 1:0 the kind, bits 3:2 the width as log2 of bytes) and its
// arguments:
//   0 bus write: 16-bit little-endian offset (taken in the 4 KB window), 32-bit value
//   1 bus read: 16-bit offset
//   2 one character time
//   3 the terminal offers a character: one byte
// The port runs untimed with its default escape sequence "##".
// Each input starts with a reset of the port. The
// sanitizers catch any access outside the FIFOs, the line or the prompt.

#include "tests/platform/external_system/UartRig.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Reader
{
    Reader(std::uint8_t const* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint64_t take(unsigned bytes)
    {
        std::uint64_t value = 0;
        for (unsigned i = 0; i < bytes; ++i)
            value |= std::uint64_t{at_ < size_ ? data_[at_++] : 0u} << (8 * i);
        return value;
    }
    std::string bytes(std::size_t count)
    {
        std::size_t const n = count < size_ - at_ ? count : size_ - at_;
        std::string text(reinterpret_cast<char const*>(data_ + at_), n);
        at_ += n;
        return text;
    }

private:
    std::uint8_t const* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // One port for the whole run: each input rewrites its file and resets
    // it, which opens the file again (the line state stays as the previous
    // input left it, as it does across resets).
    static zg_test::TempDir dir("fuzzuart");
    static std::string const path = dir.write("in.bin", "");
    static uart_test::UartRig& uart = *[] {
        zg::Params params;
        params["in_file"] = path;
        return new uart_test::UartRig(params);
    }();
    Reader in(data, size);
    std::size_t const length = static_cast<std::size_t>(in.take(2));
    dir.write("in.bin", in.bytes(length));
    uart.peer.input.clear();
    uart.peer.modem = 0x02;
    uart.uart().controlPort().reset(0);
    for (int steps = 0; !in.empty() && steps < 4096; ++steps) {
        std::uint8_t const op = static_cast<std::uint8_t>(in.take(1));
        std::int32_t const log2 = (op >> 2) & 3;
        switch (op & 3) {
        case 0: {
            std::uint64_t const offset = in.take(2) & 0xFFF;
            uart.rig.write(offset, in.take(4), log2);
            break;
        }
        case 1: {
            std::uint64_t value = 0;
            uart.rig.read(in.take(2) & 0xFFF, value, log2);
            break;
        }
        case 2:
            uart.uart().timerSignal();
            break;
        default:
            uart.peer.input.push_back(static_cast<unsigned short>(in.take(1)));
            break;
        }
        uart.take();
        uart.takeTrace();
    }
    return 0;
}
