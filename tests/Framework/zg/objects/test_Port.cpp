/*
 * Builds small ports on the stack, links them and checks both ends of each link. TestPort takes
 * name and connector pairs and owns the connectors, so a test can write `new Read` inline and
 * reach that connector again by name. A call made on a source connector travels over its link to
 * the target, where answer() adds the argument to the bound number, so the sum shows which binding
 * was reached. Printed dumps are read back through captureStdout, and the mismatch that ends the
 * process runs in a death test. Parents are declared before their children, so they are destroyed
 * after them.
 */
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/NullPort.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Read = zg::SlaveConnector<unsigned(unsigned)>;
using Notify = zg::MasterConnector<void(unsigned)>;
using Level = zg::PeerConnector<void(unsigned)>;

class TestNode : public zg::NodeImplWithBase<zg::Node>
{
public:
    explicit TestNode(std::string name, zg::Node* parent = nullptr) : NodeImplWithBase(std::move(name))
    {
        setParent(parent);
    }
};

// A port whose behaviours are connectors it owns, one per (name, connector).
class TestPort : public zg::Port
{
public:
    // The connectors are handed over as raw pointers and belong to the port from here on, so one
    // connector must not be given to two ports.
    TestPort(std::string const& name, std::vector<std::pair<std::string, zg::Connectable*>> behaviours,
             zg::Node* parent = nullptr)
    {
        setName(name);
        setParent(parent);
        setOwnsBehaviours(true);
        // Added in list order, which the clone test relies on when it reads getBehaviours() by
        // index.
        for (auto& behaviour : behaviours)
            addBehaviour(behaviour.first, behaviour.second);
    }

    // The name must belong to a behaviour of this port that really is a C, since the cast result
    // is dereferenced directly. Where the type itself is being checked, the clone test does its
    // own dynamic_cast.
    template <class C>
    C& get(std::string const& name)
    {
        return *dynamic_cast<C*>(findBehaviour(name));
    }
};

// The context must point to an unsigned that outlives the binding. With base 100 and argument 1
// the call gives 101.
unsigned answer(void* context, unsigned value)
{
    return *static_cast<unsigned*>(context) + value;
}

