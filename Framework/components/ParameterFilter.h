#ifndef FRAMEWORK_COMPONENTS_PARAMETERFILTER_H
#define FRAMEWORK_COMPONENTS_PARAMETERFILTER_H

#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/parameters/Params.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// What a composition decides about the parameters of one child instance:
/// per parameter name an override record that either hides the parameter
/// (id word 0x40000000 or above) or replaces its type, range, defaults and
/// description. Subclasses fill the map in their constructor only; afterwards
/// every operation is a read and may run on any thread without locking.
class ParameterFilter
{
public:
    using OverrideMap = std::map<std::string, vexal::VOKAParameterInfo_t>;

    /// Id words at or above this mark a parameter the composition hides.
    static constexpr uint32_t kHiddenIdWord = 0x40000000u;
    /// Bits 30 and 31 of an id word, cleared to compare it with a child id.
    static constexpr uint32_t kHiddenBits = 0xC0000000u;

    ParameterFilter() = default;
    ParameterFilter(ParameterFilter const&) = default;
    ParameterFilter& operator=(ParameterFilter const&) = default;
    virtual ~ParameterFilter();

    /// Appends to `out` the records of `infos` as the composition shows them,
    /// in order: unknown names unchanged, overridden ones as the override with
    /// the record's own id and name, hidden ones not at all. A non-empty
    /// `prefix` is joined to each name with ".". Never appends more records
    /// than it is given.
    virtual void filterParameterInfos(vexal::VOKAParameterInfo_t const* infos, uint32_t count,
                                      std::string const& prefix, std::vector<vexal::VOKAParameterInfo_t>& out) const;
    /// Writes the override's default to `entry` (its text for text
    /// parameters, else its value in signed decimal); no-op for unknown names.
    virtual void applyDefault(zg::Params::Entry entry, std::string const& name) const;
    /// Clamps an integer value into the range of every override whose id
    /// matches; empty ranges (maximum below minimum) leave it unchanged.
    virtual void clampValue(vexal::VOKAParameterValue_t& value) const;
    /// For an integer override of `name`: reads the entry as a number (0 when
    /// absent), clamps it and writes it back in signed decimal, creating it.
    virtual void clampParameter(zg::Params::Entry entry, std::string const& name) const;

    std::size_t overrideCount() const { return overrides.size(); }

    /// The override of `name`, inserted as a blank record when absent; used by
    /// the constructors of subclasses.
    static vexal::VOKAParameterInfo_t& findOrAddOverride(OverrideMap& map, std::string const& name);

protected:
    OverrideMap overrides;
};

#endif
