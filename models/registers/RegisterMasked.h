#ifndef MODELS_REGISTERS_REGISTERMASKED_H
#define MODELS_REGISTERS_REGISTERMASKED_H

#include "models/registers/RegisterBase.h"

#include <cstdint>
#include <string>

namespace ZimpaNS {

/// A register whose writable bits are a run-time mask: a write of d stores
/// (d AND mask) OR (value AND NOT mask). The reset value is stored whole, so
/// its bits outside the mask read back and can never be written; it is also
/// the value after construction.
class RegisterMasked : public RegisterBase
{
public:
    RegisterMasked(std::uint32_t resetValue, std::uint32_t mask, RegisterAccess access, std::string name,
                   std::string description);
    ~RegisterMasked() override;

    std::uint32_t read() override { return value_; }
    void write(std::uint32_t value) override { store(value); }
    std::uint32_t reset() override
    {
        value_ = resetValue();
        return value_;
    }
    std::uint32_t peek() const override { return value_; }
    void store(std::uint32_t value) override { value_ = (value & mask_) | (value_ & ~mask_); }

    std::uint32_t mask() const { return mask_; }

private:
    std::uint32_t mask_;
    std::uint32_t value_;
};

}  // namespace ZimpaNS

#endif
