/*
 * Drives the adapter's memory functions against a fake component that holds 256 bytes of real
 * content and logs each access. Most tests send JSON requests through the router and compare both
 * the reply and the logged component call, which shows how published space ids, widths and counts
 * are translated. The fake's `status` and `limit` simulate partial transfers, whose missing units
 * must appear in the reply's error list. The tests of the bounds and of an unknown space call the
 * adapter directly and check the returned code.
 */
#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceMemory.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"
#include "tests/support/FakeVOKA.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {
namespace memory_test {

/// A memory space of the target, with the access sizes its first block lists
/// (no block at all when `hasBlocks` is false).
struct Space
{
    vexal::VOKAMemSpaceInfo_t info;
    bool hasBlocks;
    std::vector<uint32_t> sizes;
};

/// A VOKA target with the memory spaces of the test; the space with VOKA id 7
/// is 256 bytes of memory at 0x100..0x1FF, where an access that leaves it
/// fails with GeneralError. `status` and `limit` make the next accesses
/// return another status after transferring at most `limit` units. Every
/// access is logged as "read S@A WxN" or "write S@A WxN" (space, hex
/// address, width, count).
class MemoryTarget : public FakeVOKA
{
public:
    // Not zero, so that mixing up an address with an offset into `bytes` shows: address 0x110 is
    // offset 0x10.
    static constexpr uint64_t kBase = 0x100;

    std::vector<Space> spaces;
    uint8_t bytes[256] = {};
    // Returned just when fewer units than requested were transferred; an access that completes
    // returns OK whatever is set here.
    R status = vexal::VOKA_STATUS_OK;
    uint32_t limit = ~0u;
    std::vector<std::string> log;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, vexal::VOKA::IFNAME()) == 0 ? this : nullptr;
    }

    // Honours both start and count, so the list comes out complete whether the caller fetches it
    // in one piece or in several.
    R VOKAMemGetSpaces(uint32_t start, uint32_t count, uint32_t* delivered, vexal::VOKAMemSpaceInfo_t* out) override
    {
        uint32_t n = 0;
        for (; n < count && start + n < spaces.size(); ++n)
            out[n] = spaces[start + n].info;
        *delivered = n;
        return vexal::VOKA_STATUS_OK;
    }

    R VOKAMemGetBlocks(uint32_t spaceId, uint32_t start, uint32_t, uint32_t* delivered,
                       vexal::VOKAMemBlockInfo_t* out) override
    {
        *delivered = 0;
        for (Space const& space : spaces) {
            // A start other than 0 delivers nothing, which ends a paged query after the two
            // blocks.
            if (space.info.memSpaceId != spaceId || !space.hasBlocks || start != 0)
                continue;
            vexal::VOKAMemBlockInfo_t block{};
            // Widths beyond those listed stay 0 from the initialization above, so an empty list
            // means a block that names no width.
            std::copy(space.sizes.begin(), space.sizes.end(), block.supportedMultiplesOfMAU);
            // A second block with every width, which the adapter must not look at.
            vexal::VOKAMemBlockInfo_t other{};
            for (uint32_t i = 0; i < 8; ++i)
                other.supportedMultiplesOfMAU[i] = 1u << i;
            out[0] = block;
            out[1] = other;
            *delivered = 2;
        }
        return vexal::VOKA_STATUS_OK;
    }

    R VOKAMemRead(vexal::VOKAAddrComplete_t at, uint32_t units, uint32_t size, uint8_t* data, uint32_t* done,
                  bool doSideEffects) override
    {
        EXPECT_FALSE(doSideEffects);
        // The adapter has to zero the counter before the call, so that a component that fails
        // without setting it is not taken to have transferred units.
        EXPECT_EQ(0u, *done);
        return access("read ", at, units, size, done, [&](uint64_t offset, uint64_t i) { data[i] = bytes[offset]; });
    }

    R VOKAMemWrite(vexal::VOKAAddrComplete_t at, uint32_t units, uint32_t size, uint8_t const* data, uint32_t* done,
                   bool doSideEffects) override
    {
        EXPECT_FALSE(doSideEffects);
        return access("write ", at, units, size, done, [&](uint64_t offset, uint64_t i) { bytes[offset] = data[i]; });
    }

