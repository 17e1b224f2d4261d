#include "Framework/pv/masters/BusMasterFactory.h"

#include "Framework/pv/masters/TransactionGeneratorFactory.h"

namespace pv {

BusMasterFactory* BusMasterFactory::create()
{
    return new BusMasterFactory();
}

void BusMasterFactory::dereference()
{
    if (--references_ == 0)
        delete this;
}

zg::ComponentBase* BusMasterFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                 zg::Params const&)
{
    // The component part of the one BusMaster shared by the three factories.
    return static_cast<zg::Component*>(static_cast<BusMaster*>(new BusMasterImpl(instanceName, context)));
}

}  // namespace pv
