#include "Framework/pv/core/Request.h"
#include "Framework/pv/mapper/WendraLogger.h"
#include "Framework/pv/mapper/WendraLoggerFactory.h"
#include "Framework/zg/parameters/Params.h"

#include "LoggerTraceRecorder.h"
#include "tests/support/TestSimulationContext.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace logger_access_test {

using logger_test::Event;
using logger_test::LoggerTraceRecorder;

/// The onward path of an intermediary route, standing in for the channel
/// handler: each forward is counted, fills a read's buffer with 0x10, 0x11...
/// (as far as the test's buffer reaches), adds `cost` to the record's
/// accumulated cost and answers `status`.
class FakeOnward : public pv::RemapContextTransactionGenerator
{
public:
    FakeOnward() { liveAttributes = &block; }

    pv::Tx_Result forward(std::uint64_t address, pv::Request& record, std::uint32_t flag) override
    {
        ++forwards;
        lastAddress = address;
        lastFlag = flag;
        if (fillRead && record.data != nullptr)
            std::iota(record.data, record.data + bufferSize, std::uint8_t{0x10});
        record.accumulatedCost += cost;
        return pv::Tx_Result(status);
    }
    void retain() override {}
    void release() override {}

    pv::TransactionAttributes block;
    std::uint32_t status = 1;
    std::uint64_t cost = 0;
    bool fillRead = false;
    std::size_t bufferSize = 0;
    int forwards = 0;
    std::uint64_t lastAddress = 0;
    std::uint32_t lastFlag = 99;
};

zg::Params loggerParams(bool traceSnoops, bool traceDebug)
{
    zg::Params params;
    params["trace_snoops"] = traceSnoops ? "true" : "false";
    params["trace_debug"] = traceDebug ? "1" : "0";
    return params;
}

class WendraLoggerAccess : public ::testing::Test
{
protected:
    WendraLoggerAccess() : params(loggerParams(false, false)), logger("top:logger", &context, params), recorder(logger)
    {
        for (char const* name : {"READ_ACCESS_START", "READ_ACCESS", "WRITE_ACCESS_START", "WRITE_ACCESS"})
            recorder.attach(name);
    }

    zg_test::TestSimulationContext context;
    zg::Params params;
    pv::WendraLogger logger;
    LoggerTraceRecorder recorder;
    FakeOnward onward;
};

std::vector<std::uint8_t> counting(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0x10});
    return bytes;
}

