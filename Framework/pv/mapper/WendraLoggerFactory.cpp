/*
 * Makes WendraLogger components on request and registers their target-info entry on construction.
 * Its count starts at one, so the creator's own dereference is enough to delete the factory.
 */
#include "Framework/pv/mapper/WendraLoggerFactory.h"

#include "Framework/pv/mapper/WendraLogger.h"
#include "Framework/pv/routing/BusLibraryTables.h"

namespace pv {

WendraLoggerFactory* WendraLoggerFactory::create()
{
    return new WendraLoggerFactory;
}

WendraLoggerFactory::WendraLoggerFactory()
{
    addTargetInfo(busLoggerTargetInfoEntry(), "");
}

WendraLoggerFactory::~WendraLoggerFactory() = default;

void WendraLoggerFactory::dereference()
{
    // No member may be touched after this test succeeds.
    if (--references_ == 0)
        delete this;
}

zg::ComponentBase* WendraLoggerFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                    zg::Params const& params)
{
    return new WendraLogger(instanceName, context, params);
}

}  // namespace pv
