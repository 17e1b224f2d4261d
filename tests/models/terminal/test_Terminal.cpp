// The terminals without a network client: the rings, the serial side as a
// UART sees it, the listen address, the telnet answers' recognition, the client
// command line and its launch (a recorder program in place of the client),
// the factory's description and the debug view.

#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/support/OSSocket.h"
#include "models/terminal/SocketIO.h"
#include "models/terminal/TelnetIO.h"
#include "models/terminal/TelnetNegotiation.h"
#include "models/terminal/TelnetTerminal.h"
#include "models/terminal/TelnetTerminal_Factory.h"

#include "tests/models/terminal/TerminalRig.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using terminal_test::Entries;
using terminal_test::TerminalRig;

TEST(TerminalRing, HoldsOneByteLessThanItsSizeAndWrapsInOrder)
{
    SocketIO::RingBuffer ring(8);
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_EQ(-1, ring.pop());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(1, ring.push(static_cast<std::uint8_t>(0xF0 + i)));
    EXPECT_TRUE(ring.isFull());
    EXPECT_EQ(-1, ring.push(0x55));
    EXPECT_EQ(7, ring.fill());
    EXPECT_EQ(0xF0, ring.pop());
    EXPECT_EQ(0xF1, ring.pop());
    // Block writes and peeks across the end of the buffer.
    std::uint8_t const more[] = {1, 2, 3};
    EXPECT_EQ(2, ring.write(more, 3));
    std::uint8_t out[16] = {};
    ASSERT_EQ(7, ring.peek(out, 16));
    EXPECT_EQ((std::vector<std::uint8_t>{0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 1, 2}), std::vector<std::uint8_t>(out, out + 7));
    ring.advanceRead(6);
    EXPECT_EQ(2, ring.pop());
    EXPECT_TRUE(ring.isEmpty());
    ring.advanceRead(3);
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_EQ(7, ring.freeSpace());
}

TEST(TerminalListenAddress, LoopbackUnlessRemoteIsAllowed)
{
    struct Case
    {
        char const* value;
        std::uint8_t first;
    };
    Case const cases[] = {
        {nullptr, 127}, {"", 127}, {"0", 127},  {"false", 127}, {"no", 127},
        {"maybe", 127}, {"1", 0},  {"true", 0}, {"YES", 0},     {"on", 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        zg_test::ScopedEnv env("TOVARO_TERMINAL_ALLOW_REMOTE", c.value);
        os_ipv4_address const address = terminalListenAddress();
        EXPECT_EQ(c.first, address.bytes[0]);
        EXPECT_EQ(c.first == 127 ? 1 : 0, address.bytes[3]);
    }
}

/// The local address, as /proc/net/tcp writes it, of the socket listening
/// on port; empty when there is none.
std::string listeningAddress(std::uint16_t port)
{
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        std::size_t const colon = local.find(':');
        if (state == "0A" && colon != std::string::npos && std::stoul(local.substr(colon + 1), nullptr, 16) == port)
            return local.substr(0, colon);
    }
    return {};
}

// The terminal takes its address from terminalListenAddress; the remote case
// is covered above, since no test listens beyond 127.0.0.1.
TEST(TerminalListenAddress, TerminalListensOnLoopbackByDefault)
{
    zg_test::ScopedEnv env("TOVARO_TERMINAL_ALLOW_REMOTE", nullptr);
    TerminalRig rig(Entries{});
    std::uint16_t const port = rig.port();
    ASSERT_NE(0, port);
    EXPECT_EQ("0100007F", listeningAddress(port));
}

/// Builds and initialises a quiet terminal starting its search at startPort
/// with its standard output on standard error, where a death test reads it.
void initialiseTerminal(char const* startPort)
{
    dup2(2, 1);
    TerminalRig rig(Entries{{"start_port", startPort}});
}

/// As initialiseTerminal from 0 in a process that has used up its handles.
/// A terminal made first, while handles remain, has the undefined-behaviour
/// sanitizer's type checks done, which need a pipe the first time they meet
/// a type.
void initialiseWithoutHandles()
{
    {
        TerminalRig warmUp(Entries{});
    }
    rlimit const limit{64, 64};
    setrlimit(RLIMIT_NOFILE, &limit);
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
    initialiseTerminal("0");
}

