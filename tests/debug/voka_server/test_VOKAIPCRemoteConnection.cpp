// The remote-connection plug-in's registration against a simulation double:
// its error lines, one per failing step and only the first, the call
// time-out from the environment, two targets of one name, and the call logs
// whichever of the engine and the plug-in reaches a target first.

#include "Framework/voka_logger/VOKALoggerSet.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "debug/voka_server/DefaultQEDIRegistry.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/VOKAIPCRemoteConnection.h"
#include "debug/voka_server/VOKAServer.h"

#include "tests/support/FakeVOKA.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace vexal;

/// A target that answers its own interface and its mode; its callback
/// registration gives `addCallback`.
class Target : public FakeVOKA
{
public:
    Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, VOKA::IFNAME()) == 0 ? this : nullptr;
    }
    R VOKAXfaceAddCallback(VOKACallbackObj*, uint8_t const*) override { return addCallback; }
    R VOKAExecGetMode(uint32_t* mode) override
    {
        *mode = 1;
        return VOKA_STATUS_OK;
    }
    /// Gives `ownName` as its instance name, when set.
    R VOKAGetTargetInfo(VOKATargetInfo_t* info) override
    {
        if (ownName == nullptr)
            return FakeVOKA::VOKAGetTargetInfo(info);
        *info = VOKATargetInfo_t(0, "Core", ownName, "1.0", "", "Core", 0, true, 0, "Sys", 0, "", false);
        return VOKA_STATUS_OK;
    }

    R addCallback = VOKA_STATUS_OK;
    char const* ownName = nullptr;
};

/// The registration steps that can fail, in the plug-in's order.
enum Step : int
{
    kComponentRegistry,
    kSimulationComponent,
    kSimulationInterface,
    kTargetInfos,
    kTargetInterface,
    kTargetCallback,
    kBrokerComponent,
    kBrokerInterface,
    kBind,
    kNoFailure,
};

/// What the engine offers the plug-in: the component "vokaSimulation" with
/// its simulation and broker interfaces over two targets. Every step from
/// `failFrom` on fails. With `logger`, GetTarget answers the target through
/// it as the engine does while call logging is on.
class Simulation : public VOKASimulation, public VOKABroker
{
public:
    Simulation() : component_(this) {}

    // The component's interfaces (the component answers them too).
    Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        if (std::strcmp(name, VOKASimulation::IFNAME()) == 0)
            return failFrom > kSimulationInterface ? static_cast<VOKASimulation*>(this) : nullptr;
        if (std::strcmp(name, VOKABroker::IFNAME()) == 0)
            return failFrom > kBrokerInterface ? static_cast<VOKABroker*>(this) : nullptr;
        return nullptr;
    }

    // VOKASimulation.
    void Release(bool) override {}
    void AddCallbackObject(VOKASimulationCallback*) override {}
    void RemoveCallbackObject(VOKASimulationCallback*) override {}
    VOKAReturn_t GetTargetInfos(uint32_t start, uint32_t desired, VOKATargetInfo_t* infos, uint32_t* actual) override
    {
        // The broker's lookup comes after this one: the component goes here.
        if (failFrom <= kBrokerComponent)
            components.unregisterComponent("vokaSimulation");
        if (failFrom <= kTargetInfos)
            return VOKA_STATUS_GeneralError;
        uint32_t n = 0;
        for (uint32_t i = start; i < 2 && n < desired; ++i, ++n)
            infos[n] = VOKATargetInfo_t(i, "Core", names[i], "1.0", "", "Core", 0, true, 0, "Sys", 0, "", false);
        *actual = n;
        return VOKA_STATUS_OK;
    }
    VOKA* GetTarget(uint32_t id) override
    {
        if (id > 1 || (id == 1 && failFrom <= kTargetInterface))
            return nullptr;
        if (logger != nullptr)
            return logger->logged(&targets[id], std::string("Top.") + names[id]);
        return &targets[id];
    }

    // VOKABroker.
    void Release() override {}
    VOKAReturn_t GetSimulationFactories(uint32_t, uint32_t, VOKASimulationFactory**, uint32_t* actual) override
    {
        *actual = 0;
        return VOKA_STATUS_OK;
    }
    VOKAReturn_t GetSimulationInfos(uint32_t, uint32_t, VOKASimulationInfo_t*, uint32_t* actual) override
    {
        *actual = 0;
        return VOKA_STATUS_OK;
    }
    VOKASimulation* SelectSimulation(uint32_t, VOKAErrorCallback*, VOKASimulationCallback*, uint8_t const*) override
    {
        return nullptr;
    }

    /// The interface registry the plug-in is registered with.
    Plexon* registry()
    {
        return failFrom > kComponentRegistry ? static_cast<Plexon*>(&components) : static_cast<Plexon*>(&nothing_);
    }
    /// Lists the component, unless its step fails.
    void publish()
    {
        if (failFrom > kSimulationComponent)
            components.registerComponent("vokaSimulation", &component_);
        if (failFrom <= kTargetCallback)
            targets[1].addCallback = VOKA_STATUS_GeneralError;
    }

    int failFrom = kNoFailure;
    char const* names[2] = {"core", "mem"};
    Target targets[2];
    VOKA2Logger::VOKALoggerSet* logger = nullptr;
    zg::SimpleComponentRegistry components;

