#include "Framework/scheduler/components/FrequencyProbe.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/scheduler/components/Messages.h"

#include <cmath>
#include <cstdio>

namespace frequency_probe_detail {

vexal::VOKATargetInfo_t const& targetInfo()
{
    static vexal::VOKATargetInfo_t const info(0, "FrequencyProbe", "", "unreleased", "Clock Frequency observer", "", 1,
                                              false, 0, "", 0, "", false);
    return info;
}

}  // namespace frequency_probe_detail

namespace Meridan_NMS {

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

Component__FrequencyProbe::Component__FrequencyProbe(char const* instancePath, zg::SimulationContext* context,
                                                     zg::Params const& params)
    : FennickComponent(instancePath, context, params)
{
    diagnostics = static_cast<std::uint32_t>(getIntParameter("diagnostics", 0, 0, 4));
    observer.name = zg::instancePathBelowRoot(*this);
    parameterInfos().assign(parameterRecords(), parameterRecords() + 1);

    controlPort().configure.bindMember<&Component__FrequencyProbe::configure>(this);
    controlPort().init.bindMember<&Component__FrequencyProbe::init>(this);
    controlPort().reset.bindMember<&Component__FrequencyProbe::reset>(this);
    bindDefaultBehaviours();
    clk_in.setClock.bindMember<&Component__FrequencyProbe::setClock>(this);
    freq_changed.getValue.bindMember<&Component__FrequencyProbe::getValue>(this);

    publishPort("clk_in", &clk_in);
    publishPort("freq_changed", &freq_changed);
    diagnostics = static_cast<std::uint32_t>(getIntParameter("diagnostics", 0, 0, 4));
}

Component__FrequencyProbe::~Component__FrequencyProbe()
{
    if (observer.clock != nullptr)
        observer.clock->removeObserver(&observer);
}

vexal::VOKAParameterInfo_t const* Component__FrequencyProbe::parameterRecords()
{
    static vexal::VOKAParameterInfo_t const records[] = {
        {kDiagnosticsId, "diagnostics", vexal::VOKA_PARAM_INT, "Diagnostics", 0, 0, 4, 0, "0"},
        {},
    };
    return records;
}

zg::AccessFuncResult Component__FrequencyProbe::readParameter(void* probe, std::uint32_t id, std::int64_t* value)
{
    if (value == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    if (id != kDiagnosticsId) {
        std::printf(zg::msg::scheduler_components::kUndefinedParameterRead, "FrequencyProbe", id);
        return vexal::VOKA_STATUS_GeneralError;
    }
    *value = static_cast<Component__FrequencyProbe*>(probe)->diagnostics;
    return vexal::VOKA_STATUS_OK;
}

zg::AccessFuncResult Component__FrequencyProbe::writeParameter(void* probe, std::uint32_t id, std::int64_t* value)
{
    if (value == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    if (id != kDiagnosticsId) {
        std::printf(zg::msg::scheduler_components::kUndefinedParameterWrite, "FrequencyProbe", id);
        return vexal::VOKA_STATUS_GeneralError;
    }
    static_cast<Component__FrequencyProbe*>(probe)->diagnostics = static_cast<std::uint32_t>(*value);
    return vexal::VOKA_STATUS_OK;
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

void Component__FrequencyProbe::configure(zg::Params const& /*params*/)
{
    createDebugView<Component__FrequencyProbe_VOKA>(this, &Component__FrequencyProbe::registerTable);
}

void Component__FrequencyProbe::registerTable(FennickComponent* component)
{
    zg::VOKARegisterTableEntry const registers[] = {extendedTargetFeaturesRegister(0)};
    zg::VOKARegisterAccessFunctions const functions[] = {extendedTargetFeaturesFunctions(component)};
    zg::VOKAParameterAccessor accessors[1];
    accessors[0].id = kDiagnosticsId;
    accessors[0].intGet = {component, &Component__FrequencyProbe::readParameter};
    accessors[0].intSet = {component, &Component__FrequencyProbe::writeParameter};
    component->setupVOKA(registers, 1, functions, 1, accessors, 1);
}

void Component__FrequencyProbe::init()
{
    deliverPendingMessages();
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

void FrequencyProbe_ComponentFactoryClass::dereference()
{
    delete this;
}

zg::ComponentBase* FrequencyProbe_ComponentFactoryClass::instantiate(std::string const& instanceName,
                                                                     zg::SimulationContext* context,
                                                                     zg::Params const& params)
{
    return new Component__FrequencyProbe(instanceName.c_str(), context, params);
}

void FrequencyProbe_ComponentFactoryClass::describe()
{
    addTargetInfo(
        {&frequency_probe_detail::targetInfo(), 1, Component__FrequencyProbe::parameterRecords(), "", nullptr}, "");
}

}  // namespace Meridan_NMS
