// The device core through a scripted driver: chains and every queue error,
// indirect tables, status and feature rules, interrupt decisions, the used
// batch, configuration writes, and the ring byte order of a driver that
// never resets the device.

#include "tests/models/virtio/VirtioRig.h"

#include <functional>
#include <gtest/gtest.h>

namespace virtio_test {
namespace {

// The transport name is passed on as written; the feature test also uses "Legacy" to show that its
// case does not matter.
zg::Params enabledParams(char const* transport = "modern")
{
    return zg::Params{{"enabled", "true"}, {"transport", transport}};
}

/// A modern scripted device with queue 0 of 8 entries, active.
struct ActiveRig : Rig
{
    // The device is built with VERSION_1 on offer, but a legacy driver leaves it out of its choice
    // because that bit lies in the high feature word.
    explicit ActiveRig(std::uint64_t features, std::uint16_t size = 8, char const* transport = "modern")
        : Rig(enabledParams(transport), features | kVersion1)
    {
        negotiate(legacy() ? features : features | kVersion1);
        setupQueue(0, size);
        driverOk();
        // Drops whatever start-up reported, so a test sees only messages it caused itself.
        takeMessages();
    }
};

using Segments = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// Reduces the device's segments to plain address and length pairs, which gtest can compare and
// print against the expected lists.
std::vector<std::pair<std::uint64_t, std::uint32_t>> segmentsOf(virtio_v1::SegmentList const& list)
{
    Segments out;
    for (auto const& s : list)
        out.emplace_back(s.address, s.length);
    return out;
}

// One descriptor layout and its outcome. The segment lists are checked only when error is null; a
// failing chain is not handed to the device type at all.
struct ChainCase
{
    char const* name;
    std::uint64_t features;
    /// Lays the chain out; returns the head to offer.
    std::function<std::uint16_t(Rig&)> lay;
    /// Empty: the chain pops with these segments.
    char const* error;
    Segments readable;
    Segments writable;
};

// Each case offers one chain and notifies once; the scripted device pops it inside that
// notification, so the result can be checked right after.
TEST(VirtioDevice, ChainsAndTheirQueueErrors)
{
    // Lies between the ring areas at 0x10000 and 0x20000 and the data buffers from 0x40000 on, so
    // a table overwrites neither.
    constexpr std::uint64_t kTable = 0x30000;
    ChainCase const cases[] = {
        {"readable then writable",
         0,
         [](Rig& r) {
             // addChain links the three entries because their next is 0. The empty one in the
             // middle is followed but yields no segment, hence a single readable segment in the
             // expectation.
             return r.addChain(0, {{0x40000, 100, kNext, 0}, {0x41000, 0, kNext, 0}, {0x42000, 200, kWrite, 0}});
         },
         nullptr,
         {{0x40000, 100}},
         {{0x42000, 200}}},
        {"readable after writable",
         0,
         [](Rig& r) {
             // Once a device-writable buffer has appeared, a readable one may not follow; the
             // order is checked while the chain is walked.
             return r.addChain(0, {{0x40000, 100, kWrite | kNext, 0}, {0x42000, 200, 0, 0}});
         },
         "Writeable buffer not follow readable buffer",
         {},
         {}},
        {"head past the table", 0, [](Rig&) { return std::uint16_t{8}; }, "Found invalid descriptor index", {}, {}},
        {"next past the table",
         0,
         [](Rig& r) {
             // A next other than 0 is stored as given, so 9 reaches the device although the table
             // has entries 0 to 7.
             return r.addChain(0, {{0x40000, 100, kNext, 9}});
         },
         "Found invalid descriptor index",
         {},
         {}},
        {"loop",
         0,
         [](Rig& r) {
             // Written with putDesc because addChain takes a next of 0 to mean the following slot:
             // entry 1 would then point to 2 and the loop would be lost.
             r.putDesc(r.rings[0].desc, 0, {0x40000, 10, kNext, 1});
             r.putDesc(r.rings[0].desc, 1, {0x40100, 10, kNext, 0});
             return std::uint16_t{0};
         },
         "Found unexpected loop in descriptor chain",
         {},
         {}},
        {"loop of zero-length descriptors",
         0,
         [](Rig& r) {
             // The loop has to be found by counting descriptors. These have no length and add no
             // segment, so neither the byte total nor the segment count would ever grow.
             for (std::uint16_t i = 0; i < 8; ++i)
                 r.putDesc(r.rings[0].desc, i, {0, 0, kNext, static_cast<std::uint16_t>((i + 1) % 8)});
             return std::uint16_t{0};
         },
         "Found unexpected loop in descriptor chain",
         {},
         {}},
        {"eight zero-length descriptors end without a segment",
         0,
         [](Rig& r) {
             // The counterpart of the loop above: eight visits are exactly as many as the ring has
             // entries and are still allowed. The last entry has a next of 8, which is out of
             // range but ignored because its NEXT flag is clear.
             for (std::uint16_t i = 0; i < 8; ++i)
                 r.putDesc(r.rings[0].desc, i,
                           {0, 0, static_cast<std::uint16_t>(i < 7 ? kNext : 0), static_cast<std::uint16_t>(i + 1)});
             return std::uint16_t{0};
         },
         nullptr,
         {},
         {}},
        {"indirect not negotiated",
         0,
         [](Rig& r) {
             // The table would hold two descriptors, but its contents do not matter: the flag
             // alone is an error when the feature was not agreed.
             return r.addChain(0, {{kTable, 32, kIndirect, 0}});
         },
         "Found unexpected indirect descriptor table",
         {},
         {}},
        {"indirect table",
         kIndirectDesc,
         [](Rig& r) {
             // The direct descriptor comes first and the table's entries continue the same chain,
             // so 0x43000 precedes 0x40000 in the readable list.
             r.putDesc(kTable, 0, {0x40000, 64, kNext, 1});
             r.putDesc(kTable, 1, {0x41000, 1500, kWrite, 0});
             return r.addChain(0, {{0x43000, 16, kNext, 0}, {kTable, 32, kIndirect, 0}});
         },
         nullptr,
         {{0x43000, 16}, {0x40000, 64}},
         {{0x41000, 1500}}},
        {"indirect shorter than one descriptor ends the chain",
         kIndirectDesc,
         [](Rig& r) {
             // A descriptor takes 16 bytes, so 15 bytes hold none. This is no error: the chain
             // ends with what was gathered before the table.
             return r.addChain(0, {{0x43000, 16, kNext, 0}, {kTable, 15, kIndirect, 0}});
         },
         nullptr,
         {{0x43000, 16}},
         {}},
        {"indirect inside indirect",
         kIndirectDesc,
         [](Rig& r) {
             // Here the feature is agreed and the outer table is accepted; its entry 0 is refused
             // because a table may not lead to another one. The message is the same as for a table
             // without the feature.
             r.putDesc(kTable, 0, {kTable + 0x100, 16, kIndirect, 0});
             return r.addChain(0, {{kTable, 16, kIndirect, 0}});
         },
         "Found unexpected indirect descriptor table",
         {},
         {}},
        {"indirect next past its table",
         kIndirectDesc,
         [](Rig& r) {
             // Inside a table, next is checked against the table's own size. 16 bytes hold one
             // descriptor, so index 1 is out of range although the ring itself has eight entries.
             r.putDesc(kTable, 0, {0x40000, 16, kNext, 1});
             return r.addChain(0, {{kTable, 16, kIndirect, 0}});
         },
         "Found invalid descriptor index",
         {},
         {}},
        {"too large indirect table",
         kIndirectDesc,
         [](Rig& r) {
             // 65536 descriptors are one more than a 16-bit index range can count as a size. The
             // table would span 0x30000 to 0x130000, inside readable memory, so the size is what
             // fails and not the access.
             return r.addChain(0, {{kTable, 65536u * 16, kIndirect, 0}});
         },
         "Too large indirect descriptor table",
         {},
         {}},
        {"unreadable indirect table",
         kIndirectDesc,
         [](Rig& r) {
             // Sits in the aborting half of the address space, so reading the table itself fails.
             return r.addChain(0, {{kAbortBase + 0x1000, 32, kIndirect, 0}});
         },
         "Failed to read indirect descriptor table",
         {},
         {}},
        {"total over 32 bits",
         0,
         [](Rig& r) {
             // Readable and writable lengths are added together: 0xFFFFFFF0 + 0x20 is 0x100000010,
             // which no longer fits in 32 bits. Each length on its own would.
             return r.addChain(0, {{0x40000, 0xFFFFFFF0u, kNext, 0}, {0x41000, 0x20, kWrite, 0}});
         },
         "Too large data buffer",
         {},
         {}},
    };
    for (ChainCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, since a queue error also changes the status, the generation and
        // the interrupt bits.
        ActiveRig rig(c.features);
        // The chain is laid out while the argument is evaluated, so the descriptors are in memory
        // before offer publishes the index.
        rig.offer(0, c.lay(rig));
        rig.notify(0);
        Messages const messages = rig.takeMessages();
        if (c.error == nullptr) {
            // Has to be an ASSERT because the next lines index the first chain.
            ASSERT_EQ(rig.scripted->chains.size(), 1u);
            EXPECT_EQ(segmentsOf(rig.scripted->chains[0].readable), c.readable);
            EXPECT_EQ(segmentsOf(rig.scripted->chains[0].writable), c.writable);
            EXPECT_TRUE(messages.empty());
            // The chain was also returned to the driver, once.
            EXPECT_EQ(rig.takeUsed(0).size(), 1u);
            continue;
        }
        EXPECT_TRUE(rig.scripted->chains.empty());
        ASSERT_EQ(messages.size(), 1u);
        // The prefix consists of the component's own name without "board:", then the queue's index
        // and its name.
        EXPECT_EQ(messages[0].first, std::string("vnet: <vq0-q0> ") + c.error);
        // The severity is -1 for errors here; the warnings checked in later tests carry 0.
        EXPECT_EQ(messages[0].second, -1);
        // A modern driver is told to reset: DEVICE_NEEDS_RESET, a new
        // configuration generation and both interrupt bits.
        EXPECT_EQ(rig.reg(kStatus), 0x4Fu);
        // The generation starts at 0, so 1 means that the error counted as exactly one
        // configuration change.
        EXPECT_EQ(rig.reg(kConfigGeneration), 1u);
        // Bit 0 stands for the queue and bit 1 for the configuration; both are set although no
        // buffer was returned.
        EXPECT_EQ(rig.reg(kInterruptStatus), 3u);
        EXPECT_TRUE(rig.intr.asserted());
        // The broken queue gives nothing more until it is reset.
        rig.offer(0, rig.addChain(0, {{0x40000, 10, 0, 0}}));
        // The new chain is a valid one, so its absence from the log is due to the queue's state
        // alone.
        rig.notify(0);
        EXPECT_TRUE(rig.scripted->chains.empty());
        rig.write(kQueueSel, 0);
        // Writing 0 to QueueReady returns this one queue to its initial state without a reset of
        // the whole device.
        rig.write(kQueueReady, 0);
        EXPECT_EQ(rig.device().queues()[0]->state(), virtio_v1::VirtQueue::kUnconfigured);
    }
}

// Uses the chain of the "readable after writable" case. The message is the same as on a modern
// transport, but the status stays at 0x7 and no interrupt bit is set.
TEST(VirtioDevice, ALegacyQueueErrorLeavesTheStatusAlone)
{
    ActiveRig rig(0, 8, "legacy");
    rig.offer(0, rig.addChain(0, {{0x40000, 100, kWrite | kNext, 0}, {0x42000, 200, 0, 0}}));
    rig.notify(0);
    EXPECT_EQ(rig.takeTexts(), std::vector<std::string>{"vnet: <vq0-q0> Writeable buffer not follow readable buffer"});
    EXPECT_EQ(rig.reg(kStatus), 0x7u);
    EXPECT_EQ(rig.reg(kInterruptStatus), 0u);
}

// The registers are written by hand because setupQueue always computes a usable layout. Each case
// spoils one value and keeps the others good, so the message names the part that was examined and
// failed.
TEST(VirtioDevice, QueueSetupFailures)
{
    struct Case
    {
        char const* name;
        std::uint64_t desc, avail, used;
        std::uint32_t size;
        char const* error;
    };
    // With 8 entries the descriptor table takes 0x80 bytes, so starting 0x40 before the aborting
    // memory leaves its second half outside. The used ring needs 4 + 8 * 8 = 68 bytes, more than
    // the 0x20 left in the last case. Ring checks thus cover the end as well as the start.
    Case const cases[] = {
        {"size 0", 0x10000, 0x10080, 0x11000, 0, "Ring size is not specified"},
        {"descriptor table at 0", 0, 0x10080, 0x11000, 8, "Fail to setup descriptor table"},
        {"descriptor table crossing into aborting memory", kAbortBase - 0x40, 0x10080, 0x11000, 8,
         "Fail to setup descriptor table"},
        {"available ring aborts", 0x10000, kAbortBase, 0x11000, 8, "Fail to setup available ring"},
        {"used ring at 0", 0x10000, 0x10080, 0, 8, "Fail to setup used ring"},
        {"used ring ends in aborting memory", 0x10000, 0x10080, kAbortBase - 0x20, 8, "Fail to setup used ring"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain Rig, since ActiveRig would already have configured queue 0.
        Rig rig(enabledParams(), kVersion1);
        rig.negotiate(kVersion1);
        rig.write(kQueueSel, 0);
        rig.write(kQueueNum, c.size);
        rig.write(kQueueDescLow, static_cast<std::uint32_t>(c.desc));
        rig.write(kQueueDescHigh, static_cast<std::uint32_t>(c.desc >> 32));
        rig.write(kQueueAvailLow, static_cast<std::uint32_t>(c.avail));
        rig.write(kQueueAvailHigh, static_cast<std::uint32_t>(c.avail >> 32));
        rig.write(kQueueUsedLow, static_cast<std::uint32_t>(c.used));
        rig.write(kQueueUsedHigh, static_cast<std::uint32_t>(c.used >> 32));
        // The addresses are examined at this write, so it has to come after the size and the three
        // ring addresses.
        rig.write(kQueueReady, 1);
        EXPECT_EQ(rig.takeTexts(), std::vector<std::string>{std::string("vnet: <vq0-q0> ") + c.error});
        // A broken queue blocks activation.
        rig.driverOk();
        // The scripted device would accept activation, so the refusal comes from the core: it sees
        // the broken queue and does not even call activate, as the log shows.
        EXPECT_FALSE(rig.device().activated());
        EXPECT_EQ(std::count(rig.scripted->log.begin(), rig.scripted->log.end(), "activate"), 0);
    }
}

TEST(VirtioDevice, SetupTwiceWarnsAndKeepsTheQueue)
{
    ActiveRig rig(0);
    // The queue is already active from the rig's own set-up; this second enable is reported with
    // severity 0 and changes nothing.
    rig.write(kQueueReady, 1);
    EXPECT_EQ(rig.takeMessages(), (Messages{{"vnet: <vq0-q0> Setup the queue more than once, ignored", 0}}));
    EXPECT_EQ(rig.device().queues()[0]->state(), virtio_v1::VirtQueue::kActive);
}

TEST(VirtioDevice, StatusAndFeatureRules)
{
    // FAILED clears FEATURES_OK and DRIVER_OK without a reset; later writes
    // without them keep them; only a write of 0 resets.
    {
        ActiveRig rig(0);
        // Leaves out FEATURES_OK and DRIVER_OK, yet the status still reads 0xF: a plain write can
        // add bits but does not take these two away.
        rig.write(kStatus, 0x3);
        EXPECT_EQ(rig.reg(kStatus), 0xFu);
        // 0x80 is FAILED. The two bits that the previous write could not clear go away now, and
        // the device type is stopped once while its queue keeps its state.
        rig.write(kStatus, 0x83);
        EXPECT_EQ(rig.reg(kStatus), 0x83u);
        EXPECT_EQ(rig.device().queues()[0]->state(), virtio_v1::VirtQueue::kActive);
        EXPECT_EQ(std::count(rig.scripted->log.begin(), rig.scripted->log.end(), "onStop"), 1);
        rig.write(kStatus, 0);
        EXPECT_EQ(rig.reg(kStatus), 0u);
        EXPECT_EQ(rig.device().queues()[0]->state(), virtio_v1::VirtQueue::kUnconfigured);
        EXPECT_EQ(rig.scripted->log.back(), "onReset");
    }
    // FEATURES_OK without VERSION_1 on a modern transport.
    {
        Rig rig(enabledParams(), kVersion1 | 0x3);
        // negotiate returns the status read back. It stays at 0x3 instead of 0xB, which is how a
        // driver learns that its choice was refused.
        EXPECT_EQ(rig.negotiate(0x3), 0x3u);
        EXPECT_EQ(rig.takeMessages(),
                  (Messages{{"vnet: F_VERSION_1 feature should be specified for modern transport", -1}}));
        // The missing VERSION_1 is caught before the device type is asked.
        EXPECT_EQ(std::count(rig.scripted->log.begin(), rig.scripted->log.end(), "checkFeatures"), 0);
    }
    // A refused choice: the low word is fixed until a reset, the high word is
    // not, and FEATURES_OK repeats the check.
    {
        Rig rig(enabledParams(), kVersion1 | 0x3);
        // Set before negotiation, so the refusal comes from the device type and not from a missing
        // feature bit.
        rig.scripted->acceptFeatures = false;
        EXPECT_EQ(rig.negotiate(kVersion1 | 0x1), 0x3u);
        // negotiate leaves the selector at 0, so this aims at the low word. It has no effect: the
        // low word still reads 0x1 below.
        rig.write(kDriverFeatures, 0x3);
        rig.write(kDriverFeaturesSel, 1);
        // Clears VERSION_1 from the high word, which is still open to change; what remains of the
        // choice is the fixed low word.
        rig.write(kDriverFeatures, 0);
        EXPECT_EQ(rig.device().driverFeatures(), 0x1u);
        // Puts VERSION_1 back, without which the next FEATURES_OK would fail for another reason
        // than the one under test.
        rig.write(kDriverFeatures, 1);
        rig.scripted->acceptFeatures = true;
        rig.write(kStatus, 0xB);
        EXPECT_EQ(rig.reg(kStatus), 0xBu);
        EXPECT_EQ(rig.device().driverFeatures(), kVersion1 | 0x1);
        // The selector is still 1, so this would clear the high word. After an accepted choice it
        // is reported and ignored.
        rig.write(kDriverFeatures, 0);
        EXPECT_EQ(rig.takeTexts(), std::vector<std::string>{"vnet: Set features more than once, ignored"});
        EXPECT_EQ(rig.device().driverFeatures(), kVersion1 | 0x1);
    }
    // The driver only gets what the device offers.
    {
        Rig rig(enabledParams(), kVersion1 | 0x5);
        // Asks for all 64 bits; the result is cut down to the offer instead of being refused.
        rig.negotiate(0xFFFFFFFFFFFFFFFFull);
        EXPECT_EQ(rig.device().driverFeatures(), kVersion1 | 0x5);
    }
    // Legacy: the low word is the final choice; offered high bits warn.
    {
        Rig rig(enabledParams("Legacy"), 0x3);
        ASSERT_TRUE(rig.legacy());
        EXPECT_EQ(rig.device().deviceFeatures() & kVersion1, 0u);
        rig.write(kStatus, 0);
        // On a legacy transport there is no FEATURES_OK step, so the write of the low word itself
        // triggers the check.
        rig.write(kDriverFeatures, 0x1);
        EXPECT_EQ(rig.scripted->log.back(), "checkFeatures");
        // Comes after the accepted choice and is dropped; the first value 0x1 stays.
        rig.write(kDriverFeatures, 0x3);
        EXPECT_EQ(rig.device().driverFeatures(), 0x1u);
    }
    {
        Rig rig(enabledParams("legacy"), (1ull << 33) | 0x1);
        rig.write(kDriverFeaturesSel, 1);
        // Bit 33 is bit 1 of the high word, so 0xFFFFFFFF masked by the offer gives the 0x00000002
        // in the message. The write of 0 that follows selects no offered bit and adds no second
        // message.
        rig.write(kDriverFeatures, 0xFFFFFFFF);
        rig.write(kDriverFeatures, 0);
        EXPECT_EQ(rig.takeMessages(), (Messages{{"vnet: Legacy device used high 32 feature bits 0x00000002", 0}}));
    }
}

TEST(VirtioDevice, ActivationAndNotifications)
{
    // A notification of a configured queue before DRIVER_OK does nothing; a
    // queue configured after DRIVER_OK never becomes active.
    Rig rig(enabledParams(), kVersion1);
    // The steps are taken one at a time, unlike in ActiveRig, so that a notification can fall
    // between queue set-up and DRIVER_OK.
    rig.negotiate(kVersion1);
    rig.setupQueue(0, 8);
    rig.notify(0);
    EXPECT_EQ(std::count(rig.scripted->log.begin(), rig.scripted->log.end(), "notify 0"), 0);
    rig.driverOk();
    // Same set-up as queue 0 but after DRIVER_OK: activation has already passed over it, and its
    // notification below is not delivered.
    rig.setupQueue(1, 8);
    rig.notify(0);
    rig.notify(1);
    // No queue has index 7. The notification reaches nobody, but the register keeps the value,
    // which the debug view reads back below.
    rig.notify(7);
    EXPECT_EQ(std::count(rig.scripted->log.begin(), rig.scripted->log.end(), "notify 0"), 1);
    EXPECT_EQ(std::count(rig.scripted->log.begin(), rig.scripted->log.end(), "notify 1"), 0);
    EXPECT_EQ(rig.reg(kQueueNotify), 0xDEADDEADu) << "QueueNotify is write-only on the bus";
    std::uint32_t stored = 0;
    EXPECT_TRUE(rig.viewRead("QueueNotify", stored));
    EXPECT_EQ(stored, 7u);
    // Activation happens once between resets.
    rig.write(kStatus, 0xB);
    // DRIVER_OK is written again while the device is active; the log must still hold a single
    // activation.
    rig.write(kStatus, 0xF);
    EXPECT_EQ(std::count(rig.scripted->log.begin(), rig.scripted->log.end(), "activate"), 1);
    // A refused activation leaves the queues configured.
    Rig refused(enabledParams(), kVersion1);
    // Must be set before driverOk, which is where the device type is asked.
    refused.scripted->acceptActivation = false;
    refused.negotiate(kVersion1);
    refused.setupQueue(0, 8);
    refused.driverOk();
    EXPECT_EQ(refused.device().queues()[0]->state(), virtio_v1::VirtQueue::kConfigured);
    // The driver cannot see the refusal in the status: DRIVER_OK is set although the queue did not
    // become active.
    EXPECT_EQ(refused.reg(kStatus), 0xFu);
}

// With the event index, an interrupt is due when the used index moves past usedEvent. One chain
// moves it from 0 to 1: that passes 0 but not 5. Three chains move it from 0 to 3 and pass 2.
TEST(VirtioDevice, InterruptDecisions)
{
    struct Case
    {
        char const* name;
        std::uint64_t features;
        std::uint16_t availFlags;
        std::uint16_t usedEvent;
        int chains;
        bool interrupt;
    };
    Case const cases[] = {
        {"no suppression", 0, 0, 0, 1, true},
        {"NO_INTERRUPT", 0, 1, 0, 1, false},
        {"event index passed", kEventIdx, 0, 0, 1, true},
        {"event index ahead", kEventIdx, 0, 5, 1, false},
        {"event index reached by the third of three", kEventIdx, 0, 2, 3, true},
        {"NO_INTERRUPT ignored with event index", kEventIdx, 1, 0, 1, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ActiveRig rig(c.features);
        Ring const& r = rig.rings[0];
        // The first word of the available ring holds the flags. offer writes only the entries and
        // the index, so this value survives the buffers added below.
        rig.poke<std::uint16_t>(r.avail, c.availFlags);
        // The driver's event index is the word right behind the eight entries of the available
        // ring.
        rig.poke<std::uint16_t>(r.avail + 4 + 2 * 8, c.usedEvent);
        // The buffers are offered before the single notification, so the device handles them as
        // one batch and decides about the interrupt once.
        for (int i = 0; i < c.chains; ++i)
            rig.offer(0, rig.addChain(0, {{0x40000, 10, 0, 0}}));
        // Counted from here, so that line activity during start-up does not enter the result.
        int const before = rig.intr.drives;
        rig.notify(0);
        EXPECT_EQ(rig.takeUsed(0).size(), static_cast<std::size_t>(c.chains));
        EXPECT_EQ(rig.intr.drives - before, c.interrupt ? 1 : 0);
        EXPECT_EQ(rig.reg(kInterruptStatus), c.interrupt ? 1u : 0u);
        if (c.features & kEventIdx) {
            // The device asks to be notified at the next available index.
            EXPECT_EQ(rig.peek<std::uint16_t>(r.used + 4 + 8 * 8), c.chains);
        }
    }
}

// The ring stays empty throughout: each notification leads to a pop that finds nothing, and with
// this feature that alone raises the interrupt.
TEST(VirtioDevice, NotifyOnEmptyRaisesOnEveryEmptyPop)
{
    ActiveRig rig(kNotifyOnEmpty, 8, "legacy");
    EXPECT_TRUE(rig.device().hasFeature(24));
    rig.notify(0);
    rig.notify(0);
    // Two drives although the status bit was already set by the first: an unacknowledged interrupt
    // does not hold back the second.
    EXPECT_EQ(rig.intr.drives, 2);
    EXPECT_EQ(rig.reg(kInterruptStatus), 1u);

    // The same steps without the feature show that the empty pop is otherwise silent.
    ActiveRig without(0, 8, "legacy");
    without.notify(0);
    EXPECT_EQ(without.intr.drives, 0);
}

TEST(VirtioDevice, AcknowledgementsAndConfigurationChanges)
{
    ActiveRig rig(0);
    // Called directly, as a device type would do it; the change sets the queue bit as well as the
    // configuration bit.
    rig.device().configChanged();
    EXPECT_EQ(rig.reg(kInterruptStatus), 3u);
    EXPECT_EQ(rig.reg(kConfigGeneration), 1u);
    int const drives = rig.intr.drives;
    rig.device().configChanged();
    EXPECT_EQ(rig.reg(kConfigGeneration), 2u);
    EXPECT_EQ(rig.intr.drives, drives) << "both bits set: only the generation moves";
    // Acknowledges the configuration bit alone. The line is held up by the remaining queue bit.
    rig.write(kInterruptACK, 2);
    EXPECT_EQ(rig.reg(kInterruptStatus), 1u);
    EXPECT_TRUE(rig.intr.asserted());
    // 0x5 mixes the valid bit 0 with the unknown bit 2. The unknown one is reported, the valid one
    // is still cleared, and with no bit left the line drops.
    rig.write(kInterruptACK, 0x5);
    EXPECT_EQ(rig.takeTexts(), std::vector<std::string>{"vnet: Ignore ACK bits other than QUEUE and CONFIG"});
    EXPECT_EQ(rig.reg(kInterruptStatus), 0u);
    EXPECT_FALSE(rig.intr.asserted());
    rig.write(kInterruptACK, 0x4);
    EXPECT_EQ(rig.takeTexts(), std::vector<std::string>{"vnet: Ignore ACK bits other than QUEUE and CONFIG"});
}

TEST(VirtioDevice, TheUsedBatchNeverPassesTheUsedRing)
{
    // A driver that reuses one descriptor without taking it back: twenty
    // buffers in a ring of eight. The device writes eight at a time and
    // nothing past the ring's last element.
    ActiveRig rig(0, 8);
    Ring const& r = rig.rings[0];
    // Just past the last of the eight elements. The two bytes from here on are the ring's event
    // word, so the guard pattern starts behind them.
    std::uint64_t const end = r.used + 4 + 8 * 8;
    for (std::uint64_t i = 0; i < 16; ++i)
        rig.poke<std::uint8_t>(end + 2 + i, 0xA5);
    // Since the same head goes into every entry, it does not matter that twenty offers overwrite
    // the eight entries of the available ring.
    std::uint16_t const head = rig.addChain(0, {{0x40000, 10, 0, 0}});
    for (int i = 0; i < 20; ++i)
        rig.offer(0, head);
    rig.scripted->usedLength = 7;
    rig.notify(0);
    // The used index counts on without wrapping at the ring size, so it reads 20 and not 20 % 8.
    EXPECT_EQ(rig.peek<std::uint16_t>(r.used + 2), 20);
    for (std::uint64_t i = 0; i < 16; ++i)
        EXPECT_EQ(rig.peek<std::uint8_t>(end + 2 + i), 0xA5);
    // Twenty results went through eight elements; each must hold the same head and length,
    // whichever of them was written last.
    for (std::uint64_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rig.peek<std::uint32_t>(r.used + 4 + 8 * i), head);
        EXPECT_EQ(rig.peek<std::uint32_t>(r.used + 8 + 8 * i), 7u);
    }
}

// 400 buffers in two rounds of 200: the second round uses slots 200 to 255 and goes on at 0 to
// 143, so a single batch has to be split at the end of the used ring.
TEST(VirtioDevice, ALargeBatchWrapsAroundTheRing)
{
    ActiveRig rig(0, 256);
    std::vector<std::uint16_t> heads;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 200; ++i) {
            heads.push_back(rig.addChain(0, {{0x40000 + 16ull * i, 16, 0, 0}}));
            rig.offer(0, heads.back());
        }
        rig.notify(0);
    }
    // Read only after both rounds, when elements 256 to 399 have replaced 0 to 143. The comparison
    // still holds because descriptors and used elements both repeat after 256, so the replaced
    // elements had the same ids.
    auto const used = rig.takeUsed(0);
    ASSERT_EQ(used.size(), 400u);
    for (std::size_t i = 0; i < used.size(); ++i)
        EXPECT_EQ(used[i].first, heads[i]);
}

TEST(VirtioDevice, ADriverThatNeverResetsSeesSwappedRings)
{
    // Without a Status write of 0 the ring byte order stays the one the
    // device starts with: every ring and descriptor field byte-swapped.
    Rig rig(enabledParams(), kVersion1);
    // The second argument leaves out the Status write of 0; otherwise the steps are the usual
    // ones.
    rig.negotiate(kVersion1, false);
    // Can be taken before setupQueue, which refills this entry in place and leaves the reference
    // valid.
    Ring& r = rig.rings[0];
    rig.setupQueue(0, 8);
    rig.driverOk();
    EXPECT_EQ(rig.device().queues()[0]->state(), virtio_v1::VirtQueue::kActive);
    // The descriptor and ring words are poked by hand because addChain and offer write them
    // unswapped.
    rig.poke<std::uint64_t>(r.desc, __builtin_bswap64(0x40000));
    rig.poke<std::uint32_t>(r.desc + 8, __builtin_bswap32(0x30));
    rig.poke<std::uint16_t>(r.desc + 12, __builtin_bswap16(kWrite));
    // Head 0 reads the same in either byte order, so it needs no swap.
    rig.poke<std::uint16_t>(r.avail + 4, 0);
    rig.poke<std::uint16_t>(r.avail + 2, __builtin_bswap16(1));
    rig.scripted->usedLength = 0x30;
    rig.notify(0);
    ASSERT_EQ(rig.scripted->chains.size(), 1u);
    EXPECT_EQ(segmentsOf(rig.scripted->chains[0].writable), (Segments{{0x40000, 0x30}}));
    // What the device writes back is swapped too, the index as well as the length.
    EXPECT_EQ(rig.peek<std::uint16_t>(r.used + 2), __builtin_bswap16(1));
    EXPECT_EQ(rig.peek<std::uint32_t>(r.used + 8), __builtin_bswap32(0x30));
}

TEST(VirtioDevice, ConfigurationWrites)
{
    struct Field
    {
        std::uint32_t offset, size;
        bool exact;
    };
    struct Case
    {
        char const* name;
        std::uint32_t offset;
        std::int32_t log2Size;
        bool refuse;
        bool stored;
    };
    // Two fields are registered below: bytes 0 to 3, which take any write inside them, and bytes 4
    // and 5, which must be written whole. A two-byte write at 1 therefore fits, one byte at 5 does
    // not, and four bytes at 2 reach across both.
    Case const cases[] = {
        {"inside a field", 1, 1, false, true},          {"whole exact field", 4, 1, false, true},
        {"part of an exact field", 5, 0, false, false}, {"across two fields", 2, 2, false, false},
        {"outside every field", 7, 0, false, false},    {"handler refuses", 0, 0, true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(enabledParams(), kVersion1);
        // Static, so that the handler, a lambda without captures, can reach it. Being shared by
        // all cases, it is set anew in each round.
        static bool refuse = false;
        static std::uint32_t handed = 0;
        refuse = c.refuse;
        virtio_v1::VirtioDevice::ConfigWriteHandler handler;
        handler.call = [](void*, std::uint8_t const*, std::uint32_t offsetAndLength) {
            handed = offsetAndLength;
            return !refuse;
        };
        rig.device().addWritableConfigField(4, 2, true, {});
        rig.device().addWritableConfigField(0, 4, false, handler);
        std::uint8_t const before = rig.scripted->config[c.offset];
        // The bus access completes with 1 even when the write is denied; the driver gets no error
        // and only the message tells.
        EXPECT_EQ(rig.write(kConfig + c.offset, 0x5A5A5A5A, c.log2Size), 1);
        std::vector<std::string> const texts = rig.takeTexts();
        if (c.stored) {
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(rig.scripted->config[c.offset], 0x5A);
        } else {
            EXPECT_EQ(texts,
                      std::vector<std::string>{"vnet: Denied the write to config space @" + std::to_string(c.offset)});
            EXPECT_EQ(rig.scripted->config[c.offset], before);
        }
        if (c.offset == 1) {
            // The handler receives offset and length in one word: offset 1 from bit 4 up and
            // length 2 below it, which makes 18.
            EXPECT_EQ(handed, (1u << 4) | 2u);
        }
        // A device reset empties the list.
        rig.write(kStatus, 0);
        // Byte 1 belonged to a registered field before the reset, so the denial shows that the
        // field is gone.
        rig.write(kConfig + 1, 0x11, 0);
        EXPECT_EQ(rig.takeTexts(), std::vector<std::string>{"vnet: Denied the write to config space @1"});
    }
}

TEST(VirtioDevice, TerminateStopsTheQueuesAndLowersTheLine)
{
    ActiveRig rig(0);
    // Raises the line first, so that its drop at terminate can be observed.
    rig.device().configChanged();
    ASSERT_TRUE(rig.intr.asserted());
    // The rig's destructor terminates the same transport once more, so terminate has to bear a
    // second call.
    rig.transport->getControlPort().terminate();
    EXPECT_FALSE(rig.intr.asserted());
    EXPECT_EQ(rig.device().queues()[0]->state(), virtio_v1::VirtQueue::kUnconfigured);
    // Fixes the order too: the device type is stopped before it is told of the end.
    std::vector<std::string> const tail(rig.scripted->log.end() - 2, rig.scripted->log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"onStop", "onTerminate"}));
}

