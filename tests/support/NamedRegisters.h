#ifndef TESTS_SUPPORT_NAMEDREGISTERS_H
#define TESTS_SUPPORT_NAMEDREGISTERS_H

// Registers of a debug view found by group and name, as a debugger finds
// them: through the view's group list and register maps.

#include "Framework/zg/interfaces/VOKA.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zg_test {

/// The register map of group `group` of `view`; none when the view has no
/// such group.
inline std::optional<std::vector<vexal::VOKARegInfo_t>> groupMap(vexal::VOKA& view, char const* group)
{
    std::vector<vexal::VOKARegGroup_t> groups(64);
    std::uint32_t groupCount = 0;
    if (view.VOKARegGetGroups(0, static_cast<std::uint32_t>(groups.size()), &groupCount, groups.data()) !=
        vexal::VOKA_STATUS_OK)
        return std::nullopt;
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        if (std::strcmp(groups[g].name, group) != 0)
            continue;
        std::vector<vexal::VOKARegInfo_t> infos(groups[g].numRegsInGroup);
        std::uint32_t count = 0;
        if (view.VOKARegGetMap(groups[g].groupID, 0, static_cast<std::uint32_t>(infos.size()), &count, infos.data()) !=
            vexal::VOKA_STATUS_OK)
            return std::nullopt;
        infos.resize(count);
        return infos;
    }
    return std::nullopt;
}

/// The number of the register `name` in group `group` of `view`; none when
/// the view has no such register.
inline std::optional<std::uint32_t> findRegister(vexal::VOKA& view, char const* group, char const* name)
{
    std::optional<std::vector<vexal::VOKARegInfo_t>> const infos = groupMap(view, group);
    if (!infos)
        return std::nullopt;
    for (vexal::VOKARegInfo_t const& info : *infos)
        if (std::strcmp(info.name, name) == 0)
            return info.regNumber;
    return std::nullopt;
}

/// The value of a register read (its first 64 bits).
inline std::uint64_t registerValue(vexal::VOKAReg_t const& reg)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < 8; ++i)
        value |= static_cast<std::uint64_t>(reg.bytes[i]) << (8 * i);
    return value;
}

/// Every register of group `group` of `view` by name (up to 64 bits each),
/// read in one call without side effects: a whole group costs one map, not
/// one per register. Empty when the group is missing or the read fails.
inline std::map<std::string, std::uint64_t> readGroup(vexal::VOKA& view, char const* group)
{
    std::map<std::string, std::uint64_t> values;
    std::optional<std::vector<vexal::VOKARegInfo_t>> const infos = groupMap(view, group);
    if (!infos || infos->empty())
        return values;
    std::vector<vexal::VOKAReg_t> regs(infos->size());
    for (std::size_t r = 0; r < regs.size(); ++r)
        regs[r].regNumber = (*infos)[r].regNumber;
    std::uint32_t done = 0;
    if (view.VOKARegRead(static_cast<std::uint32_t>(regs.size()), regs.data(), &done, false) != vexal::VOKA_STATUS_OK ||
        done != regs.size())
        return values;
    for (std::size_t r = 0; r < regs.size(); ++r)
        values[(*infos)[r].name] = registerValue(regs[r]);
    return values;
}

/// The value of that register (up to 64 bits); none when it is missing or
/// the read fails.
inline std::optional<std::uint64_t> readRegister(vexal::VOKA& view, char const* group, char const* name)
{
    std::optional<std::uint32_t> const number = findRegister(view, group, name);
    if (!number)
        return std::nullopt;
    vexal::VOKAReg_t reg{};
    reg.regNumber = *number;
    std::uint32_t done = 0;
    if (view.VOKARegRead(1, &reg, &done, false) != vexal::VOKA_STATUS_OK || done != 1)
        return std::nullopt;
    return registerValue(reg);
}

/// Writes that register (up to 64 bits, side effects on, as a debugger's
/// write); false when it is missing or the write fails.
inline bool writeRegister(vexal::VOKA& view, char const* group, char const* name, std::uint64_t value)
{
    std::optional<std::uint32_t> const number = findRegister(view, group, name);
    if (!number)
        return false;
    vexal::VOKAReg_t reg{};
    reg.regNumber = *number;
    for (unsigned i = 0; i < 8; ++i)
        reg.bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    std::uint32_t done = 0;
    return view.VOKARegWrite(1, &reg, &done, true) == vexal::VOKA_STATUS_OK && done == 1;
}

}  // namespace zg_test

#endif
