#include "Framework/zg/interfaces/Plexon.h"

namespace vexal {

char const* Plexon::IFNAME()
{
    return "vexal.Plexon";
}
uint32_t Plexon::IFREVISION()
{
    return 0;
}

Plexon::~Plexon() = default;

}  // namespace vexal
