#ifndef FRAMEWORK_PV_MEMORY_BUSSLAVEVOKA_H
#define FRAMEWORK_PV_MEMORY_BUSSLAVEVOKA_H

#include "Framework/components/TraceSource.h"
#include "Framework/components/VOKATraceStub.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/trace/sources/EventValue.h"

#include <cstdint>
#include <string>

namespace pv {

/// The debug view of a bus slave built with a context: target "WendraSlave",
/// version "11.23.25", registered as the slave's "vexal.VOKA2", with the
/// slave's four trace sources in its component trace. Owned by the slave;
/// simulation thread only.
class BusSlave::BusSlave_VOKA : public tq::VOKATraceStub
{
public:
    /// "Ravlen.Warning.uninitialized_data_read": PADDR, WIDTH (bits), MASK, MASK2.
    class warning_uninitialized_data_read_t
        : public trace_source_t<void(std::uint64_t, std::uint8_t, std::uint64_t, std::uint64_t)>
    {
    public:
        void declareSource() override;
    };

    /// "Ravlen.Warning.unmonitored_exclusive_access": PADDR, NS, DIRECTION.
    class warning_unmonitored_exclusive_access_t : public trace_source_t<void(std::uint64_t, bool, std::uint32_t)>
    {
    public:
        void declareSource() override;
    };

    /// "ATOMIC_SLAVE_ACCESS": MASTER, PADDR, NS, OPERATION, ACCESS_RESULT,
    /// OPERAND_VALUE, COMPARE_VALUE, LOAD_VALUE, STORE_VALUE (up to 16 bytes each).
    class atomic_slave_access_t
        : public trace_source_t<void(std::uint32_t, std::uint64_t, bool, std::uint32_t, std::uint32_t, zg::TraceBytes,
                                     zg::TraceBytes, zg::TraceBytes, zg::TraceBytes)>
    {
    public:
        void declareSource() override;
    };

    /// "DMI_BUS_SLAVE": DMI_OPERATION, ADDRESS, SIZE, STORAGE.
    class bus_slave_dmi_t : public trace_source_t<void(std::uint32_t, std::uint64_t, std::uint32_t, std::uint64_t)>
    {
    public:
        void declareSource() override;
    };

    /// Registers the view on the slave and adds the declared sources to its
    /// component trace, in the order above.
    BusSlave_VOKA(std::string const& instanceName, zg::SimulationContext* context, BusSlave* slave);
    ~BusSlave_VOKA() override;

    warning_uninitialized_data_read_t uninitialisedRead;
    warning_unmonitored_exclusive_access_t unmonitoredExclusive;
    atomic_slave_access_t atomicAccess;
    bus_slave_dmi_t dmi;
};

}  // namespace pv

#endif
