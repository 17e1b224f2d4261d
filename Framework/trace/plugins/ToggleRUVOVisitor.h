#ifndef FRAMEWORK_TRACE_PLUGINS_TOGGLERUVOVISITOR_H
#define FRAMEWORK_TRACE_PLUGINS_TOGGLERUVOVISITOR_H

#include "Framework/trace/plugins/ToggleRUVOInterface.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"

#include <vector>

namespace ToggleInterface {

/// Collects the toggle interfaces of every unit visible in a component
/// registry: components whose name begins with "ToggleRUVOInterface" and that
/// answer that interface at revision 0. Other components are passed over.
class ToggleRUVOVisitor : public zg::ComponentRegistry::ComponentListVisitor
{
public:
    ~ToggleRUVOVisitor() override;

    void visit(char const* name, vexal::Plexon* component) override;

    /// In visiting order; not owned.
    std::vector<ToggleRUVOInterface*> const& units() const { return units_; }

private:
    std::vector<ToggleRUVOInterface*> units_;
};

}  // namespace ToggleInterface

#endif
