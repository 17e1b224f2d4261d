// The bus logger in a bus: master → logger (its inner mapper) → memory, with
// a probe port beside the master on the logger's input that counts bus-map
// changes and answers snoops.

#include "Framework/pv/core/SnoopRequest.h"
#include "Framework/pv/mapper/WendraLogger.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/parameters/Params.h"

#include "../masters/FakeMemory.h"
#include "LoggerTraceRecorder.h"
#include "tests/support/TestSimulationContext.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace logger_routing_test {

using logger_test::Event;
using logger_test::LoggerTraceRecorder;

/// An upstream port beside the master: counts the bus-map changes that reach
/// the logger's input from below and plays the snooped cache.
struct Probe
{
    Probe()
    {
        port.busMapChanged.bind(this, [](void* self, unsigned long long address, unsigned long long size) {
            static_cast<Probe*>(self)->changes.push_back({address, size});
        });
        port.aceSnoopRequest.bind(
            this, [](void* self, ACE::SnoopRequest* request) { static_cast<Probe*>(self)->answer(*request, false); });
        port.debugACESnoopRequest.bind(
            this, [](void* self, ACE::SnoopRequest* request) { static_cast<Probe*>(self)->answer(*request, true); });
    }

    void answer(ACE::SnoopRequest& request, bool debug)
    {
        snoops.push_back(debug ? "debug" : "snoop");
        request.response = response;
        if (request.data != nullptr)
            std::iota(request.data, request.data + lineBytes, std::uint8_t{0x40});
    }

    pv::Bus port;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> changes;
    std::vector<std::string> snoops;
    std::uint32_t response = 0;
    std::size_t lineBytes = 0;
};

zg::Params loggerParams(bool traceSnoops, bool traceDebug)
{
    zg::Params params;
    params["trace_snoops"] = traceSnoops ? "true" : "false";
    params["trace_debug"] = traceDebug ? "true" : "false";
    return params;
}

struct LoggedBus
{
    explicit LoggedBus(bool traceSnoops = false, bool traceDebug = false)
        : params(loggerParams(traceSnoops, traceDebug)),
          logger(std::make_unique<pv::WendraLogger>("top:logger", &context, params)), recorder(*logger),
          memory(0x10000), master(std::make_unique<pv::BusMasterImpl>("top:cpu", nullptr))
    {
        zg::Port::connectToWithResult(&logger->wendra_m, &memory.port);
        zg::Port::connectToWithResult(&master->wendra_m, &logger->wendra_s);
        zg::Port::connectToWithResult(&probe.port, &logger->wendra_s);
        zg::Port::connectToWithResult(&control, &master->control);
        generator = control.createTransactionGenerator();
    }
    ~LoggedBus() { master.reset(); }

    bool read(std::uint64_t address, bool debug = false)
    {
        std::uint32_t value = 0;
        return generator->read(address, 2, &value, debug, nullptr);
    }

    std::size_t count(char const* source) const
    {
        return static_cast<std::size_t>(std::count_if(recorder.events.begin(), recorder.events.end(),
                                                      [&](Event const& e) { return e.source == source; }));
    }

    zg_test::TestSimulationContext context;
    zg::Params params;
    std::unique_ptr<pv::WendraLogger> logger;
    LoggerTraceRecorder recorder;
    pv_test::FakeMemory memory;
    Probe probe;
    std::unique_ptr<pv::BusMasterImpl> master;
    pv::TransactionMasterControl control;
    pv::TransactionGenerator* generator = nullptr;
};

TEST(WendraLoggerRouting, IdleLoggerIsOnNoRouteAndEachConsumerChangeIsOneBusMapChange)
{
    LoggedBus bus;
    ASSERT_NE(bus.logger->mapper(), nullptr);
    EXPECT_TRUE(bus.read(0x2000));
    EXPECT_TRUE(bus.read(0x2004));
    EXPECT_TRUE(bus.recorder.events.empty());
    EXPECT_EQ(bus.logger->privateState().liveCount(), 0u);
    EXPECT_TRUE(bus.probe.changes.empty());

    bus.recorder.attach("READ_ACCESS");
    ASSERT_EQ(bus.probe.changes.size(), 1u);
    EXPECT_EQ(bus.probe.changes[0].first, 0u);
    EXPECT_EQ(bus.probe.changes[0].second, ~std::uint64_t{0});
    // The route cached before the change is dropped: the next reads on the
    // same page pass the logger.
    EXPECT_TRUE(bus.read(0x2008));
    EXPECT_TRUE(bus.read(0x200C));
    EXPECT_EQ(bus.count("READ_ACCESS"), 2u);
    EXPECT_EQ(bus.recorder.events.back().paddr, 0x200Cu);
    EXPECT_GT(bus.logger->privateState().liveCount(), 0u);

    // A second consumer changes nothing on the bus.
    bus.recorder.attach("WRITE_ACCESS");
    EXPECT_EQ(bus.probe.changes.size(), 1u);
    bus.recorder.detach("WRITE_ACCESS");
    EXPECT_EQ(bus.probe.changes.size(), 1u);

    bus.recorder.detach("READ_ACCESS");
    EXPECT_EQ(bus.probe.changes.size(), 2u);
    bus.recorder.events.clear();
    bus.recorder.attach("SNOOP_REQUEST");
    EXPECT_TRUE(bus.read(0x2010));
    EXPECT_TRUE(bus.recorder.events.empty());
    EXPECT_EQ(bus.probe.changes.size(), 2u);
}

