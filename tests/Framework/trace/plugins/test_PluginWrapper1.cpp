#include "Framework/trace/plugins/PluginWrapper1.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace test_plugin_wrapper1 {

// A revision-0 instance that logs what reaches it.
class OldInstance : public RUVO::v0::PluginInstance
{
public:
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t* actualRevision) override
    {
        log += std::string("obtain ") + name + ";";
        if (std::strcmp(name, "ParameterInterface0") != 0)
            return nullptr;
        if (actualRevision != nullptr)
            *actualRevision = 0;
        return &parameters;
    }
    vexal::VOKAReturn_t RegisterSimulation(vexal::Plexon* registry) override
    {
        log += registry == this ? "register self;" : "register;";
        return vexal::VOKA_STATUS_TargetBusy;
    }
    void Release() override { log += "release;"; }
    char const* GetName() override { return "old"; }

    struct Parameters : vexal::Plexon
    {
        vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    } parameters;
    std::string log;
};

TEST(PluginWrapper1, PresentsARevisionZeroInstanceAsRevisionOne)
{
    OldInstance old;
    {
        RUVO::v1::PluginWrapper1 wrapper(&old);
        uint32_t revision = 7;
        EXPECT_EQ(&wrapper, wrapper.ObtainInterface("PluginInstance0", 0, &revision));
        EXPECT_EQ(1u, revision);
        revision = 7;
        EXPECT_EQ(&wrapper, wrapper.ObtainInterface("PluginInstance0", 1, &revision));
        EXPECT_EQ(1u, revision);
        EXPECT_EQ(nullptr, wrapper.ObtainInterface("PluginInstance0", 2, &revision));
        EXPECT_EQ(&old.parameters, wrapper.ObtainInterface("ParameterInterface0", 0, nullptr));
        EXPECT_EQ(nullptr, wrapper.ObtainInterface("Other", 0, nullptr));

        EXPECT_EQ(vexal::VOKA_STATUS_TargetBusy, wrapper.RegisterSimulation(&old));
        EXPECT_STREQ("old", wrapper.GetName());
        EXPECT_EQ(vexal::VOKA_STATUS_OK, wrapper.RegisterSimulationForPhase(&old, 0));
        EXPECT_EQ(vexal::VOKA_STATUS_OK, wrapper.SetRegistrationPhases({0, 1, 8}));
        EXPECT_TRUE(wrapper.SupportsRegistrationPhase(0));
        EXPECT_FALSE(wrapper.SupportsRegistrationPhase(1));
        EXPECT_FALSE(wrapper.SupportsRegistrationPhase(8));
        EXPECT_EQ("obtain ParameterInterface0;obtain Other;register self;", old.log);
    }
    // Destroying the wrapper leaves the instance alone; Release reaches it.
    EXPECT_EQ("obtain ParameterInterface0;obtain Other;register self;", old.log);
    RUVO::v1::PluginWrapper1(&old).Release();
    EXPECT_EQ("obtain ParameterInterface0;obtain Other;register self;release;", old.log);
}

}  // namespace test_plugin_wrapper1
