// The crypto accelerator's bus paths: the register port with its width and
// alignment rules, the core's hooks and the registers' filter, the code
// port, and the core's transfers split into single accesses on the masters;
// each with its trace events.

#include "SarnicRig.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace test_sarnic_bus_paths_detail {

using namespace sarnic_test;
using Events = std::vector<std::string>;

// The port answers 2 for an abort and 1 for OK. Width and alignment are checked ahead of
// everything else, so a refused access leaves no trace event, no hook call and no register change.
TEST(SarnicBusPaths, AccessesOtherThanAlignedWordsAbortWithoutEventsOrHooks)
{
    struct Case
    {
        char const* what;
        std::uint64_t address;
        // The access width as a power of two in bytes: 0 is one byte, 2 the 4-byte word that
        // registers accept, 3 is 8 bytes.
        std::int32_t log2Size;
        bool write;
    } const cases[] = {
        {"8-bit read", reg::aesControl, 0, false},   {"16-bit read", reg::aesControl, 1, false},
        {"64-bit read", reg::aesControl, 3, false},  {"misaligned 32-bit read", 0x402, 2, false},
        {"8-bit write", reg::aesControl, 0, true},   {"64-bit write", reg::aesControl, 3, true},
        {"misaligned 32-bit write", 0x402, 2, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each case, so that the events and hook calls of one cannot hide in the
        // next.
        SarnicRig rig;
        std::uint32_t value = 0x11111111;
        std::uint8_t const status =
            c.write ? rig.bus.write(c.address, 0xFFFFFFFF, c.log2Size) : rig.bus.read(c.address, value, c.log2Size);
        EXPECT_EQ(2, status);
        EXPECT_EQ(Events{}, rig.trace->events);
        EXPECT_TRUE(rig.core->busReads.empty());
        EXPECT_TRUE(rig.core->busWrites.empty());
        EXPECT_EQ(0u, rig.core->AES_AES_CONTROL.getValue());
    }
}

TEST(SarnicBusPaths, RegisterReadsAndWritesAreTracedWithTheirTexts)
{
    SarnicRig rig;
    rig.bus.attributes(true, false);
    EXPECT_EQ(1, rig.bus.write(reg::contextId, 0x12345678));
    // The register keeps only its low 8 bits: 0x12345678 is stored as 0x78, which is the 120 in
    // REGSTRING. The write event carries both, the word as sent in DATA and the stored value in
    // UPDATED.
    EXPECT_EQ(0x78u, rig.core->CC_CTL_CONTEXT_ID.getValue());
    std::uint32_t value = 0;
    EXPECT_EQ(1, rig.bus.read(reg::trngDebugControl, value));
    EXPECT_EQ(0u, value);
    Events const expected = {
        "TraceInterfaceWENDRA_S STATUS=1 IS_READ=0 ADDR=0x930 SIZE=0x4",
        "RegisterWrite STATUS=1 OFFSET=0x930 NSECURE=1 PRIVILEGED=0 DATA=0x12345678 UPDATED=0x78 "
        "REGSTRING=CONTEXT_ID:[ CONTEXT_ID:120 ]",
        "TraceInterfaceWENDRA_S STATUS=1 IS_READ=1 ADDR=0x138 SIZE=0x4",
        "RegisterRead STATUS=1 OFFSET=0x138 NSECURE=1 PRIVILEGED=0 DATA=0x0 "
        "REGSTRING=TRNG_DEBUG_CONTROL:[ VNC_BYPASS:0 TRNG_CRNGT_BYPASS:0 AUTO_CORRELATE_BYPASS:0 ]",
    };
    // Each access gives two events, the port's own first and the register's after it.
    EXPECT_EQ(expected, rig.trace->events);
    ASSERT_EQ(2u, rig.core->busReads.size() + rig.core->busWrites.size());
    TestCore::HookCall const& write = rig.core->busWrites[0];
    EXPECT_EQ(4u, write.size);
    EXPECT_TRUE(write.secure);
    EXPECT_FALSE(write.privileged);
    EXPECT_FALSE(write.debug);
}

// A hardware key never reaches a trace, a bus read or a debug read: after
// AES_SK loads Kdr in the Secure state, the key registers read and render 0.
TEST(SarnicBusPaths, HardwareKeysAreNeitherReadNorTraced)
{
    SarnicRig rig;
    // The OTP behind the NVM port repeats its 64 bytes: Kdr from bytes 1 up,
    // and the flag words at 0x40 and 0x84 (bytes 0 and 4) choose Secure.
    for (std::size_t i = 0; i < rig.nvm.memory.size(); ++i)
        rig.nvm.memory[i] = static_cast<std::uint8_t>(i + 1);
    // The reset has to follow the filling of the memory, because the lifecycle state and the keys
    // checked next come from these bytes.
    rig.core->resetCore(0);
    ASSERT_EQ(5u, rig.core->lifecycleState());
    // Bytes 0 to 3 hold 1, 2, 3 and 4, and the lowest address is the least significant byte, hence
    // 0x04030201. The check proves that a key other than 0 is there to be hidden; otherwise the
    // zeros read below would mean nothing.
    ASSERT_EQ(0x04030201u, rig.core->otpKeys().kdr[0]);
    constexpr std::uint64_t kCryptokeySel = 0xA38;
    constexpr std::uint64_t kAesSk = 0x478;
    constexpr std::uint64_t kAesKey0 = 0x400;
    // The key is selected before the write to AES_SK, which loads whichever key is selected at
    // that moment.
    EXPECT_EQ(1, rig.bus.write(kCryptokeySel, 0));
    EXPECT_EQ(1, rig.bus.write(kAesSk, 1));
    rig.trace->events.clear();
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug read" : "read");
        for (std::uint64_t word = 0; word < 8; ++word) {
            // A filled buffer tells a real 0 from a read that left the caller's word alone.
            std::uint32_t value = 0x5A5A5A5A;
            EXPECT_EQ(1, rig.bus.read(kAesKey0 + 4 * word, value, 2, debug));
            EXPECT_EQ(0u, value);
        }
    }
    // The words in order, twice.
    std::size_t reads = 0;
    for (std::string const& event : rig.trace->events) {
        // The port's own events are in the same list and carry no register text, so they are
        // passed over.
        if (event.rfind("RegisterRead ", 0) != 0)
            continue;
        // The counter runs from 0 to 15 over both rounds; modulo 8, the ninth event is expected to
        // name AES_KEY_0_0 again.
        std::string const name = "AES_KEY_0_" + std::to_string(reads++ % 8);
        EXPECT_NE(std::string::npos, event.find("DATA=0x0 REGSTRING=" + name + ":[ " + name + ":0 ]")) << event;
    }
    // Without this count the loop would also pass if no register read had been traced.
    EXPECT_EQ(16u, reads);
}

