/*
 * Derives one output clock from input 0 and imitates the other inputs by scaling it. Each input
 * also runs through its own 1:1 divider into a monitor port, which is where sourceRate reads its
 * frequency. Both selection handlers turn such readings into a ratio and write it through rate_ to
 * the output divider, so they share that one piece of state and the latest write wins. Nothing is
 * recalculated between selections; an input that changes its rate must be selected again to be
 * followed.
 */
#include "Framework/scheduler/components/ClockSelector.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/scheduler/clocks/ClockDivider.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "Framework/scheduler/components/Messages.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Meridan_NMS {

// One filter class per divider child, all alike.
#define MERIDAN_SELECTOR_FILTER(Child)                                                                                 \
    class ParameterFilter_##Child##_of_ClockDivider_to_ClockSelector final : public ClockDividerRateFilter             \
    {};
// MERIDAN_SELECTOR_CHILD pastes the same child names into these class names, so a child added to
// the table needs a line here too.
MERIDAN_SELECTOR_FILTER(clkdivider)
MERIDAN_SELECTOR_FILTER(clkdiv0)
MERIDAN_SELECTOR_FILTER(clkdiv1)
MERIDAN_SELECTOR_FILTER(clkdiv2)
MERIDAN_SELECTOR_FILTER(clkdiv3)
MERIDAN_SELECTOR_FILTER(clkdiv4)
MERIDAN_SELECTOR_FILTER(clkdiv5)
MERIDAN_SELECTOR_FILTER(clkdiv6)
MERIDAN_SELECTOR_FILTER(clkdiv7)
MERIDAN_SELECTOR_FILTER(clkdiv8)
MERIDAN_SELECTOR_FILTER(clkdiv9)
MERIDAN_SELECTOR_FILTER(clkdiv10)
#undef MERIDAN_SELECTOR_FILTER

}  // namespace Meridan_NMS

namespace clock_selector_detail {

using Meridan_NMS::kClockDividerUnitRate;
using Meridan_NMS::makeParameterFilter;

// The one argument gives both the child's instance name, as a string, and its filter class. The
// unit rate table makes the child start at 1:1 whatever parameters were given, which the monitor
// dividers rely on to show the true input rate.
#define MERIDAN_SELECTOR_CHILD(Child)                                                                                  \
    {                                                                                                                  \
#Child, &Meridan_NMS::makeFactory < zg::ClockDividerFactory>,                                                  \
            &makeParameterFilter < Meridan_NMS::ParameterFilter_##Child##_of_ClockDivider_to_ClockSelector>, nullptr,  \
            kClockDividerUnitRate                                                                                      \
    }

// clkdivider makes the output; clkdiv<k> passes input k through at 1:1 so
// that its rate can be read.
Meridan_NMS::CompositionChildRow const kChildren[] = {
    MERIDAN_SELECTOR_CHILD(clkdivider), MERIDAN_SELECTOR_CHILD(clkdiv0), MERIDAN_SELECTOR_CHILD(clkdiv1),
    MERIDAN_SELECTOR_CHILD(clkdiv2),    MERIDAN_SELECTOR_CHILD(clkdiv3), MERIDAN_SELECTOR_CHILD(clkdiv4),
    MERIDAN_SELECTOR_CHILD(clkdiv5),    MERIDAN_SELECTOR_CHILD(clkdiv6), MERIDAN_SELECTOR_CHILD(clkdiv7),
    MERIDAN_SELECTOR_CHILD(clkdiv8),    MERIDAN_SELECTOR_CHILD(clkdiv9), MERIDAN_SELECTOR_CHILD(clkdiv10),
};
#undef MERIDAN_SELECTOR_CHILD

FennickComponent::PropertyEntry const kProperties[] = {
    {"component_name", "ClockSelector", 0},
    {"default_view", "auto", 0},
    {"deprecated", "0", 0},
    {"description", "ClockSignal Selector", 0},
    {"dso_safe", "0", 0},
    {"executes_software", "0", 0},
    {"expose_extern_sub_component_voka", "1", 0},
    {"has_voka", "1", 0},
    {"has_implicit_clk_in", "1", 0},
    {"hidden", "0", 0},
    {"is_single_stepped", "0", 0},
    {"resources_are_public", "0", 0},
    {"version", "unreleased", 0},
    {nullptr, nullptr, 0},
};

// Comes to 12: the output divider and eleven monitors. The constructor indexes children up to
// kSourceCount, that is 11, so the table and kSourceCount must change together.
constexpr std::size_t kChildCount = sizeof kChildren / sizeof kChildren[0];
/// Row index of clkdiv<k> is k + 1.
constexpr std::size_t kOutputDivider = 0;

/// A rate truncated toward zero to whole hertz; not a number and rates at or
/// below 0 count as stopped (0), rates beyond 64 bits as all ones.
std::uint64_t wholeHertz(double hertz)
{
    // Not a number needs its own test, as it compares false with everything and would otherwise
    // reach the cast, where the result is undefined.
    if (std::isnan(hertz) || hertz <= 0.0)
        return 0;
    // The constant is 2 to the power 64, which a double holds exactly. Converting that value or a
    // larger one to 64 bits is undefined, hence the clamp before the cast.
    if (hertz >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    // The fraction is dropped: 32768.9 gives 32768, and 0.5 gives 0, which counts as stopped.
    return static_cast<std::uint64_t>(hertz);
}

// Values below 4294967296 pass unchanged; from there on only the lower half remains, so 4294967297
// gives 1.
std::uint32_t low32(std::uint64_t value)
{
    return static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
}

}  // namespace clock_selector_detail

namespace Meridan_NMS {

GeneratedParameterRow const kClockSelectorParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__ClockSelector::diagnostics>},
};

