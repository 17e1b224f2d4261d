#ifndef FRAMEWORK_COMPONENTS_GENERATED_COMPOSITIONCHILDREN_H
#define FRAMEWORK_COMPONENTS_GENERATED_COMPOSITIONCHILDREN_H

#include "Framework/components/ParameterFilter.h"
#include "Framework/components/VOKAParameterProxy.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ComponentFactoryBase;

namespace zg {
class ComponentFactory;
}

namespace Meridan_NMS {

/// A child parameter that the composition sets itself; rows end with a null
/// name.
struct ForcedParameter
{
    char const* name;
    char const* value;
};

/// One child of a composition, in declaration order.
struct CompositionChildRow
{
    /// The child's instance name below the composition.
    char const* name;
    /// A new factory of the child's type; released with dereference.
    zg::ComponentFactory* (*makeFactory)();
    /// A new filter of the composition for this child, owned by the caller;
    /// null for a child whose parameters the composition leaves alone.
    ParameterFilter* (*makeFilter)();
    /// Names of the filter's overrides that the child's parameters take
    /// through the filter, ending with a null pointer; may be null. An
    /// absent one gets the override's default, an integer one is clamped
    /// into the override's range.
    char const* const* overridden;
    /// Written into the child's parameters after the overrides, whatever the
    /// user set; may be null.
    ForcedParameter const* forced;
    /// Writes the child's entries whose values the composition computes from
    /// its own parameters (read before its children are made), after the
    /// forced ones and likewise replacing what the user set (numbers as
    /// decimal text, through zg::Params::Entry); may be null.
    void (*computed)(FennickComponent const& composition, zg::Params& childParams) = nullptr;
};

/// The children of a generated composition and the lifecycle calls it passes
/// on to them. Construction makes each child through its factory, under the
/// instance path "<composition's name>:<child's name>", with the
/// composition's entries for it, the filter's defaults and ranges, the
/// forced parameters and the computed ones, adds it as a subcomponent and connects one control port
/// per child, as link source, to the child's "$control". The thread that
/// builds the platform constructs it.
///
/// Each lifecycle call visits the children in row order and skips a child
/// whose port reaches no implementation. The composition keeps its own
/// configure, which calls configure() here first and then makes its debug
/// view; bindLifecycle() binds the rest. The lifecycle calls run on the
/// simulation thread. The children belong to the composition, the ports, filters and
/// parameter proxies to this object, which the composition must hold as a
/// member so that it goes before the children do.
class CompositionChildren
{
public:
    CompositionChildren(FennickComponent& composition, CompositionChildRow const* rows, std::size_t count);
    template <std::size_t N>
    CompositionChildren(FennickComponent& composition, CompositionChildRow const (&rows)[N])
        : CompositionChildren(composition, rows, N)
    {
    }
    ~CompositionChildren();
    CompositionChildren(CompositionChildren const&) = delete;
    CompositionChildren& operator=(CompositionChildren const&) = delete;

    /// Describes the children for the composition's factory: each child's
    /// entries under its name, through the child's filter where it has one.
    static void publishChildren(ComponentFactoryBase& factory, CompositionChildRow const* rows, std::size_t count);

    std::size_t size() const { return children_.size(); }
    /// The child made for row index; null when its factory made none.
    zg::ComponentBase* child(std::size_t index) const { return children_[index].component; }
    /// The child made for the row of that name; null for another name.
    zg::ComponentBase* child(std::string const& name) const;
    Builtin__ControlProtocol_63& port(std::size_t index) { return *children_[index].port; }

    /// Binds init, interconnect, reset, loadApplicationFile, disconnect,
    /// terminate, populateVOKAMap and step below to the composition's
    /// "$control", and debugLoadApplicationFile to its debug port's
    /// LoadApplicationFile, each where the composition bound nothing of its
    /// own.
    void bindLifecycle();

    /// configure on each child with the composition's entries for it.
    void configure(zg::Params const& params);
    /// Delivers the composition's held messages, then init on each child.
    void init();
    void interconnect();
    void loadApplicationFile(std::string const& fileName);
    /// A file loaded through the debug view: loadApplicationFile on each
    /// child, then recorded in the composition with an empty command line.
    void debugLoadApplicationFile(std::string const& fileName);
    void disconnect();
    void step();
    /// The first steps of FennickComponent::defaultReset, then reset on each
    /// child with the same level.
    void reset(int level);
    /// terminateChildren, then releaseViews.
    void terminate();
    /// terminate on each child; for a composition with work to do between
    /// its children's terminate and the release of its view.
    void terminateChildren();
    /// Deletes the parameter proxies and the composition's own view.
    void releaseViews();
    /// Fills the composition's own map on first use: its view under its
    /// name, each child's interfaces under "<name>.", a filtered child's
    /// interface replaced by a parameter proxy. Then copies the own map into
    /// map under prefix, keeping the keys map already holds.
    void populateVOKAMap(zg::ComponentBase::VOKAMap& map, std::string const& prefix);

private:
    struct Child
    {
        std::string name;
        zg::ComponentBase* component = nullptr;
        std::unique_ptr<Builtin__ControlProtocol_63> port;
        std::unique_ptr<ParameterFilter> filter;
    };

    void fillOwnMap();

    FennickComponent& composition_;
    std::vector<Child> children_;
    std::vector<std::unique_ptr<VOKAParameterProxy>> proxies_;
};

}  // namespace Meridan_NMS

#endif
