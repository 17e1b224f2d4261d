// A debug-protocol plug-in for the plug-in tests, built in several variants:
// TEST_PLUGIN_ONE registers "client.testPlugin" on one channel and answers
// instance_ping (echoing its payload) and test_refuse (its handler fails
// with E_io_error); TEST_PLUGIN_TWO registers "client.twoA" and
// "client.twoB" on a channel each; TEST_PLUGIN_SHARED registers
// "client.sharedA" and "client.sharedB" on one channel; TEST_PLUGIN_NESTING
// registers "client.nesting" and, from its entry point, loads itself again
// and the plug-in at TEST_NESTED_PLUGIN_PATH, keeping both answers' codes
// (testPluginNestedCodes); TEST_PLUGIN_EXIT registers "client.exiting",
// whose test_exit ends the process with std::exit and the status its
// payload gives, as a plug-in's quit function does, on whichever thread
// delivers the request (or, with TEST_PLUGIN_EXIT_AT_LOAD set, its entry
// point ends the process with that status); with TEST_PLUGIN_EXIT_THREAD set
// its entry point also starts a thread of its own, to which
// test_exit_from_thread hands the status: that thread ends the process with
// it while the request is answered and the simulation goes on, as a
// plug-in's own worker would; with TEST_PLUGIN_EXIT_THREAD_AT_LOAD set, the
// thread its entry point starts ends the process at once with that status,
// told by nobody, so that the exit comes whatever the simulation thread does
// meanwhile. TEST_PLUGIN_NONE exports no entry point. Every variant exports
// testPluginFunctions, the table its last entry-point call received.
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/server/TaviCFunctions.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace tavi::q0lyn;

constexpr TaviU64JsonKey kPayload("payload");

TaviCFunctions functions;
int lastRegistrationCode = 0;
/// The instance id of the last registration answered, all ones before.
uint64_t lastRegisteredId = ~0ull;
/// The codes of the nesting variant's two plug-in loads.
int nestedCodes[2] = {-1, -1};

#ifdef TEST_PLUGIN_EXIT
/// The exit variant's own thread: it waits for a status and ends the process
/// with it. Never destroyed: the thread may still wait on it while another
/// thread ends the process.
struct ExitingThread
{
    std::mutex mutex;
    std::condition_variable told;
    bool set = false;
    int status = 0;
};

ExitingThread& exitingThread()
{
    static ExitingThread* const made = new ExitingThread;
    return *made;
}

void startExitingThread()
{
    if (char const* status = std::getenv("TEST_PLUGIN_EXIT_THREAD_AT_LOAD")) {
        int const told = std::atoi(status);
        std::thread([told] { std::exit(told); }).detach();
        return;
    }
    std::thread([] {
        ExitingThread& state = exitingThread();
        int status;
        {
            std::unique_lock<std::mutex> lock(state.mutex);
            state.told.wait(lock, [&state] { return state.set; });
            status = state.status;
        }
        std::exit(status);
    }).detach();
}

void tellExitingThread(int status)
{
    ExitingThread& state = exitingThread();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.status = status;
    state.set = true;
    state.told.notify_all();
}
#endif

[[maybe_unused]] int handleMessage(void*, uint64_t const* message)
{
    const size_t size = static_cast<size_t>(message[0] & u64json::kLow48);
    if (u64json::topByte(message[0]) == 0xE2) {
        // The answer to a request of the entry point, delivered during
        // handleMessage: a registration (id 1) or a nested load (id 2, 3).
        TaviOutgoingRequest response;
        response.setResponse(message, size);
        response.parseResponse();
        const uint64_t call = message[1] & 0xFFFFFFFFu;
        if (call == 1) {
            lastRegistrationCode = response.getErrorCode();
            if (lastRegistrationCode == 0) {
                TaviInstanceInfo info;
                response.getResultReader().readInstanceInfo(info);
                lastRegisteredId = info.instId;
            }
        } else if (call == 2 || call == 3) {
            nestedCodes[call - 2] = response.getErrorCode();
        }
        return 0;
    }
    try {
        TaviIncomingRequest request(message, size);
        if (request.getMethodName() == "test_refuse")
            return E_io_error;
        TaviValue payload;
        request.tryGetArgValue(kPayload, payload);
#ifdef TEST_PLUGIN_EXIT
        if (request.getMethodName() == "test_exit")
            std::exit(static_cast<int>(payload.convertToU64(0)));
        if (request.getMethodName() == "test_exit_from_thread")
            tellExitingThread(static_cast<int>(payload.convertToU64(0)));
#endif
        request.beginResult().writeValue(payload);
        request.finishResponse();
        if (!request.isNotification())
            return functions.handleMessage(functions.context, request.getResponse().data());
        return 0;
    } catch (TaviErrorException const& e) {
        return e.getErrorCode();
    }
}