GeneratedTypeDescription const Component__ClockSelector::kType = {
    ComponentType::ClockSelector,
    "unreleased",
    "ClockSignal Selector",
    "",
    clock_selector_detail::kProperties,
    kClockSelectorParameters,
    1,
    clock_selector_detail::kChildren,
    clock_selector_detail::kChildCount,
    nullptr,
};

Component__ClockSelector::Component__ClockSelector(std::string const& instancePath, zg::SimulationContext* context,
                                                   zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, clock_selector_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__ClockSelector::configure>(this);
    children_.bindLifecycle();
    // Both select inputs end in the same ratio, so neither has priority: the handler that ran last
    // decides the output.
    clk_sel.setValue.bindMember<&Component__ClockSelector::selectBySignal>(this);
    clk_sel_num.setValue.bindMember<&Component__ClockSelector::selectByNumber>(this);

    // The eleven inputs share the name clk_in and are told apart by the index in the third place,
    // which equals the array index.
    publishPorts(*this, {{"clk_in", &clk_in[0], 0},
                         {"clk_in", &clk_in[1], 1},
                         {"clk_in", &clk_in[2], 2},
                         {"clk_in", &clk_in[3], 3},
                         {"clk_in", &clk_in[4], 4},
                         {"clk_in", &clk_in[5], 5},
                         {"clk_in", &clk_in[6], 6},
                         {"clk_in", &clk_in[7], 7},
                         {"clk_in", &clk_in[8], 8},
                         {"clk_in", &clk_in[9], 9},
                         {"clk_in", &clk_in[10], 10},
                         {"clk_out", &clk_out},
                         {"clk_sel", &clk_sel},
                         {"clk_sel_num", &clk_sel_num}});

    zg::ComponentBase* output = children_.child(clock_selector_detail::kOutputDivider);
    // Input 0 is connected twice, here as the source of the output and in the loop below to its
    // monitor clkdiv0.
    zg::Port::connectToWithResult(&clk_in[0], output->getPort("clk_in"));
    for (std::uint32_t k = 0; k < kSourceCount; ++k)
        zg::Port::connectToWithResult(&clk_in[k], children_.child(k + 1)->getPort("clk_in"));
    zg::Port::connectToWithResult(output->getPort("clk_out"), &clk_out);
    zg::Port::connectToWithResult(&rate_, output->getPort("rate"));
    // The monitor ports are the far ends of the pass-through dividers; they drive nothing here and
    // exist so that sourceRate can ask for their rate.
    for (std::uint32_t k = 0; k < kSourceCount; ++k)
        zg::Port::connectToWithResult(&monitors_[k], children_.child(k + 1)->getPort("clk_out"));
    bindGeneratedBehaviours(this);
}

