#include "Framework/pv/memory/BusSlaveFactory.h"

#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/Messages.h"
#include "Framework/zg/parameters/Params.h"

namespace pv {

BusSlave* createBusSlave(std::string const& instanceName, zg::SimulationContext* context, std::uint64_t size,
                         std::int32_t maxAccessWidth)
{
    return new BusSlave(instanceName, context, size, maxAccessWidth);
}

BusSlaveFactory* BusSlaveFactory::create()
{
    return new BusSlaveFactory();
}

void BusSlaveFactory::dereference()
{
    delete this;
}

std::int32_t BusSlaveFactory::widthCode(std::uint32_t bytes)
{
    switch (bytes) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    default:
        return -1;
    }
}

zg::ComponentBase* BusSlaveFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                zg::Params const& params)
{
    std::uint64_t size = 0;
    zg::Params::ConstEntry(params, msg::memory::kSizeParameter).getUint64(size);
    std::uint32_t width = 8;
    zg::Params::ConstEntry(params, msg::memory::kMaxAccessWidthParameter).getUint32(width);
    return createBusSlave(instanceName, context, size, widthCode(width));
}

}  // namespace pv