#ifndef TEST_PLUGIN_NONE
constexpr TaviU64JsonKey kChannelId("channelId");
constexpr TaviU64JsonKey kInstName("instName");
constexpr TaviU64JsonKey kUniquify("uniquify");

uint64_t openChannel()
{
    TaviCChannelInfo info{0, &handleMessage, nullptr};
    uint64_t channelId = ~0ull;
    functions.registerChannel(functions.context, &info, &channelId);
    return channelId;
}

void registerInstance(char const* name, uint64_t channelId)
{
    TaviOutgoingRequest request;
    request.beginRequest("instanceRegistry_registerInstance", 0);
    request.params().member(kInstName).writeCString(name);
    request.params().member(kChannelId).writeU64(channelId);
    request.params().member(kUniquify).writeBool(true);
    TaviU64JsonWriter& words = request.getRequestWords();
    request.getRequestWriter().setNotification(false);
    request.getRequestWriter().finish();
    words[0] = (words[0] & ~(uint64_t(0xFF) << 56)) | u64json::kRequest;
    words[1] = 1;  // caller 0: the instance has no id yet
    functions.handleMessage(functions.context, words.data());
}
#endif

#ifdef TEST_PLUGIN_NESTING
constexpr TaviU64JsonKey kPath("path");

/// plugin_load of `path` as call `call` of the registered instance.
void loadFromTheEntryPoint(char const* path, uint64_t call)
{
    TaviOutgoingRequest request;
    request.beginRequest("plugin_load", 0);
    request.params().member(kPath).writeCString(path);
    TaviU64JsonWriter& words = request.getRequestWords();
    request.getRequestWriter().setNotification(false);
    request.getRequestWriter().finish();
    words[0] = (words[0] & ~(uint64_t(0xFF) << 56)) | u64json::kRequest;
    words[1] = lastRegisteredId << 32 | call;
    functions.handleMessage(functions.context, words.data());
}
#endif

}  // namespace

extern "C" __attribute__((visibility("default"))) TaviCFunctions const* testPluginFunctions()
{
    return &functions;
}

extern "C" __attribute__((visibility("default"))) int testPluginRegistrationCode()
{
    return lastRegistrationCode;
}

extern "C" __attribute__((visibility("default"))) int const* testPluginNestedCodes()
{
    return nestedCodes;
}

#ifndef TEST_PLUGIN_NONE
extern "C" __attribute__((visibility("default"))) int taviInitPlugin(TaviCFunctions const* table)
{
    functions = *table;
#if defined(TEST_PLUGIN_ONE)
    registerInstance("client.testPlugin", openChannel());
#elif defined(TEST_PLUGIN_EXIT)
    // As a plug-in that ends the process while it is loaded, on the thread
    // that loads it.
    if (char const* status = std::getenv("TEST_PLUGIN_EXIT_AT_LOAD"))
        std::exit(std::atoi(status));
    // Only when asked: the thread's code would go with the plug-in's unload.
    if (std::getenv("TEST_PLUGIN_EXIT_THREAD") != nullptr || std::getenv("TEST_PLUGIN_EXIT_THREAD_AT_LOAD") != nullptr)
        startExitingThread();
    registerInstance("client.exiting", openChannel());
#elif defined(TEST_PLUGIN_TWO)
    registerInstance("client.twoA", openChannel());
    registerInstance("client.twoB", openChannel());
#elif defined(TEST_PLUGIN_SHARED)
    const uint64_t channelId = openChannel();
    registerInstance("client.sharedA", channelId);
    registerInstance("client.sharedB", channelId);
#elif defined(TEST_PLUGIN_NESTING)
    registerInstance("client.nesting", openChannel());
    if (char const* self = std::getenv("TEST_NESTING_PLUGIN_PATH"))
        loadFromTheEntryPoint(self, 2);
    if (char const* other = std::getenv("TEST_NESTED_PLUGIN_PATH"))
        loadFromTheEntryPoint(other, 3);
#endif
    return 0;
}
#endif
