// The host bridge: its factory, the choice of back end, the state protocol a
// device drives it with, its register, and its warnings as a parent sees them.

#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/ValueStatePort64.h"
#include "Framework/zg/ports/VirtualEthernet.h"
#include "Framework/zg/support/OSSocket.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/hostbridge/HostBridgeComponent.h"
#include "models/hostbridge/HostBridgeComponentFactory.h"
#include "models/hostbridge/VEPTun.h"
#include "models/usernet/UserNet.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

/// A bridge "board.bridge" made by its factory, a device on "eth" and
/// "state", and a parent that keeps the bridge's messages as "<severity> <text>".
struct Rig
{
    // The parameters are filled in before the bridge is made because its constructor already
    // chooses the back end from them. The ports and the message handler are connected before
    // configure, so that a warning given during configure or init lands in messages too.
    explicit Rig(Entries const& entries, zg::Component* owner = nullptr)
    {
        for (auto const& entry : entries)
            zg::Params::set(params, entry.first, entry.second);
        auto* const factory =
            owner != nullptr ? HostBridgeComponentFactory::createForOwner(owner) : HostBridgeComponentFactory::create();
        // The bridge belongs to the rig from here on; the factory is only needed for this one call
        // and its reference is dropped right after.
        bridge.reset(static_cast<HostBridgeComponent*>(factory->instantiate("board:bridge", &sim.context, params)));
        factory->dereference();
        zg::Port::connectToWithResult(&parent, bridge->getPort("$control"));
        zg::Port::connectToWithResult(&device, bridge->getPort("eth"));
        zg::Port::connectToWithResult(&state, bridge->getPort("state"));
        // The handler keeps the rig's address, so a Rig has to stay where it was built while the
        // bridge lives.
        parent.message.bind(this, [](void* self, std::string const& text, int severity) {
            static_cast<Rig*>(self)->messages.push_back(std::to_string(severity) + " " + text);
        });
        bridge->getControlPort().configure(params);
        bridge->getControlPort().init();
    }
    // Terminate runs in the destructor body, while the ports, the handler and the scheduler
    // context are still alive; the members are destroyed afterwards.
    ~Rig() { bridge->getControlPort().terminate(); }

    // The frame is a view of a local buffer, so its bytes are valid only until this call returns.
    void send(std::uint32_t length)
    {
        std::vector<std::uint8_t> bytes(length, 0xA5);
        EthernetFrame frame(bytes.data(), length);
        device.sendToSlave(&frame);
    }
    std::string readRegister()
    {
        std::string text;
        // A failed read is reported without ending the test, and the text is returned as the call
        // left it.
        EXPECT_EQ(0u, bridge->view().RegisterReadString(0, text, false));
        return text;
    }

    // Declared before the bridge so that the context, whose address the bridge was given, is
    // destroyed after it.
    zg_test::ManualSchedulerContext sim;
    zg::Params params;
    std::unique_ptr<HostBridgeComponent> bridge;
    zg::ZGControlProtocol parent;
    VirtualEthernet device;
    zg::ValueStatePort64 state;
    std::vector<std::string> messages;
};

/// A port of 127.0.0.1 held bound and unlistened with SO_REUSEADDR while the
/// object lives: a forward's listener, which sets it too, may take it,
/// nobody else meanwhile. port is 0 when none could be held.
class HeldLoopbackPort
{
public:
    HeldLoopbackPort()
    {
        // On failure here or at the bind, port keeps its 0, which the test using this class checks
        // before going on.
        if (os_socket_create_tcp(&socket_) != os_socket_ok)
            return;
        // The option has to be on the socket before the bind for the address to be shareable.
        // Binding to port 0 lets the system pick a free port, which is then read back into port.
        os_socket_set_reuse_address(socket_);
        if (os_socket_bind(socket_, os_ipv4_address{{127, 0, 0, 1}}, 0) == os_socket_ok)
            os_socket_local_port(socket_, &port);
    }
    ~HeldLoopbackPort()
    {
        if (socket_ != os_invalid_socket)
            os_socket_close(socket_);
    }
    // A copy would close the same socket a second time.
    HeldLoopbackPort(HeldLoopbackPort const&) = delete;
    HeldLoopbackPort& operator=(HeldLoopbackPort const&) = delete;