private:
    /// A registry that answers nothing.
    struct Nothing : Plexon
    {
        Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    };
    /// The component "vokaSimulation": asks the simulation.
    struct Component : Plexon
    {
        explicit Component(Simulation* owner) : simulation(owner) {}
        Plexon* ObtainInterface(char const* name, uint32_t revision, uint32_t* actual) override
        {
            return simulation->ObtainInterface(name, revision, actual);
        }
        Simulation* simulation;
    };
    Nothing nothing_;
    Component component_;
};

/// A plug-in as the plug-in manager makes it; remote with `port` when given.
VOKAIPCRemoteConnection::Plugin* makePlugin(int port = 0)
{
    std::vector<VOKAParameterValue_t> values;
    if (port != 0) {
        values.emplace_back(0, VOKA_PARAM_BOOL, 1, "");
        values.emplace_back(1, VOKA_PARAM_STRING, 0, "127.0.0.1");
        values.emplace_back(2, VOKA_PARAM_INT, port, "");
        values.emplace_back(3, VOKA_PARAM_INT, 0, "");
    }
    return new VOKAIPCRemoteConnection::Plugin("REMOTE_CONNECTION.VOKAServer", static_cast<uint32_t>(values.size()),
                                               values.data());
}

/// A socket listening on a port of 127.0.0.1 the system chose.
class BusyPort
{
public:
    BusyPort() : fd_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 1) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~BusyPort() { close(fd_); }
    BusyPort(BusyPort const&) = delete;
    BusyPort& operator=(BusyPort const&) = delete;
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

using zg_test::ScopedEnv;

TEST(RemoteConnectionPlugin, EachFailingStepPrintsItsLineAndStopsThere)
{
    struct Row
    {
        int failFrom;
        char const* line;
    };
    // Every step from the row's on fails: only the first one's line shows.
    Row const rows[] = {
        {kComponentRegistry, "Error: VOKAServer: cannot get ComponentRegistry interface\n"},
        {kSimulationComponent, "Error: VOKAServer: cannot get vokaSimulation component\n"},
        {kSimulationInterface, "Error: VOKAServer: cannot get VOKASimulation interface\n"},
        {kTargetInfos, "Error: VOKAServer: error: cannot GetTargetInfos\n"},
        {kTargetInterface, "Error: VOKAServer: error: failed to get VOKA interface for target 1\n"},
        {kTargetCallback, "Error: VOKAServer: error: failed to set VOKA callback for target 1\n"},
        {kBrokerComponent, "Error: VOKAServer: cannot get vokaBroker component\n"},
        {kBrokerInterface, "Error: VOKAServer: cannot get VOKABroker interface\n"},
        {kBind, nullptr},
        {kNoFailure, ""},
    };
    ScopedEnv noLog("ZG_ENABLE_VOKA_LOG", nullptr);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.failFrom);
        Simulation simulation;
        simulation.failFrom = row.failFrom;
        simulation.publish();
        BusyPort busy;
        ASSERT_NE(0, busy.port());
        VOKAIPCRemoteConnection::Plugin* plugin = makePlugin(row.failFrom == kBind ? busy.port() : 0);
        testing::internal::CaptureStderr();
        VOKAReturn_t const status = plugin->RegisterSimulation(simulation.registry());
        std::string const err = testing::internal::GetCapturedStderr();
        std::string const expected = row.line != nullptr ? row.line
                                                         : "Error: VOKAServer: failed to bind to specified port (" +
                                                               std::to_string(busy.port()) + "): port " +
                                                               std::to_string(busy.port()) + " is in use\n";
        // The plug-in's lines (the transport logs its own before a bind
        // failure).
        std::string errorLines;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Error: ", 0) == 0)
                errorLines += line + "\n";
        }
        EXPECT_EQ(expected, errorLines);
        EXPECT_EQ(row.failFrom == kNoFailure ? VOKA_STATUS_OK : VOKA_STATUS_GeneralError, status);
        EXPECT_EQ(row.failFrom == kNoFailure, plugin->listeningPort() != -1);
        plugin->Release();
    }
}

