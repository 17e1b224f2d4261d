/*
 * Checks how the adapter publishes a component's registers and parameters as resources, and how it
 * turns resource reads and writes into component calls. A fake target serves its tables to the
 * adapter and logs the calls it gets. The fixture fills the tables, builds the adapter on them and
 * clears the log; then most tests send JSON through the router and compare both the reply and the
 * log. Because rscIds follow table order, the tables, the enum of ids and the expected JSON have
 * to change together.
 */
#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceResource.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"
#include "tests/support/FakeVOKA.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {
namespace resources_test {

/// The 16 value bytes of a register record as 32 hex digits, byte 0 first.
std::string hex(uint8_t const* bytes)
{
    std::string text;
    // Room for two digits and the terminating zero that snprintf writes.
    char digits[3];
    for (unsigned i = 0; i < 16; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

/// A register of the target: its description and its value as bytes, least
/// significant first (text bytes for a string register).
struct Register
{
    // Matches the id of a VOKARegGroup_t; VOKARegGetMap selects registers by it.
    uint32_t group;
    char const* name;
    uint32_t number;
    uint32_t bitsWide;
    uint32_t display = vexal::VOKA_REGTYPE_HEX;
    uint32_t attribute = vexal::VOKA_REG_READ_WRITE;
    uint32_t lsbOffset = 0;
    // Names of the values 0, 1, 2 and so on. VOKARegGetMap hands out pointers into this vector, so
    // it must stay unchanged while a caller uses them.
    std::vector<char const*> symbols;
    // May be shorter than the register is wide: bytes past its end read as zero.
    std::string value;
    // Makes each chunk return the first 16 bytes of the value, so a text without a zero byte in
    // them never ends.
    bool ignoresChunkIndex = false;
    // Reads and writes are still carried out and logged, but return VOKA_STATUS_GeneralError.
    bool fails = false;
};

/// A VOKA target whose register groups, registers and parameters are tables
/// of the test. It logs every register and parameter call:
///   "read N/c,c" (register N, the chunk indexes asked for; "read -" for none),
///   "write N/c:<32 hex digits>" per record, "get N type T", "set N type T int I 'S'".
class ResourceTarget : public FakeVOKA
{
public:
    std::vector<vexal::VOKARegGroup_t> groups;
    std::vector<Register> registers;
    std::vector<vexal::VOKAParameterInfo_t> parameters;
    // Keyed by parameterID. An id without an entry reads as 0, and as an empty text in the map
    // below.
    std::map<uint32_t, int64_t> intValues;
    std::map<uint32_t, std::string> textValues;
    /// How the component refuses a parameter's reads and writes: the status,
    /// and the errorCode a refused write leaves in its error record.
    struct Refusal
    {
        R status;
        uint32_t errorCode;
    };
    // Keyed by parameterID; a parameter without an entry accepts its writes.
    std::map<uint32_t, Refusal> refusals;
    std::vector<std::string> log;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        // Answers to the one interface name the tests need; any other name gets null.
        return std::strcmp(name, vexal::VOKA::IFNAME()) == 0 ? this : nullptr;
    }

    R VOKARegGetGroups(uint32_t start, uint32_t count, uint32_t* delivered, vexal::VOKARegGroup_t* out) override
    {
        return serve(groups, start, count, delivered, out);
    }

    R VOKARegGetMap(uint32_t group, uint32_t start, uint32_t count, uint32_t* delivered,
                    vexal::VOKARegInfo_t* out) override
    {
        // The group's registers are collected first and paged afterwards, so `start` counts within
        // the group and not within the whole table.
        std::vector<vexal::VOKARegInfo_t> infos;
        for (Register const& r : registers) {
            if (r.group != group)
                continue;
            vexal::VOKARegInfo_t& info = infos.emplace_back();
            std::strcpy(info.name, r.name);
            std::snprintf(info.description, sizeof info.description, "%s register", r.name);
            info.regNumber = r.number;
            info.bitsWide = r.bitsWide;
            info.display = r.display;
            info.attribute = r.attribute;
            info.lsbOffset = r.lsbOffset;
            info.symbols.numSymbols = static_cast<uint32_t>(r.symbols.size());
            // The array stays owned by the register table. Only its address goes out, so it is
            // still valid after the local `infos` is gone.
            info.symbols.symbols = r.symbols.empty() ? nullptr : const_cast<char const**>(r.symbols.data());
        }
        return serve(infos, start, count, delivered, out);
    }

    R VOKARegRead(uint32_t count, vexal::VOKAReg_t* records, uint32_t* delivered, bool doSideEffects) override
    {
        EXPECT_TRUE(doSideEffects);
        std::string entry = "read ";
        // A call with no records still leaves an entry, which lets a test tell it from no call at
        // all.
        if (count == 0)
            entry += "-";
        R status = vexal::VOKA_STATUS_OK;
        for (uint32_t i = 0; i < count; ++i) {
            Register const& r = find(records[i].regNumber);
            // The register number is written for the first record only, so records 21/0 and 21/1
            // in one call give "read 21/0,1". Two calls would give two entries.
            entry += (i == 0 ? std::to_string(r.number) + "/" : ",") + std::to_string(records[i].offset128);
            // offset128 counts chunks of 16 bytes: chunk 1 starts at byte 16 of the value.
            size_t const from = r.ignoresChunkIndex ? 0 : size_t{records[i].offset128} * 16;
            // Zero filling is what ends a text. For the 16 characters of NAME16, chunk 0 is full
            // and chunk 1 starts at the end of the value, so it is all zeros.
            for (size_t b = 0; b < 16; ++b)
                records[i].bytes[b] = from + b < r.value.size() ? static_cast<uint8_t>(r.value[from + b]) : 0;
            // The bytes are delivered even on failure, so a test can see whether the adapter drops
            // them: FAILING holds 7, but the reply shows 0.
            if (r.fails)
                status = vexal::VOKA_STATUS_GeneralError;
        }
        // Reads that never end are counted by their text, not logged.
        if (log.size() < 16)
            log.push_back(entry);
        *delivered = count;
        return status;
    }

    R VOKARegWrite(uint32_t count, vexal::VOKAReg_t const* records, uint32_t* written, bool doSideEffects) override
    {
        EXPECT_TRUE(doSideEffects);
        R status = vexal::VOKA_STATUS_OK;
        for (uint32_t i = 0; i < count; ++i) {
            // Only the log records a write; the register's value stays as it was. Unlike reads,
            // writes are logged without a limit, since one test counts 65,536 of them.
            log.push_back("write " + std::to_string(records[i].regNumber) + "/" + std::to_string(records[i].offset128) +
                          ":" + hex(records[i].bytes));
            if (find(records[i].regNumber).fails)
                status = vexal::VOKA_STATUS_GeneralError;
        }
        *written = count;
        return status;
    }

    R VOKAGetParameters(uint32_t start, uint32_t count, uint32_t* delivered, vexal::VOKAParameterInfo_t* out) override
    {
        return serve(parameters, start, count, delivered, out);
    }

    R VOKAGetParameterValues(uint32_t count, uint32_t* delivered, vexal::VOKAParameterValue_t* values) override
    {
        // The adapter is expected to fetch parameters one at a time, so a refusal concerns exactly
        // one of them.
        EXPECT_EQ(1u, count);
        vexal::VOKAParameterValue_t& value = values[0];
        // dataType is what the caller filled in, so the entry shows which type the adapter asked
        // for.
        log.push_back("get " + std::to_string(value.parameterID) + " type " + std::to_string(value.dataType));
        // A refused read leaves the value and the delivered count untouched.
        if (auto const refused = refusals.find(value.parameterID); refused != refusals.end())
            return refused->second.status;
        // Number and text are both filled in whatever type was asked for; the adapter has to take
        // the one that fits.
        value.intValue = intValues[value.parameterID];
        vexal::copyVOKAText(value.stringValue, textValues[value.parameterID].c_str());
        *delivered = 1;
        return vexal::VOKA_STATUS_OK;
    }

    R VOKASetParameters(uint32_t count, vexal::VOKAParameterValue_t* values,
                        vexal::VOKAFactoryErrorMessage_t* error) override
    {
        EXPECT_EQ(1u, count);
        EXPECT_NE(nullptr, error);
        vexal::VOKAParameterValue_t const& value = values[0];
        // strnlen keeps the scan inside the array even if the text has no terminating zero.
        std::string const text(value.stringValue, strnlen(value.stringValue, sizeof value.stringValue));
        // Logged before the refusal is looked up, so a refused write still shows that the
        // component was called.
        log.push_back("set " + std::to_string(value.parameterID) + " type " + std::to_string(value.dataType) + " int " +
                      std::to_string(value.intValue) + " '" + text + "'");
        auto const refused = refusals.find(value.parameterID);
        if (refused == refusals.end())
            return vexal::VOKA_STATUS_OK;
        // The error record is written on refusal only; accepted writes leave it alone.
        error->errorCode = refused->second.errorCode;
        return refused->second.status;
    }

    Register& find(uint32_t number)
    {
        for (Register& r : registers)
            if (r.number == number)
                return r;
        // An unknown number fails the test without ending it. The first register stands in as the
        // result, so the table must not be empty.
        ADD_FAILURE() << "unknown register " << number;
        return registers.front();
    }

private:
    template <class Record>
    static R serve(std::vector<Record> const& all, uint32_t start, uint32_t count, uint32_t* delivered, Record* out)
    {
        // Copies at most `count` records from `start` on and reports how many there were. With
        // four groups, start 3 and count 10 deliver one record; start 4 delivers none and is still
        // OK.
        uint32_t n = 0;
        for (; n < count && start + n < all.size(); ++n)
            out[n] = all[start + n];
        *delivered = n;
        return vexal::VOKA_STATUS_OK;
    }
};

vexal::VOKARegGroup_t group(uint32_t id, char const* name, char const* description)
{
    return vexal::VOKARegGroup_t(id, name, 0, description, false);
}

/// Little-endian bytes of the words.
std::string wordBytes(std::vector<uint64_t> const& words)
{
    std::string bytes;
    for (uint64_t word : words)
        for (unsigned b = 0; b < 8; ++b)
            bytes += static_cast<char>(word >> (8 * b));
    return bytes;
}

/// The rscIds of the fixture's resources.
enum : uint64_t
{
    // Counts up from 0 in the order of component.registers, then of component.parameters. A new
    // table row needs a new name at the same place here, and the numbers written out in the JSON
    // texts shift with it.
    kR32,
    kSigned,
    kFp,
    kMode,
    kR96,
    kR192,
    kZero,
    kFailing,
    kName16,
    kLoose,
    kStuck,
    // The first parameter, rscId 11, follows the eleven registers. From here on the rscId and the
    // parameterID differ: clock is parameter 1.
    kClock,
    kOffset,
    kFlat,
    kEnable,
    kLabel,
    // Parameter 6, "hidden", is not published and has no name here, so rscId 16 is parameter 7.
    kCapitalNull,
    kNullAndMore,
    kBroken,
    kTrace,
    kImage,
};

/// An adapter on instance "component.test" (id 2) over a ResourceTarget with
/// registers in the groups Core, Wide, Text (an empty group "Empty" between
/// them) and parameters; the test is caller 0.
class AdapterResourcesTest : public ::testing::Test
{
protected:
    TaviTestRouter router;
    ResourceTarget component;
    TaviInstance instance{&router, "component.test", TaviInstance::THROW_ON_ERROR};
    // Built in SetUp and not with the other members, because the component's tables have to be
    // filled first.
    std::unique_ptr<VOKATaviComponentAdapter> adapter;

    void SetUp() override
    {
        // The ids 1 to 4 are the first field of the registers below. No register names group 2.
        component.groups = {group(1, "Core", "Core registers"), group(2, "Empty", "no registers"), group(3, "Wide", ""),
                            group(4, "Text", "Texts")};
        using V = std::vector<uint64_t>;
        // Fields in the order of Register: group, name, number, width, display, attribute,
        // lsbOffset, symbols, value. Widths below, at and above 64 and 128 bits, and width 0, each
        // take a different path through words and chunks.
        component.registers = {
            {1,
             "R32",
             10,
             32,
             vexal::VOKA_REGTYPE_HEX,
             vexal::VOKA_REG_READ_ONLY_RESTRICTED,
             0,
             {},
             wordBytes(V{0x11223344})},
            {1, "SIGNED", 11, 64, vexal::VOKA_REGTYPE_INT, vexal::VOKA_REG_WRITE_ONLY_RESTRICTED, 0, {}, ""},
            {1, "FP", 12, 64, vexal::VOKA_REGTYPE_FLOAT, vexal::VOKA_REG_READ_WRITE_RESTRICTED, 0, {}, ""},
            {1,
             "MODE",
             13,
             2,
             vexal::VOKA_REGTYPE_SYMBOL,
             vexal::VOKA_REG_READ_ONLY,
             4,
             {"off", "on", "auto"},
             wordBytes(V{2})},
            {3,
             "R96",
             20,
             96,
             vexal::VOKA_REGTYPE_HEX,
             vexal::VOKA_REG_WRITE_ONLY,
             0,
             {},
             wordBytes(V{0x1111222233334444, 0x55556666})},
            {3,
             "R192",
             21,
             192,
             vexal::VOKA_REGTYPE_HEX,
             vexal::VOKA_REG_READ_WRITE,
             0,
             {},
             wordBytes(V{0xA0, 0xA1, 0xA2, 0xA3FFFFFFFFFFFFFF})},
            {3, "ZERO", 22, 0, vexal::VOKA_REGTYPE_HEX, vexal::VOKA_REG_READ_WRITE, 0, {}, ""},
            {3, "FAILING", 23, 64, vexal::VOKA_REGTYPE_HEX, vexal::VOKA_REG_READ_WRITE, 0, {}, wordBytes(V{7})},
            {4,
             "NAME16",
             30,
             128,
             vexal::VOKA_REGTYPE_STRING,
             vexal::VOKA_REG_READ_WRITE,
             0,
             {"idle"},
             "0123456789abcdef"},
            {4,
             "LOOSE",
             31,
             0,
             vexal::VOKA_REGTYPE_STRING,
             vexal::VOKA_REG_READ_WRITE,
             0,
             {},
             "a text of forty characters, unsized....."},
            {4, "STUCK", 32, 256, vexal::VOKA_REGTYPE_STRING, vexal::VOKA_REG_READ_WRITE, 0, {}, "xxxxxxxxxxxxxxxx"},
        };
        // STUCK has 16 characters and no zero byte, so only its stated width can end a read.
        component.find(32).ignoresChunkIndex = true;
        component.find(23).fails = true;
        // After the description come the run-time flag (0 means set at init time only), the
        // minimum, the maximum, the default number and the default text. The rows named hidden,
        // capital and more differ in their descriptions to pin down which one hides a parameter.
        component.parameters = {
            {1, "clock", vexal::VOKA_PARAM_INT, "clock in Hz", 1, 0, 1000, 100, ""},
            {2, "offset", vexal::VOKA_PARAM_INT, "signed offset", 0, -10, 10, -3, ""},
            {3, "flat", vexal::VOKA_PARAM_INT, "no range", 1, -1, -1, -1, ""},
            {4, "enable", vexal::VOKA_PARAM_BOOL, "on or off", 0, 0, 1, 5, ""},
            {5, "label", vexal::VOKA_PARAM_STRING, "a label", 1, 0, 0, 0, "dflt"},
            {6, "hidden", vexal::VOKA_PARAM_INT, "null", 1, 0, 0, 0, ""},
            {7, "capital", vexal::VOKA_PARAM_INT, "Null", 1, 0, 0, 0, ""},
            {8, "more", vexal::VOKA_PARAM_INT, "null pointer", 1, 0, 0, 0, ""},
            {9, "broken", vexal::VOKA_PARAM_INT, "fails", 1, 0, 0, 0, ""},
            {10, "trace", vexal::VOKA_PARAM_BOOL, "tracing", 1, 0, 1, 0, ""},
            {11, "image", vexal::VOKA_PARAM_STRING, "image file", 0, 0, 0, 0, ""},
        };
        // Parameter 9 ("broken") fails both reads and writes, with no error code in its record.
        component.refusals = {{9, {vexal::VOKA_STATUS_GeneralError, 0}}};
        component.intValues = {{1, 33}, {2, -3}, {4, 1}};
        component.textValues = {{5, "given"}};
        adapter = std::make_unique<VOKATaviComponentAdapter>(&instance, &component, nullptr, nullptr);
        // Drops whatever was logged while the adapter was built, so tests see only the calls they
        // cause.
        component.log.clear();
    }

    TaviTestReply call(std::string const& method, std::string const& params)
    {
        const std::string instId = std::to_string(instance.getInstId());
        return router.callJson(R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":{"instId":)" + instId +
                               (params.empty() ? "" : "," + params) + "}}");
    }

    /// Runs each case as `method`: the reply and the component's calls are
    /// the case's.
    template <class Case, size_t N>
    void runCases(char const* method, Case const (&cases)[N])
    {
        for (Case const& c : cases) {
            SCOPED_TRACE(c.label);
            // Each case starts with an empty log, so its expected calls are complete and in order.
            component.log.clear();
            TaviTestReply const reply = call(method, c.params);
            // The request succeeds even when single resources fail; those appear in the result's
            // "error" list as pairs of rscId and code.
            EXPECT_EQ(0, reply.code) << reply.message;
            EXPECT_EQ(c.result, reply.result);
            EXPECT_EQ(c.calls, component.log);
        }
    }

    TaviResourceEntry& resource(uint64_t rscId) { return instance.getAddOns()->getResourceAddOn()->getResource(rscId); }
};

struct Published
{
    uint64_t rscId;
    char const* json;  ///< resource_getList's entry
};

TEST_F(AdapterResourcesTest, PublishesRegistersThenParameters)
{
    // The entries show how attributes and types are mapped. Read-only and write-only registers
    // give rwMode "r" and "w", while read-write ones omit the key. Negative numbers appear as
    // unsigned 64-bit words: the default -3 of "offset" is 18446744073709551613, and its minimum
    // -10 is 18446744073709551606. The boolean default 5 of "enable" is published as 1. A string
    // register states bitWidth 0 although NAME16 is 128 bits wide, and its enum value is the text
    // itself.
    const Published cases[] = {
        {kR32, R"({"rscId":0,"name":"R32","cname":"R32","description":"R32 register","bitWidth":32,"rwMode":"r",)"
               R"("subRscId":10,"registerInfo":{"lsbOffset":0,"breakpointSupport":""}})"},
        {kSigned, R"({"rscId":1,"name":"SIGNED","cname":"SIGNED","description":"SIGNED register","bitWidth":64,)"
                  R"("type":"numericSigned","rwMode":"w","subRscId":11,)"
                  R"("registerInfo":{"lsbOffset":0,"breakpointSupport":""}})"},
        {kFp, R"({"rscId":2,"name":"FP","cname":"FP","description":"FP register","bitWidth":64,"type":"numericFp",)"
              R"("subRscId":12,"registerInfo":{"lsbOffset":0,"breakpointSupport":""}})"},
        {kMode, R"({"rscId":3,"name":"MODE","cname":"MODE","description":"MODE register","bitWidth":2,)"
                R"("enums":[{"value":0,"symbol":"off"},{"value":1,"symbol":"on"},{"value":2,"symbol":"auto"}],)"
                R"("rwMode":"r","subRscId":13,"registerInfo":{"lsbOffset":4,"breakpointSupport":""}})"},
        {kZero, R"({"rscId":6,"name":"ZERO","cname":"ZERO","description":"ZERO register","bitWidth":0,)"
                R"("subRscId":22,"registerInfo":{"lsbOffset":0,"breakpointSupport":""}})"},
        {kName16, R"({"rscId":8,"name":"NAME16","cname":"NAME16","description":"NAME16 register","bitWidth":0,)"
                  R"("type":"string","enums":[{"value":"idle","symbol":"idle"}],"subRscId":30,)"
                  R"("registerInfo":{"breakpointSupport":""}})"},
        {kClock, R"({"rscId":11,"name":"clock","cname":"clock","description":"clock in Hz","bitWidth":64,)"
                 R"("subRscId":1,"parameterInfo":{"defaultData":[100],"min":[0],"max":[1000]}})"},
        {kOffset, R"({"rscId":12,"name":"offset","cname":"offset","description":"signed offset","bitWidth":64,)"
                  R"("type":"numericSigned","rwMode":"r","subRscId":2,"parameterInfo":{)"
                  R"("defaultData":[18446744073709551613],"min":[18446744073709551606],"max":[10],"initOnly":true}})"},
        {kFlat, R"({"rscId":13,"name":"flat","cname":"flat","description":"no range","bitWidth":64,"subRscId":3,)"
                R"("parameterInfo":{"defaultData":[18446744073709551615],"min":[18446744073709551615],)"
                R"("max":[18446744073709551615]}})"},
        {kEnable, R"({"rscId":14,"name":"enable","cname":"enable","description":"on or off","bitWidth":1,)"
                  R"("rwMode":"r","subRscId":4,"parameterInfo":{"defaultData":[1],"initOnly":true}})"},
        {kLabel, R"({"rscId":15,"name":"label","cname":"label","description":"a label","bitWidth":0,)"
                 R"("type":"string","subRscId":5,"parameterInfo":{"defaultString":"dflt"}})"},
        {kCapitalNull, R"({"rscId":16,"name":"capital","cname":"capital","description":"Null","bitWidth":64,)"
                       R"("subRscId":7,"parameterInfo":{"defaultData":[0],"min":[0],"max":[0]}})"},
        {kNullAndMore, R"({"rscId":17,"name":"more","cname":"more","description":"null pointer","bitWidth":64,)"
                       R"("subRscId":8,"parameterInfo":{"defaultData":[0],"min":[0],"max":[0]}})"},
    };
    for (Published const& c : cases) {
        SCOPED_TRACE(c.rscId);
        // Asking for one rscId still gives a list, hence the brackets around the expected entry.
        TaviTestReply const reply = call("resource_getList", R"("rscId":)" + std::to_string(c.rscId));
        EXPECT_EQ(0, reply.code) << reply.message;
        EXPECT_EQ(std::string("[") + c.json + "]", reply.result);
    }
    // "hidden" (description "null") is left out; "broken" follows "more".
    EXPECT_EQ("broken", resource(kBroken).name);
    // Eleven registers and ten of the eleven parameters.
    EXPECT_EQ(21u, instance.getAddOns()->getResourceAddOn()->getResourceCount());
    EXPECT_TRUE(instance.vokaAdapted);
    // A group without registers is not created.
    EXPECT_EQ(R"([{"name":"Core","cname":"Core","description":"Core registers","resourceList":[0,1,2,3]},)"
              R"({"name":"Wide","cname":"Wide","resourceList":[4,5,6,7]},)"
              R"({"name":"Text","cname":"Text","description":"Texts","resourceList":[8,9,10]},)"
              R"({"name":"Parameters","cname":"Parameters","description":"Group containing parameters of this )"
              R"(component.","resourceList":[11,12,13,14,15,16,17,18,19,20]}])",
              call("resource_getListOfResourceGroups", "").result);
}

