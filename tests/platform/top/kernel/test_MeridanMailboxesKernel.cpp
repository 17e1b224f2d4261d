// The platform's mailboxes as firmware meets them: each core rings a
// doorbell through its own memory space, and the receiving core's interrupt
// input (the receiving side's only wired mailbox line, its combined
// interrupt) follows the channel: raised by the set, dropped by the clear,
// never raised while the channel is masked.

#include "tests/platform/top/kernel/PlatformKernelRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace test_meridan_mailboxes_kernel {

using meridan_kernel_test::PlatformOnKernel;

constexpr char kHostCore[] = "Meridan.host.cluster0.cpu0";
constexpr char kEnclaveCore[] = "Meridan.se.cpu";
constexpr char kExtsysCore[] = "Meridan.extsys0.cpu";
constexpr char kHostGic[] = "Meridan.host.gic";

// Frame offsets of channel 0 and of the frame registers the rows use.
constexpr std::uint64_t kChSt = 0x00, kChSet = 0x0C, kChStMsk = 0x04, kChClr = 0x08, kChMskSet = 0x14, kChMskClr = 0x18,
                        kAccessRequest = 0xF88, kIntSt = 0xF90, kIntEn = 0xF98;

/// One mailbox: where its sender frame lies in the sending core's memory
/// space, its receiver frame in the receiving core's, and the input of the
/// receiving side that its combined interrupt reaches.
struct Mailbox
{
    char const* name;
    char const* sender;
    std::uint64_t senderFrame;
    char const* receiver;
    std::uint64_t receiverFrame;
    char const* model;
    char const* input;
};

// Typed from the compositions' address maps and wiring: the host's mailboxes
// towards the enclave and the external system, the enclave's towards the
// host and the external system, the harness's from the external system. The
// external system's mailboxes towards the enclave arrive on chassis inputs
// 65 and 67, which the interrupt collator ORs into intisr[0].
Mailbox const kMailboxes[] = {
    {"host.ap2secenc_mhu_s", kHostCore, 0x1B800000, kEnclaveCore, 0x50004000, kEnclaveCore, "intisr[23]"},
    {"host.ap2secenc_mhu_ns", kHostCore, 0x1B820000, kEnclaveCore, 0x50006000, kEnclaveCore, "intisr[28]"},
    {"host.host_to_extsys0_mhu_s", kHostCore, 0x1B000000, kExtsysCore, 0x40100000, kExtsysCore, "intisr[2]"},
    {"host.host_to_extsys0_mhu_ns", kHostCore, 0x1B020000, kExtsysCore, 0x40120000, kExtsysCore, "intisr[4]"},
    {"se.secenc2ap_mhu_s", kEnclaveCore, 0x50003000, kHostCore, 0x1B810000, kHostGic, "irqs[10]"},
    {"se.secenc2ap_mhu_ns", kEnclaveCore, 0x50005000, kHostCore, 0x1B830000, kHostGic, "irqs[45]"},
    {"se.se_to_extsys0_mhu_s", kEnclaveCore, 0x50010000, kExtsysCore, 0x40140000, kExtsysCore, "intisr[6]"},
    {"se.se_to_extsys0_mhu_ns", kEnclaveCore, 0x50012000, kExtsysCore, 0x40160000, kExtsysCore, "intisr[8]"},
    {"extsys_harness0.extsys_to_host_mhu_s", kExtsysCore, 0x40110000, kHostCore, 0x1B010000, kHostGic, "irqs[12]"},
    {"extsys_harness0.extsys_to_host_mhu_ns", kExtsysCore, 0x40130000, kHostCore, 0x1B030000, kHostGic, "irqs[47]"},
    {"extsys_harness0.extsys_to_se_mhu_s", kExtsysCore, 0x40150000, kEnclaveCore, 0x50011000, kEnclaveCore,
     "intisr[0]"},
    {"extsys_harness0.extsys_to_se_mhu_ns", kExtsysCore, 0x40170000, kEnclaveCore, 0x50013000, kEnclaveCore,
     "intisr[0]"},
};

