#ifndef FRAMEWORK_COMPONENTS_GENERATED_COMPONENTFACTORYBASE_H
#define FRAMEWORK_COMPONENTS_GENERATED_COMPONENTFACTORYBASE_H

#include "Framework/components/ParameterFilter.h"
#include "Framework/components/runtime/ComponentFactory.h"

#include <cstddef>
#include <cstdint>
#include <string>

/// The base of the generated component factories. A factory describes its
/// type once, on first use (describe: its own target-info entry, then those
/// of its children, each child published through the composition's filter
/// for it). Used on the thread that builds the platform.
class ComponentFactoryBase : public zg::BasicComponentFactory
{
public:
    std::uint32_t getNumberOfTargetInfos() override;
    zg::TargetInfoEntry const* findTargetInfo(std::string const& instancePath) override;
    zg::TargetInfoEntry const* getTargetInfo(std::uint32_t index) override;

    /// Appends source's entries under prefix as addSubcomponentTargetInfos
    /// does, each with the parameter list that filter lets through. With a
    /// filter without overrides it is addSubcomponentTargetInfos itself.
    /// Filtered entries point at copies of the target record and parameter
    /// list that live until the program ends.
    void publishParametersFiltered(zg::ComponentFactory* source, std::string const& prefix, bool includeOwnEntry,
                                   ParameterFilter const& filter);
    /// Describes this factory if it has not yet, then publishes as above.
    void addParametersFiltered(zg::ComponentFactory* source, std::string const& prefix, bool includeOwnEntry,
                               ParameterFilter const& filter);

    /// How many target records and parameter arrays the filtered publication
    /// has copied in this process so far.
    static std::size_t copiedTargetInfoCount();
    static std::size_t copiedParameterArrayCount();

protected:
    /// Appends the entries of the type; runs once, before the first lookup.
    virtual void describe() = 0;

private:
    void ensureDescribed();

    bool described_ = false;
};

#endif
