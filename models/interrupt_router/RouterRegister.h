#ifndef MODELS_INTERRUPT_ROUTER_ROUTERREGISTER_H
#define MODELS_INTERRUPT_ROUTER_ROUTERREGISTER_H

#include "models/registers/RegisterMasked.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Interrupt_Router_NS {

/// One register of the router, or one element of a per-interrupt array: a
/// kit register that stores what the router gives it whole (the router
/// applies each register's field rules itself). Its access code (read-only or
/// read-write) only describes it; the router decides what the bus may do.
class RouterRegister final : public ZimpaNS::RegisterMasked
{
public:
    RouterRegister(std::uint32_t resetValue, ZimpaNS::RegisterAccess access, std::string name)
        : RegisterMasked(resetValue, 0xFFFFFFFFu, access, std::move(name), std::string())
    {
    }
};

}  // namespace Interrupt_Router_NS

#endif
