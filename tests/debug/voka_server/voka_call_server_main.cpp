// A test server for voka_calls.py: per-target servers over two scripted
// targets ("core": callbacks, profiling, disassembler, cache; "plain":
// nothing of these, callbacks refused) and a broker server
// ("_BROKER_CHANNEL_") over a broker double with two factories. Prints
// "port N" once listening, then reads commands, one per line:
//   last TARGET                 prints "last TEXT", the target's last call
//   notify TARGET WHAT ARGS     a target notification (mode A B, reset L,
//                               tick, string TEXT, refresh R, kill, open F M,
//                               close S, output STREAM HEX, input STREAM N,
//                               bypass TEXT, lookup TEXT, resource NAME V,
//                               hazard V); prints "result ..." when done
//   broker WHAT ARGS            a broker notification through what the broker
//                               was given (error TEXT, message TEXT,
//                               shutdown, killed); prints "ok"
//   released                    prints "released N" (simulation releases)
//   destroy broker              deletes the broker server
//   background TARGET WHAT ARGS a target notification on a thread of its own
//                               (as the simulation thread makes them); prints
//                               "ok", and "result ..." when it is done
//   stop                        shuts down as the registry does (every target
//                               server killed, the transport stopped, the
//                               notifications' threads joined, the servers
//                               deleted), prints "stopped MS" and ends
// Options: --start P --end P (0 0: a port of the system's choice),
// --call-timeout-ms MS (the sender's, 1000).
#include "debug/voka_server/ConnServer.h"
#include "debug/voka_server/IPCReceiver.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKAHostInterface.h"
#include "debug/voka_server/VOKAMarshaller.h"
#include "debug/voka_server/VOKAServer.h"

#include "tests/debug/voka_server/support/ScriptedTarget.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vexal;
using voka_server_test::ScriptedTarget;

// Stands for the one simulation that the broker and both of its factories hand out. It counts
// releases in an atomic owned by main, which must outlive it.
class SimulationDouble : public VOKASimulation
{
public:
    explicit SimulationDouble(std::atomic<int>* released) : released_(released) {}
    Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    void Release(bool shutdown) override
    {
        ++*released_;
        std::printf("simulation released %d\n", shutdown ? 1 : 0);
        std::fflush(stdout);
    }
    void AddCallbackObject(VOKASimulationCallback*) override {}
    void RemoveCallbackObject(VOKASimulationCallback*) override {}
    // Pages through two entries: i walks the targets from start while n fills infos from 0. With
    // start 1 and desired 5, infos[0] becomes "plain" and actual is 1.
    VOKAReturn_t GetTargetInfos(uint32_t start, uint32_t desired, VOKATargetInfo_t* infos, uint32_t* actual) override
    {
        uint32_t n = 0;
        for (uint32_t i = start; i < 2 && n < desired; ++i, ++n)
            infos[n] = VOKATargetInfo_t(i, "Scripted", i == 0 ? "core" : "plain", "1.0", "", "Core", 0, true, 0, "Sys",
                                        0, "", false);
        *actual = n;
        // A start of 2, just past the last entry, is still OK with actual 0, so a caller that
        // pages to the end sees no error; 3 and above is an illegal argument.
        return start > 2 ? VOKA_STATUS_IllegalArgument : VOKA_STATUS_OK;
    }
    VOKA* GetTarget(uint32_t) override { return nullptr; }

private:
    std::atomic<int>* released_;
};

