// Master clocks and clock dividers wired through their ports, on the manual
// scheduler.

#include "Framework/scheduler/clocks/ClockDivider.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/TestSimulationContext.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace clock_divider_test {

using zg::v1_scheduler::FrequencySource;

// A context whose component registry holds the manual scheduler as
// "scheduler".
struct SchedulerContext
{
    // Both members exist by the time this body runs, and the destructor's body runs before either
    // is destroyed, so the registry holds the scheduler's address just while the scheduler is
    // alive.
    SchedulerContext() { context.components().registerComponent("scheduler", &scheduler); }
    ~SchedulerContext() { context.components().unregisterComponent("scheduler"); }

    zg_test::ManualScheduler scheduler;
    zg_test::TestSimulationContext context;
};

// The far end of a clock line: records the clocks pushed to it and asks the
// producer through its own port.
struct ClockConsumer
{
    // Binds before connecting, so a clock pushed from the moment of connection on would be
    // recorded. The port keeps this as its context, so a consumer must not be copied or moved.
    explicit ClockConsumer(zg::ClockSignal& producer)
    {
        port.setClock.bind(this, [](void* self, FrequencySource* clock) {
            static_cast<ClockConsumer*>(self)->pushed.push_back(clock);
        });
        zg::Port::connectToWithResult(&port, &producer);
    }

    zg::ClockSignal port;
    std::vector<FrequencySource*> pushed;
};

// Counts the changes of one clock.
class CountingObserver : public zg::v1_scheduler::FrequencyObserver
{
public:
    // Which clock calls is not recorded, so a test that watches several clocks needs one observer
    // for each.
    char const* getName() override { return "counter"; }
    void notifyFrequencyChanged(FrequencySource*) override { ++changes; }
    void notifyFrequencySourceDestroyed(FrequencySource*) override { ++destroyed; }

    int changes = 0;
    int destroyed = 0;
};

// The records of one trace source as 64-bit fields (a bool field reads as
// its byte).
struct EventLog
{
    std::vector<std::vector<std::uint64_t>> events;
    std::vector<std::uint32_t> sizes;

    // Reads the fields from byte 2 of the record on, packed one after the other: sizes 8 and 1 put
    // them at bytes 2 and 10. They can be unaligned, hence memcpy; a short field fills the low
    // bytes of the zeroed value on a little-endian host. A field of more than 8 bytes would
    // overrun value.
    static void callback(void* self, RUVO::v1::EventClass*, void const* record)
    {
        auto* log = static_cast<EventLog*>(self);
        auto const* bytes = static_cast<std::uint8_t const*>(record) + 2;
        std::vector<std::uint64_t> fields;
        for (std::uint32_t size : log->sizes) {
            std::uint64_t value = 0;
            std::memcpy(&value, bytes, size);
            fields.push_back(value);
            bytes += size;
        }
        log->events.push_back(fields);
    }
    // Fills sizes before registering, because registration can deliver a record at once (see
    // FrequencyEvents) and callback needs the sizes to split it. One log serves one source: a
    // second listen would append its sizes to those of the first.
    void listen(RUVO::v1::TraceSource& source)
    {
        for (std::uint32_t i = 0; i < source.GetNumFields(); ++i)
            sizes.push_back(source.GetFieldByIndex(i)->GetSize());
        // Selects all the fields, so that records match sizes: 3 fields give the mask 7, 4 fields
        // give 15. The shift is done in 64 bits, which keeps it defined for 32 fields.
        auto const mask = static_cast<std::uint32_t>((std::uint64_t{1} << source.GetNumFields()) - 1);
        ASSERT_EQ(vexal::VOKA_STATUS_OK, source.CreateEventClass(mask)->RegisterCallback(&callback, this));
    }
    // Removes the callbacks of the whole source, not just the one of this log.
    void stop(RUVO::v1::TraceSource& source) { source.UnregisterAll(); }
};

// Sets both entries, also when they are 0 or 1, so that no default of the divider comes into play.
// A clock made with it runs at its input times mul / div.
zg::Params ratio(std::uint64_t mul, std::uint64_t div)
{
    zg::Params params;
    zg::Params::Entry(params, "mul").setUint64(mul);
    zg::Params::Entry(params, "div").setUint64(div);
    return params;
}

// The assertion sits in a void function because gtest's fatal assertions return without a value,
// which a constructor such as Chain's cannot do. A failure ends this helper but not its caller,
// which carries on with the ports unconnected.
void connect(zg::ClockSignal& out, zg::ClockSignal& in)
{
    ASSERT_TRUE(zg::Port::connectToWithResult(&out, &in));
}