Component__ClockSelector::~Component__ClockSelector() = default;

// The unchecked cast holds because row 0 of kChildren is made by ClockDividerFactory.
zg::ClockDivider& Component__ClockSelector::outputDivider() const
{
    return *static_cast<zg::ClockDivider*>(children_.child(clock_selector_detail::kOutputDivider));
}

void Component__ClockSelector::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

// Asks the monitor anew on each call and caches nothing, so a selection uses the rate of that
// moment. k must be below kSourceCount, as it is not tested here.
std::uint64_t Component__ClockSelector::sourceRate(std::uint32_t k)
{
    return clock_selector_detail::wholeHertz(monitors_[k].rateInHz());
}

// With input 0 at 100000000 Hz and input 1 at 25000000 Hz, a state other than Set writes 25000000
// over 100000000, so the output runs at a quarter of input 0. Set leaves the plain 1:1 ratio.
void Component__ClockSelector::selectBySignal(zg::Signal::State state)
{
    namespace msg = zg::msg::scheduler_components;
    if (diagnostics > 0)
        std::printf(msg::kSelectorSelState, zg::instancePathBelowRoot(this).c_str(),
                    state == zg::Signal::Set ? msg::kStateSet : msg::kStateClear);
    // Input 1 is selected in two steps (through input 0); the consumers hear
    // only of the result.
    zg::FrequencyMultiplier& output = *outputDivider().getClock();
    // Must be paired with the release at the end. An early return added in between would leave the
    // notifications held.
    output.holdNotifications();
    // This completes the selection of input 0; for input 1 it is the intermediate step that the
    // hold conceals.
    rate_.set(1, 1);
    if (state != zg::Signal::Set) {
        // No test for a stopped input here: input 1 at 0 Hz gives a 0 Hz
        // output, input 0 at 0 Hz a divisor of 0, which the divider reports.
        std::uint64_t const input0 = sourceRate(0);
        std::uint64_t const input1 = sourceRate(1);
        // Multiplier first, divisor second: the wanted rate over the rate of input 0, which is the
        // clock that the divider really receives.
        rate_.set(clock_selector_detail::low32(input1), clock_selector_detail::low32(input0));
    }
    output.releaseNotifications();
}

// Number 3 at 50000000 Hz with input 0 at 200000000 Hz writes 50000000 over 200000000, a quarter.
// Number 0 divides its own rate by itself and so gives 1:1. The ratio is written at most once, so
// no intermediate step has to be hidden from the consumers.
void Component__ClockSelector::selectByNumber(std::uint32_t number)
{
    namespace msg = zg::msg::scheduler_components;
    // Built even with diagnostics at 0, because the unknown source message below is printed
    // regardless of that setting.
    std::string const path = zg::instancePathBelowRoot(this);
    if (diagnostics > 0)
        std::printf(msg::kSelectorSelNum, path.c_str(), number);
    std::uint64_t rate = 0;
    if (number < kSourceCount) {
        rate = sourceRate(number);
        // A stopped input keeps the previous selection.
        if (clock_selector_detail::low32(rate) != 0)
            rate_.set(clock_selector_detail::low32(rate), clock_selector_detail::low32(sourceRate(0)));
    } else {
        // Reached from 11 upwards. The ratio is not touched, so the previous selection stays in
        // force.
        std::printf(msg::kSelectorUnknownSource, path.c_str(), static_cast<int>(number));
    }
    // Prints the rate read for the requested input, not the output's rate: it shows 0 for an
    // unknown number or a stopped input, although the output keeps its earlier ratio.
    if (diagnostics > 0)
        std::printf(msg::kSelectorSelectedRate, path.c_str(), clock_selector_detail::low32(rate));
}

}  // namespace Meridan_NMS
