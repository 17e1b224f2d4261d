#ifndef PLATFORM_SECURE_ENCLAVE_MESSAGES_H
#define PLATFORM_SECURE_ENCLAVE_MESSAGES_H

// Texts of the secure enclave's register blocks, collator and one-time
// programmable memory, each exactly as the system prints it. Paths, names
// and numbers travel as arguments. The texts these blocks share with the host
// blocks (invalid register addresses, reset traces, the OR gate's traces)
// live in host_blocks::msg.

namespace secure_enclave {
namespace msg {

// Chassis control registers. "%s" first is the instance path below the top.
/// Standard output traces, diagnostics 4.
constexpr char const kResetInEnter[] = "%s::reset_in(%s) enter\n";
constexpr char const kInterruptInputEnter[] = "%s::secenc_chs_intisr_input[%u](%s) enter\n";
constexpr char const kHostResetEnter[] = "%s::host_reset() enter\n";
constexpr char const kHostResetLeave[] = "%s::host_reset() leave\n";
constexpr char const kHostResetHandlerEnter[] = "%s::host_reset_handler() enter\n";
/// Path, the handled value.
constexpr char const kHostResetHandlerValue[] = "%sHOST_SYS_RST_CTRL set to 0x%x\n";
constexpr char const kHostResetHandlerLeave[] = "%s::host_reset_handler() leave\n";
/// Info from diagnostics 1: path, register name, written value, then the
/// selection and the delay, or the delay alone when the clock is gated.
constexpr char const kClockSelect[] = "%s: %s set to 0x%x (clksel: %u, delay: %u)\n";
constexpr char const kClockGated[] = "%s: %s set to 0x%x (Gated, delay: %u)\n";
/// Path, register name, written value, divisor.
constexpr char const kClockDivider[] = "%s: %s set to 0x%x (divider: %x)\n";

// The collator's traces name the type, not the instance.
constexpr char const kCollatorTraceName[] = "Halvo_SE_Interrupt_Collator";

// One-time programmable memory. "%s" first is the hierarchical name.
constexpr char const kOutsideMemory[] = "%s - Address 0x%llx is outside of memory. Aborting.\n";
constexpr char const kOtpSizeTooLarge[] = "%s - OTP size 0x%llxis greater than device size 0x%llx";
constexpr char const kSizeNotSupported[] = "%s - Memory size %lld is not supported";
/// Name, path.
constexpr char const kOpenCreateFailed[] = "%s - Failed to open/create nvm file '%s'";
constexpr char const kReadFailed[] = "%s - Failed to read file '%s'";
constexpr char const kImageSmaller[] = "%s - NVM OTP image file '%s' is smaller than the device";
constexpr char const kImageLarger[] = "%s - NVM OTP image file '%s' is larger than the device";
constexpr char const kReopenFailed[] = "%s - Failed to open nvm file '%s'";
constexpr char const kWriteFailed[] = "%s - Failed to write nvm file '%s'";

// The composition. "%s" first is the instance path below the top.
/// Standard output traces: entry and leave from diagnostics 4, the rest
/// from diagnostics 1; the state's name second.
constexpr char const kDirectResetEnter[] = "%s::directreset(%s) enter\n";
constexpr char const kPeripheralsResetEnter[] = "%s::secenc_peripherals_reset(%s) enter\n";
constexpr char const kDirectResetPulsing[] = "%s::directreset: pulsing VantelL11 sysreset & poreset\n";
constexpr char const kDirectResetClearing[] = "%s::directreset: clearing VantelL11 sysreset & poreset\n";
constexpr char const kDirectResetLeave[] = "%s::directreset() leave\n";
/// The exception of a child its factory did not make: the composition's
/// name, the child's.
constexpr char const kChildNotMade[] = "%s: the factory of child '%s' made no component";

}  // namespace msg
}  // namespace secure_enclave

#endif
