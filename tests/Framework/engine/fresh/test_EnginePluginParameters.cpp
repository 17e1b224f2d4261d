// Plug-in parameters as the engine offers them (defaults by declared range,
// hidden ones kept at their default), and the instances it drops at once.

#include "Framework/engine/GlobalSystemAttributes.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/trace/plugins/BuiltinPluginTable.h"
#include "Framework/trace/plugins/PluginInterfaces.h"

#include "tests/Framework/engine/EngineTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using engine_test::ScopedEnv;
using engine_test::startEngine;
using engine_test::warnings;

struct Instance : RUVO::v1::PluginInstance
{
    explicit Instance(std::string name) : name(std::move(name)) {}
    vexal::Plexon* ObtainInterface(char const* asked, uint32_t minRevision, uint32_t* actual) override
    {
        if (std::strcmp(asked, "PluginInstance0") != 0 || minRevision > 1)
            return nullptr;
        if (actual != nullptr)
            *actual = 1;
        return this;
    }
    vexal::VOKAReturn_t RegisterSimulation(vexal::Plexon*) override { return vexal::VOKA_STATUS_OK; }
    void Release() override { ++releases; }
    char const* GetName() override { return name.c_str(); }
    vexal::VOKAReturn_t RegisterSimulationForPhase(vexal::Plexon*, uint32_t) override { return vexal::VOKA_STATUS_OK; }
    bool SupportsRegistrationPhase(uint32_t) override { return true; }
    vexal::VOKAReturn_t SetRegistrationPhases(std::set<uint32_t> const&) override { return vexal::VOKA_STATUS_OK; }

    std::string name;
    int releases = 0;
};

/// A built-in plug-in of the given type declaring the given parameters; it
/// records the values each instance is made with as "id=value".
struct Factory : RUVO::v1::PluginFactory
{
    Factory(char const* type, std::vector<vexal::VOKAParameterInfo_t> parameters)
        : type(type), parameters(std::move(parameters))
    {
    }
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actual) override
    {
        if (std::strcmp(name, "PluginFactory0") != 0 || minRevision > 1)
            return nullptr;
        if (actual != nullptr)
            *actual = 1;
        return this;
    }
    uint32_t GetNumberOfParameters() override { return static_cast<uint32_t>(parameters.size()); }
    vexal::VOKAReturn_t GetParameterInfos(vexal::VOKAParameterInfo_t* infos) override
    {
        for (std::size_t i = 0; i < parameters.size(); ++i)
            infos[i] = parameters[i];
        return vexal::VOKA_STATUS_OK;
    }
    vexal::Plexon* Instantiate(char const* name, uint32_t count, vexal::VOKAParameterValue_t const* values) override
    {
        for (uint32_t i = 0; i < count; ++i)
            given.push_back(std::to_string(values[i].parameterID) + "=" + std::to_string(values[i].intValue));
        made.push_back(std::make_unique<Instance>(name));
        return made.back().get();
    }
    void Release() override {}
    char const* GetType() override { return type; }

    char const* type;
    std::vector<vexal::VOKAParameterInfo_t> parameters;
    std::vector<std::string> given;
    std::vector<std::unique_ptr<Instance>> made;
};

Factory ranges("RANGES", {
                             {1, "wide", vexal::VOKA_PARAM_INT, "unsigned range", 0, 0, -1, -1, ""},
                             {2, "small", vexal::VOKA_PARAM_INT, "signed range", 0, -5, 5, -1, ""},
                             {3, "flag", vexal::VOKA_PARAM_BOOL, "a flag", 0, 0, 1, 1, ""},
                             {4, "secret", vexal::VOKA_PARAM_INT, "hidden", 0, 0, 100, 42, ""},
                         });
Factory remote("REMOTE_CONNECTION", {});
Factory prefetch("InstPrefetch", {});

class HideSecrets : public GlobalSystemAttributes
{
public:
    void configure() override { hideParameters("*.secret"); }
};

TEST(EnginePluginParameters, DefaultsByRangeHiddenKeptDroppedReleased)
{
    zg::BuiltinPluginTable& builtins = zg::BuiltinPluginTable::process();
    builtins.set("EngineRanges", [] { return static_cast<vexal::Plexon*>(&ranges); });
    builtins.set("VOKAIPCRemoteConnection", [] { return static_cast<vexal::Plexon*>(&remote); });
    builtins.set("InstPrefetch", [] { return static_cast<vexal::Plexon*>(&prefetch); });
    // The start-up adds the InstPrefetch entry itself.
    ScopedEnv plugins("VLM_PLUGINS", "P=<<internal><EngineRanges>>");
    HideSecrets attributes;
    attributes.configure();
    qor::SimulationEngine* engine = startEngine();

    std::vector<std::string> offered;
    for (vexal::VOKAParameterInfo_t const& info : engine->getParameterInfos())
        offered.emplace_back(info.name);
    EXPECT_EQ((std::vector<std::string>{"RANGES.P.flag", "RANGES.P.small", "RANGES.P.wide"}), offered);
    EXPECT_FALSE(engine->setParameter("RANGES.P.secret", "7"));

    // Without a subsystem and without the remote server.
    engine->connect(nullptr);
    // Each default text reads back as its own value: none is refused.
    EXPECT_EQ((std::vector<std::string>{"'RANGES.P.secret': parameter not found"}), warnings("parameter error"));
    EXPECT_EQ((std::vector<std::string>{"1=-1", "2=-1", "3=1", "4=42"}), ranges.given);
    ASSERT_EQ(1u, ranges.made.size());
    EXPECT_EQ(0, ranges.made[0]->releases);
    ASSERT_EQ(1u, remote.made.size());
    EXPECT_EQ("REMOTE_CONNECTION.VOKAServer", remote.made[0]->name);
    EXPECT_EQ(1, remote.made[0]->releases);
    ASSERT_EQ(1u, prefetch.made.size());
    EXPECT_EQ("InstPrefetch.InstPrefetch", prefetch.made[0]->name);
    EXPECT_EQ(1, prefetch.made[0]->releases);
}

}  // namespace
