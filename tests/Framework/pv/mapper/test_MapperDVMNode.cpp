// The mapper as a DVM node, over plain ports: discovery and its node lists,
// the behaviours each mode binds (forward, terminate, handle) for DVM
// discovery and snoops, DVM messages handed to the owner, snoop injection,
// the print and the check of the owner's bindings.

#include "Framework/components/ports/WendraMapperControl.h"
#include "Framework/pv/core/SnoopRequest.h"
#include "Framework/pv/mapper/MapperDVMNode.h"
#include "Framework/zg/objects/Component.h"

#include "tests/support/ChildProcess.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using pv::MapperModes;

// Plain 32-bit copies of the mode constants, so that one value can be looped over, passed to
// modes() and shown by SCOPED_TRACE.
enum : std::uint32_t
{
    kForward = pv::MapperModeForward,
    kTerminate = pv::MapperModeTerminate,
    kHandle = pv::MapperModeHandle,
};

// The parameters share one type, so swapped arguments still compile; the order is DVM from
// upstream, DVM from downstream, snoops, bus map changes. The last defaults to forward, as most
// tests do not vary it.
MapperModes modes(std::uint32_t fromUpstream, std::uint32_t fromDownstream, std::uint32_t snoops,
                  std::uint32_t busMapChanged = pv::MapperBusMapChangedForward)
{
    MapperModes m;
    m.dvmFromUpstream = fromUpstream;
    m.dvmFromDownstream = fromDownstream;
    m.upstreamSnoopHandling = snoops;
    m.upstreamBusMapChangedHandling = busMapChanged;
    return m;
}

/// A DVM node that only has a name; it answers visitors with its own key.
class TestNode : public DVMNode
{
public:
    explicit TestNode(std::string name) : name_(std::move(name)) {}

    // No arc is offered: the tests use these nodes as discovery results and as message senders,
    // not as receivers.
    DVMArc* makeArc(std::uint32_t) override { return nullptr; }
    void acceptDownstreamVisitor(DVM::DownstreamVisitor* visitor, std::uint32_t key) override
    {
        visitor->visit(this, key);
    }
    void acceptUpstreamVisitor(DVM::UpstreamVisitor* visitor, std::uint32_t key) override { visitor->visit(this, key); }
    std::string const& getName() override { return name_; }
    void discover() override {}
    void print(std::ostream&, std::string const&) override {}
    DVM::error_response_t handleUpstreamDVMMessage(DVMNode*, std::uint32_t, DVM::Message*) override
    {
        return DVM::error_response_t(0);
    }
    DVM::error_response_t handleDownstreamDVMMessage(DVMNode*, std::uint32_t, DVM::Message*) override
    {
        return DVM::error_response_t(0);
    }

private:
    std::string name_;
};

/// What a visitor of the test collected.
struct Visit
{
    DVMNode* node;
    std::uint32_t key;
    // Lets EXPECT_EQ compare whole vectors of visits, including their order. Nodes are compared by
    // address.
    bool operator==(Visit const& other) const { return node == other.node && key == other.key; }
};

class RecordingVisitor : public DVM::UpstreamVisitor, public DVM::DownstreamVisitor
{
public:
    // One override serves both visitor interfaces, so the same object can be sent up or down.
    // Duplicates are kept, which makes repeated visits visible.
    void visit(DVMNode* node, std::uint32_t key) override { visits.push_back({node, key}); }
    std::string ownerName() const override { return "top.visitor"; }
    std::vector<Visit> visits;
};

/// A port beside the mapper that presents DVM nodes to discovery visitors
/// and records the snoops that reach it. Upstream of the mapper it serves
/// the master behaviours (upward discovery, snoops), downstream the slave one
/// (downward discovery).
struct Neighbour
{
    pv::Bus port;
    std::vector<Visit> presented;
    // The flag is true for a request that arrived through the debug behaviour.
    std::vector<std::pair<ACE::SnoopRequest*, bool>> snoops;

