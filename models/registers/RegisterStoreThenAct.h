#ifndef MODELS_REGISTERS_REGISTERSTORETHENACT_H
#define MODELS_REGISTERS_REGISTERSTORETHENACT_H

#include "models/registers/RegisterField.h"

#include <cstdint>

namespace ZimpaNS {

/// The "store first, then act" form of a register with side effects: a write
/// stores d AND M(T), then calls Act on the handler with d. A device's `_Reg`
/// class of this form derives from it with its handler operation.
template <class H, class T, void (H::*Act)(std::uint32_t)>
class RegisterStoreThenAct : public RegisterFieldWithCallback<H, T>
{
public:
    using RegisterFieldWithCallback<H, T>::RegisterFieldWithCallback;

    void write(std::uint32_t value) override
    {
        this->store(value);
        (this->handler->*Act)(value);
    }
};

}  // namespace ZimpaNS

#endif
