#include "Framework/scheduler/components/FrequencyProbe.h"

#include "Framework/scheduler/components/Messages.h"

#include <cstdio>
#include <iterator>

namespace frequency_probe_detail {

Meridan_NMS::GeneratedParameterRow const kParameters[] = {
    {0x10000000, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &Meridan_NMS::generatedParameterField<&Meridan_NMS::Component__FrequencyProbe::diagnostics>},
};

}  // namespace frequency_probe_detail

namespace Meridan_NMS {

GeneratedTypeDescription const Component__FrequencyProbe::kType = {
    ComponentType::FrequencyProbe,
    "unreleased",
    "Clock Frequency observer",
    "",
    nullptr,
    frequency_probe_detail::kParameters,
    std::size(frequency_probe_detail::kParameters),
    nullptr,
    0,
    nullptr,
};

char const* Component__FrequencyProbe::FreqObserver::getName()
{
    return name.c_str();
}

void Component__FrequencyProbe::FreqObserver::notifyFrequencyChanged(zg::v1_scheduler::FrequencySource* /*source*/)
{
    double const hertz = clock != nullptr ? clock->getFrequency() : 0.0;
    // Not a number on either side compares unequal: it is reported.
    bool const changed = hertz != frequency;
    frequency = hertz;
    if (changed && probe != nullptr)
        probe->report(hertz);
}

void Component__FrequencyProbe::FreqObserver::notifyFrequencySourceDestroyed(
    zg::v1_scheduler::FrequencySource* /*source*/)
{
    clock = nullptr;
    frequency = 0.0;
}

Component__FrequencyProbe::Component__FrequencyProbe(std::string const& instanceName, zg::SimulationContext* context,
                                                     zg::Params const& params)
    : FennickComponent(instanceName.c_str(), context, params, kType.properties)
{
    observer.name = zg::instancePathBelowRoot(*this);
    controlPort().reset.bindMember<&Component__FrequencyProbe::reset>(this);
    clk_in.setClock.bindMember<&Component__FrequencyProbe::setClock>(this);
    freq_changed.getValue.bindMember<&Component__FrequencyProbe::getValue>(this);
    publishPorts(*this, {{"clk_in", &clk_in}, {"freq_changed", &freq_changed}});
    bindGeneratedBehaviours(this);
}

Component__FrequencyProbe::~Component__FrequencyProbe()
{
    if (observer.clock != nullptr)
        observer.clock->removeObserver(&observer);
}

std::uint32_t Component__FrequencyProbe::lowWordOfHertz(double hertz)
{
    // Truncation toward zero as the integer conversion does it, defined for
    // every double: outside the 64-bit range (and for not a number) it is 0.
    if (!(hertz > -9223372036854775808.0 && hertz < 18446744073709551616.0))
        return 0;
    if (hertz < 0)
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(hertz));
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hertz));
}

void Component__FrequencyProbe::reset(int level)
{
    defaultReset(this, level);
    observer.probe = this;
    report(observer.frequency);
}

void Component__FrequencyProbe::setClock(zg::v1_scheduler::FrequencySource* source)
{
    if (observer.clock != nullptr)
        observer.clock->removeObserver(&observer);
    observer.clock = source;
    if (source == nullptr)
        return;
    source->addObserver(&observer);
    observer.notifyFrequencyChanged(source);
}

std::uint32_t Component__FrequencyProbe::getValue()
{
    return lowWordOfHertz(observer.frequency);
}

void Component__FrequencyProbe::report(double hertz)
{
    if (diagnostics != 0) {
        char megahertz[64];
        std::snprintf(megahertz, sizeof megahertz, "%g", hertz / 1000000.0);
        message(observer.name + zg::msg::scheduler_components::kFrequencyReportMiddle + megahertz +
                    zg::msg::scheduler_components::kFrequencyReportEnd,
                kSeverityInfo);
    }
    if (freq_changed.setValue.reachesImplementation())
        freq_changed.setValue(lowWordOfHertz(hertz));
}

}  // namespace Meridan_NMS
