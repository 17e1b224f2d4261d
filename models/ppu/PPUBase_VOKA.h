#ifndef MODELS_PPU_PPUBASE_VOKA_H
#define MODELS_PPU_PPUBASE_VOKA_H

#include "Framework/components/VOKAInterface.h"

#include <cstdint>
#include <string>

namespace PPUBaseNS {

class PowerPolicyUnitBase;

/// The debug view of a power policy unit: target "PPUBase" until the unit
/// names it, version "11.23.25", one group "Default" with every register of
/// the unit's map, its offset as register id. Debugger accesses take the
/// unit's bus path (readRegister, writeRegister) with its traces and side
/// effects, and always answer success: a refused read gives 0. Owned by the
/// unit; accesses on the simulation thread.
class PPUBase_VOKA : public tq::VOKAInterface
{
public:
    PPUBase_VOKA(std::string const& instanceName, zg::ComponentBase* engine, PowerPolicyUnitBase& unit);
    ~PPUBase_VOKA() override;

    /// Lists the unit's registers; once its map is complete.
    void setupRegisters();
    /// At most 1,023 characters of `name` become the target name.
    void setTargetName(std::string const& name);

protected:
    std::uint32_t registerReadHook(std::uint32_t value, void* data, std::uint32_t capacity, bool sideEffects) override;
    std::uint32_t registerWriteHook(std::uint32_t value, void const* data, bool sideEffects) override;

private:
    PowerPolicyUnitBase* unit_;
};

}  // namespace PPUBaseNS

#endif