    std::uint16_t port = 0;

private:
    os_socket_t socket_ = os_invalid_socket;
};

TEST(HostBridge, FactoryDescribesTheBridgeAndItsParameters)
{
    auto* const factory = HostBridgeComponentFactory::create();
    ASSERT_EQ(1u, factory->getNumberOfTargetInfos());
    zg::TargetInfoEntry const* const entry = factory->getTargetInfo(0);
    EXPECT_STREQ("HostBridge", entry->targetInfo->targetName);
    EXPECT_STREQ("", entry->targetInfo->instanceName);
    EXPECT_STREQ("unreleased", entry->targetInfo->version);
    EXPECT_STREQ("Host Socket Interface Component", entry->targetInfo->description);
    EXPECT_STREQ("Peripheral", entry->targetInfo->componentType);
    struct Expected
    {
        char const* name;
        // Takes the type from the field itself, so the table follows it if the field's type
        // changes.
        decltype(vexal::VOKAParameterInfo_t::dataType) type;
        char const* defaultText;
        char const* description;
    };
    Expected const expected[] = {
        {"interfaceName", vexal::VOKA_PARAM_STRING, "", "Host Interface"},
        {"userNetworking", vexal::VOKA_PARAM_BOOL, "", "Enable user-mode networking"},
        {"userNetSubnet", vexal::VOKA_PARAM_STRING, "172.20.51.0/24", "Virtual subnet for user-mode networking"},
        {"userNetPorts", vexal::VOKA_PARAM_STRING, "", "Listening ports to expose in user-mode networking"},
        {"userNetOptions", vexal::VOKA_PARAM_STRING, "",
         "Control options for UserNet TCP/IP (for internal use only, please do not use)"},
    };
    // This one is fatal because the loop below indexes parameterInfos by the length of the
    // expected table; with fewer entries it would read past the end.
    ASSERT_EQ(std::size(expected), entry->parameterCount);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        vexal::VOKAParameterInfo_t const& info = entry->parameterInfos[i];
        // Identifiers here start at 0 and equal the position in the array, so inserting a
        // parameter in the middle renumbers the ones after it.
        EXPECT_EQ(i, info.id);
        EXPECT_STREQ(expected[i].name, info.name);
        EXPECT_EQ(expected[i].type, info.dataType);
        EXPECT_STREQ(expected[i].defaultText, info.defaultString);
        EXPECT_STREQ(expected[i].description, info.description);
        EXPECT_EQ(0u, info.isRunTime);
    }
    EXPECT_EQ(1, entry->parameterInfos[1].maxValue);
    factory->dereference();
}

TEST(HostBridge, ParametersChooseTheBackEnd)
{
    enum Kind
    {
        kNone,
        kUserNet,
        kTap
    };
    struct Case
    {
        char const* name;
        Entries params;
        Kind kind;
    };
    // The rows also show that "true" and "1" both switch user networking on, and that "false"
    // counts as not asked for rather than as present.
    Case const cases[] = {
        {"nothing", {}, kNone},
        {"user networking", {{"userNetworking", "true"}}, kUserNet},
        {"user networking wins", {{"userNetworking", "1"}, {"interfaceName", "tap9"}}, kUserNet},
        {"interface", {{"interfaceName", "tap9"}}, kTap},
        {"user networking off", {{"userNetworking", "false"}}, kNone},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        zg_test::ManualSchedulerContext sim;
        zg::Params params;
        for (auto const& entry : c.params)
            zg::Params::set(params, entry.first, entry.second);
        // The bridge is constructed but never configured, so a TAP back end is seen here whether
        // or not the host has an interface tap9.
        HostBridgeComponent bridge("board:bridge", &sim.context, params, nullptr);
        VEPBackend* const backend = bridge.backend();
        // The three comparisons together demand exactly the expected kind: a dynamic_cast of a
        // null back end gives null, so the row for no back end passes the other two as well.
        EXPECT_EQ(c.kind == kNone, backend == nullptr);
        EXPECT_EQ(c.kind == kUserNet, dynamic_cast<UserNet*>(backend) != nullptr);
        EXPECT_EQ(c.kind == kTap, dynamic_cast<VEPTun*>(backend) != nullptr);
    }
}

