#ifndef STAND_INS_ZENTRA_MODELDESCRIPTION_H
#define STAND_INS_ZENTRA_MODELDESCRIPTION_H

#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstddef>
#include <cstdint>

namespace zentra_standin {

/// The protocol of a model's port, as the compositions connect it.
enum class PortKind : std::uint8_t
{
    Signal,
    ClockSignal,
    InstructionCount,
    Value,
    Value64,
    CounterInterface,
    WendraMaster,
    WendraSlave
};

/// One port, or an array of count ports named "name[i]" (count 0: a single
/// port named as given).
struct PortRow
{
    char const* name;
    PortKind kind;
    std::uint32_t count;
};

/// One parameter as the model declares it to its factory.
struct ParameterRow
{
    std::uint32_t id;
    char const* name;
    vexal::VOKAParamType_t type;
    std::int64_t minValue;
    std::int64_t maxValue;
    std::int64_t defaultValue;
    char const* defaultText;
    bool runTime;
    char const* description;
};

/// Everything that tells one model from another; the models are inert apart
/// from their cores.
struct ModelDescription
{
    char const* modelName;
    char const* targetName;
    char const* description;
    PortRow const* ports;
    std::size_t portCount;
    ParameterRow const* parameters;
    std::size_t parameterCount;
    /// 0: executes nothing; 1: the model is a core; above 1: the model holds
    /// that many cores, debuggable instances "cpu0", "cpu1"...
    std::uint32_t cores;
    /// Width of the cores' addresses and program counters in bits; 0 without
    /// cores.
    std::uint32_t addressBits;
};

/// The description of the named model, or null for a model Zentra lacks.
ModelDescription const* findModel(char const* modelName);

}  // namespace zentra_standin

#endif
