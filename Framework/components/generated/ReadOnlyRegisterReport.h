#ifndef FRAMEWORK_COMPONENTS_GENERATED_READONLYREGISTERREPORT_H
#define FRAMEWORK_COMPONENTS_GENERATED_READONLYREGISTERREPORT_H

#include "Framework/components/VOKAViewTables.h"
#include "Framework/components/generated/ComponentTypes.h"

#include <cstdint>

namespace Meridan_NMS {

/// The wide write (a zg::RegisterWideFunction) of a read-only register in a
/// generated register table: `component` is the FennickComponent, which
/// sends the warning "<instance path below the top>: Write access error: Read
/// only register - 0x<id>" and a line feed through its message channel. The
/// register keeps its value; the value and the side-effects flag are not
/// read. Returns 0. Simulation thread.
zg::AccessFuncResult reportReadOnlyRegisterWrite(void* component, std::uint32_t registerId, std::uint64_t* words,
                                                 bool doSideEffects);
/// The same, with no ": " between the instance path and "Write", as the
/// register tables of the host and enclave system control, I/O and
/// serial-communication-control blocks report it.
zg::AccessFuncResult reportReadOnlyRegisterWriteUnseparated(void* component, std::uint32_t registerId,
                                                            std::uint64_t* words, bool doSideEffects);

/// The wide write that a type's register table gives its read-only
/// registers (ComponentTypeRow::readOnlyReport); null for None.
zg::RegisterWideFunction* readOnlyRegisterWriteReport(ReadOnlyReport form);

}  // namespace Meridan_NMS

#endif