// Nothing asked for: the first use warns once; frames and state go nowhere.
TEST(HostBridge, WithoutBackEndTheFirstUseWarnsOnceAndStateReadsZero)
{
    Rig rig(Entries{});
    // The first frame gives the warning; the second frame and the state traffic that follows add
    // nothing to it.
    rig.send(60);
    rig.send(60);
    rig.state.setValue(1);
    EXPECT_EQ(0u, rig.state.getValue());
    rig.state.setValue(2);
    rig.state.setValue(0x13);
    rig.state.setValue(2);
    EXPECT_EQ(0u, rig.state.getValue());
    EXPECT_EQ(std::vector<std::string>{"0 bridge: No TAP device is specified"}, rig.messages);
}

TEST(HostBridge, FrameTheBackEndRefusesIsReported)
{
    Rig rig(Entries{{"userNetworking", "true"}});
    // The two lengths sit on either side of the limit: 65568 bytes pass without a message, one
    // byte more is refused and reported with its size.
    rig.send(65568);
    EXPECT_TRUE(rig.messages.empty());
    rig.send(65569);
    EXPECT_EQ(std::vector<std::string>{"0 bridge: Failed to send ethernet frame, size=65569"}, rig.messages);
}

// A TAP interface that does not exist: configure drops the back end without a
// word, and the bridge then runs silently without one.
TEST(HostBridge, MissingTapInterfaceLeavesTheBridgeSilentlyWithoutBackEnd)
{
    // The rig runs configure, which is where the missing interface is noticed; a bridge that is
    // only constructed would still hold its back end.
    Rig rig(Entries{{"interfaceName", "meridan-none0"}});
    EXPECT_EQ(nullptr, rig.bridge->backend());
    rig.send(60);
    rig.state.setValue(1);
    EXPECT_EQ(0u, rig.state.getValue());
    EXPECT_TRUE(rig.messages.empty());
}

// The state protocol over a user-mode back end: each row is a write (value)
// or a read (expected value) and the warnings it gives.
TEST(HostBridge, StateProtocolDrivesTheWorkerAndOffload)
{
    struct Step
    {
        bool write;
        std::uint64_t value;
        std::vector<std::string> messages;
    };
    // Accesses come in pairs. The first write selects a state, and the next access, read or write,
    // uses it and returns the port to state 0. So 1 then 2 starts the worker, while 1 then a read
    // tells whether it runs. A refused value also ends the pair: after 1 and 7, the following 2 is
    // a new selection and not a value.
    Step const steps[] = {
        {true, 5, {"0 bridge: Specify invalid state #5"}},
        {false, 0, {"0 bridge: Retrieve invalid state #0"}},
        {true, 1, {}},
        {false, 1, {}},  // the worker does not run before it is started
        {true, 1, {}},
        {true, 2, {}},  // start
        {true, 1, {}},
        {false, 2, {}},
        {true, 1, {}},
        {true, 2, {}},  // restart
        {true, 1, {}},
        {false, 2, {}},
        {true, 1, {}},
        {true, 1, {}},  // stop
        {true, 1, {}},
        {false, 1, {}},
        {true, 1, {}},
        {true, 7, {"0 bridge: Ignore setting on state #1"}},
        {true, 2, {}},
        {false, 0x03, {}},  // bit 4 is the bridge's own: user-mode networking clears it
        {true, 2, {}},
        {true, 0x05, {}},
        {true, 2, {}},
        {false, 0x05, {}},
        {true, 3, {}},
        {false, 0, {}},
        {true, 3, {}},
        {true, 9, {"0 bridge: Ignore setting on state #3"}},
        {true, 4, {}},
        {false, 0, {}},
        {true, 4, {}},
        {true, 9, {"0 bridge: Ignore setting on state #4"}},
        {false, 0, {"0 bridge: Retrieve invalid state #0"}},
    };
    // The offload parameter 0x13 has bits 0, 1 and 4 set; with bit 4 cleared the first read of
    // state 2 gives 0x03.
    Rig rig(Entries{{"userNetworking", "true"}, {"offload", "0x13"}});
    ASSERT_NE(nullptr, rig.bridge->backend());
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        // Emptied before each step so that a row lists only the warnings of its own access.
        rig.messages.clear();
        if (steps[i].write)
            rig.state.setValue(steps[i].value);
        else
            EXPECT_EQ(steps[i].value, rig.state.getValue());
        EXPECT_EQ(steps[i].messages, rig.messages);
    }
}

