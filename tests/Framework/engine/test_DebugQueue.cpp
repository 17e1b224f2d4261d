// The debug queue's rules, driven through a fake dispatcher without a
// platform: what a thread waiting for a debugger serves, defers and refuses,
// each sender's order, the bounds and the end.
#include "Framework/engine/DebugQueue.h"
#include "Framework/zg/support/AsyncEvent.h"
#include "Framework/zg/support/DebuggerWait.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {
namespace {

using Kind = DebugQueue::Kind;
using Stage = DebugQueue::Stage;
using Traits = DebugQueue::Traits;

constexpr std::uint64_t kAlice = 3;  // a debugger's connection
constexpr std::uint64_t kBob = 4;
/// The instance through which the awaited call went to Alice.
constexpr std::uint64_t kAliceInstance = 0x21;

struct Log
{
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
};

/// One queued item: a message or a host thread's work, with what the
/// dispatcher would judge of it.
class FakeItem : public zg::AsyncEvent
{
public:
    FakeItem(Log& log, std::string name, bool neverWaits) : log_(log), name_(std::move(name)), neverWaits_(neverWaits)
    {
    }
    bool execute() override
    {
        log_.add("served " + name_);
        if (action)
            action();
        return true;
    }
    void cancel() override { log_.add("cancelled " + name_); }
    bool runsWhileEnding() const override { return runsWhileEnding_; }
    bool servedInsideWaits() const override { return neverWaits_; }

    std::string const& name() const { return name_; }
    /// Runs when it is served (a handler that waits, say).
    std::function<void()> action;
    bool runsWhileEnding_ = true;

private:
    Log& log_;
    std::string name_;
    bool neverWaits_;
};

class FakeDispatcher : public DebugQueue::Dispatcher
{
public:
    explicit FakeDispatcher(Log& log) : log_(log) {}
    bool neverWaits(zg::AsyncEvent& item) override { return item.servedInsideWaits(); }
    bool endsTheRun(zg::AsyncEvent& item) override { return static_cast<FakeItem&>(item).name() == "bob shutdown"; }
    bool fromConnectionOf(zg::AsyncEvent const& item, std::uint64_t instId) override
    {
        auto const found = senderOf.find(&item);
        return instId == kAliceInstance && found != senderOf.end() && found->second == kAlice;
    }
    void refuse(zg::AsyncEvent& item, tavi::q0lyn::TaviErrorCode code, char const* text) override
    {
        log_.add("refused " + static_cast<FakeItem&>(item).name() + " " + std::to_string(code) + " " + text);
    }
    std::string_view nameOf(zg::AsyncEvent const& item) override { return static_cast<FakeItem const&>(item).name(); }
    void awaitTurn(std::unique_lock<DebugQueue::Mutex>&) override {}
    Stage stage() const override { return stageNow; }

    std::map<zg::AsyncEvent const*, std::uint64_t> senderOf;
    Stage stageNow = Stage::Running;

private:
    Log& log_;
};

/// A wait for Alice's answer to a call sent at stamp `sent`, answered once
/// `answered` is set.
struct AwaitedCall
{
    explicit AwaitedCall(std::uint64_t sent)
        : wait(
              "ec_TIME", kAliceInstance, [](void const* flag) { return *static_cast<bool const*>(flag); }, &answered,
              true, sent)
    {
    }
    bool answered = false;
    zg::DebuggerWait wait;
};

class DebugQueueTest : public ::testing::Test
{
protected:
    /// Queues an item; `received` orders it against the awaited call's stamp.
    FakeItem& add(std::string name, Kind kind, std::uint64_t sender, bool neverWaits, std::uint64_t received = 1)
    {
        items_.push_back(std::make_unique<FakeItem>(log_, std::move(name), neverWaits));
        FakeItem& item = *items_.back();
        Traits traits;
        traits.kind = kind;
        traits.sender = sender;
        traits.received = received;
        dispatcher_.senderOf[&item] = sender;
        EXPECT_EQ(DebugQueue::Admission::Queued, queue_.enqueue(&item, traits));
        return item;
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> lines;
        lines.swap(log_.lines);
        return lines;
    }

