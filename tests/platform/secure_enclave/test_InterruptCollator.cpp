#include "platform/secure_enclave/Halvo_SE_Interrupt_Collator.h"

#include "tests/platform/secure_enclave/EnclaveRig.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>

namespace test_interrupt_collator {

using namespace enclave_test;
using Component = Meridan_NMS::Component__Halvo_SE_Interrupt_Collator;
using Factory = Meridan_NMS::Halvo_SE_Interrupt_Collator_ComponentFactoryClass;

/// A collator with drivers joined to inputs 0 to `joined` - 1 (all but
/// input `gap`), its output recorded when `outputJoined`, initialised.
class CollatorRig : public EnclaveRig<Component, Factory>
{
public:
    explicit CollatorRig(zg::Params const& params = zg::Params(), int joined = Component::kInputs, int gap = -1,
                         bool outputJoined = true)
        : EnclaveRig(params, "top:collator")
    {
        for (int i = 0; i < joined; ++i) {
            drivers.emplace_back();
            if (i != gap)
                zg::Port::connectToWithResult(&drivers.back(), &block->input[i]);
        }
        if (outputJoined)
            outputs.signal(&block->output, "output");
        start();
    }
    void drive(int index, zg::Signal::State state) { drivers[static_cast<std::size_t>(index)].setValue(state); }

    std::deque<zg::Signal> drivers;
};

TEST(InterruptCollator, OrsTheInputsAndDrivesOnlyChanges)
{
    CollatorRig rig;
    rig.drive(7, zg::Signal::Set);
    EXPECT_EQ(rig.outputs.take(), (Log{"output=Set"}));
    rig.drive(9, zg::Signal::Set);
    rig.drive(7, zg::Signal::Clear);
    rig.drive(9, zg::Signal::Set);
    EXPECT_TRUE(rig.outputs.take().empty());
    rig.drive(9, zg::Signal::Clear);
    EXPECT_EQ(rig.outputs.take(), (Log{"output=Clear"}));
    // A Clear on an input never Set drives nothing.
    rig.drive(127, zg::Signal::Clear);
    EXPECT_TRUE(rig.outputs.take().empty());
    rig.drive(127, zg::Signal::Set);
    EXPECT_EQ(rig.outputs.take(), (Log{"output=Set"}));
    // A simulation reset keeps the levels: Clear on 127 is still a change.
    rig.block->controlPort().reset(0);
    rig.drive(127, zg::Signal::Clear);
    EXPECT_EQ(rig.outputs.take(), (Log{"output=Clear"}));
}

TEST(InterruptCollator, ScanEndsAtTheFirstUnjoinedInput)
{
    CollatorRig rig(zg::Params(), 8, 3);
    rig.block->setvalue(4, zg::Signal::Set);
    EXPECT_TRUE(rig.outputs.take().empty());
    rig.drive(2, zg::Signal::Set);
    EXPECT_EQ(rig.outputs.take(), (Log{"output=Set"}));
    // Input 4 is still Set, but beyond the gap: releasing 2 clears.
    rig.drive(2, zg::Signal::Clear);
    EXPECT_EQ(rig.outputs.take(), (Log{"output=Clear"}));
    rig.block->setvalue(70, zg::Signal::Set);
    EXPECT_TRUE(rig.outputs.take().empty());
}

TEST(InterruptCollator, UnjoinedOutputStillRemembersTheLevel)
{
    CollatorRig rig(zg::Params(), 8, -1, false);
    rig.drive(1, zg::Signal::Set);
    rig.outputs.signal(&rig.block->output, "output");
    // The level Set is remembered: a second Set input changes nothing.
    rig.drive(2, zg::Signal::Set);
    EXPECT_TRUE(rig.outputs.take().empty());
    rig.drive(1, zg::Signal::Clear);
    rig.drive(2, zg::Signal::Clear);
    EXPECT_EQ(rig.outputs.take(), (Log{"output=Clear"}));
}

TEST(InterruptCollator, TracesFromDiagnosticsFour)
{
    CollatorRig rig(zg::Params{{"diagnostics", "4"}});
    testing::internal::CaptureStdout();
    rig.drive(0, zg::Signal::Set);
    rig.drive(0, zg::Signal::Set);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Halvo_SE_Interrupt_Collator::setvalue(0,Set)\n"
                                                      "Halvo_SE_Interrupt_Collator using input 0 which is set\n"
                                                      "Halvo_SE_Interrupt_Collator calculation returned Set\n"
                                                      "Halvo_SE_Interrupt_Collator returning Set\n"
                                                      "Halvo_SE_Interrupt_Collator::setvalue(0,Set)\n");
}

}  // namespace test_interrupt_collator
