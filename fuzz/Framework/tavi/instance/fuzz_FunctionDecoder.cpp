// Feeds arbitrary words (the input bytes, least significant byte first) to an
// instance's function decoder as one message, the way a peer's message
// reaches it. The decoder must answer or drop it without letting an
// exception out, read nothing past the message, and end in bounded time.
// The instance carries the simulation add-on, whose handlers read arrays of
// parameter values and keep requests waiting (up to their bound).
// A reverse ping asking for more than 10,000 calls (and no more than the
// handler's bound) is left out: each of its calls fails here, and under the
// sanitizers a few hundred thousand failures outlast the fuzzer's time-out.
// Larger counts are still fed, since the handler refuses them at once.
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceCoreKeys.h"
#include "Framework/tavi/instance/TaviInstanceSimulation.h"
#include "Framework/tavi/instance/TaviInterface.h"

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

/// Instantiation parameters to list, and a value setter that refuses every
/// other value.
struct ParameterTable
{
    static TaviErrorCode list(void*, std::vector<TaviResourceInfo>& parameters)
    {
        parameters.resize(2);
        parameters[0].name = "component.root.ram";
        parameters[0].isParameter = true;
        parameters[1].name = "component.root.ram.bank0";
        parameters[1].isParameter = true;
        return E_ok;
    }
    static TaviErrorCode set(void* context, TaviInstanceSimulation::InstantiationParameterValue const&)
    {
        auto* calls = static_cast<unsigned*>(context);
        return (++*calls & 1) != 0 ? E_ok : E_type_mismatch;
    }
};

/// Whether the message is an instance_ping2 whose reverse calls would take
/// longer than the fuzzer allows; see above.
bool isLongReversePing(uint64_t const* words, size_t count)
{
    constexpr uint64_t kCallsFed = 10000;
    if (u64json::topNibble(words[0]) != 0xE)
        return false;
    try {
        TaviIncomingRequest request(words, count);
        uint64_t calls = corekey::kAllOnes;
        return request.getMethodName() == "instance_ping2" && request.tryGetArgU64(corekey::kNCalls, calls) &&
               calls > kCallsFed && calls <= TaviInstance::kMaxPingCalls;
    } catch (TaviErrorException const&) {
        return false;
    }
}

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
    if (isLongReversePing(words.get(), count))
        return 0;

    static DropConnection connection;
    // Without an id, every call the handlers make fails at once instead of waiting.
    static TaviInstance instance(&connection, "", 0);
    static unsigned setCalls = 0;
    static TaviInstanceSimulation simulation(&instance);
    static bool const delegatesSet = [] {
        simulation.setGetInstantiationParameterInfoDelegate({nullptr, &ParameterTable::list});
        simulation.setSetInstantiationParameterValueDelegate({&setCalls, &ParameterTable::set});
        return true;
    }();
    (void)delegatesSet;
    instance.functionDecoder.taviHandleMessage(words.get());
    return 0;
}
