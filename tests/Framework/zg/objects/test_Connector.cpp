/*
 * Exercises how connectors find and call their implementations: a test makes links and bindings,
 * calls the connector like a function, and reads from the result and a shared log who ran and in
 * what order. A connector starts with a thunk aimed at itself; its first call gathers what is
 * reachable and caches the choice, and later changes of binding, link or local flag make the next
 * call choose again. Directed connectors follow links one way, while peers form a group reached
 * from any member. Dumps are compared as text. The parameterised suite at the end links connectors
 * and ports to themselves.
 */
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

#include "tests/support/PortInspection.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ReadConnector = zg::SlaveConnector<unsigned(unsigned)>;
using Reply = zg::MasterConnector<unsigned(unsigned)>;
using LevelConnector = zg::PeerConnector<unsigned(unsigned)>;

// An implementation that logs its name and the argument, and answers its result.
struct Impl
{
    // Points at the fixture's log, so that all implementations of a test write into one sequence
    // and their relative order can be compared.
    std::vector<std::string>* log;
    std::string name;
    unsigned result;

    // A binding is a pair of context and plain function. The context carries the object, so the
    // same function can be bound for several Impl objects, and unbinding must name the same pair
    // to hit the right one.
    static unsigned call(void* context, unsigned value)
    {
        auto* self = static_cast<Impl*>(context);
        self->log->push_back(self->name + ":" + std::to_string(value));
        return self->result;
    }

    // The form for bindCallId: the caller's id comes between the context and the argument. It logs
    // "#" and the sequence, so call 2 with argument 1 on first gives "first#2:1" and cannot be
    // confused with a plain "first:1".
    static unsigned callWithId(void* context, zg::CallId const* id, unsigned value)
    {
        auto* self = static_cast<Impl*>(context);
        self->log->push_back(self->name + "#" + std::to_string(id->sequence) + ":" + std::to_string(value));
        return self->result;
    }
};

// Names a connector without a port, so that dumps and lists are readable.
template <class C>
C& named(C& connector, char const* name)
{
    connector.setName(name);
    return connector;
}

// Addresses differ from run to run, so each becomes "@". The match is greedy and would swallow the
// leading 0 of an adjacent address, so an "@@" in an expected text means a printed "@" followed by
// one address.
std::string withoutAddresses(std::string text)
{
    return std::regex_replace(text, std::regex("0x[0-9a-f]+"), "@");
}

// Runs the action with stdout redirected and returns what it printed, addresses replaced. The
// flush comes before the capture is read, so that text still in the stdio buffer is part of the
// result.
template <class F>
std::string captureStdout(F action)
{
    testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return withoutAddresses(testing::internal::GetCapturedStdout());
}

class ConnectorTest : public testing::Test
{
protected:
    std::vector<std::string> log;
    // The results 11, 22 and 33 differ from each other and from zero, so a returned number tells
    // which implementation answered last, or that none did.
    Impl first{&log, "first", 11};
    Impl second{&log, "second", 22};
    Impl third{&log, "third", 33};
};

TEST_F(ConnectorTest, SingleReachableBindingBecomesTheThunk)
{
    ReadConnector source;
    ReadConnector target;
    target.bind(&first, &Impl::call);
    ASSERT_TRUE(source.connect(&target));

    // Before the first call the thunk's context is the connector itself, seen as its
    // ConcreteConnectorBase: calling it means choosing first. After one call with a single
    // reachable binding, the context and function are those of the binding, and further calls go
    // straight there.
    EXPECT_EQ(source.getThunkContext(), static_cast<zg::ConcreteConnectorBase<unsigned(unsigned)>*>(&source));
    EXPECT_EQ(source(7), 11u);
    EXPECT_EQ(source.getThunkContext(), &first);
    EXPECT_EQ(source.getThunkFunction(), &Impl::call);
    EXPECT_EQ(source(8), 11u);
    EXPECT_EQ(log, (std::vector<std::string>{"first:7", "first:8"}));
}

