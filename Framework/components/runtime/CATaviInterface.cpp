#include "Framework/components/runtime/CATaviInterface.h"

namespace zg {

char const* CATaviInterface::IFNAME()
{
    return "zg.CATaviInterface";
}

std::uint32_t CATaviInterface::IFREVISION()
{
    return 0;
}

CATaviInterface::~CATaviInterface() = default;

tavi::q0lyn::TaviConnectionInterface* getTaviConnectionInterface(vexal::Plexon* registry)
{
    if (registry == nullptr)
        return nullptr;
    auto* found = static_cast<CATaviInterface*>(
        registry->ObtainInterface(CATaviInterface::IFNAME(), CATaviInterface::IFREVISION(), nullptr));
    return found == nullptr ? nullptr : found->getTaviConnectionInterface();
}

tavi::q0lyn::TaviConnectionInterface* getTaviInstance(vexal::Plexon* object)
{
    return getTaviConnectionInterface(object);
}

}  // namespace zg