TEST(AdapterResourcesWithoutParameters, HasNoParametersGroup)
{
    TaviTestRouter router;
    ResourceTarget component;
    // Uses its own objects because the fixture's component has parameters. The empty description
    // also leaves the "description" key out of the reply.
    component.groups = {group(1, "Core", "")};
    component.registers = {{1, "R0", 0, 32, vexal::VOKA_REGTYPE_HEX, vexal::VOKA_REG_READ_WRITE, 0, {}, ""}};
    TaviInstance instance{&router, "component.bare", TaviInstance::THROW_ON_ERROR};
    VOKATaviComponentAdapter adapter(&instance, &component, nullptr, nullptr);
    EXPECT_EQ(
        R"([{"name":"Core","cname":"Core","resourceList":[0]}])",
        router
            .callJson(R"({"jsonrpc":"2.0","id":1,"method":"resource_getListOfResourceGroups","params":{"instId":)" +
                      std::to_string(instance.getInstId()) + "}}")
            .result);
}

struct AccessCase
{
    char const* label;
    char const* params;
    char const* result;
    // The exact log expected, in order; an empty list means the component must not be called.
    std::vector<std::string> calls;
};

TEST_F(AdapterResourcesTest, ReadsRegistersAndParametersInOneCallEach)
{
    // Numeric registers fetch all their chunks in one call, while texts take one call per chunk
    // until a zero byte or the limit. R192 has a fourth word in its table, but 192 bits give three
    // words, so it is not returned. STUCK's 256 bits are two chunks, and one more is allowed for
    // the terminating zero: three reads, 48 characters. A failed number still fills its place with
    // 0, so later words keep their positions.
    const AccessCase cases[] = {
        {"32 bits from chunk 0", R"("rscIds":[0])", R"({"data":[287454020]})", {"read 10/0"}},
        {"96 bits: the second word holds bits 64 to 95",
         R"("rscIds":[4])",
         R"({"data":[1229801703532086340,1431660134]})",
         {"read 20/0"}},
        {"192 bits: three words from two chunks in one call",
         R"("rscIds":[5])",
         R"({"data":[160,161,162]})",
         {"read 21/0,1"}},
        {"width 0 reads no register", R"("rscIds":[6])", R"({"data":[]})", {"read -"}},
        {"a failing register",
         R"("rscIds":[7,0])",
         R"({"data":[0,287454020],"error":[7,57657]})",
         {"read 23/0", "read 10/0"}},
        {"16 characters take a second, empty chunk",
         R"("rscIds":[8])",
         R"({"data":[],"strings":["0123456789abcdef"]})",
         {"read 30/0", "read 30/1"}},
        {"40 characters of an unsized register",
         R"("rscIds":[9])",
         R"({"data":[],"strings":["a text of forty characters, unsized....."]})",
         {"read 31/0", "read 31/1", "read 31/2"}},
        {"a component that ignores the chunk index: 256 bits allow three chunks",
         R"("rscIds":[10])",
         R"({"data":[],"strings":["xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"]})",
         {"read 32/0", "read 32/1", "read 32/2"}},
        {"integer and boolean parameters ask for their types",
         R"("rscIds":[11,12,14])",
         R"({"data":[33,18446744073709551613,1]})",
         {"get 1 type 3", "get 2 type 3", "get 4 type 2"}},
        {"a string parameter", R"("rscIds":[15])", R"({"data":[],"strings":["given"]})", {"get 5 type 1"}},
        {"a failing parameter", R"("rscIds":[18])", R"({"data":[0],"error":[18,57657]})", {"get 9 type 3"}},
    };
    runCases("resource_read", cases);
}