TEST_F(ConnectorTest, BindingAfterACallIsSeenByTheNextCallInBindingOrder)
{
    ReadConnector source;
    ReadConnector target;
    target.bind(&first, &Impl::call);
    source.connect(&target);
    EXPECT_EQ(source(1), 11u);

    // The binding is added at the target, two objects away from the thunk that depends on it, so
    // the change has to travel back along the link to the source. Otherwise source(2) would still
    // call first alone and answer 11.
    target.bind(&second, &Impl::call);
    // The change only drops the caller's thunk; the next call chooses again.
    EXPECT_EQ(source.getCachedBindingSet(), nullptr);
    EXPECT_EQ(source.getThunkContext(), static_cast<zg::ConcreteConnectorBase<unsigned(unsigned)>*>(&source));
    EXPECT_EQ(source(2), 22u);
    // With two reachable bindings no single one can serve as the thunk, so the choice is held as a
    // cached set. Its presence shows that the call chose again.
    EXPECT_NE(source.getCachedBindingSet(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "first:2", "second:2"}));

    // Going back from two bindings to one must also be noticed, or second would still be called
    // through the cached set.
    target.unbind(&second, &Impl::call);
    log.clear();
    EXPECT_EQ(source(3), 11u);
    EXPECT_EQ(log, (std::vector<std::string>{"first:3"}));
}

// Bindings are gathered outwards from the caller: a's own first, then b's, then c's. Although
// second is bound last, it lands between first and third because b is nearer than c, and the
// result stays 33 since c's binding still comes last.
TEST_F(ConnectorTest, OwnBindingsComeBeforeGatheredOnesAndChainsAreFollowed)
{
    ReadConnector a;
    ReadConnector b;
    ReadConnector c;
    a.bind(&first, &Impl::call);
    c.bind(&third, &Impl::call);
    a.connect(&b);
    b.connect(&c);
    EXPECT_EQ(a(1), 33u);
    b.bind(&second, &Impl::call);
    EXPECT_EQ(a(2), 33u);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "third:1", "first:2", "second:2", "third:2"}));
}

// The link runs from master to slaveSide but the call goes the other way: slaveSide is called and
// reaches the binding held at its source. With slave connectors the caller is the source and the
// target implements.
TEST_F(ConnectorTest, MasterConnectorsGatherFromTheirSources)
{
    Reply master;
    Reply slaveSide;
    master.bind(&first, &Impl::call);
    master.connect(&slaveSide);
    EXPECT_EQ(slaveSide(4), 11u);
    EXPECT_EQ(log, (std::vector<std::string>{"first:4"}));
}

// Call id bindings run before normal ones although all are in one target, and the last normal one
// supplies the result. So source(i) gives 22 from second, and the 5 answered by the collector is
// dropped.
TEST_F(ConnectorTest, CallIdBindingsReceiveConsecutiveIdsOfTheCaller)
{
    ReadConnector source;
    ReadConnector target;
    target.bindCallId(&first, &Impl::callWithId);
    source.connect(&target);
    std::vector<zg::CallId> ids;
    struct Collector
    {
        std::vector<zg::CallId>* ids;
        static unsigned call(void* context, zg::CallId const* id, unsigned)
        {
            static_cast<Collector*>(context)->ids->push_back(*id);
            return 5;
        }
    } collector{&ids};
    target.bindCallId(&collector, &Collector::call);
    target.bind(&second, &Impl::call);

    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(source(i), 22u);

    ASSERT_EQ(ids.size(), 3u);
    // The sequence starts at 1, not 0, and grows by one for each call; both call id bindings of a
    // call see the same number. The identity is the connector that was called, not the target that
    // holds the binding.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ids[i].sequence, i + 1);
        EXPECT_EQ(ids[i].identity, static_cast<zg::ConnectorBase const*>(&source));
    }
    EXPECT_EQ(log,
              (std::vector<std::string>{"first#1:0", "second:0", "first#2:1", "second:1", "first#3:2", "second:2"}));
}

// A default binding belongs to the caller and steps aside as soon as a normal implementation is
// reachable: call 2 logs second alone. When that one is unbound, the default answers again without
// being bound anew.
TEST_F(ConnectorTest, DefaultBindingAnswersOnlyWhenNothingElseIsReachable)
{
    ReadConnector source;
    ReadConnector target;
    source.connect(&target);
    source.bindDefault(&first, &Impl::call);
    EXPECT_FALSE(source.isUnbound());
    EXPECT_EQ(source(1), 11u);

    target.bind(&second, &Impl::call);
    EXPECT_EQ(source(2), 22u);
    target.unbind(&second, &Impl::call);
    EXPECT_EQ(source(3), 11u);

    // A second default is added to the first rather than replacing it. Call 4 therefore logs first
    // and then third, and the later one gives the result 33.
    source.bindDefault(&third, &Impl::call);
    EXPECT_EQ(source(4), 33u);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "second:2", "first:3", "first:4", "third:4"}));
}