    // The bound behaviours hold this object's address, so a Neighbour must stay where it was
    // constructed. Copying or moving it would leave them pointing at the old object.
    explicit Neighbour(bool upstreamOfMapper)
    {
        // A downstream neighbour binds its one behaviour and returns. Its snoop and upward
        // discovery behaviours stay free for the mapper to serve, which is why tests can check
        // isUnbound() on them.
        if (!upstreamOfMapper) {
            port.discoverDownstreamChildDVMNodes.bind(this, [](void* self, DVM::DownstreamVisitor* visitor) {
                for (Visit const& v : static_cast<Neighbour*>(self)->presented)
                    visitor->visit(v.node, v.key);
            });
            return;
        }
        port.discoverUpstreamParentDVMNodes.bind(this, [](void* self, DVM::UpstreamVisitor* visitor) {
            for (Visit const& v : static_cast<Neighbour*>(self)->presented)
                visitor->visit(v.node, v.key);
        });
        port.aceSnoopRequest.bind(this, [](void* self, ACE::SnoopRequest* request) {
            static_cast<Neighbour*>(self)->snoops.emplace_back(request, false);
        });
        port.debugACESnoopRequest.bind(this, [](void* self, ACE::SnoopRequest* request) {
            static_cast<Neighbour*>(self)->snoops.emplace_back(request, true);
        });
    }
};

/// The owner's side of the control port; each DVM behaviour is bound only
/// when asked.
struct Owner
{
    pv::WendraMapperControl port;
    std::vector<std::pair<ACE::SnoopRequest*, bool>> snoops;
    struct Message
    {
        unsigned key;
        void* sender;
        DVM::Message* message;
        // Where the message came from, not where it is heading: true is recorded by the handler
        // for upstream messages, which arrive from downstream.
        bool fromDownstream;
    };
    std::vector<Message> messages;

    // The snoop handler is always bound, while the two DVM handlers depend on the flags. Leaving
    // one out lets a test exercise the check made at reset and the "implemented" notes of the
    // print.
    Owner(bool upstreamHandler, bool downstreamHandler)
    {
        port.handleSnoopRequest.bind(this, [](void* self, ACE::SnoopRequest* request, bool debug) {
            static_cast<Owner*>(self)->snoops.emplace_back(request, debug);
        });
        if (upstreamHandler) {
            port.handleUpstreamDVMMessageFromDownstream.bind(
                this, [](void* self, unsigned key, void* sender, DVM::Message* message) {
                    static_cast<Owner*>(self)->messages.push_back({key, sender, message, true});
                    // The two handlers return different numbers, 11 here and 22 below, so the
                    // result alone shows which one the mapper called.
                    return DVM::error_response_t(11);
                });
        }
        if (downstreamHandler) {
            port.handleDownstreamDVMMessageFromUpstream.bind(
                this, [](void* self, unsigned key, void* sender, DVM::Message* message) {
                    static_cast<Owner*>(self)->messages.push_back({key, sender, message, false});
                    return DVM::error_response_t(22);
                });
        }
    }
};

/// A mapper stand-in with two outputs: a component, its ports and the DVM
/// node over them, with a neighbour on every port and an owner on the
/// control port.
struct Rig
{
    Rig(MapperModes const& m, bool upstreamHandler = true, bool downstreamHandler = true)
        : owner(upstreamHandler, downstreamHandler)
    {
        // The modes are fixed for the life of the rig; a test that needs another mode builds
        // another Rig.
        node.bindBehaviours(m);
        zg::Port::connectToWithResult(&upstream.port, &input);
        for (int i = 0; i < 2; ++i)
            zg::Port::connectToWithResult(&outputs[i], &downstream[i].port);
        zg::Port::connectToWithResult(&control, &owner.port);
    }
    // Discovery and the check of the owner's bindings run on this reset, not at construction.
    // Without it the node lists stay uninitialised.
    void componentReset() { component.getControlPort().reset(0); }

    // The colon turns into a dot in the printed name: "top:bus.mapper" is reported as
    // "top.bus.mapper".
    zg::Component component{"top:bus.mapper", nullptr};
    pv::Bus input;
    pv::Bus outputs[2];
    pv::WendraMapperControl control;
    // Takes the component, ports and control declared above, so those must come first: members are
    // constructed in declaration order and destroyed in reverse.
    pv::MapperDVMNode node{component, input, outputs, 2, control};
    Neighbour upstream{true};
    Neighbour downstream[2]{Neighbour{false}, Neighbour{false}};
    Owner owner;
};