// The filter flags start false, so every access passes; with both set on
// every register (as the model's reset sets them) a read or write that is not
// secure, or not privileged, is refused and changes nothing.
TEST(SarnicBusPaths, TheRegisterFilterRefusesOnlyOnceItsFlagsAreSet)
{
    SarnicRig rig;
    // This switches off the core's own filter, which would otherwise refuse the non-secure
    // accesses before the registers' flags are asked. What is refused below is then the work of
    // the flags alone.
    rig.core->AO_AO_APB_FILTERING.setValue(0);
    struct Case
    {
        bool secure;
        bool privileged;
        bool restricted;
        bool passes;
    } const cases[] = {
        {false, false, false, true}, {true, true, true, true},    {false, true, true, false},
        {true, false, true, false},  {false, false, true, false},
    };
    // The cases share one rig and nothing clears the flags again, so the case with clear flags has
    // to stay first.
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.secure ? "secure" : "non-secure") + (c.privileged ? " privileged" : "") +
                     (c.restricted ? ", flags set" : ", flags clear"));
        if (c.restricted)
            rig.core->restrictAll();
        // The value is set directly in the register, past the filter, so each case starts from 0x5
        // whatever the write before it left.
        rig.core->AES_AES_CONTROL.setValue(0x5);
        rig.bus.attributes(c.secure, c.privileged);
        rig.trace->events.clear();
        std::uint32_t value = 0xABCD0000;
        // A refusal by the flags still answers 1. It shows only in the caller's word, which stays
        // 0xABCD0000, and in the register event's STATUS=0.
        EXPECT_EQ(1, rig.bus.read(reg::aesControl, value));
        EXPECT_EQ(c.passes ? 0x5u : 0xABCD0000u, value);
        EXPECT_EQ(1, rig.bus.write(reg::aesControl, 0xFFFFFFFF));
        // Writing all ones leaves 0xB7C0FDFF, the bits this register lets a write set. A refused
        // write leaves the 0x5.
        EXPECT_EQ(c.passes ? 0xB7C0FDFFu : 0x5u, rig.core->AES_AES_CONTROL.getValue());
        // Read and write give two events each, so the register events are at 1 and 3. An rfind
        // that may match only at position 0 and returns 0 is a test for the prefix.
        ASSERT_EQ(4u, rig.trace->events.size());
        EXPECT_EQ(0u, rig.trace->events[1].rfind(c.passes ? "RegisterRead STATUS=1" : "RegisterRead STATUS=0", 0));
        EXPECT_EQ(0u, rig.trace->events[3].rfind(c.passes ? "RegisterWrite STATUS=1" : "RegisterWrite STATUS=0", 0));
    }
}