/// The requests that reach guest memory: address, beats and beat size of
/// each (the memory hands a burst to its device beat by beat).
struct RequestLog
{
    struct Entry
    {
        std::uint64_t address;
        std::uint32_t beats;
        std::uint32_t widthLog2;
        bool operator==(Entry const& o) const
        {
            return address == o.address && beats == o.beats && widthLog2 == o.widthLog2;
        }
    };

    // Works on the rig's own memory, so peek and poke see the same bytes as the device. The
    // callbacks keep a pointer to this object, which therefore must stay where it is.
    explicit RequestLog(Rig& rig) : memory(rig.memory)
    {
        device.read.bind(this, [](void* self, pv::ReadTransaction t) {
            auto* log = static_cast<RequestLog*>(self);
            // Noted before the refusal is decided, so failed requests show up in the log as well.
            log->note(t.address, t.request, t.widthLog2);
            if (log->refused(t.address))
                return pv::Tx_Result();
            std::memcpy(t.data, &log->memory[t.address], std::size_t{1} << t.widthLog2);
            return pv::Tx_Result(1);
        });
        device.write.bind(this, [](void* self, pv::WriteTransaction t) {
            auto* log = static_cast<RequestLog*>(self);
            log->note(t.address, t.request, t.widthLog2);
            if (log->refused(t.address))
                return pv::Tx_Result();
            std::memcpy(&log->memory[t.address], t.data, std::size_t{1} << t.widthLog2);
            return pv::Tx_Result(1);
        });
        zg::Port::connectToWithResult(&rig.ram->device, &device);
        // Takes over from the storage the rig provided directly. Requests made before this point,
        // such as those of queue set-up, are not logged.
        rig.ram->setAccess(0, kMemorySize, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_DEVICE);
    }

