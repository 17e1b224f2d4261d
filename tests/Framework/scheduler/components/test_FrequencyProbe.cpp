#include "Framework/components/VOKABase.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/scheduler/components/CounterModule.h"
#include "Framework/scheduler/components/FrequencyProbe.h"
#include "Framework/zg/interfaces/VOKA.h"

#include "tests/support/SettableClock.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_frequency_probe {

using Meridan_NMS::Component__FrequencyProbe;

struct PublishedEntry
{
    std::string instancePath;
    std::string name;
    std::string version;
    std::string description;
    std::string category;
    std::uint32_t parameterCount;
};

bool operator==(PublishedEntry const& a, PublishedEntry const& b)
{
    return a.instancePath == b.instancePath && a.name == b.name && a.version == b.version &&
           a.description == b.description && a.category == b.category && a.parameterCount == b.parameterCount;
}

void PrintTo(PublishedEntry const& e, std::ostream* out)
{
    *out << "{" << e.instancePath << ", " << e.name << ", " << e.version << ", " << e.description << ", " << e.category
         << ", " << e.parameterCount << "}";
}

std::vector<PublishedEntry> published(zg::ComponentFactory* factory)
{
    std::vector<PublishedEntry> entries;
    for (std::uint32_t i = 0; i < factory->getNumberOfTargetInfos(); ++i) {
        zg::TargetInfoEntry const* entry = factory->getTargetInfo(i);
        entries.push_back({entry->instancePath, entry->targetInfo->targetName, entry->targetInfo->version,
                           entry->targetInfo->description, entry->targetInfo->componentType, entry->parameterCount});
    }
    factory->dereference();
    return entries;
}

// The clock timer inside the counter module publishes nothing of its own.
TEST(CounterProbeFactories, PublishTheirTargetInformation)
{
    EXPECT_EQ(published(new Meridan_NMS::CounterModule_ComponentFactoryClass),
              (std::vector<PublishedEntry>{
                  {"", "CounterModule", "11.23.25", "Internal component used by QD72 Timer module", "Other", 0}}));
    EXPECT_EQ(published(new Meridan_NMS::FrequencyProbe_ComponentFactoryClass),
              (std::vector<PublishedEntry>{{"", "FrequencyProbe", "unreleased", "Clock Frequency observer", "", 1}}));

    auto* factory = new Meridan_NMS::FrequencyProbe_ComponentFactoryClass;
    vexal::VOKAParameterInfo_t const& diagnostics = factory->getTargetInfo(0)->parameterInfos[0];
    EXPECT_EQ(diagnostics.id, 0x10000000u);
    EXPECT_STREQ(diagnostics.name, "diagnostics");
    EXPECT_EQ(diagnostics.dataType, vexal::VOKA_PARAM_INT);
    EXPECT_STREQ(diagnostics.description, "Diagnostics");
    EXPECT_EQ(diagnostics.isRunTime, 0u);
    EXPECT_EQ(diagnostics.minValue, 0);
    EXPECT_EQ(diagnostics.maxValue, 4);
    EXPECT_EQ(diagnostics.defaultValue, 0);
    EXPECT_STREQ(diagnostics.defaultString, "0");
    EXPECT_STREQ(factory->getTargetInfo(0)->parameterInfos[1].name, "") << "a blank record ends the list";
    factory->dereference();
}