TEST(RemoteConnectionPlugin, CallTimeOutFromTheEnvironment)
{
    struct Row
    {
        char const* value;
        int timeoutMs;
    };
    // A text that is no number waits 0 ms.
    Row const rows[] = {{nullptr, 5000}, {"250", 250}, {"x", 0}};
    ScopedEnv noLog("ZG_ENABLE_VOKA_LOG", nullptr);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.value != nullptr ? row.value : "unset");
        ScopedEnv timeout("SERVER_VOKA_TIMEOUT", row.value);
        Simulation simulation;
        simulation.publish();
        VOKAIPCRemoteConnection::Plugin* plugin = makePlugin();
        ASSERT_EQ(VOKA_STATUS_OK, plugin->RegisterSimulation(simulation.registry()));
        EXPECT_EQ(row.timeoutMs, DefaultQEDIRegistry::instance().callTimeoutMs());
        plugin->Release();
    }
}

TEST(RemoteConnectionPlugin, TwoTargetsNamedAlikeGetOneServerForTheSecond)
{
    ScopedEnv noLog("ZG_ENABLE_VOKA_LOG", nullptr);
    Simulation simulation;
    simulation.names[1] = "core";
    simulation.publish();
    VOKAIPCRemoteConnection::Plugin* plugin = makePlugin();
    ASSERT_EQ(VOKA_STATUS_OK, plugin->RegisterSimulation(simulation.registry()));
    DefaultQEDIRegistry& registry = DefaultQEDIRegistry::instance();
    EXPECT_EQ(1u, registry.targetServers().size());
    EXPECT_EQ(static_cast<VOKA*>(&simulation.targets[1]), registry.getTargetVOKA("core"));
    plugin->Release();
}

/// A client of the server's port on 127.0.0.1: whole frames, each read
/// within a time limit.
class WireClient
{
public:
    explicit WireClient(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~WireClient() { close(fd_); }
    WireClient(WireClient const&) = delete;
    WireClient& operator=(WireClient const&) = delete;

    bool connected() const { return connected_; }
    void send(std::vector<uint8_t> const& payload)
    {
        std::vector<uint8_t> frame(4 + payload.size());
        writeLE32(frame.data(), static_cast<uint32_t>(payload.size()));
        std::memcpy(frame.data() + 4, payload.data(), payload.size());
        ASSERT_EQ(static_cast<ssize_t>(frame.size()), ::send(fd_, frame.data(), frame.size(), 0));
    }
    /// The next frame's words; empty when none came within timeoutMs.
    std::vector<uint32_t> words(int timeoutMs)
    {
        uint8_t header[4];
        if (!readExact(header, 4, timeoutMs))
            return {};
        std::vector<uint8_t> payload(readLE32(header));
        if (!readExact(payload.data(), payload.size(), timeoutMs))
            return {};
        std::vector<uint32_t> result;
        for (size_t at = 0; at + 4 <= payload.size(); at += 4)
            result.push_back(readLE32(payload.data() + at));
        return result;
    }

private:
    bool readExact(uint8_t* bytes, size_t count, int timeoutMs)
    {
        while (count != 0) {
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, timeoutMs) != 1)
                return false;
            ssize_t const got = recv(fd_, bytes, count, 0);
            if (got <= 0)
                return false;
            bytes += got;
            count -= static_cast<size_t>(got);
        }
        return true;
    }

    int fd_;
    bool connected_ = false;
};

/// A bind request for name.
std::vector<uint8_t> bindRequest(std::string const& name)
{
    std::vector<uint8_t> payload(4 + name.size() + 1, 0);
    writeLE32(payload.data(), 7);
    std::memcpy(payload.data() + 4, name.data(), name.size());
    return payload;
}

