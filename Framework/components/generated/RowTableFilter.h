#ifndef FRAMEWORK_COMPONENTS_GENERATED_ROWTABLEFILTER_H
#define FRAMEWORK_COMPONENTS_GENERATED_ROWTABLEFILTER_H

#include "Framework/components/ParameterFilter.h"

#include <cstddef>
#include <cstdint>

namespace Meridan_NMS {

/// One child parameter that a composition withholds or republishes: the
/// record it shows instead of the child's (bits 30 and 31 of the id hide it;
/// ParameterFilter).
struct FilterOverrideRow
{
    std::uint32_t id;
    char const* name;
    vexal::VOKAParamType_t type;
    char const* description;
    std::int64_t minimum;
    std::int64_t maximum;
    std::int64_t defaultValue;
    char const* defaultText;
    std::uint32_t runTime = 0;
};

/// The filter of one composition for one child, made from static tables of
/// rows (one table, or a shared one and the rows one child adds). Each named
/// filter class of a composition is an alias of it, or derives from it and
/// adds nothing.
template <auto const&... Tables>
class RowTableFilter : public ParameterFilter
{
public:
    RowTableFilter() { (add(Tables), ...); }

private:
    template <std::size_t N>
    void add(FilterOverrideRow const (&rows)[N])
    {
        for (FilterOverrideRow const& row : rows)
            findOrAddOverride(overrides, row.name) =
                vexal::VOKAParameterInfo_t(row.id, row.name, row.type, row.description, row.runTime, row.minimum,
                                           row.maximum, row.defaultValue, row.defaultText);
    }
};

}  // namespace Meridan_NMS

#endif
