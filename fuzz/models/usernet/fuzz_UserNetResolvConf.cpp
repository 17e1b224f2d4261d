// Fuzz target of the resolver configuration reader: any text gives at most
// three IPv4 name servers and at most six search names, each taken from the
// text.
#include "models/usernet/UserNetConfiguration.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const text(reinterpret_cast<char const*>(data), size);
    UserNetConfiguration::Resolver const r = UserNetConfiguration::parseResolvConf(text);
    if (r.nameServers.size() > 3 || r.searchList.size() > 6)
        std::abort();
    for (std::string const& name : r.searchList) {
        if (text.find(name) == std::string::npos)
            std::abort();
    }
    return 0;
}