// A target binds by the name the simulation lists and by the one it gives
// itself (the platform's name in front); any other name stays unanswered and
// is named in one line, its unprintable bytes shown as '?'.
TEST(RemoteConnectionPlugin, TargetsBindByListedAndOwnNames)
{
    ScopedEnv noLog("ZG_ENABLE_VOKA_LOG", nullptr);
    Simulation simulation;
    simulation.targets[0].ownName = "Top.core";
    simulation.targets[1].ownName = "Top.mem";
    simulation.publish();
    VOKAIPCRemoteConnection::Plugin* plugin = makePlugin();
    ASSERT_EQ(VOKA_STATUS_OK, plugin->RegisterSimulation(simulation.registry()));
    struct Row
    {
        char const* name;
        bool bound;
    };
    Row const rows[] = {
        {"core", true},        {"Top.core", true}, {"Top.mem", true},
        {"Other.core", false}, {"Top.", false},    {"Top.x\nserver:VOKAComm: fake", false},
    };
    std::string expectedLines;
    testing::internal::CaptureStderr();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        WireClient client(plugin->listeningPort());
        ASSERT_TRUE(client.connected());
        std::vector<uint32_t> const welcome = client.words(5000);
        ASSERT_EQ(2u, welcome.size());
        EXPECT_EQ(123456u, welcome[0]);
        client.send(bindRequest(row.name));
        if (row.bound) {
            EXPECT_EQ((std::vector<uint32_t>{7, 0}), client.words(5000));
            continue;
        }
        std::string shown = row.name;
        for (char& c : shown)
            c = c == '\n' ? '?' : c;
        expectedLines += "server:VOKAComm: Channel id = " + std::to_string(welcome[1]) +
                         " left unbound: no target named \"" + shown + "\", GetLastError = 0\n";
        // Unanswered: a bind that follows on the same channel is the next reply.
        client.send(bindRequest("core"));
        EXPECT_EQ((std::vector<uint32_t>{7, 0}), client.words(5000));
    }
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(expectedLines, err);
    plugin->Release();
}

std::size_t countOf(std::string const& text, std::string const& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The engine names its targets' logs before any plug-in registers; it then
// reaches a target before the plug-in (its own lookups, the target handed
// to the plug-in through the logger) or after it (the plug-in handed the
// target itself). In both orders the server's calls and the engine's land in
// the one log of the target, under the engine's name.
TEST(RemoteConnectionPlugin, ServerAndEngineCallsShareOneLogInEitherOrder)
{
    ScopedEnv log("ZG_ENABLE_VOKA_LOG", "1");
    for (bool const engineFirst : {true, false}) {
        SCOPED_TRACE(engineFirst ? "the engine first" : "the plug-in first");
        zg_test::TempDir dir("voka_plugin_log");
        std::string const previous = std::filesystem::current_path().string();
        std::filesystem::current_path(dir.path());
        {
            Simulation simulation;
            simulation.publish();
            VOKA2Logger::VOKALoggerSet set;
            VOKA2Logger::VOKALoggerSet::share(&set);
            set.name(&simulation.targets[0], "Top.core");
            set.name(&simulation.targets[1], "Top.mem");
            if (engineFirst)
                simulation.logger = &set;
            VOKAIPCRemoteConnection::Plugin* plugin = makePlugin();
            ASSERT_EQ(VOKA_STATUS_OK, plugin->RegisterSimulation(simulation.registry()));
            VOKA* const engine = set.logged(&simulation.targets[0], "Top.core");
            VOKA* const server = DefaultQEDIRegistry::instance().getTargetVOKA("core");
            EXPECT_EQ(engine, server);
            uint32_t mode = 0;
            server->VOKAExecGetMode(&mode);
            engine->VOKAExecGetMode(&mode);
            plugin->Release();
            VOKA2Logger::VOKALoggerSet::share(nullptr);
        }
        std::string const pid = std::to_string(getpid());
        std::ifstream file(dir.file("VOKAlog-Top.core-" + pid + ".xml"));
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_EQ(2u, countOf(text.str(), "<VOKAExecGetMode "));
        EXPECT_FALSE(std::filesystem::exists(dir.file("VOKAlog-core-" + pid + ".xml")));
        std::filesystem::current_path(previous);
    }
}

}  // namespace
