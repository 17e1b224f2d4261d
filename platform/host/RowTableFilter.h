#ifndef PLATFORM_HOST_ROWTABLEFILTER_H
#define PLATFORM_HOST_ROWTABLEFILTER_H

#include "Framework/components/ParameterFilter.h"

#include <cstddef>
#include <cstdint>

namespace Meridan_NMS {

/// One child parameter that the host withholds or republishes: the record it
/// shows instead of the child's (bits 30 and 31 of the id hide it;
/// ParameterFilter).
struct HostFilterRow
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

/// The filter of the host for one child, made from static tables of rows
/// (one table, or a shared one and the rows one child adds). Each named
/// filter class of the host derives from it over its tables and adds
/// nothing.
template <auto const&... Tables>
class HostRowTableFilter : public ParameterFilter
{
public:
    HostRowTableFilter() { (add(Tables), ...); }

private:
    template <std::size_t N>
    void add(HostFilterRow const (&rows)[N])
    {
        for (HostFilterRow const& row : rows)
            findOrAddOverride(overrides, row.name) =
                vexal::VOKAParameterInfo_t(row.id, row.name, row.type, row.description, row.runTime, row.minimum,
                                           row.maximum, row.defaultValue, row.defaultText);
    }
};

}  // namespace Meridan_NMS

#endif
