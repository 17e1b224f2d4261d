/*
 * Overrides the published entries of a clock divider's two ratio parameters and supplies the table
 * that forces both to 1.
 */
#include "Framework/scheduler/components/ClockDividerRateFilter.h"

#include <cstdint>
#include <limits>

namespace Meridan_NMS {

ClockDividerRateFilter::ClockDividerRateFilter()
{
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The assignment replaces the whole entry found or added under this name, so repeating it
    // leaves one entry.
    findOrAddOverride(overrides, "div") = vexal::VOKAParameterInfo_t(
        0x90000011u, "div", vexal::VOKA_PARAM_INT,
        "Clock Rate Divider. This parameter is not exposed via VOKA and can only be set in Quenta", 0, kMin, kMax, 1,
        "1");
    findOrAddOverride(overrides, "mul") = vexal::VOKAParameterInfo_t(
        0x90000010u, "mul", vexal::VOKA_PARAM_INT,
        "Clock Rate Multiplier. This parameter is not exposed via VOKA and can only be set in Quenta", 0, kMin, kMax, 1,
        "1");
}

ClockDividerRateFilter::~ClockDividerRateFilter() = default;

// The header declares this array without a size, so the null row marks its end.
ForcedParameter const kClockDividerUnitRate[] = {{"mul", "1"}, {"div", "1"}, {nullptr, nullptr}};

}  // namespace Meridan_NMS
