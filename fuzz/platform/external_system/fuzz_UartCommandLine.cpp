// The in-band command interpreter and its pattern matcher. The input up to
// its first zero byte is a pattern, the rest a text: both are matched (the
// match must finish in time whatever the pattern: a libFuzzer timeout fails);
// then the whole input, zero bytes cut, is run as a command line on an
// interpreter without an engine whose output goes to a sink.

#include "platform/external_system/UartCommands.h"
#include "platform/external_system/UartPatternMatch.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class Sink : public Meridan_NMS::UartCommandSink
{
public:
    void commandInfo(std::string const& text) override { bytes += text.size(); }
    void commandToTerminal(unsigned short) override { ++bytes; }
    void commandHalt() override { ++halts; }
    std::size_t bytes = 0;
    std::size_t halts = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const input(reinterpret_cast<char const*>(data), size);
    std::size_t const split = input.find('\0');
    std::string const pattern = input.substr(0, split);
    std::string const text = split == std::string::npos ? std::string() : input.substr(split + 1);
    Meridan_NMS::uartPatternMatch(pattern, text);
    Meridan_NMS::uartWildcardMatch(pattern, text);

    Sink sink;
    Meridan_NMS::UartCommands commands(sink);
    commands.init();
    commands.reset();
    commands.run("output:9");
    std::string line = pattern + text;
    // Standard output and error stay quiet: only the sink's destinations.
    if (line.rfind("output:", 0) == 0)
        line = "output:" + std::to_string(static_cast<unsigned>(std::strtoul(line.c_str() + 7, nullptr, 0)) & 9u);
    commands.run(line);
    return 0;
}
