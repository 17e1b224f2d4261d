/*
 * Drives clock timers of both widths on a scheduler that moves when the test advances it, and
 * compares a text log with exact times in picoseconds. A script calls Rig, which acts through the
 * timer's ports; TracingScheduler logs what the timer arms underneath, and the bound callback logs
 * the signals the model receives. All of this goes into one log, so the order of the lines is
 * checked too. The scheduler has to be registered before a timer is made, and the local-time
 * switch set before that, which is why those cases run in child processes.
 */
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"
#include "Framework/zg/interfaces/SerializationInterface.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/TimerCallback.h"
#include "Framework/zg/ports/TimerControl.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/SettableClock.h"
#include "tests/support/TestSimulationContext.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace test_clock_timers {

namespace vs = zg::v1_scheduler;

using Log = std::vector<std::string>;

// The manual scheduler with a log of the timer named `traced`: every set, and
// every re-arm by the answer of an expiry, with the time it happened. It
// answers getCurrentThread with the thread the test gives.
class TracingScheduler : public zg_test::ManualScheduler
{
public:
    TracingScheduler(Log& log, char const* traced) : log_(log), traced_(traced) {}

    // Wraps the timer whose name equals traced_ and hands out others, such as timer_at_0, without
    // a wrapper, so their expiries leave no line in the log. The names are recorded for both
    // kinds.
    vs::Timer* createTimer(char const* name, vs::TimerCallback* callback) override
    {
        names_.emplace_back(name);
        if (traced_ != name)
            return ManualScheduler::createTimer(name, callback);
        return new TracedTimer(*this, name, callback);
    }
    vs::SchedulerThread* getCurrentThread() override { return current_; }

    void setCurrentThread(vs::SchedulerThread* thread) { current_ = thread; }
    // The names of the timers created, in order.
    std::vector<std::string> const& timerNames() const { return names_; }

private:
    // Stands between the two sides: a Timer to the component that arms it, and the TimerCallback
    // of the real manual timer below. Both directions pass through it and can be logged.
    class TracedTimer : public vs::Timer, public vs::TimerCallback
    {
    public:
        // The qualified call goes around the override above; a virtual call with this name would
        // build another TracedTimer and never end. The inner timer gets this as its callback, so
        // expiries come here first.
        TracedTimer(TracingScheduler& owner, char const* name, vs::TimerCallback* callback)
            : owner_(owner), callback_(callback), inner_(owner.ManualScheduler::createTimer(name, this))
        {
        }
        char const* getName() override { return inner_->getName(); }
        void setFrequency(vs::FrequencySource* clock) override { inner_->setFrequency(clock); }
        void cancel() override { inner_->cancel(); }
        bool set(std::uint64_t time) override
        {
            owner_.trace("set", time);
            return inner_->set(time);
        }
        bool isSet() override { return inner_->isSet(); }
        std::uint64_t remaining() override { return inner_->remaining(); }
        // A nonzero answer re-arms the inner timer without a call of set, so this is the one place
        // where it can be logged. The component's callback runs first, which puts a "signal" line
        // before the "rearm" line of the same time.
        std::uint64_t signal() override
        {
            std::uint64_t const next = callback_->signal();
            if (next != 0)
                owner_.trace("rearm", next);
            return next;
        }

    private:
        TracingScheduler& owner_;
        vs::TimerCallback* callback_;
        // Owned here, so destroying the wrapper also takes the manual timer away and liveTimers
        // goes down.
        std::unique_ptr<vs::Timer> inner_;
    };

    // Writes "time what value", the time being that of the call and the value the delay asked for,
    // not the moment it ends.
    void trace(char const* what, std::uint64_t value)
    {
        log_.push_back(std::to_string(now()) + " " + what + " " + std::to_string(value));
    }

    Log& log_;
    std::string traced_;
    std::vector<std::string> names_;
    vs::SchedulerThread* current_ = nullptr;
};

