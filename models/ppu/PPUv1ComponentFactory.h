#ifndef MODELS_PPU_PPUV1COMPONENTFACTORY_H
#define MODELS_PPU_PPUV1COMPONENTFACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"
#include "models/ppu/PPUv1Registers.h"

#include <string>

template <class Registers>
class PPUv1ComponentFactory;

/// Makes power policy units (PPUv1NS::PPUv1<PPUv1NS::PPUv1BaseRegisters>).
/// Its one entry describes "PPUv1" with its 23 parameters. Reference counted
/// as every zg::TQComponentFactory. Elaborating thread.
template <>
class PPUv1ComponentFactory<PPUv1NS::PPUv1BaseRegisters> : public zg::TQComponentFactory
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

    static PPUv1ComponentFactory* create();

    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    PPUv1ComponentFactory();
    ~PPUv1ComponentFactory() override;
};

#endif
