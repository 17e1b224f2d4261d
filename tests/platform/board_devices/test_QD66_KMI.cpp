#include "Framework/scheduler/clocks/ClockDivider.h"
#include "platform/board_devices/PS2Types.h"
#include "platform/board_devices/QD66_KMI.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/SettableClock.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace test_qd66_kmi {

using host_blocks_test::Log;
using Component = Meridan_NMS::Component__QD66_KMI;
using Factory = Meridan_NMS::QD66_KMI_ComponentFactoryClass;

constexpr std::uint32_t KMICR = 0x000, KMISTAT = 0x004, KMIDATA = 0x008, KMICLKDIV = 0x00C, KMIIR = 0x010;

/// One step. 'W'/'R': a bus write or read of 1 << log2 bytes at `offset`
/// (status 1 OK, 2 abort; a read that gives OK must give `value`). 'V'/'v':
/// a debug view write or read of the register at `offset`. 'P': the device
/// delivers `value`; 'G': the device reads, and must get `value`. 'F': the
/// divider's output must run at `value` Hz. The interrupt and the line
/// states offered to the device must appear as `log` says during the step.
struct Step
{
    char op;
    std::uint32_t offset;
    std::uint64_t value;
    Log log = {};
    int log2 = 2;
    std::uint8_t status = 1;
};

Step W(std::uint32_t offset, std::uint64_t value, Log log = {}, int log2 = 2)
{
    return Step{'W', offset, value, std::move(log), log2};
}
Step R(std::uint32_t offset, std::uint64_t value, Log log = {}, int log2 = 2)
{
    return Step{'R', offset, value, std::move(log), log2};
}
Step Abort(char op, std::uint32_t offset, int log2)
{
    return Step{op, offset, 0, {}, log2, 2};
}
Step Put(std::uint8_t byte, Log log)
{
    return Step{'P', 0, byte, std::move(log)};
}
Step Get(std::uint8_t byte, Log log)
{
    return Step{'G', 0, byte, std::move(log)};
}

struct Case
{
    char const* name;
    std::vector<Step> steps;
};

void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

// clang-format off
std::vector<Case> const kCases = {
    {"AfterResetTheTransmitInterruptWaitsForItsEnable", {
        R(KMISTAT, 0x47), R(KMIIR, 0), R(KMICR, 0), R(KMIDATA, 0), R(KMICLKDIV, 0),
        W(KMICR, 0x08, {"line=idle", "intr=Set"}), R(KMIIR, 0x2), W(KMICR, 0x00, {"line=idle", "intr=Clear"}),
    }},
    {"TransmittedByteLeavesThroughGetData", {
        W(KMICR, 0x08, {"line=idle", "intr=Set"}),
        W(KMIDATA, 0x1ED, {"intr=Clear", "line=request"}), R(KMISTAT, 0x27), R(KMIIR, 0),
        Get(0xED, {"intr=Set", "line=idle"}), R(KMISTAT, 0x47), R(KMIIR, 0x2),
        // Nothing waits: the last byte again, and only the line is offered.
        Get(0xED, {"line=idle"}),
    }},
    {"ByteWrittenWhileBusyReplacesTheWaitingOne", {
        W(KMIDATA, 0x01, {"line=request"}), W(KMIDATA, 0x02, {"line=request"}), Get(0x02, {"line=idle"}),
    }},
    {"ReceivedBytesTheirParityAndTheRelease", {
        W(KMICR, 0x10, {"line=idle"}), R(KMIIR, 0),
        Put(0x01, {"intr=Set", "line=inhibit"}), R(KMISTAT, 0x53), R(KMIIR, 0x1),
        R(KMIDATA, 0x01, {"intr=Clear", "line=idle"}), R(KMIDATA, 0x01), R(KMISTAT, 0x43),
        Put(0x03, {"intr=Set", "line=inhibit"}), R(KMISTAT, 0x57),
        // The register is full: the byte is lost.
        Put(0x55, {"line=inhibit"}), R(KMIDATA, 0x03, {"intr=Clear", "line=idle"}), R(KMIDATA, 0x03),
    }},
    {"LineStatesOfTheControlByte", {
        W(KMICR, 0x01, {"line=inhibit"}), R(KMISTAT, 0x45), W(KMICR, 0x02, {"line=request"}), R(KMISTAT, 0x46),
        W(KMICR, 0x03, {"line=request"}), R(KMISTAT, 0x44), W(KMICR, 0x00, {"line=idle"}),
        Put(0x07, {"line=inhibit"}), W(KMICR, 0x00, {"line=inhibit"}), R(KMIDATA, 0x07, {"line=idle"}),
        W(KMIDATA, 0x09, {"line=request"}), W(KMICR, 0x00, {"line=request"}),
        W(KMICR, 0x1E4, {"line=request"}), R(KMICR, 0xE4), R(KMISTAT, 0x23),
    }},
    {"ClockDivisorSetsTheDividerOnRead", {
        Step{'F', 0, 1000}, W(KMICLKDIV, 0x1F), Step{'F', 0, 1000}, R(KMICLKDIV, 0xF), Step{'F', 0, 62},
        W(KMICLKDIV, 0x3), R(KMICLKDIV, 0x3), Step{'F', 0, 250},
    }},
    {"AccessWidthsAndUnlistedOffsets", {
        Abort('R', KMICR, 3), Abort('W', 0x002, 1), Abort('W', 0x001, 0), Abort('R', 0x002, 2), Abort('W', KMICR, 3),
        R(0x005, 0x00, {}, 0), R(0x004, 0x47, {}, 0), R(0x006, 0x00, {}, 1),
        W(KMICR, 0x12345608, {"line=idle", "intr=Set"}), R(KMICR, 0x08),
        W(KMICR, 0x10, {"line=idle", "intr=Clear"}, 0), R(KMICR, 0x10),
        W(KMISTAT, 0), W(KMIIR, 3), W(0xFE0, 0), W(0x014, 1), R(KMISTAT, 0x47), R(0x014, 0), R(0xFEC, 0),
        R(0xFE0, 0x50), R(0xFE4, 0x10), R(0xFE8, 0x14), R(0xFEC, 0x00),
        R(0xFF0, 0x0D), R(0xFF4, 0xF0), R(0xFF8, 0x05), R(0xFFC, 0xB1), R(0xFFC, 0xB1, {}, 0), R(0xFDC, 0),
    }},
    {"DebugViewReadsTheDataWithoutTakingIt", {
        W(KMICR, 0x10, {"line=idle"}), Put(0x42, {"intr=Set", "line=inhibit"}),
        Step{'v', KMIDATA, 0x42}, Step{'v', KMIDATA, 0x42}, Step{'v', KMISTAT, 0x57}, Step{'v', 0xFF4, 0xF0},
        R(KMIDATA, 0x42, {"intr=Clear", "line=idle"}),
        Step{'V', KMICR, 0x08, {"line=idle", "intr=Set"}}, Step{'v', KMICR, 0x08},
        Step{'V', KMIDATA, 0x5A, {"intr=Clear", "line=request"}}, Get(0x5A, {"intr=Set", "line=idle"}),
    }},
};
// clang-format on

