#ifndef PLATFORM_SECURE_ENCLAVE_HALVO_SE_INTERRUPT_COLLATOR_H
#define PLATFORM_SECURE_ENCLAVE_HALVO_SE_INTERRUPT_COLLATOR_H

#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/ports/Signal.h"
#include "platform/secure_enclave/ParameterLookup.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The enclave's interrupt collator: an OR of up to 128 signal inputs, Set
/// while one of the inputs considered is Set. Inputs count from 0 up to the
/// first one with nothing joined to it (kept so: lines above a gap never
/// count). The output is driven only when the computed level changes, and
/// only when something is joined to it. The levels survive the simulation
/// reset; init sets them all Clear. Built on the elaborating thread; inputs
/// and the lifecycle run on the simulation thread. An input change allocates
/// nothing.
class Component__Halvo_SE_Interrupt_Collator : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    /// The id of the parameter `name` (0 for an unknown name, 0xFFFFFFFF for
    /// the empty one).
    static std::uint32_t lookupParameterId(std::string const& name)
    {
        return secure_enclave::lookupParameterId(kType, name);
    }
    static constexpr int kInputs = 128;

    Component__Halvo_SE_Interrupt_Collator(std::string const& instancePath, zg::SimulationContext* context,
                                           zg::Params const& params);
    ~Component__Halvo_SE_Interrupt_Collator() override;

    /// Above 3: the trace lines of every input change on standard output.
    std::uint32_t diagnostics = 0;

    Signal_63 input[kInputs];
    Signal_63 output;

    /// The behaviour of input `index`.
    void setvalue(std::int32_t index, zg::Signal::State state);

private:
    void init();
    /// The output level of the scan, from the Set inputs.
    zg::Signal::State collate();
    /// The same scan, tracing every input it looks at.
    zg::Signal::State tracedScan();

    zg::Signal::State inputs_[kInputs];
    /// Bit i of word i / 64: input i is Set.
    std::uint64_t setInputs_[2] = {};
    zg::Signal::State collated_ = zg::Signal::Clear;
};

/// Makes interrupt collators.
class Halvo_SE_Interrupt_Collator_ComponentFactoryClass final
    : public GeneratedComponentFactory<Component__Halvo_SE_Interrupt_Collator>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_SE_Interrupt_Collator_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
