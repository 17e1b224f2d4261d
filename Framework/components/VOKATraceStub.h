#ifndef FRAMEWORK_COMPONENTS_VOKATRACESTUB_H
#define FRAMEWORK_COMPONENTS_VOKATRACESTUB_H

#include "Framework/components/VOKABase.h"

#include <string>

namespace zg {
class Component;
class SimulationContext;
}  // namespace zg

namespace tq {

/// The debug view of a hand-written component that has none of its own: it
/// only carries the component's trace sources (its component trace) and is
/// listed in the owner's map of debug interfaces, so that trace plug-ins and
/// debuggers reach those sources like any other component's.
///
/// The owner creates it in its constructor when it is given a creation
/// context, adds its sources with getComponentTrace().addTraceSource, and
/// deletes it in its destructor. Elaborating thread only.
class VOKATraceStub : public zg::VOKABase
{
public:
    /// Connects to the context's execution component (none without a
    /// context); describes itself as `className` (at most 1,023 characters
    /// kept), version "11.23.25"; registers its "vexal.VOKA2" under the
    /// owner's name. `owner` must outlive the stub.
    VOKATraceStub(zg::SimulationContext* context, char const* className, std::string const& instanceName,
                  zg::Component* owner);
    /// Leaves the owner's map of debug interfaces.
    ~VOKATraceStub() override;

    zg::Component* getOwner() const { return owner_; }

private:
    zg::Component* owner_;
};

}  // namespace tq

#endif
