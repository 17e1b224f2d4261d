#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_ZGTraceManager_cpp {

class CountingSource : public RUVO::v1::TraceSource
{
public:
    int32_t GetId() override { return -1; }
    char const* GetName() override { return "S"; }
    char const* GetDescription() override { return ""; }
    uint32_t GetNumFields() override { return 0; }
    RUVO::v1::EventFieldType* GetField(char const*) override { return nullptr; }
    RUVO::v1::EventFieldType* GetFieldByIndex(uint32_t) override { return nullptr; }
    RUVO::v1::EventClass* CreateEventClass(uint32_t) override { return nullptr; }
    vexal::VOKAReturn_t AddEnableHolder(uint32_t*) override { return vexal::VOKA_STATUS_OK; }
    vexal::VOKAReturn_t AddSecondaryEnableHolder(uint64_t*) override { return vexal::VOKA_STATUS_OK; }
    vexal::VOKAReturn_t RemoveEnableHolder(uint32_t*) override { return vexal::VOKA_STATUS_OK; }
    vexal::VOKAReturn_t RemoveSecondaryEnableHolder(uint64_t*) override { return vexal::VOKA_STATUS_OK; }
    void UnregisterAll() override { ++unregisterAllCalls; }

    int unregisterAllCalls = 0;
};

class FakeComponentTrace : public RUVO::v1::ComponentTraceInterface
{
public:
    explicit FakeComponentTrace(int sourceCount) : sources(static_cast<std::size_t>(sourceCount)) {}

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actual) override
    {
        if (std::strcmp(name, "ComponentTraceInterface1") != 0 || minRevision > 2)
            return nullptr;
        if (actual != nullptr)
            *actual = 2;
        return this;
    }
    uint32_t GetNumOfTraceSources() override { return static_cast<uint32_t>(sources.size()); }
    RUVO::v1::TraceSource* GetTraceSource(char const*) override { return nullptr; }
    RUVO::v1::TraceSource* GetTraceSourceByIndex(uint32_t index) override { return &sources.at(index); }
    RUVO::v1::ComponentTraceInterface* GetParentComponentTrace() override { return nullptr; }
    char const* GetComponentType() override { return ""; }
    char const* GetComponentVersion() override { return ""; }

    std::vector<CountingSource> sources;
};

// A nested system: lists traces of its own under inner paths.
class FakeSystemTrace : public RUVO::v1::SystemTraceInterface
{
public:
    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    uint32_t GetNumOfTraceComponents() override { return static_cast<uint32_t>(entries.size()); }
    char const* GetComponentTracePath(uint32_t index) override { return entries.at(index).first; }
    RUVO::v1::ComponentTraceInterface* GetComponentTraceByPath(char const*) override { return nullptr; }
    RUVO::v1::ComponentTraceInterface* GetComponentTrace(uint32_t index) override { return entries.at(index).second; }

    std::vector<std::pair<char const*, RUVO::v1::ComponentTraceInterface*>> entries;
};

// A component answers through its registry, as the debug views do.
class FakeComponent : public vexal::Plexon
{
public:
    explicit FakeComponent(char const* name, bool offersRegistry = true) : registry(name, offersRegistry) {}

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actual) override
    {
        return registry.ObtainInterface(name, minRevision, actual);
    }

    vexal::PlexonRegistry registry;
};