private:
    // Common path of reads and writes. `copy` gets the offset into `bytes` and the index into the
    // caller's buffer, and its direction is the one difference between the two. Units are
    // transferred one at a time, so `done` counts whole units even when the access stops early.
    template <class Copy>
    R access(char const* kind, vexal::VOKAAddrComplete_t at, uint32_t units, uint32_t size, uint32_t* done, Copy copy)
    {
        EXPECT_EQ(0u, at.overlay);
        char entry[96];
        std::snprintf(entry, sizeof entry, "%s%u@%llx %ux%u", kind, at.location.spaceId,
                      static_cast<unsigned long long>(at.location.addr), size, units);
        // Logged before any range check, so accesses that fail are seen by the tests as well.
        log.push_back(entry);
        *done = 0;
        uint64_t const address = at.location.addr;
        for (uint32_t unit = 0; unit < units && unit < limit; ++unit) {
            // Widened to 64 bits before multiplying, since unit times size could overflow 32 bits.
            uint64_t const first = address + uint64_t{unit} * size;
            // A unit must lie wholly within the memory: 8 bytes at 0x1FC would end at 0x204,
            // beyond 0x200, and fail, while 4 bytes there still fit. Units copied earlier stay
            // copied and counted.
            if (at.location.spaceId != 7 || first < kBase || first + size > kBase + sizeof bytes)
                return vexal::VOKA_STATUS_GeneralError;
            for (uint64_t b = 0; b < size; ++b)
                copy(first - kBase + b, uint64_t{unit} * size + b);
            ++*done;
        }
        // With limit 1, two requested units and status OK this returns OK with `done` at 1, a
        // short transfer that reports success.
        return *done == units ? vexal::VOKA_STATUS_OK : status;
    }
};

// The tests expect endianness 1, 2, 0 and 3 to be published as little, big, variable and none.
// `sizes` may hold at most eight widths, the number of entries in a block.
Space space(char const* name, uint32_t id, uint64_t minAddress, uint64_t maxAddress, uint8_t endianness, bool hasBlocks,
            std::vector<uint32_t> sizes)
{
    return Space{vexal::VOKAMemSpaceInfo_t(name, "", id, 8, maxAddress, 2, 0, minAddress, 0, 0, endianness, 0, -1),
                 hasBlocks, std::move(sizes)};
}

/// An adapter on instance "component.mem" over a MemoryTarget with the
/// spaces RAM (VOKA id 7), DATA (8), VAR (9) and ODD (11); the test is caller 0.
class AdapterMemoryTest : public ::testing::Test
{
protected:
    TaviTestRouter router;
    MemoryTarget component;
    TaviInstance instance{&router, "component.mem", TaviInstance::THROW_ON_ERROR};
    // Declared last and so destroyed first, while the instance and the component it was given
    // still exist.
    std::unique_ptr<VOKATaviComponentAdapter> adapter;

    void SetUp() override
    {
        // The VOKA ids differ from the positions in the list on purpose: the adapter publishes ids
        // 0 to 3, so a request that passed the published id on unchanged would show up in the log.
        component.spaces = {
            space("RAM", 7, 0x100, 0x1FF, 1, true, {1, 2, 4, 8}),
            space("DATA", 8, 0, 0xFFFF, 2, true, {4, 8}),
            space("VAR", 9, 0, 0xFF, 0, true, {}),
            space("ODD", 11, 0, 0xFF, 3, false, {}),
        };
        std::strcpy(component.spaces[0].info.description, "main memory");
        // Each byte holds its own offset, so expected data can be worked out from the address: the
        // 8 bytes at 0x100 are 00 to 07, which as a little-endian word is 0x0706050403020100, or
        // 506097522914230528.
        for (size_t i = 0; i < sizeof component.bytes; ++i)
            component.bytes[i] = static_cast<uint8_t>(i);
        // Made after the spaces and their description are in place, so the adapter finds them
        // complete.
        adapter = std::make_unique<VOKATaviComponentAdapter>(&instance, &component, nullptr, nullptr);
    }

    // `params` is the inside of a JSON object without braces; instId is put in front, and the
    // comma is left out when there is nothing to add.
    TaviTestReply call(std::string const& method, std::string const& params)
    {
        const std::string instId = std::to_string(instance.getInstId());
        return router.callJson(R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":{"instId":)" + instId +
                               (params.empty() ? "" : "," + params) + "}}");
    }

    /// Runs each case as `method`: the component answers with the case's
    /// status after at most `limit` units; the reply and the component's one
    /// call are the case's.
    template <class Case, size_t N>
    void runCases(char const* method, Case const (&cases)[N])
    {
        for (Case const& c : cases) {
            SCOPED_TRACE(c.label);
            // These settings stay in force after the last case, so a test that goes on with
            // another access has to reset them.
            component.status = c.status;
            component.limit = c.limit;
            component.log.clear();
            TaviTestReply const reply = call(method, c.params);
            // Code 0 is expected even where the component fails: failed units are reported in the
            // result, not as an error of the request.
            EXPECT_EQ(0, reply.code) << reply.message;
            EXPECT_EQ(c.result, reply.result);
            EXPECT_EQ(std::vector<std::string>{c.call}, component.log);
        }
    }

