// The sender frame: channel count, the access handshake with its states and
// interrupts, identification, and the channel interrupt of revision 2.1.

#include "MhuRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace test_sender_frame_detail {

using namespace mhu_test;

TEST(MHUv2SenderFrame, ChannelsAboveNumChAreReserved)
{
    MhuRig rig(revision(1, 2));
    rig.grant();
    EXPECT_EQ(2u, rig.read(Sender, reg::mhuCfg));
    EXPECT_EQ(2u, rig.read(Receiver, reg::mhuCfg));
    rig.write(Sender, reg::chSet(1), 0x8);
    EXPECT_EQ(0x8u, rig.read(Sender, reg::chSt(1)));
    testing::internal::CaptureStdout();
    EXPECT_EQ(0u, rig.read(Sender, reg::chSt(2)));
    rig.write(Sender, reg::chSet(2), 0x8);
    EXPECT_EQ("WARNING: MHUv2 RegisterInterface : register is Reserved\n"
              "WARNING: MHUv2 RegisterInterface : register is Reserved\n",
              testing::internal::GetCapturedStdout());
}

// Channel registers before and after the handshake, with resp_cfg deciding
// whether refused accesses read as reserved or abort.
struct AccessCase
{
    char const* what;
    std::uint32_t respCfg;
    bool request;
    std::uint8_t readStatus;
    std::uint8_t writeStatus;
    std::uint32_t receiverStatus;  // receiver's ch_st[0] after a ch_set[0] write of 0x3
    char const* output;
};

TEST(MHUv2SenderFrame, ChannelRegistersFollowTheHandshake)
{
    AccessCase const cases[] = {
        {"before any request", 0, false, 1, 1, 0,
         "WARNING: MHUv2 RegisterInterface : register is Reserved\n"
         "WARNING: MHUv2 RegisterInterface : register is Reserved\n"},
        {"before any request, resp_cfg 1", 1, false, 2, 2, 0,
         "WARNING: MHUv2 RegisterInterface : access to register is Aborted\n"
         "WARNING: MHUv2 RegisterInterface : access to register is Aborted\n"},
        {"granted", 1, true, 1, 1, 0x3, ""},
    };
    for (AccessCase const& c : cases) {
        SCOPED_TRACE(c.what);
        MhuRig rig(revision(0));
        rig.write(Sender, reg::respCfg, c.respCfg);
        if (c.request)
            rig.grant();
        EXPECT_EQ(c.request ? 1u : 0u, rig.read(Sender, reg::accessReady));
        testing::internal::CaptureStdout();
        std::uint32_t value = 0xEE;
        EXPECT_EQ(c.readStatus, rig.read(Sender, reg::chSt(0), value));
        EXPECT_EQ(c.writeStatus, rig.write(Sender, reg::chSet(0), 0x3));
        EXPECT_EQ(c.output, testing::internal::GetCapturedStdout());
        EXPECT_EQ(c.receiverStatus, rig.peek(Receiver, reg::chSt(0)));
    }
}

TEST(MHUv2SenderFrame, DroppingTheRequestWithdrawsAccessAtOnce)
{
    MhuRig rig(revision(1));
    rig.grant();
    EXPECT_EQ(1u, rig.read(Sender, reg::accessRequest));
    rig.write(Sender, reg::accessRequest, 0);
    EXPECT_EQ(0u, rig.read(Sender, reg::accessReady));
    EXPECT_EQ(ZimpaNS::Reserved, rig.unit->sender().findEntry(reg::chSt(0))->state);
    // A resp_cfg write re-evaluates the states at once.
    rig.write(Sender, reg::respCfg, 1);
    EXPECT_EQ(ZimpaNS::Blocked, rig.unit->sender().findEntry(reg::chSet(0))->state);
    // The channel interrupt registers of revision 2.1 stay as they were.
    EXPECT_EQ(ZimpaNS::Accessible, rig.unit->sender().findEntry(reg::chIntEn(0))->state);
}

// access_request 1 then 0 with every access interrupt enabled; then the two
// int_access_clr bits one by one (a write of 3 clears only bit 0).
struct AccessInterruptCase
{
    std::uint32_t minor;
    std::uint32_t afterRequests;
    bool combinedAfterRequests;
    std::uint32_t afterClear3;
    bool combinedAfterClear3;
    std::uint32_t afterClear2;
};