// The hook stands in for the model's access filter (bit 0 of
// AO_AO_APB_FILTERING, set by its reset value).
TEST(SarnicBusPaths, AReadTheHookRefusesAbortsAndReadsNoRegister)
{
    SarnicRig rig;
    // The filter still has its reset value here, so being non-secure is enough for the hook to
    // refuse, although the access is privileged.
    rig.bus.attributes(false, true);
    std::uint32_t value = 0x11111111;
    // Unlike a refusal by the register's flags, which answers 1, a read refused by the hook aborts
    // with 2.
    EXPECT_EQ(2, rig.bus.read(reg::contextId, value));
    Events const expected = {
        "TraceInterfaceWENDRA_S STATUS=0 IS_READ=1 ADDR=0x930 SIZE=0x4",
        "RegisterRead STATUS=0 OFFSET=0x930 NSECURE=0 PRIVILEGED=1 DATA=0x11111111 "
        "REGSTRING=CONTEXT_ID:[ CONTEXT_ID:0 ]",
    };
    EXPECT_EQ(expected, rig.trace->events);
    // The register's read accessor did not run, so a refused read cannot set off its side effects.
    // DATA in the event is just the caller's word.
    EXPECT_EQ(0, rig.core->contextIdReads);
}

// The hook and the flags decide separately. The hook lets this non-secure debug read through, so
// the port's event has STATUS=1 and the call succeeds; the flags then refuse it, so the register's
// event has STATUS=0 and the word is not filled in.
TEST(SarnicBusPaths, ADebugReadTheFlagsRefuseCompletesWithTheCallersWord)
{
    SarnicRig rig;
    rig.core->restrictAll();
    rig.core->CC_CTL_CONTEXT_ID.setValue(0x42);
    pv::TransactionAttributes attributes;
    attributes.attributes = pv::TransactionAttributes::kNonSecure | pv::TransactionAttributes::kPrivileged;
    std::uint32_t word = 0x11111111;
    // The transaction is built by hand and given straight to the unit, so it points at the local
    // word and attributes, which have to outlive the call.
    pv::ReadTransaction read;
    read.address = reg::contextId;
    read.widthLog2 = 2;
    read.data = reinterpret_cast<std::uint8_t*>(&word);
    read.attributes = &attributes;
    EXPECT_EQ(pv::Tx_Result(1), rig.unit->slaveDebugRead(read));
    EXPECT_EQ(0x11111111u, word);
    ASSERT_EQ(1u, rig.core->busReads.size());
    EXPECT_TRUE(rig.core->busReads[0].debug);
    Events const expected = {
        "TraceInterfaceWENDRA_S STATUS=1 IS_READ=1 ADDR=0x930 SIZE=0x4",
        "RegisterRead STATUS=0 OFFSET=0x930 NSECURE=0 PRIVILEGED=1 DATA=0x11111111 "
        "REGSTRING=CONTEXT_ID:[ CONTEXT_ID:66 ]",
    };
    // REGSTRING shows the stored 0x42 as 66 even though the read was refused, while DATA keeps the
    // caller's 0x11111111.
    EXPECT_EQ(expected, rig.trace->events);
    EXPECT_EQ(0, rig.core->contextIdReads);
    // A master's debug read arrives as one.
    rig.bus.attributes(true, true);
    // Back to 0, so that the 0x42 below can only come from this second read, which is secure and
    // privileged and passes the flags.
    word = 0;
    EXPECT_EQ(1, rig.bus.read(reg::contextId, word, 2, true));
    EXPECT_EQ(0x42u, word);
    ASSERT_EQ(2u, rig.core->busReads.size());
    EXPECT_TRUE(rig.core->busReads[1].debug);
}

