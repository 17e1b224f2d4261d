#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/objects/ComponentWithPorts.h"
#include "Framework/zg/objects/NullPort.h"
#include "Framework/zg/ports/Signal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace componenttest {

class Device : public zg::Component
{
public:
    explicit Device(std::string const& path, std::vector<std::string>* deaths = nullptr)
        : Component(path, nullptr), deaths_(deaths)
    {
    }
    ~Device() override
    {
        if (deaths_ != nullptr)
            deaths_->push_back(getName());
    }

    zg::Signal irq;

private:
    std::vector<std::string>* deaths_;
};

class Composition : public zg::ComponentWithPorts
{
public:
    explicit Composition(std::string name) : ComponentWithPorts(std::move(name)) {}

    void adopt(zg::ComponentBase* child)
    {
        children().push_back(child);
        child->setParent(this);
    }
    void addInterface(std::string const& key, vexal::Plexon* interface) { vokaInterfaces()[key] = interface; }

    void collectMoreVOKAInterfaces(VOKAMap& map, std::string const& prefix) override
    {
        morePrefixes.push_back(prefix);
        map.emplace(prefix + "more", nullptr);
    }

    std::vector<std::string> morePrefixes;
};

}  // namespace componenttest

namespace {

using componenttest::Composition;
using componenttest::Device;
using VOKAMap = zg::ComponentBase::VOKAMap;
using PortMap = zg::ComponentBase::PortMap;

class Interface : public vexal::Plexon
{
public:
    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
};

std::string addressText(void const* address)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text;
}

// A parent's side of a "$control" link: receives the component's messages.
struct MessageSink
{
    zg::ZGControlProtocol port;
    std::vector<std::pair<std::string, int>> received;

    MessageSink() { port.message.bind(this, &receive); }
    static void receive(void* context, std::string const& text, int severity)
    {
        static_cast<MessageSink*>(context)->received.emplace_back(text, severity);
    }
};

TEST(ComponentTest, ControlPortCarriesItsBehavioursInProtocolOrder)
{
    zg::ZGControlProtocol port;
    std::vector<std::string> kinds;
    for (auto const& behaviour : port.getBehaviours()) {
        zg::Connectable const* connector = behaviour.connector;
        char const* kind = connector->asPeerConnector() != nullptr ? "P"
                           : connector->asDirectedConnector()->getDirection() == zg::DirectedConnectorBase::Master
                               ? "M"
                               : "S";
        kinds.push_back(behaviour.name + " " + kind);
    }
    EXPECT_EQ(port.getProtocolName(), "ORVAN::Builtin.ControlProtocol");
    EXPECT_EQ(kinds, (std::vector<std::string>{"configure S",
                                               "init S",
                                               "interconnect S",
                                               "reset S",
                                               "loadApplicationFile S",
                                               "serializeState S",
                                               "interrupt S",
                                               "disconnect S",
                                               "terminate S",
                                               "populateVOKAMap S",
                                               "step S",
                                               "getProperty S",
                                               "bypass S",
                                               "callSimEngine M",
                                               "run S",
                                               "stop S",
                                               "idle P",
                                               "quit M",
                                               "setSimulationEngine S",
                                               "message M",
                                               "setParameterAttribute S"}));
}

