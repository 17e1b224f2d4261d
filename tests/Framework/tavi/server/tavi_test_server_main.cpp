// A debug server for clients written outside this code base: the global
// instance serving over TCP as the simulation engine starts it, with three
// instances that stand for components and answer on a thread of their own,
// as components answer on the simulation thread:
//   component.memory     memory add-on: space 0 "ram", 4 KiB at 0x0, little endian
//   component.resources  resource add-on: group "Core" with R0..R3 (64 bits) and NAME (string)
//   component.events     event add-on: source TEST_EVENT (COUNTER uint, TEXT string),
//                        emitted by its function test_emitEvents(count, text);
//                        test_unregisterInstance(aInstId) unregisters an
//                        instance as code of this process does (a component
//                        that goes away), whoever asks
//
// Usage: tavi_test_server [CONNECTION_SPEC]
// Without a spec the server takes the first free port of 7100..7163. With
// TAVI_PRINT_PORT_NUMBER non-zero it prints "Tavi server started listening
// to port N". TAVI_TEST_ANSWER_BOUND_MS, when set, is how long its instances
// wait for a peer's answer while they serve a request (TaviPeerCallBound)
// instead of the default. It serves until SIGTERM or SIGINT and ends with
// status 0; a server that cannot start ends with status 1 and says why.
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/instance/TaviEventBroadcaster.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviInstanceMemory.h"
#include "Framework/tavi/instance/TaviInstanceResource.h"
#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace tavi::q0lyn;

constexpr uint64_t kMinPort = 7100;
constexpr uint64_t kMaxPort = 7163;
constexpr TaviU64JsonKey kAInstId("aInstId");
constexpr TaviU64JsonKey kCount("count");
constexpr TaviU64JsonKey kText("text");
constexpr TaviU64JsonKey kCounterField("COUNTER");
constexpr TaviU64JsonKey kTextField("TEXT");
constexpr char const kEmitInfo[] =
    "{\"description\": \"Emits count TEST_EVENT events with COUNTER 0, 1, ... and TEXT text.\",\"args\": {\"count\": "
    "{\"description\": \"Number of events.\",\"type\": \"NumberU64\"},\"text\": {\"description\": \"Text of every "
    "event.\",\"type\": \"String\"}},\"retval\": {\"description\": \"Function does not return a value.\",\"type\": "
    "\"Null\"}}";
constexpr char const kUnregisterInfo[] =
    "{\"description\": \"Unregisters instance aInstId on behalf of this process.\",\"args\": {\"aInstId\": "
    "{\"description\": \"The instance to unregister.\",\"type\": \"NumberU64\"}},\"retval\": {\"description\": "
    "\"Function does not return a value.\",\"type\": \"Null\"}}";

/// Delivers the messages for the hosted instances on one thread of its own,
/// in arrival order, as the simulation engine's proxy delivers them on the
/// simulation thread; everything else at once on the sending thread. While
/// a hosted instance waits for a response it delivers the queue
/// (processAsyncMessages), so that instances may call each other and the
/// debuggers.
class SimulationThread : public TaviProxyInterface
{
public:
    /// Before start.
    void host(TaviInterface* sink) { hosted_.push_back(sink); }
    void start()
    {
        thread_ = std::thread([this] {
            onThread_ = true;
            for (;;) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (stop_ && queue_.empty())
                        return;
                }
                processAsyncMessages(true);
            }
        });
    }
    /// Delivers what is queued, then ends the thread.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void forwardMessage(TaviInterface* sink, uint64_t, uint64_t const* message) override
    {
        if (std::find(hosted_.begin(), hosted_.end(), sink) == hosted_.end()) {
            sink->taviHandleMessage(message);
            return;
        }
        Item item;
        item.sink = sink;
        item.words.assign(message, message + (message[0] & u64json::kLow48));
        if (TaviRequestOrigin const* origin = currentRequestOrigin()) {
            item.hasOrigin = true;
            item.origin = *origin;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(item));
        }
        changed_.notify_all();
    }

    int processAsyncMessages(bool waitForMessage) override
    {
        if (!onThread_)
            return E_current_thread_does_not_have_a_message_queue;
        Item item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (waitForMessage)
                changed_.wait(lock, [this] { return !queue_.empty() || stop_; });
            if (queue_.empty())
                return E_ok;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        TaviRequestOriginScope scope(item.hasOrigin ? &item.origin : nullptr);
        try {
            item.sink->taviHandleMessage(item.words.data());
        } catch (std::exception const& e) {
            std::printf("tavi_test_server: message dropped: %s\n", e.what());
            std::fflush(stdout);
        }
        return E_ok;
    }