TEST(WendraLoggerRouting, DebugReadsAreReportedOnlyWithTraceDebug)
{
    for (bool traceDebug : {false, true}) {
        SCOPED_TRACE(traceDebug ? "trace_debug" : "no trace_debug");
        LoggedBus bus(false, traceDebug);
        bus.memory.bytes[0x3000] = 0x99;
        bus.recorder.attach("READ_ACCESS_START");
        bus.recorder.attach("READ_ACCESS");
        EXPECT_TRUE(bus.read(0x3000, true));
        EXPECT_EQ(bus.recorder.events.size(), traceDebug ? 2u : 0u);
        if (traceDebug) {
            EXPECT_NE(bus.recorder.events[1].attr & pv::TransactionAttributes::kDebug, 0u);
            EXPECT_EQ(bus.recorder.events[1].data, std::vector<std::uint8_t>({0x99, 0, 0, 0}));
        }
        // A plain read afterwards is reported either way.
        bus.recorder.events.clear();
        EXPECT_TRUE(bus.read(0x3000, false));
        EXPECT_EQ(bus.recorder.events.size(), 2u);
    }
}

// Legacy accesses on the logger's input go through the inner mapper's legacy
// adapter: they reach the memory, and are reported like any other access.
TEST(WendraLoggerRouting, LegacyAccessesReachTheSlaveThroughTheMapper)
{
    LoggedBus bus;
    bus.recorder.attach("WRITE_ACCESS");
    std::uint8_t const written[4] = {1, 2, 3, 4};
    pv::WriteTransaction write;
    write.address = 0x4000;
    write.widthLog2 = 2;
    write.data = written;
    EXPECT_EQ(bus.probe.port.write(write), pv::Tx_Result(1));
    EXPECT_EQ(std::vector<std::uint8_t>(bus.memory.bytes.begin() + 0x4000, bus.memory.bytes.begin() + 0x4004),
              std::vector<std::uint8_t>(written, written + 4));
    ASSERT_EQ(bus.recorder.events.size(), 1u);
    EXPECT_EQ(bus.recorder.events[0].paddr, 0x4000u);
    EXPECT_EQ(bus.recorder.events[0].data, std::vector<std::uint8_t>(written, written + 4));

    std::uint8_t read[4] = {};
    pv::ReadTransaction debugRead;
    debugRead.address = 0x4000;
    debugRead.widthLog2 = 2;
    debugRead.data = read;
    EXPECT_EQ(bus.probe.port.debugRead(debugRead), pv::Tx_Result(1));
    EXPECT_EQ(std::vector<std::uint8_t>(read, read + 4), std::vector<std::uint8_t>(written, written + 4));
    EXPECT_TRUE(bus.memory.lastAttributes.isDebug());
}

