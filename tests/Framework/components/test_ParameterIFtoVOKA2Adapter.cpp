#include "Framework/components/ParameterIFtoVOKA2Adapter.h"

#include <gtest/gtest.h>
#include <string>

namespace test_parameter_if_adapter_detail {

// A plug-in's parameter interface that answers each operation with its own
// status and records which one was called.
class PluginParameters : public RUVO::v0::ParameterInterface
{
public:
    std::string last;

    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    vexal::VOKAReturn_t GetParameterInfos(uint32_t start, uint32_t desired, uint32_t* actual,
                                          vexal::VOKAParameterInfo_t*) override
    {
        last = "infos " + std::to_string(start) + " " + std::to_string(desired);
        *actual = 0;
        return vexal::VOKA_STATUS_OK;
    }
    vexal::VOKAReturn_t GetParameterInfo(char const* name, vexal::VOKAParameterInfo_t*) override
    {
        last = std::string("info ") + name;
        return vexal::VOKA_STATUS_IllegalArgument;
    }
    vexal::VOKAReturn_t GetParameterValues(uint32_t count, uint32_t*, vexal::VOKAParameterValue_t*) override
    {
        last = "values " + std::to_string(count);
        return vexal::VOKA_STATUS_TargetBusy;
    }
    vexal::VOKAReturn_t SetParameterValues(uint32_t count, vexal::VOKAParameterValue_t*,
                                           vexal::VOKAFactoryErrorMessage_t*) override
    {
        last = "set " + std::to_string(count);
        return vexal::VOKA_STATUS_BufferSize;
    }
};

TEST(ParameterIFtoVOKA2Adapter, ParameterOperationsReachThePlugin)
{
    PluginParameters plugin;
    ParameterIFtoVOKA2Adapter adapter(&plugin);
    vexal::VOKA& voka = adapter;
    uint32_t n = 0;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, voka.VOKAGetParameters(2, 5, &n, nullptr));
    EXPECT_EQ("infos 2 5", plugin.last);
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, voka.VOKAGetParameterInfo("level", nullptr));
    EXPECT_EQ("info level", plugin.last);
    EXPECT_EQ(vexal::VOKA_STATUS_TargetBusy, voka.VOKAGetParameterValues(3, &n, nullptr));
    EXPECT_EQ("values 3", plugin.last);
    EXPECT_EQ(vexal::VOKA_STATUS_BufferSize, voka.VOKASetParameters(4, nullptr, nullptr));
    EXPECT_EQ("set 4", plugin.last);

    plugin.last.clear();
    vexal::VOKATargetInfo_t info{};
    EXPECT_EQ(vexal::VOKA_STATUS_CmdNotSupported, voka.VOKAGetTargetInfo(&info));
    EXPECT_EQ(vexal::VOKA_STATUS_CmdNotSupported, voka.VOKAExecContinue());
    EXPECT_EQ(0u, voka.VOKAGetPC_bool());
    bool isVirtual = false;
    EXPECT_EQ(0u, voka.VOKAGetPC(isVirtual));
    EXPECT_EQ(nullptr, voka.VOKAGetDisassembler());
    EXPECT_EQ("", plugin.last);
}

TEST(ParameterIFtoVOKA2Adapter, InterfacesComeFromItsRegistry)
{
    PluginParameters plugin;
    ParameterIFtoVOKA2Adapter adapter(&plugin);
    vexal::Plexon* plexon = adapter.ObtainInterface("vexal.Plexon", 0, nullptr);
    ASSERT_NE(nullptr, plexon);
    EXPECT_NE(static_cast<vexal::Plexon*>(&adapter), plexon);
    EXPECT_EQ(plexon, adapter.ObtainInterface("vexal.PlexonRegistry", 0, nullptr));
    EXPECT_EQ(static_cast<vexal::Plexon*>(&adapter), adapter.ObtainInterface("vexal.VOKA2", 0, nullptr));

    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, adapter.ObtainInterface("vexal.VOKA2", 1, nullptr));
    std::string const printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, printed.find("You need a newer release of the model to work with this plugin.\n"))
        << printed;
}

// The engine's carrier: every parameter call reaches the plug-in inside a
// runnable the carrier ran (on the simulation thread there), and a carrier
// that cannot run it answers for the call.
TEST(ParameterIFtoVOKA2Adapter, ParameterCallsRunInsideTheCarrier)
{
    struct Recorder : PluginParameters
    {
        bool carrying = false;
        std::string seenCarried;
        void note() { seenCarried += carrying ? "y" : "n"; }
        vexal::VOKAReturn_t GetParameterInfos(uint32_t start, uint32_t desired, uint32_t* actual,
                                              vexal::VOKAParameterInfo_t* infos) override
        {
            note();
            return PluginParameters::GetParameterInfos(start, desired, actual, infos);
        }
        vexal::VOKAReturn_t GetParameterInfo(char const* name, vexal::VOKAParameterInfo_t* info) override
        {
            note();
            return PluginParameters::GetParameterInfo(name, info);
        }
        vexal::VOKAReturn_t GetParameterValues(uint32_t count, uint32_t* actual,
                                               vexal::VOKAParameterValue_t* values) override
        {
            note();
            return PluginParameters::GetParameterValues(count, actual, values);
        }
        vexal::VOKAReturn_t SetParameterValues(uint32_t count, vexal::VOKAParameterValue_t* values,
                                               vexal::VOKAFactoryErrorMessage_t* error) override
        {
            note();
            return PluginParameters::SetParameterValues(count, values, error);
        }
    } plugin;
    vexal::VOKAReturn_t refusal = vexal::VOKA_STATUS_OK;
    ParameterIFtoVOKA2Adapter adapter(&plugin, [&](zg::Runnable& runnable) {
        if (refusal != vexal::VOKA_STATUS_OK)
            return refusal;
        plugin.carrying = true;
        runnable.run();
        plugin.carrying = false;
        return vexal::VOKA_STATUS_OK;
    });
    vexal::VOKA& voka = adapter;
    uint32_t n = 0;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, voka.VOKAGetParameters(2, 5, &n, nullptr));
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, voka.VOKAGetParameterInfo("level", nullptr));
    EXPECT_EQ(vexal::VOKA_STATUS_TargetBusy, voka.VOKAGetParameterValues(3, &n, nullptr));
    EXPECT_EQ(vexal::VOKA_STATUS_BufferSize, voka.VOKASetParameters(4, nullptr, nullptr));
    EXPECT_EQ("yyyy", plugin.seenCarried);
    EXPECT_EQ("set 4", plugin.last);

    refusal = vexal::VOKA_STATUS_TargetNotResponding;
    EXPECT_EQ(vexal::VOKA_STATUS_TargetNotResponding, voka.VOKASetParameters(5, nullptr, nullptr));
    EXPECT_EQ("set 4", plugin.last);
}

}  // namespace test_parameter_if_adapter_detail
