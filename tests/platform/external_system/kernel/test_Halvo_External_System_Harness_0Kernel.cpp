// The external system's harness and the parameters that the harness and the
// external system publish: forced child values, the two decoders' routes,
// the reset inputs and the parameter list a host sees.

#include "Framework/components/runtime/ComponentFactory.h"
#include "platform/board_devices/IntelStrataFlashJ3.h"
#include "platform/external_system/Halvo_External_System.h"
#include "platform/external_system/Halvo_External_System_Harness_0.h"

#include "tests/platform/external_system/support/RecordingSlave.h"
#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace test_halvo_harness_kernel {

using namespace host_blocks_kernel_test;
using Meridan_NMS::Component__Halvo_External_System_Harness_0;
using Meridan_NMS::Halvo_External_System_Harness_0_ComponentFactoryClass;

constexpr std::uint64_t kIdentification = 0xFC8;
// Product 118, minor revision 1.
constexpr std::uint64_t kForcedIdentification = 0x761143B;
constexpr std::uint64_t kChannels = 0xF80;

class Harness
{
public:
    explicit Harness(zg::Params const& params = zg::Params()) : instance(harness, "top:harness", params)
    {
        zg::Port::connectToWithResult(instance.port("extsys_to_host_wendra_m"), host.port());
        zg::Port::connectToWithResult(instance.port("extsys_to_se_wendra_m"), enclave.port());
        instance.elaborate();
    }
    /// A 32-bit read through one of the harness's bus inputs; the status.
    std::uint8_t read(char const* input, std::uint64_t address, std::uint64_t& value)
    {
        return masters.read(instance.port(input), address, value);
    }
    std::uint8_t write(char const* input, std::uint64_t address, std::uint64_t value)
    {
        return masters.write(instance.port(input), address, value);
    }

    kernel_test::KernelHarness harness;
    extsys_test::RecordingSlave host;
    extsys_test::RecordingSlave enclave;
    Masters masters;
    Instance<Halvo_External_System_Harness_0_ComponentFactoryClass> instance;
};

TEST(HarnessKernel, ForcedValuesReplaceTheHosts)
{
    Harness rig(zg::Params{{"extsys_flash.size", "0x80000"},
                           {"extsys_to_host_mhu_s.NUM_CH", "9"},
                           {"extsys_to_se_mhu_s.product_id", "5"},
                           {"extsys_to_se_mhu_ns.minor_revision", "0"}});
    auto& harness = static_cast<Component__Halvo_External_System_Harness_0&>(rig.instance.component());
    auto* flash = dynamic_cast<Meridan_NMS::Component__IntelStrataFlashJ3*>(harness.child("extsys_flash"));
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->size, 0x40000u);
    // The receiver frames of the four mailboxes, from the host side.
    for (std::uint64_t frame : {0x1B010000ull, 0x1B030000ull, 0x50011000ull, 0x50013000ull}) {
        SCOPED_TRACE(frame);
        std::uint64_t value = 0;
        EXPECT_EQ(rig.read("host_to_extsys_wendra_s", frame + kChannels, value), 1);
        EXPECT_EQ(value, 4u);
        EXPECT_EQ(rig.read("host_to_extsys_wendra_s", frame + kIdentification, value), 1);
        EXPECT_EQ(value, kForcedIdentification);
    }
}

struct Route
{
    std::uint64_t address;
    /// 'F' the flash, 'H' the host, 'E' the enclave, 'M' a mailbox's sender
    /// frame, '-' no range.
    char to;
};

TEST(HarnessKernel, ExternalSystemAccessesGoWhereTheMapSays)
{
    Harness rig;
    Route const routes[] = {
        {0x00000000, 'F'}, {0x0003FFFC, 'F'}, {0x00040000, 'H'}, {0x1FFFFFFC, 'H'}, {0x20008000, '-'},
        {0x40003000, '-'}, {0x40100000, 'H'}, {0x40120FFC, 'H'}, {0x60000000, 'H'}, {0xA0010000, 'H'},
        {0xA0000000, '-'}, {0x40140000, 'E'}, {0x40160000, 'E'}, {0x40110000, 'M'}, {0x40130000, 'M'},
        {0x40150000, 'M'}, {0x40170000, 'M'},
    };
    for (Route const& route : routes) {
        SCOPED_TRACE(route.address);
        std::uint64_t value = 0;
        std::uint8_t const status =
            rig.read("extsys_wendra_s", route.to == 'M' ? route.address + kIdentification : route.address, value);
        std::vector<std::uint64_t> const host = rig.host.take();
        std::vector<std::uint64_t> const enclave = rig.enclave.take();
        EXPECT_EQ(host, route.to == 'H' ? std::vector<std::uint64_t>{route.address} : std::vector<std::uint64_t>{});
        EXPECT_EQ(enclave, route.to == 'E' ? std::vector<std::uint64_t>{route.address} : std::vector<std::uint64_t>{});
        if (route.to == '-') {
            EXPECT_NE(status, 1);
        } else {
            EXPECT_EQ(status, 1);
        }
        if (route.to == 'M') {
            EXPECT_EQ(value, kForcedIdentification);
        }
    }
}

