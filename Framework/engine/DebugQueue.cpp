#include "Framework/engine/DebugQueue.h"

#include "Framework/engine/Messages.h"
#include "Framework/zg/support/AsyncEvent.h"
#include "Framework/zg/support/DebuggerWait.h"

namespace qor {

namespace text = engine_msg;

namespace {

/// How deep the calling thread's rounds inside waits are nested in one
/// another: one, unless an item served inside a wait waited itself.
thread_local unsigned t_servingDepth = 0;

bool isEnding(DebugQueue::Stage stage)
{
    return stage != DebugQueue::Stage::Running;
}

/// Between the run's end request and the end's last step.
bool isInEndSpan(DebugQueue::Stage stage)
{
    return stage == DebugQueue::Stage::ShuttingDown || stage == DebugQueue::Stage::Ending;
}

char const* endReason(DebugQueue::Stage stage)
{
    return stage == DebugQueue::Stage::ShuttingDown ? text::kTaviSimulationShuttingDown : text::kTaviSimulationEnded;
}

}  // namespace

DebugQueue::DebugQueue(Dispatcher& dispatcher) : dispatcher_(dispatcher) {}

DebugQueue::~DebugQueue() = default;

DebugQueue::Admission DebugQueue::enqueue(zg::AsyncEvent* item, Traits const& traits)
{
    std::lock_guard<Mutex> guard(mutex_);
    return enqueueLocked(item, traits);
}

DebugQueue::Admission DebugQueue::enqueueLocked(zg::AsyncEvent* item, Traits const& traits)
{
    Traits stamped = traits;
    if (stamped.received == 0)
        stamped.received = zg::DebuggerWait::nextStamp();
    if (traits.counted) {
        std::uint64_t const bytes = traits.bytes;
        Sender const* known = senderLocked(traits.sender);
        std::uint32_t const messages = known != nullptr ? known->messages : 0;
        std::uint64_t const held = known != nullptr ? known->bytes : 0;
        // As the connection's worker: a message alone may exceed the bytes.
        if (messages >= kMaxSenderMessages || (held != 0 && held + bytes > kMaxSenderBytes))
            return Admission::SenderFull;
        if (allMessages_ >= kMaxAllMessages || (allBytes_ != 0 && allBytes_ + bytes > kMaxAllBytes))
            return Admission::AllFull;
        Sender& sender = senders_[traits.sender];
        ++sender.messages;
        sender.bytes += bytes;
        ++allMessages_;
        allBytes_ += bytes;
    }
    queue_.push_back(Item{item, stamped, nextArrival_++});
    return Admission::Queued;
}

void DebugQueue::release(std::uint64_t senderId, std::uint64_t bytes)
{
    std::lock_guard<Mutex> guard(mutex_);
    Sender* sender = senderLocked(senderId);
    if (sender == nullptr || sender->messages == 0)
        return;
    --sender->messages;
    sender->bytes -= bytes;
    --allMessages_;
    allBytes_ -= bytes;
    dropIfEmptyLocked(senderId);
}

DebugQueue::Sender* DebugQueue::senderLocked(std::uint64_t sender)
{
    auto const found = senders_.find(sender);
    return found != senders_.end() ? &found->second : nullptr;
}

void DebugQueue::dropIfEmptyLocked(std::uint64_t senderId)
{
    auto const found = senders_.find(senderId);
    if (found != senders_.end() && found->second.messages == 0 && found->second.held == 0)
        senders_.erase(found);
}

void DebugQueue::holdLocked(std::uint64_t sender)
{
    if (sender != kNoSender)
        ++senders_[sender].held;
}

void DebugQueue::doneLocked(std::uint64_t senderId)
{
    Sender* sender = senderId != kNoSender ? senderLocked(senderId) : nullptr;
    if (sender == nullptr || sender->held == 0)
        return;
    --sender->held;
    dropIfEmptyLocked(senderId);
}

bool DebugQueue::serve(bool reject)
{
    if (zg::DebuggerWait const* wait = zg::DebuggerWait::current())
        return serveInsideWait(reject, *wait);
    serveRound(reject);
    return false;
}

void DebugQueue::serveRound(bool reject)
{
    std::unique_lock<Mutex> lock(mutex_);
    dispatcher_.awaitTurn(lock);
    std::uint64_t const roundEnd = nextArrival_;
    for (;;) {
        bool const fromDeferred = !deferred_.empty();
        std::deque<Item>& from = fromDeferred ? deferred_ : queue_;
        if (from.empty() || from.front().arrival >= roundEnd)
            break;
        Item const item = from.front();
        from.pop_front();
        // A deferred item is held already.
        if (!fromDeferred)
            holdLocked(item.traits.sender);
        ++serving_;
        lock.unlock();
        if ((reject || isEnding(dispatcher_.stage())) && !item.event->runsWhileEnding())
            item.event->cancel();
        else
            item.event->execute();
        lock.lock();
        --serving_;
        doneLocked(item.traits.sender);
    }
}

bool DebugQueue::serveInsideWait(bool reject, zg::DebuggerWait const& wait)
{
    struct Nesting
    {
        Nesting() { ++t_servingDepth; }
        ~Nesting() { --t_servingDepth; }
    } nesting;
    bool const tooDeep = t_servingDepth > kMaxNestedServing;
    Stage const stage = dispatcher_.stage();
    if (isInEndSpan(stage))
        answerDeferredRequests(endReason(stage));
    std::uint64_t roundEnd = 0;
    {
        std::unique_lock<Mutex> lock(mutex_);
        dispatcher_.awaitTurn(lock);
        roundEnd = nextArrival_;
    }
    bool deferred = false;
    // The awaited answer ends the round: what comes after it (a run its
    // debugger sends once it has answered) waits for the round after the wait.
    while (!wait.answered()) {
        Item item{};
        bool senderBusy = false;
        {
            std::unique_lock<Mutex> lock(mutex_);
            dispatcher_.awaitTurn(lock);
            if (queue_.empty() || queue_.front().arrival >= roundEnd)
                break;
            item = queue_.front();
            queue_.pop_front();
            Sender const* sender = item.traits.sender != kNoSender ? senderLocked(item.traits.sender) : nullptr;
            senderBusy = sender != nullptr && sender->held != 0;
            holdLocked(item.traits.sender);
            ++serving_;
        }
        Decision const decision = decide(item, wait, senderBusy, tooDeep, reject);
        if (decision == Decision::Serve)
            executeInsideWait(*item.event);
        else if (decision == Decision::Cancel)
            item.event->cancel();
        std::lock_guard<Mutex> guard(mutex_);
        --serving_;
        if (decision == Decision::Defer) {
            // Still held: the sender's later items wait behind it.
            deferred_.push_back(item);
            deferred = true;
        } else {
            doneLocked(item.traits.sender);
        }
    }
    return deferred;
}

DebugQueue::Decision DebugQueue::decide(Item const& item, zg::DebuggerWait const& wait, bool senderBusy, bool tooDeep,
                                        bool reject)
{
    Stage const stage = dispatcher_.stage();
    if ((reject || isEnding(stage)) && !item.event->runsWhileEnding())
        return Decision::Cancel;
    Kind const kind = item.traits.kind;
    // Answers end the waits: they go at any depth, in any order.
    if (kind == Kind::Response)
        return Decision::Serve;
    bool const servable = dispatcher_.neverWaits(*item.event);
    // Sent by the awaited debugger once it had the awaited call: how it
    // handles that call.
    bool const handlesCall = item.traits.sender < kHostThreads && item.traits.received > wait.sent() &&
                             dispatcher_.fromConnectionOf(*item.event, wait.destination());
    if (servable && !tooDeep && (!senderBusy || handlesCall || dispatcher_.endsTheRun(*item.event)))
        return Decision::Serve;
    if (kind != Kind::Request)
        return Decision::Defer;
    auto refuse = [&](tavi::q0lyn::TaviErrorCode code, char const* why) {
        dispatcher_.refuse(*item.event, code, why);
        return Decision::Refused;
    };
    if (servable && tooDeep)
        return refuse(tavi::q0lyn::E_not_supported_while_instance_is_blocked, text::kTaviServingTooDeep);
    if (servable)
        return Decision::Defer;
    // The run is ending: nothing deferred now gets its turn before the end's
    // steps are done. Once they are, what comes is deferred as ever.
    if (isInEndSpan(stage))
        return refuse(tavi::q0lyn::E_operation_interrupted, endReason(stage));
    // Deferred, it would keep its debugger waiting for itself, were the
    // debugger to wait for this answer before it answers the awaited call.
    if (handlesCall)
        return refuse(tavi::q0lyn::E_not_supported_while_instance_is_blocked, text::kTaviAnswerCallbackFirst);
    return Decision::Defer;
}

void DebugQueue::executeInsideWait(zg::AsyncEvent& event)
{
    std::string_view const name = dispatcher_.nameOf(event);
    zg::DebuggerWait::Serving serving(name.data(), name.size());
    event.execute();
}

void DebugQueue::answerDeferredRequests(char const* why)
{
    // What still waits in the queue is judged as it is taken.
    std::vector<zg::AsyncEvent*> const requests =
        take([](zg::AsyncEvent const&, Traits const& traits) { return traits.kind == Kind::Request; }, true);
    for (zg::AsyncEvent* request : requests)
        dispatcher_.refuse(*request, tavi::q0lyn::E_operation_interrupted, why);
}

}  // namespace qor