// Takes a plain function pointer and an argument, so callers can pass a lambda only if it captures
// nothing; the port travels through the void pointer.
std::string captureStdout(void (*action)(void*), void* argument)
{
    testing::internal::CaptureStdout();
    action(argument);
    // Pushes out what stdio still buffers, so that the captured text is complete when it is read
    // back.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Adding a behaviour gives the connector its name and makes the port its parent, which is why the
// path runs on to "top.c.p.x". Without a parent the path is the bare name.
TEST(PortTest, HierarchicalNamesFollowParents)
{
    TestNode top("top");
    TestNode component("c", &top);
    TestPort port("p", {{"x", new Read}}, &component);
    TestPort orphan("q", {});

    EXPECT_EQ(orphan.getHierarchicalName(), "q");
    EXPECT_EQ(port.getHierarchicalName(), "top.c.p");
    EXPECT_EQ(port.findBehaviour("x")->getHierarchicalName(), "top.c.p.x");
    EXPECT_EQ(port.findBehaviour("x")->getParent(), &port);
}

TEST(PortTest, NewObjectsCarryTheirPlaceholderNames)
{
    zg::Port port;
    Read connector;
    EXPECT_EQ(port.getName(), "(unpublished port)");
    EXPECT_EQ(connector.getName(), "(unused connector)");
    EXPECT_EQ(port.getTypeName(), "zg::Port");
    EXPECT_EQ(connector.getTypeName(), "zg::SlaveConnector<unsigned int (unsigned int)>");
}

// The accepted form is one or more identifiers joined by "::", then exactly one dot and one last
// identifier. An identifier starts with a letter or underscore, so "1a.b" and "a.1b" are refused,
// as is a trailing blank.
TEST(PortTest, ProtocolNamesMustBeQualifiedNameDotIdentifier)
{
    struct Case
    {
        char const* text;
        bool valid;
    };
    Case const cases[] = {
        {"ORVAN::zg.Signal", true},
        {"a.b", true},
        {"_x1::y_2::z.W9", true},
        {"ORVAN::zg", false},
        {"Signal", false},
        {"a::b", false},
        {".a", false},
        {"a::.b", false},
        {"a.b.c", false},
        {"a.", false},
        {"", false},
        {"a.b ", false},
        {"1a.b", false},
        {"a:b.c", false},
        {"a::b::.c", false},
        {"a.1b", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        zg::Port port;
        // A valid name is set first so that a refused one can be seen to leave the earlier name in
        // place.
        ASSERT_TRUE(port.setProtocolName("Before.Name"));
        EXPECT_EQ(port.setProtocolName(c.text), c.valid);
        EXPECT_EQ(port.getProtocolName(), c.valid ? c.text : "Before.Name");
    }
}

// Behaviours pair up by name. Only "b" exists on both sides, so it alone is linked and answers 100
// + 1; the leftovers "a" and "c" are no error and stay without links.
TEST(PortTest, ConnectLinksOnlyBehavioursBothPortsHave)
{
    TestPort source("a", {{"a", new Read}, {"b", new Read}});
    TestPort target("b", {{"b", new Read}, {"c", new Read}});
    unsigned base = 100;
    target.get<Read>("b").bind(&base, &answer);
    target.get<Read>("c").bind(&base, &answer);

    EXPECT_TRUE(zg::Port::connectToWithResult(&source, &target));

    EXPECT_EQ(source.get<Read>("b")(1), 101u);
    EXPECT_EQ(source.get<Read>("b").getTargets().size(), 1u);
    EXPECT_TRUE(source.get<Read>("a").getTargets().empty());
    EXPECT_TRUE(target.get<Read>("c").getSources().empty());
}

TEST(PortTest, ConnectAndDisconnectThroughTheConnectableSlots)
{
    TestPort source("a", {{"r", new Read}});
    TestPort target("b", {{"r", new Read}});
    Read notAPort;
    unsigned base = 5;
    target.get<Read>("r").bind(&base, &answer);
    zg::Connectable& asConnectable = source;

    // A plain connector and a null pointer are both refused with false rather than ending the
    // process.
    EXPECT_FALSE(asConnectable.connect(&notAPort));
    EXPECT_FALSE(asConnectable.connect(nullptr));
    EXPECT_TRUE(asConnectable.connectWithResult(&target, zg::ConnectionContext()));
    EXPECT_EQ(source.get<Read>("r")(1), 6u);

    EXPECT_FALSE(asConnectable.disconnect(&notAPort));
    EXPECT_TRUE(asConnectable.disconnect(&target));
    EXPECT_TRUE(source.get<Read>("r").isUnbound());

    // Linked again so that disconnectAll() has something to undo, and both ends are then checked.
    EXPECT_TRUE(source.connectTo(&target, zg::ConnectionContext()));
    source.disconnectAll();
    EXPECT_TRUE(source.get<Read>("r").getTargets().empty());
    EXPECT_TRUE(target.get<Read>("r").getSources().empty());
}

// The relation is one-sided: everything the asking port has must be found in the peer, while
// extras of the peer don't count. The same name is not enough either; "d" has the same signature
// but a master connector in place of a slave.
TEST(PortTest, CompatibilityIgnoresBehavioursOnlyThePeerHas)
{
    TestPort small("s", {{"b", new Read}});
    TestPort large("l", {{"b", new Read}, {"c", new Read}});
    TestPort otherClass("o", {{"b", new Notify}});
    TestPort otherDirection("d", {{"b", new zg::MasterConnector<unsigned(unsigned)>}});
    Read notAPort;

    EXPECT_TRUE(small.isCompatibleWith(&large));
    EXPECT_FALSE(large.isCompatibleWith(&small));
    EXPECT_FALSE(small.isCompatibleWith(&otherClass));
    EXPECT_FALSE(small.isCompatibleWith(&otherDirection));
    EXPECT_FALSE(small.isCompatibleWith(&notAPort));
}

// Connecting to the shared null port reports success yet adds no link, whereas connecting from it
// reports failure.
TEST(PortTest, NullPortConnectsNothing)
{
    zg::Port* null = zg::Port::nullPort();
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null, zg::Port::nullPort());
    EXPECT_NE(dynamic_cast<zg::NullPort*>(null), nullptr);

    TestPort port("p", {{"r", new Read}, {"l", new Level}});
    EXPECT_TRUE(port.connectTo(null, zg::ConnectionContext()));
    EXPECT_TRUE(zg::Port::connectToWithResult(&port, null));
    EXPECT_TRUE(port.connect(null));
    EXPECT_TRUE(port.get<Read>("r").getTargets().empty());
    EXPECT_TRUE(port.get<Level>("l").getPeers().empty());

    EXPECT_FALSE(null->connect(&port));
    EXPECT_FALSE(null->connectWithResult(&port, zg::ConnectionContext()));
    EXPECT_FALSE(null->isCompatibleWith(&port));
    EXPECT_TRUE(null->getBehaviours().empty());
}

TEST(PortTest, CloneCopiesBehavioursAndProtocolButNotLinks)
{
    TestNode owner("owner");
    TestPort port("p", {{"r", new Read}, {"l", new Level}}, &owner);
    port.setProtocolName("ORVAN::zg.Signal");
    TestPort peer("q", {{"r", new Read}});
    unsigned base = 1;
    // The binding and the link are made before cloning, so their absence from the copy means that
    // they were left behind.
    port.get<Read>("r").bind(&base, &answer);
    port.connectTo(&peer, zg::ConnectionContext());

    zg::Connectable* clone = port.clone();
    zg::Port* copy = clone->asPort();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "(unpublished port)");
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getProtocolName(), "ORVAN::zg.Signal");
    EXPECT_TRUE(copy->getOwnsBehaviours());
    ASSERT_EQ(copy->getBehaviours().size(), 2u);
    EXPECT_EQ(copy->getBehaviours()[0].name, "r");
    EXPECT_EQ(copy->getBehaviours()[1].name, "l");

    auto* read = dynamic_cast<Read*>(copy->findBehaviour("r"));
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, &port.get<Read>("r"));
    EXPECT_EQ(read->getName(), "r");
    EXPECT_EQ(read->getParent(), copy);
    EXPECT_TRUE(read->getTargets().empty());
    EXPECT_TRUE(read->isUnbound());
    EXPECT_NE(dynamic_cast<Level*>(copy->findBehaviour("l")), nullptr);

    // The clone deletes its connectors; a linked one unlinks itself first.
    read->connect(&peer.get<Read>("r"));
    // The two sources are the original port's connector and the clone's; deleting the clone must
    // take away only its own.
    EXPECT_EQ(peer.get<Read>("r").getSources().size(), 2u);
    delete clone;
    EXPECT_EQ(peer.get<Read>("r").getSources().size(), 1u);
}