TEST(ComponentTest, InstancePathGivesNameAndHierarchicalName)
{
    struct Case
    {
        char const* path;
        char const* name;
        char const* hierarchical;
        char const* belowRoot;
        char const* child;
    };
    Case const cases[] = {
        {"a.b:c", "c", "a.b.c", "b.c", "a.b.c:slave"},
        {"x", "x", "x", "x", "x:slave"},
        {"Meridan.board.uart:slave", "slave", "Meridan.board.uart.slave", "board.uart.slave",
         "Meridan.board.uart.slave:slave"},
        {"top:mid:leaf", "leaf", "top:mid.leaf", "leaf", "top:mid.leaf:slave"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        Device device(c.path);
        EXPECT_EQ(device.getName(), c.name);
        EXPECT_EQ(device.getHierarchicalName(), c.hierarchical);
        EXPECT_EQ(zg::instancePathBelowRoot(device), c.belowRoot);
        EXPECT_EQ(device.makeChildName("slave"), c.child);
    }
}

TEST(ComponentTest, MissingPortIsReportedWithEveryPublishedPortAndGivesTheNullPort)
{
    Device device("top:dev");
    device.publishIndexedPeerPort("irq", 3, &device.irq);

    testing::internal::CaptureStdout();
    zg::Port* port = device.getPort("nope");
    std::string const out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(port, zg::Port::nullPort());
    EXPECT_EQ(out, "findPort() failed for 'nope' in top.dev (componenttest::Device)\n"
                   "Published ports are:\n"
                   "\t$control\tzg::ZGControlProtocol\n"
                   "\t$extra_control_port\tzg::Component::internal_t::slave_port_t\n"
                   "\tirq[3]\tzg::Signal\n");

    testing::internal::CaptureStdout();
    EXPECT_EQ(device.findPort("nope"), nullptr);
    EXPECT_EQ(device.findIndexedPort("irq", 2), nullptr);
    EXPECT_EQ(device.getIndexedPort("irq", 4), zg::Port::nullPort());
    std::string const indexed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(indexed.rfind("findPort() failed for 'irq[4]' in top.dev (componenttest::Device)\n", 0), 0u) << indexed;
}

TEST(ComponentTest, PortsAreFoundByNameAndIndexAndAdopted)
{
    Device device("top:dev");
    EXPECT_TRUE(device.publishIndexedPeerPort("irq", 3, &device.irq));

    EXPECT_EQ(device.getIndexedPort("irq", 3), &device.irq);
    EXPECT_EQ(device.findIndexedPort("irq", 3), &device.irq);
    EXPECT_EQ(device.getPort("irq[3]"), &device.irq);
    EXPECT_EQ(device.irq.getName(), "irq[3]");
    EXPECT_EQ(device.irq.getParent(), &device);
    EXPECT_EQ(device.irq.getHierarchicalName(), "top.dev.irq[3]");
    EXPECT_EQ(device.getPort("$control")->getProtocolName(), "ORVAN::Builtin.ControlProtocol");

    EXPECT_EQ(device.unpublishPort("irq[3]"), &device.irq);
    EXPECT_EQ(device.unpublishPort("irq[3]"), nullptr);
    EXPECT_EQ(device.findPort("irq[3]"), nullptr);
}

TEST(ComponentTest, DuplicateNameKeepsTheFirstPortButAdoptsTheSecond)
{
    Device device("top:dev");
    zg::Signal first;
    zg::Signal second;
    device.publishPeerPort("out", &first);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(device.publishPeerPort("out", &second));
    std::string const out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "publishPeerPort(out, (unpublished port) @" + addressText(&second) +
                       ") : a port with that name already exists!\n");
    EXPECT_EQ(device.getPort("out"), &first);
    EXPECT_EQ(second.getName(), "out");
    EXPECT_EQ(second.getParent(), &device);
}

TEST(ComponentTest, ConnectingToAnUnpublishedNameConnectsNothing)
{
    Device device("top:dev");
    zg::Signal driver;
    std::vector<zg::Signal::State> seen;
    driver.setValue.bind(&seen, [](void* context, zg::Signal::State state) {
        static_cast<std::vector<zg::Signal::State>*>(context)->push_back(state);
    });

    testing::internal::CaptureStdout();
    EXPECT_TRUE(zg::Port::connectToWithResult(&driver, device.getPort("missing")));
    testing::internal::GetCapturedStdout();

    device.irq.setValue(zg::Signal::Set);
    EXPECT_TRUE(seen.empty());
}

TEST(ComponentTest, UnreceivedMessagesArePrintedWithTheirSeverityPrefix)
{
    struct Case
    {
        int severity;
        char const* expected;
    };
    Case const cases[] = {
        {1, "INFO: hello 7\n"},  {0, "WARNING: hello 7\n"}, {-1, "ERROR: hello 7\n"},
        {2, "DEBUG: hello 7\n"}, {5, "hello 7\n"},          {-3, "hello 7\n"},
    };
    Device device("top:dev");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.severity);
        testing::internal::CaptureStdout();
        device.message("hello 7", c.severity);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);

        testing::internal::CaptureStdout();
        device.printMessage(c.severity, "hello %d", 7);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    }
}