TEST_F(AdapterResourcesTest, WritesRegistersAndParametersInOneCallEach)
{
    // Words are written whole: for R96 the second word goes out as eight ff bytes although only
    // four belong to the register. Texts are sent with their terminating zero, so 16 characters
    // need two chunks and 17 also need two, the second starting with 67 for 'g'. An empty text is
    // one chunk of zeros. For parameters, the word 18446744073709551613 arrives as the signed
    // number -3.
    const AccessCase cases[] = {
        {"32 bits in chunk 0",
         R"("rscIds":[0],"data":[287454020])",
         "{}",
         {"write 10/0:44332211000000000000000000000000"}},
        {"96 bits: two words fill one chunk",
         R"("rscIds":[4],"data":[1229801703532086340,18446744073709551615])",
         "{}",
         {"write 20/0:4444333322221111ffffffffffffffff"}},
        {"192 bits: the third word in the low half of the second chunk",
         R"("rscIds":[5],"data":[1,2,3])",
         "{}",
         {"write 21/0:01000000000000000200000000000000", "write 21/1:03000000000000000000000000000000"}},
        {"width 0 writes one empty chunk",
         R"("rscIds":[6],"data":[])",
         "{}",
         {"write 22/0:00000000000000000000000000000000"}},
        {"a failing register",
         R"("rscIds":[7],"data":[9])",
         R"({"error":[7,57658]})",
         {"write 23/0:09000000000000000000000000000000"}},
        {"16 characters: the terminating zero in a chunk of its own",
         R"("rscIds":[8],"data":[],"strings":["0123456789abcdef"])",
         "{}",
         {"write 30/0:30313233343536373839616263646566", "write 30/1:00000000000000000000000000000000"}},
        {"a short text",
         R"("rscIds":[8],"data":[],"strings":["abc"])",
         "{}",
         {"write 30/0:61626300000000000000000000000000"}},
        {"an empty text",
         R"("rscIds":[9],"data":[],"strings":[""])",
         "{}",
         {"write 31/0:00000000000000000000000000000000"}},
        {"17 characters",
         R"("rscIds":[9],"data":[],"strings":["0123456789abcdefg"])",
         "{}",
         {"write 31/0:30313233343536373839616263646566", "write 31/1:67000000000000000000000000000000"}},
        {"integer and boolean parameters",
         R"("rscIds":[11,19],"data":[42,1])",
         "{}",
         {"set 1 type 3 int 42 ''", "set 10 type 2 int 1 ''"}},
        {"a negative integer", R"("rscIds":[13],"data":[18446744073709551613])", "{}", {"set 3 type 3 int -3 ''"}},
        {"a string parameter", R"("rscIds":[15],"data":[],"strings":["hello"])", "{}", {"set 5 type 1 int 0 'hello'"}},
        {"a failing parameter", R"("rscIds":[18],"data":[1])", R"({"error":[18,57658]})", {"set 9 type 3 int 1 ''"}},
    };
    runCases("resource_write", cases);

    // A text longer than the record holds is cut to 1,023 characters.
    component.log.clear();
    // 2,000 characters are well past the limit; the reply still has code 0, and the log shows what
    // arrived.
    std::string const text(2000, 'k');
    EXPECT_EQ(0, call("resource_write", R"("rscIds":[15],"data":[],"strings":[")" + text + R"("])").code);
    EXPECT_EQ(std::vector<std::string>{"set 5 type 1 int 0 '" + std::string(1023, 'k') + "'"}, component.log);
}