TEST_F(ConnectorTest, CallWithNothingReachableReportsAndReturnsZero)
{
    ReadConnector source;
    named(source, "dev.bus.read");
    EXPECT_TRUE(source.isUnbound());

    // Starts at 1, so that the expected zero can only come from the call itself.
    unsigned result = 1;
    zg_test::Output const report = zg_test::captured([&] { result = source(9); });
    std::string const out = withoutAddresses(report.out);
    std::string const& err = report.err;

    EXPECT_EQ(result, 0u);
    // The report is split: the heading goes to stderr and the connector's dump to stdout, so the
    // two streams are checked apart. The dump lists zero links and bindings, which tells the
    // reader of a report why nothing answered.
    EXPECT_EQ(err, "*** Call to undefined behaviour:\n");
    EXPECT_EQ(out, "SlaveConnector:  dev.bus.read(@), not local, connected to 0 slaves\n"
                   "  connected from 0 masters\n"
                   "Active behaviour list @@: 0 normal behaviours\n"
                   "0 call id behaviours\n"
                   "0 normal precall bindings\n");
}

// callOr calls what operator() would call, except the undefined-behaviour
// report: there it answers its fallback, silently; callOrElse calls its
// fallback connector there. Neither leaves the call unchosen.
TEST_F(ConnectorTest, CallOrAnswersItsFallbackOnlyWhereTheCallWouldReport)
{
    struct Case
    {
        char const* name;
        bool defaultBinding;
        bool targetBinding;
        // Also marks the case: 77 is the fallback passed to callOr and is not the result of any
        // implementation, so comparing with 77u below tells the case where nothing is reachable
        // from the others.
        unsigned expected;
        std::vector<std::string> log;
    };
    Case const cases[] = {
        {"nothing reachable", false, false, 77u, {}},
        {"only the default binding", true, false, 11u, {"first:5"}},
        {"an implementation beside the default", true, true, 22u, {"second:5"}},
        {"an implementation alone", false, true, 22u, {"second:5"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        ReadConnector source;
        ReadConnector target;
        source.connect(&target);
        if (c.defaultBinding)
            source.bindDefault(&first, &Impl::call);
        if (c.targetBinding)
            target.bind(&second, &Impl::call);
        unsigned result = 0;
        // Asked twice: first while the call is still to be chosen, then chosen.
        EXPECT_FALSE(source.reachesOnceChosen());
        for (int round = 0; round < 2; ++round) {
            zg_test::Output const output = zg_test::captured([&] { result = source.callOr(77u, 5u); });
            EXPECT_EQ(result, c.expected);
            EXPECT_EQ(output.err, "");
            EXPECT_EQ(output.out, "");
        }
        EXPECT_EQ(source.reachesOnceChosen(), c.expected != 77u);
        // Both rounds must call the same implementations, so the expected log is the case's own
        // list twice. A first round that only chose, or that called twice, would break the
        // comparison.
        std::vector<std::string> expectedLog = c.log;
        expectedLog.insert(expectedLog.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(log, expectedLog);

        log.clear();
        ReadConnector fallback;
        fallback.bind(&third, &Impl::call);
        // A fresh caller is used, so that the first round of callOrElse also starts unchosen;
        // source has already settled its call above. It shares the target and so reaches the same
        // implementation.
        ReadConnector again;
        again.connect(&target);
        if (c.defaultBinding)
            again.bindDefault(&first, &Impl::call);
        for (int round = 0; round < 2; ++round) {
            zg_test::Output const output = zg_test::captured([&] { result = again.callOrElse(fallback, 5u); });
            EXPECT_EQ(result, c.expected == 77u ? 33u : c.expected);
            EXPECT_EQ(output.err, "");
            EXPECT_EQ(output.out, "");
        }
        // Where nothing is reachable the fallback connector runs its own binding: the log gets
        // "third:5" and the result is 33. In the other cases third must not appear at all.
        std::vector<std::string> const once = c.expected == 77u ? std::vector<std::string>{"third:5"} : c.log;
        expectedLog = once;
        expectedLog.insert(expectedLog.end(), once.begin(), once.end());
        EXPECT_EQ(log, expectedLog);
    }
}

TEST_F(ConnectorTest, CallOrFollowsABindingChangeAfterItsFirstAnswer)
{
    ReadConnector source;
    ReadConnector target;
    source.connect(&target);
    // The empty outcome is remembered like any other, so binding first must cancel it, and
    // unbinding must cancel the choice of first again. The log holds "first:2" alone because the
    // fallback value calls nothing.
    EXPECT_EQ(source.callOr(77u, 1u), 77u);
    target.bind(&first, &Impl::call);
    EXPECT_EQ(source.callOr(77u, 2u), 11u);
    target.unbind(&first, &Impl::call);
    EXPECT_EQ(source.callOr(77u, 3u), 77u);
    EXPECT_EQ(log, (std::vector<std::string>{"first:2"}));
}

TEST_F(ConnectorTest, LinkingTwiceCallsTwiceAndOneDisconnectRemovesBoth)
{
    ReadConnector source;
    ReadConnector target;
    ReadConnector notLinked;
    target.bind(&first, &Impl::call);
    source.connect(&target);
    // Links are not merged: the second connect adds another one, and the target's single binding
    // is gathered once per link, hence twice for one call.
    source.connect(&target);
    source(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "first:1"}));

    // Disconnecting a compatible connector that was not linked still gives true, so the return
    // value tells whether the two fit together and not whether a link was removed. The real
    // disconnect clears both duplicate links, on both ends.
    EXPECT_TRUE(source.disconnect(&notLinked));
    EXPECT_TRUE(source.disconnect(&target));
    EXPECT_TRUE(source.getTargets().empty());
    EXPECT_TRUE(target.getSources().empty());
    EXPECT_TRUE(source.isUnbound());
}

TEST_F(ConnectorTest, LocalConnectorCallsOnlyItsOwnBindings)
{
    ReadConnector source;
    ReadConnector target;
    source.bind(&first, &Impl::call);
    target.bind(&second, &Impl::call);
    // A local connector may still be linked; the flag only keeps calls from following the links.
    // Clearing it after a call must drop the chosen thunk, or source(2) would go on answering 11
    // from first.
    source.setLocal(true);
    source.connect(&target);
    EXPECT_EQ(source(1), 11u);

    source.setLocal(false);
    EXPECT_EQ(source(2), 22u);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "first:2", "second:2"}));
}

