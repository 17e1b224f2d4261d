#ifndef FRAMEWORK_PV_ROUTING_BUSDECODERFACTORY_H
#define FRAMEWORK_PV_ROUTING_BUSDECODERFACTORY_H

#include "Framework/components/runtime/ComponentFactory.h"

#include <string>

namespace pv {

/// Makes address decoders. The decoder has no target information and takes
/// no parameters. Elaborating thread only.
class BusDecoderFactory : public zg::BasicComponentFactory
{
public:
    /// A new factory holding one reference, which dereference gives back.
    static BusDecoderFactory* create();

    void dereference() override;
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    BusDecoderFactory() = default;
    ~BusDecoderFactory() override;

    unsigned references_ = 1;
};

}  // namespace pv

#endif