// Formats an address at width 12 with the stream's own pointer output. The text of a pointer
// depends on the platform and the run, so expected strings cannot spell it out.
std::string pointerText(void const* pointer)
{
    std::ostringstream text;
    text << std::setw(12) << pointer;
    return text.str();
}

TEST(MapperDVMNodeTest, DiscoveryListsEachNodeOncePerPortAndKey)
{
    Rig rig(modes(kForward, kForward, kForward));
    TestNode cpu("top.cpu"), smmu("top.smmu"), gic("top.gic");
    rig.upstream.presented = {{&cpu, 5}};
    // The same node twice under one key through output 0, once under another
    // key; through output 1 the same node again.
    rig.downstream[0].presented = {{&smmu, 1}, {&smmu, 1}, {&smmu, 2}};
    // smmu under key 1 was already found through output 0, but a different port makes this a
    // separate entry.
    rig.downstream[1].presented = {{&smmu, 1}, {&gic, 0}};

    // The placeholder record in up shows two things: the refused call before any reset leaves the
    // vector alone, and the later successful call replaces its contents, giving size 1 rather than
    // 2.
    std::vector<pv::DVMNodeRecord> up{pv::DVMNodeRecord{}}, down;
    EXPECT_FALSE(rig.control.getDVMNodesCanSendTo(up, down));
    EXPECT_EQ(1u, up.size());

    rig.componentReset();
    ASSERT_TRUE(rig.control.getDVMNodesCanSendTo(up, down));
    ASSERT_EQ(1u, up.size());
    EXPECT_EQ(&rig.node, up[0].discoverer);
    EXPECT_EQ(&cpu, up[0].node);
    EXPECT_EQ(5u, up[0].key);
    EXPECT_EQ(0u, up[0].port);
    // The flag is 1 for a node found through the input and 0 for those found through the outputs.
    EXPECT_EQ(1, up[0].upstream);

    // Five nodes were presented downstream and four remain, since {smmu, 1} came twice through
    // output 0. The order is by port, then by presentation.
    struct
    {
        DVMNode* node;
        std::uint32_t key;
        std::uint32_t port;
    } const expected[] = {{&smmu, 1, 0}, {&smmu, 2, 0}, {&smmu, 1, 1}, {&gic, 0, 1}};
    ASSERT_EQ(4u, down.size());
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(&rig.node, down[i].discoverer);
        EXPECT_EQ(expected[i].node, down[i].node);
        EXPECT_EQ(expected[i].key, down[i].key);
        EXPECT_EQ(expected[i].port, down[i].port);
        EXPECT_EQ(0, down[i].upstream);
    }

    // Every reset starts the lists again.
    rig.downstream[1].presented.clear();
    rig.componentReset();
    ASSERT_TRUE(rig.control.getDVMNodesCanSendTo(up, down));
    EXPECT_EQ(1u, up.size());
    // Output 0 still gives smmu under keys 1 and 2, and output 1 gives nothing. Appending to the
    // old lists would have left 6 here and 2 upstream.
    EXPECT_EQ(2u, down.size());
}