TEST_F(ConnectorTest, ConnectingDifferentClassesOrDirectionsFails)
{
    ReadConnector read;
    zg::MasterConnector<unsigned(unsigned)> reply;
    zg::SlaveConnector<void(unsigned)> otherSignature;
    // Has the same signature and direction as read and is still refused: the class itself has to
    // match too.
    zg::BasicDirectedConnector<unsigned(unsigned)> plainSlave(zg::DirectedConnectorBase::Slave);
    LevelConnector peer;
    zg::PeerConnector<void(unsigned)> otherPeer;
    zg::Port port;

    EXPECT_FALSE(read.connect(&reply));
    EXPECT_FALSE(read.connect(&otherSignature));
    EXPECT_FALSE(read.connect(&plainSlave));
    EXPECT_FALSE(read.connect(&peer));
    EXPECT_FALSE(read.connect(&port));
    // A null argument is answered with false rather than dereferenced. The failed attempts
    // together must leave no half-made link, which the two empty lists at the end check.
    EXPECT_FALSE(read.connect(nullptr));
    EXPECT_FALSE(peer.connect(&read));
    EXPECT_FALSE(peer.connect(&otherPeer));
    EXPECT_FALSE(peer.disconnect(&read));
    EXPECT_FALSE(read.disconnect(&peer));
    EXPECT_TRUE(read.getTargets().empty());
    EXPECT_TRUE(peer.getPeers().empty());
}

TEST_F(ConnectorTest, DisconnectAllAndDestructionUnlinkAndReresolve)
{
    ReadConnector source;
    ReadConnector target;
    target.bind(&first, &Impl::call);
    source.connect(&target);
    EXPECT_EQ(source(1), 11u);
    // Called on the far end, yet it must clear the source's list of targets and its thunk as well,
    // since the thunk still points at first from the call above.
    target.disconnectAll();
    EXPECT_TRUE(source.getTargets().empty());
    EXPECT_TRUE(source.isUnbound());

    {
        // Destruction has to do the same as disconnecting: source has called this connector's
        // binding and would otherwise keep both a link to a dead object and a thunk chosen through
        // it.
        ReadConnector shortLived;
        shortLived.bind(&second, &Impl::call);
        source.connect(&shortLived);
        EXPECT_EQ(source(2), 22u);
    }
    EXPECT_TRUE(source.getTargets().empty());
    EXPECT_TRUE(source.isUnbound());
}

