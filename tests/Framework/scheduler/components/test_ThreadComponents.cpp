#include "Framework/scheduler/components/ClockTimerThread.h"
#include "Framework/scheduler/components/ClockTimerThread64.h"
#include "Framework/scheduler/components/SchedulerThread.h"
#include "Framework/scheduler/components/SchedulerThreadEvent.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace test_thread_components {

constexpr char const kThreadDescription[] =
    "A SchedulerThread instance represents a co-routine thread in the simulation.";
constexpr char const kEventDescription[] =
    "A SchedulerThreadEvent instance is an auto-reset boolean condition variable other threads can wait on.";
constexpr char const kTimer64Description[] =
    "A ClockTimerThread64 is a drop-in replacement for ClockTimer64. The main difference to the ClockTimer component "
    "is that the ClockTimerThread runs the signal() callback from a proper scheduler thread. This mean that the "
    "signal() function may directly or indirectly invoke wait() functions to wait for time or events. This is not "
    "allowed for the ClockTimer component which does not use a thread. Components which issue bus transactions from "
    "within the timer signal() callback must use ClockTimerThread(64) rather than ClockTimer(64).";
constexpr char const kTimerDescription[] =
    "A ClockTimerThread(64) is a drop-in replacement for a ClockTimer(64) component. The main difference to the "
    "ClockTimer component is that the ClockTimerThread runs the signal() callback from a proper scheduler thread. This "
    "mean that the signal() function may directly or indirectly invoke wait() functions to wait for time or events. "
    "This is not allowed for the ClockTimer component which does not use a thread. Components which issue bus "
    "transactions from within the timer signal() callback must use ClockTimerThread(64) rather than ClockTimer(64).";

struct Entry
{
    std::string path;
    std::string name;
    std::string version;
    std::string description;
    std::string category;
    std::uint32_t parameters;

    bool operator==(Entry const& other) const
    {
        return path == other.path && name == other.name && version == other.version &&
               description == other.description && category == other.category && parameters == other.parameters;
    }
};

void PrintTo(Entry const& e, std::ostream* out)
{
    *out << "{" << e.path << ", " << e.name << ", " << e.version << ", " << e.description << ", " << e.category << ", "
         << e.parameters << "}";
}

struct FactoryCase
{
    char const* label;
    std::function<zg::ComponentFactory*()> make;
    std::vector<Entry> expected;
};

void PrintTo(FactoryCase const& c, std::ostream* out)
{
    *out << c.label;
}

Entry const kThread{"", "SchedulerThread", "11.23.25", kThreadDescription, "Scheduler", 0};
Entry const kEvent{"", "SchedulerThreadEvent", "11.23.25", kEventDescription, "Scheduler", 0};
Entry const kTimer64{"", "ClockTimerThread64", "11.23.25", kTimer64Description, "Clocking", 0};
Entry const kTimer{"", "ClockTimerThread", "11.23.25", kTimerDescription, "Clocking", 0};

Entry under(std::string const& path, Entry entry)
{
    entry.path = path;
    return entry;
}

class ThreadComponentFactories : public testing::TestWithParam<FactoryCase>
{};

// The clock timer of ClockTimerThread64 is hand-written and describes no
// entry; the thread components appear under their names.
TEST_P(ThreadComponentFactories, PublishTheirEntryThenTheirChildren)
{
    FactoryCase const& c = GetParam();
    zg::ComponentFactory* factory = c.make();
    std::vector<Entry> entries;
    for (std::uint32_t i = 0; i < factory->getNumberOfTargetInfos(); ++i) {
        zg::TargetInfoEntry const* entry = factory->getTargetInfo(i);
        vexal::VOKATargetInfo_t const& info = *entry->targetInfo;
        entries.push_back({entry->instancePath, info.targetName, info.version, info.description, info.componentType,
                           entry->parameterCount});
        EXPECT_EQ(info.numberOfParameters, 0u);
    }
    factory->dereference();
    EXPECT_EQ(entries, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadComponentFactories,
    testing::Values(FactoryCase{"SchedulerThread",
                                [] { return new Meridan_NMS::SchedulerThread_ComponentFactoryClass; },
                                {kThread}},
                    FactoryCase{"SchedulerThreadEvent",
                                [] { return new Meridan_NMS::SchedulerThreadEvent_ComponentFactoryClass; },
                                {kEvent}},
                    FactoryCase{"ClockTimerThread64",
                                [] { return new Meridan_NMS::ClockTimerThread64_ComponentFactoryClass; },
                                {kTimer64, under("thread", kThread), under("thread_event", kEvent)}},
                    FactoryCase{"ClockTimerThread",
                                [] { return new Meridan_NMS::ClockTimerThread_ComponentFactoryClass; },
                                {kTimer, under("timer", kTimer64), under("timer.thread", kThread),
                                 under("timer.thread_event", kEvent)}}),
    [](testing::TestParamInfo<FactoryCase> const& info) { return std::string(info.param.label); });

TEST(SchedulerThreadRunnableTest, AnswersOnlyItsStackSize)
{
    Meridan_NMS::Component__SchedulerThread owner("top:thread", nullptr, zg::Params());
    Meridan_NMS::Component__SchedulerThread::Runnable runnable(owner, 3, nullptr, 65536);
    struct PropertyCase
    {
        std::uint32_t property;
        bool supported;
        std::uint64_t value;
    };
    PropertyCase const cases[] = {
        {zg::v1_scheduler::TP_STACK_SIZE, true, 65536},
        {zg::v1_scheduler::TP_LOCAL_TIME, false, 0},
        {zg::v1_scheduler::TP_BREAK_QUANTUM, false, 0},
    };
    for (PropertyCase const& c : cases) {
        SCOPED_TRACE(c.property);
        std::uint64_t value = 0xDEAD;
        EXPECT_EQ(runnable.getThreadProperty(c.property, value), c.supported);
        EXPECT_EQ(value, c.value);
        EXPECT_FALSE(runnable.setThreadProperty(c.property, 1));
    }
    EXPECT_FALSE(runnable.stopRequest());
    EXPECT_STREQ(runnable.getName(), "thread");
}

// Without a scheduler the lookup has said why; the component then starts no
// thread and its waits return at once instead of failing later.
TEST(SchedulerThreadWithoutSchedulerTest, InitReportsTheLookupAndStartsNothing)
{
    Meridan_NMS::Component__SchedulerThread thread("top:thread", nullptr, zg::Params());
    Meridan_NMS::SchedulerThreadControl_63 user;
    int calls = 0;
    user.threadProc.bind(
        &calls, +[](void* count, unsigned int, void*) { ++*static_cast<int*>(count); });
    zg::Port::connectToWithResult(&user, thread.getPort("control"));
    zg::ZGControlProtocol parent;
    zg::Port::connectToWithResult(&parent, thread.getPort("$control"));

    testing::internal::CaptureStdout();
    parent.init();
    user.setupThread(1, nullptr, nullptr);
    user.waitTicks(10);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Fatal internal error: behavior init(instance=thread): simulation context may not be NULL!\n");
    EXPECT_EQ(calls, 0);
    parent.terminate();
}

}  // namespace test_thread_components