// An offload write equal to the current value does not reach the back end;
// a TAP back end reports every other one and keeps its offloads at 0.
TEST(HostBridge, EqualOffloadIsNotForwarded)
{
    zg_test::ManualSchedulerContext sim;
    zg::Params params;
    zg::Params::set(params, "interfaceName", "tap9");
    // Without a configure call the back end stays in place even if the host has no such interface.
    HostBridgeComponent bridge("board:bridge", &sim.context, params, nullptr);
    zg::ZGControlProtocol parent;
    std::vector<std::string> messages;
    zg::Port::connectToWithResult(&parent, bridge.getPort("$control"));
    parent.message.bind(&messages, [](void* self, std::string const& text, int severity) {
        static_cast<std::vector<std::string>*>(self)->push_back(std::to_string(severity) + " " + text);
    });
    zg::ValueStatePort64 state;
    zg::Port::connectToWithResult(&state, bridge.getPort("state"));
    // Each round selects the offload state and then writes a value. The two zeros equal the
    // current 0 and stay silent, 6 is reported but not kept, and the last 0 therefore equals the
    // current value again. That leaves one message for four writes.
    for (std::uint64_t value : {0u, 0u, 6u, 0u}) {
        state.setValue(2);
        state.setValue(value);
    }
    EXPECT_EQ(std::vector<std::string>{"1 bridge: Reconfigure TAP 'tap9'"}, messages);
    state.setValue(2);
    EXPECT_EQ(0u, state.getValue()) << "the TAP device supports no offloads";
}

TEST(HostBridge, ActualPortsRegister)
{
    {
        Rig rig(Entries{{"interfaceName", "tap9"}});
        // Without user networking the register answers with a fixed sentence instead of a port
        // list.
        EXPECT_EQ("Only valid for user-mode networking", rig.readRegister());
    }
    HeldLoopbackPort const held;
    std::uint16_t const port = held.port;
    // Ends the test here if no port could be held, since the parameter below would otherwise name
    // port 0.
    ASSERT_NE(0, port);
    Rig rig(Entries{{"userNetworking", "true"}, {"userNetPorts", std::to_string(port) + "=80"}});
    EXPECT_EQ("", rig.readRegister()) << "nothing is open before the first start";
    // Selects the worker state and then starts it; the forward's listener opens with this start,
    // and the register shows it from then on.
    rig.state.setValue(1);
    rig.state.setValue(2);
    EXPECT_EQ(std::to_string(port) + "=80", rig.readRegister());
    // The write returns 0 just as a read does, yet the text read afterwards is unchanged: the
    // register takes no new value from outside.
    EXPECT_EQ(0u, rig.bridge->view().RegisterWriteString(0, "1=2", false));
    EXPECT_EQ(std::to_string(port) + "=80", rig.readRegister());
}

// A device that keeps its bridge as a child finds the bridge's view in its own
// map under "hostbridge"; the offload bits it passes reach the back end.
TEST(HostBridge, OwnedBridgeRegistersItsViewWithTheOwner)
{
    // Owner and context are declared before the rig, so both outlive the bridge that was made for
    // them.
    zg_test::ManualSchedulerContext ownerSim;
    zg::Component owner("board:nic", &ownerSim.context);
    Rig rig(Entries{{"userNetworking", "true"}, {"offload", "0x1d"}}, &owner);
    zg::ZGControlProtocol::VOKAMap map;
    owner.getControlPort().populateVOKAMap(map, "");
    std::vector<std::string> keys;
    for (auto const& entry : map)
        keys.push_back(entry.first);
    // The key joins the owner's own name, the part after the colon in "board:nic", with the fixed
    // name of the view.
    EXPECT_EQ(std::vector<std::string>{"nic.hostbridge"}, keys);
    zg::ZGControlProtocol::VOKAMap own;
    rig.bridge->getControlPort().populateVOKAMap(own, "");
    // The view is listed under the owner instead of the bridge, so a walk over both maps meets it
    // once.
    EXPECT_TRUE(own.empty());
    rig.state.setValue(2);
    // 0x1D without bit 4 is 0x0D; bits 0, 2 and 3 pass through unchanged.
    EXPECT_EQ(0x0Du, rig.state.getValue());
}

}  // namespace
