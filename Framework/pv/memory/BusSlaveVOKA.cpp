#include "Framework/pv/memory/BusSlaveVOKA.h"

#include "Framework/pv/memory/Messages.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/RuvoTrace.h"

#include <cstring>

namespace pv {

namespace {

// Sets the name and description of a source while they are still empty.
void nameSource(zg::EventSourceBase& source, char const* name, char const* description)
{
    if (std::strlen(source.getName()) == 0)
        source.setName(name);
    if (std::strlen(source.getDescription()) == 0)
        source.setDescription(description);
}

constexpr char const kPhysicalAddress[] = "Physical address";
constexpr char const kNonSecure[] = "Transaction is Non-Secure";

}  // namespace

void BusSlave::BusSlave_VOKA::warning_uninitialized_data_read_t::declareSource()
{
    nameSource(*this, msg::memory::kUninitialisedReadSource, msg::memory::kUninitialisedReadDescription);
    addField(this, "PADDR", zg::TraceFieldInfo(kPhysicalAddress), RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, "WIDTH", zg::TraceFieldInfo("Bit width of access"), RUVO::v1::kFieldUnsigned, 1, 0);
    addField(this, "MASK", zg::TraceFieldInfo("Set bits indicate uninitialized data in bits [63:0]"),
             RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, "MASK2", zg::TraceFieldInfo("Set bits indicate uninitialized data in bits [127:64]"),
             RUVO::v1::kFieldUnsigned, 8, 0);
}

void BusSlave::BusSlave_VOKA::warning_unmonitored_exclusive_access_t::declareSource()
{
    nameSource(*this, msg::memory::kUnmonitoredExclusiveSource, msg::memory::kUnmonitoredExclusiveDescription);
    addField(this, "PADDR", zg::TraceFieldInfo(kPhysicalAddress), RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, "NS", zg::TraceFieldInfo(kNonSecure), RUVO::v1::kFieldBool, 1, 0);
    zg::TraceFieldInfo direction("Access direction (read/write)");
    direction.addEnumValue(0, "write").addEnumValue(1, "read");
    addField(this, "DIRECTION", direction, RUVO::v1::kFieldEnum, 4, 0);
}

void BusSlave::BusSlave_VOKA::atomic_slave_access_t::declareSource()
{
    nameSource(*this, msg::memory::kAtomicSource, msg::memory::kAtomicDescription);
    addField(this, "MASTER", zg::TraceFieldInfo("ID of master which initiated the transaction"),
             RUVO::v1::kFieldUnsigned, 4, 0);
    addField(this, "PADDR", zg::TraceFieldInfo(kPhysicalAddress), RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, "NS", zg::TraceFieldInfo(kNonSecure), RUVO::v1::kFieldBool, 1, 0);
    addField(this, "OPERATION", zg::TraceFieldInfo("Type of atomic operation"), RUVO::v1::kFieldUnsigned, 4, 0);
    zg::TraceFieldInfo result("Result of atomic access");
    result.addEnumValue(0, "SUCCESS").addEnumValue(1, "READ_FAIL").addEnumValue(2, "WRITE_FAIL");
    addField(this, "ACCESS_RESULT", result, RUVO::v1::kFieldEnum, 4, 0);
    addField(this, "OPERAND_VALUE", zg::TraceFieldInfo("Incoming operand value provided by core"),
             RUVO::v1::kFieldUnsigned, 0, 16);
    addField(this, "COMPARE_VALUE", zg::TraceFieldInfo("Value to be compared with memory by CAS"),
             RUVO::v1::kFieldUnsigned, 0, 16);
    addField(this, "LOAD_VALUE", zg::TraceFieldInfo("Value to be loaded from memory as a result of atomic operation"),
             RUVO::v1::kFieldUnsigned, 0, 16);
    addField(this, "STORE_VALUE", zg::TraceFieldInfo("Value to be stored to memory as a result of atomic operation"),
             RUVO::v1::kFieldUnsigned, 0, 16);
}

void BusSlave::BusSlave_VOKA::bus_slave_dmi_t::declareSource()
{
    nameSource(*this, msg::memory::kDmiSource, msg::memory::kDmiDescription);
    zg::TraceFieldInfo operation("DMI Operation");
    operation.addEnumValue(0, "CHANNEL_READ_ACCESS_READ")
        .addEnumValue(1, "CHANNEL_READ_ACCESS_WRITE")
        .addEnumValue(2, "CHANNEL_WRITE_ACCESS_READ")
        .addEnumValue(3, "CHANNEL_WRITE_ACCESS_WRITE")
        .addEnumValue(4, "CLEAR")
        .addEnumValue(5, "SET_STORAGE");
    addField(this, "DMI_OPERATION", operation, RUVO::v1::kFieldEnum, 4, 0);
    addField(this, "ADDRESS", zg::TraceFieldInfo("Adress of DMI operation"), RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, "SIZE", zg::TraceFieldInfo("Size of DMI operation"), RUVO::v1::kFieldUnsigned, 4, 0);
    addField(this, "STORAGE", zg::TraceFieldInfo("Storage pointer"), RUVO::v1::kFieldUnsigned, 8, 0);
}

BusSlave::BusSlave_VOKA::BusSlave_VOKA(std::string const& instanceName, zg::SimulationContext* context, BusSlave* slave)
    : tq::VOKATraceStub(context, msg::memory::kSlaveTargetName, instanceName, slave)
{
    zg::ComponentTrace& trace = getComponentTrace();
    zg::EventSourceBase* const sources[] = {&uninitialisedRead, &unmonitoredExclusive, &atomicAccess, &dmi};
    trace_source_details::base* const kits[] = {&uninitialisedRead, &unmonitoredExclusive, &atomicAccess, &dmi};
    for (std::size_t i = 0; i < 4; ++i) {
        kits[i]->declareSource();
        trace.addTraceSource(sources[i]);
    }
}

BusSlave::BusSlave_VOKA::~BusSlave_VOKA() = default;

}  // namespace pv