TEST(WendraLoggerRouting, SnoopsAreReportedOnTheWayUpAndBack)
{
    constexpr std::uint64_t kNS = std::uint64_t{1} << 63;
    struct Case
    {
        char const* label;
        std::uint64_t start;
        std::uint64_t end;
        std::uint32_t response;
        bool withData;
        std::uint64_t paddr;
        std::uint32_t size;
        bool ns;
        std::size_t dataBytes;  // bytes reported; 1 stands for the single zero byte
        bool zeroByte;
    };
    Case const cases[] = {
        {"non-secure line with data", kNS | 0x1000, kNS | 0x103F, 0x1D, true, 0x1000, 64, true, 64, false},
        {"secure line without data transfer", 0x2000, 0x203F, 0x08, true, 0x2000, 64, false, 1, true},
        {"data transfer without a buffer", 0x2000, 0x203F, 0x01, false, 0x2000, 64, false, 1, true},
        {"bit 62 is no address bit", (std::uint64_t{1} << 62) | 0x3000, (std::uint64_t{1} << 62) | 0x307F, 0x03, true,
         0x3000, 128, false, 128, false},
        {"span beyond a cache line is cut to 128 bytes", 0x0, 0xFFFFFFFFFF, 0x01, true, 0, 0, false, 128, false},
        {"end below start", 0x5000, 0x4000, 0x01, true, 0x5000, 0, false, 0, false},
    };
    LoggedBus bus(true, false);
    bus.recorder.attach("SNOOP_REQUEST");
    bus.recorder.attach("SNOOP_RESPONSE");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        bus.recorder.events.clear();
        bus.probe.snoops.clear();
        // The cache writes a line of at most 128 bytes; the logger may read
        // no further.
        auto line = std::make_unique<std::uint8_t[]>(128);
        bus.probe.response = c.response;
        bus.probe.lineBytes = c.withData ? 128 : 0;
        ACE::SnoopRequest snoop;
        snoop.operation = 3;
        snoop.causingOperation = 13;
        snoop.domain = 2;
        snoop.startAddress = c.start;
        snoop.endAddress = c.end;
        snoop.data = c.withData ? line.get() : nullptr;
        bus.memory.port.aceSnoopRequest(&snoop);
        EXPECT_EQ(bus.probe.snoops, std::vector<std::string>({"snoop"}));
        ASSERT_EQ(bus.recorder.events.size(), 2u);
        Event const& request = bus.recorder.events[0];
        Event const& response = bus.recorder.events[1];
        EXPECT_EQ(request.source, "SNOOP_REQUEST");
        EXPECT_EQ(response.source, "SNOOP_RESPONSE");
        for (Event const* e : {&request, &response}) {
            EXPECT_EQ(e->paddr, c.paddr);
            EXPECT_EQ(e->size, c.size);
            EXPECT_EQ(e->ns, c.ns);
            EXPECT_EQ(e->domain, 2);
            EXPECT_EQ(e->ace, 3);
            EXPECT_EQ(e->forAce, 13);
        }
        for (int bit = 0; bit < 5; ++bit)
            EXPECT_EQ(response.crresp[bit], ((c.response >> bit) & 1u) != 0) << "bit " << bit;
        if (c.zeroByte) {
            EXPECT_EQ(response.data, std::vector<std::uint8_t>({0}));
        } else {
            std::vector<std::uint8_t> expected(c.dataBytes);
            std::iota(expected.begin(), expected.end(), std::uint8_t{0x40});
            EXPECT_EQ(response.data, expected);
        }
    }
}

TEST(WendraLoggerRouting, DebugSnoopsPassUnreportedWithoutTraceDebug)
{
    for (bool traceDebug : {false, true}) {
        SCOPED_TRACE(traceDebug ? "trace_debug" : "no trace_debug");
        LoggedBus bus(true, traceDebug);
        bus.recorder.attach("SNOOP_REQUEST");
        bus.recorder.attach("SNOOP_RESPONSE");
        bus.probe.response = 0x02;
        ACE::SnoopRequest snoop;
        snoop.startAddress = 0x1000;
        snoop.endAddress = 0x103F;
        bus.memory.port.debugACESnoopRequest(&snoop);
        EXPECT_EQ(bus.probe.snoops, std::vector<std::string>({"debug"}));
        EXPECT_EQ(snoop.response, 0x02u);
        ASSERT_EQ(bus.recorder.events.size(), traceDebug ? 2u : 0u);
        if (traceDebug) {
            EXPECT_TRUE(bus.recorder.events[1].crresp[1]);
        }
    }
}

TEST(WendraLoggerRouting, WithoutTraceSnoopsSnoopsPassTheMapperAlone)
{
    LoggedBus bus(false, true);
    EXPECT_EQ(bus.recorder.source("SNOOP_REQUEST"), nullptr);
    EXPECT_EQ(bus.recorder.source("SNOOP_RESPONSE"), nullptr);
    bus.recorder.attach("READ_ACCESS");
    bus.probe.response = 0x08;
    ACE::SnoopRequest snoop;
    snoop.startAddress = 0x1000;
    snoop.endAddress = 0x103F;
    bus.memory.port.aceSnoopRequest(&snoop);
    EXPECT_EQ(bus.probe.snoops, std::vector<std::string>({"snoop"}));
    EXPECT_EQ(snoop.response, 0x08u);
    EXPECT_TRUE(bus.recorder.events.empty());
}

}  // namespace logger_routing_test
