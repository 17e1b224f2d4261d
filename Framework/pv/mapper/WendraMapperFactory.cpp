#include "Framework/pv/mapper/WendraMapperFactory.h"

#include "Framework/pv/mapper/WendraMapper.h"

namespace pv {

WendraMapperFactoryBase::~WendraMapperFactoryBase() = default;

void WendraMapperFactoryBase::dereference()
{
    if (--references_ == 0)
        delete this;
}

WendraModifierFactory* WendraModifierFactory::create()
{
    return new WendraModifierFactory;
}

zg::ComponentBase* WendraModifierFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                      zg::Params const& params)
{
    return new WendraMapper<1, 1>(instanceName, context, params);
}

WendraMapperFactory* WendraMapperFactory::create()
{
    return new WendraMapperFactory;
}

zg::ComponentBase* WendraMapperFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                    zg::Params const& params)
{
    return new WendraMapper<1, 64>(instanceName, context, params);
}

WendraMapper128Factory* WendraMapper128Factory::create()
{
    return new WendraMapper128Factory;
}

zg::ComponentBase* WendraMapper128Factory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                       zg::Params const& params)
{
    return new WendraMapper<1, 128>(instanceName, context, params);
}

WendraMapper256Factory* WendraMapper256Factory::create()
{
    return new WendraMapper256Factory;
}

zg::ComponentBase* WendraMapper256Factory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                       zg::Params const& params)
{
    return new WendraMapper<1, 256>(instanceName, context, params);
}

}  // namespace pv