TEST(ComponentTest, EachStreamSendsOneMessagePerFlushAtItsSeverity)
{
    Device device("top:dev");
    MessageSink sink;
    zg::Port::connectToWithResult(&sink.port, device.getPort("$control"));

    device.fatalStream() << "f" << std::flush;
    device.errorStream() << "e " << 1 << std::flush;
    device.warningStream() << "w" << std::flush;
    device.infoStream() << "i" << std::flush;
    device.debugStream() << "d" << std::flush;
    device.infoStream() << std::flush;  // nothing written: no message
    std::string const longText(1000, 'x');
    device.infoStream() << longText << std::flush;

    std::vector<std::pair<std::string, int>> const expected = {{"f", -2}, {"e 1", -1}, {"w", 0},
                                                               {"i", 1},  {"d", 2},    {longText, 1}};
    EXPECT_EQ(sink.received, expected);
}

TEST(ComponentTest, ConnectedMessagesGoUpInsteadOfBeingPrinted)
{
    auto* slave = new Device("top.dev:slave");
    Device device("top:dev");
    device.addBusSlave(slave);
    MessageSink sink;
    zg::Port::connectToWithResult(&sink.port, device.getPort("$control"));

    testing::internal::CaptureStdout();
    device.message("from device", -2);
    slave->printMessage(-1, "from %s", "slave");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    std::vector<std::pair<std::string, int>> const expected = {{"from device", -2}, {"from slave", -1}};
    EXPECT_EQ(sink.received, expected);
}

TEST(ComponentDeathTest, UnreceivedFatalMessageAbortsTheProcess)
{
    EXPECT_EXIT(
        {
            dup2(2, 1);
            Device device("top:dev");
            device.message("boom", -2);
        },
        testing::KilledBySignal(SIGABRT), "FATAL ERROR: boom");
}

TEST(ComponentTest, DebugInterfacesAreCollectedUnderThePrefixAndTheBusSlavesBelow)
{
    Interface own;
    Interface duplicate;
    Interface sub;
    Interface slaveOwn;
    Interface already;
    auto* slave = new Device("top.c:slave");
    Device device("top:c");
    device.addBusSlave(slave);
    device.registerVOKAInterface("", &own);
    device.registerVOKAInterface("", &duplicate);
    device.registerVOKAInterface("core", &sub);
    slave->registerVOKAInterface("", &slaveOwn);

    VOKAMap map{{"top.c.core", &already}};
    device.collectVOKAInterfaces(map, "top.");
    VOKAMap const expected{{"top.c", &own}, {"top.c.core", &already}, {"top.c.slave", &slaveOwn}};
    EXPECT_EQ(map, expected);

    // A collection arriving at "$control" from above runs the same way.
    zg::ZGControlProtocol parent;
    zg::Port::connectToWithResult(&parent, device.getPort("$control"));
    VOKAMap viaPort;
    parent.populateVOKAMap(viaPort, "top.");
    VOKAMap const expectedViaPort{{"top.c", &own}, {"top.c.core", &sub}, {"top.c.slave", &slaveOwn}};
    EXPECT_EQ(viaPort, expectedViaPort);

    EXPECT_EQ(device.unregisterVOKAInterface("core"), &sub);
    EXPECT_EQ(device.unregisterVOKAInterface("core"), nullptr);
    EXPECT_EQ(device.unregisterVOKAInterface(""), &own);
}

TEST(ComponentTest, NamelessComponentPassesThePrefixOnUnchanged)
{
    Interface slaveOwn;
    auto* slave = new Device("top:s");
    Device device("top:");
    device.addBusSlave(slave);
    slave->registerVOKAInterface("", &slaveOwn);

    VOKAMap map;
    device.collectVOKAInterfaces(map, "p.");
    EXPECT_EQ(map, (VOKAMap{{"p.s", &slaveOwn}}));
}

