#include "Framework/zg/interfaces/VOKA.h"

namespace vexal {

const char *VOKACallbackObj::IFNAME() { return "vexal.VOKACallbackObj2"; }
uint32_t VOKACallbackObj::IFREVISION() { return 0; }
VOKACallbackObj::~VOKACallbackObj() = default;

const char *VOKA::IFNAME() { return "vexal.VOKA2"; }
uint32_t VOKA::IFREVISION() { return 0; }
VOKA::~VOKA() = default;

}  // namespace vexal