// An init-time parameter is set while its component is built: a write at run
// time would change its debug view and nothing else. It is refused as an
// init-time parameter (E_writing_init_time_parameter, 0xe128) without a call,
// and the resources around it are still written from their own data words.
TEST_F(AdapterResourcesTest, RefusesInitTimeParametersWithoutCallingTheComponent)
{
    // In the last case the refused resources still use up their values: 5 goes to rscId 11, 6 is
    // dropped with 12, "other.elf" with 20, then 7 goes to the second 11 and "kept" to 15.
    // Skipping without consuming would write 6 and "other.elf" to the wrong parameters. The
    // repeated rscId 11 is written twice, in order.
    const AccessCase cases[] = {
        {"an integer", R"("rscIds":[12],"data":[5])", R"({"error":[12,57640]})", {}},
        {"a boolean", R"("rscIds":[14],"data":[0])", R"({"error":[14,57640]})", {}},
        {"a string", R"("rscIds":[20],"data":[],"strings":["other.elf"])", R"({"error":[20,57640]})", {}},
        {"between run-time parameters",
         R"("rscIds":[11,12,20,11,15],"data":[5,6,7],"strings":["other.elf","kept"])",
         R"({"error":[12,57640,20,57640]})",
         {"set 1 type 3 int 5 ''", "set 1 type 3 int 7 ''", "set 5 type 1 int 0 'kept'"}},
    };
    runCases("resource_write", cases);
    // They still read.
    component.log.clear();
    EXPECT_EQ(R"({"data":[18446744073709551613,1]})", call("resource_read", R"("rscIds":[12,14])").result);
    EXPECT_EQ((std::vector<std::string>{"get 2 type 3", "get 4 type 2"}), component.log);
}