// Keeps the name and simulation pointers without owning them, so both must outlive the factory.
// The name serves as the description and as the name of its one parameter too.
class FactoryDouble : public VOKASimulationFactory
{
public:
    FactoryDouble(char const* name, SimulationDouble* simulation) : name_(name), simulation_(simulation) {}
    Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    void Release() override {}
    char const* GetName() override { return name_; }
    char const* GetDescription() override { return name_; }
    VOKAReturn_t GetParameterInfos(uint32_t start, uint32_t desired, VOKAParameterInfo_t* infos,
                                   uint32_t* actual) override
    {
        *actual = 0;
        // The single parameter, ID 7, is given only for a page that starts at 0 and has room; any
        // other request is OK with a count of 0.
        if (start == 0 && desired > 0) {
            infos[0] = VOKAParameterInfo_t(7, name_, VOKA_PARAM_INT, "factory parameter", 0, 0, 1, 0, "");
            *actual = 1;
        }
        return VOKA_STATUS_OK;
    }
    VOKASimulation* Instantiate(VOKAParameterValue_t* values, VOKAErrorCallback* errorCallback,
                                VOKASimulationCallback* simulationCallback, uint8_t const*) override
    {
        // The values carry no length: the entry with ID 0xFFFFFFFF ends them and is not counted.
        // IDs 7, 0xFFFFFFFF print a count of 1. Without that entry the loop would run past the
        // array, so even an empty list needs it.
        size_t count = 0;
        while (values[count].parameterID != 0xFFFFFFFF)
            ++count;
        std::printf("instantiate %s %zu\n", name_, count);
        std::fflush(stdout);
        error = errorCallback;
        callback = simulationCallback;
        return simulation_;
    }

    VOKAErrorCallback* error = nullptr;
    VOKASimulationCallback* callback = nullptr;

private:
    char const* name_;
    SimulationDouble* simulation_;
};

// Holds its two factories by value and hands out pointers to them, so those pointers are good only
// while the broker lives. Both factories share the simulation that SelectSimulation returns.
class BrokerDouble : public VOKABroker
{
public:
    explicit BrokerDouble(SimulationDouble* simulation)
        : simulation_(simulation), first_("first", simulation), second_("second", simulation)
    {
    }
    Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    void Release() override {}
    VOKAReturn_t GetSimulationFactories(uint32_t start, uint32_t desired, VOKASimulationFactory** factories,
                                        uint32_t* actual) override
    {
        VOKASimulationFactory* all[] = {&first_, &second_};
        uint32_t n = 0;
        // Same paging as for the targets: start 1 with desired 1 yields only the second factory,
        // and a start of 2 or more yields none, still with OK.
        for (uint32_t i = start; i < 2 && n < desired; ++i, ++n)
            factories[n] = all[i];
        *actual = n;
        return VOKA_STATUS_OK;
    }
    VOKAReturn_t GetSimulationInfos(uint32_t start, uint32_t desired, VOKASimulationInfo_t* infos,
                                    uint32_t* actual) override
    {
        *actual = 0;
        if (start == 0 && desired > 0) {
            // Only the id is written; the other fields keep what the caller put there.
            infos[0].id = 9;
            *actual = 1;
        }
        return VOKA_STATUS_OK;
    }
    VOKASimulation* SelectSimulation(uint32_t id, VOKAErrorCallback* errorCallback,
                                     VOKASimulationCallback* simulationCallback, uint8_t const*) override
    {
        // The id is printed but not checked, so any id selects the same simulation.
        std::printf("select %u\n", id);
        std::fflush(stdout);
        // The broker command in main calls through these two pointers. They stay null until a
        // simulation is selected here, and a later selection replaces them.
        error = errorCallback;
        callback = simulationCallback;
        return simulation_;
    }

    VOKAErrorCallback* error = nullptr;
    VOKASimulationCallback* callback = nullptr;

private:
    SimulationDouble* simulation_;
    FactoryDouble first_;
    FactoryDouble second_;
};

/// The target entry: console input from a fixed line, the rest noted.
class EntryDouble : public VOKAWrapperHostInterface
{
public:
    explicit EntryDouble(VOKA* target) : target_(target) {}
    void setServer(VOKAServer*) override {}
    VOKA* getVOKA() override { return target_; }
    uint32_t addRef(uint16_t*) override { return 0; }
    uint32_t release(uint16_t*) override { return 0; }
    // Only counted; the released command prints the total as its "legacy" number.
    void releaseLegacy() override { ++legacyReleases; }
    void setProtocolVersion(uint32_t) override {}
    uint32_t setApplication(char const* fileName) override
    {
        // The lock pairs with applicationName(), which the command loop calls, so that the string
        // is not read while a request assigns it.
        std::lock_guard<std::mutex> guard(lock);
        application = fileName;
        return 0;
    }
    // Returns a copy made under the lock, so the caller can go on using the text after the lock is
    // gone.
    std::string applicationName()
    {
        std::lock_guard<std::mutex> guard(lock);
        return application;
    }
    void outputText(char const*) override {}
    // With room for 12 bytes or more, count becomes 11, the length of the text without its closing
    // 0.
    void readInput(uint32_t, uint32_t size, uint32_t* count, char* buffer) override
    {
        *count = static_cast<uint32_t>(std::snprintf(buffer, size, "from stdin\n"));
    }

