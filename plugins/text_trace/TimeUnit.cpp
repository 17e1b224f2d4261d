/*
 * Maps the length of a scheduler tick to a unit text, with "tic" as the fallback.
 */
#include "plugins/text_trace/TimeUnit.h"

#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include <cmath>

namespace dorvik {

char const* timeUnitOfResolution(double secondsPerTick)
{
    struct Unit
    {
        double seconds;
        char const* text;
    };
    static constexpr Unit units[] = {{1e-15, "fs"}, {1e-12, "ps"}, {1e-9, "ns"},
                                     {1e-6, "us"},  {1e-3, "ms"},  {1.0, "s"}};
    for (Unit const& unit : units) {
        // The tolerance scales with the unit: for "fs" it is 1e-24 seconds, whereas a fixed 1e-9
        // would let every shorter tick match the first entry.
        if (std::fabs(secondsPerTick - unit.seconds) <= unit.seconds * 1e-9)
            return unit.text;
    }
    return "tic";
}

char const* timeUnitSuffix(zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler)
{
    if (scheduler == nullptr)
        return "tic";
    return timeUnitOfResolution(scheduler->getSchedulerTimeUnit());
}

}  // namespace dorvik
