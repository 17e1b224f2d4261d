#include "Framework/zg/support/DebuggerWait.h"

#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/Messages.h"
#include "Framework/zg/support/ProcessInterrupt.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zg {

namespace {

// Trivially destructible: waits may still begin while a thread's other
// thread-local objects are being destroyed.
thread_local DebuggerWait* t_innermost = nullptr;
thread_local DebuggerWait::Serving* t_serving = nullptr;

thread_local unsigned t_endPhases = 0;

std::atomic<bool> runEnding{false};
std::atomic<bool> everyWaitGivenUp{false};
/// The interrupts of the process requested before the run began.
std::atomic<unsigned> interruptsBefore{0};
std::atomic<std::uint64_t> lastStamp{0};
/// The run's own interrupts when it was first asked to end (runEnds), or
/// kNotAskedToEnd before.
constexpr unsigned kNotAskedToEnd = ~0u;
std::atomic<unsigned> interruptsAtRunEnd{kNotAskedToEnd};

}  // namespace

DebuggerWait::DebuggerWait(char const* what, std::uint64_t destination, Answered answered, void const* context,
                           bool mayGiveUp, std::uint64_t sent)
    : what_(what), destination_(destination), answered_(answered), context_(context), sent_(sent), outer_(t_innermost),
      mayGiveUp_(mayGiveUp), endPhase_(t_endPhases != 0)
{
    ThreadWait::check(what);
#if MERIDAN_LOCK_CHECKS
    if (t_serving != nullptr && t_serving->wait_ != nullptr) {
        std::fprintf(stderr, msg::kNestedDebuggerWait, t_serving->name_, t_serving->wait_->what_, what);
        std::fflush(stderr);
        std::abort();
    }
#endif
    t_innermost = this;
}

DebuggerWait::~DebuggerWait()
{
    t_innermost = outer_;
}

DebuggerWait const* DebuggerWait::current()
{
    return t_innermost;
}

bool DebuggerWait::servingInsideWait()
{
    return t_serving != nullptr && t_serving->wait_ != nullptr;
}

std::uint64_t DebuggerWait::nextStamp()
{
    return lastStamp.fetch_add(1, std::memory_order_acq_rel) + 1;
}

bool DebuggerWait::giveUpNow(bool endPhase)
{
    // The host's first interrupt asks the run to end, its second asks for
    // the end's waits too. After an end that no interrupt asked for (a
    // shutdown, a limit) the first one is the second: the end has been
    // asked for already.
    unsigned const interrupts = processInterruptCount() - interruptsBefore.load(std::memory_order_acquire);
    if (everyWaitGivenUp.load(std::memory_order_acquire) || interrupts >= 2)
        return true;
    if (interrupts >= 1 && interruptsAtRunEnd.load(std::memory_order_acquire) == 0)
        return true;
    return !endPhase && (runEnding.load(std::memory_order_acquire) || interrupts >= 1);
}

void DebuggerWait::beginRun()
{
    interruptsBefore.store(processInterruptCount(), std::memory_order_release);
    interruptsAtRunEnd.store(kNotAskedToEnd, std::memory_order_release);
    everyWaitGivenUp.store(false, std::memory_order_release);
    runEnding.store(false, std::memory_order_release);
}

void DebuggerWait::runEnds()
{
    unsigned notAsked = kNotAskedToEnd;
    unsigned const interrupts = processInterruptCount() - interruptsBefore.load(std::memory_order_acquire);
    interruptsAtRunEnd.compare_exchange_strong(notAsked, interrupts, std::memory_order_acq_rel);
    runEnding.store(true, std::memory_order_release);
}

void DebuggerWait::endStepsDone()
{
    runEnding.store(false, std::memory_order_release);
}

void DebuggerWait::giveUpEveryWait()
{
    everyWaitGivenUp.store(true, std::memory_order_release);
}

DebuggerWait::EndPhase::EndPhase()
{
    ++t_endPhases;
}

DebuggerWait::EndPhase::~EndPhase()
{
    --t_endPhases;
}

DebuggerWait::Serving::Serving(char const* name, std::size_t length) : outer_(t_serving), wait_(t_innermost)
{
    std::size_t const kept = name != nullptr ? (length < kMaxServingName ? length : kMaxServingName) : 0;
    if (kept != 0)
        std::memcpy(name_, name, kept);
    name_[kept] = '\0';
    t_serving = this;
}

DebuggerWait::Serving::~Serving()
{
    t_serving = outer_;
}

}  // namespace zg
