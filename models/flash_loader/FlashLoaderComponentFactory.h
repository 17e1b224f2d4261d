#ifndef MODELS_FLASH_LOADER_FLASHLOADERCOMPONENTFACTORY_H
#define MODELS_FLASH_LOADER_FLASHLOADERCOMPONENTFACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"

#include <string>

namespace zg {
class Component;
}

/// Makes flash loaders. Compositions construct it directly (one reference)
/// and release it with dereference. Its one entry describes "FlashLoader"
/// with the text parameters `fname` (id 0) and `fnameWrite` (id 1).
/// Elaborating thread.
class FlashLoaderComponentFactory : public zg::TQComponentFactory
{
public:
    /// The description, built once on first use from any thread.
    class TargetInfo : public BasicTargetInfo
    {
    public:
        static TargetInfo& instance();

    protected:
        void describe() override;
    };

    FlashLoaderComponentFactory();

    /// A new loader, owned by the caller.
    static zg::Component* createComponent(std::string const& instanceName, zg::SimulationContext* context,
                                          zg::Params const& params);
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    ~FlashLoaderComponentFactory() override;
};

#endif
