#ifndef PLATFORM_EXTERNAL_SYSTEM_ROWTABLEFILTER_H
#define PLATFORM_EXTERNAL_SYSTEM_ROWTABLEFILTER_H

#include "Framework/components/ParameterFilter.h"

#include <cstddef>
#include <cstdint>

namespace Meridan_NMS {

/// One child parameter that a composition withholds or republishes: the
/// description it shows instead of the child's (bits 30 and 31 of the id
/// hide it; ParameterFilter).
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
};

/// The filter of one composition for one child, made from a static table of
/// rows. Each named filter of the external system and its harness is an
/// alias of it over its own table.
template <auto const& Rows>
class RowTableFilter final : public ParameterFilter
{
public:
    RowTableFilter()
    {
        for (FilterOverrideRow const& row : Rows)
            findOrAddOverride(overrides, row.name) =
                vexal::VOKAParameterInfo_t(row.id, row.name, row.type, row.description, 0, row.minimum, row.maximum,
                                           row.defaultValue, row.defaultText);
    }
};

}  // namespace Meridan_NMS

#endif
