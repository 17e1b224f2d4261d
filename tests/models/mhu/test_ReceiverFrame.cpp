// The receiver frame: masked status and channel interrupts, the combined
// interrupt of both revisions, the ready line and the frame's reset.

#include "MhuRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_receiver_frame_detail {

using namespace mhu_test;

// One step of a doorbell sequence on channel 3 and what both frames show after it.
struct DoorbellStep
{
    char const* what;
    Frame frame;
    std::uint64_t offset;
    std::uint32_t value;
    std::uint32_t recChSt;
    std::uint32_t recChStMsk;
    bool irq;
    std::uint32_t sndChSt;
};

TEST(MHUv2ReceiverFrame, MaskedStatusIsReplacedBySetsAndRecomputedByClears)
{
    DoorbellStep const steps[] = {
        {"mask bit 2", Receiver, reg::chMskSet(3), 0x4, 0x0, 0x0, false, 0x0},
        {"set 0x5", Sender, reg::chSet(3), 0x5, 0x5, 0x1, true, 0x5},
        {"set 0x4 again: masked status replaced, interrupt stays", Sender, reg::chSet(3), 0x4, 0x5, 0x0, true, 0x5},
        {"clear 0x1: the unmasked remainder, interrupt released", Receiver, reg::chClr(3), 0x1, 0x4, 0x4, false, 0x4},
        {"unmask bit 2: nothing changes until the next set", Receiver, reg::chMskClr(3), 0x4, 0x4, 0x4, false, 0x4},
        {"set 0x8", Sender, reg::chSet(3), 0x8, 0xC, 0x8, true, 0xC},
    };
    MhuRig rig(revision(0));
    rig.grant();
    for (DoorbellStep const& step : steps) {
        SCOPED_TRACE(step.what);
        rig.write(step.frame, step.offset, step.value);
        EXPECT_EQ(step.recChSt, rig.read(Receiver, reg::chSt(3)));
        EXPECT_EQ(step.recChStMsk, rig.read(Receiver, reg::chStMsk(3)));
        EXPECT_EQ(step.irq, rig.irq[3].asserted());
        EXPECT_EQ(step.sndChSt, rig.read(Sender, reg::chSt(3)));
    }
}

TEST(MHUv2ReceiverFrame, Revision20CombinedInterruptFollowsPendingChannelsWhateverIntEn)
{
    MhuRig rig(revision(0));
    rig.grant();
    rig.unit->receiver().findEntry(reg::intEn)->reg->store(0);
    rig.write(Sender, reg::chSet(0), 0x1);
    EXPECT_TRUE(rig.combined.asserted());
    rig.write(Sender, reg::chSet(1), 0x1);
    rig.write(Receiver, reg::chClr(0), 0x1);
    EXPECT_TRUE(rig.combined.asserted());
    rig.write(Receiver, reg::chClr(1), 0x1);
    EXPECT_FALSE(rig.combined.asserted());
    testing::internal::CaptureStdout();
    for (std::uint64_t offset : {reg::intSt, reg::intClr, reg::intEn, reg::chcombIntSt(0)})
        EXPECT_EQ(0u, rig.read(Receiver, offset));
    std::string const output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(4 * std::string("WARNING: MHUv2 RegisterInterface : register is Reserved\n").size(), output.size());
}

TEST(MHUv2ReceiverFrame, Revision21CombinedInterruptNeedsIntEn)
{
    MhuRig rig(revision(1));
    rig.grant();
    EXPECT_EQ(0x4u, rig.read(Receiver, reg::intEn));
    rig.write(Receiver, reg::intEn, 0);
    rig.write(Sender, reg::chSet(0), 0x1);
    EXPECT_TRUE(rig.irq[0].asserted());
    EXPECT_FALSE(rig.combined.asserted());
    EXPECT_EQ(0u, rig.read(Receiver, reg::intSt));
    EXPECT_EQ(0x1u, rig.read(Receiver, reg::chcombIntSt(0)));
    // int_en is plain storage: enabling changes nothing until the next set.
    rig.write(Receiver, reg::intEn, 0x4);
    EXPECT_FALSE(rig.combined.asserted());
    rig.write(Sender, reg::chSet(1), 0x1);
    EXPECT_TRUE(rig.combined.asserted());
    EXPECT_EQ(0x4u, rig.read(Receiver, reg::intSt));
    EXPECT_EQ(0x3u, rig.read(Receiver, reg::chcombIntSt(0)));
    rig.write(Receiver, reg::chClr(0), 0x1);
    rig.write(Receiver, reg::chClr(1), 0x1);
    EXPECT_FALSE(rig.combined.asserted());
    EXPECT_EQ(0u, rig.read(Receiver, reg::intSt));
    EXPECT_EQ(0u, rig.read(Receiver, reg::chcombIntSt(0)));
}

TEST(MHUv2ReceiverFrame, IntClrIsReadOnlyInRevision21AndReservedInRevision20)
{
    for (std::uint32_t minor : {0u, 1u}) {
        SCOPED_TRACE(minor);
        MhuRig rig(revision(minor));
        rig.trace->attachAll();
        testing::internal::CaptureStdout();
        EXPECT_EQ(1, rig.write(Receiver, reg::intClr, 0x4));
        std::string const output = testing::internal::GetCapturedStdout();
        if (minor == 1) {
            EXPECT_EQ("", output);
            EXPECT_EQ((std::vector<std::string>{"RECV_Ravlen.Warning.MemoryMapped_WriteReadOnlyReg OFFSET=0xf94 "
                                                "VALUE=0x4 REG_NAME=int_clr"}),
                      rig.trace->events);
        } else {
            EXPECT_EQ("WARNING: MHUv2 RegisterInterface : register is Reserved\n", output);
            EXPECT_EQ((std::vector<std::string>{"RECV_Ravlen.Warning.MemoryMapped_WriteReserved OFFSET=0xf94 "
                                                "VALUE=0x4"}),
                      rig.trace->events);
        }
        EXPECT_EQ(0u, rig.peek(Receiver, reg::intClr));
    }
}

TEST(MHUv2ReceiverFrame, AResetWhileGrantedDropsReadyOnce)
{
    MhuRig rig(revision(1));
    rig.write(Sender, reg::intAccessEn, 0x2);
    rig.grant();
    rig.write(Sender, reg::chSet(0), 0x3);
    EXPECT_TRUE(rig.irq[0].asserted());
    zg::Signal driver;
    zg::Port::connectToWithResult(&driver, rig.unit->getPort("reset_rec"));
    driver.setValue(zg::Signal::Set);
    EXPECT_EQ(0u, rig.read(Sender, reg::accessReady));
    EXPECT_EQ(0u, rig.read(Sender, reg::accessRequest));
    EXPECT_EQ(0x2u, rig.read(Sender, reg::intAccessStat));
    EXPECT_EQ(0u, rig.peek(Receiver, reg::chSt(0)));
    EXPECT_FALSE(rig.combined.asserted());
    // The channel interrupt output keeps its state.
    EXPECT_TRUE(rig.irq[0].asserted());
    rig.write(Sender, reg::intAccessClr, 0x2);
    driver.setValue(zg::Signal::Set);
    EXPECT_EQ(0u, rig.read(Sender, reg::intAccessStat));
    EXPECT_FALSE(rig.unit->receiver().readyAsserted());
}

}  // namespace test_receiver_frame_detail