TEST(MapperDVMNodeTest, DiscoveryBehavioursFollowTheModes)
{
    for (std::uint32_t mode : {kForward, kTerminate, kHandle}) {
        SCOPED_TRACE(mode);
        // One mode is applied to both DVM directions; snoops stay on forward. No reset is made, so
        // the visitors' results come from the bound behaviours and not from stored lists.
        Rig rig(modes(mode, mode, kForward));
        TestNode cpu("top.cpu"), smmu0("top.smmu0"), smmu1("top.smmu1");
        rig.upstream.presented = {{&cpu, 3}};
        rig.downstream[0].presented = {{&smmu0, 1}};
        rig.downstream[1].presented = {{&smmu1, 4}};

        // From upstream: the input's discoverDownstreamChildDVMNodes.
        RecordingVisitor fromAbove;
        // Checked before the call because terminate leaves the behaviour unbound. The result is
        // kept for the assertions below.
        bool const downwardBound = !rig.upstream.port.discoverDownstreamChildDVMNodes.isUnbound();
        if (downwardBound)
            rig.upstream.port.discoverDownstreamChildDVMNodes(&fromAbove);
        // From downstream: each output's discoverUpstreamParentDVMNodes.
        RecordingVisitor fromBelow[2];
        bool upwardBound[2];
        for (int i = 0; i < 2; ++i) {
            upwardBound[i] = !rig.downstream[i].port.discoverUpstreamParentDVMNodes.isUnbound();
            if (upwardBound[i])
                rig.downstream[i].port.discoverUpstreamParentDVMNodes(&fromBelow[i]);
        }

        if (mode == kForward) {
            // A visitor from above passes through both outputs in index order, so it meets smmu0
            // before smmu1. One from below reaches the single input from either output.
            EXPECT_EQ((std::vector<Visit>{{&smmu0, 1}, {&smmu1, 4}}), fromAbove.visits);
            EXPECT_EQ((std::vector<Visit>{{&cpu, 3}}), fromBelow[0].visits);
            EXPECT_EQ((std::vector<Visit>{{&cpu, 3}}), fromBelow[1].visits);
        } else if (mode == kTerminate) {
            EXPECT_FALSE(downwardBound);
            EXPECT_FALSE(upwardBound[0]);
            EXPECT_FALSE(upwardBound[1]);
        } else {
            // In handle mode the mapper presents itself and hides the neighbours' nodes. The key
            // identifies the port the visitor came through: 0 for the input, and the output's
            // index, 0 or 1, from below.
            EXPECT_EQ((std::vector<Visit>{{&rig.node, 0}}), fromAbove.visits);
            EXPECT_EQ((std::vector<Visit>{{&rig.node, 0}}), fromBelow[0].visits);
            EXPECT_EQ((std::vector<Visit>{{&rig.node, 1}}), fromBelow[1].visits);
        }
    }
}

TEST(MapperDVMNodeTest, SnoopsFromDownstreamFollowTheMode)
{
    for (std::uint32_t mode : {kForward, kTerminate, kHandle}) {
        SCOPED_TRACE(mode);
        Rig rig(modes(kForward, kForward, mode));
        ACE::SnoopRequest first, second;
        // Each output sends the normal request and then the debug one, which fixes the order
        // expected in both.
        for (int i = 0; i < 2; ++i) {
            pv::Bus& port = rig.downstream[i].port;
            if (!port.aceSnoopRequest.isUnbound())
                port.aceSnoopRequest(&first);
            if (!port.debugACESnoopRequest.isUnbound())
                port.debugACESnoopRequest(&second);
        }
        using Snoops = std::vector<std::pair<ACE::SnoopRequest*, bool>>;
        // Two outputs with two requests each give four entries. The request's address shows which
        // one arrived, and the flag shows whether it stayed a debug snoop.
        Snoops const both{{&first, false}, {&second, true}, {&first, false}, {&second, true}};
        // Forward delivers to the upstream neighbour alone and handle to the owner alone; each
        // list must be empty in the other modes, so a snoop delivered to both would fail.
        EXPECT_EQ(mode == kForward ? both : Snoops{}, rig.upstream.snoops);
        EXPECT_EQ(mode == kHandle ? both : Snoops{}, rig.owner.snoops);
        if (mode == kTerminate) {
            EXPECT_TRUE(rig.downstream[0].port.aceSnoopRequest.isUnbound());
            EXPECT_TRUE(rig.downstream[1].port.debugACESnoopRequest.isUnbound());
        }
    }
}