char const* lineName(ps2clockdata_state state)
{
    switch (state) {
    case ps2_clock_inhibit:
        return "inhibit";
    case ps2_host_request:
        return "request";
    case ps2_idle:
        return "idle";
    }
    return "?";
}

class KMIRegisters : public testing::TestWithParam<Case>
{};

TEST_P(KMIRegisters, AgainstADevice)
{
    zg_test::ManualScheduler scheduler;
    host_blocks_test::HostBlockRig<Component, Factory> rig(zg::Params(), "top:kmi", &scheduler);
    rig.outputs.signal(rig.block->getPort("intr"), "intr");
    Meridan_NMS::PS2Data_63 device;
    device.setClockData.bind(&rig.outputs.log, [](void* self, ps2clockdata_state state) {
        static_cast<Log*>(self)->push_back(std::string("line=") + lineName(state));
    });
    zg::Port::connectToWithResult(&device, rig.block->getPort("ps2device"));
    zg_test::TestClock clock(1000.0);
    Meridan_NMS::ClockSignal_63 clockSource;
    clockSource.getClock.bind(&clock, [](void* self) -> zg::v1_scheduler::FrequencySource* {
        return static_cast<zg_test::TestClock*>(self);
    });
    zg::Port::connectToWithResult(&clockSource, rig.block->getPort("clock"));
    clockSource.setClock(&clock);
    rig.connectMaster("wendra");
    rig.start();
    EXPECT_EQ(rig.outputs.take(), Log{"line=idle"});

    zg::ClockDivider* divider = nullptr;
    for (zg::ComponentBase* child : rig.block->getChildren())
        if (child->getName().find("clk_divider") != std::string::npos)
            divider = static_cast<zg::ClockDivider*>(child);
    ASSERT_NE(divider, nullptr);
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        Step const& step = GetParam().steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        std::uint64_t value = 0;
        switch (step.op) {
        case 'W':
            EXPECT_EQ(rig.write(step.offset, step.value, step.log2), step.status);
            break;
        case 'R':
            EXPECT_EQ(rig.read(step.offset, value, step.log2), step.status);
            if (step.status == 1) {
                EXPECT_EQ(value, step.value) << std::hex << "0x" << value << " at 0x" << step.offset;
            }
            break;
        case 'V':
            rig.viewWrite(step.offset, static_cast<std::uint32_t>(step.value));
            break;
        case 'v':
            EXPECT_EQ(rig.viewRead(step.offset), step.value);
            break;
        case 'P':
            device.putData(static_cast<std::uint8_t>(step.value));
            break;
        case 'G':
            EXPECT_EQ(device.getData(), step.value);
            break;
        default:
            EXPECT_EQ(static_cast<std::uint64_t>(divider->getClock()->getFrequency()), step.value);
            break;
        }
        EXPECT_EQ(rig.outputs.take(), step.log);
    }
    EXPECT_TRUE(rig.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KMIRegisters, testing::ValuesIn(kCases),
                         [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

TEST(KMI, UnconnectedDeviceAndInterruptAreSkipped)
{
    zg_test::ManualScheduler scheduler;
    host_blocks_test::HostBlockRig<Component, Factory> rig(zg::Params(), "top:kmi", &scheduler);
    rig.connectMaster("wendra");
    rig.start();
    EXPECT_EQ(rig.write(KMICR, 0x18), 1);
    EXPECT_EQ(rig.write(KMIDATA, 0xF4), 1);
    EXPECT_EQ(rig.read(KMIIR), 0u);
    EXPECT_EQ(rig.read(KMIDATA), 0u);
    EXPECT_TRUE(rig.messages.empty());
}

}  // namespace test_qd66_kmi
