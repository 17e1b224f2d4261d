// A program of its own: it counts heap allocations (see AllocationCount.h).
// Shared-interrupt edges and accepted register accesses allocate nothing.

#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/Signal.h"
#include "models/interrupt_router/Interrupt_Router.h"
#include "models/interrupt_router/Interrupt_Router_Factory.h"

#include "tests/support/AllocationCount.h"
#include "tests/support/SignalProbe.h"
#include "tests/support/TestBusMaster.h"
#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

namespace test_interrupt_router_allocations_detail {

// Counts heap allocations over three repeated workloads on a router that has already been used:
// edges on a shared interrupt, writes to one register and reads of the same register. The input is
// wired through to two probed outputs, and a bus master drives the register port. One pass of
// edges and accesses runs before any counting, so only the steady state is measured. The probes'
// drive totals then show that the edges really reached the outputs.
TEST(InterruptRouterAllocations, EdgesAndAccessesAllocateNothing)
{
    zg_test::TestSimulationContext context;
    auto* const factory = Interrupt_Router_Factory::create();
    std::unique_ptr<zg::Component> router(static_cast<zg::Component*>(factory->instantiate(
        "top:rtr", &context, zg::Params{{"num_shd_int", "4"}, {"ici_dst", "3"}, {"ici_en", "3"}})));
    // The factory reference is given up once the instance exists; from here the unique_ptr alone
    // owns the router.
    factory->dereference();
    zg_test::SignalProbe outputs[2];
    zg::Port::connectToWithResult(router->getPort("out_interrupts0[0]"), &outputs[0].port);
    zg::Port::connectToWithResult(router->getPort("out_interrupts1[0]"), &outputs[1].port);
    zg::Signal reset;
    zg::Signal input;
    zg::Port::connectToWithResult(&reset, router->getPort("reset_signal"));
    zg::Port::connectToWithResult(&input, router->getPort("shared_interrupt[0]"));
    reset.setValue(zg::Signal::Set);
    zg_test::TestBusMaster bus;
    bus.connect(router->getPort("wendra_s"));
    // The first edge and accesses build the connectors' and the master's
    // cached paths.
    input.setValue(zg::Signal::Set);
    input.setValue(zg::Signal::Clear);
    bus.write(0x10C, 0);
    bus.write(0x104, 3);
    bus.read32(0x104);
    bus.read32(0xFB0);

    {
        AllocationCount count;
        for (int round = 0; round < 20; ++round) {
            // Each round ends at Clear, so the next Set is a change of level again and 20 rounds
            // give 40 edges.
            input.setValue(zg::Signal::Set);
            input.setValue(zg::Signal::Clear);
        }
        EXPECT_EQ(0u, count.stop());
    }
    {
        AllocationCount count;
        for (int round = 0; round < 20; ++round)
            bus.write(0x104, 3);
        EXPECT_EQ(0u, count.stop());
    }
    {
        AllocationCount count;
        for (int round = 0; round < 20; ++round)
            bus.read32(0x104);
        EXPECT_EQ(0u, count.stop());
    }
    // The warm-up pair gives 2 drives and the 20 counted rounds give 40, so 42 on each output.
    // Connecting, reset and the register accesses must add none.
    EXPECT_EQ(42, outputs[0].drives);
    EXPECT_EQ(42, outputs[1].drives);
}

}  // namespace test_interrupt_router_allocations_detail