private:
    struct Item
    {
        TaviInterface* sink = nullptr;
        std::vector<uint64_t> words;
        bool hasOrigin = false;
        TaviRequestOrigin origin;
    };

    static thread_local bool onThread_;
    std::vector<TaviInterface*> hosted_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    bool stop_ = false;
    std::thread thread_;
};

thread_local bool SimulationThread::onThread_ = false;

/// 4 KiB of memory at address 0, bytes 0, 1, 2, ... 255, 0, 1, ...
struct Ram
{
    static constexpr uint64_t kSize = 4096;
    uint8_t bytes[kSize];

    Ram()
    {
        for (uint64_t i = 0; i < kSize; ++i)
            bytes[i] = static_cast<uint8_t>(i);
    }
    static TaviErrorCode read(void* context, TaviMemorySpaceInfo const&, uint64_t address, uint64_t byteWidth,
                              uint64_t count, TaviValueMap const&, TaviMemoryReadResult& result)
    {
        auto& self = *static_cast<Ram*>(context);
        const uint64_t size = byteWidth * count;
        if (address >= kSize || size > kSize - address)
            return E_error_memory_abort;
        result.data.assign((size + 7) / 8, 0);
        for (uint64_t i = 0; i < size; ++i)
            result.data[i / 8] |= uint64_t(self.bytes[address + i]) << (8 * (i % 8));
        return E_ok;
    }
    static TaviErrorCode write(void* context, TaviMemorySpaceInfo const&, uint64_t address, uint64_t byteWidth,
                               uint64_t count, TaviValueMap const&, uint64_t const* data, std::vector<uint64_t>&)
    {
        auto& self = *static_cast<Ram*>(context);
        const uint64_t size = byteWidth * count;
        if (address >= kSize || size > kSize - address)
            return E_error_memory_abort;
        for (uint64_t i = 0; i < size; ++i)
            self.bytes[address + i] = static_cast<uint8_t>(data[i / 8] >> (8 * (i % 8)));
        return E_ok;
    }
};

/// R0..R3 start as 0x1000 + n; NAME as "core0".
struct CoreRegisters
{
    uint64_t values[4] = {0x1000, 0x1001, 0x1002, 0x1003};
    std::string name = "core0";
    uint64_t nameId = 0;

    static TaviErrorCode read(void* context, TaviResourceEntry const& entry, TaviResourceReadResult& result)
    {
        auto& self = *static_cast<CoreRegisters*>(context);
        if (entry.rscId == self.nameId)
            result.strings.push_back(self.name);
        else
            result.data.push_back(self.values[entry.rscId]);
        return E_ok;
    }
    static TaviErrorCode write(void* context, TaviResourceEntry const& entry, TaviResourceWriteValue const& value)
    {
        auto& self = *static_cast<CoreRegisters*>(context);
        if (entry.rscId == self.nameId) {
            if (value.text == nullptr)
                return E_argument_type_mismatch;
            self.name = *value.text;
        } else {
            if (value.data == nullptr)
                return E_argument_type_mismatch;
            self.values[entry.rscId] = *value.data;
        }
        return E_ok;
    }
};

/// The three component instances. Made before the simulation thread runs;
/// destroyed after it ended.
class Components
{
public:
    explicit Components(TaviGlobalInstance& global)
        : memory_(&global, "component.memory", TaviInstance::THROW_ON_ERROR),
          resources_(&global, "component.resources", TaviInstance::THROW_ON_ERROR),
          events_(&global, "component.events", TaviInstance::THROW_ON_ERROR)
    {
        TaviInstanceMemory* memory = memory_.getAddOns()->getMemoryAddOn();
        memory->setDefaultReadDelegate(TaviMemoryReadDelegate(&ram_, &Ram::read));
        memory->setDefaultWriteDelegate(TaviMemoryWriteDelegate(&ram_, &Ram::write));
        TaviMemorySpaceInfo& space = memory->addMemorySpace("ram");
        space.description = "Main memory";
        space.minAddr = 0;
        space.maxAddr = Ram::kSize - 1;
        space.endianness = "little";
        space.supportedByteWidths = 0xF;

        TaviInstanceAddOns* addOns = resources_.getAddOns();
        addOns->defaultRead = TaviResourceReadDelegate(&core_, &CoreRegisters::read);
        addOns->defaultWrite = TaviResourceWriteDelegate(&core_, &CoreRegisters::write);
        addOns->beginResourceGroup("Core", "Core registers");
        for (int n = 0; n < 4; ++n)
            addOns->addRegister("R" + std::to_string(n), 64, "General purpose register " + std::to_string(n) + ".");
        core_.nameId = addOns->addStringRegister("NAME", "Name of the core.")->rscId;

        TaviEventSourceRecord& source = events_.getAddOns()->getEventAddOn()->addEventSource("TEST_EVENT");
        source.description = "Test events, emitted by test_emitEvents.";
        source.addField("COUNTER", "uint", 64, "Number of the event within its call.");
        source.addField("TEXT", "string", 0, "The text given to the call.");
        source.createDelegate = TaviEventStream::makeCreateDelegate(&testEvents_);
        events_.registerFunction("test_emitEvents", this, &Components::handleEmitEvents, kEmitInfo, "Components");
        events_.registerFunction("test_unregisterInstance", this, &Components::handleUnregisterInstance,
                                 kUnregisterInfo, "Components");
    }