TEST(HarnessKernel, BothIncomingPortsReachEveryReceiverFrame)
{
    Harness rig;
    for (char const* input : {"host_to_extsys_wendra_s", "se_to_extsys_wendra_s"}) {
        SCOPED_TRACE(input);
        std::uint64_t value = 0;
        EXPECT_EQ(rig.read(input, 0x50011000 + kIdentification, value), 1);
        EXPECT_EQ(value, kForcedIdentification);
        EXPECT_EQ(rig.read(input, 0x1B030000 + kChannels, value), 1);
        EXPECT_EQ(value, 4u);
        EXPECT_NE(rig.read(input, 0x50012000, value), 1);
    }
}

TEST(HarnessKernel, TheHarnessResetFollowsOutward)
{
    Harness rig;
    std::vector<int> seen;
    Meridan_NMS::Signal_63 follower;
    follower.setValue.bind(
        &seen, +[](void* self, zg::Signal::State state) { static_cast<std::vector<int>*>(self)->push_back(state); });
    zg::Port::connectToWithResult(rig.instance.port("extsys_mhu_reset"), &follower);
    Meridan_NMS::Signal_63 harnessReset;
    Meridan_NMS::Signal_63 hostReset;
    Meridan_NMS::Signal_63 enclaveReset;
    zg::Port::connectToWithResult(&harnessReset, rig.instance.port("extsys_harness_reset"));
    zg::Port::connectToWithResult(&hostReset, rig.instance.port("host_mhu_reset"));
    zg::Port::connectToWithResult(&enclaveReset, rig.instance.port("se_mhu_reset"));
    hostReset.setValue(zg::Signal::Set);
    hostReset.setValue(zg::Signal::Clear);
    enclaveReset.setValue(zg::Signal::Set);
    enclaveReset.setValue(zg::Signal::Clear);
    EXPECT_TRUE(seen.empty());
    harnessReset.setValue(zg::Signal::Set);
    harnessReset.setValue(zg::Signal::Clear);
    EXPECT_EQ(seen, (std::vector<int>{zg::Signal::Set, zg::Signal::Clear}));
    // The mailboxes still answer after their resets.
    std::uint64_t value = 0;
    EXPECT_EQ(rig.read("host_to_extsys_wendra_s", 0x1B010000 + kChannels, value), 1);
    EXPECT_EQ(value, 4u);
}

// Each mailbox's sender frame as the external system reaches it and its
// receiver frame as the host or the enclave does.
struct Mailbox
{
    char const* name;
    std::uint64_t sender;
    std::uint64_t receiver;
    /// Which of host_mhu_reset ('H') and se_mhu_reset ('E') resets its
    /// receiver side.
    char receiverReset;
};

Mailbox const kMailboxes[] = {
    {"extsys_to_host_mhu_s", 0x40110000, 0x1B010000, 'H'},
    {"extsys_to_host_mhu_ns", 0x40130000, 0x1B030000, 'H'},
    {"extsys_to_se_mhu_s", 0x40150000, 0x50011000, 'E'},
    {"extsys_to_se_mhu_ns", 0x40170000, 0x50013000, 'E'},
};

// Channel 0's status and its set register on the sender side (readable only
// while access is granted), and the sender's access request; channel 0's
// mask status and mask set register on the receiver side.
constexpr std::uint64_t kSenderStatus = 0x000;
constexpr std::uint64_t kSenderSet = 0x00C;
constexpr std::uint64_t kAccessRequest = 0xF88;
constexpr std::uint64_t kMaskStatus = 0x010;
constexpr std::uint64_t kMaskSet = 0x014;

struct ResetInput
{
    char const* port;
    /// 'S' every sender side, else the receiver sides of that group.
    char resets;
};

void PrintTo(ResetInput const& input, std::ostream* out)
{
    *out << input.port;
}

ResetInput const kResetInputs[] = {
    {"extsys_harness_reset", 'S'},
    {"host_mhu_reset", 'H'},
    {"se_mhu_reset", 'E'},
};