    Log log_;
    FakeDispatcher dispatcher_{log_};
    DebugQueue queue_{dispatcher_};
    std::vector<std::unique_ptr<FakeItem>> items_;
};

using Lines = std::vector<std::string>;

TEST_F(DebugQueueTest, ARoundOutsideAWaitServesInOrderWhatWasQueuedWhenItBegan)
{
    FakeItem& first = add("first", Kind::Request, kAlice, false);
    add("second", Kind::Notification, kBob, true);
    first.action = [this] { add("later", Kind::Request, kBob, true); };
    EXPECT_FALSE(queue_.serve(false));
    EXPECT_EQ((Lines{"served first", "served second"}), take());
    queue_.serve(false);
    EXPECT_EQ((Lines{"served later"}), take());
}

// While the thread waits for Alice, Bob's requests that never wait are
// served; what may wait is deferred, and a sender's later items stay behind
// its deferred ones (a flush then a destroy; a reset then a register write),
// but for a request for the run's end. After the wait the deferred items
// come first, in order.
TEST_F(DebugQueueTest, InsideAWaitWhatMayWaitIsDeferredAndEachSenderKeepsItsOrder)
{
    {
        AwaitedCall call(100);
        add("bob flush", Kind::Request, kBob, false, 50);
        add("bob destroy", Kind::Request, kBob, true, 51);
        add("carol read", Kind::Request, 5, true, 52);
        add("host reset", Kind::Work, DebugQueue::kHostThreads, false, 53);
        add("host register write", Kind::Work, DebugQueue::kHostThreads, true, 54);
        add("in-process read", Kind::Request, DebugQueue::kNoSender, true, 55);
        add("bob shutdown", Kind::Request, kBob, true, 56);
        EXPECT_TRUE(queue_.serve(false));
        // The end it asks for answers what Bob deferred.
        EXPECT_EQ((Lines{"served carol read", "served in-process read", "served bob shutdown"}), take());
    }
    add("bob read", Kind::Request, kBob, true, 200);
    queue_.serve(false);
    EXPECT_EQ((Lines{"served bob flush", "served bob destroy", "served host reset", "served host register write",
                     "served bob read"}),
              take());
}

// A request being served that waits itself (a reset waiting for its
// RESET_ENTER follower) holds its sender's later requests until it is done,
// also those that never wait.
TEST_F(DebugQueueTest, ASendersRequestThatWaitsHoldsItsLaterRequestsBehindIt)
{
    FakeItem& reset = add("bob reset", Kind::Request, kBob, false, 10);
    add("bob pc write", Kind::Request, kBob, true, 11);
    reset.action = [this] {
        AwaitedCall call(100);
        add("alice read", Kind::Request, kAlice, true, 12);
        queue_.serve(false);
        call.answered = true;
    };
    queue_.serve(false);
    EXPECT_EQ((Lines{"served bob reset", "served alice read", "served bob pc write"}), take());
}

// What the awaited debugger sent: before it was sent the call (the run sent
// with the answer to a callback before), it is deferred and carried out;
// after, what never waits is served also behind its own deferred requests
// (reading memory to handle the callback), and what may wait is refused: its
// debugger would wait for itself.
TEST_F(DebugQueueTest, TheAwaitedDebuggerIsJudgedByWhatItHadBeenSentWhenItsRequestWasRead)
{
    {
        AwaitedCall call(100);
        add("alice run sent before", Kind::Request, kAlice, false, 99);
        add("alice read sent before", Kind::Request, kAlice, true, 99);
        add("alice read in callback", Kind::Request, kAlice, true, 101);
        add("alice reset in callback", Kind::Request, kAlice, false, 102);
        add("alice notice in callback", Kind::Notification, kAlice, false, 103);
        EXPECT_TRUE(queue_.serve(false));
        EXPECT_EQ((Lines{"served alice read in callback",
                         "refused alice reset in callback " +
                             std::to_string(tavi::q0lyn::E_not_supported_while_instance_is_blocked) +
                             " The simulation waits for this connection's answer to its synchronous callback: answer "
                             "your synchronous callback first, then ask again"}),
                  take());
    }
    queue_.serve(false);
    EXPECT_EQ(
        (Lines{"served alice run sent before", "served alice read sent before", "served alice notice in callback"}),
        take());
}

// Answers end waits: served whatever waits before them; the round stops at
// the awaited one, so that what its debugger sent after it waits for the
// operation to be over.
TEST_F(DebugQueueTest, AnswersAreServedAndTheAwaitedOneEndsTheRound)
{
    AwaitedCall call(100);
    add("bob reset", Kind::Request, kBob, false, 10);
    add("bob's answer to another call", Kind::Response, kBob, true, 11);
    FakeItem& answer = add("alice's answer", Kind::Response, kAlice, true, 101);
    answer.action = [&call] { call.answered = true; };
    add("alice run", Kind::Request, kAlice, false, 101);
    queue_.serve(false);
    EXPECT_EQ((Lines{"served bob's answer to another call", "served alice's answer"}), take());
}

// From the run's end request on, what may wait is refused as it is taken
// inside a wait, and what was deferred is answered; notifications stay
// deferred; work that does not run while ending is cancelled.
TEST_F(DebugQueueTest, TheEndRefusesWhatWouldWaitAndAnswersWhatWasDeferred)
{
    AwaitedCall call(100);
    add("bob reset", Kind::Request, kBob, false, 10);
    add("bob notification", Kind::Notification, kBob, false, 11);
    queue_.serve(false);
    EXPECT_TRUE(take().empty());

    dispatcher_.stageNow = Stage::ShuttingDown;
    add("carol run", Kind::Request, 5, false, 12);
    add("carol read", Kind::Request, 5, true, 13);
    FakeItem& work = add("host runnable", Kind::Work, DebugQueue::kHostThreads, true, 14);
    work.runsWhileEnding_ = false;
    queue_.serve(false);
    std::string const interrupted = std::to_string(tavi::q0lyn::E_operation_interrupted);
    EXPECT_EQ((Lines{"refused bob reset " + interrupted + " The simulation is shutting down",
                     "refused carol run " + interrupted + " The simulation is shutting down", "served carol read",
                     "cancelled host runnable"}),
              take());
    dispatcher_.stageNow = Stage::Ending;
    queue_.answerDeferredRequests("The simulation has ended");
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(1u, queue_.takeAll().size());
}

// Rounds nested in one another: an item served inside a wait that waits
// itself was judged wrongly. The test builds end the process naming both;
// beyond them, past kMaxNestedServing rounds only answers are served and a
// request that would have been is refused busy.
TEST_F(DebugQueueTest, RoundsNestedInOneAnotherAreAFaultAndBoundedBeyondTheTestBuilds)
{
    std::function<void(unsigned)> nest = [&](unsigned depth) {
        AwaitedCall call(100);
        if (depth < DebugQueue::kMaxNestedServing) {
            FakeItem& inner = add("nest", Kind::Notification, DebugQueue::kNoSender, true, 1);
            inner.action = [&nest, depth] { nest(depth + 1); };
            queue_.serve(false);
            return;
        }
        add("deep read", Kind::Request, kBob, true, 1);
        add("deep notification", Kind::Notification, kBob, true, 1);
        add("deep answer", Kind::Response, kBob, true, 1);
        queue_.serve(false);
    };
#if MERIDAN_LOCK_CHECKS
    EXPECT_DEATH(nest(0), "\"nest\", served while the thread waits for the answer to \"ec_TIME\", waits for the "
                          "answer to \"ec_TIME\" itself");
#else
    nest(0);
    Lines const lines = take();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("refused deep read " + std::to_string(tavi::q0lyn::E_not_supported_while_instance_is_blocked) +
                  " The simulation is busy: its thread serves requests nested too deeply in one another's waits; ask "
                  "again once they are answered",
              lines[lines.size() - 2]);
    EXPECT_EQ("served deep answer", lines.back());
#endif
}

// A connection's own messages count against its bound and against the bound
// of all connections together while they live, served or not; a connection
// at its bound leaves the others their share.
TEST_F(DebugQueueTest, ConnectionsAreBoundedEachAndAllTogether)
{
    FakeItem item(log_, "message", true);
    auto queue = [&](std::uint64_t sender, std::uint64_t bytes) {
        Traits traits;
        traits.kind = Kind::Request;
        traits.sender = sender;
        traits.counted = true;
        traits.bytes = bytes;
        return queue_.enqueue(&item, traits);
    };
    struct Case
    {
        char const* what;
        std::uint64_t sender;
        std::uint64_t bytes;
        DebugQueue::Admission expected;
    };
    for (std::uint32_t n = 0; n < DebugQueue::kMaxSenderMessages; ++n)
        ASSERT_EQ(DebugQueue::Admission::Queued, queue(kAlice, 8));
    Case const cases[] = {
        {"Alice at her bound of messages", kAlice, 8, DebugQueue::Admission::SenderFull},
        {"Bob beside her", kBob, 30u << 20, DebugQueue::Admission::Queued},
        {"Bob beyond his bytes", kBob, 3u << 20, DebugQueue::Admission::SenderFull},
        {"Carol, a first message of 40 MiB: beyond the bytes of all", 5, 40u << 20, DebugQueue::Admission::AllFull},
        {"Carol, a first message of 20 MiB", 5, 20u << 20, DebugQueue::Admission::Queued},
        {"Dave beyond the bytes of all", 6, 15u << 20, DebugQueue::Admission::AllFull},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, queue(c.sender, c.bytes));
    }
    queue_.release(5, 20u << 20);
    EXPECT_EQ(DebugQueue::Admission::Queued, queue(6, 15u << 20));
    for (std::uint32_t n = 0; n < DebugQueue::kMaxSenderMessages - 2; ++n)
        ASSERT_EQ(DebugQueue::Admission::Queued, queue(7 + n % 3, 8));
    EXPECT_EQ(DebugQueue::Admission::AllFull, queue(20, 8)) << "8192 messages of all connections";
    queue_.release(kAlice, 8);
    EXPECT_EQ(DebugQueue::Admission::Queued, queue(20, 8));
    queue_.takeAll();
}

// A departed debugger's requests are taken out wherever they wait, its later
// items no longer held behind the deferred ones taken.
TEST_F(DebugQueueTest, TakingASendersItemsReleasesItsOrder)
{
    {
        AwaitedCall call(100);
        add("bob reset", Kind::Request, kBob, false, 10);
        queue_.serve(false);
    }
    std::vector<zg::AsyncEvent*> const taken =
        queue_.take([](zg::AsyncEvent const&, Traits const& traits) { return traits.sender == kBob; });
    EXPECT_EQ(1u, taken.size());
    AwaitedCall call(100);
    add("bob read", Kind::Request, kBob, true, 11);
    queue_.serve(false);
    EXPECT_EQ((Lines{"served bob read"}), take());
}

}  // namespace
}  // namespace qor
