#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventSourceBase.h"
#include "Framework/trace/sources/InterfaceTable.h"

#include "tests/support/FakeVOKA.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace component_trace_test {

using zg::ComponentTrace;
using zg::EventSourceBase;

std::string names(ComponentTrace& trace)
{
    std::string result;
    for (uint32_t i = 0; i < trace.GetNumOfTraceSources(); ++i)
        result += std::string(trace.GetTraceSourceByIndex(i)->GetName()) + " ";
    return result;
}

TEST(ComponentTrace, ListsSourcesByName)
{
    ComponentTrace trace;
    EventSourceBase zeta("ZETA", "");
    EventSourceBase alpha("ALPHA", "");
    EventSourceBase mid("MID", "");
    zeta.setProtocolHidden(true);
    trace.addTraceSource(&zeta);
    trace.addTraceSource(&alpha);
    trace.addTraceSource(&mid);
    EXPECT_FALSE(zeta.isProtocolHidden());
    EXPECT_EQ(&trace, mid.getComponentTrace());
    EXPECT_EQ("ALPHA MID ZETA ", names(trace));
    EXPECT_EQ(1, mid.GetId());
    EXPECT_EQ(&mid, trace.GetTraceSource("MID"));
    EXPECT_EQ(nullptr, trace.GetTraceSource("mid"));
    EXPECT_EQ(nullptr, trace.GetTraceSource("MI"));
    EXPECT_EQ(nullptr, trace.GetTraceSource(nullptr));
    EXPECT_EQ(nullptr, trace.GetTraceSourceByIndex(3));
    EXPECT_EQ(nullptr, trace.GetParentComponentTrace());

    EventSourceBase beta("BETA", "");
    trace.addTraceSource(&beta);
    EXPECT_EQ(2, mid.GetId());
    EXPECT_EQ("ALPHA BETA MID ZETA ", names(trace));
}

class DyingSource final : public EventSourceBase
{
public:
    DyingSource(char const* name, int& deaths) : EventSourceBase(name, ""), deaths_(deaths) {}
    ~DyingSource() override { ++deaths_; }

private:
    int& deaths_;
};

TEST(ComponentTrace, SourcesAndTracesMayDieInEitherOrder)
{
    int deaths = 0;
    auto listed = std::make_unique<EventSourceBase>("LISTED", "");
    EventSourceBase outliving("OUTLIVING", "");
    {
        ComponentTrace trace;
        trace.addOwnedTraceSource(new DyingSource("OWNED", deaths));
        trace.addTraceSource(listed.get());
        trace.addTraceSource(&outliving);
        EXPECT_EQ("LISTED OUTLIVING OWNED ", names(trace));
        listed.reset();
        EXPECT_EQ("OUTLIVING OWNED ", names(trace));
        EXPECT_EQ(0, deaths);
    }
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(nullptr, outliving.getComponentTrace());
    EXPECT_EQ(-1, outliving.GetId());
}

class FeatureVOKA final : public FakeVOKA
{
public:
    R VOKAXfaceGetFeatures(vexal::VOKATargetFeatures_t* features) override
    {
        ++asked;
        std::strcpy(features->targetName, "CoreType");
        std::strcpy(features->targetVersion, "1.2");
        return asked < 2 ? vexal::VOKA_STATUS_GeneralError : vexal::VOKA_STATUS_OK;
    }
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t* actual) override
    {
        lastName = name;
        if (actual != nullptr)
            *actual = 7;
        return this;
    }
    int asked = 0;
    std::string lastName;
};

TEST(ComponentTrace, TypeAndVersionComeFromTheViewOnceItAnswers)
{
    ComponentTrace trace;
    EXPECT_STREQ("", trace.GetComponentType());
    FeatureVOKA view;
    std::string const instance = "cpu0";
    trace.setDebugInterface(&view, &instance);
    EXPECT_EQ(&instance, trace.debugInstanceName());
    EXPECT_STREQ("", trace.GetComponentType());  // the first request fails
    EXPECT_STREQ("CoreType", trace.GetComponentType());
    EXPECT_STREQ("1.2", trace.GetComponentVersion());
    EXPECT_EQ(2, view.asked);
}

TEST(ComponentTrace, AnswersItsInterfaceAndPassesTheRestToTheView)
{
    ComponentTrace trace;
    uint32_t revision = 99;
    EXPECT_EQ(nullptr, trace.ObtainInterface("vexal.VOKA2", 0, &revision));
    FeatureVOKA view;
    trace.setDebugInterface(&view, nullptr);
    struct Case
    {
        char const* name;
        uint32_t revision;
        bool self;
        uint32_t reported;
    };
    Case const cases[] = {
        {"ComponentTraceInterface1", 0, true, 2},
        {"ComponentTraceInterface1", 2, true, 2},
        {"ComponentTraceInterface1", 3, false, 7},
        {"vexal.VOKA2", 0, false, 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.revision));
        view.lastName.clear();
        vexal::Plexon* const answer = trace.ObtainInterface(c.name, c.revision, &revision);
        EXPECT_EQ(c.self ? static_cast<vexal::Plexon*>(&trace) : &view, answer);
        EXPECT_EQ(c.reported, revision);
        EXPECT_EQ(c.self ? "" : c.name, view.lastName);
    }
}

TEST(ComponentTrace, ShowHiddenSettingReadsAnInteger)
{
    struct Case
    {
        char const* value;
        bool expected;
    };
    Case const cases[] = {{nullptr, false}, {"0", false}, {"0x0", false}, {"1", true}, {"0x10", true}, {"", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        if (c.value != nullptr)
            setenv("TOVARO_SHOW_HIDDEN_TRACE_SOURCES", c.value, 1);
        else
            unsetenv("TOVARO_SHOW_HIDDEN_TRACE_SOURCES");
        EXPECT_EQ(c.expected, ComponentTrace::readShowHiddenSetting());
    }
    unsetenv("TOVARO_SHOW_HIDDEN_TRACE_SOURCES");
}

TEST(InterfaceTable, AnswersTheFirstRowWithNameAndRevision)
{
    FakeVOKA one;
    FakeVOKA two;
    zg::InterfaceRow const rows[] = {
        {"A", 1, 1, &one},
        {"A", 3, 5, &two},
        {"B", 0, 0, &one},
    };
    struct Case
    {
        char const* name;
        uint32_t revision;
        vexal::Plexon* answer;
        uint32_t reported;
    };
    Case const cases[] = {
        {"A", 0, &one, 1}, {"A", 2, &two, 5},     {"A", 4, nullptr, 42},
        {"B", 0, &one, 0}, {"b", 0, nullptr, 42}, {nullptr, 0, nullptr, 42},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.name != nullptr ? c.name : "(null)") + " " + std::to_string(c.revision));
        uint32_t reported = 42;
        EXPECT_EQ(c.answer, zg::answerInterface(c.name, c.revision, &reported, rows));
        EXPECT_EQ(c.reported, reported);
    }
    EXPECT_EQ(&one, zg::answerInterface("B", 0, nullptr, rows));
}

}  // namespace component_trace_test
