#include "models/usernet/UserNetConfiguration.h"
#include "models/usernet/UserNetWorld.h"

#include "tests/support/GuestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using guest::ip;
using UserNetProxy::option_list;

TEST(UserNetOptions, EntriesAreTrimmedLowercasedAndSplitAtTheFirstSeparator)
{
    struct Case
    {
        std::string text;
        option_list pairs;
    };
    Case const cases[] = {
        {" ,TCP.DACK=Off, \t,tcp.forward_wait:20", {{"tcp.dack", "off"}, {"tcp.forward_wait", "20"}}},
        {"\r\nflag\n", {{"flag", ""}}},
        {"a = b=c", {{"a ", " b=c"}}},
        {"k:v=w,,x=", {{"k", "v=w"}, {"x", ""}}},
        {"", {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.pairs, UserNetConfiguration::parseOptions(c.text));
    }
}

TEST(UserNetSubnet, FormsPrefixesAndFailures)
{
    struct Case
    {
        std::string text;
        bool ok;
        std::uint32_t network;
        int prefix;
    };
    Case const cases[] = {
        {"10.0.2.15/24", true, ip(10, 0, 2, 0), 24},
        {"10/8", true, ip(10, 0, 0, 0), 8},
        {"192.168.1.0/0", true, ip(192, 168, 1, 0), 24},
        {"192.168.1.0/30", true, ip(192, 168, 1, 0), 29},
        {"172.16/12 trailing text", true, ip(172, 16, 0, 0), 12},
        {"300.1.2.3/16", true, ip(44, 1, 0, 0), 16},
        {"10.1.2/-5", true, ip(10, 1, 2, 0), 24},
        {"not a subnet", false, 0, 0},
        {"10.0.0.0", false, 0, 0},
        {"", false, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint32_t network = 0;
        int prefix = 0;
        ASSERT_EQ(c.ok, UserNetConfiguration::parseSubnet(c.text, &network, &prefix));
        if (c.ok) {
            EXPECT_EQ(c.network, network);
            EXPECT_EQ(c.prefix, prefix);
        }
    }
}

// Opens no listener: records what it was asked and answers with a port the
// test chose (the asked one unless it is marked taken).
class RecordingForwardHost : public UserNetForwardHost
{
public:
    std::uint16_t addListener(UserNetProxy::ipv4_address bind, std::uint16_t port, UserNetProxy::ipv4_address guest,
                              std::uint16_t guestPort) override
    {
        calls.push_back(guest::dotted(bind) + ":" + std::to_string(port) + " -> " + guest::dotted(guest) + ":" +
                        std::to_string(guestPort));
        for (unsigned bound = port; bound < port + 100u; ++bound) {
            if (taken.count(static_cast<std::uint16_t>(bound)) == 0)
                return static_cast<std::uint16_t>(bound);
        }
        return 0;
    }
    std::vector<std::string> calls;
    std::set<std::uint16_t> taken;
};

TEST(UserNetPorts, ForwardsOpenListenersAndReportTheirPorts)
{
    struct Case
    {
        std::string text;
        std::set<std::uint16_t> taken;
        std::vector<std::string> calls;
        std::string actual;
        std::vector<std::string> messages;
    };
    Case const cases[] = {
        {"2222=22", {}, {"127.0.0.1:2222 -> 172.20.51.1:22"}, "2222=22", {}},
        {"0.0.0.0:2222=22", {}, {"0.0.0.0:2222 -> 172.20.51.1:22"}, "2222=22", {}},
        {"127.0.0.1:8080=10.0.2.15:80", {}, {"127.0.0.1:8080 -> 10.0.2.15:80"}, "8080=10.0.2.15:80", {}},
        {"2222=22", {2222}, {"127.0.0.1:2222 -> 172.20.51.1:22"}, "2223=22", {"1 ...binding to port 2223 instead"}},
        {"8080", {}, {}, "", {"0 Unable to find '=' in port specification '8080'"}},
        {"2222=22,8080=80,",
         {},
         {"127.0.0.1:2222 -> 172.20.51.1:22", "127.0.0.1:8080 -> 172.20.51.1:80"},
         "2222=22,8080=80",
         {}},
        {",5000=50",
         {},
         {"127.0.0.1:5000 -> 172.20.51.1:50"},
         "5000=50",
         {"0 Unable to find '=' in port specification ''"}},
        {"1.2.3:99=9", {}, {}, "", {"0 Unable to parse IP & Port specification '1.2.3:99'"}},
        {"99=a.b.c.d:9", {}, {}, "", {"0 Unable to parse IP & Port specification 'a.b.c.d:9'"}},
        {"70000=9", {}, {}, "", {"0 Unable to parse IP & Port specification '70000'"}},
        {"x=y", {0}, {"127.0.0.1:0 -> 172.20.51.1:0"}, "1=y", {"1 ...binding to port 1 instead"}},
        {"4000=40", {4000}, {"127.0.0.1:4000 -> 172.20.51.1:40"}, "", {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingForwardHost host;
        host.taken = c.taken;
        if (c.text == "4000=40") {
            for (std::uint16_t p = 4000; p < 4100; ++p)
                host.taken.insert(p);
        }
        std::vector<std::string> messages;
        std::string const actual = UserNetConfiguration::applyPortForwards(
            c.text, ip(172, 20, 51, 1), host,
            [&](int severity, std::string const& text) { messages.push_back(std::to_string(severity) + " " + text); });
        EXPECT_EQ(c.calls, host.calls);
        EXPECT_EQ(c.actual, actual);
        EXPECT_EQ(c.messages, messages);
    }
}

TEST(UserNetResolver, NameServersAndSearchListFromTheResolverConfiguration)
{
    struct Case
    {
        char const* what;
        std::string text;
        std::vector<std::uint32_t> servers;
        std::vector<std::string> search;
    };
    Case const cases[] = {
        {"servers in order, IPv6 skipped",
         "# comment\nnameserver 10.0.0.1\nnameserver ::1\n  nameserver\t192.0.2.53  # trailing\n",
         {ip(10, 0, 0, 1), ip(192, 0, 2, 53)},
         {}},
        {"at most three servers",
         "nameserver 1.1.1.1\nnameserver 2.2.2.2\nnameserver 3.3.3.3\nnameserver 4.4.4.4\n",
         {ip(1, 1, 1, 1), ip(2, 2, 2, 2), ip(3, 3, 3, 3)},
         {}},
        {"search split at one blank", "search a.example b.example\n", {}, {"a.example", "b.example"}},
        {"comma and blank give an empty name", "search a.example, b.example\r\n", {}, {"a.example", "", "b.example"}},
        {"the last search wins over domain", "domain d.example\nsearch one\nsearch two three\n", {}, {"two", "three"}},
        {"domain taken whole", "domain corp.example\n", {}, {"corp.example"}},
        {"at most six names", "search a b c d e f g h\n", {}, {"a", "b", "c", "d", "e", "f"}},
        {"bad addresses and comments", "; note\nnameserver 10.0.0.256\nnameserver 10.0.0\n#search x\n", {}, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        UserNetConfiguration::Resolver const r = UserNetConfiguration::parseResolvConf(c.text);
        EXPECT_EQ(c.servers, r.nameServers);
        EXPECT_EQ(c.search, r.searchList);
    }
    zg_test::TempDir dir("usernet");
    std::string const path = dir.write("resolv.conf", "nameserver 127.0.0.1\nsearch lab.example\n");
    UserNetConfiguration::Resolver const fromFile = UserNetConfiguration::readResolvConf(path);
    EXPECT_EQ((std::vector<std::uint32_t>{ip(127, 0, 0, 1)}), fromFile.nameServers);
    EXPECT_EQ((std::vector<std::string>{"lab.example"}), fromFile.searchList);
    UserNetConfiguration::Resolver const missing = UserNetConfiguration::readResolvConf(dir.file("absent"));
    EXPECT_TRUE(missing.nameServers.empty());
    EXPECT_TRUE(missing.searchList.empty());
}

TEST(UserNetResolver, SearchListSplitsAtEverySeparator)
{
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), UserNetConfiguration::splitSearchList("a b"));
    EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), UserNetConfiguration::splitSearchList("a, b"));
    EXPECT_EQ((std::vector<std::string>{"", "x", ""}), UserNetConfiguration::splitSearchList(",x,"));
}

}  // namespace