// A write the hook refuses answers OK, as the bus path always does, and
// leaves the register as it was: the refusal is an access right.
TEST(SarnicBusPaths, AWriteTheHookRefusesLeavesTheRegisterUnchanged)
{
    SarnicRig rig;
    rig.core->CC_CTL_CONTEXT_ID.setValue(0x42);
    rig.bus.attributes(false, true);
    // The write answers 1 although nothing was stored; a refused read of the same register answers
    // 2.
    EXPECT_EQ(1, rig.bus.write(reg::contextId, 0x99));
    EXPECT_EQ(0x42u, rig.core->CC_CTL_CONTEXT_ID.getValue());
    Events const expected = {
        "TraceInterfaceWENDRA_S STATUS=0 IS_READ=0 ADDR=0x930 SIZE=0x4",
        "RegisterWrite STATUS=0 OFFSET=0x930 NSECURE=0 PRIVILEGED=1 DATA=0x99 UPDATED=0x42 "
        "REGSTRING=CONTEXT_ID:[ CONTEXT_ID:66 ]",
    };
    // DATA is the word that was refused and UPDATED the value the register still holds, so the two
    // differ.
    EXPECT_EQ(expected, rig.trace->events);
    // Once the filter is off the same write goes through.
    rig.core->AO_AO_APB_FILTERING.setValue(0);
    EXPECT_EQ(1, rig.bus.write(reg::contextId, 0x99));
    EXPECT_EQ(0x99u, rig.core->CC_CTL_CONTEXT_ID.getValue());
}

TEST(SarnicBusPaths, OffsetsWithoutRegisterGiveTheBuffersWordAndNoRegisterEvent)
{
    SarnicRig rig;
    // 0x13C follows directly on the register at 0x138, and 0x1FFC is the last word below the OTP
    // window at 0x2000.
    for (std::uint64_t offset : {std::uint64_t{0x13C}, std::uint64_t{0x1F30}, std::uint64_t{0x1FFC}}) {
        SCOPED_TRACE(offset);
        rig.trace->events.clear();
        std::uint32_t value = 0x600DF00D;
        EXPECT_EQ(1, rig.bus.read(offset, value));
        EXPECT_EQ(0x600DF00Du, value);
        EXPECT_EQ(1, rig.bus.write(offset, 0xFFFFFFFF));
        // Exactly one port event for each access: an offset without a register is accepted, but no
        // RegisterRead or RegisterWrite follows.
        ASSERT_EQ(2u, rig.trace->events.size());
        EXPECT_EQ(0u, rig.trace->events[0].rfind("TraceInterfaceWENDRA_S STATUS=1 IS_READ=1", 0));
        EXPECT_EQ(0u, rig.trace->events[1].rfind("TraceInterfaceWENDRA_S STATUS=1 IS_READ=0", 0));
    }
}

