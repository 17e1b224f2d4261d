/*
 * Passes requests built from 32-bit words straight to VOKAConnServer::handleRequest, with no
 * socket or channel, and checks the reply bytes. The fixture gives the server two targets and a
 * registry double that has a fixed listening port and no broker. Short replies are compared whole,
 * while the longer list replies are searched for the pieces that matter.
 */
#include "debug/voka_server/QEDIRegistry.h"
#include "debug/voka_server/ServerDescription.h"
#include "debug/voka_server/VOKAConnServer.h"
#include "debug/voka_server/VOKAHostInterface.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace vexal;

// Shifting puts the lowest byte first whatever the host's byte order: 7003 (0x1B5B) becomes 5B 1B
// 00 00.
std::vector<uint8_t> connWords(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> bytes;
    for (uint32_t value : values) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    return bytes;
}

/// A registry with a fixed listening port and optionally a broker.
class RegistryDouble : public QEDIRegistry
{
public:
    void setBroker(VOKABroker* b) override { broker = b; }
    VOKABroker* getBroker() override { return broker; }
    void registerTarget(std::string const&, VOKAWrapperHostInterface*, std::string const&) override {}
    void unregisterTarget(std::string const&) override {}
    VOKA* getTargetVOKA(std::string const&) override { return nullptr; }
    std::string getTargetName(std::string const&) override { return {}; }
    void createTargetServers() override {}
    uint32_t listen(std::string const&, int, int) override { return 0; }
    void stop() override {}
    void enableConnections() override {}
    void waitForShutdown() override {}
    void shutdown() override {}
    void killInterfaces(VOKAServer*) override {}
    void notifySimShutdown() override {}
    void disconnectTargets() override {}
    void setHostInterface(VOKAHostInterface*) override {}
    VOKAHostInterface* getHostInterface() override { return nullptr; }
    std::vector<VOKAWrapperHostInterface*> const& getTargetEntries() override { return entries; }
    void outputText(char const*, VOKAServer*) override {}
    // Differs from the 6666 of the entries, so a reply shows which of the two ports it was built
    // from.
    uint32_t listeningPort() const override { return 7003; }

    VOKABroker* broker = nullptr;
    std::vector<VOKAWrapperHostInterface*> entries;
};

class ConnServerRequests : public ::testing::Test
{
protected:
    ConnServerRequests() : description("target.xml"), server(&description, &registry)
    {
        description.addTarget(TargetEntry{"Core", "cluster.cpu0", "6666"});
        // 10 digits, 50 times 'm' and 10 letters make 70 characters, with distinct ends that show
        // which parts survive a cut.
        long70 = "0123456789" + std::string(50, 'm') + "abcdefghij";
        description.addTarget(TargetEntry{"Core", long70, "6666"});
    }

    std::vector<uint8_t> ask(std::initializer_list<uint32_t> request)
    {
        std::vector<uint8_t> const message = connWords(request);
        WireBytes const reply = server.handleRequest(message.data(), static_cast<uint32_t>(message.size()));
        return std::vector<uint8_t>(reply.begin(), reply.end());
    }

    // Members are built in this order and destroyed in reverse, so the registry and the
    // description outlive the server that was given their addresses.
    RegistryDouble registry;
    ServerDescription description;
    VOKAConnServer server;
    std::string long70;
};

TEST_F(ConnServerRequests, ExactRepliesOfTheShortRequests)
{
    // These four replies repeat the two request words and add one result word.
    EXPECT_EQ(connWords({0, 3, 0}), ask({0, 3}));
    EXPECT_EQ(connWords({0, 7, 2}), ask({0, 7}));
    EXPECT_EQ(connWords({0, 5, 0}), ask({0, 5}));
    EXPECT_EQ(connWords({0, 12, 2}), ask({0, 12}));
    // Without a broker: the empty feature text, and no factories.
    std::vector<uint8_t> features = connWords({0, 9, 1});
    // The text is just its terminating zero byte, which makes the reply 13 bytes long, with no
    // padding to a whole word.
    features.push_back(0);
    EXPECT_EQ(features, ask({0, 9}));
    std::vector<uint8_t> factories = connWords({0, 11, 0, 0});
    EXPECT_EQ(factories, ask({0, 11}));
    // A request that ends before its second word gets an empty reply.
    EXPECT_TRUE(ask({0}).empty());
}

TEST_F(ConnServerRequests, ListsReportTheEntriesPortOrTheListeningPort)
{
    std::vector<uint8_t> const shortList = ask({0, 1});
    std::vector<uint8_t> const port6666 = connWords({6666});
    std::string const text(shortList.begin(), shortList.end());
    // The length 18 counts both zero bytes (12 + 1 + 4 + 1); without it the string would end at
    // the first one. The port must follow the second name directly.
    EXPECT_NE(std::string::npos,
              text.find(std::string("cluster.cpu0\0Core\0", 18) + std::string(port6666.begin(), port6666.end())));
    std::vector<uint8_t> const portReply = ask({0, 4});
    std::vector<uint8_t> const tail = connWords({7003, 0});
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), portReply.end() - 8));
    // Request 6 with a text limit of 64: a 70-character instance name is cut
    // to its first 10 characters, "..." and its last 50.
    std::vector<uint8_t> const limited = ask({0, 6, 1});
    std::string const six(limited.begin(), limited.end());
    EXPECT_EQ(connWords({0, 6}), std::vector<uint8_t>(limited.begin(), limited.begin() + 8));
    // 10 + 3 + 50 gives 63 characters, and the terminating zero brings that to the limit of 64.
    std::string const cut = long70.substr(0, 10) + "..." + long70.substr(20);
    ASSERT_EQ(63u, cut.size());
    EXPECT_NE(std::string::npos, six.find(cut + '\0'));
    std::vector<uint8_t> const wide = ask({0, 6, 0});
    // With 0 as the third word the reply carries number 8 instead of 6, and the long name arrives
    // uncut.
    EXPECT_EQ(connWords({0, 8}), std::vector<uint8_t>(wide.begin(), wide.begin() + 8));
    EXPECT_NE(std::string::npos, std::string(wide.begin(), wide.end()).find(long70 + '\0'));
}

}  // namespace