TEST(MapperDVMNodeTest, InjectedSnoopsGoUpThroughTheInputOnly)
{
    // Terminate keeps the snoops of the outputs apart from the input.
    Rig rig(modes(kForward, kForward, kTerminate));
    ACE::SnoopRequest request;
    rig.control.injectSnoopRequest(&request, true);
    rig.control.injectSnoopRequest(&request, false);
    // There is one input, at index 0, so index 1 matches no port and the request is dropped. Four
    // injections therefore give three arrivals.
    rig.control.injectSnoopRequestOnUpstreamPort(1, &request, true);
    rig.control.injectSnoopRequestOnUpstreamPort(0, &request, true);
    using Snoops = std::vector<std::pair<ACE::SnoopRequest*, bool>>;
    EXPECT_EQ((Snoops{{&request, true}, {&request, false}, {&request, true}}), rig.upstream.snoops);
    // Injection comes from the owner's side of the control port and must not be handed back to the
    // owner's own snoop handler.
    EXPECT_TRUE(rig.owner.snoops.empty());
}

TEST(MapperDVMNodeTest, DVMMessagesGoToTheOwnerWithTheSendersIdentity)
{
    Rig rig(modes(kHandle, kHandle, kForward));
    TestNode smmu("top.smmu");
    // An empty message is enough, because the test checks that the same object arrives and not
    // what it contains.
    struct Invalidate : DVM::Message
    {
    } message;
    // An upstream message goes to the handler for messages from downstream, hence 11. The key 7
    // and the sender's identifier must reach the owner unchanged.
    EXPECT_EQ(11u, rig.node.handleUpstreamDVMMessage(&smmu, 7, &message));
    EXPECT_EQ(22u, rig.node.handleDownstreamDVMMessage(&smmu, 0, &message));
    ASSERT_EQ(2u, rig.owner.messages.size());
    EXPECT_EQ(7u, rig.owner.messages[0].key);
    EXPECT_EQ(smmu.identifier(), rig.owner.messages[0].sender);
    EXPECT_EQ(&message, rig.owner.messages[0].message);
    EXPECT_TRUE(rig.owner.messages[0].fromDownstream);
    EXPECT_EQ(0u, rig.owner.messages[1].key);
    EXPECT_FALSE(rig.owner.messages[1].fromDownstream);

    // The identifier is the address of the DVMNode base as void*. The cast goes through DVMNode*
    // first because a base may sit at a different address from the whole object.
    EXPECT_EQ(static_cast<void*>(static_cast<DVMNode*>(&rig.node)), rig.control.getMyArcIdentifier());
    EXPECT_EQ("top.bus.mapper", rig.node.getName());
}

TEST(MapperDVMNodeTest, PrintBeforeAnyResetShowsBothListsUninitialised)
{
    // The four settings all differ, so a mode printed under the wrong label would show. Just the
    // upstream handler is bound, and just that one is listed as implemented.
    Rig rig(modes(kForward, kTerminate, kHandle, pv::MapperBusMapChangedUseRemapDecisionGroup), true, false);
    std::ostringstream out;
    // The prefix goes before the lines of the two lists, but not before the heading line or the
    // blank line between the lists.
    rig.control.printDVMNodes(out, ">> ");
    EXPECT_EQ("top.bus.mapper: dvm_from_upstream:forward dvm_from_downstream:terminate "
              "upstream_snoop_handling:handle upstream_busmapchanged_handling:use_remapdecisiongroup "
              "handleUpstreamDVMMessage:implemented\n"
              ">> Upstream nodes:-\n"
              ">>     uninitialised\n"
              "\n"
              ">> Downstream nodes:-\n"
              ">>     uninitialised\n",
              out.str());
}

TEST(MapperDVMNodeTest, PrintListsTheFoundNodes)
{
    Rig rig(modes(kForward, kForward, kForward), false, true);
    TestNode cpu("top.cpu"), smmu("top.smmu");
    // Key 12 would read c in hexadecimal, so id:12 in the expected text shows that the stream's
    // setting does not reach it.
    rig.upstream.presented = {{&cpu, 12}};
    // Output 0 presents nothing and gets no line; the node found keeps its real port number, 1.
    rig.downstream[1].presented = {{&smmu, 3}};
    rig.componentReset();
    std::ostringstream out;
    // Format settings of the stream apply to the port, never to the key.
    out << std::hex;
    rig.node.print(out, "");
    EXPECT_EQ("top.bus.mapper: dvm_from_upstream:forward dvm_from_downstream:forward "
              "upstream_snoop_handling:forward upstream_busmapchanged_handling:forward "
              "handleDownstreamDVMMessage:implemented\n"
              "Upstream nodes:-\n"
              "    port:  0 id:12 arc:" +
                  pointerText(&cpu) +
                  " name:top.cpu\n"
                  "\n"
                  "Downstream nodes:-\n"
                  "    port:  1 id:3 arc:" +
                  pointerText(&smmu) + " name:top.smmu\n",
              out.str());
}

