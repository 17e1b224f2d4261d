#include "Framework/zg/interfaces/VOKA.h"

namespace vexal {

char const* VOKACallbackObj::IFNAME()
{
    return "vexal.VOKACallbackObj2";
}
uint32_t VOKACallbackObj::IFREVISION()
{
    return 0;
}
VOKACallbackObj::~VOKACallbackObj() = default;

char const* VOKA::IFNAME()
{
    return "vexal.VOKA2";
}
uint32_t VOKA::IFREVISION()
{
    return 0;
}
VOKA::~VOKA() = default;

}  // namespace vexal