// A terminal that finds no port to listen on says why at init, quiet or not,
// and ends the start: outside a platform nobody receives the fatal message,
// so the process aborts after printing it. The search ends at 65535 rather
// than wrapping to port 0, which would bind a port the system picks.
TEST(TerminalListenAddress, NoPortToListenOnIsFatalAtInit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Taken here, or by another program when it cannot be bound here.
    os_socket_t blocker = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&blocker));
    if (os_socket_bind(blocker, os_ipv4_address{{127, 0, 0, 1}}, 65535) == os_socket_ok)
        os_socket_listen(blocker, 1);
    EXPECT_DEATH(initialiseTerminal("65535"),
                 "\nFATAL ERROR: term0: cannot listen for serial connections: every port from 65535 to 65535 is "
                 "taken\n");
    os_socket_close(blocker);

    // Any other failure is named: here the process has no handle left.
    EXPECT_DEATH(initialiseWithoutHandles(),
                 "\nFATAL ERROR: term0: cannot listen for serial connections on ports 0 to 999: Too many open files\n");
}

std::vector<std::uint8_t> bytesOf(char const* hex)
{
    std::vector<std::uint8_t> out;
    for (char const* at = hex; at[0] != '\0';) {
        if (at[0] == ' ') {
            ++at;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoul(std::string(at, 2), nullptr, 16)));
        at += 2;
    }
    return out;
}

/// What a negotiation started on keeps of stream given in the segments that
/// the split points cut, with what it holds at the end let go as at the end
/// of the client's stream.
std::vector<std::uint8_t> keptOf(std::vector<std::uint8_t> const& stream, std::vector<std::size_t> const& cuts)
{
    TelnetNegotiation negotiation;
    negotiation.start(TelnetNegotiation::Clock::now());
    std::vector<std::uint8_t> out;
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(stream.size());
    for (std::size_t const to : ends) {
        std::vector<std::uint8_t> buffer(stream.begin() + static_cast<std::ptrdiff_t>(from),
                                         stream.begin() + static_cast<std::ptrdiff_t>(to));
        buffer.resize(buffer.size() + negotiation.held());
        std::size_t const kept = negotiation.filter(buffer.data(), to - from);
        EXPECT_LE(negotiation.held(), 2u);
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kept));
        from = to;
    }
    std::uint8_t last[2];
    std::size_t const released = negotiation.finish(last);
    out.insert(out.end(), last, last + released);
    return out;
}

