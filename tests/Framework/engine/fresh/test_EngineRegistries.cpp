#include "Framework/components/runtime/CATaviInterface.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"

#include "tests/Framework/engine/EngineTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine_test::controller;
using engine_test::startEngine;

class NameCollector : public zg::ComponentRegistry::ComponentListVisitor
{
public:
    void visit(char const* name, vexal::Plexon*) override { names.push_back(name); }
    std::vector<std::string> names;
};

template <class Interface>
Interface* find(vexal::Plexon* from, char const* name, uint32_t revision = 0)
{
    return static_cast<Interface*>(from->ObtainInterface(name, revision, nullptr));
}

TEST(EngineRegistries, ConstructionRegistersTheEngineAndItsServices)
{
    qor::SimulationEngine* engine = startEngine();
    zg::SimpleComponentRegistry& components = engine->context().componentRegistry();
    NameCollector collector;
    components.visitComponents(&collector);
    EXPECT_EQ((std::vector<std::string>{"ruvoRegistry", "scheduler", "vokaSimulation"}), collector.names);

    vexal::Plexon* global = engine->context().getGlobalInterface();
    EXPECT_EQ(&components, find<zg::ComponentRegistry>(global, "zg.ComponentRegistry"));
    EXPECT_EQ(static_cast<zg::CATaviInterface*>(engine), find<zg::CATaviInterface>(global, "zg.CATaviInterface"));
    EXPECT_EQ(&controller().scheduler,
              find<vexal::Plexon>(components.findComponent("scheduler"), "zg.SchedulerInterfaceForComponents", 1));

    // Every part of the engine answers from one registry.
    vexal::Plexon* simulation = components.findComponent("vokaSimulation");
    auto* broker = find<vexal::VOKABroker>(simulation, "vexal.VOKABroker2");
    auto* simulationPart = find<vexal::VOKASimulation>(simulation, "vexal.VOKASimulation2");
    EXPECT_EQ(static_cast<vexal::VOKABroker*>(engine), broker);
    EXPECT_EQ(static_cast<vexal::VOKASimulation*>(engine), simulationPart);
    EXPECT_EQ(broker, find<vexal::VOKABroker>(simulationPart, "vexal.VOKABroker2"));
    EXPECT_EQ(simulationPart, find<vexal::VOKASimulation>(broker, "vexal.VOKASimulation2"));
    EXPECT_NE(nullptr, engine->getTaviConnectionInterface());
    // The execution-control ports are published on the engine.
    EXPECT_NE(nullptr, engine->findPort("vokaExec"));
    EXPECT_NE(nullptr, engine->findPort("simExec"));
}

TEST(EngineRegistries, SecondCreateKeepsTheFirstEngine)
{
    qor::SimulationEngine* engine = startEngine();
    engine_test::FakeController other;
    qor::SimulationEngine::create("Other", &other);
    EXPECT_EQ(engine, qor::SimulationEngine::getSimulationEngine());
    EXPECT_EQ("Meridan", engine->getName());
    EXPECT_EQ(&controller(), engine->controller());
    EXPECT_TRUE(other.callbacks.empty());
}

TEST(EngineRegistries, WithoutSchedulerTheEngineStaysBare)
{
    controller().withScheduler = false;
    qor::SimulationEngine* engine = startEngine();
    EXPECT_EQ((std::vector<std::string>{"Meridan: null pointer returned"}),
              controller().reports.texts("error", "get scheduler failed"));
    NameCollector collector;
    engine->context().componentRegistry().visitComponents(&collector);
    EXPECT_TRUE(collector.names.empty());
    EXPECT_EQ(nullptr, engine->findPort("vokaExec"));
    EXPECT_TRUE(controller().callbacks.empty());
    EXPECT_EQ(nullptr, engine->taviSimulation());
}

TEST(EngineRegistries, SimulationInfosDescribeTheOneSimulation)
{
    qor::SimulationEngine* engine = startEngine();
    vexal::VOKASimulationInfo_t info[2];
    uint32_t count = 7;
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, engine->GetSimulationInfos(0, 0, info, &count));
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, engine->GetSimulationInfos(0, 1, nullptr, &count));
    EXPECT_EQ(vexal::VOKA_STATUS_OK, engine->GetSimulationInfos(1, 1, info, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(vexal::VOKA_STATUS_OK, engine->GetSimulationInfos(0, 2, info, &count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(0u, info[0].id);
    EXPECT_STREQ("Meridan", info[0].name);
    EXPECT_STREQ("Meridan", info[0].description);

    vexal::VOKASimulationFactory* factory = nullptr;
    EXPECT_EQ(vexal::VOKA_STATUS_CmdNotSupported, engine->GetSimulationFactories(0, 1, &factory, &count));
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, engine->GetSimulationFactories(0, 1, nullptr, &count));
    EXPECT_EQ(nullptr, factory);
}

TEST(EngineRegistries, SelectionCountsUntilTheBrokerIsReleased)
{
    qor::SimulationEngine* engine = startEngine();
    engine_test::RecordingSimulationCallback callback;
    EXPECT_EQ(nullptr, engine->SelectSimulation(1, nullptr, &callback, nullptr));
    EXPECT_EQ(0, engine->selectCount());
    EXPECT_EQ(static_cast<vexal::VOKASimulation*>(engine), engine->SelectSimulation(0, nullptr, &callback, nullptr));
    engine->SelectSimulation(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(2, engine->selectCount());

    // The callback was registered once, by the first selection of id 0.
    engine->simExecPort().simMessage("hello");
    EXPECT_EQ(1u, callback.messages.size());

    static_cast<vexal::VOKABroker*>(engine)->Release();
    EXPECT_EQ(0, engine->selectCount());
    engine->simExecPort().simMessage("again");
    EXPECT_EQ(1u, callback.messages.size());
    engine->SelectSimulation(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(1, engine->selectCount());
}

}  // namespace
