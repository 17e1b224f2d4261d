#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"

#include <array>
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

}  // namespace frequency_sources_test