// master -> d1 (32 MHz) -> d2 (/1000), with a consumer on d2, connected and
// taken through interconnect in producer order.
struct Chain : SchedulerContext
{
    // The consumer is hooked to d2 before d2 has an input. The base class holds the scheduler and
    // the context, so they are built before the components and destroyed after them; the members
    // themselves go in reverse order, consumer first and master last.
    Chain()
        : master("top:master", &context), d1("top:d1", &context, ratio(32000000, 1)),
          d2("top:d2", &context, ratio(1, 1000)), consumer(d2.clk_out)
    {
        connect(master.clk_out, d1.clk_in);
        connect(d1.clk_out, d2.clk_in);
    }
    void interconnect()
    {
        master.getControlPort().interconnect();
        d1.getControlPort().interconnect();
        d2.getControlPort().interconnect();
    }

    zg::MasterClock master;
    zg::ClockDivider d1;
    zg::ClockDivider d2;
    ClockConsumer consumer;
};

TEST(ClockDivider, AChainDerivesEachFrequencyFromTheOneBefore)
{
    Chain chain;
    chain.interconnect();
    // A clk_in port reports the rate of what feeds it. From the master's 1 Hz, 32000000 / 1 gives
    // 32 MHz at the input of d2, and 1 / 1000 of that gives 32000 Hz at the consumer.
    EXPECT_EQ(1.0, chain.d1.clk_in.rateInHz());  // asks the master
    EXPECT_EQ(32000000.0, chain.d2.clk_in.rateInHz());
    EXPECT_EQ(32000.0, chain.consumer.port.rateInHz());
    // Both pushes come from interconnect, first null and then the clock; wiring alone pushes
    // nothing, as AConsumerAskingBeforeInterconnectPullsTheChain shows. A consumer therefore has
    // to accept a null clock.
    ASSERT_EQ(2U, chain.consumer.pushed.size());
    EXPECT_EQ(nullptr, chain.consumer.pushed[0]);
    EXPECT_EQ(chain.d2.getClock(), chain.consumer.pushed[1]);
    // The path lists the clocks from the source down, by their local names without the "top"
    // prefix.
    EXPECT_STREQ("master/d1/d2", chain.consumer.pushed[1]->getClockPath());
    EXPECT_EQ(32000.0, chain.consumer.pushed[1]->getValidFrequency());
}

TEST(ClockDivider, ARateChangeReachesEveryDownstreamClockOnce)
{
    Chain chain;
    // Lengthens the chain by a third divider. It is interconnected after the chain, which keeps
    // the producer order.
    zg::ClockDivider d3("top:d3", &chain.context, ratio(1, 2));
    connect(chain.d2.clk_out, d3.clk_in);
    chain.interconnect();
    d3.getControlPort().interconnect();
    CountingObserver onD1, onD2, onD3;
    chain.d1.getClock()->addObserver(&onD1);
    chain.d2.getClock()->addObserver(&onD2);
    d3.getClock()->addObserver(&onD3);

    zg::ClockRateControl control;
    ASSERT_TRUE(zg::Port::connectToWithResult(&control, &chain.d1.rate));
    // Doubling the first ratio gives 64 MHz, then 64000 Hz after d2 and 32000 Hz after d3. Each
    // count stays at 1, although d3 lies two levels below the change.
    control.set(64000000, 1);
    EXPECT_EQ(64000.0, chain.consumer.port.rateInHz());
    EXPECT_EQ(32000.0, d3.getClock()->getFrequency());
    EXPECT_EQ(1, onD1.changes);
    EXPECT_EQ(1, onD2.changes);
    EXPECT_EQ(1, onD3.changes);
    // The same ratio again, through the 64-bit call: no frequency changes, so the last clock of
    // the chain hears nothing.
    control.set64(64000000, 1);
    EXPECT_EQ(1, onD3.changes);
    // The observers are declared after the chain and die before it. A divider tells its observers
    // when it is destroyed, so an observer left registered would be called after its own end.
    chain.d1.getClock()->removeObserver(&onD1);
    chain.d2.getClock()->removeObserver(&onD2);
    d3.getClock()->removeObserver(&onD3);
}