// The inputs on one harness: each row sets the mailboxes up again and
// releases its input before the next.
TEST(HarnessResetKernel, ReachesItsMailboxSides)
{
    Harness rig;
    // Joined for the whole test: a port stays joined to its driver.
    std::vector<Meridan_NMS::Signal_63> resets(std::size(kResetInputs));
    for (std::size_t row = 0; row < std::size(kResetInputs); ++row) {
        ResetInput const& input = kResetInputs[row];
        SCOPED_TRACE(testing::PrintToString(input));
        for (Mailbox const& mailbox : kMailboxes) {
            EXPECT_EQ(rig.write("extsys_wendra_s", mailbox.sender + kAccessRequest, 1), 1) << mailbox.name;
            EXPECT_EQ(rig.write("extsys_wendra_s", mailbox.sender + kSenderSet, 3), 1) << mailbox.name;
            EXPECT_EQ(rig.write("host_to_extsys_wendra_s", mailbox.receiver + kMaskSet, 5), 1) << mailbox.name;
        }
        Meridan_NMS::Signal_63& reset = resets[row];
        zg::Port::connectToWithResult(&reset, rig.instance.port(input.port));
        // Clear leaves both sides alone; Set resets.
        for (zg::Signal::State const state : {zg::Signal::Clear, zg::Signal::Set}) {
            SCOPED_TRACE(state == zg::Signal::Set ? "Set" : "Clear");
            reset.setValue(state);
            bool const set = state == zg::Signal::Set;
            for (Mailbox const& mailbox : kMailboxes) {
                SCOPED_TRACE(mailbox.name);
                // A receiver reset withdraws the sender's access: ask again.
                EXPECT_EQ(rig.write("extsys_wendra_s", mailbox.sender + kAccessRequest, 1), 1);
                std::uint64_t value = 9;
                EXPECT_EQ(rig.read("extsys_wendra_s", mailbox.sender + kSenderStatus, value), 1);
                EXPECT_EQ(value, set && input.resets == 'S' ? 0u : 3u);
                EXPECT_EQ(rig.read("host_to_extsys_wendra_s", mailbox.receiver + kMaskStatus, value), 1);
                EXPECT_EQ(value, set && input.resets == mailbox.receiverReset ? 0u : 5u);
            }
        }
        reset.setValue(zg::Signal::Clear);
    }
}

TEST(HarnessKernel, DiagnosticsLookup)
{
    EXPECT_EQ(Component__Halvo_External_System_Harness_0::lookupDiagnosticsParameterId("diagnostics"), 0x10000000u);
    EXPECT_EQ(Component__Halvo_External_System_Harness_0::lookupDiagnosticsParameterId(""), 0xFFFFFFFFu);
    EXPECT_EQ(Component__Halvo_External_System_Harness_0::lookupDiagnosticsParameterId("size"), 0u);
}

/// Every parameter a factory publishes, as "<path>.<name>" (the own ones by
/// name alone).
std::vector<std::string> publishedNames(zg::ComponentFactory* factory)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < factory->getNumberOfTargetInfos(); ++i) {
        zg::TargetInfoEntry const* entry = factory->getTargetInfo(i);
        for (std::uint32_t p = 0; p < entry->parameterCount; ++p) {
            std::string const name = entry->parameterInfos[p].name;
            names.push_back(entry->instancePath.empty() ? name : entry->instancePath + "." + name);
        }
    }
    factory->dereference();
    return names;
}

bool listed(std::vector<std::string> const& names, char const* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(PublishedParameters, ForcedChildParametersAreHidden)
{
    std::vector<std::string> const harness =
        publishedNames(Halvo_External_System_Harness_0_ComponentFactoryClass::create());
    for (char const* shown : {"diagnostics", "extsys_flashloader.fname", "extsys_flash.trapwrite"})
        EXPECT_TRUE(listed(harness, shown)) << shown;
    for (char const* hidden : {"extsys_flash.size", "extsys_to_host_mhu_s.NUM_CH", "extsys_to_se_mhu_ns.minor_revision",
                               "extsys_to_host_mhu_ns.product_id"})
        EXPECT_FALSE(listed(harness, hidden)) << hidden;

    std::vector<std::string> const system =
        publishedNames(Meridan_NMS::Halvo_External_System_ComponentFactoryClass::create());
    std::vector<std::string> const own(system.begin(), system.begin() + 5);
    EXPECT_EQ(own, (std::vector<std::string>{"diagnostics", "SRAM0_config", "ref_clk_frequency", "extsys_label",
                                             "monitor_clocks"}));
    for (char const* shown :
         {"watchdog.simhalt", "uart0.baud_rate", "extsys_terminal.start_port", "timer0.clk_div.mul"})
        EXPECT_TRUE(listed(system, shown)) << shown;
    for (char const* hidden :
         {"SRAM0.size", "uart0.revision", "cpu.WIC", "cpu_labeller.label", "clkRef.mul", "clkRef.div", "clk32Mhz.mul",
          "clk25khz.div", "clockWatcher.diagnostics", "timer0.busslave.size", "watchdog.busslave.size"})
        EXPECT_FALSE(listed(system, hidden)) << hidden;
}

}  // namespace test_halvo_harness_kernel
