#ifndef PLATFORM_TOP_MERIDAN_H
#define PLATFORM_TOP_MERIDAN_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/RowTableFilter.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Meridan_NMS {

extern FilterOverrideRow const kMeridanDashboardFilterRows[9];

/// The nine dashboard settings the platform sets itself, hidden from its
/// parameter list.
class ParameterFilter_vis_dashboard_of_Visualisation_sdl2_to_Meridan final
    : public RowTableFilter<kMeridanDashboardFilterRows>
{};

/// The whole platform: the host, the secure enclave, the external system
/// with its harness, the SoC block, the board, the reset OR gate and the
/// dashboard, always made in that order (also the order of every lifecycle
/// call), joined by one table of 74 connections. The dashboard's power-on
/// reset button reaches input 0 of the OR gate through the top, which
/// reports each press at diagnostics above 0.
///
/// Built on the elaborating thread; the lifecycle and the button relay run
/// on the simulation thread.
class Component__Meridan : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    /// The children, in row order.
    enum Child : std::size_t
    {
        kHost,
        kSe,
        kExtsys0,
        kSoc,
        kBoard,
        kResetOrGate,
        kVisDashboard,
        kExtsysHarness0,
        kChildCount
    };

    Component__Meridan(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~Component__Meridan() override;

    /// The debug view's parameter accessors; a written diagnostics level is
    /// clamped into 0 to 4.
    zg::AccessFuncResult parameter_read_func(std::uint32_t id, std::int64_t* value);
    zg::AccessFuncResult parameter_write_func(std::uint32_t id, std::int64_t* value);

    /// The child of row index; null when its factory made none.
    zg::ComponentBase* child(std::size_t index) const { return children_.child(index); }
    /// The child of that instance name ("host"); null for another name.
    zg::ComponentBase* child(std::string const& name) const { return children_.child(name); }
    /// The control port joined to the "$control" of child index.
    Builtin__ControlProtocol_63& childControl(std::size_t index) { return children_.port(index); }

    /// 0 to 4.
    std::uint32_t diagnostics = 0;
    /// Handed to the dashboard as its own.
    bool disable_visualisation = false;

    /// Unpublished: the dashboard's power-on reset button in, the OR gate's
    /// input 0 out.
    Signal_63 poreset_button_out;
    Signal_63 poreset_button_in;

private:
    void configure(zg::Params const& params);
    /// The debug port's SetParameters: a diagnostics value clamped, then the
    /// generated write.
    vexal::VOKAReturn_t setParameters(std::uint32_t count, vexal::VOKAParameterValue_t* values,
                                      vexal::VOKAFactoryErrorMessage_t* error);
    /// The button's state: reported at diagnostics above 0, then passed on
    /// unchanged.
    void onPoresetButton(zg::Signal::State state);
    void connect();

    CompositionChildren children_;
};

}  // namespace Meridan_NMS

/// Makes the platform; describes it with its two parameters, then every
/// descendant under its dotted path, the dashboard without the nine names
/// the platform sets.
class Meridan_ComponentFactoryClass final
    : public Meridan_NMS::GeneratedComponentFactory<Meridan_NMS::Component__Meridan>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Meridan_ComponentFactoryClass; }
};

#endif