TEST_F(WendraLoggerAccess, ReportsStartAndCompletionWithTheDataOfEach)
{
    struct Case
    {
        char const* label;
        bool write;
        std::int32_t log2Size;
        std::uint32_t beats;
        bool withData;
        std::size_t buffer;
        std::vector<std::uint8_t> startData;
        std::vector<std::uint8_t> doneData;
    };
    std::vector<std::uint8_t> const zero{0};
    Case const cases[] = {
        {"write of 8 bytes in one beat", true, 3, 1, true, 8, counting(8), counting(8)},
        {"read of 4 beats of 4 bytes", false, 2, 4, true, 16, zero, counting(16)},
        {"read without a data pointer", false, 2, 1, false, 0, zero, zero},
        {"write without a data pointer", true, 2, 1, false, 0, zero, zero},
        {"read without a size", false, -1, 1, true, 4, zero, {}},
        {"read burst of 8 KiB", false, 12, 2, true, 8192, zero, counting(4096)},
        {"write burst of 8 KiB", true, 3, 1024, true, 8192, counting(4096), counting(4096)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        recorder.events.clear();
        std::vector<std::uint8_t> buffer = c.write ? counting(c.buffer) : std::vector<std::uint8_t>(c.buffer, 0xEE);
        pv::Request record;
        record.log2Size = c.log2Size;
        record.beats = c.beats;
        record.data = c.withData ? buffer.data() : nullptr;
        onward.fillRead = !c.write;
        onward.bufferSize = c.withData ? c.buffer : 0;
        pv::Tx_Result const result =
            c.write ? logger.write(0x8000, record, onward) : logger.read(0x8000, record, onward);
        EXPECT_EQ(result, pv::Tx_Result(1));
        ASSERT_EQ(recorder.events.size(), 2u);
        std::string const prefix = c.write ? "WRITE_ACCESS" : "READ_ACCESS";
        EXPECT_EQ(recorder.events[0].source, prefix + "_START");
        EXPECT_EQ(recorder.events[0].data, c.startData);
        EXPECT_EQ(recorder.events[1].source, prefix);
        EXPECT_EQ(recorder.events[1].data, c.doneData);
    }
}

// The bytes an access names are bounded before they are read: a size and a
// beat count whose product exceeds any buffer (or wraps 32 bits) never lead
// past the first 4,096 bytes.
TEST_F(WendraLoggerAccess, HugeSizesAndBeatCountsReadNoMoreThanTheLimit)
{
    struct Case
    {
        char const* label;
        std::int32_t log2Size;
        std::uint32_t beats;
        std::uint8_t reportedSize;
        std::uint16_t reportedBeats;
    };
    Case const cases[] = {
        {"2^31 bytes times 2^32 - 1 beats", 31, 0xFFFFFFFF, 31, 0xFFFF},
        {"size that wraps a 32-bit product", 16, 0x10000, 16, 0},
        {"log2 size beyond 63", 200, 3, 200, 3},
        {"65,537 beats of 8 bytes", 3, 0x10001, 3, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        recorder.events.clear();
        // Exactly the bytes that may be read: AddressSanitizer reports any
        // read beyond them.
        auto buffer = std::make_unique<std::uint8_t[]>(4096);
        std::iota(buffer.get(), buffer.get() + 4096, std::uint8_t{0x10});
        pv::Request record;
        record.log2Size = c.log2Size;
        record.beats = c.beats;
        record.data = buffer.get();
        logger.write(0x100, record, onward);
        ASSERT_EQ(recorder.events.size(), 2u);
        for (Event const& e : recorder.events) {
            EXPECT_EQ(e.data, counting(4096));
            EXPECT_EQ(e.accessSize, c.reportedSize);
            EXPECT_EQ(e.beats, c.reportedBeats);
        }
    }
}

TEST_F(WendraLoggerAccess, ZeroBeatsArePassedOnWithoutEvents)
{
    std::uint8_t byte = 0;
    pv::Request record;
    record.log2Size = 2;
    record.beats = 0;
    record.data = &byte;
    onward.status = 5;
    EXPECT_EQ(logger.read(0x40, record, onward), pv::Tx_Result(5));
    EXPECT_EQ(logger.write(0x40, record, onward), pv::Tx_Result(5));
    EXPECT_EQ(onward.forwards, 2);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(WendraLoggerAccess, FieldsComeFromTheRecordAndTheRoutesAttributeBlock)
{
    onward.block.attributes = 0x00000C03;
    onward.block.masterId = 0x00420001;
    onward.block.userFlags = 0xCAFE;
    onward.block.extendedId = 0x1122334455667788ull;
    // The latency is taken modulo 2^32 of the cost's low 32 bits.
    onward.cost = 0x30;
    std::uint8_t data[4] = {};
    pv::Request record;
    record.operation = 0x103;
    record.log2Size = 2;
    record.beats = 1;
    record.data = data;
    record.accumulatedCost = 0x7FFFFFFFFFFFFFF0ull;

    logger.read(0xFFFF000012345678ull, record, onward);
    EXPECT_EQ(onward.lastAddress, 0xFFFF000012345678ull);
    EXPECT_EQ(onward.lastFlag, 0u);
    ASSERT_EQ(recorder.events.size(), 2u);
    for (Event const& e : recorder.events) {
        SCOPED_TRACE(e.source);
        EXPECT_EQ(e.paddr, 0xFFFF000012345678ull);
        EXPECT_EQ(e.accessSize, 2);
        EXPECT_EQ(e.beats, 1);
        EXPECT_EQ(e.masterId, 0x00420001u);
        EXPECT_EQ(e.attr, 0x00000C03u);
        EXPECT_EQ(e.ace, 0x03);
        EXPECT_EQ(e.userFlags, 0xCAFEu);
        EXPECT_EQ(e.extendedId, 0x1122334455667788ull);
    }
    EXPECT_EQ(recorder.events[1].latency, 0x30u);
}

TEST_F(WendraLoggerAccess, ResponseNamesTheStatusAndTheStatusPassesUnchanged)
{
    struct Case
    {
        std::uint32_t status;
        bool exclusive;
        char const* name;
    };
    Case const cases[] = {
        {1, true, "EXOKAY"},  {1, false, "OK"},      {7, true, "OK"},      {2, false, "SLVERR"},
        {6, false, "DECERR"}, {10, false, "DECERR"}, {0, false, "DECERR"}, {5, false, "DECERR"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + (c.exclusive ? " exclusive" : ""));
        recorder.events.clear();
        onward.status = c.status;
        onward.block.attributes = c.exclusive ? pv::TransactionAttributes::kExclusive : 0;
        std::uint8_t data[4] = {};
        pv::Request record;
        record.log2Size = 2;
        record.data = data;
        EXPECT_EQ(logger.read(0, record, onward), pv::Tx_Result(c.status));
        EXPECT_EQ(logger.write(0, record, onward), pv::Tx_Result(c.status));
        ASSERT_EQ(recorder.events.size(), 4u);
        EXPECT_EQ(recorder.events[1].responseName, c.name);
        EXPECT_EQ(recorder.events[3].responseName, c.name);
    }
}

TEST(WendraLogger, SnoopSourcesAreListedOnlyWithTraceSnoops)
{
    for (bool traceSnoops : {false, true}) {
        SCOPED_TRACE(traceSnoops ? "trace_snoops" : "no trace_snoops");
        zg_test::TestSimulationContext context;
        zg::Params const params = loggerParams(traceSnoops, false);
        pv::WendraLogger logger("top:logger", &context, params);
        LoggerTraceRecorder recorder(logger);
        std::vector<std::string> listed;
        zg::ComponentTrace& trace = logger.traceStub()->getComponentTrace();
        for (std::uint32_t i = 0; i < trace.GetNumOfTraceSources(); ++i)
            listed.push_back(trace.GetTraceSourceByIndex(i)->GetName());
        std::sort(listed.begin(), listed.end());
        std::vector<std::string> expected = {"READ_ACCESS", "READ_ACCESS_START", "WRITE_ACCESS", "WRITE_ACCESS_START"};
        if (traceSnoops) {
            expected.push_back("SNOOP_REQUEST");
            expected.push_back("SNOOP_RESPONSE");
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(logger.traceSnoops(), traceSnoops);
        EXPECT_EQ(logger.getPublishedPorts().count("wendra_s"), 1u);
        EXPECT_EQ(logger.getPublishedPorts().count("wendra_m"), 1u);
    }
}

TEST(WendraLogger, OperationFieldsNameTheirOperationSets)
{
    zg_test::TestSimulationContext context;
    zg::Params const params = loggerParams(true, false);
    pv::WendraLogger logger("top:logger", &context, params);
    LoggerTraceRecorder recorder(logger);

    struct Case
    {
        char const* source;
        char const* field;
        std::uint32_t names;
        std::uint32_t value;
        char const* name;  // null: the value has no name in this field
    };
    Case const cases[] = {
        {"READ_ACCESS", "ACE", 24, 12, "PseudoWriteOnce"},
        {"READ_ACCESS", "ACE", 24, 21, "NoOperation"},
        {"WRITE_ACCESS", "ACE", 24, 23, "DebugWrite"},
        {"READ_ACCESS_START", "ACE", 22, 12, nullptr},
        {"WRITE_ACCESS_START", "ACE", 22, 21, nullptr},
        {"READ_ACCESS_START", "ACE", 22, 22, "DebugRead"},
        {"SNOOP_REQUEST", "ACE_OPERATION", 14, 0, nullptr},
        {"SNOOP_REQUEST", "ACE_OPERATION", 14, 13, "WriteUnique"},
        {"SNOOP_REQUEST", "ACE_OPERATION", 14, 15, nullptr},
        {"SNOOP_RESPONSE", "ACE_OPERATION", 14, 20, "SynchronisationBarrier"},
        {"SNOOP_REQUEST", "FOR_ACE_OPERATION", 22, 15, "WriteBack"},
        {"SNOOP_RESPONSE", "FOR_ACE_OPERATION", 22, 12, nullptr},
        {"SNOOP_REQUEST", "DOMAIN", 4, 3, "sys"},
        {"SNOOP_RESPONSE", "DOMAIN", 4, 0, "nsh"},
        {"READ_ACCESS", "RESPONSE", 4, 1, "EXOKAY"},
        {"WRITE_ACCESS", "RESPONSE", 4, 3, "DECERR"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.source) + "." + c.field + " " + std::to_string(c.value));
        RUVO::v1::TraceSource* source = recorder.source(c.source);
        ASSERT_NE(source, nullptr);
        RUVO::v1::EventFieldType* field = source->GetField(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetNumEnumElements(), c.names);
        char const* name = field->LookupEnum(c.value);
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_STREQ(name, c.name);
    }
}

TEST(WendraLogger, TracingFollowsTheConsumersOfTheAccessSources)
{
    zg_test::TestSimulationContext context;
    zg::Params const params = loggerParams(true, false);
    pv::WendraLogger logger("top:logger", &context, params);
    LoggerTraceRecorder recorder(logger);
    EXPECT_FALSE(logger.tracingActive());
    recorder.attach("SNOOP_REQUEST");
    EXPECT_FALSE(logger.tracingActive());
    recorder.attach("WRITE_ACCESS_START");
    EXPECT_TRUE(logger.tracingActive());
    recorder.attach("READ_ACCESS");
    recorder.detach("WRITE_ACCESS_START");
    EXPECT_TRUE(logger.tracingActive());
    recorder.detach("READ_ACCESS");
    EXPECT_FALSE(logger.tracingActive());
}

// The bus-master wrapper may hand its logger no simulation context.
TEST(WendraLogger, WorksWithoutASimulationContext)
{
    zg::Params const params = loggerParams(true, false);
    pv::WendraLogger logger("top:logger", nullptr, params);
    ASSERT_NE(logger.mapper(), nullptr);
    LoggerTraceRecorder recorder(logger);
    recorder.attach("READ_ACCESS");
    EXPECT_TRUE(logger.tracingActive());
    FakeOnward onward;
    std::uint8_t data[2] = {};
    pv::Request record;
    record.log2Size = 1;
    record.data = data;
    EXPECT_EQ(logger.read(0x10, record, onward), pv::Tx_Result(1));
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST(WendraLoggerFactory, MakesLoggersFromItsParameters)
{
    pv::WendraLoggerFactory* factory = pv::WendraLoggerFactory::create();
    ASSERT_EQ(factory->getNumberOfTargetInfos(), 1u);
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    EXPECT_STREQ(entry->targetInfo->targetName, "WendraLogger");
    ASSERT_EQ(entry->parameterCount, 2u);
    EXPECT_STREQ(entry->parameterInfos[0].name, "trace_snoops");
    EXPECT_STREQ(entry->parameterInfos[1].name, "trace_debug");

    zg_test::TestSimulationContext context;
    zg::Params const params = loggerParams(false, true);
    std::unique_ptr<zg::ComponentBase> made(factory->instantiate("top:bus_logger", &context, params));
    factory->dereference();
    auto* logger = dynamic_cast<pv::WendraLogger*>(made.get());
    ASSERT_NE(logger, nullptr);
    EXPECT_TRUE(logger->traceDebug());
    EXPECT_FALSE(logger->traceSnoops());
    EXPECT_EQ(logger->getHierarchicalName(), "top.bus_logger");
}

}  // namespace logger_access_test