    void note(std::uint64_t address, pv::Request const* request, std::uint32_t widthLog2)
    {
        // A burst arrives as several calls; only the one with no beats completed is logged, with
        // the beat count of the whole request. A call without a request is not logged.
        if (request != nullptr && request->completedBeats == 0)
            entries.push_back({address, request->beats, widthLog2});
    }

    // The end is exclusive, so the default range of 0 to 0 refuses nothing.
    bool refused(std::uint64_t address) const { return address >= refuseFrom && address < refuseTo; }

    std::vector<std::uint8_t>& memory;
    pv::Device device;
    std::vector<Entry> entries;
    /// Beats in [refuseFrom, refuseTo) fail.
    std::uint64_t refuseFrom = 0;
    std::uint64_t refuseTo = 0;
};

// Found by gtest through the argument's type, so a failed comparison prints addresses and beats
// instead of raw bytes.
void PrintTo(RequestLog::Entry const& e, std::ostream* os)
{
    *os << std::hex << "{0x" << e.address << ", " << std::dec << e.beats << " beats of " << (1u << e.widthLog2) << "}";
}

// Guest memory is copied in one request of byte beats per piece of the range
// inside one 4 KiB page; a probe reads the first byte of each piece.
TEST(VirtioDevice, GuestCopiesAreOneByteBurstPerPage)
{
    using Entries = std::vector<RequestLog::Entry>;
    struct Case
    {
        char const* name;
        std::uint64_t address;
        std::uint32_t length;
        Entries copies;
        Entries probes;
    };
    // Pieces end at multiples of 0x1000. For 0x2FFD and 0x1006 bytes that gives 3 bytes up to
    // 0x3000, one full page, and 3 bytes from 0x4000. A length of 0 makes no request and still
    // succeeds.
    Case const cases[] = {
        {"inside one page", 0x1005, 10, {{0x1005, 10, 0}}, {{0x1005, 1, 0}}},
        {"across a page boundary",
         0x1FF0,
         0x20,
         {{0x1FF0, 0x10, 0}, {0x2000, 0x10, 0}},
         {{0x1FF0, 1, 0}, {0x2000, 1, 0}}},
        {"a whole page between two pieces",
         0x2FFD,
         0x1006,
         {{0x2FFD, 3, 0}, {0x3000, 0x1000, 0}, {0x4000, 3, 0}},
         {{0x2FFD, 1, 0}, {0x3000, 1, 0}, {0x4000, 1, 0}}},
        {"nothing", 0x1000, 0, {}, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Guest copies go through the device directly and need no queue, so the rig is left
        // without negotiation.
        Rig rig(enabledParams(), 0);
        RequestLog log(rig);
        Bytes data(c.length);
        for (std::uint32_t i = 0; i < c.length; ++i)
            data[i] = static_cast<std::uint8_t>(i * 13 + 1);
        ASSERT_TRUE(rig.device().writeGuest(c.address, data.data(), c.length));
        EXPECT_EQ(log.entries, c.copies);
        // get reads the memory vector itself and so adds nothing to the log.
        EXPECT_EQ(rig.get(c.address, c.length), data);

        log.entries.clear();
        // Filled beforehand, so bytes that are not read do not pass as zeros.
        Bytes back(c.length, 0xAB);
        ASSERT_TRUE(rig.device().readGuest(c.address, back.data(), c.length));
        EXPECT_EQ(log.entries, c.copies);
        EXPECT_EQ(back, data);

        log.entries.clear();
        EXPECT_TRUE(rig.device().probeGuest(c.address, c.length));
        EXPECT_EQ(log.entries, c.probes);
    }
}

/// Modern queue 0 of 8 entries with its descriptor table at 0x10000, the
/// available ring at `avail` and the used ring at 0x12000, active; the rig
/// knows the layout. A driver that does not reset keeps swapped rings.
virtio_v1::VirtQueue& activeQueueAt(Rig& rig, std::uint64_t avail, bool reset)
{
    rig.negotiate(kVersion1, reset);
    Ring& r = rig.rings[0];
    // Recorded by hand in place of setupQueue, whose available ring always follows the descriptor
    // table directly. The running indices start at 0.
    r = Ring{0x10000, avail, 0x12000, 8};
    rig.write(kQueueSel, 0);
    rig.write(kQueueNum, r.size);
    // The three addresses fit in 32 bits; the high halves are not written and stay as they were.
    rig.write(kQueueDescLow, static_cast<std::uint32_t>(r.desc));
    rig.write(kQueueAvailLow, static_cast<std::uint32_t>(r.avail));
    rig.write(kQueueUsedLow, static_cast<std::uint32_t>(r.used));
    rig.write(kQueueReady, 1);
    rig.driverOk();
    virtio_v1::VirtQueue& queue = *rig.device().queues()[0];
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded here
    // and the test goes on.
    EXPECT_EQ(queue.state(), virtio_v1::VirtQueue::kActive);
    return queue;
}

// Adjacent available-ring words wanted together come in one request: the
// index with entry 0 when pop finds its cached index used up at position 0,
// and the flags with the index at the interrupt decision. A pair that would
// cross a page is read word by word, as is every word on its own.
TEST(VirtioDevice, AdjacentRingWordsComeInOneRequest)
{
    using Entries = std::vector<RequestLog::Entry>;
    struct Case
    {
        char const* name;
        std::uint64_t avail;
        bool reset;
        /// Pop of the one buffer, the decision after it, the pop that finds the ring empty.
        Entries pop, decision, emptyPop;
    };
    // The used element is written before the index that publishes it, so a driver that sees the
    // new index finds the element complete.
    Entries const used = {{0x12004, 8, 0}, {0x12002, 2, 0}};
    auto const with = [&used](RequestLog::Entry flags) {
        Entries e = used;
        e.push_back(flags);
        return e;
    };
    // Flags lie at avail, the index at avail + 2 and entry 0 at avail + 4. With avail at 0x10FFE
    // the page ends between flags and index, so the decision reads the flags alone; at 0x10FFC it
    // ends between index and entry 0, and pop needs two reads. The empty pop stands at position 1,
    // whose entry is not next to the index, so it reads two bytes.
    Case const cases[] = {
        {"inside a page", 0x10080, true, {{0x10082, 4, 0}, {0x10050, 16, 0}}, with({0x10080, 4, 0}), {{0x10082, 2, 0}}},
        {"swapped rings",
         0x10080,
         false,
         {{0x10082, 4, 0}, {0x10050, 16, 0}},
         with({0x10080, 4, 0}),
         {{0x10082, 2, 0}}},
        {"flags and index on two pages",
         0x10FFE,
         true,
         {{0x11000, 4, 0}, {0x10050, 16, 0}},
         with({0x10FFE, 2, 0}),
         {{0x11000, 2, 0}}},
        {"index and entry 0 on two pages",
         0x10FFC,
         true,
         {{0x10FFE, 2, 0}, {0x11000, 2, 0}, {0x10050, 16, 0}},
         with({0x10FFC, 4, 0}),
         {{0x10FFE, 2, 0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(enabledParams(), kVersion1);
        // The queue is driven directly, without notify, so that the requests of each step can be
        // looked at separately.
        virtio_v1::VirtQueue& queue = activeQueueAt(rig, c.avail, c.reset);
        auto const order16 = [&c](std::uint16_t v) { return c.reset ? v : __builtin_bswap16(v); };
        // Head 5, a device-writable buffer, at entry 0; the driver asks for
        // no interrupt.
        rig.poke<std::uint64_t>(0x10050, c.reset ? 0x40000 : __builtin_bswap64(0x40000));
        rig.poke<std::uint32_t>(0x10058, c.reset ? 0x30 : __builtin_bswap32(0x30));
        rig.poke<std::uint16_t>(0x1005C, order16(kWrite));
        rig.poke<std::uint16_t>(c.avail + 4, order16(5));
        // The entry for head 5 is already in place; this makes one buffer available. Head 5 also
        // explains the descriptor address: 0x10000 + 5 * 16 is 0x10050.
        rig.poke<std::uint16_t>(c.avail + 2, order16(1));
        rig.poke<std::uint16_t>(c.avail, order16(1));
        // Attached after the ring has been filled, so the log starts with the first pop.
        RequestLog log(rig);

        virtio_v1::DescriptorChain chain;
        ASSERT_TRUE(queue.pop(chain));
        EXPECT_EQ(chain.head, 5);
        EXPECT_EQ(segmentsOf(chain.writable), (Segments{{0x40000, 0x30}}));
        EXPECT_EQ(log.entries, c.pop);
        log.entries.clear();
        chain.usedLength = 0x30;
        queue.pushUsed(chain);
        queue.flushAndNotify();
        EXPECT_EQ(log.entries, c.decision);
        // Read in the wrong order the flag would be 0x0100, with bit 0 clear, and the interrupt
        // would be raised.
        EXPECT_EQ(rig.reg(kInterruptStatus), 0u) << "NO_INTERRUPT read in the ring's byte order";
        log.entries.clear();
        // An empty ring is a normal end: pop returns false, the queue stays active and nothing is
        // reported.
        EXPECT_FALSE(queue.pop(chain));
        EXPECT_EQ(log.entries, c.emptyPop);
        EXPECT_EQ(queue.state(), virtio_v1::VirtQueue::kActive);
        EXPECT_TRUE(rig.takeMessages().empty());
    }
}

// Buffers the driver publishes before an interrupt decision are known from
// that decision's read: pop takes them without reading the index again.
TEST(VirtioDevice, TheDecisionsIndexSparesPopAReread)
{
    using Entries = std::vector<RequestLog::Entry>;
    ActiveRig rig(0, 8);
    virtio_v1::VirtQueue& queue = *rig.device().queues()[0];
    Ring const& r = rig.rings[0];
    // Takes descriptors 0 and 1 and brings the available index to 2.
    for (int i = 0; i < 2; ++i)
        rig.offer(0, rig.addChain(0, {{0x40000 + 0x100ull * i, 10, 0, 0}}));
    RequestLog log(rig);
    virtio_v1::DescriptorChain chain;
    ASSERT_TRUE(queue.pop(chain));
    queue.pushUsed(chain);
    std::uint16_t const third = rig.addChain(0, {{0x40200, 10, 0, 0}});
    // Published after the first pop has cached index 2, so nothing but a later read of the index
    // can reveal this buffer.
    rig.offer(0, third);
    // The decision fetches the flags together with the index, which is 3 by now. Flags of 0 mean
    // that the interrupt is raised.
    queue.flushAndNotify();
    EXPECT_EQ(rig.reg(kInterruptStatus), 1u);
    log.entries.clear();
    std::vector<std::uint16_t> heads;
    while (queue.pop(chain))
        heads.push_back(chain.head);
    EXPECT_EQ(heads, (std::vector<std::uint16_t>{1, third}));
    // Each pop reads its ring entry and its descriptor, entry 1 at avail + 6 and entry 2 at avail
    // + 8. The index is read just once, at the end, when the known 3 buffers are used up and pop
    // has to look for more.
    EXPECT_EQ(log.entries, (Entries{{r.avail + 6, 2, 0},
                                    {r.desc + 16, 16, 0},
                                    {r.avail + 8, 2, 0},
                                    {r.desc + 16ull * third, 16, 0},
                                    {r.avail + 2, 2, 0}}));
}

// A pair that fails is read again word by word, so a queue breaks with
// "Failed to read available ring" exactly where a read of the single word
// would have failed, and not because its neighbour is unreadable.
TEST(VirtioDevice, AFailedPairBreaksOnlyWhereItsWordWould)
{
    using Entries = std::vector<RequestLog::Entry>;
    struct Case
    {
        char const* name;
        int offered;
        /// Pop one buffer, return it and refuse the range only then; the
        /// decision and one more pop follow.
        bool decide;
        std::uint64_t refuseFrom, refuseTo;
        Entries requests;
        bool broken;
        std::uint32_t interruptStatus;
    };
    // A legacy ring at the usual place: a broken queue raises nothing, so
    // the interrupt status shows the decision alone.
    constexpr std::uint64_t kAvail = 0x10080;
    constexpr std::uint64_t kUsed = 0x11000;
    // In the first case the index read alone gives 0, so the unreadable entry is not needed and
    // the queue survives; with one buffer offered the entry is needed and the queue breaks. With
    // unreadable flags the queue breaks at the decision, so the pop that follows makes no request.
    Case const cases[] = {
        {"entry 0 unreadable, ring empty",
         0,
         false,
         kAvail + 4,
         kAvail + 6,
         {{kAvail + 2, 4, 0}, {kAvail + 2, 2, 0}},
         false,
         0},
        {"entry 0 unreadable, one buffer",
         1,
         false,
         kAvail + 4,
         kAvail + 6,
         {{kAvail + 2, 4, 0}, {kAvail + 2, 2, 0}, {kAvail + 4, 2, 0}},
         true,
         0},
        {"index unreadable", 1, false, kAvail + 2, kAvail + 4, {{kAvail + 2, 4, 0}, {kAvail + 2, 2, 0}}, true, 0},
        {"index unreadable at the decision, flags readable",
         1,
         true,
         kAvail + 2,
         kAvail + 4,
         {{kUsed + 4, 8, 0}, {kUsed + 2, 2, 0}, {kAvail, 4, 0}, {kAvail, 2, 0}, {kAvail + 2, 2, 0}},
         true,
         1},
        {"flags unreadable at the decision",
         1,
         true,
         kAvail,
         kAvail + 2,
         {{kUsed + 4, 8, 0}, {kUsed + 2, 2, 0}, {kAvail, 4, 0}, {kAvail, 2, 0}},
         true,
         0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ActiveRig rig(0, 8, "legacy");
        virtio_v1::VirtQueue& queue = *rig.device().queues()[0];
        ASSERT_EQ(rig.rings[0].avail, kAvail);
        ASSERT_EQ(rig.rings[0].used, kUsed);
        for (int i = 0; i < c.offered; ++i)
            rig.offer(0, rig.addChain(0, {{0x40000, 10, 0, 0}}));
        RequestLog log(rig);
        virtio_v1::DescriptorChain chain;
        if (c.decide) {
            ASSERT_TRUE(queue.pop(chain));
            queue.pushUsed(chain);
            // pushUsed has written nothing to guest memory yet; the used element and index appear
            // in the log after this point, when the batch is flushed.
            log.entries.clear();
        }
        // Set only now, so that in the deciding cases the first pop still reads an intact ring.
        log.refuseFrom = c.refuseFrom;
        log.refuseTo = c.refuseTo;
        if (c.decide)
            queue.flushAndNotify();
        // False in all five cases, for an empty ring as well as for a broken queue; the state and
        // the message tell them apart.
        EXPECT_FALSE(queue.pop(chain));
        EXPECT_EQ(log.entries, c.requests);
        EXPECT_EQ(queue.state(), c.broken ? virtio_v1::VirtQueue::kBroken : virtio_v1::VirtQueue::kActive);
        EXPECT_EQ(rig.takeTexts(), c.broken ? std::vector<std::string>{"vnet: <vq0-q0> Failed to read available ring"}
                                            : std::vector<std::string>{});
        // 1 only where the flags could be read on their own: that interrupt was raised before the
        // following pop broke the queue on the index.
        EXPECT_EQ(rig.reg(kInterruptStatus), c.interruptStatus);
    }
}

}  // namespace
}  // namespace virtio_test
