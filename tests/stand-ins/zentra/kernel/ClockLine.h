#ifndef TESTS_STAND_INS_ZENTRA_KERNEL_CLOCKLINE_H
#define TESTS_STAND_INS_ZENTRA_KERNEL_CLOCKLINE_H

#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include "tests/support/SettableClock.h"

#include <cmath>
#include <cstdint>

namespace zentra_test {

constexpr std::uint64_t kClockHertz = 100000000;

// A 100 MHz clock on a core's clock input whose tick count follows simulated
// time, as the platform's clocks do. `source` is the clock a clock timer
// follows once the port hands it over (setClock).
struct ClockLine
{
    explicit ClockLine(zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler)
        : scheduler(scheduler), source(static_cast<double>(kClockHertz))
    {
        port.rateInHz.bind(this, [](void*) { return static_cast<double>(kClockHertz); });
        port.currentTicks.bind(this, [](void* self) -> unsigned long long {
            auto* const line = static_cast<ClockLine*>(self);
            double const unitsPerSecond = std::round(1.0 / line->scheduler->getSchedulerTimeUnit());
            std::uint64_t const units = line->scheduler->getCurrentSimulationTime(0);
            return units / static_cast<std::uint64_t>(unitsPerSecond / kClockHertz);
        });
    }
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler;
    zg_test::TestClock source;
    Meridan_NMS::ClockSignal_63 port;
};

}  // namespace zentra_test

#endif
