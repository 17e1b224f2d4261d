#ifndef TESTS_SUPPORT_KERNEL_QUANTUMTOPROWS_H
#define TESTS_SUPPORT_KERNEL_QUANTUMTOPROWS_H

// What a test top on the placeholder platform shares: the placeholder's
// clocks and 1 us quantum timer as child rows, under the names the
// placeholder wires them by (a test top lists them first, and its floor is
// these rows alone), and the placeholder's one parameter.

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "platform/placeholder/Meridan.h"

#include <cstddef>

namespace kernel_test {

/// The processors' clock: 100 MHz from the master clock.
inline constexpr Meridan_NMS::ForcedParameter kProcessorClockForced[] = {{"mul", "100000000"}, {nullptr, nullptr}};

inline constexpr Meridan_NMS::CompositionChildRow kMasterClockRow = {
    "masterClock", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::MasterClock>>, nullptr, nullptr,
    nullptr};
inline constexpr Meridan_NMS::CompositionChildRow kProcessorClockRow = {
    "clock", &Meridan_NMS::makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kProcessorClockForced};
inline constexpr Meridan_NMS::CompositionChildRow kQuantumTimerRow = {
    "quantumTimer", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer64>>, nullptr, nullptr,
    nullptr};
/// How many rows a test top lists first: the three above, in that order.
inline constexpr std::size_t kQuantumTopRows = 3;

inline Meridan_NMS::GeneratedParameterRow const kQuantumTopParameters[] = {
    {0x10000000, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &Meridan_NMS::generatedParameterField<&Meridan_NMS::Component__Meridan::diagnostics>},
};

/// A test top's type over the first `count` of `children`.
constexpr Meridan_NMS::GeneratedTypeDescription quantumTopType(Meridan_NMS::CompositionChildRow const* children,
                                                               std::size_t count)
{
    return {Meridan_NMS::ComponentType::Meridan,
            "1.0",
            "",
            "",
            nullptr,
            kQuantumTopParameters,
            1,
            children,
            count,
            nullptr};
}

}  // namespace kernel_test

#endif
