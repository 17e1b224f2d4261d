// The mapper on a real path (bus master, mapper, memory slave): decided
// routes are kept by the master's channels and dropped exactly when the
// controller's or the mapper's decision group, a reset or a bus-map change
// says so; a controller may move the page, complete a transaction itself or
// route it through an intermediary that sees every access.

#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"

#include "MapperTestSupport.h"
#include "tests/support/TestSimulationContext.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace mapper_test {
namespace {

/// master -> mapper (64 outputs) -> memory slaves on outputs 0 and 1, each
/// 16 KiB, the second filled with a different pattern.
class MapperPath : public ::testing::Test
{
protected:
    explicit MapperPath(zg::Params const& params = zg::Params())
        : master("top:cpu", nullptr), mapper(std::make_unique<pv::WendraMapper<1, 64>>("top:mapper", nullptr, params))
    {
        for (std::uint32_t i = 0; i < 2; ++i) {
            slaves[i].reset(pv::createBusSlave("top:ram" + std::to_string(i), nullptr, 0x4000, 3));
            slaves[i]->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
            zg::Port::connectToWithResult(&mapper->getOutput(i), &slaves[i]->wendra_s);
        }
        zg::Port::connectToWithResult(&master.wendra_m, mapper->getPort("wendra_s"));
        zg::Port::connectToWithResult(mapper->getPort("control"), &controller.port);
        generator = master.control.createTransactionGenerator();
    }
    ~MapperPath() override { delete generator; }

    std::uint32_t read(std::uint64_t address)
    {
        std::uint32_t value = 0xDEADBEEF;
        lastOK = generator->read(address, 2, &value, false, nullptr);
        return value;
    }
    bool write(std::uint64_t address, std::uint32_t value)
    {
        return generator->write(address, 2, &value, false, nullptr);
    }

    RegistryGuard guard;
    pv::BusMasterImpl master;
    std::unique_ptr<pv::WendraMapper<1, 64>> mapper;
    std::unique_ptr<pv::BusSlave> slaves[2];
    TestController controller;
    pv::TransactionGenerator* generator = nullptr;
    bool lastOK = false;
};

// The first read of a page asks the controller; later ones on the master's
// channel do not, until something drops the route.
TEST_F(MapperPath, ADecidedRouteIsKeptUntilSomethingDropsIt)
{
    pv::RemapDecisionGroup group;
    controller.answerWith([&group](pv::RemapRequest& request) {
        request.addDecisionGroup(group);
        return 1u;
    });
    // The first reset comes before the traffic (else it is a fatal error);
    // from then on the mapper files its own group too.
    controller.port.reset();
    ASSERT_TRUE(write(0x1010, 0x11223344));
    struct Case
    {
        char const* label;
        std::function<void()> between;
        int remaps;
    };
    Case const cases[] = {
        {"nothing", [] {}, 0},
        {"the controller's group invalidated", [&group] { group.invalidate(); }, 1},
        {"the mapper reset (pulse)", [this] { controller.port.reset(); }, 1},
        // Forwarded transactions may have moved pages: the change goes
        // upstream as a change of everything.
        {"a bus-map change of another page", [this] { mapper->getOutput(5).busMapChanged(0x3000, 0x1000); }, 1},
    };
    EXPECT_EQ(0x11223344u, read(0x1010));
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        int const before = controller.remaps;
        c.between();
        EXPECT_EQ(0x11223344u, read(0x1010));
        EXPECT_TRUE(lastOK);
        EXPECT_EQ(c.remaps, controller.remaps - before);
    }
}

/// The same path with "handling_of_upstream_busmapchanged" set to
/// "use_remapdecisiongroup".
class MapperPathWithDecisionGroup : public MapperPath
{
protected:
    MapperPathWithDecisionGroup() : MapperPath(params()) {}
    static zg::Params params()
    {
        zg::Params params;
        params["handling_of_upstream_busmapchanged"] = "use_remapdecisiongroup";
        return params;
    }
};

// The mapper files every decision in its own group, reset or not; a bus-map
// change below it drops them through the group and is not passed upstream.
TEST_F(MapperPathWithDecisionGroup, ABusMapChangeDropsTheRoutesThroughTheMappersGroup)
{
    controller.answerWith(0);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> upstream;
    master.wendra_m.busMapChanged.bind(&upstream, [](void* self, unsigned long long address, unsigned long long size) {
        static_cast<std::vector<std::pair<std::uint64_t, std::uint64_t>>*>(self)->emplace_back(address, size);
    });
    // One decision per direction.
    ASSERT_TRUE(write(0x2010, 0x55667788));
    EXPECT_EQ(0x55667788u, read(0x2010));
    EXPECT_EQ(0x55667788u, read(0x2010));
    EXPECT_EQ(2, controller.remaps);
    mapper->getOutput(0).busMapChanged(0x2000, 0x1000);
    EXPECT_EQ(0x55667788u, read(0x2010));
    EXPECT_EQ(3, controller.remaps);
    EXPECT_TRUE(upstream.empty());
}