TEST(MHUv2SenderFrame, AccessInterruptsAndTheCombinedInterrupt)
{
    AccessInterruptCase const cases[] = {
        {0, 0x3, false, 0x2, false, 0x0},
        {1, 0x7, true, 0x6, true, 0x0},
    };
    for (AccessInterruptCase const& c : cases) {
        SCOPED_TRACE("revision 2." + std::to_string(c.minor));
        MhuRig rig(revision(c.minor));
        EXPECT_EQ(0x4u, rig.read(Sender, reg::intAccessEn));
        rig.write(Sender, reg::intAccessEn, 0x7);
        rig.grant();
        rig.write(Sender, reg::accessRequest, 0);
        EXPECT_EQ(c.afterRequests, rig.read(Sender, reg::intAccessStat));
        EXPECT_EQ(c.combinedAfterRequests, rig.sndCombined.asserted());
        rig.write(Sender, reg::intAccessClr, 3);
        EXPECT_EQ(c.afterClear3, rig.read(Sender, reg::intAccessStat));
        EXPECT_EQ(c.combinedAfterClear3, rig.sndCombined.asserted());
        rig.write(Sender, reg::intAccessClr, 2);
        EXPECT_EQ(c.afterClear2, rig.read(Sender, reg::intAccessStat));
        EXPECT_FALSE(rig.sndCombined.asserted());
        // Revision 2.0 never drives the combined output.
        EXPECT_EQ(c.minor == 0 ? 0 : 2, rig.sndCombined.drives);
    }
}

TEST(MHUv2SenderFrame, IntAccessEnIsPlainStorageThatTheResetKeeps)
{
    MhuRig rig(revision(1));
    rig.write(Sender, reg::intAccessEn, 0x2);
    rig.grant();
    rig.write(Sender, reg::accessRequest, 0);
    EXPECT_EQ(0x2u, rig.read(Sender, reg::intAccessStat));
    EXPECT_FALSE(rig.sndCombined.asserted());
    // Enabling the combined interrupt re-evaluates nothing by itself ...
    rig.write(Sender, reg::intAccessEn, 0x6);
    EXPECT_FALSE(rig.sndCombined.asserted());
    // ... the next event that updates it does.
    rig.grant();
    EXPECT_TRUE(rig.sndCombined.asserted());
    zg::Signal driver;
    zg::Port::connectToWithResult(&driver, rig.unit->getPort("reset_snd"));
    driver.setValue(zg::Signal::Set);
    EXPECT_EQ(0x6u, rig.read(Sender, reg::intAccessEn));
}

TEST(MHUv2SenderFrame, Revision20ReservesTheChannelInterruptRegisters)
{
    MhuRig rig(revision(0));
    rig.grant();
    testing::internal::CaptureStdout();
    for (std::uint64_t offset : {reg::chIntSt(0), reg::chIntClr(0), reg::chIntEn(0), reg::chcombIntSt(0)})
        EXPECT_EQ(0u, rig.read(Sender, offset));
    std::string const output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(4 * std::string("WARNING: MHUv2 RegisterInterface : register is Reserved\n").size(), output.size());
    rig.write(Sender, reg::chSet(0), 1);
    rig.write(Receiver, reg::chClr(0), 1);
    EXPECT_EQ(0, rig.sndIrq[0].drives);
}

struct IdentificationCase
{
    std::uint32_t productId;
    std::uint32_t minor;
    std::uint32_t iidr;
    std::uint32_t aidr;
    std::uint32_t periph0;
    std::uint32_t periph1;
};