struct RefusedWriteCase
{
    char const* label;
    // Applied to a number and a text parameter alike, so both must give the same code.
    ResourceTarget::Refusal refusal;
    char const* result;
};

// A write the component refuses is never answered E_ok, and the answer says
// why: a file the value names that could not be opened (0xe119), a value the
// component does not take (0xe112), or another failure (0xe13a). Numbers and
// texts alike.
TEST_F(AdapterResourcesTest, RefusedParameterWritesSayWhy)
{
    // Two statuses share the code 57618. The last case carries an errorCode other than
    // VOKAFACT_ERROR_FileNotOpened, so it falls back to the general write error 57658.
    const RefusedWriteCase cases[] = {
        {"a file that cannot be opened",
         {vexal::VOKA_STATUS_GeneralError, vexal::VOKAFACT_ERROR_FileNotOpened},
         R"({"error":[11,57625,15,57625]})"},
        {"a value not supported", {vexal::VOKA_STATUS_ArgNotSupported, 0}, R"({"error":[11,57618,15,57618]})"},
        {"an illegal value", {vexal::VOKA_STATUS_IllegalArgument, 0}, R"({"error":[11,57618,15,57618]})"},
        {"another failure", {vexal::VOKA_STATUS_GeneralError, 9}, R"({"error":[11,57658,15,57658]})"},
    };
    for (RefusedWriteCase const& c : cases) {
        SCOPED_TRACE(c.label);
        // Replaces the refusal left by the previous case; keys 1 and 5 are the parameters "clock"
        // and "label", rscIds 11 and 15.
        component.refusals[1] = c.refusal;
        component.refusals[5] = c.refusal;
        component.log.clear();
        TaviTestReply const reply =
            call("resource_write", R"("rscIds":[11,15],"data":[42],"strings":["/no/such/folder/x.log"])");
        EXPECT_EQ(0, reply.code) << reply.message;
        EXPECT_EQ(c.result, reply.result);
        // Both calls must be logged: the refusal of the first parameter does not stop the write of
        // the second.
        EXPECT_EQ((std::vector<std::string>{"set 1 type 3 int 42 ''", "set 5 type 1 int 0 '/no/such/folder/x.log'"}),
                  component.log);
    }
}

