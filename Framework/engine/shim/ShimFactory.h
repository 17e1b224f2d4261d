#ifndef FRAMEWORK_ENGINE_SHIM_SHIMFACTORY_H
#define FRAMEWORK_ENGINE_SHIM_SHIMFACTORY_H

#include "Framework/components/runtime/TQComponentFactory.h"

#include <string>

namespace zentra {
class CpuFactory;
}

/// A component factory over a factory of the outside library Zentra, so that
/// compositions list and make Zentra's models like their other children.
/// Zentra is loaded on first use and stays loaded until the process ends.
/// Used while the platform is built, on the thread that builds it; the
/// library handle is not locked.
class ShimFactory final : public zg::TQComponentFactory
{
public:
    /// A new factory (one reference, released with dereference) over a new
    /// Zentra factory of the named model. Throws std::runtime_error with the
    /// loader's, Zentra's or the shim's text on any failure; a failed load is
    /// not remembered, so the next call tries again.
    static ShimFactory* createForModel(char const* modelName);

    /// The component Zentra makes, owned by the caller. Throws
    /// std::runtime_error with Zentra's text, or when Zentra gives none.
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    explicit ShimFactory(zentra::CpuFactory* zentraFactory);
    ~ShimFactory() override;

    zentra::CpuFactory* zentraFactory_;  // owned
};

/// The factories of the platform's four Zentra models; each call makes a new
/// ShimFactory (see createForModel).
zg::ComponentFactory* createHostClusterFactory();
zg::ComponentFactory* createEnclaveCoreFactory();
zg::ComponentFactory* createExternalSystemCoreFactory();
zg::ComponentFactory* createInterruptControllerFactory();

#endif