// The links were made from a to b to c, but peers ignore direction: the call on c walks back to a.
// Its order is third, second, first, so first answers with 11. The call also creates one group
// object, shared by all members.
TEST_F(ConnectorTest, PeerCallReachesEveryMemberOfTheGroup)
{
    LevelConnector a;
    LevelConnector b;
    LevelConnector c;
    a.bind(&first, &Impl::call);
    b.bind(&second, &Impl::call);
    c.bind(&third, &Impl::call);
    a.connect(&b);
    b.connect(&c);

    // Members join from the caller outwards, and the last one answers.
    EXPECT_EQ(c(1), 11u);
    EXPECT_EQ(log, (std::vector<std::string>{"third:1", "second:1", "first:1"}));
    ASSERT_NE(c.getGroup(), nullptr);
    EXPECT_EQ(a.getGroup(), c.getGroup());

    log.clear();
    // Removing one link dissolves the whole group, so a loses it too, although its own link to b
    // stays. The next calls build anew: c is alone and answers 33, while a reaches first and then
    // second and answers 22.
    b.disconnect(&c);
    EXPECT_EQ(c.getGroup(), nullptr);
    EXPECT_EQ(a.getGroup(), nullptr);
    EXPECT_EQ(c(2), 33u);
    EXPECT_EQ(a(3), 22u);
    EXPECT_EQ(log, (std::vector<std::string>{"third:2", "first:3", "second:3"}));
}

TEST_F(ConnectorTest, PeerBindingChangeDissolvesTheGroup)
{
    LevelConnector a;
    LevelConnector b;
    a.bind(&first, &Impl::call);
    a.connect(&b);
    EXPECT_EQ(b(1), 11u);
    // The change is made at b but must reach every member, because a holds the same group with the
    // old set of bindings. Without this a(2) would answer 11 instead of 22.
    b.bind(&second, &Impl::call);
    EXPECT_EQ(a.getGroup(), nullptr);
    EXPECT_EQ(a(2), 22u);
    b.unbind(&second, &Impl::call);
    EXPECT_EQ(a(3), 11u);
    {
        LevelConnector c;
        c.bind(&third, &Impl::call);
        c.connect(&a);
        // Starting from b, which has no binding now, the walk reaches a and then c, so third
        // answers last. When c is destroyed at the end of the block, the group must shrink again
        // and b(5) gives 11.
        EXPECT_EQ(b(4), 33u);
    }
    EXPECT_EQ(b(5), 11u);
    EXPECT_EQ(log,
              (std::vector<std::string>{"first:1", "first:2", "second:2", "first:3", "first:4", "third:4", "first:5"}));
}

TEST_F(ConnectorTest, PeerWithOnlyADefaultCallsItAndWithoutOneReportsZero)
{
    LevelConnector a;
    LevelConnector b;
    a.connect(&b);
    // A peer's default serves only calls made on that peer. Calling a, which is linked to b, does
    // not use it: a reports and returns zero, and the log gains nothing.
    b.bindDefault(&first, &Impl::call);
    EXPECT_EQ(b(1), 11u);

    EXPECT_EQ(zg_test::captured([&] { EXPECT_EQ(a(2), 0u); }).err, "*** Call to undefined behaviour:\n");
    EXPECT_EQ(log, (std::vector<std::string>{"first:1"}));
}

// A clone starts without bindings, links or a name of its own, and belongs to whoever asked for
// it. The plain connector carries its direction and local flag over; the slave connector keeps its
// direction through its class but starts not local, although the original is.
TEST_F(ConnectorTest, CloneIsUnboundUnlinkedAndOfTheSameKind)
{
    zg::BasicDirectedConnector<unsigned(unsigned)> plain(zg::DirectedConnectorBase::Master);
    plain.setLocal(true);
    ReadConnector read;
    read.setLocal(true);
    read.bind(&first, &Impl::call);
    ReadConnector other;
    read.connect(&other);
    LevelConnector level;
    level.bind(&first, &Impl::call);

    std::unique_ptr<zg::Connectable> plainCopy(plain.clone());
    std::unique_ptr<zg::Connectable> readCopy(read.clone());
    std::unique_ptr<zg::Connectable> levelCopy(level.clone());

    auto* plainClone = dynamic_cast<zg::BasicDirectedConnector<unsigned(unsigned)>*>(plainCopy.get());
    ASSERT_NE(plainClone, nullptr);
    EXPECT_EQ(plainClone->getDirection(), zg::DirectedConnectorBase::Master);
    EXPECT_TRUE(plainClone->isLocal());

    auto* readClone = dynamic_cast<ReadConnector*>(readCopy.get());
    ASSERT_NE(readClone, nullptr);
    EXPECT_EQ(readClone->getDirection(), zg::DirectedConnectorBase::Slave);
    EXPECT_FALSE(readClone->isLocal());
    EXPECT_TRUE(readClone->isUnbound());
    EXPECT_TRUE(readClone->getTargets().empty());
    EXPECT_EQ(readClone->getName(), "(unused connector)");
    EXPECT_TRUE(readClone->isCompatibleWith(&read));

    auto* levelClone = dynamic_cast<LevelConnector*>(levelCopy.get());
    ASSERT_NE(levelClone, nullptr);
    EXPECT_TRUE(levelClone->getLocalBindings().empty());
}