TEST(ClockDivider, SetRateCases)
{
    struct Case
    {
        char const* what;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> rates;  // applied in order after 2/1
        // Chooses set64 over set. The narrow call takes unsigned factors, so the case with factors
        // around 2^40 needs the wide one.
        bool use64;
        // The exact text on standard output; empty means silence is required, null means the text
        // is not compared.
        char const* output;
        double hertz;
        int notifications;
        // The ratio as the divider reports it, which can differ from the one asked for: a divisor
        // of 0 is recorded as 0/1, while 0/5 is kept as it is.
        std::vector<std::uint64_t> lastRateEvent;  // mul, div
    };
    // The input is 1 Hz, so hertz is simply mul / div. The clock starts at 2/1: going to 4/2
    // leaves 2 Hz and notifies nobody, while 0/0 followed by 3/1 passes through 0 Hz and notifies
    // twice.
    Case const cases[] = {
        {"mul 0 and div 0",
         {{0, 0}},
         false,
         "WARNING: d: ClockDivider::setRate(mul=0, div=0): mul=0 and div=0 is undefined and is not supported. "
         "Generating 0 Hz clock.\n\n",
         0.0,
         1,
         {0, 1}},
        {"div 0",
         {{7, 0}},
         true,
         "WARNING: d: ClockDivider::setRate(mul=7, div=0): div=0 implies inifinite frequency which is not "
         "supported. Generating 0 Hz clock.\n\n",
         0.0,
         1,
         {0, 1}},
        {"an unchanged ratio notifies nobody", {{4, 2}}, false, "", 2.0, 0, {4, 2}},
        {"mul 0 is silent", {{0, 5}}, true, "", 0.0, 1, {0, 5}},
        {"a valid divisor restores the clock", {{0, 0}, {3, 1}}, false, nullptr, 3.0, 2, {3, 1}},
        {"64-bit factors",
         {{0xFFFFFFFFFFULL, 0x10000000000ULL}},
         true,
         "",
         1099511627775.0 / 1099511627776.0,
         1,
         {0xFFFFFFFFFFULL, 0x10000000000ULL}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scheduler, master and divider for each case, so time, ratio and counters start
        // afresh.
        SchedulerContext fixture;
        zg::MasterClock master("top:master", &fixture.context);
        zg::ClockDivider divider("top:d", &fixture.context, ratio(2, 1));
        connect(master.clk_out, divider.clk_in);
        master.getControlPort().interconnect();
        EventLog rates;
        rates.listen(divider.getTraceSources()->rate());
        CountingObserver observer;
        divider.getClock()->addObserver(&observer);
        zg::ClockRateControl control;
        ASSERT_TRUE(zg::Port::connectToWithResult(&control, &divider.rate));
        // Moves off time 0, so that the time field of the rate events is seen to carry the current
        // time and not a default.
        fixture.scheduler.advance(1234);

        // Captures the output of the rate calls alone, so that text printed during construction or
        // wiring cannot upset the comparison.
        testing::internal::CaptureStdout();
        for (auto const& rate : c.rates) {
            if (c.use64)
                control.set64(rate.first, rate.second);
            else
                control.set(static_cast<unsigned>(rate.first), static_cast<unsigned>(rate.second));
        }
        std::string const output = testing::internal::GetCapturedStdout();
        if (c.output != nullptr)
            EXPECT_EQ(c.output, output);
        EXPECT_EQ(c.hertz, divider.getClock()->getFrequency());
        EXPECT_EQ(c.notifications, observer.changes);
        // One rate event for each call, the unchanged ratio included, so these events are more
        // frequent than frequency notifications. Registering the log adds none of its own.
        ASSERT_EQ(c.rates.size(), rates.events.size());
        EXPECT_EQ((std::vector<std::uint64_t>{1234, c.lastRateEvent[0], c.lastRateEvent[1]}), rates.events.back());
        divider.getClock()->removeObserver(&observer);
    }
}

TEST(ClockDivider, AnUnconnectedDividerIsAnInvalidZeroHertzClock)
{
    SchedulerContext fixture;
    zg::ClockDivider divider("top:d", &fixture.context, ratio(5, 1));
    // The divider hands out its own clock object even without an input, so a consumer gets a clock
    // it can ask and not a null pointer.
    ClockConsumer consumer(divider.clk_out);
    FrequencySource* clock = consumer.port.getClock();
    ASSERT_EQ(divider.getClock(), clock);
    // The two queries differ on purpose of use: getFrequency falls back to 0, while
    // getValidFrequency answers -1 to tell an unknown rate from a clock that really stands still.
    EXPECT_EQ(0.0, clock->getFrequency());
    EXPECT_EQ(-1.0, clock->getValidFrequency());
    EXPECT_STREQ("<unconnected>/d", clock->getClockPath());
    EXPECT_EQ(0.0, consumer.port.rateInHz());
}

TEST(ClockDivider, AConsumerAskingBeforeInterconnectPullsTheChain)
{
    Chain chain;
    // Without interconnect the request itself travels up the chain: d2 asks d1, d1 asks the
    // master, and the frequencies are derived from the answer. Nothing is pushed on the way, so
    // pushed stays empty.
    FrequencySource* clock = chain.consumer.port.getClock();
    EXPECT_EQ(chain.d2.getClock(), clock);
    EXPECT_EQ(32000.0, clock->getFrequency());
    EXPECT_TRUE(chain.consumer.pushed.empty());
}

TEST(ClockDivider, CurrentTicksRoundHalfUp)
{
    struct Case
    {
        char const* what;
        std::uint64_t mul;  // 0: the master clock itself
        std::uint64_t elapsed;
        unsigned long long ticks;
    };
    // Elapsed times are in picoseconds. 2.5 s at 1 Hz is 2.5 ticks and must give 3, which also
    // rules out rounding halves to the even number, since that would give 2. The 1.5 ticks of the
    // fourth case give 2 either way.
    Case const cases[] = {
        {"master after 2.5 s", 0, 2500000000000ULL, 3},
        {"master after 2.4 s", 0, 2400000000000ULL, 2},
        {"1 MHz after 1 us", 1000000, 1000000, 1},
        {"1 MHz after 1.5 us", 1000000, 1500000, 2},
        {"1 MHz at 0", 1000000, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        SchedulerContext fixture;
        zg::MasterClock master("top:master", &fixture.context);
        zg::ClockDivider divider("top:d", &fixture.context, ratio(c.mul, 1));
        connect(master.clk_out, divider.clk_in);
        master.getControlPort().interconnect();
        // With mul 0 the divider is still built and connected but stands at 0 Hz, so the consumer
        // listens to the master beside it.
        ClockConsumer consumer(c.mul == 0 ? master.clk_out : divider.clk_out);
        fixture.scheduler.advance(c.elapsed);
        EXPECT_EQ(c.ticks, consumer.port.currentTicks());
    }
}

TEST(ClockDivider, DestroyingTheMasterLeavesTheDividerInvalid)
{
    SchedulerContext fixture;
    // Held by pointer so that the producer can go while the divider still stands, the reverse of
    // the usual order of destruction.
    auto master = std::make_unique<zg::MasterClock>("top:master", &fixture.context);
    zg::ClockDivider divider("top:d", &fixture.context, ratio(1000, 1));
    connect(master->clk_out, divider.clk_in);
    master->getControlPort().interconnect();
    CountingObserver observer;
    divider.getClock()->addObserver(&observer);
    EXPECT_EQ(1000.0, divider.getClock()->getValidFrequency());
    master.reset();
    EXPECT_EQ(0.0, divider.getClock()->getFrequency());
    EXPECT_EQ(-1.0, divider.getClock()->getValidFrequency());
    // Rate and validity both change, yet the observer is told once. The divider's clock object
    // survives the loss and can still be asked.
    EXPECT_EQ(1, observer.changes);
    EXPECT_STREQ("<unconnected>/d", divider.getClock()->getClockPath());
    divider.getClock()->removeObserver(&observer);
}

TEST(ClockDivider, DestroyingADividerTellsItsObservers)
{
    SchedulerContext fixture;
    auto divider = std::make_unique<zg::ClockDivider>("top:d", &fixture.context, ratio(1, 1));
    CountingObserver observer;
    divider->getClock()->addObserver(&observer);
    // No removeObserver here: after the reset there is no clock left to remove it from.
    divider.reset();
    EXPECT_EQ(1, observer.destroyed);
}

// An upstream clock whose frequency the test sets, valid or not.
class TestClock : public zg::FrequencySourceWithObservers
{
public:
    char const* getName() override { return "test"; }
    double getFrequency() override { return hertz; }
    double getValidFrequency() override { return valid ? hertz : -1.0; }
    char const* getClockPath() override { return "test"; }

    double hertz = 0.0;
    bool valid = true;
};

TEST(ClockDivider, FrequencyEvents)
{
    SchedulerContext fixture;
    TestClock upstream;
    upstream.hertz = 100.5;
    zg::ClockDivider divider("top:d", &fixture.context, ratio(3, 1));
    zg::ClockSignal feeder;
    connect(feeder, divider.clk_in);
    fixture.scheduler.advance(77);
    feeder.setClock(&upstream);

    // A late consumer learns the current state at once.
    EventLog frequencies;
    frequencies.listen(divider.getTraceSources()->frequency());
    ASSERT_EQ(1U, frequencies.events.size());
    // The fields are the time, the input and output frequencies, and the invalid flag. 100.5 Hz is
    // logged as 100, and its triple, 301.5 Hz, as 301: the multiplication comes before the
    // truncation, otherwise 300 would appear.
    EXPECT_EQ((std::vector<std::uint64_t>{77, 100, 301, 0}), frequencies.events[0]);

    // Every re-evaluation emits, changed or not; an invalid input is 0 Hz.
    upstream.valid = false;
    upstream.notifyObservers();
    upstream.notifyObservers();
    ASSERT_EQ(3U, frequencies.events.size());
    EXPECT_EQ((std::vector<std::uint64_t>{77, 0, 0, 1}), frequencies.events[1]);
    EXPECT_EQ(frequencies.events[1], frequencies.events[2]);
    EXPECT_EQ(-1.0, divider.getClock()->getValidFrequency());

    // Reset emits the current state too.
    divider.getControlPort().reset(0);
    EXPECT_EQ(4U, frequencies.events.size());

    // After terminate nothing more is emitted, yet the sources stay valid.
    clock_trace_sources_t* retired = divider.getTraceSources();
    divider.getControlPort().terminate();
    EXPECT_EQ(nullptr, divider.getTraceSources());
    // Both causes of a frequency event, a change of the input and a change of the ratio, are tried
    // after terminate; the count of 4 must stand.
    upstream.valid = true;
    upstream.notifyObservers();
    divider.setRate(5, 1);
    EXPECT_EQ(4U, frequencies.events.size());
    EXPECT_STREQ("frequency", retired->frequency().GetName());
    // The log dies before the divider, so its callback has to come off the source first.
    frequencies.stop(retired->frequency());
}

TEST(ClockDivider, ASourceThatBecomesEnabledWhileUnconnectedEmitsNothing)
{
    SchedulerContext fixture;
    zg::ClockDivider divider("top:d", &fixture.context, ratio(3, 1));
    EventLog frequencies;
    // In FrequencyEvents the same call delivers a record at once; here there is no input yet, so
    // there is no state to report.
    frequencies.listen(divider.getTraceSources()->frequency());
    EXPECT_TRUE(frequencies.events.empty());
}

TEST(ClockDivider, ANegativeInputFrequencyIsReportedByGetClock)
{
    SchedulerContext fixture;
    TestClock upstream;
    upstream.hertz = -2.5;
    zg::ClockDivider divider("top:d", &fixture.context, ratio(2, 1));
    zg::ClockSignal feeder;
    // The feeder only answers when asked and never pushes a clock, so the divider first meets the
    // negative frequency inside getClock. The capture below therefore has to surround that call.
    feeder.getClock.bind(&upstream, [](void* clock) { return static_cast<FrequencySource*>(clock); });
    connect(feeder, divider.clk_in);
    ClockConsumer consumer(divider.clk_out);
    testing::internal::CaptureStdout();
    FrequencySource* clock = consumer.port.getClock();
    std::string const output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(divider.getClock(), clock);
    // The sign passes through the ratio: -2.5 Hz times 2 is -5 Hz, and the warning quotes this
    // scaled value.
    EXPECT_EQ(-5.0, clock->getFrequency());
    EXPECT_EQ("WARNING: Clock port top.d.clk_in is connected to a clock signal of frequency -5 less than 0Hz\n\n",
              output);
}

TEST(ClockDivider, TraceSourcesAreDescribedOnADebugViewNamedAfterTheDivider)
{
    SchedulerContext fixture;
    zg::ClockDivider divider("top:d", &fixture.context, ratio(1, 1));
    clock_trace_sources_t& sources = *divider.getTraceSources();
    EXPECT_STREQ("Notify when the rate of a ClockDivider has been changed.", sources.rate().GetDescription());
    EXPECT_STREQ("Notify when changes of frequency occur.", sources.frequency().GetDescription());
    ASSERT_EQ(3U, sources.rate().GetNumFields());
    ASSERT_EQ(4U, sources.frequency().GetNumFields());
    EXPECT_STREQ("current_time_in_simulator_ticks", sources.rate().GetFieldByIndex(0)->GetName());
    EXPECT_STREQ("mul", sources.rate().GetFieldByIndex(1)->GetName());
    EXPECT_STREQ("div", sources.rate().GetFieldByIndex(2)->GetName());
    EXPECT_STREQ("known_invalid_frequency", sources.frequency().GetFieldByIndex(3)->GetName());
    // The one-byte flag is the reason why EventLog reads each field by its own size.
    EXPECT_EQ(1U, sources.frequency().GetFieldByIndex(3)->GetSize());
    EXPECT_EQ(&sources.rate(), sources.stub().getComponentTrace().GetTraceSource("rate"));
    EXPECT_EQ(&sources.frequency(), sources.stub().getComponentTrace().GetTraceSource("frequency"));
    zg::ComponentBase::VOKAMap map;
    // The key is the prefix passed in followed by the divider's local name, so the prefix has to
    // bring its own dot.
    divider.collectVOKAInterfaces(map, "top.");
    ASSERT_EQ(1U, map.size());
    EXPECT_EQ("top.d", map.begin()->first);
}

TEST(ClockDivider, FrequenciesAreTruncatedToUnsigned64Bit)
{
    struct Case
    {
        double hertz;
        std::uint64_t field;
    };
    // The values sit at the edges of the conversion: 2^63 no longer fits a signed 64-bit integer,
    // 1e30 saturates at the largest value, -3.7 is cut to -3 and wraps to 2^64 - 3, and NaN gives
    // 0.
    Case const cases[] = {
        {32000000.9, 32000000},
        {0.5, 0},
        {9223372036854775808.0, 9223372036854775808ULL},
        {1e30, 0xFFFFFFFFFFFFFFFFULL},
        {-3.7, 0xFFFFFFFFFFFFFFFDULL},
        {std::nan(""), 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.hertz);
        EXPECT_EQ(c.field, clock_trace_sources_t::truncateHz(c.hertz));
    }
}

TEST(ClockDividerFactory, DescribesTheDividerAndMakesOneFromItsParameters)
{
    SchedulerContext fixture;
    // A factory is given back with dereference and not with delete. What it made belongs to the
    // caller and is used here after the factory has been given back.
    auto* factory = new zg::ClockDividerFactory;
    ASSERT_EQ(1U, factory->getNumberOfTargetInfos());
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    EXPECT_STREQ("ClockDivider", entry->targetInfo->targetName);
    EXPECT_STREQ("Peripheral", entry->targetInfo->componentType);
    EXPECT_STREQ("11.23.25", entry->targetInfo->version);
    // 62 is the length of the literal, so the rest of the description is free to change.
    EXPECT_EQ(0, std::strncmp("A ClockDivider is a library component that takes a ClockSignal",
                              entry->targetInfo->description, 62));
    ASSERT_EQ(2U, entry->parameterCount);
    EXPECT_STREQ("mul", entry->parameterInfos[0].name);
    EXPECT_STREQ("div", entry->parameterInfos[1].name);
    EXPECT_EQ(0, entry->parameterInfos[1].minValue);
    EXPECT_EQ(-1, entry->parameterInfos[1].maxValue);
    EXPECT_EQ(1, entry->parameterInfos[1].defaultValue);
    EXPECT_STREQ("Clock Rate Divider. This parameter is not exposed via VOKA and can only be set in Quenta",
                 entry->parameterInfos[1].description);

    zg::Params params;
    zg::Params::Entry(params, "mul").setUint64(6);
    std::unique_ptr<zg::ComponentBase> made(factory->instantiate("top:d", &fixture.context, params));
    factory->dereference();
    auto* divider = dynamic_cast<zg::ClockDivider*>(made.get());
    ASSERT_NE(nullptr, divider);

    auto* masterFactory = new zg::SchedulerComponentFactory0<zg::MasterClock>;
    // This factory publishes no target description but can still instantiate a component.
    EXPECT_EQ(0U, masterFactory->getNumberOfTargetInfos());
    std::unique_ptr<zg::ComponentBase> master(masterFactory->instantiate("top:master", &fixture.context, params));
    masterFactory->dereference();
    auto* masterClock = dynamic_cast<zg::MasterClock*>(master.get());
    ASSERT_NE(nullptr, masterClock);
    connect(masterClock->clk_out, divider->clk_in);
    masterClock->getControlPort().interconnect();
    EXPECT_EQ(6.0, divider->getClock()->getFrequency());  // "div" absent counts as 1
}

}  // namespace clock_divider_test
