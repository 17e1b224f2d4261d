#ifndef FRAMEWORK_PV_ZOLVAR_MESSAGES_H
#define FRAMEWORK_PV_ZOLVAR_MESSAGES_H

// Every text that the Zolvar cache prints, exactly as printed. Texts starting
// "Zolvar: ERROR" go to standard error, the others to standard output.
// Format strings take printf arguments in the order their comment gives.

namespace Zolvar {
namespace msg {

// Reading the configuration.
constexpr char const kEmptyFileName[] = "Zolvar: ERROR - Configuration file name should not be empty.\n";
/// Path.
constexpr char const kCouldNotOpen[] = "Zolvar: ERROR - Could not open '%s'\n";
/// Path.
constexpr char const kConfigurationFailure[] = "Zolvar: ERROR - exit because of configuration failure in '%s'\n";
/// Line number, the code character.
constexpr char const kUnrecognisedCode[] = "Zolvar: ERROR - Line %llu, Unrecognised code '%c'\n";
/// Line number, the code character: a missing or unreadable operand (a number
/// that is no hexadecimal or wider than 64 bits, an 'M' line without pattern).
constexpr char const kBadOperand[] = "Zolvar: ERROR - Line %llu, Bad operand for code '%c'\n";
constexpr char const kOptionADeprecated[] =
    "Zolvar: option 'A' was deprecated, please update your configuration file.\n";
constexpr char const kTooManyMasterIds[] = "Zolvar: ERROR - too many master ids\n";
constexpr char const kEnableAllMasters[] = "Zolvar: Enable ALL masters\n";
/// Pattern.
constexpr char const kEnableMastersContaining[] = "Zolvar: Enable masters with an id containing '%s'\n";
constexpr char const kSingleThreaded[] = "Zolvar: Configured for single-threaded use only\n";
constexpr char const kGlobalMonitorWarning[] =
    "Zolvar: WARNING: Global monitor configuration may not match IP being modelled.\n";

// Ranges and aliases: the storage error prefix takes one of the reasons below.
/// Reason.
constexpr char const kStorageError[] = "Zolvar: ERROR in Storage - %s\n";
constexpr char const kRangeBaseAlign[] = "range base must be aligned to slab size";
constexpr char const kRangeSizeAlign[] = "range size must be aligned to slab size";
constexpr char const kRangeEmpty[] = "range cannot be empty";
constexpr char const kRangeBaseOutside[] = "range base outside of address space size";
constexpr char const kRangeSizeOutside[] = "range size outside of address space size";
constexpr char const kAliasBaseAlign[] = "aliased range bases must be aligned to slab size";
constexpr char const kAliasSizeAlign[] = "aliased range size must be aligned to slab size";
constexpr char const kAliasOverflow[] = "aliased range overflows address space size";
constexpr char const kAliasOverlap[] = "aliased ranges cannot be empty, equal or overlapping";
constexpr char const kAliasTableFull[] = "alias range table full";
constexpr char const kFailedToGainDmi[] = "failed to gain DMI";
/// "Add" or "Remove", then base high, base low, end high, end low (32-bit halves).
constexpr char const kRangeTrace[] = "Zolvar: %s range 0x%02llx_%08llx...%02llx_%08llx\n";
constexpr char const kAdd[] = "Add";
constexpr char const kRemove[] = "Remove";
/// base1, end1, base2, end2, each as high and low 32-bit halves.
constexpr char const kAliasTrace[] =
    "Zolvar: Alias range 0x%02llx_%08llx...%02llx_%08llx <=> 0x%02llx_%08llx...%02llx_%08llx\n";

// Trace switching and the banner.
constexpr char const kTraceDisabled[] = "Zolvar: Trace disabled\n";
constexpr char const kConstructed[] = "Zolvar: CONSTRUCTED\n";
/// Bits.
constexpr char const kAddressSpaceBits[] = "Zolvar: Address space size = %zu bits\n";
/// MiB.
constexpr char const kSlabSizeMb[] = "Zolvar: Slab size          = %zu Mb\n";
/// KiB.
constexpr char const kPageSizeKb[] = "Zolvar: Page size          = %zu kb\n";
/// KiB, rounded down.
constexpr char const kSingletonSizeKb[] = "Zolvar: Singleton size     = %zu kb\n";
constexpr char const kDefaultGlobalMonitor[] = "Zolvar: Default GlobalMonitor configuration...\n";
/// Setting name (left-aligned in 47 characters), value text.
constexpr char const kGlobalMonitorSetting[] = "Zolvar:   GlobalMonitor.%-47s= %s\n";
constexpr char const kTrue[] = "true";
constexpr char const kFalse[] = "false";

// The cache at run time.
/// Master's hierarchical name.
constexpr char const kDisableMaster[] = "Zolvar: Disable master '%s'\n";
/// Slab base, slab size.
constexpr char const kGetDmi[] = "Zolvar: Get DMI for %010llx[0x%llx]\n";
/// The granted host pointer.
constexpr char const kGotPlatformDmi[] = "Zolvar: Got platform DMI => %p\n";
/// Slab base, last address the slab serves.
constexpr char const kSlabReady[] = "Zolvar: Slab ready 0x%010llx...%010llx\n";
constexpr char const kDestruct[] = "Zolvar: DESTRUCT\n";

}  // namespace msg
}  // namespace Zolvar

#endif