TEST(PortTest, DumpListsBehavioursAndProtocol)
{
    TestNode top("top");
    TestPort port("p", {{"l", new Level}}, &top);
    std::string const plain = captureStdout([](void* p) { static_cast<zg::Port*>(p)->dump(); }, &port);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It stops at the bracket and leaves the text after it open.
    EXPECT_EQ(plain.rfind("<<< Port: top.p\nPeerConnector: top.p.l(", 0), 0u) << plain;
    EXPECT_EQ(plain.find("ProtocolID"), std::string::npos) << plain;
    EXPECT_NE(plain.find("default bindings\n>>> Port: top.p\n"), std::string::npos) << plain;

    port.setProtocolName("ORVAN::zg.Signal");
    std::string const named = captureStdout([](void* p) { static_cast<zg::Port*>(p)->dump(); }, &port);
    EXPECT_NE(named.find("default bindings\nProtocolID : Protocol[ORVAN::zg.Signal]\n>>> Port: top.p\n"),
              std::string::npos)
        << named;
}

using PortDeathTest = testing::Test;

// The two ports list "x" and "y" in opposite orders, so pairing must go by name: "y" fits and "x"
// does not. The pattern ends in `$`, so nothing may be printed after the report.
TEST_F(PortDeathTest, IncompatibleBehavioursEndTheProcessAfterTheReport)
{
    // In this style the child process runs the test again from its start, so the ports are built
    // anew there before the failing connect.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestNode top("top");
    TestNode c("c", &top);
    TestNode d("d", &top);
    TestPort source("p", {{"y", new Read}, {"x", new Read}}, &c);
    TestPort target("q", {{"x", new zg::MasterConnector<unsigned(unsigned)>}, {"y", new Read}}, &d);

    // The report goes to standard output; the death test reads standard error.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            source.connectTo(&target, zg::ConnectionContext());
        },
        testing::ExitedWithCode(1),
        "Connecting 'x' from top\\.c\\.p\\.x to top\\.d\\.q\\.x : FAILED\n"
        "\n"
        "\\*\\*\\* ERROR: incompatible 'x' behavior in port protocols\\.\n"
        "  Cannot connect the following two behaviors:\n"
        "    Source: \"top\\.c\\.p\\.x\" \\(zg::SlaveConnector<unsigned int \\(unsigned int\\)>\\)\n"
        "    Target: \"top\\.d\\.q\\.x\" \\(zg::MasterConnector<unsigned int \\(unsigned int\\)>\\)\n"
        "\n"
        "----- detailed dumps of failing connectors -----\n"
        "SlaveConnector:  top\\.c\\.p\\.x\\(0x[0-9a-f]+\\), not local, connected to 0 slaves\n"
        "  connected from 0 masters\n"
        "Active behaviour list @0x0: 0 behaviours\n"
        "0 normal precall bindings\n"
        "MasterConnector: top\\.d\\.q\\.x\\(0x[0-9a-f]+\\), not local, connected to 0 slaves\n"
        "  connected from 0 masters\n"
        "Active behaviour list @0x0: 0 behaviours\n"
        "0 normal precall bindings\n"
        "----- end detailed dumps of failing connectors -----\n"
        "\n$");
}

}  // namespace