TEST(MapperDVMNodeTest, ModeNamesOutOfRange)
{
    // With neither handler bound, the first line ends after the last mode. Both DVM settings, 0
    // and 9, print as lower-case "error", as does 0 for the other two.
    Rig rig(modes(0, 9, 0, 0), false, false);
    std::ostringstream out;
    rig.node.print(out, "");
    std::string const firstLine = out.str().substr(0, out.str().find('\n'));
    EXPECT_EQ("top.bus.mapper: dvm_from_upstream:error dvm_from_downstream:error upstream_snoop_handling:error "
              "upstream_busmapchanged_handling:error",
              firstLine);

    // For snoops and bus map changes, values past the range, here 9 and 7, print as upper-case
    // "ERROR", unlike 0 above. The DVM value 1 is forward.
    Rig wild(modes(1, 1, 9, 7), false, false);
    std::ostringstream wildOut;
    wild.node.print(wildOut, "");
    EXPECT_EQ("top.bus.mapper: dvm_from_upstream:forward dvm_from_downstream:forward upstream_snoop_handling:ERROR "
              "upstream_busmapchanged_handling:ERROR",
              wildOut.str().substr(0, wildOut.str().find('\n')));
}

TEST(MapperDVMNodeTest, HandleModeWithoutTheOwnersBehaviourEndsTheProcessAtReset)
{
    // The handler names cross over: messages from upstream need the downstream handler and the
    // reverse. In the first case the upstream handler is bound, yet the reset still fails. When
    // both are absent, both are reported, downstream first, before the single exit.
    struct
    {
        char const* name;
        MapperModes modes;
        bool upstreamHandler, downstreamHandler;
        int status;
        char const* err;
    } const cases[] = {
        {"from upstream", modes(kHandle, kForward, kForward), true, false, 1,
         "top.bus.mapper: *** ERROR detected on what is bound to the control port.\n"
         "The parameter handling_of_dvm_messages_from_upstream is set to pass\n"
         "DVM messages from upstream to the control port's method named:-\n"
         "      handleDownstreamDVMMessageFromUpstream\n"
         "however, the method is not bound!\n"
         "Only option is to exit (ungracefully)!\n"},
        {"both", modes(kHandle, kHandle, kForward), false, false, 1,
         "top.bus.mapper: *** ERROR detected on what is bound to the control port.\n"
         "The parameter handling_of_dvm_messages_from_downstream is set to pass\n"
         "DVM messages from downstream to the control port's method named:-\n"
         "      handleUpstreamDVMMessageFromDownstream\n"
         "however, the method is not bound!\n"
         "The parameter handling_of_dvm_messages_from_upstream is set to pass\n"
         "DVM messages from upstream to the control port's method named:-\n"
         "      handleDownstreamDVMMessageFromUpstream\n"
         "however, the method is not bound!\n"
         "Only option is to exit (ungracefully)!\n"},
        {"forward needs nothing", modes(kForward, kForward, kForward), false, false, 0, ""},
        {"handled and bound", modes(kHandle, kHandle, kHandle), true, true, 0, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The failing cases end the process, so each one runs in a child whose exit status and
        // output are checked here.
        ChildSplitResult const result = runInChildSplit([&c] {
            Rig rig(c.modes, c.upstreamHandler, c.downstreamHandler);
            rig.componentReset();
            // Reached when the reset returns, that is, when the bindings passed the check; the
            // expected status is then 0.
            return 0;
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.err, result.err);
        // The report belongs on the error stream alone, so standard output stays empty in the
        // failing cases too.
        EXPECT_EQ("", result.out);
    }
}

}  // namespace