TEST_F(ConnectorTest, BindingChangesDuringAMulticastEndTheWalk)
{
    ReadConnector source;
    ReadConnector target;
    struct Unbinder
    {
        ReadConnector* target;
        Impl* victim;
        static unsigned call(void* context, unsigned)
        {
            // Removes the next binding of the very walk that is calling it. The victim is then
            // cleared, so that the second call does not try to unbind it again.
            auto* self = static_cast<Unbinder*>(context);
            if (self->victim != nullptr)
                self->target->unbind(self->victim, &Impl::call);
            self->victim = nullptr;
            return 1;
        }
    } unbinder{&target, &second};
    target.bind(&unbinder, &Unbinder::call);
    target.bind(&second, &Impl::call);
    target.bind(&third, &Impl::call);
    source.connect(&target);

    // The walk stops after the current binding instead of going on through a list that has
    // changed: neither second nor third runs, and the unbinder's own 1 is the result. The next
    // call chooses afresh and reaches the unbinder and third, giving 33.
    EXPECT_EQ(source(1), 1u);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(source(2), 33u);
    EXPECT_EQ(log, (std::vector<std::string>{"third:2"}));
}

TEST_F(ConnectorTest, CallingFlagIsSetWhileAMulticastRuns)
{
    ReadConnector source;
    bool seen = false;
    struct Probe
    {
        ReadConnector* source;
        bool* seen;
        static unsigned call(void* context, unsigned)
        {
            auto* self = static_cast<Probe*>(context);
            *self->seen = self->source->isCalling();
            return 0;
        }
    } probe{&source, &seen};
    source.bind(&probe, &Probe::call);
    // The second binding is what makes this a multicast; with the probe alone the call would go
    // straight to it as the thunk.
    source.bind(&first, &Impl::call);
    source(1);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(source.isCalling());
}

TEST_F(ConnectorTest, RingOfLinksDoesNotRecurseForever)
{
    ReadConnector a;
    ReadConnector b;
    a.bind(&first, &Impl::call);
    b.bind(&second, &Impl::call);
    // The two links form a cycle. Each connector is gathered once, starting with the caller, so
    // a(1) runs first and then second and ends there instead of coming back to a.
    a.connect(&b);
    b.connect(&a);
    EXPECT_EQ(a(1), 22u);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "second:1"}));
}

TEST_F(ConnectorTest, ForwardingWithoutARouteKeepsTheImplementations)
{
    ReadConnector source;
    source.bind(&first, &Impl::call);
    // Adds one call id binding next to the normal one. This connector sits in no port, so there is
    // nowhere to forward to and first still gives the result; removing it leaves one binding,
    // which becomes the direct thunk again.
    source.bindForwarding();
    EXPECT_EQ(source(1), 11u);
    EXPECT_EQ(source.getLocalBindings().callId.size(), 1u);
    source.unbindForwarding();
    EXPECT_TRUE(source.getLocalBindings().callId.empty());
    EXPECT_EQ(source(2), 11u);
    EXPECT_EQ(source.getThunkContext(), &first);
}

TEST_F(ConnectorTest, DirectedDumpListsLinksAndCounts)
{
    ReadConnector source;
    ReadConnector target;
    ReadConnector other;
    named(source, "m.read");
    named(target, "s.read");
    named(other, "t.read");
    source.connect(&target);
    source.connect(&other);
    target.bind(&first, &Impl::call);
    source.bind(&second, &Impl::call);
    source.setLocal(false);
    // The call is made so that the dump shows a chosen set: two active behaviours, its own and the
    // target's, against one binding held by source itself.
    source(1);

    EXPECT_EQ(captureStdout([&] { source.dump(); }), "SlaveConnector:  m.read(@), not local, connected to 2 slaves: \n"
                                                     "    s.read\n"
                                                     "    t.read\n"
                                                     "  connected from 0 masters\n"
                                                     "Active behaviour list @@: 2 normal behaviours\n"
                                                     "0 call id behaviours\n"
                                                     "1 normal precall bindings\n");
    // The target was not called itself, so its active list reads "0 behaviours", although it holds
    // a binding that source has just used. The links are seen from the other end: source now
    // appears as a master.
    target.setLocal(true);
    EXPECT_EQ(captureStdout([&] { target.dump(); }), "SlaveConnector:  s.read(@), local, connected to 0 slaves\n"
                                                     "  connected from 1 masters: \n"
                                                     "    m.read\n"
                                                     "Active behaviour list @@: 0 behaviours\n"
                                                     "1 normal precall bindings\n");
    Reply reply;
    named(reply, "r");
    EXPECT_EQ(captureStdout([&] { reply.dump(); }).substr(0, 20), "MasterConnector: r(@");
}