using zg_test::TestClock;

// A temporally decoupled scheduler thread running `ahead` units before the
// simulated time.
class DecoupledRunnable : public vs::SchedulerRunnable
{
public:
    explicit DecoupledRunnable(std::uint64_t ahead) : ahead_(ahead) {}
    char const* getName() override { return "decoupled"; }
    void threadProc() override {}
    void breakQuantum(std::uint64_t) override {}
    bool stopRequest() override { return false; }
    void clearStopRequest() override {}
    bool setThreadProperty(std::uint32_t, std::uint64_t) override { return false; }
    // Knows the local time and refuses other properties, leaving value untouched. A timer reaches
    // it from getCurrentThread through getRunnable.
    bool getThreadProperty(std::uint32_t property, std::uint64_t& value) override
    {
        if (property != vs::TP_LOCAL_TIME)
            return false;
        value = ahead_;
        return true;
    }

private:
    std::uint64_t ahead_;
};

class DecoupledThread : public vs::SchedulerThread
{
public:
    explicit DecoupledThread(vs::SchedulerRunnable* runnable) : runnable_(runnable) {}
    char const* getName() override { return "decoupled"; }
    void setFrequency(vs::FrequencySource*) override {}
    void start() override {}
    vs::SchedulerRunnable* getRunnable() override { return runnable_; }

private:
    vs::SchedulerRunnable* runnable_;
};

// Plays the checkpoint stream for the one text field of a clock timer.
class TextCheckpoint : public cp::SerializationInterface
{
public:
    // When saving, text starts empty and receives what the timer writes; when restoring, it is
    // what the timer will read.
    TextCheckpoint(bool saving, std::string text) : saving_(saving), text_(std::move(text)) {}
    std::string const& text() const { return text_; }
    std::string const& name() const { return name_; }

    // One call serves both directions, as in a real checkpoint stream, and saving_ decides which
    // way the text is copied. The name is kept in both cases; with several calls the last one
    // would win.
    void field(char const* name, std::string* value) override
    {
        name_ = name;
        if (saving_)
            text_ = *value;
        else
            *value = text_;
    }
    bool isSaving() override { return saving_; }
    void reportMessage(char const*) override {}
    // The remaining fields do nothing, so state written with another type would be lost and show
    // up as a wrong text in the log.
    void field(char const*, bool*) override {}
    void field(char const*, double*) override {}
    void field(char const*, int64_t*) override {}
    void field(char const*, int32_t*) override {}
    void field(char const*, int16_t*) override {}
    void field(char const*, int8_t*) override {}
    void field(char const*, uint64_t*) override {}
    void field(char const*, uint32_t*) override {}
    void field(char const*, uint16_t*) override {}
    void field(char const*, uint8_t*) override {}
    void start_object(char const*) override {}
    void end_object(char const*) override {}
    void start_array(char const*, uint64_t*) override {}
    void end_array(char const*) override {}

private:
    bool saving_;
    std::string text_;
    std::string name_;
};

constexpr std::uint64_t kS = 1000000000000;  // picoseconds
constexpr std::uint64_t kMs = 1000000000;
constexpr std::uint64_t kUs = 1000000;
// 2^64 - 1 picoseconds, about 18446744.07 s: the end of the time a scheduler with 64-bit times can
// reach.
constexpr std::uint64_t kLargestTime = 18446744073709551615u;

