#ifndef PLATFORM_TOP_MESSAGES_H
#define PLATFORM_TOP_MESSAGES_H

// Texts of the platform's top-level compositions, each exactly as the system
// sends it. The board's messages begin with its instance path below the
// platform ("board", the first argument) and go out as component messages
// with the severity given.

namespace top {
namespace msg {

/// A secure-enclave flash access beyond the enforced size, with diagnostics
/// above 3 (error); second argument: the size in KiB.
constexpr char const kSeFlashOutOfRange[] = "%s: Address out of range: Flash size set to %u\n";
/// se_flash_size at init is none of the supported sizes (info); second
/// argument: the size given in KiB.
constexpr char const kUnsupportedSeFlashSize[] = "%s: Unsupported SE Flash size %uKB. Defaulting to 64KB.\n";
/// A card's presence report with diagnostics above 3 (info); second argument:
/// the new flag, 1 or 0.
constexpr char const kMmcPresent[] = "%s: mmc_present set to %u\n";
constexpr char const kMmc2Present[] = "%s: mmc_2_present set to %u\n";
/// A press or release of the dashboard's power-on reset button reaching the
/// platform at diagnostics above 0 (info); the argument: "Set" or "Clear".
constexpr char const kPoresetButton[] = "Power-On Reset button %s\n";

}  // namespace msg
}  // namespace top

#endif
