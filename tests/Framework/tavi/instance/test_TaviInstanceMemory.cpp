/*
 * Exercises the memory add-on of an instance through the JSON-RPC calls its clients make, down to
 * delegates that work on a small byte array. Most tests send a request through a test router to
 * the target instance; the add-on checks it, calls the delegate of the named space and packs the
 * delegate's words or its error code into the reply. The fixture's byte array counts the accesses
 * that reach it, which shows whether a check stopped a call in time. A derived fixture adds a
 * second instance as client, for typed requests and for a read nested inside another read.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceMemory.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {
namespace memory_test {

using Words = std::vector<uint64_t>;

/// 64 bytes of little-endian memory at 0x1000..0x103F behind the delegates of
/// a memory space; an access that leaves it aborts.
struct ByteMemory
{
    // The cases write this address in decimal: 0x1000 is 4096, and the last byte, 0x103F, is 4159.
    static constexpr uint64_t kBase = 0x1000;
    uint8_t bytes[64] = {};
    int reads = 0;
    int writes = 0;
    TaviValueMap lastAttributes;

    // `context` is the pointer given to the delegate's constructor and must point to a ByteMemory,
    // since the cast isn't checked. The buffer in `result` is filled only when the whole access
    // fits.
    static TaviErrorCode read(void* context, TaviMemorySpaceInfo const&, uint64_t address, uint64_t byteWidth,
                              uint64_t count, TaviValueMap const& attributes, TaviMemoryReadResult& result)
    {
        auto& self = *static_cast<ByteMemory*>(context);
        // Counted before the range check, so an access that aborts counts as well. A counter of 0
        // therefore proves that the delegate wasn't entered at all.
        ++self.reads;
        self.lastAttributes = attributes;
        // The product can't wrap for calls that come through the add-on: it refuses a byteWidth *
        // count beyond its limit before it calls a delegate, as the validation cases show.
        const uint64_t size = byteWidth * count;
        // The end is compared as an exclusive bound: 8 bytes at 0x1038 give 56 + 8 = 64 and still
        // fit, 16 bytes give 72 and abort.
        if (address - kBase + size > sizeof(self.bytes))
            return E_error_memory_abort;
        // Rounds up to whole words: 3 bytes take one word, 9 bytes take two. The words must start
        // at zero, because the loop ORs its bytes in and the unused high bytes have to stay zero.
        result.data.assign((size + 7) / 8, 0);
        // Byte i lands in word i / 8 at bit 8 * (i % 8), so byte 9 fills bits 8 to 15 of word 1.
        // The element width plays no part in this.
        for (uint64_t i = 0; i < size; ++i)
            result.data[i / 8] |= uint64_t(self.bytes[address - kBase + i]) << (8 * (i % 8));
        return E_ok;
    }

    // The reverse of read. Attributes are ignored here, so lastAttributes keeps those of the last
    // read, and the list of error words is left as it came.
    static TaviErrorCode write(void* context, TaviMemorySpaceInfo const&, uint64_t address, uint64_t byteWidth,
                               uint64_t count, TaviValueMap const&, uint64_t const* data, std::vector<uint64_t>&)
    {
        auto& self = *static_cast<ByteMemory*>(context);
        ++self.writes;
        const uint64_t size = byteWidth * count;
        if (address - kBase + size > sizeof(self.bytes))
            return E_error_memory_abort;
        // Takes `size` bytes out of the words and looks at no word beyond them. `data` must hold
        // (size + 7) / 8 words, which the add-on checks before the call.
        for (uint64_t i = 0; i < size; ++i)
            self.bytes[address - kBase + i] = uint8_t(data[i / 8] >> (8 * (i % 8)));
        return E_ok;
    }
};

/// A target instance (id 2) with the memory add-on: space 0 "ram" at
/// 0x1000..0x103F backed by ByteMemory, with the attributes "master"
/// (NumberS64) and "secure" (Boolean); space 1 "rom" with every default. The
/// test is caller 0.
class TaviInstanceMemoryTest : public ::testing::Test
{
protected:
    // The order of these members matters: the target is built on the router and the memory add-on
    // on the target, and destruction runs the other way round.
    TaviTestRouter router;
    TaviInstance target{&router, "test.target", TaviInstance::THROW_ON_ERROR};
    TaviInstanceMemory memory{&target};
    ByteMemory ram;

    void SetUp() override
    {
        // The defaults must be set before the first space is added, because a space takes the
        // defaults in force when it is added. Set later, they would leave both spaces without a
        // delegate.
        memory.setDefaultReadDelegate(TaviMemoryReadDelegate(&ram, &ByteMemory::read));
        memory.setDefaultWriteDelegate(TaviMemoryWriteDelegate(&ram, &ByteMemory::write));
        TaviMemorySpaceInfo& space = memory.addMemorySpace("ram");
        space.description = "Main memory";
        space.minAddr = ByteMemory::kBase;
        // maxAddr is inclusive, hence the - 1: 0x1000 + 64 - 1 = 0x103F. Without it address 4160
        // would pass the check of the add-on.
        space.maxAddr = ByteMemory::kBase + sizeof(ram.bytes) - 1;
        space.endianness = "little";
        space.attrib["master"].type = "NumberS64";
        space.attrib["secure"].type = "Boolean";
        space.attrib["secure"].description = "Secure access";
        space.attribDefaults["secure"] = TaviValue::makeBool(false);
        space.supportedByteWidths = 0xF;
        // Spaces are numbered in the order they are added, so this one has id 1. It keeps its
        // default address range, which takes in address 0, and shares the ram delegates set above.
        memory.addMemorySpace("rom");
        // Gives each of the 64 bytes a value of its own, 0xA0 to 0xDF, so that a byte read from
        // the wrong place or packed in the wrong order shows up in the result.
        for (size_t i = 0; i < sizeof(ram.bytes); ++i)
            ram.bytes[i] = uint8_t(0xA0 + i);
    }

    /// Calls `method` on the target as the test driver; `params` are the
    /// members after instId, as JSON text.
    TaviTestReply call(std::string const& method, std::string const& params)
    {
        // The id is asked from the target and not written as a literal, so the requests don't
        // depend on how the router numbers its instances.
        const std::string instId = std::to_string(target.getInstId());
        return router.callJson(R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":{"instId":)" + instId +
                               (params.empty() ? "" : "," + params) + "}}");
    }
};

TEST_F(TaviInstanceMemoryTest, ListsItsSpacesLeavingOutDefaults)
{
    const TaviTestReply reply = call("memory_getMemorySpaces", "");
    ASSERT_EQ(0, reply.code) << reply.message;
    // The whole text is compared, so the order of the members counts too. The attributes come in
    // name order, and "rom" shows what is left out: a member still at its default doesn't appear.
    EXPECT_EQ(R"([{"spaceId":0,"name":"ram","description":"Main memory","minAddr":4096,"maxAddr":4159,)"
              R"("endianness":"little","attrib":{"master":{"type":"NumberS64"},)"
              R"("secure":{"type":"Boolean","description":"Secure access"}},"attribDefaults":{"secure":false},)"
              R"("supportedByteWidths":15},{"spaceId":1,"name":"rom"}])",
              reply.result);
}

struct ValidationCase
{
    // Shown by SCOPED_TRACE when a case fails, as all cases share the same few assertions.
    char const* label;
    char const* method;
    char const* params;
    int32_t code;
    char const* message;
    char const* data = "";  ///< the error data as JSON text
};

// Every check of a memory access, in the order the handlers make them: the
// first failing one answers, and no delegate is called.
TEST_F(TaviInstanceMemoryTest, RefusesInvalidAccessesBeforeTheDelegate)
{
    // Several rows break two rules at once to pin the order: address 4160 with count 0 answers for
    // the address, byteWidth 3 at 4097 for the width. The large products check the arithmetic: 16
    // * 2^60 is 2^64, which wraps to 0 in 64 bits, so a plain comparison of the product would let
    // it through. 8 * 0x2000001 is 8 bytes more than 256 MiB. Of the attributes "zone" and
    // "secure", "secure" sorts first, so its null value decides and not the undeclared name.
    const ValidationCase cases[] = {
        {"unknown space id", "memory_read", R"("spaceId":2,"address":4096,"byteWidth":1,"count":1)", 0xE103,
         "Unknown memory space id."},
        {"address below minAddr", "memory_read", R"("spaceId":0,"address":4095,"byteWidth":1,"count":1)", 0xE113,
         "address must be within [minAddr...maxAddr]"},
        {"address out of range before count 0", "memory_read", R"("spaceId":0,"address":4160,"byteWidth":1,"count":0)",
         0xE113, "address must be within [minAddr...maxAddr]"},
        {"byteWidth 3 before the misalignment", "memory_read", R"("spaceId":0,"address":4097,"byteWidth":3,"count":1)",
         0xE102, "byteWidth must be power of 2"},
        {"byteWidth 0", "memory_read", R"("spaceId":0,"address":4096,"byteWidth":0,"count":1)", 0xE102,
         "byteWidth must be power of 2"},
        {"byteWidth 4 at address 2", "memory_read", R"("spaceId":0,"address":4098,"byteWidth":4,"count":1)", 0xE11D,
         "address must be naturally aligned"},
        {"count 0", "memory_read", R"("spaceId":0,"address":4096,"byteWidth":4,"count":0)", 0xE102,
         "Count must be non-zero"},
        {"byteWidth x count beyond 64 bits", "memory_read",
         R"("spaceId":0,"address":4096,"byteWidth":16,"count":0x1000000000000000)", 0xE102,
         "byteWidth * count is too large"},
        {"byteWidth x count beyond 256 MiB", "memory_read",
         R"("spaceId":0,"address":4096,"byteWidth":8,"count":0x2000001)", 0xE102, "byteWidth * count is too large"},
        {"byteWidth x count far beyond one message", "memory_read",
         R"("spaceId":0,"address":4096,"byteWidth":8,"count":0x1000000000000)", 0xE102,
         "byteWidth * count is too large"},
        {"missing count", "memory_read", R"("spaceId":0,"address":4096,"byteWidth":1)", 0xE11A,
         "Missing mandatory argument.", R"({"name":"count"})"},
        {"undeclared attribute", "memory_read",
         R"("spaceId":0,"address":4096,"byteWidth":1,"count":1,"attrib":{"cache":true})", 0xE11E,
         "Unsupported attribute name."},
        {"NumberS64 attribute given as NumberU64", "memory_read",
         R"("spaceId":0,"address":4096,"byteWidth":1,"count":1,"attrib":{"master":5})", 0xE11F,
         "Unsupported attribute value."},
        {"first failing attribute in name order decides", "memory_read",
         R"("spaceId":0,"address":4096,"byteWidth":1,"count":1,"attrib":{"zone":1,"secure":null})", 0xE11F,
         "Unsupported attribute value."},
        {"write: unknown space id", "memory_write", R"("spaceId":9,"address":4096,"byteWidth":1,"count":1,"data":[0])",
         0xE103, "Unknown memory space id."},
        {"write: address above maxAddr", "memory_write",
         R"("spaceId":0,"address":4160,"byteWidth":1,"count":1,"data":[0])", 0xE113,
         "address should be within [minAddr...maxAddr]"},
        {"write: byteWidth 3", "memory_write", R"("spaceId":0,"address":4097,"byteWidth":3,"count":1,"data":[0])",
         0xE102, "byteWidth should be power of 2"},
        {"write: misaligned", "memory_write", R"("spaceId":0,"address":4100,"byteWidth":8,"count":1,"data":[0])",
         0xE11D, "address must be naturally aligned"},
        {"write: count 0", "memory_write", R"("spaceId":0,"address":4096,"byteWidth":1,"count":0,"data":[0])", 0xE102,
         "Count should be non-zero"},
        {"write: byteWidth x count beyond 64 bits", "memory_write",
         R"("spaceId":0,"address":4096,"byteWidth":0x100,"count":0x100000000000000,"data":[0])", 0xE102,
         "byteWidth * count is too large"},
        {"write: attribute before data", "memory_write",
         R"("spaceId":0,"address":4096,"byteWidth":1,"count":9,"attrib":{"cache":1},"data":[0])", 0xE11E,
         "Unsupported attribute name."},
        {"write: 9 bytes need 2 words", "memory_write",
         R"("spaceId":0,"address":4096,"byteWidth":1,"count":9,"data":[0])", 0xE102,
         "Not enough data for specified count."},
        {"write: a 16-byte element needs 2 words", "memory_write",
         R"("spaceId":0,"address":4096,"byteWidth":16,"count":1,"data":[0])", 0xE102,
         "Not enough data for specified count."},
        {"write: count far beyond the data", "memory_write",
         R"("spaceId":0,"address":4096,"byteWidth":8,"count":0x100000,"data":[1,2])", 0xE102,
         "Not enough data for specified count."},
        {"write: missing data", "memory_write", R"("spaceId":0,"address":4096,"byteWidth":1,"count":1)", 0xEF11,
         "Unknown object member.", R"({"name":"data"})"},
        {"sideband: unknown space before the unknown attribute", "memory_getSidebandInfo",
         R"("spaceId":2,"address":4096,"attrib":{"cache":true})", 0xE103, "Unknown memory space id."},
        {"sideband: address out of range", "memory_getSidebandInfo", R"("spaceId":0,"address":4095)", 0xE113,
         "The address is out of range"},
        {"sideband: undeclared attribute", "memory_getSidebandInfo",
         R"("spaceId":0,"address":4096,"attrib":{"cache":true})", 0xE11E, "Invalid attribute."},
        {"sideband: attribute of the wrong type", "memory_getSidebandInfo",
         R"("spaceId":0,"address":4096,"attrib":{"secure":"yes"})", 0xE11F, "Invalid attribute."},
        {"translate: unknown output space", "memory_translateAddress", R"("spaceId":0,"outSpaceId":2,"address":4096)",
         0xE103, "Unknown memory space id."},
        {"translate: address out of range", "memory_translateAddress", R"("spaceId":0,"outSpaceId":1,"address":0)",
         0xE113, "address should be within [minAddr...maxAddr]"},
        {"translate: valid pair without an entry", "memory_translateAddress",
         R"("spaceId":0,"outSpaceId":1,"address":4096)", 0xE125, "Unsupported translation."},
    };
    for (ValidationCase const& c : cases) {
        SCOPED_TRACE(c.label);
        const TaviTestReply reply = call(c.method, c.params);
        EXPECT_EQ(c.code, reply.code);
        // The text is part of the check: reads say "must be" where writes say "should be", so the
        // two handlers can't share one message.
        EXPECT_EQ(c.message, reply.message);
        EXPECT_EQ(c.data, reply.data);
    }
    // Both spaces use the delegates of `ram`, so these two counters cover each memory_read and
    // memory_write of the table.
    EXPECT_EQ(0, ram.reads);
    EXPECT_EQ(0, ram.writes);
}

/// `request` (JSON-RPC text) with one word appended to the message after its
/// params, and the last word array of the params, which ends them, claiming
/// that word as well: every reader bounded by the message steps over it.
Words withArrayReachingPastParams(std::string const& request)
{
    // The encoded form can't be produced by a well-behaved writer, so a valid message is built
    // first and then altered. The word array must be the last thing in the request text, which is
    // why callers put "id" ahead of "params".
    Words words = jsonWords(request);
    words.push_back(0x99);
    // Without this the extra word would lie outside the message, and the message bounds alone
    // would refuse the array. The test is about the narrower bounds of the params.
    ++words[0];  // the message's length
    // Walks back from the last original word. A header has 0x80 in its top byte and its count in
    // the low bits, and the right one has as many words behind it as it claims: for [1,2] the
    // header lies at size - 4, and size - 2 - (size - 4) = 2. The low byte alone is compared, so
    // the array must have fewer than 256 words.
    for (size_t i = words.size() - 1; i-- > 0;) {
        if ((words[i] >> 56) == 0x80 && (words[i] & 0xFF) == words.size() - 2 - i) {
            // Raises the claim by one, from 2 to 3 in the example, to take in the appended word.
            // The length of the params stays as it was, so the array now ends one word beyond
            // them.
            ++words[i];
            return words;
        }
    }
    // Records the failure without leaving the function, which has to return a value; the words
    // then go back with an array that still ends inside the params.
    ADD_FAILURE() << "no word array at the end of " << request;
    return words;
}

// The count of a word array is only a claim of the sender: data that claims
// words beyond the request's params never reaches the delegate.
TEST_F(TaviInstanceMemoryTest, AWordArrayReachingPastTheParamsIsRefused)
{
    const std::string instId = std::to_string(target.getInstId());
    // The count of 3 agrees with the three words the altered array claims. With a larger count the
    // call could be refused for too little data, and the bounds of the params would go untested.
    const TaviTestReply reply = parseReply(router.call(withArrayReachingPastParams(
        R"({"jsonrpc":"2.0","id":1,"method":"memory_write","params":{"instId":)" + instId +
        R"(,"spaceId":0,"address":4096,"byteWidth":8,"count":3,"attrib":{},"data":[1,2]}})")));
    EXPECT_EQ(E_u64json_encoding_error, reply.code);
    EXPECT_EQ("Out of data.", reply.message);
    EXPECT_EQ(0, ram.writes);
}

struct AccessCase
{
    char const* label;
    char const* method;
    char const* params;
    char const* result;
};

// Accesses that reach the delegate, with the words the client receives.
// Memory holds A0 A1 A2 ... from 0x1000 on.
TEST_F(TaviInstanceMemoryTest, PassesValidAccessesToTheDelegate)
{
    // The expected numbers follow from the fill pattern. Three bytes from 4097 are A1 A2 A3, which
    // make 0xA3A2A1 = 10724001; two 16-bit elements from 4096 make 0xA3A2A1A0 = 2745344416. The
    // 16-byte element holds B0 to BF, with B0 to B7 in the first word. The write stands last
    // because it changes the bytes at 4096, which the rows above it read.
    const AccessCase cases[] = {
        {"three bytes: one word, high bytes zero", "memory_read",
         R"("spaceId":0,"address":4097,"byteWidth":1,"count":3)", R"({"data":[10724001]})"},
        {"two 16-bit elements", "memory_read", R"("spaceId":0,"address":4096,"byteWidth":2,"count":2)",
         R"({"data":[2745344416]})"},
        {"a 16-byte element: two words, low bits first", "memory_read",
         R"("spaceId":0,"address":4112,"byteWidth":16,"count":1)",
         R"({"data":[13237967942415724976,13816689325120338360]})"},
        {"declared attributes of the declared types", "memory_read",
         R"("spaceId":0,"address":4096,"byteWidth":1,"count":1,"attrib":{"master":-1,"secure":true})",
         R"({"data":[160]})"},
        {"write: surplus words are ignored", "memory_write",
         R"("spaceId":0,"address":4096,"byteWidth":4,"count":1,"data":[0x11223344,0xFFFF])", R"({})"},
    };
    for (AccessCase const& c : cases) {
        SCOPED_TRACE(c.label);
        const TaviTestReply reply = call(c.method, c.params);
        EXPECT_EQ(0, reply.code) << reply.message;
        EXPECT_EQ(c.result, reply.result);
    }
    // 0x11223344 is stored lowest byte first: 44 33 22 11. Byte 4 still has its fill value 0xA4,
    // so the surplus word 0xFFFF was not written behind the element.
    EXPECT_EQ(0x44, ram.bytes[0]);
    EXPECT_EQ(0x11, ram.bytes[3]);
    EXPECT_EQ(0xA4, ram.bytes[4]);
    // These come from the last read of the table. The write that follows it doesn't touch
    // lastAttributes.
    EXPECT_EQ(TaviValue::makeBool(true), ram.lastAttributes["secure"]);
}

TEST_F(TaviInstanceMemoryTest, DelegateFailuresPassTheirCodeThrough)
{
    // 16 bytes from 0x1038 leave the 64 bytes: the delegate aborts.
    TaviTestReply reply = call("memory_read", R"("spaceId":0,"address":4152,"byteWidth":8,"count":2)");
    // The add-on lets this request through, because it checks the start address, and 4152 lies
    // within the space. Whether the end fits is left to the delegate, whose code comes back with
    // the add-on's own message.
    EXPECT_EQ(E_error_memory_abort, reply.code);
    EXPECT_EQ("Failed to read memory", reply.message);
    reply = call("memory_write", R"("spaceId":0,"address":4152,"byteWidth":8,"count":2,"data":[1,2])");
    EXPECT_EQ(E_error_memory_abort, reply.code);
    EXPECT_EQ("Failed to write memory", reply.message);

    // Space 1 was added after the defaults were set, so it has them; a space
    // added before any default answers E_not_implemented.
    TaviInstance other{&router, "test.other", TaviInstance::THROW_ON_ERROR};
    TaviInstanceMemory bare(&other);
    bare.addMemorySpace("early");
    bare.setDefaultReadDelegate(TaviMemoryReadDelegate(&ram, &ByteMemory::read));
    // Added after the default read delegate, so it takes that delegate and becomes space 1, while
    // "early" is space 0 and has none. Setting a default doesn't reach back to spaces that already
    // exist.
    bare.addMemorySpace("late").minAddr = ByteMemory::kBase;
    const std::string id = std::to_string(other.getInstId());
    // Needed because the fixture's call() puts the id of `target` into each request, and these
    // reads go to `other`.
    auto readOther = [&](char const* spaceId) {
        return router.callJson(R"({"jsonrpc":"2.0","id":2,"method":"memory_read","params":{"instId":)" + id +
                               R"(,"spaceId":)" + spaceId + R"(,"address":4096,"byteWidth":1,"count":1}})");
    };
    reply = readOther("0");
    EXPECT_EQ(E_not_implemented, reply.code);
    EXPECT_EQ("Failed to read memory", reply.message);
    reply = readOther("1");
    EXPECT_EQ(0, reply.code) << reply.message;
    // 160 is 0xA0, the first byte of the fixture's memory: both instances may use one delegate
    // context.
    EXPECT_EQ(R"({"data":[160]})", reply.result);
}

TEST_F(TaviInstanceMemoryTest, ErrorWordsOfTheDelegateAreAnsweredOnlyWhenThereAreAny)
{
    // getSpace returns the space itself, so the delegates set through this reference take effect
    // for the next call without adding the space again.
    TaviMemorySpaceInfo& space = memory.getSpace(1);
    // The lambdas capture nothing and use no context, which is why nullptr will do here.
    space.readDelegate = TaviMemoryReadDelegate(nullptr, [](void*, TaviMemorySpaceInfo const&, uint64_t, uint64_t,
                                                            uint64_t, TaviValueMap const&, TaviMemoryReadResult& r) {
        r.data = {7};
        // Error words travel beside a result of E_ok and don't turn the call into a failure. 0xE15
        // appears in the reply as 3605, after the data.
        r.error = {0xE15};
        return E_ok;
    });
    space.writeDelegate =
        TaviMemoryWriteDelegate(nullptr, [](void*, TaviMemorySpaceInfo const&, uint64_t, uint64_t, uint64_t,
                                            TaviValueMap const&, uint64_t const*, std::vector<uint64_t>& error) {
            error = {1, 2};
            return E_ok;
        });
    EXPECT_EQ(R"({"data":[7],"error":[3605]})",
              call("memory_read", R"("spaceId":1,"address":0,"byteWidth":8,"count":1)").result);
    // A write has no data to return, so the error words are its whole result; without them it is
    // {}, as the valid write above shows.
    EXPECT_EQ(R"({"error":[1,2]})",
              call("memory_write", R"("spaceId":1,"address":0,"byteWidth":8,"count":1,"data":[0])").result);
}

/// A sideband delegate that answers the requested names with their lengths.
TaviErrorCode answerLengths(void* context, TaviMemorySpaceInfo const&, uint64_t address, TaviValueMap const&,
                            std::vector<std::string> const& wanted, TaviValueMap& out)
{
    // 0x1004 is the address 4100 of the failing request. The return comes before the counter goes
    // up, so `calls` counts successful answers.
    if (address == 0x1004)
        return E_unsupported_attribute_combination;
    for (std::string const& name : wanted)
        out[name] = TaviValue::makeU64(name.size());
    ++*static_cast<int*>(context);
    return E_ok;
}

TEST_F(TaviInstanceMemoryTest, SidebandInformationComesFromTheSpaceDelegate)
{
    // A space without a sideband delegate answers successfully with an empty object, unlike a read
    // without a delegate, which fails with E_not_implemented.
    TaviTestReply reply = call("memory_getSidebandInfo", R"("spaceId":0,"address":4096)");
    EXPECT_EQ(0, reply.code) << reply.message;
    EXPECT_EQ("{}", reply.result);

    int calls = 0;
    memory.getSpace(0).sidebandDelegate = TaviMemorySidebandDelegate(&calls, &answerLengths);
    reply = call("memory_getSidebandInfo",
                 R"("spaceId":0,"address":4096,"attrib":{"secure":true},"request":["region","pa"])");
    // The names were requested as "region", "pa" but come back sorted by name, so a client must
    // look its answers up by name and not by position.
    EXPECT_EQ(R"({"pa":2,"region":6})", reply.result);
    EXPECT_EQ(1, calls);
    // Both "attrib" and "request" may be left out; the request still gets as far as the delegate,
    // which refuses the address.
    reply = call("memory_getSidebandInfo", R"("spaceId":0,"address":4100)");
    EXPECT_EQ(E_unsupported_attribute_combination, reply.code);
    EXPECT_EQ("Failed to get sideband info.", reply.message);
}

TaviErrorCode translateToRom(void*, uint64_t inSpaceId, uint64_t address, uint64_t outSpaceId,
                             std::vector<uint64_t>& out)
{
    if (address == 0x1008)
        return E_address_out_of_range;
    // Mixes both space ids into the first result so that swapped arguments would show: address
    // 0x1004 from space 0 to 1 gives 4 + 0 + 1 = 5, the other way round it would be 4 + 0x100 + 0
    // = 260. The second, 0x1004 + 0x8000 = 36868, shows that one address may translate to several.
    out = {address - 0x1000 + inSpaceId * 0x100 + outSpaceId, address + 0x8000};
    return E_ok;
}

TEST_F(TaviInstanceMemoryTest, TranslationsAreListedAndTheFirstMatchingOneTranslates)
{
    EXPECT_EQ("[]", call("memory_getUsefulAddressTranslations", "").result);

    // A reference to the add-on's own list: entries pushed here are seen by the next call.
    std::vector<TaviAddressTranslationInfo>& translations = memory.getTranslations();
    translations.push_back({1, 0, "", TaviAddressTranslateDelegate()});
    translations.push_back({0, 1, "ram to rom", TaviAddressTranslateDelegate(nullptr, &translateToRom)});
    // Has the same pair of spaces as the entry before it but no delegate, so a call that wrongly
    // picked it would fail with E_not_implemented.
    translations.push_back({0, 1, "never reached", TaviAddressTranslateDelegate()});
    EXPECT_EQ(R"([{"inSpaceId":1,"outSpaceId":0,"description":""},)"
              R"({"inSpaceId":0,"outSpaceId":1,"description":"ram to rom"},)"
              R"({"inSpaceId":0,"outSpaceId":1,"description":"never reached"}])",
              call("memory_getUsefulAddressTranslations", "").result);

    TaviTestReply reply = call("memory_translateAddress", R"("spaceId":0,"outSpaceId":1,"address":4100)");
    EXPECT_EQ(0, reply.code) << reply.message;
    EXPECT_EQ(R"({"address":[5,36868]})", reply.result);
    // 4104 is 0x1008, which translateToRom refuses. Its code is the answer: a failing first match
    // isn't followed by a try of the next entry for the same pair.
    reply = call("memory_translateAddress", R"("spaceId":0,"outSpaceId":1,"address":4104)");
    EXPECT_EQ(E_address_out_of_range, reply.code);
    EXPECT_EQ("Failed to translate address", reply.message);
    // This pair has an entry without a delegate, which gives E_not_implemented. A pair with no
    // entry at all gives 0xE125, as in the validation cases.
    reply = call("memory_translateAddress", R"("spaceId":1,"outSpaceId":0,"address":7)");
    EXPECT_EQ(E_not_implemented, reply.code);
    EXPECT_EQ("Failed to translate address", reply.message);
}

/// Reads and writes of one instance's memory by another instance.
class TaviInstanceMemoryClientTest : public TaviInstanceMemoryTest
{
public:
    TaviInstance client{&router, "test.client", TaviInstance::THROW_ON_ERROR};

    /// A memory_read or memory_write request from the client to the target.
    void begin(TaviOutgoingRequest& request, char const* method, uint64_t address, uint64_t byteWidth, uint64_t count)
    {
        // Writes the members that reads and writes have in common, always for space 0, and leaves
        // the params open so that write() can add "data" before the call.
        request.beginRequest(method, target.getInstId());
        request.params().member("spaceId").writeU64(0);
        request.params().member("address").writeU64(address);
        request.params().member("byteWidth").writeU64(byteWidth);
        request.params().member("count").writeU64(count);
    }
    Words read(uint64_t address, uint64_t byteWidth, uint64_t count)
    {
        TaviOutgoingRequest request;
        begin(request, "memory_read", address, byteWidth, count);
        // A failed call is recorded but doesn't end the function; the test's comparison of the
        // returned words then has no valid data to work on.
        EXPECT_EQ(E_ok, client.taviCallNoThrow.call(request)) << client.lastError();
        TaviU64JsonReader result = request.getResultReader();
        TaviU64JsonObjectReader object = result.readObject();
        // The words are copied into a vector of their own because the request is local and ends
        // with this function.
        Words data;
        object.readU64Array("data", data);
        return data;
    }
    // Returns the code and leaves the check to the test. `count` isn't derived from `data`, so the
    // caller has to supply enough words: 16 elements of 1 byte need two.
    TaviErrorCode write(uint64_t address, uint64_t byteWidth, uint64_t count, Words const& data)
    {
        TaviOutgoingRequest request;
        begin(request, "memory_write", address, byteWidth, count);
        request.params().member("data").writeU64Array(data);
        return client.taviCallNoThrow.call(request);
    }
};

// Whatever the element width, words carry the lowest address in their lowest
// bits, so data written bytewise reads back the same in every width.
TEST_F(TaviInstanceMemoryClientTest, ElementsArePackedLowestAddressFirstInEveryWidth)
{
    ASSERT_EQ(E_ok, write(0x1000, 1, 16, {0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull}));
    EXPECT_EQ((Words{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull}), read(0x1000, 1, 16));
    EXPECT_EQ((Words{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull}), read(0x1000, 2, 8));
    EXPECT_EQ((Words{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull}), read(0x1000, 4, 4));
    EXPECT_EQ((Words{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull}), read(0x1000, 8, 2));
    EXPECT_EQ((Words{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull}), read(0x1000, 16, 1));
    // An unaligned start shifts the packing: the byte at 0x1001 becomes the lowest of the word,
    // giving 0x030201 and not a masked copy of the first word.
    EXPECT_EQ((Words{0x0000000000030201ull}), read(0x1001, 1, 3));
    EXPECT_EQ((Words{0x0B0A0908ull}), read(0x1008, 4, 1));

    // Two 16-byte elements are 32 bytes and end exactly at 0x1040, the end of the memory. Each
    // takes two words, so {1, 2} is the first element with its low half first.
    ASSERT_EQ(E_ok, write(0x1020, 16, 2, {1, 2, 3, 4}));
    EXPECT_EQ((Words{1, 2, 3, 4}), read(0x1020, 8, 4));
    // One delegate call for each write request, however many elements it carries.
    EXPECT_EQ(2, ram.writes);
}

// Data sent as an array of numbers rather than a word array is accepted too.
TEST_F(TaviInstanceMemoryClientTest, DataGivenAsAnArrayOfNumbersIsWritten)
{
    TaviOutgoingRequest request;
    begin(request, "memory_write", 0x1010, 8, 2);
    TaviU64JsonWriter& w = request.params().member("data");
    // The scope keeps the number of elements: each value needs its own incrementCount, and
    // endArray must come before the request is sent. The handler has to gather these numbers into
    // words for the delegate, which takes a plain word pointer.
    TaviU64JsonScope array = w.beginArray();
    for (uint64_t word : {0x1111111111111111ull, 0x2222222222222222ull}) {
        w.writeU64(word);
        array.incrementCount();
    }
    array.endArray();
    ASSERT_EQ(E_ok, client.taviCallNoThrow.call(request)) << client.lastError();
    EXPECT_EQ((Words{0x1111111111111111ull, 0x2222222222222222ull}), read(0x1010, 8, 2));
}

/// A read delegate that, while it runs, reads the first word of the target's
/// space 0 through the client, as a space that mirrors another instance's
/// memory does.
struct MirrorMemory
{
    // Gives the delegate the fixture's client and target; read() is public there so that this
    // struct can call it.
    TaviInstanceMemoryClientTest* test;
    static TaviErrorCode read(void* context, TaviMemorySpaceInfo const&, uint64_t, uint64_t, uint64_t,
                              TaviValueMap const&, TaviMemoryReadResult& result)
    {
        // Stored before the nested read on purpose: if the inner call shared its result with the
        // outer one, this value would be lost.
        result.data = {0x5A};
        Words inner = static_cast<MirrorMemory*>(context)->test->read(0x1000, 8, 1);
        result.data.insert(result.data.end(), inner.begin(), inner.end());
        return E_ok;
    }
};

// The nested read runs on the same thread inside the outer one: each keeps
// its own result.
TEST_F(TaviInstanceMemoryClientTest, ADelegateMayReadOtherMemoryInProcess)
{
    MirrorMemory mirror{this};
    TaviInstance mirrorInstance{&router, "test.mirror", TaviInstance::THROW_ON_ERROR};
    TaviInstanceMemory mirrorMemory(&mirrorInstance);
    // The delegate is set on the space itself and not as a default, because this add-on has just
    // the one space.
    mirrorMemory.addMemorySpace("mirror").readDelegate = TaviMemoryReadDelegate(&mirror, &MirrorMemory::read);

    TaviOutgoingRequest request;
    // Built by hand, as the fixture's begin() addresses `target` and this read goes to the mirror
    // instance. Count 2 of width 8 matches the two words the delegate returns.
    request.beginRequest("memory_read", mirrorInstance.getInstId());
    request.params().member("spaceId").writeU64(0);
    request.params().member("address").writeU64(0);
    request.params().member("byteWidth").writeU64(8);
    request.params().member("count").writeU64(2);
    ASSERT_EQ(E_ok, client.taviCallNoThrow.call(request)) << client.lastError();
    const TaviU64JsonReader result = request.getResultReader();
    // 90 is the 0x5A of the outer delegate; the second number is 0xA7A6A5A4A3A2A1A0, the first
    // eight bytes of the target's memory from the inner read.
    EXPECT_EQ(R"({"data":[90,12080525177006498208]})", jsonText(result.cur(), result.remaining()));
}

TEST(TaviInstanceMemoryAttach, FunctionsExistOnlyOnceAndOnlyWhenAttached)
{
    TaviTestRouter router;
    TaviInstance instance{&router, "test.target", TaviInstance::THROW_ON_ERROR};
    // An add-on may be made without an instance and attached later. Until then it has no instance
    // and an unnamed logger, and the functions are unknown to the router's callers.
    TaviInstanceMemory unattached(nullptr);
    EXPECT_EQ(nullptr, unattached.getInstance());
    EXPECT_EQ("", unattached.getLogger().getName());
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"memory_getMemorySpaces","params":{"instId":)" +
                             std::to_string(instance.getInstId()) + "}}";
    EXPECT_EQ(E_function_not_supported_by_instance, router.callJson(call).code);

    // Attaching registers the functions and gives the logger the instance's name; the same request
    // that was refused before now succeeds.
    unattached.attach(&instance);
    EXPECT_EQ("test.target", unattached.getLogger().getName());
    EXPECT_EQ(0, router.callJson(call).code);
    try {
        // The constructor attaches at once, so it is the registration that throws. The message
        // names memory_getMemorySpaces, which shows that the first clash ends the attempt.
        TaviInstanceMemory second(&instance);
        FAIL() << "a second memory add-on registered its functions";
    } catch (TaviInternalError const& e) {
        EXPECT_EQ("TaviFunctionDecoder::registerFunction(memory_getMemorySpaces): function is already registered",
                  e.getMessage());
    }
}

// The function information of the six functions is valid JSON: the
// decoder parses it into what instance_getFunctionInfo reports.
TEST(TaviInstanceMemoryAttach, DescribesItsFunctions)
{
    TaviTestRouter router;
    TaviInstance target{&router, "test.target", TaviInstance::THROW_ON_ERROR};
    TaviInstance client{&router, "test.client", TaviInstance::THROW_ON_ERROR};
    TaviInstanceMemory memory(&target);
    TaviFunctionInfoMap functions;
    // Asks through the client instance, with "memory_" to narrow the answer to the functions of
    // this add-on; the functions each instance has of its own would upset the count of 6.
    ASSERT_EQ(E_ok, client.taviCallNoThrow.instance_getFunctionInfo(target.getInstId(), functions, "memory_"));
    ASSERT_EQ(6u, functions.size());
    // A find result of 0 means that the description begins with this text; what follows it may
    // change without breaking the test.
    EXPECT_EQ(0u, functions.at("memory_getMemorySpaces")
                      .description.find("Gets a list of all memory spaces and their static information."));
    TaviFunctionInfo const& read = functions.at("memory_read");
    EXPECT_EQ(0u, read.description.find("Reads data from the target's memory view of a given memory space. The "
                                        "semantics are 'peek' rather than 'bus read'."));
    // instId counts as an argument: with spaceId, address, byteWidth, count and attrib it makes
    // six. For memory_translateAddress the same count gives four.
    EXPECT_EQ(6u, read.args.size());
    EXPECT_TRUE(read.args.at("attrib").optional);
    EXPECT_EQ("Map[String]Value", read.args.at("attrib").type);
    EXPECT_EQ("MemoryReadResult", read.retval.type);
    EXPECT_EQ("NumberU64[]", functions.at("memory_write").args.at("data").type);
    EXPECT_EQ("String[]", functions.at("memory_getSidebandInfo").args.at("request").type);
    EXPECT_EQ(4u, functions.at("memory_translateAddress").args.size());
    EXPECT_EQ("MemorySupportedAddressTranslationResult[]",
              functions.at("memory_getUsefulAddressTranslations").retval.type);
}

}  // namespace memory_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