TEST(ZGTraceManager, ListsTracesByPathAndRegistersWithTopLevelComponents)
{
    FakeComponentTrace topTrace(1), cpuTrace(2), outerTrace(0), innerTrace(0);
    FakeComponent top("top"), cpu("top.cpu"), plain("top.plain"), sys("sys", false), other("other", false);
    FakeComponent alpha("alpha");
    top.registry.RegisterInterface("ComponentTraceInterface1", 2, &topTrace);
    cpu.registry.RegisterInterface("ComponentTraceInterface1", 2, &cpuTrace);
    FakeSystemTrace nested;
    nested.entries = {{"inner", &innerTrace}, {"", &outerTrace}};
    sys.registry.RegisterInterface("SystemTraceInterface1", 0, &nested);
    FakeComponentTrace modelTrace(0);
    plain.registry.RegisterInterface("ModelModelTraceInterface", 0, &modelTrace);

    auto manager = std::make_unique<ZGTraceManager>(std::map<std::string, vexal::Plexon*>{
        {"top", &top}, {"top.cpu", &cpu}, {"top.plain", &plain}, {"sys", &sys}, {"other", &other}, {"alpha", &alpha}});

    std::vector<std::string> paths;
    for (uint32_t i = 0; i < manager->GetNumOfTraceComponents(); ++i)
        paths.emplace_back(manager->GetComponentTracePath(i));
    EXPECT_EQ(paths, (std::vector<std::string>{"sys", "sys.inner", "top", "top.cpu"}));
    EXPECT_EQ(manager->GetComponentTrace(1), &innerTrace);
    EXPECT_EQ(manager->GetComponentTrace(3), &cpuTrace);
    EXPECT_EQ(manager->GetComponentTraceByPath("top.cpu"), &cpuTrace);
    EXPECT_EQ(manager->GetComponentTraceByPath("sys"), &outerTrace);
    EXPECT_EQ(manager->GetComponentTraceByPath("TOP"), nullptr);
    EXPECT_EQ(manager->GetComponentTraceByPath(nullptr), nullptr);
    EXPECT_EQ(manager->GetComponentTracePath(4), nullptr);
    EXPECT_EQ(manager->GetComponentTrace(4), nullptr);

    // Top-level components that offer a registry only: alpha and top (sys and
    // other offer none), never top.cpu.
    for (FakeComponent* component : {&alpha, &top}) {
        EXPECT_EQ(component->registry.ObtainInterface("SystemTraceInterface1", 0, nullptr), manager.get());
        EXPECT_EQ(component->registry.ObtainInterface("ModelModelTraceInterface", 0, nullptr), &modelTrace);
    }
    EXPECT_EQ(cpu.registry.ObtainInterface("SystemTraceInterface1", 0, nullptr), nullptr);

    // The first of them in path order answers for the manager from now on.
    FakeComponentTrace marker(0);
    alpha.registry.RegisterInterface("Marker", 0, &marker);
    EXPECT_EQ(manager->ObtainInterface("Marker", 0, nullptr), &marker);
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager->ObtainInterface("SystemTraceInterface1", 1, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Newer revision '1' of interface 'SystemTraceInterface1' requested than available (0).\n"
              "       You need a newer release of the tool to work with this plugin.\n");

    manager.reset();
    for (FakeComponent* component : {&alpha, &top})
        EXPECT_EQ(component->registry.ObtainInterface("SystemTraceInterface1", 0, nullptr), nullptr);
    EXPECT_EQ(topTrace.sources[0].unregisterAllCalls, 1);
    EXPECT_EQ(cpuTrace.sources[0].unregisterAllCalls, 1);
    EXPECT_EQ(cpuTrace.sources[1].unregisterAllCalls, 1);
}

TEST(ZGTraceManager, AnswersItselfWithoutARegistry)
{
    FakeComponentTrace trace(0);
    FakeComponent cpu("top.cpu");
    cpu.registry.RegisterInterface("ComponentTraceInterface1", 2, &trace);
    ZGTraceManager manager({{"top.cpu", &cpu}});

    uint32_t revision = 7;
    EXPECT_EQ(manager.ObtainInterface("SystemTraceInterface1", 0, &revision), &manager);
    EXPECT_EQ(revision, 0u);
    EXPECT_EQ(manager.ObtainInterface("vexal.Plexon", 0, nullptr), &manager);
    EXPECT_EQ(manager.ObtainInterface("ComponentTraceInterface1", 0, nullptr), nullptr);

    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.ObtainInterface("SystemTraceInterface1", 3, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Newer revision '3' of interface 'SystemTraceInterface1' requested than available (0).\n"
              "You need a newer release of the tool to work with this trace plugin.\n");
}

}  // namespace test_ZGTraceManager_cpp
