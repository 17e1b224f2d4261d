#ifndef MODELS_REGISTERS_REGISTERFIELD_H
#define MODELS_REGISTERS_REGISTERFIELD_H

#include "models/registers/RegisterBase.h"

#include <cstdint>
#include <string>
#include <utility>

namespace ZimpaNS {

/// A register laid out by the definition type T (a `<REG>_t_with_accessors`
/// of Framework/zg/support/BitField.h), whose word is the register's value.
/// Only the defined bits M(T) exist: a write replaces the value with
/// d AND M(T), a reset stores the reset value AND M(T), and the other bits
/// always read 0. T's field accessors work on the value in place.
template <class T>
class RegisterField : public RegisterBase, public T
{
public:
    /// M(T), the bits the definition defines.
    static constexpr std::uint32_t kDefinedMask = T::kDefinedMask;

    RegisterField(std::uint32_t resetValue, RegisterAccess access, std::string name, std::string description)
        : RegisterBase(resetValue, access, std::move(name), std::move(description)), T()
    {
        T::setRaw(resetValue & kDefinedMask);
    }

    std::uint32_t read() override { return T::raw(); }
    void write(std::uint32_t value) override { store(value); }
    std::uint32_t reset() override
    {
        T::setRaw(resetValue() & kDefinedMask);
        return T::raw();
    }
    std::uint32_t peek() const override { return T::raw(); }
    void store(std::uint32_t value) override { T::setRaw(value & kDefinedMask); }
};

/// A RegisterField whose writes reach an owner of type H. A device derives
/// one class per register with side effects (named after the register with
/// the suffix `_Reg`) and overrides only `write`: either it stores first
/// (`store`) and then calls into `handler`, or it hands the value to a handler
/// operation that validates it and stores it. The override runs on every
/// write through the kit, the model's own included, never on a bus write the
/// device refused. The owner calls `setHandler` before the register can be
/// written; `handler` does not own.
template <class H, class T>
class RegisterFieldWithCallback : public RegisterField<T>
{
public:
    RegisterFieldWithCallback(std::uint32_t resetValue, RegisterAccess access, std::string name,
                              std::string description)
        : RegisterField<T>(resetValue, access, std::move(name), std::move(description))
    {
    }

    virtual void setHandler(H* owner) { handler = owner; }

protected:
    H* handler = nullptr;
};

}  // namespace ZimpaNS

#endif
