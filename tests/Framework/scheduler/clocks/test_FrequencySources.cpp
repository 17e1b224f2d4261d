#include "Framework/scheduler/clocks/FrequencyConstant1Hz.h"
#include "Framework/scheduler/clocks/FrequencyMultiplier.h"
#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace frequency_sources_test {

// A source of a settable frequency.
class SettableSource : public zg::FrequencySourceWithObservers
{
public:
    char const* getName() override { return "settable"; }
    double getFrequency() override { return hertz; }

    double hertz = 0.0;
};

// Logs "<name>:changed" and "<name>:destroyed" and runs an optional action.
class LoggingObserver : public zg::v1_scheduler::FrequencyObserver
{
public:
    LoggingObserver(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    char const* getName() override { return name_.c_str(); }
    void notifyFrequencyChanged(zg::v1_scheduler::FrequencySource*) override
    {
        log_.push_back(name_ + ":changed");
        if (onChanged)
            onChanged();
    }
    void notifyFrequencySourceDestroyed(zg::v1_scheduler::FrequencySource*) override
    {
        log_.push_back(name_ + ":destroyed");
        if (onDestroyed)
            onDestroyed();
    }

    std::function<void()> onChanged;
    std::function<void()> onDestroyed;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Three observers in pointer order, so that "first", "middle" and "last"
// name their places in the walk.
struct ThreeObservers
{
    explicit ThreeObservers(std::vector<std::string>& log) : all{{{"o0", log}, {"o1", log}, {"o2", log}}} {}
    LoggingObserver& first() { return all[0]; }
    LoggingObserver& middle() { return all[1]; }
    LoggingObserver& last() { return all[2]; }
    void addTo(zg::FrequencySourceWithObservers& source)
    {
        for (LoggingObserver& o : all)
            source.addObserver(&o);
    }

    std::array<LoggingObserver, 3> all;
};

TEST(FrequencySourceWithObservers, EveryObserverOnceAndNullOrDuplicateIgnored)
{
    std::vector<std::string> log;
    ThreeObservers observers(log);
    SettableSource source;
    observers.addTo(source);
    observers.addTo(source);
    source.addObserver(nullptr);
    EXPECT_EQ(3U, source.observerCount());
    source.notifyObservers();
    EXPECT_EQ((std::vector<std::string>{"o0:changed", "o1:changed", "o2:changed"}), log);
    source.removeObserver(&observers.middle());
    source.removeObserver(&observers.middle());
    log.clear();
    source.notifyObservers();
    EXPECT_EQ((std::vector<std::string>{"o0:changed", "o2:changed"}), log);
}

TEST(FrequencySourceWithObservers, RemovalDuringANotification)
{
    struct Case
    {
        char const* what;
        int remover;  // index of the observer that removes
        int removed;  // index of the observer it removes
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        {"first removes itself", 0, 0, {"o0:changed", "o1:changed", "o2:changed"}},
        {"middle removes itself", 1, 1, {"o0:changed", "o1:changed", "o2:changed"}},
        {"last removes itself", 2, 2, {"o0:changed", "o1:changed", "o2:changed"}},
        {"first removes the next one", 0, 1, {"o0:changed", "o2:changed"}},
        {"middle removes the one before", 1, 0, {"o0:changed", "o1:changed", "o2:changed"}},
        {"first removes the last one", 0, 2, {"o0:changed", "o1:changed"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        ThreeObservers observers(log);
        SettableSource source;
        observers.addTo(source);
        observers.all[static_cast<std::size_t>(c.remover)].onChanged = [&] {
            source.removeObserver(&observers.all[static_cast<std::size_t>(c.removed)]);
        };
        source.notifyObservers();
        EXPECT_EQ(c.expected, log);
        EXPECT_EQ(2U, source.observerCount());
    }
}

TEST(FrequencySourceWithObservers, ObserverAddedDuringANotificationIsReachedWhenItSortsAfter)
{
    std::vector<std::string> log;
    ThreeObservers observers(log);
    SettableSource source;
    source.addObserver(&observers.middle());
    observers.middle().onChanged = [&] {
        source.addObserver(&observers.first());
        source.addObserver(&observers.last());
    };
    source.notifyObservers();
    EXPECT_EQ((std::vector<std::string>{"o1:changed", "o2:changed"}), log);
    EXPECT_EQ(3U, source.observerCount());
}

TEST(FrequencySourceWithObservers, DestructionTellsEveryObserverOnce)
{
    struct Case
    {
        char const* what;
        std::function<void(zg::FrequencySourceWithObservers&, ThreeObservers&)> whenFirstIsTold;
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        {"plain", nullptr, {"o0:destroyed", "o1:destroyed", "o2:destroyed"}},
        {"an observer removes itself",
         [](zg::FrequencySourceWithObservers& s, ThreeObservers& o) { s.removeObserver(&o.first()); },
         {"o0:destroyed", "o1:destroyed", "o2:destroyed"}},
        {"an observer removes another",
         [](zg::FrequencySourceWithObservers& s, ThreeObservers& o) { s.removeObserver(&o.last()); },
         {"o0:destroyed", "o1:destroyed"}},
        {"an observer tries to add one back",
         [](zg::FrequencySourceWithObservers& s, ThreeObservers& o) { s.addObserver(&o.first()); },
         {"o0:destroyed", "o1:destroyed", "o2:destroyed"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        ThreeObservers observers(log);
        {
            auto source = std::make_unique<SettableSource>();
            observers.addTo(*source);
            if (c.whenFirstIsTold)
                observers.first().onDestroyed = [&, s = source.get()] { c.whenFirstIsTold(*s, observers); };
            source.reset();
        }
        EXPECT_EQ(c.expected, log);
    }
}

TEST(FrequencySourceWithObservers, ValidFrequencyIsTheFrequencyAndThePathIsEmpty)
{
    SettableSource source;
    source.hertz = 1234.5;
    EXPECT_EQ(1234.5, source.getValidFrequency());
    EXPECT_STREQ("", source.getClockPath());
}

// An upstream clock of settable frequency and validity.
class TestClock : public zg::FrequencySourceWithObservers
{
public:
    char const* getName() override { return "up"; }
    double getFrequency() override { return hertz; }
    double getValidFrequency() override { return valid ? hertz : -1.0; }
    char const* getClockPath() override { return "root/up"; }

    double hertz = 10.0;
    bool valid = true;
};

TEST(FrequencyConstant1Hz, IsOneHertzNamedAfterItsMasterClock)
{
    zg::FrequencyConstant1Hz clock("master");
    EXPECT_EQ(1.0, clock.getFrequency());
    EXPECT_EQ(1.0, clock.getValidFrequency());
    EXPECT_STREQ("master", clock.getName());
    EXPECT_STREQ("master", clock.getClockPath());
}

TEST(FrequencyMultiplier, OutputFollowsTheParent)
{
    struct Case
    {
        char const* what;
        bool connected;
        double parentHertz;
        bool parentValid;
        double ratio;
        double frequency;
        double validFrequency;
        char const* path;
    };
    Case const cases[] = {
        {"unconnected", false, 10.0, true, 3.0, 0.0, -1.0, "<unconnected>/m"},
        {"valid parent", true, 10.0, true, 3.0, 30.0, 30.0, "root/up/m"},
        {"parent known invalid", true, 10.0, false, 3.0, 0.0, -1.0, "root/up/m"},
        {"ratio 0", true, 10.0, true, 0.0, 0.0, 0.0, "root/up/m"},
        {"fractional ratio", true, 32000000.0, true, 1.0 / 1000.0, 32000.0, 32000.0, "root/up/m"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestClock parent;
        parent.hertz = c.parentHertz;
        parent.valid = c.parentValid;
        zg::FrequencyMultiplier multiplier("m");
        multiplier.setRatio(c.ratio);
        if (c.connected)
            multiplier.setParent(&parent);
        EXPECT_DOUBLE_EQ(c.frequency, multiplier.getFrequency());
        EXPECT_DOUBLE_EQ(c.validFrequency, multiplier.getValidFrequency());
        EXPECT_STREQ(c.path, multiplier.getClockPath());
    }
}

// A clock selected by the ratio (its rate) / (the input's rate) must come out
// at exactly its rate: multiplying by the pre-divided ratio is an ulp off for
// these, as for about one pair of integer rates in ten.
TEST(FrequencyMultiplier, IntegerRatioOfIntegerRatesIsExact)
{
    struct Case
    {
        double input;
        std::uint64_t mul;
        std::uint64_t div;
        double expected;
    };
    Case const cases[] = {
        {49.0, 1, 49, 1.0},
        {53319252.0, 58086012, 53319252, 58086012.0},
        {94393106.0, 59779857, 94393106, 59779857.0},
        {5105718.0, 2997023, 5105718, 2997023.0},
        // The product does not fit 53 bits.
        {999999937.0, 999999929, 999999937, 999999929.0},
        // Input 0 doubled after the selection: the output doubles exactly.
        {2 * 5105718.0, 2997023, 5105718, 2 * 2997023.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.input) + " * " + std::to_string(c.mul) + " / " + std::to_string(c.div));
        SettableSource parent;
        parent.hertz = c.input;
        zg::FrequencyMultiplier multiplier("m");
        multiplier.setParent(&parent);
        EXPECT_TRUE(multiplier.setRatio(c.mul, c.div));
        EXPECT_EQ(c.expected, multiplier.getFrequency());
        EXPECT_FALSE(multiplier.setRatio(c.mul, c.div));
    }
}

// An owner that changes the ratio in steps: the observers hear of the result
// once, or not at all when the steps cancel out.
TEST(FrequencyMultiplier, HeldNotificationsComeOnceAtRelease)
{
    struct Case
    {
        char const* what;
        std::vector<std::uint64_t> multipliers;
        std::size_t notifications;
    };
    Case const cases[] = {
        {"no step", {}, 0},
        {"one step", {3}, 1},
        {"two steps", {1, 3}, 1},
        {"steps that cancel out", {5, 2}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        LoggingObserver observer("o", log);
        SettableSource parent;
        parent.hertz = 10.0;
        zg::FrequencyMultiplier multiplier("m");
        multiplier.setParent(&parent);
        multiplier.setRatio(2, 1);
        multiplier.addObserver(&observer);
        multiplier.holdNotifications();
        for (std::uint64_t mul : c.multipliers)
            multiplier.setRatio(mul, 1);
        EXPECT_TRUE(log.empty());
        multiplier.releaseNotifications();
        EXPECT_EQ(c.notifications, log.size());
        multiplier.setRatio(7, 1);
        EXPECT_EQ(c.notifications + 1, log.size()) << "released: the next change is heard at once";
        multiplier.removeObserver(&observer);
    }
}

TEST(FrequencyMultiplier, NotifiesOnlyWhenOutputOrValidityChanges)
{
    std::vector<std::string> log;
    LoggingObserver observer("o", log);
    TestClock parent;
    zg::FrequencyMultiplier multiplier("m");
    multiplier.addObserver(&observer);
    multiplier.setParent(&parent);  // 0 Hz invalid -> 10 Hz valid
    EXPECT_EQ(1U, log.size());
    parent.notifyObservers();  // unchanged
    EXPECT_EQ(1U, log.size());
    EXPECT_FALSE(multiplier.setRatio(1.0));
    EXPECT_TRUE(multiplier.setRatio(2.0));
    EXPECT_EQ(2U, log.size());
    parent.hertz = 0.0;
    parent.notifyObservers();  // 20 Hz -> 0 Hz
    EXPECT_EQ(3U, log.size());
    parent.valid = false;
    parent.notifyObservers();  // 0 Hz valid -> 0 Hz invalid
    EXPECT_EQ(4U, log.size());
    EXPECT_TRUE(multiplier.setRatio(std::nan("")));
    EXPECT_TRUE(multiplier.setRatio(std::nan("")));  // not a number never equals
    multiplier.removeObserver(&observer);
}

TEST(FrequencyMultiplier, ReParentingLeavesTheOldParent)
{
    TestClock first, second;
    second.hertz = 50.0;
    {
        zg::FrequencyMultiplier multiplier("m");
        multiplier.setParent(&first);
        EXPECT_EQ(1U, first.observerCount());
        multiplier.setParent(&second);
        EXPECT_EQ(0U, first.observerCount());
        EXPECT_EQ(1U, second.observerCount());
        EXPECT_EQ(50.0, multiplier.getFrequency());
        multiplier.setParent(nullptr);
        EXPECT_EQ(0U, second.observerCount());
        EXPECT_EQ(-1.0, multiplier.getValidFrequency());
        multiplier.setParent(&first);
    }
    EXPECT_EQ(0U, first.observerCount());
}

TEST(FrequencyMultiplier, DestroyedParentAnywhereInAChainDropsEveryClockBelow)
{
    std::vector<std::string> log;
    LoggingObserver observer("o", log);
    auto root = std::make_unique<TestClock>();
    zg::FrequencyMultiplier upper("upper"), lower("lower");
    upper.setParent(root.get());
    lower.setParent(&upper);
    lower.addObserver(&observer);
    EXPECT_EQ(10.0, lower.getValidFrequency());
    EXPECT_STREQ("root/up/upper/lower", lower.getClockPath());
    root.reset();
    EXPECT_EQ(nullptr, upper.getParent());
    EXPECT_EQ(-1.0, lower.getValidFrequency());
    EXPECT_EQ((std::vector<std::string>{"o:changed"}), log);
    EXPECT_STREQ("<unconnected>/upper/lower", lower.getClockPath());
    lower.removeObserver(&observer);
}

}  // namespace frequency_sources_test