TEST(ComponentTest, ControlCallsReachTheBusSlavesWhichDieWithTheirOwner)
{
    std::vector<std::string> deaths;
    std::vector<int> resets;
    auto* owner = new Device("top:dev", &deaths);
    auto* first = new Device("top.dev:first", &deaths);
    auto* second = new Device("top.dev:second", &deaths);
    owner->addBusSlave(first);
    owner->addBusSlave(second);
    auto record = [](void* context, int level) { static_cast<std::vector<int>*>(context)->push_back(level); };
    first->getControlPort().reset.bind(&resets, record);
    second->getControlPort().reset.bind(&resets, record);

    EXPECT_EQ(first->getParent(), owner);
    EXPECT_EQ(first->getHierarchicalName(), "top.dev.first");

    zg::ZGControlProtocol parent;
    zg::Port::connectToWithResult(&parent, owner->getPort("$control"));
    parent.reset(3);
    EXPECT_EQ(resets, (std::vector<int>{3, 3}));

    // The derived part goes first; the base then deletes its slaves in the
    // order they were added.
    delete owner;
    EXPECT_EQ(deaths, (std::vector<std::string>{"dev", "first", "second"}));
    // The parent's links into the deleted component are gone.
    EXPECT_TRUE(parent.reset.isUnbound());
}

TEST(ComponentTest, PortDiscoveryAnswersOnlyWhenEnabled)
{
    Device device("top:dev");
    zg::Port peer;
    zg::SlaveConnector<PortMap*()> discover;
    peer.addBehaviour(zg::Component::kDiscoverPortsBehaviour, &discover);
    zg::Port::connectToWithResult(&peer, device.getPort("$extra_control_port"));

    ::unsetenv("VLM_ENABLE_PORT_DISCOVERY");
    EXPECT_EQ(discover(), nullptr);

    ::setenv("VLM_ENABLE_PORT_DISCOVERY", "", 1);
    PortMap* ports = discover();
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(ports, &device.getPublishedPorts());
    EXPECT_EQ(ports->count("$control"), 1u);
    ::unsetenv("VLM_ENABLE_PORT_DISCOVERY");
}

TEST(ComponentWithPortsTest, PublishesLooksUpAndReportsAsTheHandWrittenBase)
{
    Composition top("top");
    zg::Signal a;
    zg::Signal b;
    EXPECT_TRUE(top.publishIndexedPort("irq", 0, &a));
    EXPECT_TRUE(top.publishPort("rst", &b));
    EXPECT_EQ(top.getIndexedPort("irq", 0), &a);
    EXPECT_EQ(a.getHierarchicalName(), "top.irq[0]");
    EXPECT_EQ(top.findPort("none"), nullptr);

    testing::internal::CaptureStdout();
    EXPECT_EQ(top.getPort("none"), zg::Port::nullPort());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "findPort() failed for 'none' in top (componenttest::Composition)\n"
              "Published ports are:\n"
              "\tirq[0]\tzg::Signal\n"
              "\trst\tzg::Signal\n");
}

TEST(ComponentWithPortsTest, ChildrenAreOwnedAndDeletedInListOrder)
{
    std::vector<std::string> deaths;
    {
        Composition top("top");
        top.adopt(new Device("b", &deaths));
        top.adopt(new Device("a", &deaths));
        EXPECT_EQ(top.getChildren().front()->getParent(), &top);
    }
    EXPECT_EQ(deaths, (std::vector<std::string>{"b", "a"}));
}

TEST(ComponentWithPortsTest, CollectsOwnInterfacesThenPassesTheSamePrefixOn)
{
    Interface x;
    Interface y;
    Interface taken;
    Composition top("top");
    top.addInterface("x", &x);
    top.addInterface("y", &y);

    VOKAMap map{{"p.y", &taken}};
    top.collectVOKAInterfaces(map, "p.");
    VOKAMap const expected{{"p.x", &x}, {"p.y", &taken}, {"p.more", nullptr}};
    EXPECT_EQ(map, expected);
    EXPECT_EQ(top.morePrefixes, (std::vector<std::string>{"p."}));
}

}  // namespace