TEST(SarnicBusPaths, TheOtpWindowIsTheHooksAndNoRegisters)
{
    SarnicRig rig;
    std::uint32_t value = 0;
    EXPECT_EQ(1, rig.bus.read(reg::otpWindow + 4, value));
    // The core's hook supplies this word itself. The window is backed by no register, so no
    // register event goes with it.
    EXPECT_EQ(0x0A0B0C0Du, value);
    rig.trace->events.clear();
    rig.core->busWrites.clear();
    // A burst as a slave hands it on whole.
    std::uint32_t words[4] = {1, 2, 3, 4};
    pv::WriteTransaction write;
    write.address = reg::otpWindow;
    write.widthLog2 = 2;
    write.beats = 4;
    write.data = reinterpret_cast<std::uint8_t*>(words);
    EXPECT_EQ(pv::Tx_Result(1), rig.unit->slaveWrite(write));
    // The hook gets the burst once, as 4 beats of 4 bytes, 16 in all. The trace event still gives
    // the width of one beat, SIZE=0x4.
    ASSERT_EQ(1u, rig.core->busWrites.size());
    EXPECT_EQ(16u, rig.core->busWrites[0].size);
    EXPECT_EQ(reg::otpWindow, rig.core->busWrites[0].address);
    EXPECT_EQ(Events{"TraceInterfaceWENDRA_S STATUS=1 IS_READ=0 ADDR=0x2000 SIZE=0x4"}, rig.trace->events);
}

TEST(SarnicBusPaths, TheCodePortReadsThroughTheCoreAndRefusesEveryWrite)
{
    SarnicRig rig;
    std::uint32_t value = 0;
    // The core decides which reads succeed: 0x10 is answered and 0x100 is refused with 2. Writes
    // are refused whatever their width, and each refusal is still traced with its size.
    EXPECT_EQ(1, rig.code.read(0x10, value));
    EXPECT_EQ(0x5A5A5A5Au, value);
    EXPECT_EQ(2, rig.code.read(0x100, value));
    EXPECT_EQ(2, rig.code.write(0x10, 0x1));
    EXPECT_EQ(2, rig.code.write(0x10, 0x1, 0));
    Events const expected = {
        "TraceInterfaceWENDRA_CODE STATUS=1 IS_READ=1 ADDR=0x10 SIZE=0x4",
        "TraceInterfaceWENDRA_CODE STATUS=0 IS_READ=1 ADDR=0x100 SIZE=0x4",
        "TraceInterfaceWENDRA_CODE STATUS=0 IS_READ=0 ADDR=0x10 SIZE=0x4",
        "TraceInterfaceWENDRA_CODE STATUS=0 IS_READ=0 ADDR=0x10 SIZE=0x1",
    };
    EXPECT_EQ(expected, rig.trace->events);
}

TEST(SarnicBusPaths, CodeReadsAskForEveryBeatButDebugReadsForOne)
{
    SarnicRig rig;
    std::uint32_t words[4] = {};
    pv::ReadTransaction read;
    read.address = 0x20;
    read.widthLog2 = 2;
    read.beats = 4;
    read.data = reinterpret_cast<std::uint8_t*>(words);
    EXPECT_EQ(pv::Tx_Result(1), rig.unit->codeRead(read));
    // The same four-beat request as a debug read asks the core for one beat only, so 4 bytes
    // instead of 16.
    EXPECT_EQ(pv::Tx_Result(1), rig.unit->codeDebugRead(read));
    ASSERT_EQ(2u, rig.core->codeReads.size());
    EXPECT_EQ(16u, rig.core->codeReads[0].size);
    EXPECT_FALSE(rig.core->codeReads[0].debug);
    EXPECT_EQ(4u, rig.core->codeReads[1].size);
    EXPECT_TRUE(rig.core->codeReads[1].debug);
}