// Chunk indexes are 16 bits: a read of a register that states no width stops
// at the last index even when the component never ends the text, and a text
// that needs more chunks is refused before any call.
TEST_F(AdapterResourcesTest, BoundsStringRegistersByTheChunkIndex)
{
    Register& loose = component.find(31);
    // Sixteen characters without a zero byte, returned for each chunk index, make a text that
    // never ends.
    loose.value = std::string(16, 'y');
    loose.ignoresChunkIndex = true;
    TaviResourceReadResult result;
    // Calls the adapter directly, without JSON. Running into the limit is not an error: the text
    // gathered so far is the result.
    EXPECT_EQ(E_ok, adapter->readStringRegister(resource(kLoose), result));
    ASSERT_EQ(1u, result.strings.size());
    // 65,536 chunks of 16 characters make 1,048,576 characters.
    EXPECT_EQ(std::string(size_t{65536} * 16, 'y'), result.strings[0]);

    component.log.clear();
    // One character less than the chunks can hold leaves room for the terminating zero, so this is
    // the longest text that fits.
    std::string const fits(size_t{65536} * 16 - 1, 'z');
    TaviResourceWriteValue value;
    // The value holds a pointer to the string, so the string has to live until the write is done.
    value.text = &fits;
    EXPECT_EQ(E_ok, adapter->writeStringRegister(resource(kLoose), value));
    ASSERT_EQ(65536u, component.log.size());
    // The last index is 65535, and its chunk holds fifteen 'z' (7a) and the terminating zero.
    EXPECT_EQ("write 31/65535:7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a00", component.log.back());

    component.log.clear();
    // One character more fills all chunks, and the terminating zero would need index 65536, which
    // does not fit in 16 bits.
    std::string const tooLong(size_t{65536} * 16, 'z');
    value.text = &tooLong;
    EXPECT_EQ(E_data_size_error, adapter->writeStringRegister(resource(kLoose), value));
    // The size is checked before the first chunk goes out, so no partly written text is left in
    // the register.
    EXPECT_TRUE(component.log.empty());
}

}  // namespace resources_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