    // Takes the published id, not the VOKA id: 0 gives RAM, whose VOKA id is 7.
    TaviMemorySpaceInfo& published(uint64_t spaceId)
    {
        return instance.getAddOns()->getMemoryAddOn()->getSpace(static_cast<size_t>(spaceId));
    }
};

// The widths form a bit mask in which each width is its own bit: 1 + 2 + 4 + 8 = 15 for RAM and 4
// + 8 = 12 for DATA. The fake's second block lists widths 1 to 128, so 12 also shows that it was
// not merged in. A minimum address of 0 and an empty mask are left out of the reply.
TEST_F(AdapterMemoryTest, PublishesEverySpaceWithItsWidthsFromTheFirstBlock)
{
    TaviTestReply const reply = call("memory_getMemorySpaces", "");
    ASSERT_EQ(0, reply.code) << reply.message;
    EXPECT_EQ(R"([{"spaceId":0,"name":"RAM","description":"main memory","minAddr":256,"maxAddr":511,)"
              R"("endianness":"little","supportedByteWidths":15},)"
              R"({"spaceId":1,"name":"DATA","maxAddr":65535,"endianness":"big","supportedByteWidths":12},)"
              R"({"spaceId":2,"name":"VAR","maxAddr":255,"endianness":"variable"},)"
              R"({"spaceId":3,"name":"ODD","maxAddr":255,"endianness":"none"}])",
              reply.result);
}

// Without spaces the request fails with 0xE110 instead of returning an empty list. It builds its
// own objects because the fixture's component has spaces.
TEST(AdapterMemoryWithoutSpaces, HasNoMemoryFunctions)
{
    TaviTestRouter router;
    MemoryTarget component;
    TaviInstance instance{&router, "component.none", TaviInstance::THROW_ON_ERROR};
    VOKATaviComponentAdapter adapter(&instance, &component, nullptr, nullptr);
    EXPECT_EQ(0xE110, router
                          .callJson(R"({"jsonrpc":"2.0","id":1,"method":"memory_getMemorySpaces","params":{"instId":)" +
                                    std::to_string(instance.getInstId()) + "}}")
                          .code);
}

// `result` is the exact JSON of the reply, where the error list alternates address and code in
// decimal: 57666 is 0xE142, 57619 is 0xE113 and 61184 is 0xEF00. `call` is the one log entry the
// component must have.
struct AccessCase
{
    char const* label;
    MemoryTarget::R status;
    uint32_t limit;
    char const* params;
    char const* result;
    char const* call;
};

// Units that the component did not transfer come back one by one in the error
// list, with the code of the component's status; the request itself succeeds.
TEST_F(AdapterMemoryTest, ReadsUnitsAndListsTheOnesNotRead)
{
    // In the second case 3 units of 2 bytes need 6 bytes, hence one word. Unit 272 is read as
    // bytes 0x10 and 0x11, giving 0x1110 or 4368, and units 274 and 276 are listed as failed while
    // their bits stay 0. A short transfer with status OK still lists the missing unit, with code
    // 0.
    const AccessCase cases[] = {
        {"8 bytes", vexal::VOKA_STATUS_OK, ~0u, R"("spaceId":0,"address":256,"byteWidth":1,"count":8)",
         R"({"data":[506097522914230528]})", "read 7@100 1x8"},
        {"3 units of 2 bytes take one word; 1 read, GeneralError", vexal::VOKA_STATUS_GeneralError, 1,
         R"("spaceId":0,"address":272,"byteWidth":2,"count":3)", R"({"data":[4368],"error":[274,57666,276,57666]})",
         "read 7@110 2x3"},
        {"ArgNotSupported aborts", vexal::VOKA_STATUS_ArgNotSupported, 0,
         R"("spaceId":0,"address":256,"byteWidth":4,"count":1)", R"({"data":[0],"error":[256,57666]})",
         "read 7@100 4x1"},
        {"PermissionDenied aborts", vexal::VOKA_STATUS_PermissionDenied, 1,
         R"("spaceId":0,"address":256,"byteWidth":8,"count":2)",
         R"({"data":[506097522914230528,0],"error":[264,57666]})", "read 7@100 8x2"},
        {"TargetBusy is an internal error", vexal::VOKA_STATUS_TargetBusy, 0,
         R"("spaceId":0,"address":256,"byteWidth":4,"count":2)", R"({"data":[0],"error":[256,61184,260,61184]})",
         "read 7@100 4x2"},
        {"OK with fewer units", vexal::VOKA_STATUS_OK, 1, R"("spaceId":0,"address":257,"byteWidth":1,"count":2)",
         R"({"data":[1],"error":[258,0]})", "read 7@101 1x2"},
        {"another space's VOKA id", vexal::VOKA_STATUS_OK, ~0u, R"("spaceId":1,"address":8,"byteWidth":4,"count":1)",
         R"({"data":[0],"error":[8,57666]})", "read 8@8 4x1"},
    };
    runCases("memory_read", cases);
}