TEST(MHUv2SenderFrame, IdentificationRegistersInBothFrames)
{
    IdentificationCase const cases[] = {
        {0x123, 1, 0x1231143B, 0x11, 0x23, 0xB1},
        {0, 0, 0x0001043B, 0x10, 0xD1, 0xB0},
    };
    for (IdentificationCase const& c : cases) {
        SCOPED_TRACE(c.productId);
        zg::Params params = revision(c.minor);
        params["product_id"] = std::to_string(c.productId);
        MhuRig rig(params);
        for (Frame frame : {Sender, Receiver}) {
            EXPECT_EQ(c.iidr, rig.read(frame, 0xFC8));
            EXPECT_EQ(c.aidr, rig.read(frame, 0xFCC));
            EXPECT_EQ(0x04u, rig.read(frame, 0xFD0));
            EXPECT_EQ(c.periph0, rig.read(frame, 0xFE0));
            EXPECT_EQ(c.periph1, rig.read(frame, 0xFE4));
            EXPECT_EQ(0x0Bu, rig.read(frame, 0xFE8));
            EXPECT_EQ(0x00u, rig.read(frame, 0xFEC));
            EXPECT_EQ(0x0Du, rig.read(frame, 0xFF0));
            EXPECT_EQ(0xF0u, rig.read(frame, 0xFF4));
            EXPECT_EQ(0x05u, rig.read(frame, 0xFF8));
            EXPECT_EQ(0xB1u, rig.read(frame, 0xFFC));
        }
    }
}

TEST(MHUv2SenderFrame, SettingNoBitsStillReplacesTheReceiversMaskedStatus)
{
    MhuRig rig(revision(1));
    rig.grant();
    rig.write(Sender, reg::chSet(2), 0x1);
    EXPECT_EQ(0x1u, rig.read(Receiver, reg::chStMsk(2)));
    rig.write(Sender, reg::chSet(2), 0x0);
    EXPECT_EQ(0x0u, rig.read(Receiver, reg::chStMsk(2)));
    EXPECT_EQ(0x1u, rig.read(Receiver, reg::chSt(2)));
}

TEST(MHUv2SenderFrame, ClearingNoChannelInterruptBitsStillDeassertsTheInterrupt)
{
    MhuRig rig(revision(1));
    rig.grant();
    rig.write(Sender, reg::chIntEn(1), 1);
    rig.write(Sender, reg::chSet(1), 0x3);
    rig.write(Receiver, reg::chClr(1), 0x1);
    EXPECT_TRUE(rig.sndIrq[1].asserted());
    EXPECT_EQ(1u, rig.read(Sender, reg::chIntSt(1)));
    EXPECT_EQ(0x2u, rig.read(Sender, reg::chcombIntSt(0)));
    EXPECT_EQ(0x2u, rig.read(Sender, reg::chSt(1)));
    rig.write(Sender, reg::chIntClr(1), 0);
    EXPECT_FALSE(rig.sndIrq[1].asserted());
    EXPECT_EQ(0x0u, rig.read(Sender, reg::chcombIntSt(0)));
    EXPECT_EQ(1u, rig.read(Sender, reg::chIntSt(1)));
}

TEST(MHUv2SenderFrame, TheResetInputDropsTheRequestAndTheChannels)
{
    MhuRig rig(revision(1));
    rig.write(Sender, reg::intAccessEn, 0x7);
    rig.grant();
    rig.write(Sender, reg::chIntEn(0), 1);
    rig.write(Sender, reg::chSet(0), 0x5);
    rig.write(Receiver, reg::chClr(0), 0x1);
    zg::Signal driver;
    zg::Port::connectToWithResult(&driver, rig.unit->getPort("reset_snd"));
    driver.setValue(zg::Signal::Clear);
    EXPECT_EQ(0x4u, rig.peek(Sender, reg::chSt(0)));
    driver.setValue(zg::Signal::Set);
    EXPECT_EQ(0u, rig.peek(Sender, reg::accessRequest));
    EXPECT_EQ(1u, rig.peek(Sender, reg::accessReady));
    EXPECT_EQ(0u, rig.peek(Sender, reg::chSt(0)));
    EXPECT_EQ(ZimpaNS::Accessible, rig.unit->sender().findEntry(reg::chSt(0))->state);
    // Interrupt outputs and status words keep their state.
    EXPECT_TRUE(rig.sndIrq[0].asserted());
    EXPECT_TRUE(rig.sndCombined.asserted());
    EXPECT_EQ(0x5u, rig.peek(Sender, reg::intAccessStat));
    EXPECT_EQ(1u, rig.peek(Sender, reg::chIntSt(0)));
    EXPECT_FALSE(rig.unit->sender().channelPending(0));
    EXPECT_FALSE(rig.unit->sender().nr2rPending());
}

}  // namespace test_sender_frame_detail
