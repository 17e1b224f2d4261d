#include "Framework/components/VOKABase.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace test_fennick_component_default_view {

// A component without registers of its own and the plain view it sets up.
struct DefaultViewFixture : ::testing::Test
{
    FennickComponent* component = new FennickComponent("top:thread0", nullptr, zg::Params());
    zg::VOKABase* view = new zg::VOKABase("thread0", nullptr);

    DefaultViewFixture()
    {
        component->setDebugView(view);
        FennickComponent::setupDefaultVOKA(component);
    }
    ~DefaultViewFixture() override
    {
        delete view;
        delete component;
    }

    std::string readETFR()
    {
        std::string text;
        for (std::uint16_t slice = 0;; ++slice) {
            vexal::VOKAReg_t record{};
            record.offset128 = slice;
            std::uint32_t read = 0;
            EXPECT_EQ(view->VOKARegRead(1, &record, &read, false), vexal::VOKA_STATUS_OK);
            std::size_t const length = strnlen(reinterpret_cast<char const*>(record.bytes), 16);
            text.append(reinterpret_cast<char const*>(record.bytes), length);
            if (length < 16)
                return text;
        }
    }
};

TEST_F(DefaultViewFixture, TheViewListsTheETFRRegisterAlone)
{
    vexal::VOKARegInfo_t infos[2];
    std::uint32_t count = 0;
    ASSERT_EQ(view->VOKARegGetMap(0xFFFFFFFFu, 0, 2, &count, infos), vexal::VOKA_STATUS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(infos[0].name, "ETFR");
    EXPECT_STREQ(infos[0].description, "Extended Target Features");
    EXPECT_EQ(infos[0].regNumber, 0u);
    EXPECT_EQ(infos[0].bitsWide, 0u);
    EXPECT_EQ(infos[0].display, static_cast<std::uint32_t>(vexal::VOKA_REGTYPE_STRING));
    EXPECT_EQ(infos[0].attribute, static_cast<std::uint32_t>(vexal::VOKA_REG_READ_ONLY));
    EXPECT_EQ(infos[0].hasSideEffects, 1u);

    vexal::VOKARegGroup_t groups[2];
    ASSERT_EQ(view->VOKARegGetGroups(0, 2, &count, groups), vexal::VOKA_STATUS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(groups[0].name, "ExtendedTargetFeatureRegisterGroup");
    EXPECT_EQ(groups[0].isPseudo, 1);
}

TEST_F(DefaultViewFixture, TheETFRRegisterReadsTheExtendedTargetFeaturesText)
{
    EXPECT_EQ(readETFR(), "");
    component->extendedTargetFeatures() = "features:with:a:text:longer:than:one:slice";
    EXPECT_EQ(readETFR(), "features:with:a:text:longer:than:one:slice");
}

TEST(FennickComponentDefaultViewTest, ReadingTheTextIntoItselfLeavesItAsItIs)
{
    FennickComponent component("top:c", nullptr, zg::Params());
    component.extendedTargetFeatures() = "abc";
    std::string out = "previous";
    EXPECT_EQ(FennickComponent::readExtendedTargetFeatures(&component, 99, out, true), 0u);
    EXPECT_EQ(out, "abc");
    EXPECT_EQ(FennickComponent::readExtendedTargetFeatures(&component, 0, component.extendedTargetFeatures(), false),
              0u);
    EXPECT_EQ(component.extendedTargetFeatures(), "abc");
}

}  // namespace test_fennick_component_default_view
