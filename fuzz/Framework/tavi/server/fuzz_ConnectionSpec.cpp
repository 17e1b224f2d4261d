// Fuzz target of connection specs ("tcpserver,port=7200,allowRemote"), read
// as the TCP server reads them: any text is either read or refused with
// E_syntax_error and a text, and after the reads the names left unread are
// exactly those the reader did not ask for.
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/server/TaviConnectionParameters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    const std::string text(reinterpret_cast<char const*>(data), size);
    tavi::impl::TaviConnectionParameters parameters;
    try {
        parameters.parse(text, ',');
        parameters.take("help");
        parameters.getUint("verbose", 0);
        parameters.take("tcpserver");
        parameters.getUint("socketfd", 0);
        const uint64_t port = parameters.getUint("port", 7100);
        parameters.getUint("endport", port + 63);
        parameters.getBool("allowRemote", false);
    } catch (tavi::q0lyn::TaviErrorException const& e) {
        if (e.getErrorCode() != tavi::q0lyn::E_syntax_error || e.getMessage().empty())
            std::abort();
        return 0;
    }
    // "p: Unused parameter(s): a, b": none of the names read may be listed.
    const std::string unused = parameters.describeUnused("p: ");
    if (unused.empty())
        return 0;
    const std::string head = "p: Unused parameter(s): ";
    if (unused.compare(0, head.size(), head) != 0)
        std::abort();
    const std::string list = ", " + unused.substr(head.size()) + ", ";
    for (char const* name : {"help", "verbose", "tcpserver", "socketfd", "port", "endport", "allowRemote"}) {
        if (list.find(", " + std::string(name) + ", ") != std::string::npos)
            std::abort();
    }
    return 0;
}