// A clock timer of either width on the virtual scheduler, driven through its
// ports as a device model drives it: the model's control and callback ports,
// a clock producer on clk_in and a parent's control port. The model's signal
// answers the queued intervals in turn, then 0.
class Rig
{
public:
    // The traced name has to equal the name given to the timer below, otherwise no arming would be
    // logged. log is declared before scheduler_ and so exists when its reference is passed on.
    explicit Rig(bool narrow) : scheduler_(log, "timer")
    {
        // Comes before the timer is made: the constructor of a timer looks for the scheduler and
        // ends the process when there is none.
        context_.components().registerComponent("scheduler", &scheduler_);
        if (narrow)
            timer_ = std::make_unique<zg::ClockTimer>("timer", &context_);
        else
            timer_ = std::make_unique<zg::ClockTimer64>("timer", &context_);
        if (narrow) {
            zg::Port::connectToWithResult(&control32_, timer_->getPort("timer_control"));
            zg::Port::connectToWithResult(&callback32_, timer_->getPort("timer_callback"));
            callback32_.signal.bind(this,
                                    [](void* rig) { return static_cast<unsigned>(static_cast<Rig*>(rig)->answer()); });
        } else {
            zg::Port::connectToWithResult(&control64_, timer_->getPort("timer_control"));
            zg::Port::connectToWithResult(&callback64_, timer_->getPort("timer_callback"));
            callback64_.signal.bind(
                this, [](void* rig) { return static_cast<unsigned long long>(static_cast<Rig*>(rig)->answer()); });
        }
        zg::Port::connectToWithResult(&clockOut_, timer_->getPort("clk_in"));
        zg::Port::connectToWithResult(&parent_, timer_->getPort("$control"));
        narrow_ = narrow;
    }

    // The clock is not owned. Destroying it while connected is allowed and counts as losing the
    // clock, which some scripts use on purpose.
    void connect(TestClock* clock) { clockOut_.setClock(clock); }
    void set(std::uint64_t ticks)
    {
        // The narrow control takes 32 bits, so higher bits of ticks are dropped here and not in
        // the timer.
        if (narrow_)
            control32_.set(static_cast<unsigned>(ticks));
        else
            control64_.set(ticks);
    }
    void cancel() { narrow_ ? control32_.cancel() : control64_.cancel(); }
    void advanceTo(std::uint64_t time) { scheduler_.advanceTo(time); }
    // Logs isSet and remaining as the model sees them.
    void state()
    {
        // Asked through the model's control port, so these are the values a device would see, in
        // clock ticks, while the "set" and "rearm" lines are in picoseconds.
        bool const set = narrow_ ? control32_.isSet() : control64_.isSet();
        std::uint64_t const left = narrow_ ? control32_.remaining() : control64_.remaining();
        note("state " + std::to_string(set) + " " + std::to_string(left));
    }
    void save()
    {
        TextCheckpoint checkpoint(true, "");
        // The name given by the parent comes back as the name of the text field, hence the "t0="
        // in the expected lines.
        parent_.serializeState("t0", &checkpoint);
        note("saved " + checkpoint.name() + "=" + checkpoint.text());
    }
    // Writes no line of its own; the effect shows in a following "set" line or in state().
    void restore(char const* text)
    {
        TextCheckpoint checkpoint(false, text);
        parent_.serializeState("t0", &checkpoint);
    }
    void destroyTimer() { timer_.reset(); }
    TracingScheduler& scheduler() { return scheduler_; }

    std::deque<std::uint64_t> answers;
    Log log;

private:
    void note(std::string const& what) { log.push_back(std::to_string(scheduler_.now()) + " " + what); }
    std::uint64_t answer()
    {
        // Logged before the answer is looked up, so a signal shows even when it ends the interval.
        // With answers used up the timer gets 0 and stays unset.
        note("signal");
        if (answers.empty())
            return 0;
        std::uint64_t const next = answers.front();
        answers.pop_front();
        return next;
    }

    zg_test::TestSimulationContext context_;
    TracingScheduler scheduler_;
    bool narrow_ = false;
    zg::TimerControl64 control64_;
    zg::TimerControl control32_;
    zg::TimerCallback64Port callback64_;
    zg::TimerCallbackPort callback32_;
    zg::ClockSignal clockOut_;
    zg::ZGControlProtocol parent_;
    // Declared last and so destroyed first, while the ports, the scheduler and the context it uses
    // are still there.
    std::unique_ptr<zg::Component> timer_;
};

