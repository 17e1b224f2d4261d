// The debug view that carries the trace sources of a hand-written component.

#include "Framework/components/VOKATraceStub.h"
#include "Framework/trace/sources/EventSource.h"
#include "Framework/zg/objects/Component.h"

#include "tests/support/FakeEngine.h"
#include "tests/support/TestSimulationContext.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace test_voka_trace_stub_detail {

using VOKAMap = zg::ComponentBase::VOKAMap;

// A context whose simulation engine is a component with execution ports.
class EngineContext : public zg_test::TestSimulationContext
{
public:
    zg::ComponentBase* getExecutionComponent() override { return &engine; }
    FakeEngine engine;
};

// A hand-written component as the bus mapper is built: a stub only when it
// has a creation context, one trace source on it.
class Mapper : public zg::Component
{
public:
    Mapper(std::string const& path, zg::SimulationContext* context, char const* className = "WendraMapper")
        : Component(path, context)
    {
        if (context != nullptr) {
            stub = std::make_unique<tq::VOKATraceStub>(context, className, getHierarchicalName(), this);
            stub->getComponentTrace().addTraceSource(&deadlock);
        }
    }
    ~Mapper() override { stub.reset(); }

    VOKAMap collect()
    {
        VOKAMap map;
        collectVOKAInterfaces(map, "top.");
        return map;
    }

    zg::EventSource<bool, bool, bool> deadlock{"potential bus deadlock", ""};
    std::unique_ptr<tq::VOKATraceStub> stub;
};

TEST(VOKATraceStub, TheOwnerListsItsStubWithTheTraceSources)
{
    EngineContext context;
    Mapper mapper("top:mapper", &context);
    VOKAMap const map = mapper.collect();
    ASSERT_EQ(1u, map.size());
    ASSERT_EQ("top.mapper", map.begin()->first);
    vexal::Plexon* const listed = map.begin()->second;
    EXPECT_EQ(static_cast<vexal::VOKA*>(mapper.stub.get()), listed);

    // What a trace plug-in does with a listed view.
    uint32_t revision = 0;
    auto* const trace = static_cast<RUVO::v1::ComponentTraceInterface*>(
        listed->ObtainInterface("ComponentTraceInterface1", 2, &revision));
    ASSERT_NE(nullptr, trace);
    EXPECT_EQ(&mapper.deadlock, trace->GetTraceSource("potential bus deadlock"));
    EXPECT_STREQ("WendraMapper", trace->GetComponentType());
    EXPECT_STREQ("11.23.25", trace->GetComponentVersion());

    // Connected to the context's engine.
    uint32_t mode = 7;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, mapper.stub->VOKAExecGetMode(&mode));
    EXPECT_EQ(0u, mode);

    mapper.stub.reset();
    EXPECT_TRUE(mapper.collect().empty());
}

TEST(VOKATraceStub, WithoutContextNothingIsListed)
{
    Mapper mapper("top:mapper", nullptr);
    EXPECT_EQ(nullptr, mapper.stub);
    EXPECT_TRUE(mapper.collect().empty());
    EXPECT_EQ(nullptr, mapper.deadlock.getComponentTrace());
}

TEST(VOKATraceStub, ALongClassNameIsCut)
{
    zg_test::TestSimulationContext context;
    std::string const longName(1100, 'c');
    Mapper mapper("top:mapper", &context, longName.c_str());
    vexal::VOKATargetFeatures_t features;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, mapper.stub->VOKAXfaceGetFeatures(&features));
    EXPECT_EQ(std::string(1023, 'c'), features.targetName);
    // No engine in this context: execution requests are not supported.
    uint32_t mode = 0;
    EXPECT_EQ(vexal::VOKA_STATUS_CmdNotSupported, mapper.stub->VOKAExecGetMode(&mode));
}

TEST(VOKATraceStub, AnInterfaceListedBeforeTheStubStays)
{
    zg_test::TestSimulationContext context;
    Mapper mapper("top:mapper", nullptr);
    zg::VOKABase earlier("top.mapper", nullptr);
    mapper.registerVOKAInterface("", &earlier);
    {
        tq::VOKATraceStub stub(&context, "WendraMapper", "top.mapper", &mapper);
        EXPECT_EQ(static_cast<vexal::VOKA*>(&earlier), mapper.collect().at("top.mapper"));
    }
    EXPECT_EQ(static_cast<vexal::VOKA*>(&earlier), mapper.collect().at("top.mapper"));
}

}  // namespace test_voka_trace_stub_detail
