#ifndef FRAMEWORK_PV_MEMORY_BUSSLAVEUNALIGNED_H
#define FRAMEWORK_PV_MEMORY_BUSSLAVEUNALIGNED_H

#include <cstdint>
#include <iosfwd>
#include <string>

namespace pv {

/// The placement percentages a bus slave reports from
/// TOVARO_BUS_SLAVE_UNALIGNED. They only produce messages: storage placement
/// does not depend on them.
struct UnalignedSetting
{
    bool parsed = true;
    std::uint32_t hostPage = 100;
    std::uint32_t oneKiB = 0;
    /// What is left of 100 after the two; 0 when they add up to more.
    std::uint32_t unaligned = 0;
    bool overHundred = false;
};

/// Reads the comma-separated key=value list ("percent_aligned_host_page",
/// "percent_aligned_1KiB"; a later key overrides an earlier one). parsed is
/// false for any other piece or a value that is not a whole number.
UnalignedSetting parseUnalignedSetting(std::string const& value);

/// Reads the variable (under the environment lock). Unset: nothing happens.
/// Set: reports the percentages on out (and the over-100 warning on err);
/// unparsable: writes the message on err and aborts the process.
void applyUnalignedSetting(std::ostream& out, std::ostream& err);

}  // namespace pv

#endif