struct Case
{
    char const* name;
    bool narrow;
    std::function<void(Rig&)> script;
    Log expected;
};

class ClockTimers : public testing::TestWithParam<Case>
{};

// The rig outlives the script, so a clock local to the script dies first and the timer drops what
// it was counting. That adds no line, which is why the whole log can be compared afterwards.
TEST_P(ClockTimers, Cases)
{
    Rig rig(GetParam().narrow);
    GetParam().script(rig);
    EXPECT_EQ(rig.log, GetParam().expected);
}

std::vector<Case> cases()
{
    return {
        {"OneKilohertzTenTicks",
         false,
         [](Rig& r) {
             // One tick of 1 kHz is 1 ms or 10^9 ps, so 10 ticks arm 10^10. At 9 ms one tick is
             // left; after the signal the timer is no longer set.
             TestClock clock(1000.0);
             r.connect(&clock);
             r.set(10);
             r.advanceTo(9 * kMs);
             r.state();
             r.advanceTo(20 * kMs);
             r.state();
         },
         {"0 set 10000000000", "9000000000 state 1 1", "10000000000 signal", "20000000000 state 0 0"}},
        {"AnswerRearmsThenZeroLeavesUnset",
         false,
         [](Rig& r) {
             TestClock clock(1000.0);
             r.connect(&clock);
             // The answer 5 starts a new interval at the expiry itself: 10 ms plus 5 ms gives the
             // second signal at 15 ms. It appears as "rearm", since the model never calls set
             // again.
             r.answers = {5, 0};
             r.set(10);
             r.advanceTo(100 * kMs);
             r.state();
         },
         {"0 set 10000000000", "10000000000 signal", "10000000000 rearm 5000000000", "15000000000 signal",
          "100000000000 state 0 0"}},
        {"LongIntervalInPiecesWithOneSignal",
         false,
         [](Rig& r) {
             TestClock clock(1e6);
             r.connect(&clock);
             // One piece holds at most 2^30 = 1073741824 ticks. Two full pieces leave 3000000000 -
             // 2147483648 = 852516352 ticks for the third. The model sees one count across the
             // seams, such as 1500000000 left at 1500 s, and one signal at the end.
             r.set(3000000000);
             for (std::uint64_t s : {1000, 1500, 2500, 4000}) {
                 r.advanceTo(s * 1000 * kMs);
                 r.state();
             }
         },
         {"0 set 1073741824000000", "1000000000000000 state 1 2000000000", "1073741824000000 rearm 1073741824000000",
          "1500000000000000 state 1 1500000000", "2147483648000000 rearm 852516352000000",
          "2500000000000000 state 1 500000000", "3000000000000000 signal", "4000000000000000 state 0 0"}},
        {"RateChangeKeepsTheTicksToCome",
         false,
         [](Rig& r) {
             TestClock clock(1e6);
             r.connect(&clock);
             r.set(1000);
             r.advanceTo(400 * kUs);
             // 400 ticks have passed and 600 are left. At 2 MHz a tick takes 0.5 us, so the timer
             // is armed again with 300 us and signals at 700 us.
             clock.setFrequency(2e6);
             r.state();
             r.advanceTo(kMs);
         },
         {"0 set 1000000000", "400000000 set 300000000", "400000000 state 1 600", "700000000 signal"}},
        {"SetAtZeroHertzWaitsForAFrequency",
         false,
         [](Rig& r) {
             TestClock clock(0.0);
             r.connect(&clock);
             // At 0 Hz no end can be computed, so nothing is armed and no "set" line appears at
             // time 0, yet the model sees the timer as set. The full 50 ms count from the moment
             // the clock starts to run.
             r.set(50);
             r.state();
             r.advanceTo(1000 * kMs);
             clock.setFrequency(1000.0);
             r.advanceTo(2000 * kMs);
         },
         {"0 state 1 50", "1000000000000 set 50000000000", "1050000000000 signal"}},
        {"DropToZeroHertzFreezesTheTicksLeft",
         false,
         [](Rig& r) {
             TestClock clock(1000.0);
             r.connect(&clock);
             r.set(100);
             r.advanceTo(70 * kMs);
             // The 70 ticks already passed are settled at the old rate before the stop. The 30
             // that are left do not move for 930 ms and are armed when the clock returns.
             clock.setFrequency(0.0);
             r.state();
             r.advanceTo(1000 * kMs);
             r.state();
             clock.setFrequency(1000.0);
             r.advanceTo(2000 * kMs);
         },
         {"0 set 100000000000", "70000000000 state 1 30", "1000000000000 state 1 30", "1000000000000 set 30000000000",
          "1030000000000 signal"}},
        {"SetZeroAtZeroHertzSignalsNow",
         false,
         [](Rig& r) {
             TestClock clock(0.0);
             r.connect(&clock);
             r.advanceTo(5 * kMs);
             // No ticks have to pass, so the missing frequency does not matter: a delay of 0 is
             // armed. Advancing to the same time again is what lets the scheduler serve it.
             r.set(0);
             r.advanceTo(5 * kMs);
             r.state();
         },
         {"5000000000 set 0", "5000000000 signal", "5000000000 state 0 0"}},
        {"SetWhileStoppedReplacesAnEarlierSetting",
         false,
         [](Rig& r) {
             TestClock clock(0.0);
             r.connect(&clock);
             r.set(0);
             // The first call has already armed an expiry for now. It must be withdrawn when the
             // timer starts to wait, or the model would get a signal for an interval it has
             // replaced.
             r.set(50);
             r.advanceTo(5 * kMs);
             r.state();
         },
         {"0 set 0", "5000000000 state 1 50"}},
        {"SetWithoutAClockNeverSignals",
         false,
         [](Rig& r) {
             // Without a clock, interval 0 also arms a delay of 0, as the log shows, but the model
             // gets no signal. This differs from a connected clock of 0 Hz, where it does.
             r.set(0);
             r.advanceTo(kMs);
             r.set(7);
             r.state();
             r.advanceTo(2 * kMs);
         },
         {"0 set 0", "1000000000 state 1 7"}},
        {"AClockConnectedLaterArmsTheWaitingInterval",
         false,
         [](Rig& r) {
             r.set(7);
             TestClock clock(1000.0);
             r.advanceTo(kMs);
             // The wait before the clock came does not count: 7 ticks start at 1 ms and end at 8
             // ms.
             r.connect(&clock);
             r.advanceTo(10 * kMs);
         },
         {"1000000000 set 7000000000", "8000000000 signal"}},
        {"AfterLosingItsClockANewOneOfTheSameRateArmsTheWaitingInterval",
         false,
         [](Rig& r) {
             auto first = std::make_unique<TestClock>(1000.0);
             r.connect(first.get());
             // The new clock has the rate of the lost one, so a timer that compared it with a
             // remembered rate would see no change and leave the 7 ticks waiting forever.
             first.reset();
             r.set(7);
             TestClock second(1000.0);
             r.advanceTo(kMs);
             r.connect(&second);
             r.advanceTo(10 * kMs);
         },
         {"1000000000 set 7000000000", "8000000000 signal"}},
        {"LosingTheClockCancels",
         false,
         [](Rig& r) {
             auto clock = std::make_unique<TestClock>(1000.0);
             r.connect(clock.get());
             r.set(10);
             r.advanceTo(5 * kMs);
             // A lost clock ends the running interval, whereas a drop to 0 Hz keeps the ticks that
             // are left.
             clock.reset();
             r.state();
             r.advanceTo(20 * kMs);
         },
         {"0 set 10000000000", "5000000000 state 0 0"}},
        {"CancelStopsTheSignalAndAgainDoesNothing",
         false,
         [](Rig& r) {
             TestClock clock(1000.0);
             r.connect(&clock);
             // Cancelling a timer that was never set leaves it unset and arms nothing.
             r.cancel();
             r.state();
             r.set(10);
             r.advanceTo(5 * kMs);
             r.cancel();
             r.cancel();
             r.state();
             r.advanceTo(20 * kMs);
         },
         {"0 state 0 0", "0 set 10000000000", "5000000000 state 0 0"}},
        {"CheckpointSavesNoneOrTheTicksLeft",
         false,
         [](Rig& r) {
             TestClock clock(1000.0);
             r.connect(&clock);
             // The text tells an unset timer ("None") from one with ticks left. At 4 ms of a 10 ms
             // interval it is the 6 ticks still to come that are saved, not the original 10.
             r.save();
             r.set(10);
             r.advanceTo(4 * kMs);
             r.save();
         },
         {"0 saved t0=None", "0 set 10000000000", "4000000000 saved t0=6"}},
        {"CheckpointRestoresTicksOrNone",
         false,
         [](Rig& r) {
             TestClock clock(1000.0);
             r.connect(&clock);
             // Restoring a number sets the timer from the current time on: 250 ticks arm 250 ms.
             // Restoring "None" clears it again, so the long advance brings no signal.
             r.restore("250");
             r.state();
             r.restore("None");
             r.state();
             r.advanceTo(1000 * kMs);
         },
         {"0 set 250000000000", "0 state 1 250", "0 state 0 0"}},
        {"NarrowAllOnesInPieces",
         true,
         [](Rig& r) {
             TestClock clock(1e6);
             r.connect(&clock);
             // 2^32 - 1 ticks are three full pieces of 2^30 and one of 2^30 - 1, which is why the
             // last "rearm" is one tick shorter.
             r.set(0xFFFFFFFFu);
             r.state();
             r.save();
             r.advanceTo(5000 * 1000 * kMs);
         },
         {"0 set 1073741824000000", "0 state 1 4294967295", "0 saved t0=4294967295",
          "1073741824000000 rearm 1073741824000000", "2147483648000000 rearm 1073741824000000",
          "3221225472000000 rearm 1073741823000000", "4294967295000000 signal"}},
        // Below about 58 Hz a full piece of 2^30 ticks lies past the largest
        // time: the timer arms what ends by it, and the rest waits there.
        {"OneHertzNarrowAllOnesEndsPastTheLargestTime",
         true,
         [](Rig& r) {
             TestClock clock(1.0);
             r.connect(&clock);
             r.advanceTo(kS);
             // From 1 s on, 18446743 whole ticks fit before the largest time, and that is what is
             // armed. At the end 4294967295 - 18446743 = 4276520552 ticks are left; the timer is
             // still set and has not signalled.
             r.set(0xFFFFFFFFu);
             r.state();
             r.advanceTo(10000000 * kS);
             r.state();
             r.advanceTo(kLargestTime);
             r.state();
         },
         {"1000000000000 set 18446743000000000000", "1000000000000 state 1 4294967295",
          "10000000000000000000 state 1 4284967296", "18446744073709551615 state 1 4276520552"}},
        {"FiftyHertzFullPieceEndsPastTheLargestTime",
         false,
         [](Rig& r) {
             TestClock clock(50.0);
             r.connect(&clock);
             r.advanceTo(kS);
             // A tick takes 20 ms, so 922337153 ticks or 18446743.06 s fit after the first second.
             // 1073741824 - 922337153 = 151404671 ticks are left at the end.
             r.set(1073741824);
             r.state();
             r.advanceTo(10000000 * kS);
             r.state();
             r.advanceTo(kLargestTime);
             r.state();
         },
         {"1000000000000 set 18446743060000000000", "1000000000000 state 1 1073741824",
          "10000000000000000000 state 1 573741874", "18446744073709551615 state 1 151404671"}},
        {"OneHertzIntervalEndingBeforeTheLargestTimeSignals",
         false,
         [](Rig& r) {
             TestClock clock(1.0);
             r.connect(&clock);
             r.advanceTo(kS);
             // 1 s plus 18446743 s ends at 18446744 s, about 0.07 s before the largest time, so
             // this interval must still signal.
             r.set(18446743);
             r.advanceTo(kLargestTime);
             r.state();
         },
         {"1000000000000 set 18446743000000000000", "18446744000000000000 signal", "18446744073709551615 state 0 0"}},
        {"NarrowRestoreKeepsTheLowBits",
         true,
         [](Rig& r) {
             TestClock clock(1000.0);
             r.connect(&clock);
             // 4294967306 is 2^32 + 10: the 32-bit timer takes 10 ticks and arms 10 ms.
             r.restore("4294967306");
             r.state();
         },
         {"0 set 10000000000", "0 state 1 10"}},
    };
}

