#include "platform/host_blocks/WideOrGate.h"

#include "Framework/zg/objects/IndexedPortBehaviour.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Messages.h"

namespace wide_or_gate_detail {

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("WideOrGate", "Other", "Or Gate with up to 8 inputs", "unreleased", "WideOrGate.pdf");

}  // namespace wide_or_gate_detail

namespace Meridan_NMS {

GeneratedParameterRow const kWideOrGateParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__WideOrGate::diagnostics>},
};

GeneratedTypeDescription const Component__WideOrGate::kType = {
    ComponentType::WideOrGate,
    "unreleased",
    "Or Gate with up to 8 inputs",
    "Other",
    wide_or_gate_detail::kProperties.entries,
    kWideOrGateParameters,
    sizeof kWideOrGateParameters / sizeof kWideOrGateParameters[0],
    nullptr,
    0,
    nullptr,
};

Component__WideOrGate::Component__WideOrGate(std::string const& instancePath, zg::SimulationContext* context,
                                             zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      traceName_(zg::instancePathBelowRoot(*this))
{
    for (zg::Signal::State& state : inputs_)
        state = zg::Signal::Clear;
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().init.bindMember<&Component__WideOrGate::init>(this);
    for (std::int32_t i = 0; i < kInputs; ++i)
        zg::bindIndexedPortBehaviour<&Component__WideOrGate::setvalue>(input[i].setValue, i, this);
    publishPorts(*this, {{"output", &output}});
    for (int i = 0; i < kInputs; ++i)
        publishPorts(*this, {{"input", &input[i], i}});
    bindGeneratedBehaviours(this);
}

Component__WideOrGate::~Component__WideOrGate() = default;

void Component__WideOrGate::init()
{
    deliverPendingMessages();
    for (zg::Signal::State& state : inputs_)
        state = zg::Signal::Clear;
    output_ = zg::Signal::Clear;
}

void Component__WideOrGate::setvalue(std::int32_t index, zg::Signal::State state)
{
    namespace msg = host_blocks::msg;
    bool const traced = diagnostics > 3;
    char const* const name = traceName_.c_str();
    if (traced)
        host_blocks::trace(msg::kGateSetValue, name, static_cast<unsigned>(index), host_blocks::stateName(state));
    if (state == inputs_[index])
        return;
    inputs_[index] = state;

    zg::Signal::State result = zg::Signal::Clear;
    for (int i = 0; i < kInputs && host_blocks::connected(input[i]); ++i) {
        bool const set = inputs_[i] == zg::Signal::Set;
        if (traced)
            host_blocks::trace(msg::kGateUsingInput, name, static_cast<unsigned>(i),
                               set ? msg::kGateInputSet : msg::kGateInputClear);
        if (set) {
            result = zg::Signal::Set;
            break;
        }
    }
    if (traced)
        host_blocks::trace(msg::kGateCalculation, name, host_blocks::stateName(result));
    if (result == output_)
        return;
    output_ = result;
    if (!host_blocks::connected(output))
        return;
    if (traced)
        host_blocks::trace(msg::kGateReturning, name, host_blocks::stateName(result));
    output.setValue(result);
}

}  // namespace Meridan_NMS