TEST_F(ConnectorTest, PeerDumpListsPeersGroupAndCounts)
{
    LevelConnector a;
    LevelConnector b;
    named(a, "a.level");
    named(b, "b.level");
    a.connect(&b);
    a.bind(&first, &Impl::call);
    // No call has been made yet, so there is neither a group nor an active list. The counts at the
    // end are of the bindings held by a itself.
    EXPECT_EQ(captureStdout([&] { a.dump(); }), "PeerConnector: a.level(@), connected to 1 peers: \n"
                                                "    b.level\n"
                                                "  NULL active behaviour list\n"
                                                "  1 normal local bindings\n"
                                                "  0 call id local bindings\n"
                                                "  0 default bindings\n");

    a.bindDefault(&second, &Impl::call);
    // The call builds the group, and the dump now lists its members. The default binding is
    // counted at the end but is not among the active behaviours, because a normal one is
    // reachable.
    a(1);
    EXPECT_EQ(captureStdout([&] { a.dump(); }),
              "PeerConnector: a.level(@), connected to 1 peers: \n"
              "    b.level\n"
              "  Peer Group @@\n"
              "    a.level\n"
              "    b.level\n"
              "  Active behaviour list: @ (1 normal behaviours and 0 call id behaviours)\n"
              "  1 normal local bindings\n"
              "  0 call id local bindings\n"
              "  1 default bindings\n");
    LevelConnector alone;
    named(alone, "c");
    EXPECT_EQ(captureStdout([&] { alone.dump(); }).substr(0, 40), "PeerConnector: c(@), connected to 0 peer");
}

// Connectors and whole ports linked to themselves: a call reaches the own
// binding once, and they can be unlinked and destroyed like any other.
enum class SelfLinked
{
    Peer,
    Master,
    Slave,
    PortOfMembers,
    PortOwningClones
};
enum class Ending
{
    Destroyed,
    CalledThenDestroyed,
    DisconnectedThenDestroyed,
    AllDisconnectedThenDestroyed
};

// A protocol port that holds its connectors as members, one of each kind.
class TripletPort : public zg::Port
{
public:
    // The members are declared below but are already constructed when this body runs, so their
    // addresses can be registered. On destruction they go before the zg::Port base that lists
    // them, which the self-linked cases put to the test.
    TripletPort()
    {
        addBehaviour("read", &read);
        addBehaviour("reply", &reply);
        addBehaviour("level", &level);
    }

    ReadConnector read;
    Reply reply;
    LevelConnector level;
};

class SelfLinkTest : public ConnectorTest, public testing::WithParamInterface<std::tuple<SelfLinked, Ending>>
{
protected:
    // Makes what the case links to itself and lists its connectors.
    std::unique_ptr<zg::Connectable> make(SelfLinked kind)
    {
        switch (kind) {
        case SelfLinked::Peer:
            return keep(new LevelConnector);
        case SelfLinked::Master:
            return keep(new Reply);
        case SelfLinked::Slave:
            return keep(new ReadConnector);
        case SelfLinked::PortOfMembers: {
            auto* port = new TripletPort;
            keepAll(*port);
            return std::unique_ptr<zg::Connectable>(port);
        }
        case SelfLinked::PortOwningClones: {
            // The prototype is a temporary and dies at the end of this statement, so the clone has
            // to live on connectors of its own and not on the members of the original.
            auto* port = static_cast<zg::Port*>(TripletPort().clone());
            keepAll(*port);
            return std::unique_ptr<zg::Connectable>(port);
        }
        }
        // Reached only for a value outside the enumeration; every case above returns.
        return nullptr;
    }

    // Takes ownership of the new connector and hands it back in the pointer, while the list keeps
    // a plain pointer for the checks. It is a template because bind belongs to the concrete class
    // and cannot be reached through Connectable.
    template <class C>
    std::unique_ptr<zg::Connectable> keep(C* connector)
    {
        connector->bind(&first, &Impl::call);
        connectors.push_back(connector);
        return std::unique_ptr<zg::Connectable>(connector);
    }

    void keepAll(zg::Port& port)
    {
        // The port gives its connectors as Connectable, so each is cast back to its concrete class
        // before first can be bound. The port remains the owner.
        for (auto const& behaviour : port.getBehaviours()) {
            zg::Connectable* connector = behaviour.connector;
            if (auto* read = dynamic_cast<ReadConnector*>(connector))
                read->bind(&first, &Impl::call);
            else if (auto* reply = dynamic_cast<Reply*>(connector))
                reply->bind(&first, &Impl::call);
            else if (auto* level = dynamic_cast<LevelConnector*>(connector))
                level->bind(&first, &Impl::call);
            connectors.push_back(connector);
        }
    }

