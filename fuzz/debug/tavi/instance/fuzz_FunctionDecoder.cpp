// Feeds arbitrary words (the input bytes, least significant byte first) to an
// instance's function decoder as one message, the way a peer's message
// reaches it. The decoder must answer or drop it without letting an
// exception out, read nothing past the message, and end in bounded time.
#include "debug/tavi/TaviU64Json.h"
#include "debug/tavi/instance/TaviInstance.h"
#include "debug/tavi/instance/TaviInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace tavi::q0lyn;

namespace {

/// Takes whatever the instance sends and drops it; no message queue.
class DropConnection : public TaviConnectionInterface, public TaviInterface
{
public:
    uint64_t registerChannel(TaviInterface*) override { return 0; }
    void unregisterChannel(uint64_t) override {}
    int processAsyncMessages(bool) override { return E_current_thread_does_not_have_a_message_queue; }
    TaviInterface* getTaviInterface() override { return this; }
    void taviHandleMessage(uint64_t const*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    const size_t count = size / 8;
    if (count == 0)
        return 0;
    // Exactly `count` words on the heap, so that any read past them is caught.
    std::unique_ptr<uint64_t[]> words(new uint64_t[count]);
    std::memcpy(words.get(), data, count * 8);
    // A sink is given complete messages: a header never claims more words
    // than there are.
    if (u64json::topNibble(words[0]) == 0xE && (words[0] & u64json::kLow48) > count)
        words[0] = (words[0] & ~u64json::kLow48) | count;

    static DropConnection connection;
    // Without an id, every call the handlers make fails at once instead of waiting.
    static TaviInstance instance(&connection, "", 0);
    instance.functionDecoder.taviHandleMessage(words.get());
    return 0;
}
