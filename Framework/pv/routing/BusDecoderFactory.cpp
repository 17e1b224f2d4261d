#include "Framework/pv/routing/BusDecoderFactory.h"

#include "Framework/pv/routing/BusDecoder.h"

namespace pv {

BusDecoderFactory* BusDecoderFactory::create()
{
    return new BusDecoderFactory;
}

BusDecoderFactory::~BusDecoderFactory() = default;

void BusDecoderFactory::dereference()
{
    if (--references_ == 0)
        delete this;
}

zg::ComponentBase* BusDecoderFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                  zg::Params const&)
{
    return new BusDecoder(instanceName, context);
}

}  // namespace pv
