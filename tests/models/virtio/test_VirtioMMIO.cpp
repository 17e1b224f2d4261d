// The virtio-mmio transport through a bus master and its debug view: the
// identification registers of both interfaces, access width rules, queue
// registers, the legacy page registers, resets and the debug paths.

#include "tests/models/virtio/VirtioRig.h"

#include <gtest/gtest.h>

namespace virtio_test {
namespace {

// The tests compare what Rig::reg returns with this value to see that a read aborted. Calls that
// return a bus status are checked as numbers instead: 1 for a completed access and 2 for an abort.
constexpr std::uint32_t kAborted = zg_test::TestBusMaster::kAborted;

// The transport text is passed on as it is, so odd spellings and unknown words reach the model's
// own parsing. The device is enabled unless a test asks otherwise, as QueueSelection does for its
// second rig.
zg::Params transportParams(char const* transport, char const* enabled = "true")
{
    return zg::Params{{"enabled", enabled}, {"transport", transport}};
}

TEST(VirtioMMIO, IdentificationOfBothInterfaces)
{
    struct Case
    {
        char const* transport;
        bool legacy;
    };
    // Only the word "legacy", in whatever case, gives the legacy interface. An empty or unknown
    // text falls back to the modern one without failing.
    Case const cases[] = {{"modern", false}, {"", false}, {"other", false}, {"legacy", true}, {"LeGaCy", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.transport);
        Rig rig(transportParams(c.transport), 0x3);
        EXPECT_EQ(rig.legacy(), c.legacy);
        EXPECT_EQ(rig.reg(kMagic), 0x74726976u);
        EXPECT_EQ(rig.reg(kVersion), c.legacy ? 1u : 2u);
        EXPECT_EQ(rig.reg(kDeviceID), 2u);
        EXPECT_EQ(rig.reg(kVendorID), 0x746C6551u);
        EXPECT_EQ(rig.reg(kDeviceFeatures), 0x3u);
        rig.write(kDeviceFeaturesSel, 1);
        // Word 1 holds feature bits 32 to 63. The rig offers just 0x3, yet the modern interface
        // reports bit 32, Version 1, by itself. A legacy device has nothing to show there.
        EXPECT_EQ(rig.reg(kDeviceFeatures), c.legacy ? 0u : 1u);
        rig.write(kDeviceFeaturesSel, 2);
        EXPECT_EQ(rig.reg(kDeviceFeatures), c.legacy ? 0u : 1u) << "selector values above 1 are ignored";
        // A queue has to be selected before QueueNumMax means anything: with no valid selection
        // the register reads 0, as QueueSelection and ResetsOfTheTransport show.
        rig.write(kQueueSel, 0);
        EXPECT_EQ(rig.reg(kQueueNumMax), 1024u);
        // The other interface's registers abort.
        for (std::uint32_t offset :
             c.legacy ? std::vector<std::uint32_t>{kQueueReady, kQueueDescLow, kQueueUsedHigh, kConfigGeneration}
                      : std::vector<std::uint32_t>{kGuestPageSize, kQueueAlign, kQueuePFN}) {
            SCOPED_TRACE(offset);
            EXPECT_EQ(rig.reg(offset), kAborted);
            // The write is checked apart from the read, since a register that is write-only in its
            // own interface would abort on a read anyway. Only the aborted write proves that it is
            // absent here.
            EXPECT_EQ(rig.write(offset, 1), 2);
        }
        // Read-only registers refuse writes; unknown offsets abort.
        for (std::uint32_t offset : {kMagic, kVersion, kDeviceID, kVendorID, kDeviceFeatures, kQueueNumMax,
                                     kInterruptStatus, 0x0F8u, 0x018u}) {
            SCOPED_TRACE(offset);
            EXPECT_EQ(rig.write(offset, 1), 2);
        }
        EXPECT_EQ(rig.reg(0x018), kAborted);
    }
}

// Registers take aligned 32-bit accesses only, while the configuration space takes 1, 2 or 4 bytes
// at any offset, as long as the access ends within its 8 bytes.
TEST(VirtioMMIO, AccessWidthAndAlignment)
{
    Rig rig(transportParams("modern"), kVersion1);
    // Each byte holds 0x10 plus its own offset, so an expected value shows which bytes were read
    // and in which order. A word at offset 1 covers bytes 1 to 4 and gives 0x14131211, lowest
    // address in the lowest byte.
    for (std::uint32_t i = 0; i < 8; ++i)
        rig.scripted->config[i] = static_cast<std::uint8_t>(0x10 + i);
    struct Case
    {
        char const* name;
        std::uint32_t offset;
        std::int32_t log2Size;
        std::uint8_t status;
        std::uint64_t value;
    };
    // The end of the space is decided by offset plus size: a word at 4 ends at 8 and is allowed, a
    // word at 5 would end at 9 and aborts. Eight bytes at offset 0 would fit, but that width is
    // refused everywhere.
    Case const cases[] = {
        {"word register", kMagic, 2, 1, 0x74726976},
        {"byte register", kMagic, 0, 2, 0},
        {"half-word register", kMagic, 1, 2, 0},
        {"misaligned word", kMagic + 2, 2, 2, 0},
        {"configuration byte", kConfig + 7, 0, 1, 0x17},
        {"configuration half-word at an odd offset", kConfig + 3, 1, 1, 0x1413},
        {"configuration word across the alignment", kConfig + 1, 2, 1, 0x14131211},
        {"configuration word up to the end", kConfig + 4, 2, 1, 0x17161514},
        {"configuration word past the end", kConfig + 5, 2, 2, 0},
        {"double word register", kMagic, 3, 2, 0},
        {"configuration double word", kConfig, 3, 2, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t value = 0;
        EXPECT_EQ(rig.read(c.offset, value, c.log2Size), c.status);
        // An aborted read has no defined result here, so the value is compared after a completed
        // one only.
        if (c.status == 1) {
            EXPECT_EQ(value, c.value);
        }
        // A configuration write completes or aborts just as the read of the same offset and size
        // did. Completing does not mean it was stored: the device drops it and logs a text. The
        // register rows all aim at the read-only magic value, so their writes abort.
        EXPECT_EQ(rig.cpu.write(c.offset, 0, c.log2Size), c.offset >= kConfig ? c.status : 2);
    }
    // Debug accesses on the bus always abort.
    std::uint64_t value = 0;
    EXPECT_EQ(rig.cpu.read(kMagic, value, 2, true), 2);
    EXPECT_EQ(rig.cpu.write(kStatus, 1, 2, true), 2);
    // Status still reads 0, so the aborted debug write had no side effect on the device.
    EXPECT_EQ(rig.reg(kStatus), 0u);
    // There are four texts, in table order, for the four writes that lie within the space. The two
    // that aborted, the word at 5 and the double word, never reached the device and leave no text.
    EXPECT_EQ(rig.takeTexts(), (std::vector<std::string>{"vnet: Denied the write to config space @7",
                                                         "vnet: Denied the write to config space @3",
                                                         "vnet: Denied the write to config space @1",
                                                         "vnet: Denied the write to config space @4"}));
}

// A refused size leaves the earlier one in place, and the write still completes on the bus. Sizes
// must be a power of two up to 1024; 0 is stored without a warning and causes an error only when
// the queue is made ready.
TEST(VirtioMMIO, QueueSizes)
{
    struct Case
    {
        std::uint32_t value;
        char const* warning;
        std::uint32_t size;
    };
    Case const cases[] = {
        {1024, nullptr, 1024},
        {1025, "vnet: Queue's size exceeds the maximum limit", 16},
        {2048, "vnet: Queue's size exceeds the maximum limit", 16},
        {24, "vnet: Queue's size is not power of 2", 16},
        {0, nullptr, 0},
        {1, nullptr, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        Rig rig(transportParams("modern"), kVersion1);
        rig.write(kQueueSel, 0);
        // The valid size 16 goes in first so that a refused value can be told from an accepted
        // one: after 1025 or 24 the register must still hold 16, after 1 it must hold 1.
        rig.write(kQueueNum, 16);
        EXPECT_EQ(rig.write(kQueueNum, c.value), 1);
        std::vector<std::string> const texts = rig.takeTexts();
        EXPECT_EQ(texts, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
        std::uint32_t size = 0;
        EXPECT_TRUE(rig.viewRead("QueueNum", size));
        EXPECT_EQ(size, c.size);
    }
    // Size 0 and QueueReady 1: the queue breaks.
    Rig rig(transportParams("modern"), kVersion1);
    rig.negotiate(kVersion1);
    rig.write(kQueueSel, 0);
    rig.write(kQueueNum, 0);
    // All three ring addresses are given, so the size is the one thing missing when QueueReady is
    // written. The error text then has a single possible cause.
    rig.write(kQueueDescLow, 0x10000);
    rig.write(kQueueAvailLow, 0x10080);
    rig.write(kQueueUsedLow, 0x11000);
    rig.write(kQueueReady, 1);
    EXPECT_EQ(rig.takeTexts(), std::vector<std::string>{"vnet: <vq0-q0> Ring size is not specified"});
    // QueueReady keeps what the driver wrote even though the set-up failed, so reading 1 here does
    // not tell a driver that the queue works.
    EXPECT_EQ(rig.reg(kQueueReady), 1u);
}

TEST(VirtioMMIO, QueueSelection)
{
    // Queue 5 does not exist: nothing is selected and queue writes are ignored.
    Rig rig(transportParams("modern"), kVersion1);
    rig.write(kQueueSel, 5);
    EXPECT_EQ(rig.reg(kQueueNumMax), 0u);
    rig.write(kQueueNum, 8);
    // The start value differs from the expected 0, so the check fails if the view leaves the
    // variable untouched.
    std::uint32_t value = 1;
    EXPECT_TRUE(rig.viewRead("QueueNum", value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(rig.viewRead("QueueSel", value));
    // The selector itself keeps the number 5. It is the lookup of the queue that finds nothing,
    // which is why QueueNumMax read 0 and the size 8 was dropped.
    EXPECT_EQ(value, 5u);
    rig.write(kQueueSel, 1);
    rig.write(kQueueDescLow, 0x1234);
    rig.write(kQueueDescHigh, 0x5);
    EXPECT_TRUE(rig.viewRead("QueueDescHigh", value));
    EXPECT_EQ(value, 5u);
    EXPECT_TRUE(rig.viewRead("QueueDescLow", value));
    EXPECT_EQ(value, 0x1234u);
    // The address registers are write-only on the bus. The view above is the way to see what they
    // hold.
    EXPECT_EQ(rig.reg(kQueueDescLow), kAborted);

    // Disabled: probed, never brought up.
    Rig disabled(transportParams("modern", "false"), kVersion1 | 0x3);
    EXPECT_EQ(disabled.reg(kMagic), 0x74726976u);
    EXPECT_EQ(disabled.reg(kDeviceFeatures), 0x3u);
    disabled.write(kQueueSel, 0);
    // Queue 0 exists in the device model, as the last check of this test uses it, but a disabled
    // device reports no maximum size, so a driver sees it as absent.
    EXPECT_EQ(disabled.reg(kQueueNumMax), 0u);
    // Negotiation itself still works when disabled: 0xB is ACKNOWLEDGE (1), DRIVER (2) and
    // FEATURES_OK (8). The set-up and DRIVER_OK that follow have no effect on the queue.
    EXPECT_EQ(disabled.negotiate(kVersion1), 0xBu);
    disabled.setupQueue(0, 8);
    disabled.driverOk();
    EXPECT_EQ(disabled.device().queues()[0]->state(), virtio_v1::VirtQueue::kUnconfigured);
}

// A legacy driver gives one page number for the whole queue. The device multiplies it by the page
// size and works out the places of the available and used rings from the queue size and alignment.
TEST(VirtioMMIO, LegacyPagesAndQueuePFN)
{
    Rig rig(transportParams("legacy"), 0);
    rig.negotiate(0);
    rig.write(kQueueSel, 0);
    EXPECT_EQ(rig.reg(kQueueNumMax), 1024u);
    rig.write(kQueueNum, 8);
    rig.write(kQueueAlign, 4096);
    // 3000 is not a power of two, so it is dropped and the 4096 written before it stays.
    rig.write(kQueueAlign, 3000);
    std::uint32_t value = 0;
    EXPECT_TRUE(rig.viewRead("QueueAlign", value));
    EXPECT_EQ(value, 4096u);
    // Page 0x10 of 4096 bytes is address 0x10000. Eight descriptors of 16 bytes end at 0x10080,
    // where the available ring starts; rounding its end up to 4096 puts the used ring at 0x11000.
    // While a page number is set, QueueNumMax reads 0.
    rig.write(kQueuePFN, 0x10);
    EXPECT_EQ(rig.reg(kQueuePFN), 0x10u);
    EXPECT_EQ(rig.reg(kQueueNumMax), 0u);
    EXPECT_EQ(rig.device().queues()[0]->state(), virtio_v1::VirtQueue::kConfigured);
    // The used ring follows the available ring at the alignment: the device
    // wrote its flags and index there.
    rig.poke<std::uint32_t>(0x11000, 0xFFFFFFFF);
    // Writing 0 takes the queue down. Size and alignment are not written again before the second
    // set-up, so they have to outlast this. The pattern poked at 0x11000 is then overwritten with
    // 0, which shows where the device placed the used ring.
    rig.write(kQueuePFN, 0);
    EXPECT_EQ(rig.device().queues()[0]->state(), virtio_v1::VirtQueue::kUnconfigured);
    EXPECT_EQ(rig.reg(kQueueNumMax), 1024u);
    rig.write(kQueuePFN, 0x10);
    EXPECT_EQ(rig.peek<std::uint32_t>(0x11000), 0u);

    struct PageCase
    {
        std::uint32_t written;
        std::uint32_t readBack;
        std::uint32_t pfnOf0x10000;
    };
    // Apart from the last row, page size times page number is 0x10000: 4096 * 0x10, 1 * 0x10000
    // and 0x10000 * 1. The 3000 is refused and leaves 4096 from the write before it. Page number 0
    // means no queue.
    PageCase const pages[] = {
        {4096, 4096, 0x10}, {3000, 4096, 0x10}, {1, 1, 0x10000}, {0x10000, 0x10000, 1}, {0, 0, 0},
    };
    for (PageCase const& c : pages) {
        SCOPED_TRACE(c.written);
        Rig r(transportParams("legacy"), 0);
        EXPECT_EQ(r.write(kGuestPageSize, 4096), 1);
        EXPECT_EQ(r.write(kGuestPageSize, c.written), 1);
        EXPECT_EQ(r.reg(kGuestPageSize), kAborted);
        EXPECT_TRUE(r.viewRead("GuestPageSize", value));
        EXPECT_EQ(value, c.readBack);
        r.write(kQueueSel, 0);
        r.write(kQueueNum, 8);
        r.write(kQueueAlign, 4096);
        r.write(kQueuePFN, c.pfnOf0x10000);
        // With a page shift of 32 the number lands in the high word: past
        // every memory, so the queue cannot be set up.
        std::uint64_t const desc = c.written == 0 ? 0 : 0x10000;
        EXPECT_EQ(r.device().queues()[0]->state(),
                  desc != 0 ? virtio_v1::VirtQueue::kConfigured : virtio_v1::VirtQueue::kUnconfigured);
        EXPECT_EQ(r.reg(kQueuePFN), c.pfnOf0x10000);
    }
    // Page size 0 is stored and acts as a shift of 32, so page number 1 becomes address
    // 0x100000000. The descriptor table cannot be reached there, yet QueuePFN still reads back 1.
    Rig shifted(transportParams("legacy"), 0);
    shifted.write(kGuestPageSize, 0);
    shifted.write(kQueueSel, 0);
    shifted.write(kQueueNum, 8);
    shifted.write(kQueuePFN, 1);
    EXPECT_EQ(shifted.reg(kQueuePFN), 1u);
    EXPECT_EQ(shifted.takeTexts(), std::vector<std::string>{"vnet: <vq0-q0> Fail to setup descriptor table"});
}

TEST(VirtioMMIO, ResetsOfTheTransport)
{
    // Status 0x100: only the low byte counts; transport registers and device reset.
    {
        Rig rig(transportParams("modern"), kVersion1);
        rig.negotiate(kVersion1);
        rig.setupQueue(0, 8);
        rig.driverOk();
        // The selector is set to 1 so that its return to 0 after the reset can be seen.
        rig.write(kDriverFeaturesSel, 1);
        rig.write(kStatus, 0x100);
        EXPECT_EQ(rig.reg(kStatus), 0u);
        EXPECT_EQ(rig.device().queues()[0]->state(), virtio_v1::VirtQueue::kUnconfigured);
        std::uint32_t value = 1;
        EXPECT_TRUE(rig.viewRead("DriverFeaturesSel", value));
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(rig.reg(kQueueNumMax), 0u) << "QueueSel no longer selects";
    }
    // The reset behaviour leaves the device as it was.
    {
        Rig rig(transportParams("modern"), kVersion1);
        rig.negotiate(kVersion1);
        rig.setupQueue(0, 8);
        rig.driverOk();
        // This resets the transport's registers alone. Status 0xF and the active queue belong to
        // the device and survive, while the queue address and QueueReady read 0 afterwards, so
        // here the registers no longer describe the running queue.
        rig.transport->getControlPort().reset(0);
        EXPECT_EQ(rig.reg(kStatus), 0xFu);
        EXPECT_EQ(rig.device().queues()[0]->state(), virtio_v1::VirtQueue::kActive);
        std::uint32_t value = 1;
        EXPECT_TRUE(rig.viewRead("QueueDescLow", value));
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(rig.reg(kQueueReady), 0u);
    }
}

TEST(VirtioMMIO, DebugViewRegisters)
{
    Rig rig(transportParams("modern"), kVersion1 | 0x3);
    // The driver accepts 0x1 out of the offered 0x3, so the view's DriverFeatures can be told from
    // DeviceFeatures. Negotiation leaves both feature selectors at 0, which the table below
    // expects.
    rig.negotiate(kVersion1 | 0x1);
    rig.write(kQueueSel, 0);
    rig.write(kInterruptACK, 0x1);
    struct Case
    {
        char const* name;
        std::uint32_t offset;
        std::uint32_t value;
    };
    Case const writeOnly[] = {
        {"DeviceFeaturesSel", kDeviceFeaturesSel, 0},
        {"DriverFeatures", kDriverFeatures, 0x1},
        {"DriverFeaturesSel", kDriverFeaturesSel, 0},
        {"InterruptACK", kInterruptACK, 0x1},
        {"QueueSel", kQueueSel, 0},
    };
    for (Case const& c : writeOnly) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rig.reg(c.offset), kAborted);
        std::uint32_t value = 0xFFFF;
        EXPECT_TRUE(rig.viewRead(c.name, value));
        EXPECT_EQ(value, c.value);
    }
    std::uint32_t value = 0;
    EXPECT_TRUE(rig.viewRead("Status", value));
    // DRIVER_OK (4) is still missing from 0xB, because driverOk is called further down.
    EXPECT_EQ(value, 0xBu);
    for (char const* name : {"MagicValue", "Version", "DeviceID", "VendorID", "DeviceFeatures", "QueueNumMax",
                             "InterruptStatus", "ConfigGeneration"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(rig.viewWrite(name, 1));
    }
    // A write through the view acts as a guest write.
    rig.setupQueue(0, 8);
    rig.driverOk();
    EXPECT_TRUE(rig.viewWrite("QueueNotify", 0));
    // Exactly one entry is expected, so neither the queue set-up nor driverOk may notify the
    // device by itself.
    EXPECT_EQ(std::count(rig.scripted->log.begin(), rig.scripted->log.end(), "notify 0"), 1);
    EXPECT_TRUE(rig.viewRead("QueueNotify", value));
    EXPECT_EQ(value, 0u);
}

TEST(VirtioMMIO, DebugViewLayoutOfEachInterface)
{
    auto names = [](Rig const& rig) {
        std::vector<std::string> out;
        for (auto const& entry : rig.viewMap())
            out.push_back(entry.first);
        return out;
    };
    auto has = [](std::vector<std::string> const& list, char const* name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    Rig modern(transportParams("modern"), kVersion1);
    Rig legacy(transportParams("legacy"), 0);
    std::vector<std::string> const m = names(modern);
    std::vector<std::string> const l = names(legacy);
    for (char const* name :
         {"QueueReady", "QueueDescLow", "QueueUsedHigh", "ConfigGeneration", "Features OK", "Needs Reset"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(has(m, name));
        EXPECT_FALSE(has(l, name));
    }
    for (char const* name : {"GuestPageSize", "QueueAlign", "QueuePFN", "Notify on Empty"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(has(m, name));
        EXPECT_TRUE(has(l, name));
    }
    EXPECT_EQ(m.front(), "MagicValue");
    EXPECT_EQ(modern.transport->view()->targetFeatures().targetName, std::string("VirtioBlockMMIO"));
    EXPECT_EQ(modern.transport->view()->targetFeatures().targetVersion, std::string("11.23.25"));
    // The feature fields sit at their bit numbers, 32 and 33 included.
    std::vector<std::pair<std::string, std::uint32_t>> features;
    // The map is walked in order and names may repeat, so the list keeps each occurrence. The
    // three fields turn up in two groups, both with the same bit numbers.
    for (auto const& entry : modern.viewMap()) {
        if (entry.first == "Version 1" || entry.first == "IOMMU" || entry.first == "Ring Event Index")
            features.push_back(entry);
    }
    EXPECT_EQ(features, (std::vector<std::pair<std::string, std::uint32_t>>{{"Ring Event Index", 29},
                                                                            {"Version 1", 32},
                                                                            {"IOMMU", 33},
                                                                            {"Ring Event Index", 29},
                                                                            {"Version 1", 32},
                                                                            {"IOMMU", 33}}));
}

}  // namespace
}  // namespace virtio_test