// A controller that moves the page by 0x3000: the slave sees the moved
// address.
TEST_F(MapperPath, AMovedPageMovesTheAddressAndWidensTheNextMapChange)
{
    controller.answerWith([](pv::RemapRequest& request) {
        request.pageBase += 0x3000;
        return 0u;
    });
    std::uint32_t const marker = 0xA5A5F00D;
    ASSERT_TRUE(write(0x0040, marker));
    unsigned long long limit = 0;
    unsigned char const* storage = slaves[0]->getReadStorage(0x3040, &limit);
    ASSERT_NE(nullptr, storage);
    std::uint32_t stored = 0;
    std::memcpy(&stored, storage, sizeof stored);
    EXPECT_EQ(marker, stored);
    EXPECT_EQ(marker, read(0x0040));
    EXPECT_TRUE(mapper->forwardedSinceBusMapChange());
}

// A controller that completes the transaction itself: nothing reaches a
// slave, the status is the controller's and no route is kept.
TEST_F(MapperPath, ACompletedTransactionEndsWithTheControllersStatusAndIsNotCached)
{
    controller.answerWith([](pv::RemapRequest& request) {
        request.complete(pv::TxStatusOK);
        return 1u;
    });
    std::uint32_t const before = read(0x2000);
    EXPECT_TRUE(lastOK);
    EXPECT_EQ(0xDEADBEEFu, before);
    read(0x2000);
    EXPECT_EQ(2, controller.remaps);
}

// Through an intermediary every access passes the intermediary, but the
// controller decides once per channel; a mapper reset drops the route.
TEST_F(MapperPath, AnIntermediarySeesEveryAccessOfItsRoute)
{
    CountingIntermediary intermediary;
    controller.answerWith([&intermediary](pv::RemapRequest& request) {
        request.intermediary = &intermediary;
        return 1u;
    });
    controller.port.reset();
    ASSERT_TRUE(write(0x0100, 0x01020304));
    EXPECT_EQ(0x01020304u, read(0x0100));
    EXPECT_EQ(0x01020304u, read(0x0100));
    EXPECT_EQ(1, intermediary.writes);
    EXPECT_EQ(2, intermediary.reads);
    int const decided = controller.remaps;
    EXPECT_EQ(2, decided);

    controller.port.reset();
    EXPECT_EQ(0x01020304u, read(0x0100));
    EXPECT_EQ(3, intermediary.reads);
    EXPECT_EQ(decided + 1, controller.remaps);
}

/// A slave that ends requests on its own endpoint and runs `during` inside
/// each access it serves.
class ActingSlave : public pv::Channel<pv::AccessRead>::Handler
{
public:
    ActingSlave()
    {
        port.doReadAccess.bind(this, [](void* self, pv::DownstreamRequest<pv::AccessRead>* request) {
            std::uint64_t const page = request->address & ~std::uint64_t{0xFFF};
            request->channel->narrowValidRange({page, page | 0xFFF}, page);
            return request->completeAtEndpoint(*static_cast<ActingSlave*>(self));
        });
    }
    pv::Tx_Result handle(pv::DownstreamRequest<pv::AccessRead>&) override
    {
        ++accesses;
        if (during)
            during();
        return pv::Tx_Result(pv::TxStatusOK);
    }

    pv::Bus port;
    std::function<void()> during;
    int accesses = 0;
};

// A reset of the mapper while an access of an established intermediary
// route is on its way below the mapper: the route's handler reports the
// dispatch that saw it and the mapper fires its deadlock source with the
// flags as reported. A direct route reports to its bus master only.
TEST(WendraMapperDeadlock, AResetUnderAnIntermediaryRouteIsAPotentialDeadlock)
{
    struct Case
    {
        char const* label;
        bool intermediary;
        std::vector<std::array<std::uint8_t, 3>> events;
    };
    Case const cases[] = {
        {"intermediary route", true, {{1, 0, 0}}},
        {"direct route", false, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        RegistryGuard guard;
        zg_test::TestSimulationContext context;
        pv::BusMasterImpl master("top:cpu", nullptr);
        pv::WendraMapper<1, 64> mapper("top:mapper", &context, zg::Params());
        TestController controller;
        ActingSlave slave;
        CountingIntermediary intermediary;
        zg::Port::connectToWithResult(&master.wendra_m, mapper.getPort("wendra_s"));
        zg::Port::connectToWithResult(mapper.getPort("control"), &controller.port);
        zg::Port::connectToWithResult(&mapper.getOutput(1), &slave.port);
        controller.answerWith([&intermediary, &c](pv::RemapRequest& request) {
            if (c.intermediary)
                request.intermediary = &intermediary;
            return 1u;
        });
        std::unique_ptr<pv::TransactionGenerator> generator(master.control.createTransactionGenerator());
        controller.port.reset();

        std::uint32_t data = 0;
        generator->read(0x2000, 2, &data, false, nullptr);
        ASSERT_EQ(1, controller.remaps);
        auto& source = mapper.getBusDeadlockTrace();
        DeadlockEvents log;
        ASSERT_EQ(vexal::VOKA_STATUS_OK,
                  source.CreateEventClass(0x7)->RegisterCallback(&DeadlockEvents::callback, &log));
        slave.during = [&controller] { controller.port.reset(); };
        generator->read(0x2004, 2, &data, false, nullptr);
        source.UnregisterAll();
        EXPECT_EQ(2, slave.accesses);
        EXPECT_EQ(c.events, log.events);
    }
}

}  // namespace
}  // namespace mapper_test
