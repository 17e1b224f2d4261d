#ifndef FRAMEWORK_PV_EXCLUSIVE_WENDRAEXCLUSIVEMONITORVOKA_H
#define FRAMEWORK_PV_EXCLUSIVE_WENDRAEXCLUSIVEMONITORVOKA_H

#include "Framework/components/VOKAInterface.h"
#include "Framework/pv/exclusive/ExclusiveMonitor.h"

#include <cstdint>
#include <string>

namespace pv {

/// The exclusive monitor's debug view: target "WendraExclusiveMonitor",
/// version "11.23.25", one register group "GLOBAL_MONITOR_<i>" per monitor
/// with the registers of values 5i to 5i + 4 (MASTER_ID, STATE, ADDRESS,
/// SECURE_STATE, EXTENT); the read hook receives that value. The view
/// numbers its entries itself, the STATE and NS fields included. Reads show the entry through the engine's debug
/// interface (EXTENT: the granule size); the registers are read-only and writes have no effect (a debugger never
/// changes what the platform does). Answers "CheckpointInterface0" with the engine's checkpoint interface. Owned by the
/// component; registers are read on the simulation thread.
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
    /// "CheckpointInterface0", revision 0; not owned.
    void setCheckpointInterface(vexal::Plexon* checkpoint) { checkpoint_ = checkpoint; }

    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actualRevision) override;

    /// The value register `registerId` shows (0 for an unknown id).
    std::uint64_t registerValue(std::uint32_t registerId) const;

protected:
    std::uint32_t registerReadHook(std::uint32_t value, void* data, std::uint32_t capacity, bool sideEffects) override;
    std::uint32_t registerWriteHook(std::uint32_t value, void const* data, bool sideEffects) override;

private:
    ExclusiveMonitor::DebugInterface* monitors_ = nullptr;
    vexal::Plexon* checkpoint_ = nullptr;
    std::int32_t numberOfMonitors_;
    std::uint64_t granuleSize_;
};

}  // namespace pv

#endif