    std::atomic<int> legacyReleases{0};

private:
    std::mutex lock;
    std::string application;

public:
private:
    VOKA* target_;
};

class HostDouble : public VOKAHostInterface
{
public:
    void simulationSelected() override { std::printf("host simulationSelected\n"); }
    void shutdown(bool flag) override
    {
        std::printf("host shutdown %d\n", flag ? 1 : 0);
        std::fflush(stdout);
    }
    // Runs the request on the calling thread before returning, with no queue between the transport
    // and the receiver.
    void handleRequest(Packet const& packet, VOKACallReceiver* receiver) override { receiver->handleRequest(packet); }
    void getTargetInfo(TargetEntry const&, VOKATargetInfo_t*) override {}
};

// Takes two digits at a time and drops an odd last one: "0aff" gives 0x0A, 0xFF and "abc" gives
// only 0xAB. A pair that does not start with a hex digit becomes 0.
std::vector<uint8_t> fromHex(std::string const& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return bytes;
}

std::string toHex(char const* bytes, size_t count)
{
    std::string hex;
    char digits[3];
    for (size_t i = 0; i < count; ++i) {
        // The cast keeps bytes from 0x80 up at two digits. Where char is signed, 0x80 would
        // otherwise widen to ffffff80, and the three-byte buffer would cut that to "ff".
        std::snprintf(digits, sizeof digits, "%02x", static_cast<uint8_t>(bytes[i]));
        hex += digits;
    }
    return hex;
}

// Reads WHAT and its arguments from the stream, makes the matching callback on the calling thread
// and returns the text to print after "result". Text arguments end at white space, and a missing
// number counts as 0. An unknown WHAT makes no call and still returns "done". It keeps no shared
// state of its own, since background threads run it alongside the command loop.
std::string notify(VOKACallbackObj* server, VOKAProfilingCallbacks* profiling, std::istringstream& in)
{
    std::string what;
    in >> what;
    if (what == "mode") {
        uint32_t a = 0;
        uint32_t b = 0;
        in >> a >> b;
        server->modeChange(a, b);
    } else if (what == "reset") {
        uint32_t level = 0;
        in >> level;
        server->reset(level);
    } else if (what == "tick") {
        server->cycleTick();
    } else if (what == "string") {
        std::string text;
        in >> text;
        server->doString(text.c_str());
    } else if (what == "refresh") {
        uint32_t reason = 0;
        in >> reason;
        server->refresh(reason);
    } else if (what == "kill") {
        server->killInterface();
    } else if (what == "open") {
        std::string file;
        std::string mode;
        in >> file >> mode;
        return std::to_string(server->appliOpen(file.c_str(), mode.c_str()));
    } else if (what == "close") {
        uint32_t stream = 0;
        in >> stream;
        return std::to_string(server->appliClose(stream));
    } else if (what == "output") {
        uint32_t stream = 0;
        std::string hex;
        in >> stream >> hex;
        std::vector<uint8_t> const bytes = fromHex(hex);
        // A marker for a count that the call leaves alone: the result then shows 57005 instead of
        // a plausible number.
        uint32_t actual = 0xDEAD;
        server->appliOutput(stream, static_cast<uint32_t>(bytes.size()), &actual,
                            reinterpret_cast<char const*>(bytes.data()));
        return std::to_string(actual);
    } else if (what == "input") {
        uint32_t stream = 0;
        uint32_t count = 0;
        in >> stream >> count;
        // The extra byte gives the buffer an element even for a count of 0. Adding it as size_t
        // keeps a count of 0xFFFFFFFF from wrapping to 0 where size_t is 64 bits wide.
        std::vector<char> buffer(count + size_t(1), '\0');
        uint32_t actual = 0xDEAD;
        server->appliInput(stream, count, &actual, buffer.data());
        // The count is printed as reported, but the hex is held to the bytes asked for. If a
        // request for 4 bytes leaves both actual and the buffer alone, the result is "57005
        // 00000000", with no read past the buffer.
        return std::to_string(actual) + " " + toHex(buffer.data(), std::min<size_t>(actual, count));
    } else if (what == "bypass" || what == "lookup") {
        std::string text;
        in >> text;
        // The preset text comes back in the result when the call writes no response, which tells
        // that case from an empty response.
        char response[64] = "untouched";
        uint32_t const result =
            what == "bypass"
                ? server->bypass(static_cast<uint32_t>(text.size()), text.c_str(), sizeof response, response)
                : server->lookupSymbol(static_cast<uint32_t>(text.size()), text.c_str(), sizeof response, response);
        return std::to_string(result) + " " + response;
    } else if (what == "resource") {
        std::string name;
        uint32_t value = 0;
        in >> name >> value;
        profiling->profileResourceAccess(name.c_str(), value);
    } else if (what == "hazard") {
        // Zeroed first, so that the fields not set below have fixed values. Only the kind comes
        // from the command.
        VOKAProfileHazardEntry_t entry{};
        in >> entry.kind;
        copyVOKAText(entry.first, "r1");
        copyVOKAText(entry.second, "r2");
        entry.cycles = 99;
        profiling->profileRegisterHazard(entry);
    }
    return "done";
}

}  // namespace

