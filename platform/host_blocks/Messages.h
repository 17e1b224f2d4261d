#ifndef PLATFORM_HOST_BLOCKS_MESSAGES_H
#define PLATFORM_HOST_BLOCKS_MESSAGES_H

// Texts of the host register blocks and small components, each exactly as
// the system prints it. Paths, names and numbers travel as arguments of the
// formats below, never as formats. "%s" first is the instance path below the
// top component unless a text says otherwise.

namespace host_blocks {
namespace msg {

constexpr char const kStateSet[] = "Set";
constexpr char const kStateClear[] = "Clear";

// Component resets traced from diagnostics 4 (standard output).
constexpr char const kResetEnter[] = "%s::reset() enter\n";
constexpr char const kResetAboutToResetChildren[] = "%s::reset() about to trigger composition.reset()\n";
constexpr char const kResetLeave[] = "%s::reset() leave\n";

// Host system control registers.
constexpr char const kCtrlWriteTrace[] = "%s: write of 0x%x to 0x%x\n";
constexpr char const kCtrlInvalidRead[] = "%s: Read access error: Invalid address 0x%x\n";
constexpr char const kCtrlInvalidWrite[] = "%s: Write access error: Invalid address 0x%x\n";
/// Without the instance path.
constexpr char const kClusterConfigLocked[] = "HOST_LOCK is set, cannot write to CLUS_CFG register\n";
constexpr char const kClusterConfigMissing[] = "CLUS_CFG not implemented for all HOST_CPU_TYPE\n";
/// Core number.
constexpr char const kProcessorConfigLocked[] = "HOST_LOCK is set, cannot write to PE_CFG%uregisters\n";
/// HOST_CPU_TYPE.
constexpr char const kResetVectorMissing[] = "PE_RVBAR_LW not implemented for HOST_CPU_TYPE=%u\n";
/// Path, core (standard output).
constexpr char const kTurningOnCpu[] = "%sTurning on CPU-%u...\n";
/// Path, register name, value, selection, selection.
constexpr char const kHostCpuClockControl[] = "%s: %s set to 0x%x (new clkselect: %u)clksel: %u)\n";
/// Path, register name, value, selection (0).
constexpr char const kHostCpuClockGated[] = "%s: %s set to 0x%x (new clkselect: %u)Gated)\n";
/// Path, register name, value, divider.
constexpr char const kClockDivider[] = "%s: %s set to 0x%x ( divider: %u)\n";
/// Path, register name, value, selection.
constexpr char const kClockControl[] = "%s: %s set to 0x%x (new clkselect: %u)\n";
/// The second message: the whole first message, then the selection (path,
/// name, value, selection, selection, delay) or, for selection 0, "Gated"
/// (path, name, value, selection, delay).
constexpr char const kClockControlSelected[] = "%s: %s set to 0x%x (new clkselect: %u)\nclkselect: %udelay: %u)\n";
constexpr char const kClockControlGated[] = "%s: %s set to 0x%x (new clkselect: %u)\nGateddelay: %u)\n";
/// Standard output traces of the reset inputs and external systems.
constexpr char const kPoresetEnter[] = "%s::poreset(%s) enter\n";
constexpr char const kSysresetreqEnter[] = "%s::sysresetreq(%s) enter\n";
constexpr char const kSysresetreqLeave[] = "%s::sysresetreq() leave\n";
constexpr char const kExtSysResetEnter[] = "%s::es_reset() enter\n";
constexpr char const kExtSysResetLeave[] = "%s::es_reset() leave\n";
constexpr char const kExtSysHandlerEnter[] = "%s::es_reset_handler() enter\n";
/// Path, system, value.
constexpr char const kExtSysHandlerValue[] = "%sEXT_SYS%u_RST_CTRL set to 0x%x\n";
constexpr char const kExtSysHandlerLeave[] = "%s::es_reset_handler() leave\n";
/// Path, input, state.
constexpr char const kPpuInterruptEnter[] = "%s::host_ppu_intr_input[%u](%s) enter\n";

// Host system identification and boot instruction registers.
constexpr char const kReservedRead[] = "%s: Read access error : Reserved space at 0x%x\n";
constexpr char const kDebugReservedRead[] = "%s: Debugging allows accesing reserved space at 0x%x\n";
/// Path, master id, offset.
constexpr char const kWrongMaster[] = "%s: Write access error : Attempt to write by master id=%uat addr=0x%x\n";
constexpr char const kWriteOnce[] = "%s: Write access error : Attempt to write register more than once at 0x%x\n";
constexpr char const kReadOnlyWrite[] = "%s: Write access error : Read Only register at 0x%x\n";
constexpr char const kReservedWrite[] = "%s: Write access error : Reserved space at 0x%x\n";
/// Path, state (standard output).
constexpr char const kBirResetEnter[] = "%s::bir_reset(%s) enter\n";

// Placeholder bus slave. "%s" first is the instance name where a text says
// "name".
/// Name, address, then the fail message and a line end.
constexpr char const kFailRead[] = "%s: read access to defined APB interface at 0x%010llx %s\n";
/// Name, data, address, then the fail message.
constexpr char const kFailWrite[] = "%s: write of 0x%08x to defined APB interface at 0x%010llx %s\n";
constexpr char const kNotPresent[] = "instance not present in this model configuration, aborting";
/// Name, address, then kWarnOnce or nothing.
constexpr char const kUndefinedRead[] =
    "%s: read access to defined APB interface at 0x%010llx not implemented in model.%s\n";
/// Name, data, address, then kWarnOnce or nothing.
constexpr char const kUndefinedWrite[] =
    "%s: write of 0x%08x to defined APB interface at 0x%010llx not implemented in model.%s\n";
constexpr char const kWarnOnce[] = " The 'warn_once' parameter is set, so subsequent warnings will be suppressed.";
/// Path, text.
constexpr char const kPeriphIdLength[] = "%s: periph_id string %s is not 24 characters long\n";
/// Path, value.
constexpr char const kPeriphFrameSize[] = "%s: periph_framesize value %d should be 4 or 64\n";
/// Path, field.
constexpr char const kFieldWithoutColon[] = "%s: field '%s' in a generic-addresses definition has no colon\n";
/// ID offset, ID mask, RAM offset, RAM mask (no path).
constexpr char const kOverlap[] = "Overlap between %x/%x and %x/%x\n";
constexpr char const kBothIdForms[] = "%s: can't use both periphid_24 and periphid_generic\n";
/// Path, address.
constexpr char const kConfusedPeriphId[] = "%s: address %010llx has terribly confused the periph_id mechanism\n";

// Wide OR gate (standard output, from diagnostics 4). Name first.
constexpr char const kGateSetValue[] = "%s::setvalue(%u,%s)\n";
constexpr char const kGateUsingInput[] = "%s using input %u which is %s\n";
constexpr char const kGateCalculation[] = "%s calculation returned %s\n";
constexpr char const kGateReturning[] = "%s returning %s\n";
constexpr char const kGateInputSet[] = "set";
constexpr char const kGateInputClear[] = "clear";

// Generic timer. Standard-output traces unless a text is marked as a
// message (warning or fatal error).
/// Path, bytes, "Secure" or "Non-Secure", offset.
constexpr char const kCtlReadTrace[] = "%s: CNTCTLBase %u-byte %s read at offset 0x%llx\n";
/// Path, bytes, security, low 32 bits of the data, offset.
constexpr char const kCtlWriteTrace[] = "%s: CNTCTLBase %u-byte %s write of 0x%x at offset 0x%llx\n";
constexpr char const kSecure[] = "Secure";
constexpr char const kNonSecure[] = "Non-Secure";
/// Without the instance path.
constexpr char const kGeneratingAbort[] = "==> generating Abort\n";
/// Warnings.
constexpr char const kCntfrqNonSecure[] = "%s: attempt to write CNTFRQ from non-secure mode\n";
constexpr char const kCntnsarNonSecure[] = "%s: attempt to write CNTNSAR from non-secure mode\n";
constexpr char const kCnttidrReadOnly[] = "%s: Attempt to write read-only register CNTTIDR\n";
/// Fatal errors: path, character, text; path, num_timers.
constexpr char const kFrameSecurityCharacter[] = "%s: unexpected character '%c' in frame_security string %s\n";
constexpr char const kFrameSecurityLength[] =
    "%s: frame_security parameter specified, but the value doesn't define N/S/X security for precisely %d frames\n";
/// Path, frame, bytes, offset; path, frame, bytes, data, offset.
constexpr char const kFrameReadTrace[] = "%s: CNTBase%d %u-byte read at offset 0x%llx\n";
constexpr char const kFrameWriteTrace[] = "%s: CNTBase%d %u-byte write of 0x%llx at offset 0x%llx\n";
/// Path, frame, frame.
constexpr char const kCntpctlReadBlocked[] = "%s: CNTBase%d.cntpctl read blocked by cntacr%d\n";
constexpr char const kCntpctlWriteBlocked[] = "%s: CNTBase%d.cntpctl write blocked by cntacr%d\n";
/// Warnings: path, frame, offset (and register name).
constexpr char const kFrameInvalidRead[] = "%s: CNTBase%d access(read) error: invalid address 0x%llx\n";
constexpr char const kFrameInvalidWrite[] = "%s: CNTBase%d access(write) error: invalid address 0x%llx\n";
constexpr char const kFrameReadOnly[] = "%s: CNTBase%d access(write) error: register 0x%llx (%s) is read-only\n";
/// Path, frame, value; the line is ended by kIrqClearedSuffix or a line end.
constexpr char const kCompareUpdated[] = "%s: CNTBase%d: compare value updated to 0x%llx";
constexpr char const kIrqClearedSuffix[] = ", IRQ cleared\n";
constexpr char const kLineEnd[] = "\n";
/// Path, frame, "enabled" or "disabled", "masked" or "unmasked".
constexpr char const kTimerState[] = "%s: CNTBase%d timer is %s, %s\n";
constexpr char const kEnabled[] = "enabled";
constexpr char const kDisabled[] = "disabled";
constexpr char const kMasked[] = "masked";
constexpr char const kUnmasked[] = "unmasked";
/// Path, frame.
constexpr char const kIrqCleared[] = "%s: CNTBase%d IRQ cleared\n";
constexpr char const kIrqUncovered[] = "%s: CNTBase%d IRQ set: imask cleared and uncovered it\n";
constexpr char const kAutoIncrementIrqCleared[] = "%s: CNTBase%d auto-increment mode IRQ cleared\n";
constexpr char const kTimerFiring[] = "%s: CNTBase%d timer firing\n";
constexpr char const kInterruptFired[] = "%s: CNTBase%d interrupt fired\n";
constexpr char const kInterruptMasked[] = "%s: CNTBase%d interrupt not fired, because IMASK bit in CNTP_CTL is set\n";
/// Path, line completed by kCounterValue.
constexpr char const kSignalUpdate[] = "%s: CounterInterface::signalUpdate: ";
constexpr char const kCounterValue[] = "counter value 0x%llx\n";
/// Frame, value (no path).
constexpr char const kCompareValue[] = "==> CNTBase%d compare value 0x%llx\n";
/// Path, 1 or 0.
constexpr char const kSetEnabled[] = "%s: CounterInterface::setEnabled(%d) has been invoked\n";
constexpr char const kEventUpdate[] = "%s: CounterInterface::eventUpdate called unexpectedly\n";

// Generic watchdog: messages (warnings unless marked), without line ends,
// starting with the instance name. "%llx" values are offsets and data,
// "%u" the width code (log2 of the bytes).
constexpr char const kWatchdogControlReadLog[] = "%s: Control Frame read at offset 0x%llx, width=%u";
constexpr char const kWatchdogControlWriteLog[] = "%s: Control Frame write at offset 0x%llx, width=%u, data=0x%llx";
constexpr char const kWatchdogRefreshReadLog[] = "%s: Refresh Frame read at offset 0x%llx, width=%u";
constexpr char const kWatchdogRefreshWriteLog[] = "%s: Refresh Frame write at offset 0x%llx, width=%u, data=0x%llx";
/// Without the name.
constexpr char const kWatchdogAbort[] = "==> generating Abort";
constexpr char const kWatchdogControlInvalidRead[] = "%s: Control Frame access(read) error: Invalid address 0x%llx";
constexpr char const kWatchdogRefreshInvalidRead[] = "%s: Refresh Frame access(read) error: Invalid address 0x%llx";
constexpr char const kWatchdogRefreshInvalidWrite[] = "%s: Refresh Frame access(write) error: invalid address 0x%llx";
/// Name, arch_version.
constexpr char const kWatchdogReservedOffset[] = "%s : Address 0xc is reserved in architecture version %u";
/// Name, "enabled" or "disabled" (kEnabled, kDisabled).
constexpr char const kWatchdogSignalUpdate[] = "%s: CounterInterface::signalUpdate() invoked: watchdog is %s";
constexpr char const kWatchdogEventUpdate[] =
    "%s: CounterInterface::eventUpdate() unexpectedly invoked: watchdog is %s";
/// Name, 1 or 0.
constexpr char const kWatchdogSetEnabled[] = "%s: CounterInterface::setEnabled(%d) has been invoked";
/// Information: name, "Secure" or "Non-Secure" (kSecure, kNonSecure).
constexpr char const kWatchdogConfigured[] = "%s: device is configured %s";

}  // namespace msg
}  // namespace host_blocks

#endif