// A probe made by its factory below a top component, its messages received
// as its parent receives them.
class FrequencyProbeView : public testing::Test
{
protected:
    void SetUp() override
    {
        auto* factory = new Meridan_NMS::FrequencyProbe_ComponentFactoryClass;
        probe_.reset(static_cast<Component__FrequencyProbe*>(
            zg::instantiateComponent(factory, "Host:c0_clockWatcher", nullptr, zg::Params{{"diagnostics", "2"}})));
        factory->dereference();
        parent_.message.bind(this, [](void* self, std::string const& text, int severity) {
            static_cast<FrequencyProbeView*>(self)->messages.emplace_back(text, severity);
        });
        zg::Port::connectToWithResult(&parent_, probe_->getPort("$control"));
        parent_.configure(zg::Params());
        parent_.init();
        view_ = static_cast<vexal::VOKA*>(probe_->getDebugView());
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override { parent_.terminate(); }

    std::unique_ptr<Component__FrequencyProbe> probe_;
    zg::ZGControlProtocol parent_;
    vexal::VOKA* view_ = nullptr;

public:
    std::vector<std::pair<std::string, int>> messages;
};

TEST_F(FrequencyProbeView, ReadsAndWritesDiagnosticsByIdAndRefusesOtherIds)
{
    vexal::VOKAParameterValue_t value(0x10000000u, vexal::VOKA_PARAM_INT, 0, "");
    std::uint32_t read = 0;
    ASSERT_EQ(view_->VOKAGetParameterValues(1, &read, &value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value.intValue, 2);

    // The debug write stores the value unclamped; 0 turns the reports off.
    vexal::VOKAFactoryErrorMessage_t error;
    for (std::int64_t level : {9, 0}) {
        vexal::VOKAParameterValue_t written(0x10000000u, vexal::VOKA_PARAM_INT, level, "");
        ASSERT_EQ(view_->VOKASetParameters(1, &written, &error), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(probe_->diagnostics, static_cast<std::uint32_t>(level));
    }
    parent_.reset(0);
    EXPECT_TRUE(messages.empty());

    testing::internal::CaptureStdout();
    vexal::VOKAParameterValue_t unknown(0x10000001u, vexal::VOKA_PARAM_INT, 1, "");
    EXPECT_EQ(view_->VOKAGetParameterValues(1, &read, &unknown), vexal::VOKA_STATUS_GeneralError);
    EXPECT_EQ(view_->VOKASetParameters(1, &unknown, &error), vexal::VOKA_STATUS_GeneralError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error: Component__FrequencyProbe::parameter_read_func: undefined parameter id '0x10000001'\n"
              "error: Component__FrequencyProbe::parameter_write_func: undefined parameter id '0x10000001'\n");
    EXPECT_EQ(probe_->diagnostics, 0u);
}

TEST_F(FrequencyProbeView, NamesItsTypeAndReadsTheExtendedFeaturesRegister)
{
    vexal::VOKATargetFeatures_t features;
    ASSERT_EQ(view_->VOKAXfaceGetFeatures(&features), vexal::VOKA_STATUS_OK);
    EXPECT_STREQ(features.targetName, "FrequencyProbe");
    EXPECT_STREQ(features.targetVersion, "unreleased");

    vexal::VOKAReg_t reg{};
    reg.regNumber = features.nExtendedTargetFeaturesRegNum;
    std::uint32_t count = 0;
    EXPECT_EQ(view_->VOKARegRead(1, &reg, &count, false), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(count, 1u);
}

TEST(FrequencyProbe, PublishesWholeHertzInThirtyTwoBits)
{
    struct Case
    {
        double hertz;
        std::uint32_t published;
    };
    Case const cases[] = {
        {32768.75, 32768u}, {5e9, 705032704u},  // 5000000000 - 4294967296
        {4294967296.0, 0u}, {std::nan(""), 0u}, {1e30, 0u},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.hertz);
        EXPECT_EQ(Component__FrequencyProbe::lowWordOfHertz(c.hertz), c.published);
    }
}

// Without diagnostics the probe still follows the clock; the observer goes
// with the probe, so the clock outlives it unharmed.
TEST(FrequencyProbe, StopsObservingWhenDestroyed)
{
    zg_test::TestClock clock(32e6);
    {
        Component__FrequencyProbe probe("Host:probe", nullptr, zg::Params());
        Meridan_NMS::ClockSignal_63 producer;
        zg::Port::connectToWithResult(&producer, probe.getPort("clk_in"));
        producer.setClock(&clock);
        EXPECT_EQ(clock.observerCount(), 1u);
        Meridan_NMS::ValueState_63 consumer;
        zg::Port::connectToWithResult(&consumer, probe.getPort("freq_changed"));
        EXPECT_EQ(consumer.getValue(), 32000000u);
    }
    EXPECT_EQ(clock.observerCount(), 0u);
    clock.setFrequency(1e6);
}

}  // namespace test_frequency_probe
