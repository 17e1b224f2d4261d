#ifndef FRAMEWORK_ZG_SUPPORT_DEBUGGERWAIT_H
#define FRAMEWORK_ZG_SUPPORT_DEBUGGERWAIT_H

// A thread's wait for a debugger's answer: a call of the debug protocol sent
// to another instance whose answer has not come (a synchronous event
// callback, a question to an event source). It is a kind of wait of its own
// beside ThreadWait (which the waits inside it still are), for the three
// things the code a waiting thread runs meanwhile must know:
// - What it may serve. A thread that serves the simulation's debug queue
//   keeps doing so while it waits, but only messages whose handling never
//   waits for a debugger; the rest (a reset, a run, a stop, whatever would
//   ask another debugger) is deferred until the operation in progress is
//   over, so that nothing runs nested inside its own wait and the stack never
//   grows with what debuggers send. current() tells whether the calling
//   thread waits.
// - That nothing nests. A message served inside a wait (a Serving scope)
//   that enters a wait for a debugger itself was classified wrongly: with
//   MERIDAN_LOCK_CHECKS (the test builds) the process ends naming the
//   message and the outer wait.
// - When to give up. From the moment the run is asked to end (the engine's
//   shutdown, a limit, the host's first SIGINT or SIGTERM) until the end's
//   steps are done, no wait that may be given up waits any more: those in
//   progress are over at once, as their time-outs would make them, and later
//   ones end as they begin, so that nothing a debugger holds or keeps asking
//   holds up the end. Only the end's own phases (an EndPhase scope) still
//   wait for their followers, to their own time-outs. Once the end's steps
//   are done, what debuggers ask of the ended simulation waits for their
//   answers again (bounded by the teardown), unless the host interrupted the
//   process: then every wait but the end's phases is given up, and after a
//   second interrupt (or giveUpEveryWait, a process exit) those too. An
//   interrupt that comes once the run was asked to end by something else (a
//   debugger's shutdown, a limit) is such a second one: the end it would ask
//   for is under way, and it gives up the end's phases at once.

#include <cstddef>
#include <cstdint>

namespace zg {

/// One wait for a debugger's answer on the calling thread, for the scope's
/// lifetime; the thread's innermost one is current(). Allocates nothing; the
/// scope and what it names belong to the waiting thread, which alone reads
/// them, except the give-up counters, which any thread may move.
class DebuggerWait
{
public:
    /// Whether the awaited answer has come, asked of `context`.
    using Answered = bool (*)(void const* context);

    /// `what`: the call waited for (its method), outliving the scope;
    /// `destination`: the instance id it was sent to; `answered` and
    /// `context`: how to tell that its answer has come; `mayGiveUp`: whether
    /// the run's end gives it up (a wait for a debugger's answer, or any wait
    /// of a thread that serves the debug queue), rather than leaving it to the
    /// answer an instance of this process owes; `sent`: the stamp (nextStamp)
    /// taken just before the call was handed on to be sent, 0 when unknown
    /// (then everything counts as arrived after it). With MERIDAN_LOCK_CHECKS
    /// the process ends when the thread enters it while serving a message
    /// inside another wait, or while it holds an ordered lock
    /// (ThreadWait::check).
    DebuggerWait(char const* what, std::uint64_t destination, Answered answered, void const* context, bool mayGiveUp,
                 std::uint64_t sent = 0);
    ~DebuggerWait();
    DebuggerWait(DebuggerWait const&) = delete;
    DebuggerWait& operator=(DebuggerWait const&) = delete;

    /// The calling thread's innermost wait, or null.
    static DebuggerWait const* current();
    /// Whether the calling thread serves a message inside one of its waits
    /// (a Serving scope opened while a wait was current): what it does then
    /// must wait for no debugger.
    static bool servingInsideWait();

    char const* what() const { return what_; }
    std::uint64_t destination() const { return destination_; }
    /// When the awaited call went out, on the nextStamp scale: a message its
    /// debugger sent that was read later was sent after the call reached it
    /// (or crossed it on the wire).
    std::uint64_t sent() const { return sent_; }
    /// A point on one process-wide scale, later than every one given before.
    /// A call is stamped just before it is sent, a message of a debugger as
    /// it is read from its connection, so that the two can be ordered.
    /// Any thread; one atomic step, no allocation.
    static std::uint64_t nextStamp();
    bool answered() const { return answered_(context_); }
    /// Whether the run's end gives this wait up now: the run is asked to end
    /// (runEnds, an interrupt of the process) and this is no wait of the
    /// end's phases, or every wait is given up (giveUpEveryWait, a second
    /// interrupt, or a first one after an end that no interrupt asked for).
    /// Cheap enough for every round of a polling wait.
    bool givenUp() const { return mayGiveUp_ && giveUpNow(endPhase_); }
    /// The same for a thread that serves the debug queue while it waits,
    /// which the run's end gives up whatever it waits for.
    bool givenUpWhileServing() const { return giveUpNow(endPhase_); }
    /// The waiting thread learnt that it serves the debug queue meanwhile.
    void allowGiveUp() { mayGiveUp_ = true; }

    /// A run begins: nothing is given up (the engine, when it is made).
    /// Interrupts of the process requested before count no more.
    static void beginRun();
    /// The run is asked to end: every wait that may be given up, in progress
    /// or begun until endStepsDone, is given up, but those of the end's
    /// phases. The first call of a run notes whether the host's interrupt
    /// asked for it: if not, the host's first interrupt from now on gives up
    /// every wait, the end's phases' too. Any thread.
    static void runEnds();
    /// The end's steps are done: later waits wait for their answers again,
    /// unless the host interrupted the process.
    static void endStepsDone();
    /// Every wait that may be given up, now and from now on, is given up at
    /// once, the end's phases' too. Any thread.
    static void giveUpEveryWait();

    /// Marks, for the scope's lifetime, that the calling thread sends one of
    /// the end's phases: a wait it begins meanwhile is one of the end's,
    /// which the end's start does not give up.
    class EndPhase
    {
    public:
        EndPhase();
        ~EndPhase();
        EndPhase(EndPhase const&) = delete;
        EndPhase& operator=(EndPhase const&) = delete;
    };

    /// Marks one message that the calling thread serves inside its current
    /// wait, for the scope's lifetime: a wait for a debugger entered
    /// meanwhile names it. `name` (the method, or what the work is) needs
    /// no terminating zero and may go once the scope is made: it is copied,
    /// cut to kMaxServingName characters.
    class Serving
    {
    public:
        Serving(char const* name, std::size_t length);
        ~Serving();
        Serving(Serving const&) = delete;
        Serving& operator=(Serving const&) = delete;

    private:
        Serving* outer_;
        DebuggerWait const* wait_;
        char name_[64];
        friend class DebuggerWait;
    };
    static constexpr std::size_t kMaxServingName = 63;

private:
    static bool giveUpNow(bool endPhase);

    char const* what_;
    std::uint64_t destination_;
    Answered answered_;
    void const* context_;
    std::uint64_t sent_;
    DebuggerWait* outer_;
    bool mayGiveUp_;
    bool endPhase_;
};

}  // namespace zg

#endif
