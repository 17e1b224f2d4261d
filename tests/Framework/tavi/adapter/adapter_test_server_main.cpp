// A simulation seen by debuggers in other processes: one test component
// "Top.target" (the tree's TestTarget: registers, parameters and memory
// spaces behind its generic debug view) whose component trace holds the
// source INSN (PC uint of 8 bytes, NAME string of at most 16), presented by
// the adapter manager as the instance "component.Top.target" and served by
// the global instance over TCP. As in the engine, the component's instance
// answers on the simulation thread (here the main thread), where the
// component also emits its records.
//
// Usage: tavi_adapter_test_server CONNECTION_SPEC
// Prints "Tavi server started listening to port N" once it serves, then
// reads commands from its standard input, one a line, and answers each with
// one line:
//   fire PC TIME NAME   moves simulated time to TIME and emits one INSN
//                       record; answers "fired"
//   quit                stops the server and ends with status 0
// A server that cannot start ends with status 1 and says why.
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/adapter/VOKATaviAdapterManager.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventSource.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/support/ConnectionTavi.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TestSimulationContext.h"
#include "tests/support/TestTarget.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using tavi::q0lyn::TaviErrorException;
using tavi::q0lyn::TaviGlobalInstance;
using tavi::q0lyn::TaviOutgoingRequest;

/// The one target of the simulation.
class Simulation : public vexal::VOKASimulation
{
public:
    explicit Simulation(vexal::VOKA* target)
        : target_(target),
          info_(0, "TestTarget", "Top.target", "1.0", "A test component.", "Peripheral", 3, false, 0, "", 0, "", false)
    {
    }
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, IFNAME()) == 0 ? this : nullptr;
    }
    void Release(bool) override {}
    void AddCallbackObject(vexal::VOKASimulationCallback*) override {}
    void RemoveCallbackObject(vexal::VOKASimulationCallback*) override {}
    vexal::VOKAReturn_t GetTargetInfos(uint32_t start, uint32_t, vexal::VOKATargetInfo_t* out,
                                       uint32_t* delivered) override
    {
        *delivered = start == 0 ? 1 : 0;
        if (start == 0)
            out[0] = info_;
        return vexal::VOKA_STATUS_OK;
    }
    vexal::VOKA* GetTarget(uint32_t id) override { return id == 0 ? target_ : nullptr; }

private:
    vexal::VOKA* target_;
    vexal::VOKATargetInfo_t info_;
};

/// The one traced component, at the target's path.
class TraceSystem : public RUVO::v1::SystemTraceInterface
{
public:
    explicit TraceSystem(zg::ComponentTrace* trace) : trace_(trace) {}
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, "SystemTraceInterface1") == 0 ? this : nullptr;
    }
    uint32_t GetNumOfTraceComponents() override { return 1; }
    char const* GetComponentTracePath(uint32_t) override { return "Top.target"; }
    RUVO::v1::ComponentTraceInterface* GetComponentTraceByPath(char const*) override { return trace_; }
    RUVO::v1::ComponentTraceInterface* GetComponentTrace(uint32_t) override { return trace_; }

private:
    zg::ComponentTrace* trace_;
};

/// The simulation thread: runs, in order, the work posted to it and the
/// messages for the hosted instances; everything else is delivered at once
/// on the sending thread.
class SimulationThread : public tavi::q0lyn::TaviProxyInterface
{
public:
    /// Before the first message.
    void host(tavi::q0lyn::TaviInterface* sink) { hosted_.push_back(sink); }
    void post(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(work));
        }
        changed_.notify_all();
    }
    /// Runs on the calling thread until `stop` has been posted and run.
    void run()
    {
        onThread_ = true;
        while (!stopped_)
            processAsyncMessages(true);
        onThread_ = false;
    }
    void stop()
    {
        post([this] { stopped_ = true; });
    }

    void forwardMessage(tavi::q0lyn::TaviInterface* sink, uint64_t, uint64_t const* message) override
    {
        bool hosted = false;
        for (tavi::q0lyn::TaviInterface* h : hosted_)
            hosted = hosted || h == sink;
        if (!hosted) {
            sink->taviHandleMessage(message);
            return;
        }
        std::vector<uint64_t> words(message, message + (message[0] & 0xFFFFFFFFFFFFull));
        tavi::q0lyn::TaviRequestOrigin const* current = tavi::q0lyn::currentRequestOrigin();
        bool const fromPeer = current != nullptr;
        tavi::q0lyn::TaviRequestOrigin origin = fromPeer ? *current : tavi::q0lyn::TaviRequestOrigin();
        post([sink, words = std::move(words), fromPeer, origin] {
            tavi::q0lyn::TaviRequestOriginScope scope(fromPeer ? &origin : nullptr);
            try {
                sink->taviHandleMessage(words.data());
            } catch (std::exception const& e) {
                std::printf("tavi_adapter_test_server: message dropped: %s\n", e.what());
                std::fflush(stdout);
            }
        });
    }
    int processAsyncMessages(bool waitForMessage) override
    {
        if (!onThread_)
            return tavi::q0lyn::E_current_thread_does_not_have_a_message_queue;
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (waitForMessage)
                changed_.wait(lock, [this] { return !queue_.empty(); });
            if (queue_.empty())
                return tavi::q0lyn::E_ok;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
        return tavi::q0lyn::E_ok;
    }

