/*
 * Stores what registers have in common; the current value is left to the subclasses, which
 * implement reading and writing.
 */
#include "models/registers/RegisterBase.h"

#include <utility>

namespace ZimpaNS {

RegisterBase::RegisterBase(std::uint32_t resetValue, RegisterAccess access, std::string name, std::string description)
    : description_(std::move(description)), name_(std::move(name)), resetValue_(resetValue), access_(access)
{
}

RegisterBase::~RegisterBase() = default;

}  // namespace ZimpaNS
