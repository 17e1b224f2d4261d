/*
 * Constructs a register with a run-time write mask; reset value 0xF3 with mask 0x0F starts at
 * 0xF3, not 0x03.
 */
#include "models/registers/RegisterMasked.h"

#include <utility>

namespace ZimpaNS {

RegisterMasked::RegisterMasked(std::uint32_t resetValue, std::uint32_t mask, RegisterAccess access, std::string name,
                               std::string description)
    : RegisterBase(resetValue, access, std::move(name), std::move(description)), mask_(mask), value_(resetValue)
{
}

RegisterMasked::~RegisterMasked() = default;

}  // namespace ZimpaNS
