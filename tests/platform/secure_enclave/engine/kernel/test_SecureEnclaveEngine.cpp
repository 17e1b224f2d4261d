// The secure enclave's test top through the engine, as a debugger meets it:
// the targets listed, the core's and the devices' registers and memory read
// and written, and the OTP image file kept from one run to the next.

#include "platform/secure_enclave/Halvo_SE.h"

#include "tests/platform/secure_enclave/support/SeEngineMain.h"
#include "tests/support/NamedRegisters.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Meridan_NMS::Component__Halvo_SE;

/// The caller's parameters: the terminal quiet without a telnet server, the
/// OTP image at `image`.
se_engine::Session::Named enclaveParameters(std::string const& image)
{
    return {{"se.secenc_terminal.start_telnet", "false"},
            {"se.secenc_terminal.quiet", "true"},
            {"se.nvm.raw_image", image}};
}

/// The unit a debugger moves in a memory: whole words on the core's bus and
/// in the RAM devices, bytes in the OTP memory's contents.
constexpr std::uint32_t kWordUnit = 4;
constexpr std::uint32_t kOtpUnit = 1;

/// The 4 bytes at `address` of `view`'s (first) memory, as a debugger reads
/// them in units of `unitBytes`.
std::optional<std::uint32_t> readWord(vexal::VOKA& view, std::uint64_t address, std::uint32_t unitBytes = kWordUnit)
{
    vexal::VOKAAddrComplete_t where{};
    where.location.addr = address;
    std::uint8_t bytes[4] = {};
    std::uint32_t const units = 4 / unitBytes;
    std::uint32_t done = 0;
    if (view.VOKAMemRead(where, units, unitBytes, bytes, &done, true) != vexal::VOKA_STATUS_OK || done != units)
        return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

bool writeWord(vexal::VOKA& view, std::uint64_t address, std::uint32_t value, std::uint32_t unitBytes = kWordUnit)
{
    vexal::VOKAAddrComplete_t where{};
    where.location.addr = address;
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    std::uint32_t const units = 4 / unitBytes;
    std::uint32_t done = 0;
    return view.VOKAMemWrite(where, units, unitBytes, bytes, &done, true) == vexal::VOKA_STATUS_OK && done == units;
}

struct Listed
{
    char const* child;
    char const* target;
    /// What the debugger lists: a filtered child without what the enclave
    /// sets itself.
    unsigned parameters;
};

// Every child with a debug view of its own, in row order; the three bus
// decoders have none.
Listed const kListed[] = {
    {"ClkCtrl", "SwitchedClockControl", 0},
    {"cpu", "ORVAN_Vantel-L11", 1},
    {"cpu_labeller", "Labeller", 0},
    {"clk32Mhz", "ClockDivider", 0},
    {"clk25khz", "ClockDivider", 0},
    {"SysCtrlRegs", "Halvo_SE_System_CtrlRegs", 1},
    {"ChassisCtrlRegs", "Halvo_SE_Chassis_CtrlRegs", 1},
    {"secenc_terminal", "TelnetTerminal", 5},
    {"uart0", "QD62_Uart", 14},
    {"trustedBootROM", "IntelStrataFlashJ3", 5},
    {"trustedBootROMloader", "FlashLoader", 2},
    {"trustedSRAM", "RAMDevice", 3},
    {"s32k_watchdog", "Tobral_Watchdog", 1},
    {"watchdog", "Tobral_Watchdog", 1},
    {"wdresetOrGate", "WideOrGate", 1},
    {"timer0", "Tobral_Timer", 0},
    {"timer1", "Tobral_Timer", 0},
    {"clockWatcher", "FrequencyProbe", 0},
    {"resetOrGate", "WideOrGate", 1},
    {"ppu", "PPUv1", 10},
    {"ppu_pchannel_listener", "PChannelListener", 1},
    {"secenc2ap_mhu_s", "MessageHandlingUnitV2", 0},
    {"secenc2ap_mhu_ns", "MessageHandlingUnitV2", 0},
    {"se_to_extsys0_mhu_s", "MessageHandlingUnitV2", 0},
    {"se_to_extsys0_mhu_ns", "MessageHandlingUnitV2", 0},
    {"firewall", "Firewall", 2},
    {"interrupt_collator", "Halvo_SE_Interrupt_Collator", 1},
    {"sarnic", "Sarnic", 17},
    {"sarnic_labeller", "Labeller", 0},
    {"nvm", "NVM_OTP", 5},
    {"exclusive_monitor_to_fc1", "WendraExclusiveMonitor", 11},
    {"exclusive_monitor_to_SE_RAM", "WendraExclusiveMonitor", 11},
    {"exclusive_monitor_to_SE_ROM", "WendraExclusiveMonitor", 11},
};

TEST(SecureEnclaveEngine, ListsTheCompositionAndEachChildWithAViewOnce)
{
    zg_test::TempDir folder("se-engine");
    se_engine::Session session(enclaveParameters(folder.file("nvm_image.bin")));
    ASSERT_TRUE(session.ready());
    std::vector<std::string> twice;
    std::vector<std::string> executing;
    std::map<std::string, vexal::VOKATargetInfo_t> byName = session.byName(twice, executing);
    EXPECT_EQ(twice, std::vector<std::string>());
    ASSERT_EQ(byName.count("se"), 1u);
    EXPECT_STREQ(byName["se"].targetName, "Halvo_SE");
    EXPECT_EQ(byName["se"].numberOfParameters, 6u);
    EXPECT_NE(session.target("se"), nullptr);

    std::map<std::string, Listed const*> expected;
    for (Listed const& row : kListed)
        expected.emplace(row.child, &row);
    for (std::size_t index = 0; index < Component__Halvo_SE::kChildCount; ++index) {
        std::string const child = Component__Halvo_SE::kType.children[index].name;
        std::string const path = "se." + child;
        SCOPED_TRACE(path);
        auto const row = expected.find(child);
        if (row == expected.end()) {
            // A bus decoder: no view of its own.
            EXPECT_EQ(byName.count(path), 0u);
            continue;
        }
        auto const found = byName.find(path);
        ASSERT_NE(found, byName.end());
        EXPECT_STREQ(found->second.targetName, row->second->target);
        EXPECT_EQ(found->second.numberOfParameters, row->second->parameters);
        EXPECT_NE(session.target(path), nullptr);
    }
    EXPECT_EQ(expected.size(), std::size(kListed));
    EXPECT_EQ(Component__Halvo_SE::kChildCount - std::size(kListed), 3u);
    EXPECT_EQ(executing, std::vector<std::string>{"se.cpu"});
}

TEST(SecureEnclaveEngine, DebuggerReadsAndWritesTheCoreAndTheDevices)
{
    zg_test::TempDir folder("se-engine");
    se_engine::Session session(enclaveParameters(folder.file("nvm_image.bin")));
    ASSERT_TRUE(session.ready());
    vexal::VOKA* const cpu = session.target("se.cpu");
    vexal::VOKA* const sram = session.target("se.trustedSRAM");
    vexal::VOKA* const chassis = session.target("se.ChassisCtrlRegs");
    ASSERT_NE(cpu, nullptr);
    ASSERT_NE(sram, nullptr);
    ASSERT_NE(chassis, nullptr);

    // The core's own register.
    EXPECT_TRUE(zg_test::writeRegister(*cpu, "Core", "PC", 0x100));
    EXPECT_EQ(zg_test::readRegister(*cpu, "Core", "PC"), 0x100u);
    // Memory through the core's bus master lands in the SRAM at its offset,
    // and back.
    EXPECT_TRUE(writeWord(*cpu, 0x30000100, 0x12345678));
    EXPECT_EQ(readWord(*sram, 0x100), 0x12345678u);
    EXPECT_TRUE(writeWord(*sram, 0x104, 0x0BADF00D));
    EXPECT_EQ(readWord(*cpu, 0x30000104), 0x0BADF00Du);
    // A device's register at its reset value; one written by the debugger
    // read back through the core at the block's window.
    EXPECT_EQ(zg_test::readRegister(*chassis, "Default", "SECENCCLK_CTRL"), 0x101u);
    EXPECT_TRUE(zg_test::writeRegister(*chassis, "Default", "SEC_ENC_INT_COL_MSK0", 0x5A));
    EXPECT_EQ(readWord(*cpu, 0x5008E020), 0x5Au);
}

/// Runs `body` in a child process (the kernel elaborates once per process):
/// its exit status, -1 when it did not exit.
template <class Body>
int inChildProcess(Body body)
{
    pid_t const pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(SecureEnclaveEngine, OtpImageKeepsAWrittenWordAcrossTwoRuns)
{
    constexpr std::uint64_t kOffset = 0x40;
    constexpr std::uint32_t kWritten = 0xA5C30F1E;
    zg_test::TempDir folder("se-engine");
    std::string const image = folder.file("otp.bin");

    // The first run creates the file and writes the word through it.
    EXPECT_EQ(inChildProcess([&] {
                  se_engine::Session session(enclaveParameters(image));
                  vexal::VOKA* const nvm = session.target("se.nvm");
                  if (nvm == nullptr)
                      return 2;
                  return writeWord(*nvm, kOffset, kWritten, kOtpUnit) ? 0 : 3;
              }),
              0);
    std::ifstream file(image, std::ios::binary);
    ASSERT_TRUE(file.good());
    std::vector<char> const bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), kOffset + 4);
    std::uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + kOffset, sizeof stored);
    EXPECT_EQ(stored, kWritten);

    // The second run loads it.
    EXPECT_EQ(inChildProcess([&] {
                  se_engine::Session session(enclaveParameters(image));
                  vexal::VOKA* const nvm = session.target("se.nvm");
                  if (nvm == nullptr)
                      return 2;
                  return readWord(*nvm, kOffset, kOtpUnit) == kWritten ? 0 : 3;
              }),
              0);
}

}  // namespace
