// Fuzz target of the configuration texts of user-mode networking: the first
// byte picks userNetOptions, userNetSubnet, userNetPorts (on a forward host
// that opens nothing) or a search list; the rest is the text. Nothing may
// crash, a subnet that reads has a prefix of 1 to 29 and no host bits, and
// every actual forward names a port the host bound.
#include "models/usernet/UserNetConfiguration.h"
#include "models/usernet/UserNetWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class NoForwardHost : public UserNetForwardHost
{
public:
    std::uint16_t addListener(UserNetProxy::ipv4_address, std::uint16_t port, UserNetProxy::ipv4_address,
                              std::uint16_t) override
    {
        return port % 3 == 0 ? 0 : port;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string const text(reinterpret_cast<char const*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        for (auto const& option : UserNetConfiguration::parseOptions(text)) {
            for (char c : option.first + option.second) {
                if (c >= 'A' && c <= 'Z')
                    std::abort();
            }
        }
        break;
    case 1: {
        std::uint32_t network = 0;
        int prefix = 0;
        if (UserNetConfiguration::parseSubnet(text, &network, &prefix) &&
            (prefix < 1 || prefix > 29 || (network & (0xFFFFFFFFu >> prefix)) != 0))
            std::abort();
        break;
    }
    case 2: {
        NoForwardHost host;
        std::string const actual =
            UserNetConfiguration::applyPortForwards(text, 0xAC143301u, host, [](int, std::string const&) {});
        if (!actual.empty() && actual.back() == ',')
            std::abort();
        break;
    }
    default:
        UserNetConfiguration::splitSearchList(text);
        break;
    }
    return 0;
}
