// A client's answer to a telnet option offer: the command and option offered
// are the first two bytes, the answer the rest (any length). The check reads
// no byte past the answer and accepts exactly IAC, the matching reply and the
// option.

#include "models/terminal/TelnetIO.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 2)
        return 0;
    std::uint8_t const command = data[0];
    std::uint8_t const option = data[1];
    std::size_t const length = size - 2;
    // A copy of exactly the answer's length, so that a read past it is seen.
    std::unique_ptr<std::uint8_t[]> const answer(new std::uint8_t[length]);
    if (length > 0)
        std::memcpy(answer.get(), data + 2, length);
    int const result = telnet::checkAnswer(command, option, answer.get(), length);
    if (result > 0 || (result < 0 && (result < -8 || result > -4)))
        std::abort();
    int reply = -1;
    if (command == telnet::kDO)
        reply = telnet::kWILL;
    else if (command == telnet::kDONT)
        reply = telnet::kWONT;
    else if (command == telnet::kWILL)
        reply = telnet::kDO;
    else if (command == telnet::kWONT)
        reply = telnet::kDONT;
    bool const expected =
        length >= 3 && answer[0] == telnet::kIAC && (reply < 0 || answer[1] == reply) && answer[2] == option;
    if (expected != (result == 0))
        std::abort();
    return 0;
}