// The space ends where the component's description says, whatever the
// component would answer beyond: units past the end are neither asked of it
// nor read as zeros without a word; each carries E_address_out_of_range
// (0xE113), as a VOKA read past the end fails there.
TEST_F(AdapterMemoryTest, UnitsPastTheEndOfTheSpaceAreNotAccessed)
{
    // The request is cut to whole units inside the space before the component is called. From 508
    // with width 2 and count 3, units 508 and 510 are asked for; 508 is read as 0xFDFC, 510 fails
    // with the component's 57666, and 512 gets 57619 without being asked for.
    const AccessCase reads[] = {
        {"bytes: four inside, four past the end", vexal::VOKA_STATUS_OK, ~0u,
         R"("spaceId":0,"address":508,"byteWidth":1,"count":8)",
         R"({"data":[4294901244],"error":[512,57619,513,57619,514,57619,515,57619]})", "read 7@1fc 1x4"},
        {"a unit across the end is past it", vexal::VOKA_STATUS_OK, ~0u,
         R"("spaceId":0,"address":504,"byteWidth":8,"count":2)",
         R"({"data":[18446460386757245432,0],"error":[512,57619]})", "read 7@1f8 8x1"},
        {"the last byte alone", vexal::VOKA_STATUS_OK, ~0u, R"("spaceId":0,"address":511,"byteWidth":1,"count":1)",
         R"({"data":[255]})", "read 7@1ff 1x1"},
        {"a failure inside keeps its code", vexal::VOKA_STATUS_GeneralError, 1,
         R"("spaceId":0,"address":508,"byteWidth":2,"count":3)", R"({"data":[65020],"error":[510,57666,512,57619]})",
         "read 7@1fc 2x2"},
    };
    runCases("memory_read", reads);

    // The last read case left a failing status and a limit of 1 behind; both are reset so that the
    // write sees a component that accepts everything.
    component.status = vexal::VOKA_STATUS_OK;
    component.limit = ~0u;
    component.log.clear();
    TaviTestReply const reply =
        call("memory_write", R"("spaceId":0,"address":510,"byteWidth":2,"count":2,"data":[3735928559])");
    EXPECT_EQ(0, reply.code) << reply.message;
    EXPECT_EQ(R"({"error":[512,57619]})", reply.result);
    EXPECT_EQ(std::vector<std::string>{"write 7@1fe 2x1"}, component.log);
    // The data word is 0xDEADBEEF with the low bytes first, so the unit at 510 takes EF and BE. DE
    // and AD belonged to the unit at 512, which was not written.
    EXPECT_EQ(0xEF, component.bytes[0xFE]);
    EXPECT_EQ(0xBE, component.bytes[0xFF]);
}