// The answers to the five offers are taken out wherever the segments split
// them: each case is given whole, byte by byte, and cut in two at every
// byte. Everything else passes in order, telnet commands of the client's own
// whole.
TEST(TelnetNegotiation, TakesOutOnlyTheAnswersHoweverSegmentsSplitThem)
{
    struct Case
    {
        char const* what;
        char const* stream;
        char const* kept;
    };
    Case const cases[] = {
        {"every offer accepted, then data", "fffb03 fffd03 fffb00 fffd00 fffd01 7479706564", "7479706564"},
        {"every offer refused", "fffc03 fffe03 fffc00 fffe00 fffe01 61", "61"},
        {"answers in another order, data between", "61 fffd01 62 fffb03 fffd00 63", "616263"},
        {"the issue's trace: answers after the first", "fffb03 fffd03 fffb00 fffd00 fffd01", ""},
        {"a second answer to one offer is data", "fffb03 fffb03 fffc03", "fffb03 fffc03"},
        {"an answer with an option not offered", "fffb01 fffd05 fffe18", "fffb01 fffd05 fffe18"},
        {"the client's own requests", "fffb1f fffb18 fffd05", "fffb1f fffb18 fffd05"},
        {"a window-size subnegotiation", "fffa1f00500018fff0 fffb03", "fffa1f00500018fff0"},
        {"a window-size subnegotiation with a doubled IAC", "fffa1f00ffff0018fff0", "fffa1f00ffff0018fff0"},
        {"binary data of a client that ignores the offers, 0xFF first", "ff00ff41ffff ff ff01 00ff",
         "ff00ff41ffff ff ff01 00ff"},
        {"an escaped IAC before WILL and an option is data", "ffff fb03", "ffff fb03"},
        {"IAC DO 0xFF is one command: what follows is data", "fffdff fb03", "fffdff fb03"},
        {"IAC and another command", "fff1 fff0 fffb03", "fff1 fff0"},
        {"a lone IAC at the end of the stream", "61 ff", "61 ff"},
        {"IAC WILL at the end of the stream", "61 fffb", "61 fffb"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> const stream = bytesOf(c.stream);
        std::vector<std::uint8_t> const expected = bytesOf(c.kept);
        EXPECT_EQ(expected, keptOf(stream, {}));
        std::vector<std::size_t> everyByte;
        for (std::size_t at = 1; at < stream.size(); ++at)
            everyByte.push_back(at);
        EXPECT_EQ(expected, keptOf(stream, everyByte));
        for (std::size_t at = 1; at < stream.size(); ++at) {
            SCOPED_TRACE(at);
            EXPECT_EQ(expected, keptOf(stream, {at}));
        }
    }
}

// Answers are awaited for 2 s of time in which the client's bytes could be
// received: a byte held as a possible answer's start goes at the end of it,
// and after it everything passes; time in which nothing could be received
// (the input ring full) does not count.
TEST(TelnetNegotiation, AwaitsAnswersForTwoSecondsOfReceivingTime)
{
    using std::chrono::milliseconds;
    TelnetNegotiation::Clock::time_point const start{std::chrono::hours(1)};
    std::uint8_t out[2] = {};
    {
        SCOPED_TRACE("a held byte at the end of the time");
        TelnetNegotiation negotiation;
        negotiation.start(start);
        std::vector<std::uint8_t> buffer = bytesOf("61 ff 00");
        EXPECT_EQ(1u, negotiation.filter(buffer.data(), 2));
        EXPECT_EQ(1u, negotiation.held());
        EXPECT_EQ(0u, negotiation.advance(start + milliseconds(1999), true, out));
        EXPECT_TRUE(negotiation.awaiting());
        ASSERT_EQ(1u, negotiation.advance(start + milliseconds(2000), true, out));
        EXPECT_EQ(0xFF, out[0]);
        EXPECT_FALSE(negotiation.awaiting());
        buffer = bytesOf("fffb03");
        EXPECT_EQ(3u, negotiation.filter(buffer.data(), 3));
    }
    {
        SCOPED_TRACE("time while nothing could be received");
        TelnetNegotiation negotiation;
        negotiation.start(start);
        EXPECT_EQ(0u, negotiation.advance(start + milliseconds(1500), true, out));
        EXPECT_EQ(0u, negotiation.advance(start + milliseconds(60000), false, out));
        std::vector<std::uint8_t> buffer = bytesOf("fffb03");
        EXPECT_EQ(0u, negotiation.filter(buffer.data(), 3));
        EXPECT_EQ(0u, negotiation.advance(start + milliseconds(60499), true, out));
        EXPECT_TRUE(negotiation.awaiting());
        EXPECT_EQ(0u, negotiation.advance(start + milliseconds(60500), true, out));
        EXPECT_FALSE(negotiation.awaiting());
        buffer = bytesOf("fffd03");
        EXPECT_EQ(3u, negotiation.filter(buffer.data(), 3));
    }
    {
        SCOPED_TRACE("every offer answered");
        TelnetNegotiation negotiation;
        negotiation.start(start);
        std::vector<std::uint8_t> buffer = bytesOf("fffb03 fffd03 fffb00 fffd00 fffd01 ff");
        EXPECT_EQ(1u, negotiation.filter(buffer.data(), buffer.size()));
        EXPECT_FALSE(negotiation.awaiting());
        EXPECT_EQ(0u, negotiation.held());
    }
}

TEST(TerminalSerial, EmptyReceiveRingReads0x1000AndSignalsKeepTheUartNibble)
{
    TerminalRig rig(Entries{});
    EXPECT_EQ(0x1000, rig.uart.dataReceive());
    EXPECT_EQ(0x0E, rig.uart.signalsGet());
    rig.uart.signalsSet(0xA5);
    EXPECT_EQ(0xAE, rig.uart.signalsGet());
    rig.uart.signalsSet(0x30);
    EXPECT_EQ(0x3E, rig.uart.signalsGet());
}

// A full transmit ring drops its oldest byte; clear-to-send is dropped only
// while the ring is full and flow control is on; the loss is reported once,
// when flow control is first enabled, unless quiet.
TEST(TerminalSerial, FullRingDropsOldestAndFlowControlWarnsOnce)
{
    struct Case
    {
        char const* quiet;
        char const* expected;
    };
    Case const cases[] = {
        {"false", "term0: warning: lost data because CTS flow control was disabled (now enabling CTS flow control)"},
        {"true", ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.quiet);
        TerminalRig rig(Entries{{"quiet", c.quiet}, {"mode", "raw"}});
        for (int i = 0; i < 16383 + 5; ++i)
            rig.uart.dataTransmit(static_cast<unsigned short>(0x100 | (i & 0xFF)));
        SocketIO::RingBuffer& ring = rig.terminal->socketIO().transmitRing();
        EXPECT_EQ(16383, ring.fill());
        EXPECT_EQ(0x0E, rig.uart.signalsGet() & 0x0F);
        ::testing::internal::CaptureStderr();
        rig.terminal->setCTSFlowControl(true);
        rig.terminal->setCTSFlowControl(true);
        EXPECT_EQ(c.expected, ::testing::internal::GetCapturedStderr());
        EXPECT_EQ(0x0C, rig.uart.signalsGet() & 0x0F);
        EXPECT_EQ(5, ring.pop());
        EXPECT_EQ(0x0E, rig.uart.signalsGet() & 0x0F);
    }
}

// A UART that runs free while a slow client reads: the oldest bytes are
// dropped as the worker sends, and the client still sees the bytes in the
// order sent, none twice. The bytes count up modulo 255, so a byte alone
// cannot tell a repeat from 254 dropped ones: every byte sent is either
// received or dropped, and the gaps between the bytes received add up to
// the bytes dropped.
TEST(TerminalSerial, DropsWhileSendingKeepOrderWithoutRepeats)
{
    TerminalRig rig(Entries{{"mode", "raw"}});
    os_socket_t client = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&client));
    os_socket_set_buffer_sizes(client, 4096, 4096);
    ASSERT_EQ(os_socket_ok, os_socket_connect(client, os_ipv4_address{{127, 0, 0, 1}}, rig.port()));
    for (int i = 0; i < 10000 && !rig.terminal->socketIO().isConnected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Flow control off again: the handler enabled it on connection.
    rig.terminal->setCTSFlowControl(false);
    constexpr unsigned kCounted = 400000;
    std::thread uart([&rig] {
        for (unsigned i = 1; i <= kCounted; ++i)
            rig.uart.dataTransmit(static_cast<unsigned short>(1 + i % 255));
        rig.uart.dataTransmit(0);
    });
    std::vector<std::uint8_t> received;
    std::uint8_t buffer[512];
    for (;;) {
        std::size_t n = 0;
        ASSERT_EQ(os_socket_ok, os_socket_receive(client, buffer, sizeof buffer, &n));
        ASSERT_NE(0u, n);
        received.insert(received.end(), buffer, buffer + n);
        if (received.back() == 0)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    uart.join();
    os_socket_close(client);
    std::uint64_t const dropped = rig.terminal->socketIO().lostCount();
    EXPECT_EQ(kCounted + 1, received.size() + dropped);
    // The fewest bytes each gap can hold, from the counter's step; the
    // counter's values before the first byte and after the last one bound
    // the gaps at either end.
    std::vector<int> counted{1};
    counted.insert(counted.end(), received.begin(), received.end() - 1);
    counted.push_back(1 + (kCounted + 1) % 255);
    std::uint64_t leastDropped = 0;
    for (std::size_t i = 1; i < counted.size(); ++i)
        leastDropped += static_cast<std::uint64_t>((counted[i] - counted[i - 1] + 255 - 1) % 255);
    EXPECT_LE(leastDropped, dropped);
    EXPECT_EQ(0u, (dropped - leastDropped) % 255);
}

TEST(TelnetClientCommand, BuildsTheArgumentList)
{
    struct Case
    {
        char const* command;
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        {"", {"xterm", "-e", "telnet", "localhost", "5003"}},
        {"xterm -T %title", {"xterm", "-e", "telnet", "localhost", "5003"}},
        {"my-term %port", {"my-term", "5003"}},
        {"rec %port %title", {"rec", "5003", "a b;$(x)'\"`*"}},
        {"  rec\t-p:%port  %port --name=%title%title ", {"rec", "-p:5003", "%port", "--name=a b;$(x)'\"`*%title"}},
        {"rec %title %port", {"rec", "a b;$(x)'\"`*", "5003"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(c.expected, telnetClientCommand(5003, "a b;$(x)'\"`*", c.command));
    }
}

/// An executable Python script in a scratch directory that records its
/// arguments, one per line, into "launched" beside itself.
struct Recorder
{
    explicit Recorder(char const* name = "recorder")
    {
        path = dir.write(name, "#!/usr/bin/env python3\n"
                               "import os, sys\n"
                               "here = os.path.dirname(os.path.abspath(__file__))\n"
                               "with open(os.path.join(here, 'launching'), 'w') as f:\n"
                               "    f.write(''.join(a + '\\n' for a in sys.argv[1:]))\n"
                               "os.rename(os.path.join(here, 'launching'), os.path.join(here, 'launched'))\n");
        chmod(path.c_str(), 0755);
    }
    /// The recorded arguments; empty after waiting for ms without a record.
    std::vector<std::string> arguments(int ms) const
    {
        for (int waited = 0; waited < ms; waited += 10) {
            std::ifstream in(dir.file("launched"));
            if (in) {
                std::vector<std::string> lines;
                for (std::string line; std::getline(in, line);)
                    lines.push_back(line);
                return lines;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    zg_test::TempDir dir{"terminal"};
    std::string path;
};

TEST(TelnetClientLaunch, RecorderGetsPortAndTitleAsTwoLiteralArguments)
{
    Recorder recorder;
    std::string const title = "odd name; $(touch pwned) `id` 'q' \"d\" *|&>x";
    TerminalRig rig(Entries{{"start_telnet", "true"}, {"terminal_command", recorder.path + " %port %title"}},
                    "board:" + title);
    std::uint16_t const port = rig.port();
    rig.uart.dataTransmit('x');
    EXPECT_EQ((std::vector<std::string>{std::to_string(port), title}), recorder.arguments(20000));
    std::ifstream pwned(recorder.dir.file("pwned"));
    EXPECT_FALSE(pwned.good());
}

TEST(TelnetClientLaunch, WithoutPortKeywordXtermOnPathIsStarted)
{
    Recorder recorder("xterm");
    std::string const path = recorder.dir.path() + ":" + (std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    zg_test::ScopedEnv env("PATH", path.c_str());
    TerminalRig rig(Entries{{"start_telnet", "true"}, {"terminal_command", "xterm -T %title"}});
    std::uint16_t const port = rig.port();
    EXPECT_EQ(0x1000, rig.uart.dataReceive());
    EXPECT_EQ((std::vector<std::string>{"-e", "telnet", "localhost", std::to_string(port)}), recorder.arguments(20000));
}

// No start: start_telnet false, or a client connected before the first use.
// Later uses never start one either.
TEST(TelnetClientLaunch, StartsNothingWhenNotWantedOrAlreadyConnected)
{
    for (bool const connectFirst : {false, true}) {
        SCOPED_TRACE(connectFirst ? "client first" : "start_telnet false");
        Recorder recorder;
        TerminalRig rig(Entries{{"start_telnet", connectFirst ? "true" : "false"},
                                {"mode", "raw"},
                                {"terminal_command", recorder.path + " %port"}});
        os_socket_t client = os_invalid_socket;
        if (connectFirst) {
            ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&client));
            ASSERT_EQ(os_socket_ok, os_socket_connect(client, os_ipv4_address{{127, 0, 0, 1}}, rig.port()));
            for (int i = 0; i < 10000 && !rig.terminal->socketIO().isConnected(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(rig.terminal->socketIO().isConnected());
        }
        rig.uart.dataTransmit('x');
        if (client != os_invalid_socket)
            os_socket_close(client);
        for (int i = 0; i < 10000 && rig.terminal->socketIO().isConnected(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        rig.uart.dataReceive();
        rig.uart.dataTransmit('y');
        EXPECT_TRUE(recorder.arguments(500).empty());
    }
}

TEST(TelnetTerminalFactory, DescribesTheTerminalAndItsParameters)
{
    auto* const factory = TelnetTerminal_Factory::create();
    ASSERT_EQ(1u, factory->getNumberOfTargetInfos());
    zg::TargetInfoEntry const* const entry = factory->getTargetInfo(0);
    EXPECT_STREQ("TelnetTerminal", entry->targetInfo->targetName);
    EXPECT_STREQ("", entry->targetInfo->instanceName);
    EXPECT_STREQ("11.23.25", entry->targetInfo->version);
    EXPECT_STREQ("Telnet terminal interface", entry->targetInfo->description);
    EXPECT_STREQ("Target", entry->targetInfo->componentType);
    struct Expected
    {
        char const* name;
        decltype(vexal::VOKAParameterInfo_t::dataType) type;
        char const* defaultText;
        std::int64_t defaultValue;
        std::int64_t maxValue;
        char const* description;
    };
    Expected const expected[] = {
        {"mode", vexal::VOKA_PARAM_STRING, "telnet", 0, 0, "Terminal initialisation mode"},
        {"start_telnet", vexal::VOKA_PARAM_BOOL, "", 1, 1, "Start telnet if nothing connected"},
        {"start_port", vexal::VOKA_PARAM_INT, "", 5000, 0xFFFFFFFF, "Telnet TCP Port Number"},
        {"quiet", vexal::VOKA_PARAM_BOOL, "", 0, 1, "Avoid output on stdout/stderr"},
        {"terminal_command", vexal::VOKA_PARAM_STRING, "", 0, 0,
         "Commandline to launch a terminal application and connect to the opened TCP port. Keywords %port and "
         "%title will be replaced with the opened port number and component name respectively. An empty string "
         "(default behaviour) will launch xterm (Linux) or telnet.exe (Windows)"},
    };
    ASSERT_EQ(std::size(expected), entry->parameterCount);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        vexal::VOKAParameterInfo_t const& info = entry->parameterInfos[i];
        EXPECT_STREQ(expected[i].name, info.name);
        EXPECT_EQ(expected[i].type, info.dataType);
        EXPECT_STREQ(expected[i].defaultText, info.defaultString);
        EXPECT_STREQ(expected[i].description, info.description);
        if (expected[i].type != vexal::VOKA_PARAM_STRING) {
            EXPECT_EQ(expected[i].defaultValue, info.defaultValue);
            EXPECT_EQ(expected[i].maxValue, info.maxValue);
        }
    }
    factory->dereference();
}

TEST(TelnetTerminalView, PortReadsTheListeningPortAndRefusesWrites)
{
    TerminalRig rig(Entries{{"mode", "raw"}});
    std::uint16_t const port = rig.port();
    ASSERT_NE(0, port);
    TelnetTerminal_VOKA& view = rig.terminal->view();
    std::uint64_t word = 0xFFFFFFFFFFFF0000ull;
    EXPECT_EQ(0u, view.RegisterRead(0, &word, false));
    EXPECT_EQ(port, word & 0xFFFF);
    std::uint64_t value = 1234;
    EXPECT_EQ(static_cast<std::uint32_t>(vexal::VOKA_STATUS_ArgNotSupported), view.RegisterWrite(0, &value, true));
    EXPECT_EQ(port, rig.terminal->getPort());
}

}  // namespace
