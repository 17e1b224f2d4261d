// The unit as a whole: factory and target information, parameters, ports,
// trace sources, and doorbells between the frames in both revisions.

#include "Framework/zg/ports/PChannel.h"

#include "MhuRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_message_handling_unit_detail {

using namespace mhu_test;

// Checks the unit from outside: what its factory publishes, how parameters shape the register map,
// which ports and trace sources exist, and how a doorbell travels between the two frames. Apart
// from the factory test, each test builds its own MhuRig, so no state passes from one test to
// another. The doorbell tests share one table-driven runner that replays register writes on a
// single unit and compares status and interrupts after every step.
TEST(MHUv2Component, FactoryDescribesTheUnitAndItsThreeParameters)
{
    MHUv2ComponentFactory* const factory = MHUv2ComponentFactory::create();
    ASSERT_EQ(1u, factory->getNumberOfTargetInfos());
    zg::TargetInfoEntry const* const entry = factory->getTargetInfo(0);
    EXPECT_EQ(entry, factory->findTargetInfo(""));
    EXPECT_STREQ("MessageHandlingUnitV2", entry->targetInfo->targetName);
    EXPECT_STREQ("", entry->targetInfo->instanceName);
    EXPECT_STREQ("unreleased", entry->targetInfo->version);
    EXPECT_STREQ("Orvan Message Handling Unit v2", entry->targetInfo->description);
    EXPECT_STREQ("Peripheral", entry->targetInfo->componentType);
    // Fatal on purpose: the loop below indexes three parameter entries.
    ASSERT_EQ(3u, entry->parameterCount);
    // Rows are compared by index, so their order must be that of the factory's own parameter
    // table.
    struct
    {
        char const* name;
        char const* description;
        std::int64_t minimum;
        std::int64_t maximum;
        std::int64_t defaultValue;
    } const expected[] = {
        {"NUM_CH", "Number of device channels", 1, 124, 1},
        {"minor_revision", "MHUv2 minor revision, 0 for v2.0, 1 for v2.1", 0, 1, 0},
        {"product_id", "MHUv2 Product ID, MHU Part Number", 0, 0xFFF, 0},
    };
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        vexal::VOKAParameterInfo_t const& info = entry->parameterInfos[i];
        EXPECT_STREQ(expected[i].name, info.name);
        EXPECT_STREQ(expected[i].description, info.description);
        EXPECT_EQ(vexal::VOKA_PARAM_INT, info.dataType);
        EXPECT_EQ(expected[i].minimum, info.minValue);
        EXPECT_EQ(expected[i].maximum, info.maxValue);
        EXPECT_EQ(expected[i].defaultValue, info.defaultValue);
        EXPECT_EQ(0u, info.isRunTime);
    }
    factory->dereference();
}