TEST_F(AdapterMemoryTest, WritesUnitsAndListsTheOnesNotWritten)
{
    const AccessCase cases[] = {
        {"4 bytes", vexal::VOKA_STATUS_OK, ~0u,
         R"("spaceId":0,"address":260,"byteWidth":2,"count":2,"data":[3735928559])", "{}", "write 7@104 2x2"},
        {"1 of 2 written, PermissionDenied", vexal::VOKA_STATUS_PermissionDenied, 1,
         R"("spaceId":0,"address":264,"byteWidth":4,"count":2,"data":[18446744073709551615])",
         R"({"error":[268,57666]})", "write 7@108 4x2"},
        {"TargetBusy", vexal::VOKA_STATUS_TargetBusy, 0,
         R"("spaceId":0,"address":272,"byteWidth":1,"count":1,"data":[1])", R"({"error":[272,61184]})",
         "write 7@110 1x1"},
    };
    // The cases write into the same memory one after the other, and the comparison below checks
    // the sum of their effects.
    runCases("memory_write", cases);
    // Starts at offset 4: four bytes from the first case, four 0xFF from the one unit the second
    // case wrote, then 0x0C to 0x0F, its second unit, unchanged. The closing 0x10 shows that the
    // busy write at 272 stored nothing.
    uint8_t const expected[] = {0xEF, 0xBE, 0xAD, 0xDE, 0xFF, 0xFF, 0xFF, 0xFF, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    EXPECT_EQ(0, std::memcmp(expected, component.bytes + 4, sizeof expected));
}

struct SidebandCase
{
    char const* label;
    char const* params;
    char const* result;
    size_t reads;  ///< probing reads made
};

// The widths are found out by reading at the address, one read per width the block lists, and a
// width counts as supported when its read succeeds.
TEST_F(AdapterMemoryTest, ProbesTheWidthsOfTheSpaceAtTheAddress)
{
    // At 508 the widths 1, 2 and 4 fit before 512 and 8 does not, so the mask is 1 + 2 + 4 = 7,
    // although all 4 reads are made. Both probes of space 1 fail, since the fake has memory for
    // VOKA id 7 alone, and the mask is 0. Unknown names in the request are passed over, and
    // without supportedByteWidths among them no read is made.
    const SidebandCase cases[] = {
        {"every width of the first block", R"("spaceId":0,"address":256)", R"({"supportedByteWidths":15})", 4},
        {"an empty request list asks for everything", R"("spaceId":0,"address":256,"request":[])",
         R"({"supportedByteWidths":15})", 4},
        {"8 bytes would leave the memory", R"("spaceId":0,"address":508,"request":["supportedByteWidths"])",
         R"({"supportedByteWidths":7})", 4},
        {"only the listed widths are probed", R"("spaceId":1,"address":8,"request":["x","supportedByteWidths"])",
         R"({"supportedByteWidths":0})", 2},
        {"another attribute only", R"("spaceId":0,"address":256,"request":["other"])", "{}", 0},
        {"no widths listed", R"("spaceId":2,"address":0)", R"({"supportedByteWidths":0})", 0},
        {"no blocks", R"("spaceId":3,"address":0)", R"({"supportedByteWidths":0})", 0},
    };
    for (SidebandCase const& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared per case, as the log size is the number of probing reads.
        component.log.clear();
        TaviTestReply const reply = call("memory_getSidebandInfo", c.params);
        EXPECT_EQ(0, reply.code) << reply.message;
        EXPECT_EQ(c.result, reply.result);
        EXPECT_EQ(c.reads, component.log.size());
    }

    TaviMemorySpaceInfo foreign;
    // Ids 0 to 3 are published, so 4 is the first one the adapter does not know.
    foreign.spaceId = 4;
    TaviValueMap result;
    EXPECT_EQ(E_unknown_memory_space_id, adapter->getSidebandInfo(foreign, 0, TaviValueMap(), {}, result));
    EXPECT_TRUE(result.empty());
}

struct BoundCase
{
    char const* label;
    uint64_t byteWidth;
    uint64_t count;
};

// Width and count come from the client: an access that one VOKA call cannot
// carry, or that exceeds the transfer bound, is refused before anything is
// sized or called.
TEST_F(AdapterMemoryTest, RefusesAccessesBeyondTheBounds)
{
    // The first two values do not fit the 32-bit units and size arguments of a VOKA call and would
    // become 0 if cut down. In the third case each unit of 8 bytes fills one word, so the count
    // equals the number of words and exceeds the bound by one.
    const BoundCase cases[] = {
        {"count above 32 bits", 1, uint64_t{1} << 32},
        {"width above 32 bits", uint64_t{1} << 32, 1},
        {"one word beyond the transfer bound", 8, TaviInstanceMemory::kMaxTransferWords + 1},
        {"width 0", 0, 1},
    };
    // One word is far less than some cases claim to write, so the refusal must also come before
    // the data is read.
    uint64_t const data[1] = {};
    for (BoundCase const& c : cases) {
        SCOPED_TRACE(c.label);
        component.log.clear();
        TaviMemoryReadResult result;
        // Here the call itself returns the error. The empty data and error lists show that no unit
        // was processed, in contrast to accesses that run past the end of a space.
        EXPECT_EQ(E_data_size_error,
                  adapter->readMemory(published(0), 0x100, c.byteWidth, c.count, TaviValueMap(), result));
        EXPECT_TRUE(result.data.empty());
        EXPECT_TRUE(result.error.empty());
        std::vector<uint64_t> errors;
        EXPECT_EQ(E_data_size_error,
                  adapter->writeMemory(published(0), 0x100, c.byteWidth, c.count, TaviValueMap(), data, errors));
        EXPECT_TRUE(errors.empty());
        // Covers the read and the write together: neither reached the component.
        EXPECT_TRUE(component.log.empty());
    }
}

}  // namespace memory_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
