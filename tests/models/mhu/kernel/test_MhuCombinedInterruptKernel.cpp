// The mailbox as the platform's compositions wire it: of its interrupt
// outputs only the combined ones are connected, never a channel's own. A
// doorbell must still reach the receiving side through the combined
// interrupt, in both revisions.

#include "Framework/zg/parameters/Params.h"
#include "models/mhu/MHUv2ComponentFactory.h"
#include "models/mhu/MessageHandlingUnitV2.h"

#include "tests/models/mhu/MhuRig.h"
#include "tests/support/SignalProbe.h"
#include "tests/support/TestBusMaster.h"
#include "tests/support/kernel/KernelHarness.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace test_mhu_combined_interrupt_kernel {

using namespace mhu_test::reg;

class CombinedInterrupt : public testing::TestWithParam<std::uint32_t>
{
protected:
    CombinedInterrupt()
    {
        zg::Params const params{{"NUM_CH", "4"}, {"minor_revision", std::to_string(GetParam())}};
        MHUv2ComponentFactory* const factory = MHUv2ComponentFactory::create();
        unit.reset(
            static_cast<MHUv2NS::MessageHandlingUnitV2*>(factory->instantiate("top:mhu", harness.context(), params)));
        factory->dereference();
        sender.connect(unit->getPort("wendra_s_snd"));
        receiver.connect(unit->getPort("wendra_s_rec"));
        zg::Port::connectToWithResult(&combined.port, unit->getPort("mhu_combined_irq"));
        harness.run(sc_core::sc_time(1, sc_core::SC_US));
    }
    ~CombinedInterrupt() override
    {
        sender.release();
        receiver.release();
        unit.reset();
    }

    kernel_test::KernelHarness harness;
    std::unique_ptr<MHUv2NS::MessageHandlingUnitV2> unit;
    zg_test::TestBusMaster sender{"top:sender"};
    zg_test::TestBusMaster receiver{"top:receiver"};
    zg_test::SignalProbe combined;
};

TEST_P(CombinedInterrupt, FollowsTheDoorbellsWithoutChannelOutputs)
{
    EXPECT_EQ(1, sender.write(accessRequest, 1));
    EXPECT_EQ(1, sender.write(chSet(2), 0x5));
    EXPECT_EQ(0x5u, receiver.read32(chSt(2)));
    EXPECT_TRUE(combined.asserted());

    // A second channel keeps it up until both are cleared.
    EXPECT_EQ(1, sender.write(chSet(3), 0x1));
    EXPECT_EQ(1, receiver.write(chClr(2), 0x5));
    EXPECT_TRUE(combined.asserted());
    EXPECT_EQ(1, receiver.write(chClr(3), 0x1));
    EXPECT_FALSE(combined.asserted());

    // Masked bits are seen in the status and raise nothing.
    EXPECT_EQ(1, receiver.write(chMskSet(1), 0x2));
    EXPECT_EQ(1, sender.write(chSet(1), 0x2));
    EXPECT_EQ(0x2u, receiver.read32(chSt(1)));
    EXPECT_EQ(0u, receiver.read32(chStMsk(1)));
    EXPECT_FALSE(combined.asserted());

    EXPECT_EQ(1, receiver.write(chMskClr(1), 0x2));
    EXPECT_EQ(1, sender.write(chSet(1), 0x2));
    EXPECT_TRUE(combined.asserted());
}

INSTANTIATE_TEST_SUITE_P(Revisions, CombinedInterrupt, testing::Values(0u, 1u),
                         [](testing::TestParamInfo<std::uint32_t> const& info) {
                             return info.param == 0 ? "Revision20" : "Revision21";
                         });

}  // namespace test_mhu_combined_interrupt_kernel