    void host(SimulationThread& thread)
    {
        for (TaviInstance* instance : {&memory_, &resources_, &events_})
            thread.host(&instance->functionDecoder);
    }
    void setAnswerBound(std::chrono::milliseconds bound)
    {
        for (TaviInstance* instance : {&memory_, &resources_, &events_})
            instance->setAnswerBound(bound);
    }

private:
    void handleEmitEvents(TaviIncomingRequest& request)
    {
        const uint64_t count = request.getArgU64(kCount);
        const std::string text = request.getArgString(kText);
        for (uint64_t n = 0; n < count; ++n) {
            testEvents_.beginEvent(n);
            testEvents_.addFieldU64(kCounterField, n);
            testEvents_.addFieldString(kTextField, text);
            testEvents_.sendEvent();
        }
        request.setVoidResponse();
        events_.sendResponse(request);
    }

    void handleUnregisterInstance(TaviIncomingRequest& request)
    {
        const uint64_t instId = request.getArgU64(kAInstId);
        TaviErrorCode code;
        {
            // The process's own act, not the asking peer's.
            TaviRequestOriginScope own(nullptr);
            code = events_.taviCallNoThrow.instanceRegistry_unregisterInstance(instId);
        }
        if (code == E_ok)
            request.setVoidResponse();
        else
            request.setErrorResponse(code, events_.lastError(), std::string());
        events_.sendResponse(request);
    }

    Ram ram_;
    CoreRegisters core_;
    TaviEventBroadcaster testEvents_;
    TaviInstance memory_;
    TaviInstance resources_;
    TaviInstance events_;
};

/// Starts the server as the engine does; the port, or -1 after reporting why not.
long startServer(TaviGlobalInstance& global, std::string const& spec)
{
    TaviOutgoingRequest request;
    request.beginRequest("tcpServer_start", 0);
    if (spec.empty()) {
        request.params().member("minPort").writeU64(kMinPort);
        request.params().member("maxPort").writeU64(kMaxPort);
    } else {
        request.params().member("connectionSpec").writeString(spec);
    }
    try {
        global.getInstance().sendRequest(request, true);
    } catch (TaviErrorException const& e) {
        if (e.getErrorCode() == E_help_message)
            std::fprintf(stderr, "TCP server not started because \"help\" was specified\n\n%s", e.getMessage().c_str());
        else
            std::fprintf(stderr, "Starting Tavi TCP server failed: %s\n", e.getMessage().c_str());
        return -1;
    }
    TaviU64JsonReader result = request.getResultReader();
    if (spec.empty())
        return static_cast<long>(result.readU64());
    // An object with "port", or an empty one when no port applies.
    TaviU64JsonObjectReader object = result.readObject();
    std::string_view name;
    while (result.cur() < object.objectEnd()) {
        result.readStringView(name, true);
        if (name == "port")
            return static_cast<long>(result.readU64());
        result.skipValue();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every thread started from here on inherits the mask; main takes the signals.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    const std::string spec = argc > 1 ? argv[1] : "";
    int status = 0;
    {
        TaviGlobalInstance global;
        Components components(global);
        SimulationThread simulation;
        components.host(simulation);
        // How long the instances wait for a peer that does not answer; the
        // clients of waiting calls hold their answers longer than the default.
        if (uint64_t const bound = getEnvU64("TAVI_TEST_ANSWER_BOUND_MS", 0)) {
            global.getInstance().setAnswerBound(std::chrono::milliseconds(bound));
            components.setAnswerBound(std::chrono::milliseconds(bound));
        }
        simulation.start();
        global.setProxyInterface(&simulation);

        long const port = startServer(global, spec);
        if (port < 0) {
            status = 1;
        } else {
            if (getEnvU64("TAVI_PRINT_PORT_NUMBER", 0) != 0) {
                std::fflush(stdout);
                std::printf("Tavi server started listening to port %ld\n", port);
                std::fflush(stdout);
            }
            int received = 0;
            sigwait(&signals, &received);
            TaviOutgoingRequest stop;
            stop.beginRequest("tcpServer_stop", 0);
            global.getInstance().sendRequest(stop, false);
        }
        simulation.stop();
        global.setProxyInterface(nullptr);
    }
    return status;
}
