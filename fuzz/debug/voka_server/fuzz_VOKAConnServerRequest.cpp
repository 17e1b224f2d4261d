// Fuzz target of the connection server's requests: the input is the whole
// message, copied to a buffer of exactly its size. Without a registry the
// replies take their empty forms; with the description's two targets every
// list is built. A reply always starts with the word 0.
#include "debug/voka_server/ServerDescription.h"
#include "debug/voka_server/VOKAConnServer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static vexal::ServerDescription* description = [] {
        auto* made = new vexal::ServerDescription("target.xml");
        made->addTarget(vexal::TargetEntry{"Core", "cluster.cpu0", "6666"});
        made->addTarget(vexal::TargetEntry{"Core", std::string(70, 'n'), "6666"});
        return made;
    }();
    std::unique_ptr<uint8_t[]> message(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(message.get(), data, size);
    vexal::VOKAConnServer server(description, nullptr);
    vexal::WireBytes const reply = server.handleRequest(message.get(), static_cast<uint32_t>(size));
    if (!reply.empty() && (reply.size() < 8 || reply[0] != 0))
        __builtin_trap();
    return 0;
}
