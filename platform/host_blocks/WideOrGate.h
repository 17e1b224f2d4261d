#ifndef PLATFORM_HOST_BLOCKS_WIDEORGATE_H
#define PLATFORM_HOST_BLOCKS_WIDEORGATE_H

#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/ports/Signal.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// An OR of up to eight signal inputs: "output" is Set while one of the
/// inputs considered is Set. Inputs are considered from 0 up to the first
/// one with nothing joined to it, so a composition wires them from input 0.
/// The output is driven only when its computed state changes, and only when
/// something is joined to it. Built on the elaborating thread; inputs and
/// the lifecycle run on the simulation thread.
class Component__WideOrGate : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static constexpr int kInputs = 8;

    Component__WideOrGate(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__WideOrGate() override;

    /// Above 3: the trace lines of every input change on standard output.
    std::uint32_t diagnostics = 0;

    Signal_63 output;
    Signal_63 input[kInputs];

    /// The behaviour of input `index`.
    void setvalue(std::int32_t index, zg::Signal::State state);

private:
    void init();

    zg::Signal::State inputs_[kInputs];
    zg::Signal::State output_ = zg::Signal::Clear;
    std::string traceName_;
};

/// Makes OR gates.
class WideOrGate_ComponentFactoryClass final : public GeneratedComponentFactory<Component__WideOrGate>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new WideOrGate_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
