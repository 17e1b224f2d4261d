// The firewall's region file as a firewall component reads it at
// construction: the first byte picks the component (0 to 31; FC 0 never reads
// the file), the second its NUM_RGN, the rest is the file. Whatever the file
// holds, the component ends with no region or with exactly NUM_RGN + 1;
// reports go to a message receiver instead of the output.

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "models/firewall/FirewallComponentConfig.h"

#include "fuzz/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

/// A firewall stand-in whose messages are swallowed.
struct QuietOwner
{
    QuietOwner() : owner("fuzz:fw", nullptr)
    {
        receiver.message.bind(this, [](void*, std::string const&, int) {});
        zg::Port::connectToWithResult(&receiver, &owner.getControlPort());
    }
    zg::Component owner;
    zg::ZGControlProtocol receiver;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static fuzz_support::ScratchFile const scratch("fuzz_firewall");
    static QuietOwner quiet;
    if (size < 2 || !scratch.write(data + 2, size - 2))
        return 0;
    std::uint32_t const component = data[0] % 32u;
    std::uint32_t const regions = data[1];

    std::string levels;
    std::string counts;
    for (std::uint32_t i = 0; i < 32; ++i) {
        levels += i == component ? "1," : "0,";
        counts += std::to_string(regions) + ",";
    }
    zg::Params const params{{"PE_LVL", levels}, {"NUM_RGN", counts}, {"CONFIG_FILE", scratch.path}};
    FirewallComponent_ns::FirewallComponentConfig const config =
        FirewallComponent_ns::readFirewallComponentConfig(component, params, quiet.owner);
    if (!config.regions.empty() && config.regions.size() != regions + 1)
        std::abort();
    return 0;
}