/// Every interrupt input a mailbox could reach: the three receiving models'
/// "Inputs" groups, by "<model> <port>" (levels and call counts).
std::map<std::string, std::uint64_t> allInputs(PlatformOnKernel& rig)
{
    std::map<std::string, std::uint64_t> all;
    for (char const* model : {kHostGic, kEnclaveCore, kExtsysCore})
        for (auto const& [name, value] : rig.inputs(model))
            all[std::string(model) + " " + name] = value;
    return all;
}

/// The inputs (without ".count") whose level or count differs.
std::set<std::string> changed(std::map<std::string, std::uint64_t> const& before,
                              std::map<std::string, std::uint64_t> const& after)
{
    std::string const suffix = ".count";
    std::set<std::string> inputs;
    for (auto const& [name, value] : after) {
        auto const was = before.find(name);
        if (was != before.end() && was->second == value)
            continue;
        bool const count =
            name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        inputs.insert(count ? name.substr(0, name.size() - suffix.size()) : name);
    }
    return inputs;
}

// Rows run on one platform and leave it as they found it (channel clear,
// mask clear, access released), so that no row is met by another's level.
TEST(MeridanMailboxes, ADoorbellRaisesExactlyTheReceiversInput)
{
    PlatformOnKernel rig;
    constexpr std::uint64_t kSet = 0, kClear = 1;
    for (Mailbox const& box : kMailboxes) {
        SCOPED_TRACE(box.name);
        std::string const input = std::string(box.model) + " " + box.input;
        auto const sender = [&](std::uint64_t offset, std::uint32_t value) {
            EXPECT_TRUE(rig.coreWrite(box.sender, box.senderFrame + offset, value)) << offset;
        };
        auto const receiver = [&](std::uint64_t offset, std::uint32_t value) {
            EXPECT_TRUE(rig.coreWrite(box.receiver, box.receiverFrame + offset, value)) << offset;
        };
        auto const received = [&](std::uint64_t offset) {
            return rig.coreRead(box.receiver, box.receiverFrame + offset);
        };

        // The inputs after a step, which must have changed `input` alone,
        // to `level`.
        auto const onlyInputTo = [&](std::map<std::string, std::uint64_t> const& before, std::uint64_t level) {
            std::map<std::string, std::uint64_t> after = allInputs(rig);
            EXPECT_EQ(changed(before, after), std::set<std::string>{input});
            EXPECT_EQ(after[input], level);
            return after;
        };

        // The frames are of revision 2.1: the combined interrupt is enabled.
        EXPECT_EQ(0x4u, received(kIntEn));
        sender(kAccessRequest, 1);

        std::map<std::string, std::uint64_t> const idle = allInputs(rig);
        sender(kChSet, 1);
        std::map<std::string, std::uint64_t> const rung = onlyInputTo(idle, kSet);
        EXPECT_EQ(0x1u, received(kChSt));
        EXPECT_EQ(0x1u, received(kChStMsk));
        EXPECT_EQ(0x4u, received(kIntSt));

        receiver(kChClr, 1);
        std::map<std::string, std::uint64_t> const cleared = onlyInputTo(rung, kClear);
        EXPECT_EQ(0u, received(kChSt));
        EXPECT_EQ(0u, received(kIntSt));

        // Masked, the doorbell is seen in the status and raises nothing.
        receiver(kChMskSet, 1);
        sender(kChSet, 1);
        EXPECT_EQ(changed(cleared, allInputs(rig)), std::set<std::string>{});
        EXPECT_EQ(0x1u, received(kChSt));
        EXPECT_EQ(0u, received(kChStMsk));
        EXPECT_EQ(0u, received(kIntSt));

        receiver(kChClr, 1);
        receiver(kChMskClr, 1);
        sender(kAccessRequest, 0);
        EXPECT_EQ(changed(cleared, allInputs(rig)), std::set<std::string>{});
    }
}

}  // namespace test_meridan_mailboxes_kernel
