#ifndef FRAMEWORK_PV_EXCLUSIVE_WENDRAEXCLUSIVEMONITORVOKA_H
#define FRAMEWORK_PV_EXCLUSIVE_WENDRAEXCLUSIVEMONITORVOKA_H

#include "Framework/components/VOKAInterface.h"
#include "Framework/pv/exclusive/ExclusiveMonitor.h"

#include <cstdint>
#include <string>

namespace pv {

/// The exclusive monitor's debug view: target "WendraExclusiveMonitor",
/// version "11.23.25", one register group "GLOBAL_MONITOR_<i>" per monitor
/// with the registers 5i to 5i + 4 (MASTER_ID, STATE, ADDRESS, SECURE_STATE,
/// EXTENT). Reads show the entry through the engine's debug interface;
/// writes are refused (the view never changes what the platform does).
/// Owned by the component; registers are read on the simulation thread.
class WendraExclusiveMonitorVOKA : public tq::VOKAInterface
{
public:
    /// Register offsets within a monitor's group.
    enum RegisterOffset : std::uint32_t
    {
        MasterIdRegister = 0,
        StateRegister = 1,
        AddressRegister = 2,
        SecureStateRegister = 3,
        ExtentRegister = 4,
        RegistersPerMonitor = 5,
    };

    /// Describes the registers of `numberOfMonitors` monitors; `granuleSize`
    /// in bytes (0: the whole address space).
    WendraExclusiveMonitorVOKA(std::string const& instanceName, zg::ComponentBase* engine,
                               std::int32_t numberOfMonitors, std::uint64_t granuleSize);
    ~WendraExclusiveMonitorVOKA() override;

    /// Not owned; null until the engine exists (registers then read 0).
    void setDebugInterface(ExclusiveMonitor::DebugInterface* monitors) { monitors_ = monitors; }

    /// The value register `registerId` shows (0 for an unknown id).
    std::uint64_t registerValue(std::uint32_t registerId) const;

protected:
    std::uint32_t registerReadHook(std::uint32_t value, void* data, std::uint32_t capacity, bool sideEffects) override;
    std::uint32_t registerWriteHook(std::uint32_t value, void const* data, bool sideEffects) override;

private:
    ExclusiveMonitor::DebugInterface* monitors_ = nullptr;
    std::int32_t numberOfMonitors_;
    std::uint64_t granuleSize_;
};

}  // namespace pv

#endif