INSTANTIATE_TEST_SUITE_P(ClockTimers, ClockTimers, testing::ValuesIn(cases()),
                         [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

// At 7000000007 Hz a tick is no whole number of picoseconds: the 16384 pieces
// of 2^44 ticks together still end where 2^44 ticks do, at
// 2^44 / 7000000007 s = 2513169432403401.996 ps, and not where 16384 pieces
// each rounded to 153391688989 ps would (53 ticks early).
TEST(ClockTimersPieces, AFractionalPeriodDoesNotDriftOverManyPieces)
{
    Rig rig(false);
    TestClock clock(7000000007.0);
    rig.connect(&clock);
    rig.set(17592186044416);
    // One picosecond before the end the timer is still set, but less than a tick is left, so
    // remaining reads 0. A count of 0 therefore does not mean that the timer has expired.
    rig.advanceTo(2513169432403401);
    rig.state();
    rig.advanceTo(2513169432403402);
    Log pieces;
    Log rest;
    // The lengths of the later pieces are not compared, because they have to vary: if each were as
    // long as the first, the sum would fall 7626 ps short. The signal's time in rest checks the
    // sum.
    for (std::string const& line : rig.log)
        (line.find(" rearm ") != std::string::npos ? pieces : rest).push_back(line);
    // One less than the number of pieces, since the first is armed by set.
    EXPECT_EQ(pieces.size(), 16383u);
    EXPECT_EQ(rest, (Log{"0 set 153391688989", "2513169432403401 state 1 0", "2513169432403402 signal"}));
}

// TOVARO_ENABLE_TIMER_LOCAL_TIME is read when a timer is made: each case runs
// in a child with the variable set (or not) and prints its log there.
struct LocalTimeCase
{
    char const* name;
    char const* value;  // null: unset
    Log expected;
};

class ClockTimersLocalTime : public testing::TestWithParam<LocalTimeCase>
{};

TEST_P(ClockTimersLocalTime, CountsFromTheCallersLocalTime)
{
    LocalTimeCase const& c = GetParam();
    // The child's environment is its own, so setting the variable there does not reach the tests
    // that follow in this process.
    ChildResult const result = runInChild([&c] {
        if (c.value != nullptr)
            setenv("TOVARO_ENABLE_TIMER_LOCAL_TIME", c.value, 1);
        else
            unsetenv("TOVARO_ENABLE_TIMER_LOCAL_TIME");
        DecoupledRunnable runnable(200);
        DecoupledThread thread(&runnable);
        // Made after the variable is set, because that is when the timer reads it.
        Rig r(false);
        r.scheduler().setCurrentThread(&thread);
        TestClock clock(1e10);  // 100 units a tick
        r.connect(&clock);
        // 10 ticks are 1000 units; with the switch on, the thread's lead of 200 is added and 1200
        // is armed.
        r.set(10);
        r.state();
        // Lies between the two possible ends, 1000 and 1200. With the switch on, the caller's
        // local time is 1300 by now, past the end, so remaining is 0 although the timer is still
        // set; with it off, the signal has already come.
        r.advanceTo(1100);
        r.state();
        // The log lives in the child's memory, so printing it is how it gets back to the parent.
        for (std::string const& line : r.log)
            std::printf("%s\n", line.c_str());
        return 0;
    });
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    Log lines;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    ClockTimers, ClockTimersLocalTime,
    testing::Values(LocalTimeCase{"Yes", "yes", {"0 set 1200", "0 state 1 10", "1100 state 1 0"}},
                    LocalTimeCase{"TrueInCapitals", "TRUE", {"0 set 1200", "0 state 1 10", "1100 state 1 0"}},
                    LocalTimeCase{"Off", "off", {"0 set 1000", "0 state 1 10", "1000 signal", "1100 state 0 0"}},
                    LocalTimeCase{"Unset", nullptr, {"0 set 1000", "0 state 1 10", "1000 signal", "1100 state 0 0"}}),
    [](testing::TestParamInfo<LocalTimeCase> const& info) { return std::string(info.param.name); });

// The time-0 check is a second timer that expires once at the start and is
// never armed again; both timers and the clock observer go with the component.
TEST(ClockTimersLifecycle, TimeZeroTimerExpiresOnceAndEverythingGoesWithTheTimer)
{
    Rig rig(false);
    TestClock clock(1000.0);
    rig.connect(&clock);
    // The order of creation matters for timers that are due at the same time. The names also show
    // that the helper is made under its own name and so stays out of the trace.
    EXPECT_EQ(rig.scheduler().timerNames(), (std::vector<std::string>{"timer_at_0", "timer"}));
    EXPECT_EQ(rig.scheduler().liveTimers(), 2u);
    EXPECT_EQ(rig.scheduler().armedTimers(), 1u);
    // Starts at a value other than the expected one, so that a nextDue which left it unwritten
    // would be noticed.
    std::uint64_t due = 1;
    ASSERT_TRUE(rig.scheduler().nextDue(due));
    EXPECT_EQ(due, 0u);
    EXPECT_EQ(clock.observerCount(), 1u);
    rig.advanceTo(kMs);
    EXPECT_EQ(rig.scheduler().timersFired(), 1u);
    EXPECT_EQ(rig.scheduler().armedTimers(), 0u);
    // The time-0 expiry is internal: it gives the model no signal and arms nothing on the main
    // timer.
    EXPECT_EQ(rig.log, Log{});
    // The clock and the scheduler outlive the timer here, so a leftover observer or timer would
    // still be counted.
    rig.destroyTimer();
    EXPECT_EQ(rig.scheduler().liveTimers(), 0u);
    EXPECT_EQ(clock.observerCount(), 0u);
}

// A timer cannot work without a scheduler: making one in a context that has
// none ends the process, naming the timer.
TEST(ClockTimersLifecycle, WithoutASchedulerConstructionEndsTheProcess)
{
    ChildSplitResult const result = runInChildSplit([] {
        zg_test::TestSimulationContext context;
        zg::ClockTimer64 timer("top:timer", &context);
        // Reached if construction survives; the child would then count as exited and the first
        // expectation fails.
        return 0;
    });
    EXPECT_FALSE(result.exited);
    // For a child that did not exit by itself, status holds the signal that ended it. Output up to
    // the abort must have come through, so both messages are compared, the first with the local
    // name and the second with the full one.
    EXPECT_EQ(result.status, SIGABRT);
    EXPECT_EQ(result.out, "Fatal internal error: ComponentWithSchedulerAccess::ComponentWithSchedulerAccess"
                          "(instance=timer): global 'scheduler' component not available!\n"
                          "FATAL ERROR: top.timer: cannot schedule: no scheduler interface "
                          "(zg.SchedulerInterfaceForComponents) was found\n");
}

}  // namespace test_clock_timers