// With no parameters given, NUM_CH is 1 and both frames report it. The interrupt ports do not
// depend on that count: indices 0 to 123 exist even here.
TEST(MHUv2Component, DefaultsGiveOneChannelAndEveryPortIsPublished)
{
    MhuRig rig;
    EXPECT_EQ(1u, rig.read(Sender, reg::mhuCfg));
    EXPECT_EQ(1u, rig.read(Receiver, reg::mhuCfg));
    EXPECT_EQ(0x10u, rig.read(Sender, 0xFCC));
    for (char const* name : {"reset_snd", "wendra_s_snd", "int_access_r2nr", "int_access_nr2r", "wendra_s_rec",
                             "reset_rec", "wakerequest", "mhu_combined_irq", "snd_combined_irq", "qchannel_mhu_pwr",
                             "mhu_irq[0]", "mhu_irq[123]", "mhu_snd_irq[0]", "mhu_snd_irq[123]"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(nullptr, rig.unit->getPort(name));
    }
    // One past the last index. The absent name is looked up with findPort, which answers null for
    // it.
    EXPECT_EQ(nullptr, rig.unit->findPort("mhu_irq[124]"));
    rig.grant();
    rig.write(Sender, reg::chSet(0), 0x1);
    EXPECT_TRUE(rig.irq[0].asserted());
    // Capture starts only now, so the output compared is that of the next write alone. With one
    // channel, chSet(1) = 0x20 * 1 + 0x0C = 0x2C has no channel behind it and is reported as
    // reserved.
    testing::internal::CaptureStdout();
    rig.write(Sender, reg::chSet(1), 0x1);
    EXPECT_EQ("WARNING: MHUv2 RegisterInterface : register is Reserved\n", testing::internal::GetCapturedStdout());
}

TEST(MHUv2Component, ChannelCountsAboveTheTablesAreClampedWithAWarning)
{
    // The warning is printed while the unit is being built, so capture has to begin before the
    // rig.
    testing::internal::CaptureStdout();
    MhuRig rig(zg::Params{{"NUM_CH", "200"}});
    EXPECT_EQ("WARNING: top.mhu: NUM_CH 200 is above the maximum of 124 channels, using 124\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ(124u, rig.read(Receiver, reg::mhuCfg));
    // The clamp keeps channel registers clear of the frame's own: chMskClr(123) = 0x20 * 123 +
    // 0x18 = 0xF78, while a channel 124 would start at 0xF80, where mhu_cfg is.
    EXPECT_NE(nullptr, rig.unit->receiver().findEntry(reg::chMskClr(123)));
    EXPECT_EQ("mhu_cfg", rig.unit->receiver().findEntry(0xF80)->reg->name());
    // Zero is not raised to the published minimum of 1: the unit is built with no channels, and
    // even the first channel's status register is absent.
    MhuRig none(zg::Params{{"NUM_CH", "0"}});
    EXPECT_EQ(0u, none.read(Sender, reg::mhuCfg));
    EXPECT_EQ(nullptr, none.unit->sender().findEntry(reg::chSt(0)));
}

TEST(MHUv2Component, FourteenTraceSourcesOneSetPerFrame)
{
    MhuRig rig;
    std::vector<std::string> const expected = {
        "RECV_MemoryMapped_Read",
        "RECV_MemoryMapped_Write",
        "RECV_Ravlen.Warning.MemoryMapped_AccessAborted",
        "RECV_Ravlen.Warning.MemoryMapped_ReadReserved",
        "RECV_Ravlen.Warning.MemoryMapped_ReadWriteOnlyReg",
        "RECV_Ravlen.Warning.MemoryMapped_WriteReadOnlyReg",
        "RECV_Ravlen.Warning.MemoryMapped_WriteReserved",
        "SEND_MemoryMapped_Read",
        "SEND_MemoryMapped_Write",
        "SEND_Ravlen.Warning.MemoryMapped_AccessAborted",
        "SEND_Ravlen.Warning.MemoryMapped_ReadReserved",
        "SEND_Ravlen.Warning.MemoryMapped_ReadWriteOnlyReg",
        "SEND_Ravlen.Warning.MemoryMapped_WriteReadOnlyReg",
        "SEND_Ravlen.Warning.MemoryMapped_WriteReserved",
    };
    // Vectors compare element by element, so the order of the names counts as well as the set:
    // seven for RECV, then the same seven for SEND.
    EXPECT_EQ(expected, rig.trace->sourceNames());
    RUVO::v1::TraceSource* const abort =
        rig.unit->view().getComponentTrace().GetTraceSource("SEND_Ravlen.Warning.MemoryMapped_AccessAborted");
    EXPECT_STREQ("DISPLAY Receiver is asleep, access to message registers BLOCKED, address=%{VALUE}.",
                 abort->GetDescription());
    RUVO::v1::TraceSource* const write = rig.unit->view().getComponentTrace().GetTraceSource("RECV_MemoryMapped_Write");
    // Fatal because fields 2 and 3 are fetched by index below.
    ASSERT_EQ(4u, write->GetNumFields());
    EXPECT_STREQ("New value read back from the register; for write-only registers this will be equal to VALUE.",
                 write->GetFieldByIndex(2)->GetDescription());
    EXPECT_EQ(40u, write->GetFieldByIndex(3)->GetMaxSize());
}

TEST(MHUv2Component, InputsWithoutBehaviourChangeNothing)
{
    MhuRig rig(revision(1));
    // Puts a granted access and a pending doorbell in place first, so that a change caused by the
    // inputs would show.
    rig.grant();
    rig.write(Sender, reg::chSet(0), 0x1);
    // Declared after the rig, these are destroyed before it, while the unit's ports still exist.
    zg::Signal wake;
    zg::Signal nr2r;
    zg::PChannel power;
    zg::Port::connectToWithResult(&wake, rig.unit->getPort("wakerequest"));
    zg::Port::connectToWithResult(&nr2r, rig.unit->getPort("int_access_nr2r"));
    zg::Port::connectToWithResult(&power, rig.unit->getPort("qchannel_mhu_pwr"));
    wake.setValue(zg::Signal::Set);
    nr2r.setValue(zg::Signal::Set);
    EXPECT_EQ(zg::PChannel::Deny, power.prequest(0x8));
    rig.unit->getControlPort().reset(0);
    EXPECT_EQ(0x1u, rig.read(Receiver, reg::chSt(0)));
    EXPECT_EQ(1u, rig.read(Sender, reg::accessReady));
    EXPECT_TRUE(rig.irq[0].asserted());
    // The count runs from the rig's construction, so the single drive is the doorbell's own;
    // driving the inputs, the power request and the control port reset added none.
    EXPECT_EQ(1, rig.irq[0].drives);
}

// A whole doorbell exchange: set, mask, clear, with both frames' status,
// masked status and channel and combined interrupts, in both revisions.
struct Exchange
{
    char const* what;
    Frame frame;
    std::uint64_t offset;
    std::uint32_t value;
    // From here on, the values expected after the write, all for channel 2.
    std::uint32_t sndChSt;
    std::uint32_t recChSt;
    std::uint32_t recChStMsk;
    bool recIrq;
    bool recCombined;
    bool sndIrq;
    bool sndCombined;
};

// Replays the steps on one unit without resetting it, so each row's expectations depend on all
// rows before it. Rows must address channel 2, the only one compared; revision() builds four
// channels and the rig probes each of them.
void runExchange(std::uint32_t minor, std::vector<Exchange> const& steps)
{
    MhuRig rig(revision(minor));
    rig.grant();
    for (Exchange const& step : steps) {
        SCOPED_TRACE(step.what);
        rig.write(step.frame, step.offset, step.value);
        EXPECT_EQ(step.sndChSt, rig.read(Sender, reg::chSt(2)));
        EXPECT_EQ(step.recChSt, rig.read(Receiver, reg::chSt(2)));
        EXPECT_EQ(step.recChStMsk, rig.read(Receiver, reg::chStMsk(2)));
        EXPECT_EQ(step.recIrq, rig.irq[2].asserted());
        EXPECT_EQ(step.recCombined, rig.combined.asserted());
        EXPECT_EQ(step.sndIrq, rig.sndIrq[2].asserted());
        EXPECT_EQ(step.sndCombined, rig.sndCombined.asserted());
    }
}

// Masking acts late: after "mask 0x1" the masked status stays 0x3 with the interrupt up. Clearing
// 0x2 leaves only masked bit 0, so the interrupt falls though the masked status still reads 0x1.
// The next set brings that status up to date: 0x1 without 0x1 is 0x0, and later 0x7 without 0x1 is
// 0x6. The sender's interrupts stay low throughout.
TEST(MHUv2Component, DoorbellExchangeRevision20)
{
    runExchange(0, {
                       {"set 0x3", Sender, reg::chSet(2), 0x3, 0x3, 0x3, 0x3, true, true, false, false},
                       {"mask 0x1", Receiver, reg::chMskSet(2), 0x1, 0x3, 0x3, 0x3, true, true, false, false},
                       {"clear 0x2", Receiver, reg::chClr(2), 0x2, 0x1, 0x1, 0x1, false, false, false, false},
                       {"set 0x1, masked", Sender, reg::chSet(2), 0x1, 0x1, 0x1, 0x0, false, false, false, false},
                       {"set 0x6", Sender, reg::chSet(2), 0x6, 0x7, 0x7, 0x6, true, true, false, false},
                       {"clear all", Receiver, reg::chClr(2), 0xFFFFFFFF, 0x0, 0x0, 0x0, false, false, false, false},
                   });
}

// The receiver's columns match the other revision's; what differs is the sender's interrupt,
// enabled by the first row. A clear by the receiver raises it even when bits remain (0x3 to 0x1),
// and the acknowledge lowers it without touching the status. The last clear raises it again, which
// shows that the enable outlives an acknowledge.
TEST(MHUv2Component, DoorbellExchangeRevision21)
{
    runExchange(1, {
                       {"enable the sender's channel interrupt", Sender, reg::chIntEn(2), 0x1, 0x0, 0x0, 0x0, false,
                        false, false, false},
                       {"set 0x3", Sender, reg::chSet(2), 0x3, 0x3, 0x3, 0x3, true, true, false, false},
                       {"mask 0x1", Receiver, reg::chMskSet(2), 0x1, 0x3, 0x3, 0x3, true, true, false, false},
                       {"clear 0x2", Receiver, reg::chClr(2), 0x2, 0x1, 0x1, 0x1, false, false, true, true},
                       {"acknowledge", Sender, reg::chIntClr(2), 0x1, 0x1, 0x1, 0x1, false, false, false, false},
                       {"set 0x1, masked", Sender, reg::chSet(2), 0x1, 0x1, 0x1, 0x0, false, false, false, false},
                       {"set 0x6", Sender, reg::chSet(2), 0x6, 0x7, 0x7, 0x6, true, true, false, false},
                       {"clear all", Receiver, reg::chClr(2), 0xFFFFFFFF, 0x0, 0x0, 0x0, false, false, true, true},
                   });
}

}  // namespace test_message_handling_unit_detail