// The core's transfers run at the widest access the address and the rest of
// the length allow, never widening again, with one event for the request.
TEST(SarnicBusPaths, TransfersAreSplitIntoAlignedAccessesWithOneEventEach)
{
    using Access = RecordingDevice::Access;
    // Thirteen bytes at 0x1000 split into 8 + 4 + 1. At 0x1004 only 4-byte accesses fit at first,
    // and the width stays 4 even from 0x1008 on, where 8 bytes would be aligned. An odd address
    // means single bytes to the end.
    struct Case
    {
        char const* what;
        bool read;
        std::uint64_t address;
        std::uint32_t length;
        std::vector<Access> accesses;
        char const* event;
    } const cases[] = {
        {"13 bytes at 0x1000",
         true,
         0x1000,
         13,
         {{0x1000, 8, true}, {0x1008, 4, true}, {0x100C, 1, true}},
         "TraceInterfaceWENDRA_M STATUS=1 IS_READ=1 ADDR=0x1000 SIZE=0xd"},
        {"16 bytes at 0x1004",
         false,
         0x1004,
         16,
         {{0x1004, 4, false}, {0x1008, 4, false}, {0x100C, 4, false}, {0x1010, 4, false}},
         "TraceInterfaceWENDRA_M STATUS=1 IS_READ=0 ADDR=0x1004 SIZE=0x10"},
        {"7 bytes at 0x1001",
         true,
         0x1001,
         7,
         {{0x1001, 1, true},
          {0x1002, 1, true},
          {0x1003, 1, true},
          {0x1004, 1, true},
          {0x1005, 1, true},
          {0x1006, 1, true},
          {0x1007, 1, true}},
         "TraceInterfaceWENDRA_M STATUS=1 IS_READ=1 ADDR=0x1001 SIZE=0x7"},
        {"nothing", true, 0x1000, 0, {}, "TraceInterfaceWENDRA_M STATUS=1 IS_READ=1 ADDR=0x1000 SIZE=0x0"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        SarnicRig rig;
        std::uint8_t data[16] = {};
        // A length of 0 succeeds too: it makes no access on the bus but still leaves its one
        // event.
        EXPECT_TRUE(rig.core->dmaAccess(c.read, c.address, data, c.length));
        EXPECT_EQ(c.accesses, rig.dma.accesses);
        EXPECT_EQ(Events{c.event}, rig.trace->events);
        EXPECT_TRUE(rig.nvm.accesses.empty());
    }
}

TEST(SarnicBusPaths, TransfersCarryTheBytesAndStopAtTheFirstFailingAccess)
{
    SarnicRig rig;
    std::uint8_t const out[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::uint8_t in[12] = {};
    std::uint8_t copy[12];
    // The transfer takes one buffer for both directions and so needs a writable one; the constant
    // original stays as the reference for the comparison.
    std::copy(std::begin(out), std::end(out), copy);
    EXPECT_TRUE(rig.core->nvmAccess(false, 0x8, copy, 12));
    EXPECT_TRUE(rig.core->nvmAccess(true, 0x8, in, 12));
    EXPECT_TRUE(std::equal(std::begin(out), std::end(out), std::begin(in)));
    // Sixteen bytes at 0x10 split into 8 at 0x10 and 8 at 0x18, so the second access meets the
    // failing address.
    rig.nvm.failAt = 0x18;
    rig.nvm.accesses.clear();
    rig.trace->events.clear();
    EXPECT_FALSE(rig.core->nvmAccess(true, 0x10, in, 16));
    // The failing access is recorded as well, hence two. The request still has a single event,
    // with the full length and STATUS=0.
    EXPECT_EQ(2u, rig.nvm.accesses.size());
    EXPECT_EQ(Events{"TraceInterfaceWENDRA_NVM STATUS=0 IS_READ=1 ADDR=0x10 SIZE=0x10"}, rig.trace->events);
    EXPECT_TRUE(rig.dma.accesses.empty());
}

}  // namespace test_sarnic_bus_paths_detail
