// Registers and memory of the generic debug view, through vexal::VOKA.

#include "tests/support/FakeEngine.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TestTarget.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

using namespace vexal;

namespace {

// One read of one record. If text is empty the result is compared as two 64-bit halves, otherwise
// as 16 bytes.
struct ReadCase
{
    char const* name;
    uint32_t regNumber;
    // Selects which 128 bits of the register the record carries. For a string it counts pieces of
    // 16 characters.
    uint16_t offset128;
    // Goes into the record, not into the register, so a case can have the read of an otherwise
    // readable register refused.
    uint32_t attribute;
    VOKAReturn_t status;
    // Records answered. An unknown register gives 0 together with VOKA_STATUS_OK, so the status
    // alone does not tell whether a value came back.
    uint32_t count;
    uint64_t low;
    uint64_t high;
    std::string text;  ///< for string registers: the 16 bytes
};

TEST(VOKARegisters, Read)
{
    // Bits outside a register must be cut or read as zero: a wide read of 0xFFFF gives 0x0FFF for
    // 12 bits. The two fields are parts of CTRL, whose value 0xFF gives 1 for the bit at 0 and 0xF
    // for the four bits at 4. The string NAME has 40 characters, so piece 2 holds the last 8
    // followed by zeros, and piece 3 holds zeros only.
    std::vector<ReadCase> const cases = {
        {"32-bit register with storage", reg::R32, 0, 0, VOKA_STATUS_OK, 1, 0x11223344, 0, ""},
        {"64-bit register with storage", reg::R64, 0, 0, VOKA_STATUS_OK, 1, 0x0102030405060708ull, 0, ""},
        {"12 bits of a wide read of 0xFFFF", reg::R12, 0, 0, VOKA_STATUS_OK, 1, 0x0FFF, 0, ""},
        {"96-bit register", reg::R96, 0, 0, VOKA_STATUS_OK, 1, 0x1111222233334444ull, 0x55556666ull, ""},
        {"128-bit register", reg::R128, 0, 0, VOKA_STATUS_OK, 1, 0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, ""},
        {"the slice above a 128-bit register reads as zero", reg::R128, 1, 0, VOKA_STATUS_OK, 1, 0, 0, ""},
        {"compound register", reg::CTRL, 0, 0, VOKA_STATUS_OK, 1, 0xFF, 0, ""},
        {"one-bit field at 0", reg::EN, 0, 0, VOKA_STATUS_OK, 1, 1, 0, ""},
        {"four-bit field at 4", reg::MODE, 0, 0, VOKA_STATUS_OK, 1, 0xF, 0, ""},
        {"string, first 16 characters", reg::NAME, 0, 0, VOKA_STATUS_OK, 1, 0, 0, "0123456789abcdef"},
        {"string, chunk 2 holds the last 8", reg::NAME, 2, 0, VOKA_STATUS_OK, 1, 0, 0,
         std::string("wxyzABCD\0\0\0\0\0\0\0\0", 16)},
        {"string, chunk 3 is empty", reg::NAME, 3, 0, VOKA_STATUS_OK, 1, 0, 0, std::string(16, '\0')},
        {"chunked byte protocol, first 16", reg::CHUNKED, 0, 0, VOKA_STATUS_OK, 1, 0, 0, "chunked-string-r"},
        {"read-only register reads", reg::RO, 0, 0, VOKA_STATUS_OK, 1, 0xC0FFEE, 0, ""},
        {"a write-only attribute refuses the read", reg::R32, 0, VOKA_REG_WRITE_ONLY, VOKA_STATUS_PermissionDenied, 0,
         0, 0, ""},
        {"a restricted write-only attribute refuses the read", reg::R32, 0, VOKA_REG_WRITE_ONLY_RESTRICTED,
         VOKA_STATUS_PermissionDenied, 0, 0, 0, ""},
        {"an unknown register ends the read", 999, 0, 0, VOKA_STATUS_OK, 0, 0, 0, ""},
    };
    for (ReadCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each case, so values and cached strings do not carry over from one case
        // to the next.
        TestTarget target;
        VOKAReg_t record = TestTarget::regRecord(c.regNumber, c.offset128);
        record.attribute = c.attribute;
        // String chunks above 0 come from the cache that chunk 0 filled.
        if (c.offset128 != 0 && (c.regNumber == reg::NAME || c.regNumber == reg::CHUNKED)) {
            VOKAReg_t first = TestTarget::regRecord(c.regNumber);
            uint32_t n = 0;
            ASSERT_EQ(target.view->VOKARegRead(1, &first, &n, false), VOKA_STATUS_OK);
        }
        // Starts at a value no case expects, so a call that fails to write the count is noticed.
        uint32_t count = 99;
        EXPECT_EQ(target.view->VOKARegRead(1, &record, &count, false), c.status);
        EXPECT_EQ(count, c.count);
        // With no record answered, the contents of the record mean nothing and are not compared.
        if (c.count == 0)
            continue;
        if (c.text.empty()) {
            EXPECT_EQ(TestTarget::low64(record), c.low);
            EXPECT_EQ(TestTarget::high64(record), c.high);
        } else {
            EXPECT_EQ(TestTarget::text16(record), c.text);
        }
    }
}

// The two reasons for stopping differ in status. An unknown register ends the call with
// VOKA_STATUS_OK and a short count, while a refused one reports the refusal. In both cases the
// count covers the records before the stop.
TEST(VOKARegisters, ReadingSeveralStopsAtTheFirstUnknownOrRefused)
{
    TestTarget target;
    VOKAReg_t records[3] = {TestTarget::regRecord(reg::R32), TestTarget::regRecord(4711),
                            TestTarget::regRecord(reg::R64)};
    uint32_t count = 0;
    EXPECT_EQ(target.view->VOKARegRead(3, records, &count, false), VOKA_STATUS_OK);
    EXPECT_EQ(count, 1u);
    // The unknown number is replaced by a valid one, so the call now gets as far as the third
    // record, whose own attribute refuses the read. The count is therefore 2.
    records[1] = TestTarget::regRecord(reg::R64);
    records[2].attribute = VOKA_REG_WRITE_ONLY;
    EXPECT_EQ(target.view->VOKARegRead(3, records, &count, false), VOKA_STATUS_PermissionDenied);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(target.view->VOKARegRead(1, nullptr, &count, false), VOKA_STATUS_IllegalArgument);
}

TEST(VOKARegisters, ChunkedStringReadsWholeThroughTheByteProtocol)
{
    TestTarget target;
    std::string read;
    // The pieces are read in rising order because piece 0 fills the cache that the later ones come
    // from.
    for (uint16_t chunk = 0; chunk < 3; ++chunk) {
        VOKAReg_t record = TestTarget::regRecord(reg::CHUNKED, chunk);
        uint32_t count = 0;
        ASSERT_EQ(target.view->VOKARegRead(1, &record, &count, false), VOKA_STATUS_OK);
        // A full piece has 16 characters and no terminator, so the length must be limited to 16.
        // The last piece ends at its first zero byte.
        read += std::string(reinterpret_cast<char*>(record.bytes), strnlen(reinterpret_cast<char*>(record.bytes), 16));
    }
    EXPECT_EQ(read, target.chunked);
}

// One write call with one or more records. The check looks at the target's own storage afterwards
// and not at what a read through the view would return.
struct WriteCase
{
    char const* name;
    std::vector<VOKAReg_t> records;
    VOKAReturn_t status;
    // Records written before the call ended, so a failing call can still have changed the target.
    uint32_t count;
    std::function<void(TestTarget const&)> check;
    // Optional. It changes the target before the write, and the default lets the other cases leave
    // it out.
    std::function<void(TestTarget&)> setup = nullptr;
};

// Copies at most 16 characters, which is what one record carries. Longer text is cut, and shorter
// text leaves the remaining bytes as regRecord set them.
VOKAReg_t textRecord(uint32_t number, uint16_t offset128, std::string const& text)
{
    VOKAReg_t record = TestTarget::regRecord(number, offset128);
    std::memcpy(record.bytes, text.data(), std::min<size_t>(16, text.size()));
    return record;
}

TEST(VOKARegisters, Write)
{
    using T = TestTarget;
    // A field's write keeps its neighbours: CTRL starts as 0xFF, so writing 0 to the four bits at
    // 4 leaves 0x0F, and writing 0 to the bit at 0 leaves 0xFE. A value that is too wide is cut,
    // so 0xAABBCCDDEE becomes 0xBBCCDDEE in 32 bits. An offset above the register is refused,
    // whereas a read there gives zero.
    std::vector<WriteCase> const cases = {
        {"a field's bits replace only its own",
         {T::regRecord(reg::MODE, 0, 0)},
         VOKA_STATUS_OK,
         1,
         [](T const& t) { EXPECT_EQ(t.ctrl, 0x0Fu); }},
        {"a one-bit field",
         {T::regRecord(reg::EN, 0, 0)},
         VOKA_STATUS_OK,
         1,
         [](T const& t) { EXPECT_EQ(t.ctrl, 0xFEu); }},
        {"32-bit storage",
         {T::regRecord(reg::R32, 0, 0xAABBCCDDEE)},
         VOKA_STATUS_OK,
         1,
         [](T const& t) { EXPECT_EQ(t.r32, 0xBBCCDDEEu); }},
        {"96 bits from two words",
         {T::regRecord(reg::R96, 0, 0x1, 0xFFFFFFFFFFFFull)},
         VOKA_STATUS_OK,
         1,
         [](T const& t) {
             EXPECT_EQ(t.wide96[0], 0x1u);
             // Of the second word only 32 bits belong to a 96-bit register, so the 48 one bits
             // that were passed in are cut to 0xFFFFFFFF.
             EXPECT_EQ(t.wide96[1], 0xFFFFFFFFull);
         }},
        {"128 bits",
         {T::regRecord(reg::R128, 0, 5, 6)},
         VOKA_STATUS_OK,
         1,
         [](T const& t) {
             EXPECT_EQ(t.wide128[0], 5u);
             EXPECT_EQ(t.wide128[1], 6u);
         }},
        {"a slice above the register is refused",
         {T::regRecord(reg::R128, 1, 5, 6)},
         VOKA_STATUS_IllegalArgument,
         0,
         [](T const& t) { EXPECT_EQ(t.wide128[0], 0x0123456789ABCDEFull); }},
        {"an offset far past a 32-bit register is refused",
         {T::regRecord(reg::R32, 0xFFFF, 1)},
         VOKA_STATUS_IllegalArgument,
         0,
         [](T const& t) { EXPECT_EQ(t.r32, 0x11223344u); }},
        {"read-only register",
         {T::regRecord(reg::R32, 0, 1), T::regRecord(reg::RO, 0, 1)},
         VOKA_STATUS_PermissionDenied,
         1,
         [](T const& t) { EXPECT_EQ(t.ro, 0xC0FFEEu); }},
        {"a write the register's function refuses ends the call with its status",
         {T::regRecord(reg::R32, 0, 5), T::regRecord(reg::MODE, 0, 0), T::regRecord(reg::R64, 0, 3)},
         VOKA_STATUS_CmdNotSupported,
         1,
         [](T const& t) {
             // The setup takes id 106 out of the view's byId, after which the write to MODE is
             // refused. The first record has been written by then and stays written, CTRL is
             // unchanged, and the third record is not reached.
             EXPECT_EQ(t.r32, 5u);
             EXPECT_EQ(t.ctrl, 0xFFu);
             EXPECT_EQ(t.r64, 0x0102030405060708ull);
         },
         [](T& t) { t.view->byId.erase(106); }},
        {"an unknown register ends the write",
         {T::regRecord(reg::R64, 0, 3), T::regRecord(4711)},
         VOKA_STATUS_OK,
         1,
         [](T const& t) { EXPECT_EQ(t.r64, 3u); }},
        {"a string in three records",
         {textRecord(reg::NAME, 0, "ABCDEFGHIJKLMNOP"), textRecord(reg::NAME, 1, "QRSTUVWXYZ012345"),
          textRecord(reg::NAME, 2, "xyz")},
         VOKA_STATUS_OK,
         3,
         [](T const& t) { EXPECT_EQ(t.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345xyz"); }},
        {"a short string through the byte protocol goes in one call",
         {textRecord(reg::CHUNKED, 0, "hi")},
         VOKA_STATUS_OK,
         1,
         [](T const& t) {
             EXPECT_EQ(t.chunked, "hi");
             // Two characters fit in one call, and the byte behind them must be zero to end the
             // string.
             ASSERT_EQ(t.chunkWrites.size(), 1u);
             EXPECT_EQ(t.chunkWrites[0][2], 0);
         }},
        {"a long string through the byte protocol goes in pieces of 14",
         {textRecord(reg::CHUNKED, 0, "0123456789abcdef"), textRecord(reg::CHUNKED, 1, "ghij")},
         VOKA_STATUS_OK,
         2,
         [](T const& t) {
             EXPECT_EQ(t.chunked, "0123456789abcdefghij");
             // A call carries 14 characters, a zero in byte 14 and the number of the piece in byte
             // 15. The 20 characters are therefore sent as 14 and 6, with 0 and then 1 in byte 15.
             ASSERT_EQ(t.chunkWrites.size(), 2u);
             EXPECT_EQ(t.chunkWrites[0][14], 0);
             EXPECT_EQ(t.chunkWrites[0][15], 0);
             EXPECT_EQ(t.chunkWrites[1][15], 1);
         }},
    };
    for (WriteCase const& c : cases) {
        SCOPED_TRACE(c.name);
        TestTarget target;
        // The setup runs before the callback is registered and before the write, so it cannot add
        // to the recorded calls.
        if (c.setup)
            c.setup(target);
        RecordingCallback cb;
        auto const refresh = RecordingCallback::flags({VOKA_CB_Refresh});
        target.view->VOKAXfaceAddCallback(&cb, refresh.data());
        uint32_t count = 99;
        EXPECT_EQ(target.view->VOKARegWrite(static_cast<uint32_t>(c.records.size()), c.records.data(), &count, false),
                  c.status);
        EXPECT_EQ(count, c.count);
        c.check(target);
        // The debugger is told to refresh only when the whole request was written. A write that
        // ends at an unknown register returns VOKA_STATUS_OK but has a short count, so no refresh
        // is expected for it.
        bool const complete = c.status == VOKA_STATUS_OK && c.count == c.records.size();
        EXPECT_EQ(cb.calls, complete ? std::vector<std::string>{"cb: refresh 2"} : std::vector<std::string>{});
    }
}

// The listing calls share one pattern: a start index, the room in the output array, and a count of
// the entries written. A start past the end or a group that does not exist gives VOKA_STATUS_OK
// with a count of 0.
TEST(VOKARegisters, GroupsMapsAndCompounds)
{
    TestTarget target;
    VOKARegGroup_t groups[4];
    uint32_t count = 0;
    ASSERT_EQ(target.view->VOKARegGetGroups(0, 4, &count, groups), VOKA_STATUS_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(groups[0].name, "Core");
    EXPECT_EQ(groups[0].numRegsInGroup, 7u);
    EXPECT_STREQ(groups[1].name, "Wide");
    EXPECT_EQ(groups[1].numRegsInGroup, 5u);  // the fields join their compound's group
    EXPECT_EQ(groups[2].groupID, 2u);
    // Index 3 is just past the last of the three groups.
    ASSERT_EQ(target.view->VOKARegGetGroups(3, 4, &count, groups), VOKA_STATUS_OK);
    EXPECT_EQ(count, 0u);

    VOKARegInfo_t infos[4];
    // The group 0xFFFFFFFF selects the registers of every group, so the start index 6 counts
    // through the whole table. Three entries are asked for and three are returned.
    ASSERT_EQ(target.view->VOKARegGetMap(0xFFFFFFFFu, 6, 3, &count, infos), VOKA_STATUS_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(infos[0].name, "WO");
    EXPECT_STREQ(infos[1].name, "R96");
    EXPECT_STREQ(infos[2].name, "R128");
    // Here the start index counts within group 1. Two of its five registers are skipped and three
    // remain, although there is room for four.
    ASSERT_EQ(target.view->VOKARegGetMap(1, 2, 4, &count, infos), VOKA_STATUS_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(infos[0].name, "CTRL");
    EXPECT_EQ(infos[0].details.type, VOKA_REGTYPE_Compound);
    EXPECT_EQ(infos[0].details.count, 2u);
    // The third entry is MODE, the field that begins at bit 4 of CTRL.
    EXPECT_EQ(infos[2].lsbOffset, 4u);
    ASSERT_EQ(target.view->VOKARegGetMap(9, 0, 4, &count, infos), VOKA_STATUS_OK);
    EXPECT_EQ(count, 0u);

    uint32_t components[4];
    // The components are given as register numbers, the same numbers that records use, and not as
    // register ids.
    ASSERT_EQ(target.view->VOKARegGetCompound(reg::CTRL, 0, 4, &count, components), VOKA_STATUS_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(components[0], uint32_t{reg::EN});
    EXPECT_EQ(components[1], uint32_t{reg::MODE});
    ASSERT_EQ(target.view->VOKARegGetCompound(reg::CTRL, 1, 4, &count, components), VOKA_STATUS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(components[0], uint32_t{reg::MODE});
    // A plain register is not an error here. It simply has no components, unlike the null count
    // below, which is refused.
    ASSERT_EQ(target.view->VOKARegGetCompound(reg::R32, 0, 4, &count, components), VOKA_STATUS_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(target.view->VOKARegGetCompound(reg::R32, 0, 4, nullptr, components), VOKA_STATUS_IllegalArgument);
}

// A mistake in the description of a register is reported as text while the view is being built. A
// register whose storage cannot be used stays in the table, but a field without its compound is
// left out.
TEST(VOKARegisters, SetUpProblemsArePrintedAndSkipped)
{
    zg::VOKABase view("comp", nullptr);
    uint32_t storage = 0xFFF;
    testing::internal::CaptureStderr();
    // The storage pointer asks for default access functions, but there are none for a width of 12
    // bits. Read and write are reported separately, hence two messages.
    view.addRegisterWithFunctions("W12", "", 1, 12, 0, "", 0, {}, {}, &storage, false, false, nullptr, 0, nullptr,
                                  false, false, {}, {}, {}, {}, 0xFFFFFFFFu, 0, 0, 0, false, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "VOKABase::AddRegister: Cannot assign default register access read function for register table entry "
              "0, bitwidth 12\n"
              "VOKABase::AddRegister: Cannot assign default register access write function for register table entry "
              "0, bitwidth 12\n");
    // The record starts with 0x55 and the storage holds 0xFFF, so the 0 read back shows that the
    // record was written and that the storage was not used.
    VOKAReg_t record = TestTarget::regRecord(0, 0, 0x55);
    uint32_t count = 0;
    ASSERT_EQ(view.VOKARegRead(1, &record, &count, false), VOKA_STATUS_OK);
    EXPECT_EQ(TestTarget::low64(record), 0u);

    zg::VOKARegisterTableEntry shifted;
    shifted.name = "SH";
    shifted.registerId = 2;
    shifted.bitWidth = 8;
    // The width of 8 bits is not the trouble here. Default functions do not handle a value that
    // starts at bit 8 of its storage, and the message names the offset instead of the width.
    shifted.lsbOffset = 8;
    shifted.handle = &storage;
    testing::internal::CaptureStderr();
    view.AddRegister(shifted, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "VOKABase::AddRegister: Cannot assign default register access read function for register table entry "
              "1, LSB offset 8\n"
              "VOKABase::AddRegister: Cannot assign default register access write function for register table entry "
              "1, LSB offset 8\n");

    testing::internal::CaptureStdout();
    // The compound is looked up by registerId, and 77 belongs to none. The message goes to stdout,
    // unlike the two reports above, and the result is false.
    EXPECT_FALSE(view.addRegisterField("F", 77, 1, 0, "", 0, false, nullptr, 0, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "VOKABase::construct, component 'comp':  Component register 'F' references no existing compound "
              "register with registerId 77. The register is not added.\n");
    // W12 and SH are counted in spite of their messages, and the field F is not. The next register
    // added therefore gets number 2.
    EXPECT_EQ(view.getRegisterCount(), 2u);

    // A register without storage or functions reaches the base's default, which a
    // hand-written view replaces.
    view.addRegisterWithFunctions("NOFN", "", 3, 32, 0, "", 0, {}, {}, nullptr, false, false, nullptr, 0, nullptr,
                                  false, false, {}, {}, {}, {}, 0xFFFFFFFFu, 0, 0, 0, false, false);
    record = TestTarget::regRecord(2);
    testing::internal::CaptureStdout();
    // The default prints that reading is not implemented, but the call still returns
    // VOKA_STATUS_OK. A caller cannot tell from the status that no value was delivered.
    ASSERT_EQ(view.VOKARegRead(1, &record, &count, false), VOKA_STATUS_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "VOKABase::RegisterRead not implemented for component 'comp'\n");
}

// A byte read that fills more bytes than the register's own width needs.
zg::AccessFuncResult wideByteRead(void*, void*, uint8_t* bytes, bool)
{
    // Writes ten bytes whatever register it serves, from 0x10 for i = 0 and 0x21 for i = 1 up to
    // 0xA9 for i = 9. The buffer passed in must have room for them even if the register has only
    // 16 bits.
    for (unsigned i = 0; i < 10; ++i)
        bytes[i] = static_cast<uint8_t>(0x10 * (i + 1) + i);
    return 0;
}

TEST(VOKARegisters, ByteReadAtAHighOffsetStaysInsideTheValue)
{
    zg::VOKABase view("comp", nullptr);
    zg::VOKARegisterTableEntry entry;
    entry.name = "HI";
    entry.registerId = 1;
    entry.bitWidth = 16;
    // The value covers bits 60 to 75 and so lies in two 64-bit words: four bits at the top of the
    // first and twelve at the bottom of the second. Expected are the upper half of 0x87, all of
    // 0x98 and the lower half of 0xA9, which make 0x9988.
    entry.lsbOffset = 60;
    // The function does not use its object, so a null one will do.
    entry.byteRead = {nullptr, &wideByteRead};
    view.AddRegister(entry, nullptr);
    VOKAReg_t record = TestTarget::regRecord(0);
    uint32_t count = 0;
    ASSERT_EQ(view.VOKARegRead(1, &record, &count, false), VOKA_STATUS_OK);
    // Bytes 0..9 are 10 21 32 43 54 65 76 87 98 A9; bits 60..75 of that value.
    EXPECT_EQ(TestTarget::low64(record), 0x9988u);
}

// Byte storage behind a register's byte functions, which exchange the whole
// buffer they are given; `size` is what the test expects that buffer to cover.
struct ByteStore
{
    // Both copies move this many bytes without knowing the register's width. A buffer from the
    // view that is shorter would be overrun, and the value must not exceed the 256 bytes below.
    size_t size;
    uint8_t bytes[256];
};
zg::AccessFuncResult storeByteRead(void* object, void*, uint8_t* bytes, bool)
{
    auto* store = static_cast<ByteStore*>(object);
    std::memcpy(bytes, store->bytes, store->size);
    return 0;
}
zg::AccessFuncResult storeByteWrite(void* object, void*, uint8_t* bytes, bool)
{
    auto* store = static_cast<ByteStore*>(object);
    std::memcpy(store->bytes, bytes, store->size);
    return 0;
}

// Writes a register in slices of 128 bits through byte functions and reads it back, comparing bit
// by bit. The cases vary where the value starts and how many words it covers.
TEST(VOKARegisters, ByteFunctionsRoundTripEverySlice)
{
    struct Case
    {
        char const* name;
        uint32_t bitWidth;
        uint32_t lsbOffset;
        size_t size;  // bytes from the word holding lsbOffset that cover the value
    };
    // The size is counted from the start of the 64-bit word that holds the first bit. For 8 bits
    // at 70 that word starts at bit 64, and 6 + 8 = 14 bits need 2 bytes. For 1100 bits at 200 it
    // starts at 192, and 8 + 1100 = 1108 bits need 139 bytes.
    Case const cases[] = {
        {"a narrow value past the first word", 8, 70, 2},
        {"a value across a word boundary", 100, 60, 20},
        {"a value wider than the stack buffer", 1100, 0, 138},
        {"a wide value starting mid-word", 1100, 200, 139},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        zg::VOKABase view("comp", nullptr);
        ByteStore store{c.size, {}};
        zg::VOKARegisterTableEntry entry;
        entry.name = "B";
        entry.registerId = 1;
        entry.bitWidth = c.bitWidth;
        entry.lsbOffset = c.lsbOffset;
        entry.byteRead = {&store, &storeByteRead};
        entry.byteWrite = {&store, &storeByteWrite};
        view.AddRegister(entry, nullptr);

        // Rounded up, so a partly used slice counts: 1100 bits give 9 slices and 100 bits give 1.
        uint16_t const slices = static_cast<uint16_t>((c.bitWidth + 127) / 128);
        std::vector<VOKAReg_t> written;
        for (uint16_t slice = 0; slice < slices; ++slice) {
            // The pattern differs from slice to slice, and the upper half is the complement of the
            // lower. Slices or halves that were swapped would therefore be noticed.
            uint64_t const low = 0x0123456789ABCDEFull ^ (uint64_t{slice} * 0x1111111111111111ull);
            written.push_back(TestTarget::regRecord(0, slice, low, ~low));
            uint32_t count = 0;
            ASSERT_EQ(view.VOKARegWrite(1, &written.back(), &count, false), VOKA_STATUS_OK);
        }
        // Reading starts only after the last slice has been written. The byte functions exchange
        // the whole value, so a later slice written without keeping the earlier ones would be
        // found here.
        for (uint16_t slice = 0; slice < slices; ++slice) {
            VOKAReg_t record = TestTarget::regRecord(0, slice);
            uint32_t count = 0;
            ASSERT_EQ(view.VOKARegRead(1, &record, &count, false), VOKA_STATUS_OK);
            // The last slice may be partly used: for 1100 bits, slice 8 has 1100 - 1024 = 76 bits.
            uint32_t const bits = std::min<uint32_t>(128, c.bitWidth - 128u * slice);
            for (uint32_t bit = 0; bit < 128; ++bit) {
                // Above the end of the value a zero is expected, although the pattern that was
                // written may have had ones there.
                bool const expected = bit < bits && (written[slice].bytes[bit / 8] >> (bit % 8) & 1) != 0;
                ASSERT_EQ((record.bytes[bit / 8] >> (bit % 8) & 1) != 0, expected)
                    << "slice " << slice << " bit " << bit;
            }
        }
        // Nothing beyond the value reaches the function.
        for (size_t i = c.size; i < sizeof store.bytes; ++i)
            ASSERT_EQ(store.bytes[i], 0) << "byte " << i;
    }
}

// A view whose registers without storage are served here: a 64-bit compound
// (id 10) and a 96-bit compound (id 11, two words), each with fields, and
// plain registers of 32 (id 12) and 0 bits (id 13). Every read is counted
// with the side-effect flag it was given.
class CompoundView : public zg::VOKABase
{
public:
    static constexpr uint64_t kA = 0x0123456789ABCDEFull;
    static constexpr uint64_t kB0 = 0xF0E1D2C3B4A59687ull;
    // The upper 32 bits are ones but lie outside the 96-bit register, so they must not show up in
    // a result.
    static constexpr uint64_t kB1 = 0xFFFFFFFF12345678ull;

    // The order of these calls fixes the register numbers the tests use: A is 0, A_LOW 1, B 2,
    // B_LOW 3, B_SPLIT 4, C 5 and Z 6. A compound has to be added before its fields, because a
    // field that finds no compound with its id is refused.
    CompoundView() : zg::VOKABase("comp", nullptr)
    {
        add("A", 10, 64);
        addRegisterField("A_LOW", 10, 8, VOKA_REGTYPE_UINT, "", 4, false, nullptr, 0, nullptr);
        add("B", 11, 96);
        addRegisterField("B_LOW", 11, 8, VOKA_REGTYPE_UINT, "", 4, false, nullptr, 0, nullptr);
        // Eight bits from bit 60 take four bits from each of the two words of B.
        addRegisterField("B_SPLIT", 11, 8, VOKA_REGTYPE_UINT, "", 60, false, nullptr, 0, nullptr);
        add("C", 12, 32);
        add("Z", 13, 0);
    }

    // Reached for registers that have neither storage nor functions. It fills whole words and
    // leaves it to the view to cut them to the register's width or to the bits of a field. Only id
    // 11 writes a second word, so the buffer needs two words for that register alone.
    zg::AccessFuncResult RegisterRead(uint32_t registerId, uint64_t* words, bool doSideEffects) override
    {
        ++reads;
        sideEffects += doSideEffects ? 1 : 0;
        if (registerId == 10) {
            words[0] = kA;
        } else if (registerId == 11) {
            words[0] = kB0;
            words[1] = kB1;
        } else {
            // Serves the registers of 32 and 0 bits. The upper half is there to show that the view
            // removes what does not belong to them.
            words[0] = 0xAABBCCDD11223344ull;
        }
        return 0;
    }

    int reads = 0;
    int sideEffects = 0;

private:
    void add(char const* name, uint32_t id, uint32_t bitWidth)
    {
        // The access functions are empty and the storage is null, which is what makes reads arrive
        // at the override above.
        addRegisterWithFunctions(name, "G", id, bitWidth, VOKA_REGTYPE_HEX, "", VOKA_REG_READ_WRITE, {}, {}, nullptr,
                                 false, false, nullptr, 0, nullptr, false, false, {}, {}, {}, {}, 0xFFFFFFFFu, 0, 0, 0,
                                 false, false);
    }
};

// Reads each register by itself and then all of them in one request, expecting the same values and
// the same number of underlying reads. A faster path for a request with many records must not
// change either.
TEST(VOKARegisters, FieldsSlicesAndByteReadsKeepTheirBitsAloneAndTogether)
{
    struct Case
    {
        char const* name;
        uint32_t regNumber;
        uint16_t offset128;
        uint64_t low;
        uint64_t high;
        // A field costs one read of its compound. The two registers with a byte function expect 0,
        // since they do not go through RegisterRead.
        int reads;  ///< calls of the view's wide read
    };
    // A_LOW takes bits 4 to 11 of kA, which ends in CDEF, and gives 0xDE. B_SPLIT has the top
    // digit F of kB0 as its lower half and the last digit 8 of kB1 as its upper half, giving 0x8F.
    // The bytes 10 21 read as 0x2110, and the first eight of those bytes moved down by four bits
    // give 0x0877665544332211.
    Case const cases[] = {
        {"64-bit compound", 0, 0, CompoundView::kA, 0, 1},
        {"field of a one-word compound", 1, 0, 0xDE, 0, 1},
        {"96-bit compound", 2, 0, CompoundView::kB0, 0x12345678, 1},
        {"low field of a two-word compound", 3, 0, 0x68, 0, 1},
        {"field across the words of a compound", 4, 0, 0x8F, 0, 1},
        {"32 bits of a wider word", 5, 0, 0x11223344, 0, 1},
        {"the slice above a 32-bit register is zero and still read", 5, 1, 0, 0, 1},
        {"a register of no bits", 6, 0, 0, 0, 1},
        {"16 bits of a byte read that fills 10 bytes", 7, 0, 0x2110, 0, 0},
        {"60 bits from bit 4 of that byte read", 8, 0, 0x0877665544332211ull, 0, 0},
    };
    CompoundView view;
    zg::VOKARegisterTableEntry entry;
    entry.name = "BYTES16";
    entry.registerId = 20;
    entry.bitWidth = 16;
    entry.byteRead = {nullptr, &wideByteRead};
    ASSERT_TRUE(view.AddRegister(entry, nullptr));
    // The same entry is changed and added again. The byte function carries over, while name, id,
    // width and offset are new. The two registers become numbers 7 and 8.
    entry.name = "BYTES60";
    entry.registerId = 21;
    entry.bitWidth = 60;
    entry.lsbOffset = 4;
    ASSERT_TRUE(view.AddRegister(entry, nullptr));

    std::vector<VOKAReg_t> all;
    int allReads = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool const sideEffects : {false, true}) {
            view.reads = 0;
            view.sideEffects = 0;
            // The record starts with all bits set, so a bit the view should have cleared and did
            // not is visible in the result.
            VOKAReg_t record = TestTarget::regRecord(c.regNumber, c.offset128, ~0ull, ~0ull);
            uint32_t count = 0;
            ASSERT_EQ(view.VOKARegRead(1, &record, &count, sideEffects), VOKA_STATUS_OK);
            EXPECT_EQ(count, 1u);
            EXPECT_EQ(TestTarget::low64(record), c.low);
            EXPECT_EQ(TestTarget::high64(record), c.high);
            EXPECT_EQ(view.reads, c.reads);
            // The flag has to arrive unchanged with the underlying read: counted for each read
            // when set, and not at all when clear.
            EXPECT_EQ(view.sideEffects, sideEffects ? c.reads : 0);
        }
        all.push_back(TestTarget::regRecord(c.regNumber, c.offset128, ~0ull, ~0ull));
        allReads += c.reads;
    }

    // One request over all of them, in an order that alternates between
    // one-word and wider registers.
    view.reads = 0;
    uint32_t count = 0;
    // Nothing is shared between the records of one request. A compound and its fields are read
    // separately, so the total is the sum of the single reads, which is 8.
    ASSERT_EQ(view.VOKARegRead(static_cast<uint32_t>(all.size()), all.data(), &count, true), VOKA_STATUS_OK);
    EXPECT_EQ(count, all.size());
    EXPECT_EQ(view.reads, allReads);
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The number in the record is input and must still be there after the call, otherwise an
        // answer could not be matched to its register.
        EXPECT_EQ(all[i].regNumber, cases[i].regNumber);
        EXPECT_EQ(TestTarget::low64(all[i]), cases[i].low);
        EXPECT_EQ(TestTarget::high64(all[i]), cases[i].high);
    }
}

// The way a read is carried out must follow the connection at the moment of the call. A decision
// remembered from before a connect or disconnect would show in the number of runnables.
TEST(VOKARegisters, ReadsFollowTheEngineConnection)
{
    FakeEngine engine;
    // Created without an engine, so that the connection can be made and broken while the
    // simulation is already running.
    TestTarget target;
    zg::Port* const engineExec = engine.findPort("vokaExec");
    auto readR32 = [&target] {
        VOKAReg_t record = TestTarget::regRecord(reg::R32);
        uint32_t count = 0;
        EXPECT_EQ(target.view->VOKARegRead(1, &record, &count, false), VOKA_STATUS_OK);
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(TestTarget::low64(record), 0x11223344u);
    };
    engine.startSimulation();
    // Captured over the whole test, because reading without an engine, connecting and
    // disconnecting must not print anything.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();

    readR32();
    readR32();
    // The simulation runs, but the view does not know the engine yet, so both reads were made on
    // the calling thread.
    EXPECT_EQ(engine.runnablesCarried, 0);

    ASSERT_TRUE(target.view->executionControlPort().connectTo(engineExec, zg::ConnectionContext{}));
    readR32();
    readR32();
    readR32();
    // Three reads after the connection, one runnable each. The two earlier reads are not made up
    // for.
    EXPECT_EQ(engine.runnablesCarried, 3);

    ASSERT_TRUE(target.view->executionControlPort().disconnectFrom(engineExec));
    readR32();
    readR32();
    // After the disconnect the reads succeed directly again and the count stays at 3, so the view
    // has let go of the engine.
    EXPECT_EQ(engine.runnablesCarried, 3);

    ASSERT_TRUE(target.view->executionControlPort().connectTo(engineExec, zg::ConnectionContext{}));
    readR32();
    EXPECT_EQ(engine.runnablesCarried, 4);
    // The engine's own thread is never asked to hand over.
    engine.runOnSimulationThread(readR32);
    // Still 4: the fourth runnable came from the read after the second connection, and the read on
    // the simulation thread added none.
    EXPECT_EQ(engine.runnablesCarried, 4);

    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The engine's answer to whether a request travels is checked under the lock
// until the view has seen it bound; debugger threads meet there together.
TEST(VOKARegisters, DebuggerThreadsReadTogetherAfterAConnection)
{
    // The simulation is not started, so the reads are made on the threads that ask for them. What
    // they share is the view and its question to the engine.
    FakeEngine engine;
    TestTarget target;
    ASSERT_TRUE(target.view->executionControlPort().connectTo(engine.findPort("vokaExec"), zg::ConnectionContext{}));
    // Returns a result instead of checking it, so the threads can add up failures and the test
    // reports them once at the end.
    auto readR64 = [&target] {
        VOKAReg_t record = TestTarget::regRecord(reg::R64);
        uint32_t count = 0;
        return target.view->VOKARegRead(1, &record, &count, false) == VOKA_STATUS_OK && count == 1 &&
               TestTarget::low64(record) == 0x0102030405060708ull;
    };
    // The first call through each engine connector chooses its thunk, which
    // the connectors do not guard; it is made before the threads start.
    ASSERT_TRUE(readR64());
    // Counts failures over 4 threads with 200 reads each. Atomic because the threads add to it at
    // the same time.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                wrong += readR64() ? 0 : 1;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

// The program counter is an ordinary register, found through the number stored in the target
// features. The two calls return the same address, and the second also reports that it is a
// virtual one.
TEST(VOKARegisters, ProgramCounter)
{
    TestTarget target;
    EXPECT_EQ(target.view->VOKAGetPC_bool(), 0x8000u);
    bool isVirtual = false;
    EXPECT_EQ(target.view->VOKAGetPC(isVirtual), 0x8000u);
    EXPECT_TRUE(isVirtual);
    // This number stands for no program counter register. The answer is then 0, which a caller
    // cannot tell apart from a program counter that is really 0.
    target.view->targetFeatures().nPCRegNum = 0xFFFFFFFFu;
    EXPECT_EQ(target.view->VOKAGetPC_bool(), 0u);
}

struct MemoryCase
{
    char const* name;
    bool write;
    uint32_t space;
    uint64_t address;
    uint32_t units;
    uint32_t unitSize;
    VOKAReturn_t status;
    // Complete units transferred, not bytes. It can be more than 0 even if the status is an error.
    uint32_t done;
};

TEST(VOKAMemory, Transfers)
{
    uint64_t const ramEnd = 0x1000;
    // Eight bytes before the end of the block there is room for 2 of the 10 units. The read
    // returns VOKA_STATUS_OK with a count of 2, but the write reports an error with the same
    // count. Unit sizes must be a multiple of the space's smallest unit that the block supports: 4
    // bytes are two units of 16 bits, but no multiple of 3 bytes. A unit size of 0 is accepted
    // only if no units are asked for.
    std::vector<MemoryCase> const cases = {
        {"read 10 units of 4 from 8 before the end", false, space::RAM, ramEnd - 8, 10, 4, VOKA_STATUS_OK, 2},
        {"write 10 units of 4 from 8 before the end", true, space::RAM, ramEnd - 8, 10, 4, VOKA_STATUS_GeneralError, 2},
        {"units of 3 bytes are no supported multiple", false, space::RAM, 0, 1, 3, VOKA_STATUS_ArgNotSupported, 0},
        {"units of 4 bytes read", false, space::RAM, 0, 1, 4, VOKA_STATUS_OK, 1},
        {"units of 4096 bytes where the block allows them", false, space::RAM, 0, 1, 4096, VOKA_STATUS_OK, 1},
        {"units of 4096 bytes elsewhere", false, space::RAM, TestTarget::kRom, 1, 4096, VOKA_STATUS_ArgNotSupported, 0},
        {"write to a read-only block", true, space::RAM, TestTarget::kRom, 1, 1, VOKA_STATUS_PermissionDenied, 0},
        {"read of a write-only block", false, space::RAM, TestTarget::kWriteOnly, 1, 1, VOKA_STATUS_PermissionDenied,
         0},
        {"write to a write-only block", true, space::RAM, TestTarget::kWriteOnly, 4, 1, VOKA_STATUS_OK, 4},
        {"a block without functions", false, space::RAM, TestTarget::kNoFunctions, 1, 1, VOKA_STATUS_GeneralError, 0},
        {"an address in no block", false, space::RAM, 0x5000000, 1, 1, VOKA_STATUS_ArgNotSupported, 0},
        {"an unknown memory space", false, 9, 0, 1, 1, VOKA_STATUS_ArgNotSupported, 0},
        {"unit size 0", false, space::RAM, 0, 1, 0, VOKA_STATUS_IllegalArgument, 0},
        {"no units", false, space::RAM, 0, 0, 0, VOKA_STATUS_OK, 0},
        {"units smaller than the MAU", false, space::HALF, 0, 1, 1, VOKA_STATUS_ArgNotSupported, 0},
        {"units of two 16-bit MAUs", true, space::HALF, 0, 2, 4, VOKA_STATUS_OK, 2},
        {"units of one 3-byte MAU", true, space::WIDE3, 0, 2, 3, VOKA_STATUS_OK, 2},
        {"units of two 3-byte MAUs", false, space::WIDE3, 0, 2, 6, VOKA_STATUS_OK, 2},
        {"units of 4 bytes on 3-byte MAUs", false, space::WIDE3, 0, 1, 4, VOKA_STATUS_ArgNotSupported, 0},
    };
    for (MemoryCase const& c : cases) {
        SCOPED_TRACE(c.name);
        TestTarget target;
        RecordingCallback cb;
        auto const refresh = RecordingCallback::flags({VOKA_CB_Refresh});
        target.view->VOKAXfaceAddCallback(&cb, refresh.data());
        // One byte more than needed, so that the pointer is not null when no units are asked for.
        std::vector<uint8_t> data(static_cast<size_t>(c.units) * c.unitSize + 1, 0xEE);
        uint32_t done = 99;
        VOKAReturn_t const status = c.write ? target.view->VOKAMemWrite(TestTarget::at(c.space, c.address), c.units,
                                                                        c.unitSize, data.data(), &done, false)
                                            : target.view->VOKAMemRead(TestTarget::at(c.space, c.address), c.units,
                                                                       c.unitSize, data.data(), &done, false);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(done, c.done);
        // Only a write that succeeded and moved something asks the debugger to refresh. The write
        // cut short at the end of the block has changed memory, but it reports an error and asks
        // for none.
        bool const refreshed = c.write && c.status == VOKA_STATUS_OK && c.units != 0;
        EXPECT_EQ(cb.calls.size(), refreshed ? 1u : 0u);
    }
}

// Plain bytes behind raw functions that refuse any call reaching past them or
// covering the hole, and log each call as (offset, bytes).
struct RunStore
{
    // An offset within the block, not an address. It lies in the upper part, so a run starting
    // near the beginning has good units before it.
    static constexpr uint64_t kHole = 0x30;
    std::vector<uint8_t> bytes;
    bool hole = false;
    // Refused calls are logged as well. The number of entries is how the test tells runs from
    // single units.
    std::vector<std::pair<uint64_t, uint32_t>> calls;

    bool refuses(uint64_t offset, uint32_t size) const
    {
        // The first part refuses calls that reach past the stored bytes, and the second refuses
        // those whose range contains the hole. With size 8, offset 0x2C is refused because it
        // covers 0x2C to 0x33, while 0x28 ends just before the hole and passes.
        return offset + size > bytes.size() || (hole && offset <= kHole && kHole < offset + size);
    }
    static zg::AccessFuncResult read(void* object, uint64_t, uint64_t offset, uint64_t, uint8_t* data, uint32_t size,
                                     bool)
    {
        auto* store = static_cast<RunStore*>(object);
        // Logged before the check, so an attempt that is refused still counts as a call.
        store->calls.emplace_back(offset, size);
        // Nothing is copied when the call is refused. A run that fails therefore leaves the
        // caller's buffer untouched, and the units can be tried one at a time.
        if (store->refuses(offset, size))
            return VOKA_STATUS_GeneralError;
        std::memcpy(data, store->bytes.data() + offset, size);
        return 0;
    }
    static zg::AccessFuncResult write(void* object, uint64_t, uint64_t offset, uint64_t, uint8_t const* data,
                                      uint32_t size, bool)
    {
        auto* store = static_cast<RunStore*>(object);
        store->calls.emplace_back(offset, size);
        if (store->refuses(offset, size))
            return VOKA_STATUS_GeneralError;
        std::memcpy(store->bytes.data() + offset, data, size);
        return 0;
    }
};

// A view with one block of 0x40 bytes at 0x100 over a RunStore.
struct RunView
{
    // The block holds the address of store, which is declared before the view and so is destroyed
    // after it. Copying a RunView would leave the copy's block pointing at the store of the
    // original.
    RunView(bool runs, bool hole) : view("comp", nullptr)
    {
        store.hole = hole;
        // Each byte tells its own offset, from 0x80 up to 0xBF, so data taken from a wrong place
        // can be recognised.
        for (size_t i = 0; i < 0x40; ++i)
            store.bytes.push_back(static_cast<uint8_t>(0x80 + i));
        view.AddMemorySpace("M", "", 1, 8, 0xFFFF, false, 0, 0, 0, 0);
        // The unused places of the array are zero. Units of 1, 2, 4 and 8 bytes are supported.
        uint32_t const multiples[32] = {1, 2, 4, 8};
        // The block is attached by the id of its space, which is 1, whereas the transfers name the
        // space by its position, which is 0.
        zg::VOKAMemoryBlockEntry* block =
            view.addMemoryBlock(1, "b", "", 0, 0x100, 0x40, 0, VOKA_MEM_ReadWrite, multiples, 0, 0, 0);
        block->rawRead = {&store, &RunStore::read};
        block->rawWrite = {&store, &RunStore::write};
        // Tells the view that one call of the raw functions may cover several units. It is the
        // only difference between the two views the test compares.
        block->rawTakesRuns = runs;
    }
    RunStore store;
    zg::VOKABase view;
};

// A block that takes runs answers every transfer exactly as unit by unit:
// the same status, count and bytes, a unit reaching past the block or a
// refused unit stopping it at the same place.
TEST(VOKAMemory, RunsOfUnitsAnswerAsUnitByUnit)
{
    struct RunCase
    {
        char const* name;
        bool write;
        bool hole;
        uint64_t address;
        uint32_t units;
        uint32_t unitSize;
        // One call is expected as long as the run fits and is accepted. After a refusal the units
        // are tried singly, and those calls are added.
        size_t calls;  ///< calls of the block taking runs
    };
    // From 0x123 the block has 29 bytes left, so three units of 8 go in one run and the fourth,
    // reaching past the end, is a second, refused call. With the hole, the run from offset 1 is
    // refused first, then single bytes follow from offset 1 to 0x30, which is 1 + 48 = 0x31 calls.
    // The 8-byte units from offset 4 meet the hole in the sixth unit, giving 1 + 6 = 7.
    RunCase const cases[] = {
        {"the whole block in bytes", false, false, 0x100, 0x40, 1, 1},
        {"written in bytes", true, false, 0x100, 0x40, 1, 1},
        {"unaligned 8-byte units, the last reaching past the block", false, false, 0x123, 5, 8, 2},
        {"written so", true, false, 0x123, 5, 8, 2},
        {"more units than the block holds", false, false, 0x13C, 9, 2, 1},
        {"a refused byte in the run", false, true, 0x101, 0x3F, 1, 0x31},
        {"a refused unit in the run", true, true, 0x104, 6, 8, 7},
    };
    for (RunCase const& c : cases) {
        SCOPED_TRACE(c.name);
        RunView runs(true, c.hole);
        RunView units(false, c.hole);
        size_t const size = static_cast<size_t>(c.units) * c.unitSize;
        std::vector<uint8_t> fromRuns(size, 0xEE);
        std::vector<uint8_t> fromUnits(size, 0xEE);
        // Both buffers start alike and not uniform. For a write this is the data, and for a read
        // it shows which bytes were left alone.
        for (size_t i = 0; i < size; ++i)
            fromRuns[i] = fromUnits[i] = static_cast<uint8_t>(i);
        // The two counts start with different values, so they cannot agree if neither call writes
        // them.
        uint32_t doneRuns = 99;
        uint32_t doneUnits = 98;
        VOKAAddrComplete_t const at = TestTarget::at(0, c.address);
        VOKAReturn_t const statusRuns =
            c.write ? runs.view.VOKAMemWrite(at, c.units, c.unitSize, fromRuns.data(), &doneRuns, false)
                    : runs.view.VOKAMemRead(at, c.units, c.unitSize, fromRuns.data(), &doneRuns, false);
        VOKAReturn_t const statusUnits =
            c.write ? units.view.VOKAMemWrite(at, c.units, c.unitSize, fromUnits.data(), &doneUnits, false)
                    : units.view.VOKAMemRead(at, c.units, c.unitSize, fromUnits.data(), &doneUnits, false);
        EXPECT_EQ(statusRuns, statusUnits);
        EXPECT_EQ(doneRuns, doneUnits);
        EXPECT_EQ(fromRuns, fromUnits);
        // The stores are compared too, because a failed write must leave the same units written in
        // both, with nothing behind the place where it stopped.
        EXPECT_EQ(runs.store.bytes, units.store.bytes);
        EXPECT_EQ(runs.store.calls.size(), c.calls);
    }
}

// Addresses count the smallest units of a space, while the data is a row of bytes with the lowest
// byte of each value first. The test checks this for units of 24, 16 and 8 bits.
TEST(VOKAMemory, ValuesRoundTripForEveryMAUSize)
{
    TestTarget target;
    uint8_t const bytes[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    uint32_t done = 0;
    // The bytes 01 02 03 become the value 0x030201 at address 4, and the next three go to address
    // 5.
    ASSERT_EQ(target.view->VOKAMemWrite(TestTarget::at(space::WIDE3, 4), 2, 3, bytes, &done, false), VOKA_STATUS_OK);
    EXPECT_EQ(target.wide3[4], 0x030201u);
    EXPECT_EQ(target.wide3[5], 0x060504u);
    uint8_t back[6] = {};
    // Reading both values as one unit of 6 bytes must give the same bytes as writing them in two
    // units of 3.
    ASSERT_EQ(target.view->VOKAMemRead(TestTarget::at(space::WIDE3, 4), 1, 6, back, &done, false), VOKA_STATUS_OK);
    EXPECT_EQ(std::memcmp(back, bytes, 6), 0);

    // One unit of 4 bytes fills two neighbouring 16-bit values, the first two bytes going to the
    // lower address.
    ASSERT_EQ(target.view->VOKAMemWrite(TestTarget::at(space::HALF, 0), 1, 4, bytes, &done, false), VOKA_STATUS_OK);
    EXPECT_EQ(target.half[0], 0x0201u);
    EXPECT_EQ(target.half[1], 0x0403u);

    // Three units of 2 bytes cover 0x10 to 0x15, so the last of the six bytes lands at 0x15.
    ASSERT_EQ(target.view->VOKAMemWrite(TestTarget::at(space::RAM, 0x10), 3, 2, bytes, &done, false), VOKA_STATUS_OK);
    EXPECT_EQ(target.ram[0x15], 0x06);
    ASSERT_EQ(target.view->VOKAMemRead(TestTarget::at(space::RAM, TestTarget::kRom + 2), 2, 1, back, &done, false),
              VOKA_STATUS_OK);
    EXPECT_EQ(back[0], 0xA2);
    EXPECT_EQ(back[1], 0xA3);
    EXPECT_EQ(target.view->VOKAMemRead(TestTarget::at(space::RAM, 0), 1, 1, nullptr, &done, false),
              VOKA_STATUS_IllegalArgument);
}

TEST(VOKAMemory, SpacesAndBlocks)
{
    TestTarget target;
    VOKAMemSpaceInfo_t spaces[4];
    uint32_t count = 0;
    // Starts at the second space, so two of the three are returned although there is room for
    // four.
    ASSERT_EQ(target.view->VOKAMemGetSpaces(1, 4, &count, spaces), VOKA_STATUS_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(spaces[0].memSpaceName, "WIDE3");
    EXPECT_EQ(spaces[0].memSpaceId, 1u);  // the position, not the component's id 20
    EXPECT_EQ(spaces[0].bitsPerMau, 24u);
    EXPECT_EQ(spaces[1].nrMemBlocks, 1u);

    VOKAMemBlockInfo_t blocks[4];
    // The start index skips the first block. The id returned with a block is its position within
    // the space, so the first entry here has id 1.
    ASSERT_EQ(target.view->VOKAMemGetBlocks(space::RAM, 1, 2, &count, blocks), VOKA_STATUS_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(blocks[0].memBlockName, "rom");
    EXPECT_EQ(blocks[0].id, 1u);
    EXPECT_EQ(blocks[0].endAddr, TestTarget::kRom + 0xFF);
    EXPECT_EQ(blocks[0].readWrite, VOKA_MEM_ReadOnly);
    EXPECT_EQ(blocks[1].supportedMultiplesOfMAU[4], 16u);
    // An unknown space gives an empty list and no error, whereas a transfer to one is refused.
    ASSERT_EQ(target.view->VOKAMemGetBlocks(7, 0, 2, &count, blocks), VOKA_STATUS_OK);
    EXPECT_EQ(count, 0u);

    testing::internal::CaptureStderr();
    target.view->AddMemorySpace("AGAIN", "", 10, 8, 0, false, 0, 0, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "VOKABase::AddMemorySpace(): a memory space with id 10 already exists\n");
    uint32_t const multiples[32] = {1};
    // No space has the id 55, so there is nothing to attach the block to. A caller has to check
    // for null before setting functions on the result.
    EXPECT_EQ(target.view->addMemoryBlock(55, "x", "", 0, 0, 1, 0, VOKA_MEM_ReadWrite, multiples, 0, 0, 0), nullptr);
}

// Adds the handle stored with the block to the address. This lets one function serve blocks with
// different targets, and the result shows that the block's own context was passed.
zg::AccessFuncResult translate(void*, uint64_t address, uint32_t, uint64_t* physical, bool,
                               zg::VOKAMemoryTranslateContext const& context)
{
    *physical = address + context.handle;
    return 0;
}

TEST(VOKAMemory, AddressTranslation)
{
    zg::VOKABase view("comp", nullptr);
    view.AddMemorySpace("V", "", 1, 8, 0xFFFF, false, 0, 0, 1, 0);
    uint32_t const multiples[32] = {1};
    // The value 0x40000 is the handle that the translation receives in its context.
    zg::VOKAMemoryBlockEntry* block =
        view.addMemoryBlock(1, "b", "", 0, 0x100, 0x100, 0, VOKA_MEM_ReadWrite, multiples, 0x40000, 0, 0);
    block->translate = {nullptr, &translate};
    // Has no translation function, so addresses in it cannot be translated although the block
    // exists.
    view.addMemoryBlock(1, "plain", "", 0, 0x200, 0x100, 0, VOKA_MEM_ReadWrite, multiples, 0, 0, 0);

    VOKAAddrComplete_t result = view.VOKAVirtualToPhysical(TestTarget::at(0, 0x120));
    EXPECT_EQ(result.location.spaceId, 0u);
    // 0x120 lies in the first block, and adding its handle 0x40000 gives 0x40120.
    EXPECT_EQ(result.location.addr, 0x40120u);
    result = view.VOKAVirtualToPhysical(TestTarget::at(0, 0x220));
    // A failed translation is marked by this space id together with an address of all ones, so a
    // caller has to check the space before using the address.
    EXPECT_EQ(result.location.spaceId, 0xFFFFFFFFu);
    EXPECT_EQ(result.location.addr, ~uint64_t{0});
    // The way back fails even for an address in the block that has a translation. The space id is
    // the same mark as above, but the address is 0 here.
    result = view.VOKAPhysicalToVirtual(TestTarget::at(0, 0x120));
    EXPECT_EQ(result.location.spaceId, 0xFFFFFFFFu);
    EXPECT_EQ(result.location.addr, 0u);
}

}  // namespace
