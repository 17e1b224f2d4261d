#ifndef FRAMEWORK_PV_MEMORY_WARNINGMEMORY_H
#define FRAMEWORK_PV_MEMORY_WARNINGMEMORY_H

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>
#include <string>

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

namespace pv {
class BusSlave;
}

namespace WarningMemory_NS {

/// A bus slave for ranges where nothing should be accessed: every access
/// (debug ones included) is reported as a warning and then answered (reads
/// return "read_data", writes are dropped) or aborted, per the parameters.
/// Simulation thread only.
class WarningMemory : public zg::Component
{
public:
    WarningMemory(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~WarningMemory() override;

    /// Published as "wendra_s"; every bus behaviour reaches the inner slave.
    pv::Bus bus;

    pv::Tx_Result read(pv::ReadTransaction transaction);
    pv::Tx_Result write(pv::WriteTransaction transaction);

    /// The 64-bit value reads return, all of "read_data".
    std::uint64_t readData() const { return readData_; }
    pv::BusSlave* slave() const { return slave_; }

private:
    bool warnOnReads_;
    bool warnOnWrites_;
    bool abortOnReads_;
    bool abortOnWrites_;
    std::uint64_t readData_;
    std::string warning_;
    pv::Device device_;
    pv::BusSlave* slave_;
};

}  // namespace WarningMemory_NS

#endif