    // Calling needs the concrete class as well. The last cast is not tested, so the connector must
    // be one of the three kinds that keep and keepAll put into the list.
    static unsigned call(zg::Connectable* connector, unsigned value)
    {
        if (auto* read = dynamic_cast<ReadConnector*>(connector))
            return (*read)(value);
        if (auto* reply = dynamic_cast<Reply*>(connector))
            return (*reply)(value);
        return (*dynamic_cast<LevelConnector*>(connector))(value);
    }

    static bool unlinked(zg::Connectable const* connector)
    {
        // Peers are symmetric and have one list and a group; directed connectors have two lists,
        // and a link to itself fills both. Either kind must come out completely empty to count as
        // unlinked.
        if (zg::PeerConnectorBase const* peer = connector->asPeerConnector())
            return peer->getPeers().empty() && peer->getGroup() == nullptr;
        zg::DirectedConnectorBase const* directed = connector->asDirectedConnector();
        return directed->getTargets().empty() && directed->getSources().empty();
    }

    // Does not own anything: the pointers are valid as long as the object made for the case lives,
    // so they must not be used after its reset.
    std::vector<zg::Connectable*> connectors;
};

TEST_P(SelfLinkTest, CallsReachTheOwnBindingOnceAndTheLinkCanBeUndone)
{
    SelfLinked const kind = std::get<0>(GetParam());
    Ending const ending = std::get<1>(GetParam());
    std::unique_ptr<zg::Connectable> object = make(kind);
    ASSERT_FALSE(connectors.empty());
    ASSERT_TRUE(object->connect(object.get()));
    // Makes sure that linking a port to itself reached each of its connectors; otherwise the later
    // checks would pass without a link to undo.
    for (zg::Connectable* connector : connectors)
        ASSERT_FALSE(unlinked(connector));

    switch (ending) {
    case Ending::Destroyed:
        break;
    case Ending::CalledThenDestroyed:
        for (zg::Connectable* connector : connectors)
            EXPECT_EQ(call(connector, 5), 11u);
        // One entry per connector: a port with three gives three times "first:5". A self link that
        // was followed back would add more.
        EXPECT_EQ(log, std::vector<std::string>(connectors.size(), "first:5"));
        break;
    case Ending::DisconnectedThenDestroyed:
    case Ending::AllDisconnectedThenDestroyed:
        if (ending == Ending::DisconnectedThenDestroyed) {
            EXPECT_TRUE(object->disconnect(object.get()));
        } else {
            object->disconnectAll();
        }
        for (zg::Connectable* connector : connectors) {
            EXPECT_TRUE(unlinked(connector));
            // Undoing the link must leave the connector's own binding in place, so the call still
            // answers 11.
            EXPECT_EQ(call(connector, 6), 11u);
        }
        break;
    }
    // Destruction is the last step of every ending, and the whole test for Destroyed: an object
    // that is its own neighbour has to unlink from itself while it is being torn down.
    object.reset();
}

std::string selfLinkName(testing::TestParamInfo<std::tuple<SelfLinked, Ending>> const& info)
{
    // Indexed by the enumerators' values, so both arrays must keep the order of SelfLinked and
    // Ending. A new enumerator needs its entry here and in the Values lists below.
    static char const* const kinds[] = {"Peer", "Master", "Slave", "PortOfMembers", "PortOwningClones"};
    static char const* const endings[] = {"Destroyed", "CalledThenDestroyed", "DisconnectedThenDestroyed",
                                          "AllDisconnectedThenDestroyed"};
    return std::string(kinds[static_cast<int>(std::get<0>(info.param))]) + "_" +
           endings[static_cast<int>(std::get<1>(info.param))];
}

// Combines every kind with every ending, giving 5 times 4, that is 20 cases, with names such as
// "Peer_Destroyed".
INSTANTIATE_TEST_SUITE_P(SelfLinks, SelfLinkTest,
                         testing::Combine(testing::Values(SelfLinked::Peer, SelfLinked::Master, SelfLinked::Slave,
                                                          SelfLinked::PortOfMembers, SelfLinked::PortOwningClones),
                                          testing::Values(Ending::Destroyed, Ending::CalledThenDestroyed,
                                                          Ending::DisconnectedThenDestroyed,
                                                          Ending::AllDisconnectedThenDestroyed)),
                         selfLinkName);

}  // namespace
