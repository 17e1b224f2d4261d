// Fuzz target of the DHCP server: any payload from port 68 is parsed, may
// change the lease table and may be answered; nothing may crash.
// Input: [time step: 1 byte][DHCP message], repeated messages split at the
// byte sequence 0xFF 0xFE 0xFD.
#include "models/usernet/Stack.h"
#include "models/usernet/UserNetLimits.h"

#include "tests/support/UserNetWorldDouble.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    zg_test::StackOnDouble s(0, {}, {0x0A000001u, 0x0A000002u}, 0xC0A80100u, size > 0 && (data[0] & 1) ? 29 : 24);
    s.stack.addSearchName("lab.example");
    s.stack.addSearchName("corp.lab.example");
    std::size_t at = 0;
    while (at < size) {
        s.world.time += static_cast<std::uint64_t>(data[at]) * 1000000;
        ++at;
        std::size_t end = at;
        while (end < size && !(end + 2 < size && data[end] == 0xFF && data[end + 1] == 0xFE && data[end + 2] == 0xFD))
            ++end;
        try {
            s.stack.dhcp.receive(UserNetProxy::packet_view(data + at, static_cast<std::int32_t>(end - at)));
        } catch (UserNetProxy::DecodingFailure const&) {
            // Dropped, as the ethernet input drops the frame.
        }
        if (s.stack.dhcp.leases().size() > UserNetProxy::limits::kDhcpLeases)
            std::abort();
        s.world.frames.clear();
        at = end + 3;
    }
    return 0;
}