private:
    static thread_local bool onThread_;
    std::vector<tavi::q0lyn::TaviInterface*> hosted_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    bool stopped_ = false;
};

thread_local bool SimulationThread::onThread_ = false;

/// Starts the TCP server as the engine does; the port, or -1 after saying why not.
long startServer(TaviGlobalInstance& global, std::string const& spec)
{
    TaviOutgoingRequest request;
    request.beginRequest("tcpServer_start", 0);
    request.params().member("connectionSpec").writeString(spec);
    try {
        global.getInstance().sendRequest(request, true);
    } catch (TaviErrorException const& e) {
        std::fprintf(stderr, "Starting Tavi TCP server failed: %s\n", e.getMessage().c_str());
        return -1;
    }
    tavi::q0lyn::TaviU64JsonReader result = request.getResultReader();
    tavi::q0lyn::TaviU64JsonObjectReader object = result.readObject();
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavi_adapter_test_server CONNECTION_SPEC\n");
        return 1;
    }
    int status = 0;
    {
        TaviGlobalInstance global;
        zg::EventSource<uint64_t, char const*> insn("INSN", "Instructions executed.");
        TestTarget target;
        insn.addField("PC", "Program counter.", RUVO::v1::kFieldUnsigned, 8, 0);
        insn.addField("NAME", "Mnemonic.", RUVO::v1::kFieldString, 0, 16);
        target.view->getComponentTrace().addTraceSource(&insn);

        zg_test::ManualScheduler scheduler;
        Simulation simulation(target.view.get());
        TraceSystem traceSystem(&target.view->getComponentTrace());
        zg_test::ConnectionTavi caTavi(&global);
        zg_test::TestSimulationContext context;
        context.getGlobalInterface()->RegisterInterface(zg::CATaviInterface::IFNAME(), 0, &caTavi);
        context.components().registerComponent("scheduler", &scheduler);
        context.components().registerComponent("vokaSimulation", &simulation);
        context.components().registerComponent("ruvoRegistry", &traceSystem);
        auto manager = std::make_unique<VOKATaviAdapterManager>(context);

        SimulationThread simulationThread;
        for (VOKATaviAdapterManager::CreatedInstance const& created : manager->getCreatedInstances())
            simulationThread.host(&created.instance->functionDecoder);
        global.setProxyInterface(&simulationThread);

        long const port = startServer(global, argv[1]);
        if (port < 0) {
            status = 1;
        } else {
            std::printf("Tavi server started listening to port %ld\n", port);
            std::fflush(stdout);
            // Commands become work of the simulation thread, in order with the
            // requests that arrived before them.
            std::thread commands([&] {
                std::string line;
                while (std::getline(std::cin, line) && line != "quit") {
                    std::istringstream command(line);
                    std::string verb;
                    std::string name;
                    uint64_t pc = 0;
                    uint64_t time = 0;
                    command >> verb >> std::hex >> pc >> std::dec >> time >> name;
                    simulationThread.post([&scheduler, &insn, verb, name, pc, time] {
                        if (verb == "fire") {
                            scheduler.advanceTo(time);
                            insn.fire(pc, name.c_str());
                            std::printf("fired\n");
                        } else {
                            std::printf("unknown command\n");
                        }
                        std::fflush(stdout);
                    });
                }
                simulationThread.stop();
            });
            simulationThread.run();
            commands.join();
            TaviOutgoingRequest stop;
            stop.beginRequest("tcpServer_stop", 0);
            global.getInstance().sendRequest(stop, false);
        }
        global.setProxyInterface(nullptr);
        // The instances go before the component they describe.
        manager.reset();
    }
    return status;
}