// Builds the doubles and servers, starts the transport and then obeys commands until stop or the
// end of input. Objects hold plain pointers to ones declared earlier, so the order of the
// declarations matters: locals are destroyed in reverse, and each user goes before what it uses.
int main(int argc, char** argv)
{
    int start = 7000;
    int end = 7063;
    int callTimeoutMs = 1000;
    // Options are read in pairs. A last argument without a value is ignored, an unknown option is
    // skipped along with its value, and a value that is not a number becomes 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string const option = argv[i];
        long const value = std::strtol(argv[i + 1], nullptr, 10);
        if (option == "--start")
            start = static_cast<int>(value);
        else if (option == "--end")
            end = static_cast<int>(value);
        else if (option == "--call-timeout-ms")
            callTimeoutMs = static_cast<int>(value);
    }
    std::atomic<int> released{0};
    SimulationDouble simulation(&released);
    BrokerDouble broker(&simulation);
    ScriptedTarget core(true);
    ScriptedTarget plain(false);
    EntryDouble coreEntry(&core);
    EntryDouble plainEntry(&plain);
    HostDouble host;

    VOKAMarshaller marshaller;
    VOKAFrontEndCallReceiver receiver;
    VOKACallSender sender(callTimeoutMs, &marshaller);
    VOKAConnectionCB connectionCB(&sender, &receiver, &marshaller);
    // All three servers share this reply receiver and the one sender, so the call timeout given on
    // the command line applies to each of them.
    IResponseReceiver* replies = &receiver.callReceiver();
    auto coreServer = std::make_unique<VOKAServer>(replies, &sender);
    auto plainServer = std::make_unique<VOKAServer>(replies, &sender);
    auto brokerServer = std::make_unique<VOKAServer>(replies, &sender);
    coreServer->connectToTarget(&core, &coreEntry);
    plainServer->connectToTarget(&plain, &plainEntry);
    // This server gets a broker in place of a target and entry.
    brokerServer->setBroker(&broker);
    for (VOKAServer* server : {coreServer.get(), plainServer.get(), brokerServer.get()})
        server->setHostInterface(&host);

    // Declared after the three servers, so that on return it is destroyed before the servers
    // registered with it.
    ConnServer server;
    server.initialize("localhost", start, end, &connectionCB);
    // Services, targets and hosts are all set before start(), so the first connection finds them
    // complete.
    server.registerService("core", coreServer.get());
    server.registerService("plain", plainServer.get());
    server.registerService("_BROKER_CHANNEL_", brokerServer.get());
    if (!server.start()) {
        std::printf("failed\n");
        // Needs no flush, as returning from main flushes stdout.
        return 1;
    }
    server.setAccepting(true);
    std::printf("port %d\n", server.port());
    std::fflush(stdout);
    std::vector<std::thread> background;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "last") {
            std::string name;
            in >> name;
            // Any name other than "core" means the plain target, here and in the commands below.
            std::printf("last %s\n", (name == "core" ? core : plain).last().c_str());
        } else if (command == "notify") {
            std::string name;
            in >> name;
            VOKAServer* target = name == "core" ? coreServer.get() : plainServer.get();
            // Runs on the command loop, so no further command is read until the notification
            // returns. Use background for one that must wait while other commands go on.
            std::string const result =
                notify(static_cast<VOKACallbackObj*>(target), static_cast<VOKAProfilingCallbacks*>(target), in);
            std::printf("result %s\n", result.c_str());
        } else if (command == "profiling") {
            std::string what;
            in >> what;
            // Goes through the pointer the core target holds, where notify calls the server
            // directly. The reply is "ok 1" if the target holds callbacks and "ok 0" if not,
            // whatever WHAT was.
            VOKAProfilingCallbacks* callbacks = core.profilingCallbacks();
            if (callbacks != nullptr && what == "resource")
                callbacks->profileResourceAccess("bus", 5);
            std::printf("ok %d\n", callbacks != nullptr ? 1 : 0);
        } else if (command == "broker") {
            std::string what;
            std::string text;
            in >> what >> text;
            // Before a simulation is selected the pointers are null, and the command makes no call
            // but still answers "ok".
            if (what == "error" && broker.error != nullptr)
                broker.error->Error(2, 17, 4, text.c_str());
            else if (what == "message" && broker.callback != nullptr)
                broker.callback->simMessage(text.c_str());
            else if (what == "shutdown" && broker.callback != nullptr)
                broker.callback->simShutdown();
            else if (what == "killed" && broker.callback != nullptr)
                broker.callback->simKilled();
            std::printf("ok\n");
        } else if (command == "released") {
            std::printf("released %d legacy %d\n", released.load(), coreEntry.legacyReleases.load());
        } else if (command == "application") {
            std::printf("application %s\n", coreEntry.applicationName().c_str());
        } else if (command == "destroy") {
            // The service is taken out of the transport before the server is deleted, so that no
            // lookup by this name can reach a deleted object.
            server.registerService("_BROKER_CHANNEL_", nullptr);
            brokerServer.reset();
            std::printf("ok\n");
        } else if (command == "background") {
            std::string name;
            in >> name;
            VOKAServer* target = name == "core" ? coreServer.get() : plainServer.get();
            std::string rest;
            // The rest of the line is copied into the thread, because the loop's line and stream
            // are reused for the next command while the thread may still be running.
            std::getline(in, rest);
            background.emplace_back([target, rest] {
                std::istringstream args(rest);
                std::string const result =
                    notify(static_cast<VOKACallbackObj*>(target), static_cast<VOKAProfilingCallbacks*>(target), args);
                std::printf("result %s\n", result.c_str());
                std::fflush(stdout);
            });
            // The thread is already running, so its "result" line may come out before this "ok"; a
            // reader must accept either order.
            std::printf("ok\n");
        } else if (command == "stop") {
            // The time covers the whole shutdown, from the first kill to the deletion of the last
            // server, including any wait for background notifications.
            auto const before = std::chrono::steady_clock::now();
            coreServer->killInterface();
            plainServer->killInterface();
            server.stop();
            // The threads use plain pointers to the servers, so they must have ended before the
            // servers are disconnected and deleted below.
            for (std::thread& thread : background)
                thread.join();
            coreServer->disconnectFromTarget();
            plainServer->disconnectFromTarget();
            coreServer.reset();
            plainServer.reset();
            // Does nothing if destroy has already deleted the broker server.
            brokerServer.reset();
            auto const ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
            std::printf("stopped %lld\n", static_cast<long long>(ms.count()));
            std::fflush(stdout);
            return 0;
        }
        // Flushes the answers of all commands that reach this point. With stdout on a pipe the
        // text would otherwise stay in the buffer while the reader waits for it. An unknown
        // command prints nothing.
        std::fflush(stdout);
    }
    // Reached when input ends without a stop command. The shutdown keeps the same order but prints
    // nothing, and leaves the servers to be deleted as main returns.
    coreServer->killInterface();
    plainServer->killInterface();
    server.stop();
    // Destroying a std::thread that is still joinable ends the process through std::terminate, so
    // the joins are needed on this path too.
    for (std::thread& thread : background)
        thread.join();
    return 0;
}
