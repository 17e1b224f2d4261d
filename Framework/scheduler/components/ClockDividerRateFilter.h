#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKDIVIDERRATEFILTER_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKDIVIDERRATEFILTER_H

#include "Framework/components/ParameterFilter.h"
#include "Framework/components/generated/CompositionChildren.h"

namespace Meridan_NMS {

/// What a composition that sets the ratio of a clock divider child itself
/// shows of that child's parameters: "mul" and "div" hidden, the rest as the
/// divider publishes them. The compositions' named filter classes derive
/// from it and add nothing.
class ClockDividerRateFilter : public ParameterFilter
{
public:
    ClockDividerRateFilter();
    ~ClockDividerRateFilter() override;
};

/// A new filter of class Filter, owned by the caller (a composition row's
/// makeFilter).
template <class Filter>
ParameterFilter* makeParameterFilter()
{
    return new Filter;
}

/// The parameters that such a composition forces on the divider whatever it
/// was given: mul 1 and div 1, so that the divider starts at 1:1.
extern ForcedParameter const kClockDividerUnitRate[];

}  // namespace Meridan_NMS

#endif
