#ifndef FRAMEWORK_COMPONENTS_RUNTIME_COMPONENTFACTORY_H
#define FRAMEWORK_COMPONENTS_RUNTIME_COMPONENTFACTORY_H

#include "Framework/components/runtime/TargetInfoEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zg {

class ComponentBase;
class Params;
class SimulationContext;

/// Makes components of one type and describes the debuggable instances each
/// of them contains. A composition's constructor obtains one factory per
/// child, instantiates the child and releases the factory with dereference.
/// Used on the thread that builds the model.
class ComponentFactory
{
public:
    ComponentFactory() = default;
    ComponentFactory(ComponentFactory const&) = delete;
    ComponentFactory& operator=(ComponentFactory const&) = delete;
    virtual ~ComponentFactory();

    /// Releases the caller's use; the generated factories delete themselves.
    virtual void dereference() = 0;
    virtual std::uint32_t getNumberOfTargetInfos() = 0;
    /// The entry with that instance path, or null.
    virtual TargetInfoEntry const* findTargetInfo(std::string const& instancePath) = 0;
    /// The entry at index, or null past the end.
    virtual TargetInfoEntry const* getTargetInfo(std::uint32_t index) = 0;
    /// A new component owned by the caller (released through zg::freeObject,
    /// as every component); instanceName is the instance path of 2 levels
    /// "parent-hierarchical-name:child-name".
    virtual ComponentBase* instantiate(std::string const& instanceName, SimulationContext* context,
                                       Params const& params) = 0;
};

/// A factory holding its target-info list in a vector, in the order appended.
class BasicComponentFactory : public ComponentFactory
{
public:
    std::uint32_t getNumberOfTargetInfos() override;
    TargetInfoEntry const* findTargetInfo(std::string const& instancePath) override;
    TargetInfoEntry const* getTargetInfo(std::uint32_t index) override;

    /// Appends a copy of the entry whose instance path is instancePath.
    void addTargetInfo(TargetInfoEntry const& entry, std::string const& instancePath);
    /// Appends the child factory's entries below instanceName: a nested
    /// entry "p" becomes "instanceName.p"; the child's own entry (empty path)
    /// becomes "instanceName", only when includeOwnEntry is set.
    void addSubcomponentTargetInfos(ComponentFactory* child, std::string const& instanceName, bool includeOwnEntry);

protected:
    std::vector<TargetInfoEntry>& targetInfos() { return targetInfos_; }

private:
    std::vector<TargetInfoEntry> targetInfos_;
};

/// Records (instanceName, params) in the process-wide parameter log, then
/// returns what factory->instantiate gives for the same arguments.
ComponentBase* instantiateComponent(ComponentFactory* factory, std::string const& instanceName,
                                    SimulationContext* context, Params const& params);

}  // namespace zg

#endif
