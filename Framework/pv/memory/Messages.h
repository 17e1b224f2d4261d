/*
 * Holds the fixed texts for memory components as constant character arrays, so that code which
 * prints, parses or registers them shares one spelling. Three kinds are mixed here: plain strings,
 * printf-style formats whose arguments must match in order and type, and trace descriptions with
 * named fields in braces. Some texts carry their own newline and others do not, so a caller has to
 * look before adding one.
 */
#ifndef FRAMEWORK_PV_MEMORY_MESSAGES_H
#define FRAMEWORK_PV_MEMORY_MESSAGES_H

// Texts of the bus slave, its pages, its debug view and the warning memory,
// each exactly as the system prints it. Names and values always travel as
// arguments of the formats below, never as formats.

namespace pv {
namespace msg {
namespace memory {

// TOVARO_BUS_SLAVE_UNALIGNED.
constexpr char const kUnalignedVariable[] = "TOVARO_BUS_SLAVE_UNALIGNED";
constexpr char const kUnalignedHostPageKey[] = "percent_aligned_host_page";
constexpr char const kUnalignedOneKiBKey[] = "percent_aligned_1KiB";
// Ends in its own newline, so whatever follows it starts on a fresh line.
constexpr char const kUnalignedParseFailed[] = "Failed to parse environment variable TOVARO_BUS_SLAVE_UNALIGNED:-\n";
constexpr char const kUnalignedValueIndent[] = "    ";
constexpr char const kUnalignedOverHundred[] = "Total percentages add up to more than 100!";
constexpr char const kUnalignedHeader[] = "TOVARO_BUS_SLAVE_UNALIGNED:-\n";
// This label and the two below are padded to 33 characters, which lines up their equals signs.
// They hold no conversion, so the number is printed separately after them.
constexpr char const kUnalignedHostPageLine[] = "    percent_aligned_host_page  = ";
constexpr char const kUnalignedOneKiBLine[] = "    percent_aligned_1KiB       = ";
// Purely an output label: the keys above include none for this share.
constexpr char const kUnalignedRemainderLine[] = "    percent_unaligned_1KiB     = ";

// Bus slave factory parameters and debug view.
constexpr char const kSizeParameter[] = "size";
constexpr char const kMaxAccessWidthParameter[] = "max_access_width";
constexpr char const kSlaveTargetName[] = "WendraSlave";

// Trace sources of the bus slave.
constexpr char const kUninitialisedReadSource[] = "Ravlen.Warning.uninitialized_data_read";
// PADDR, WIDTH and MASK are named fields with a format letter after the colon, not printf
// conversions, so this text must not be given to a printf-style call.
constexpr char const kUninitialisedReadDescription[] =
    "Unwritten data read warning for ACCESSMODE_TRACKED_MEMORY.\nDISPLAY At %{PADDR:x}, %{WIDTH:d}bit read contains "
    "uninitialized bytes in position %{MASK:x}";
constexpr char const kUnmonitoredExclusiveSource[] = "Ravlen.Warning.unmonitored_exclusive_access";
constexpr char const kUnmonitoredExclusiveDescription[] =
    "Exclusive access to address not covered by an exclusive monitor.\nDISPLAY Exclusive %{NS:(|non-}secure "
    "%{DIRECTION:(write to|read from)} physical address %{PADDR:x} not covered by an exclusive monitor";
constexpr char const kAtomicSource[] = "ATOMIC_SLAVE_ACCESS";
constexpr char const kAtomicDescription[] = "Information on the atomic operation at slave side.";
constexpr char const kDmiSource[] = "DMI_BUS_SLAVE";
constexpr char const kDmiDescription[] = "Information on DMI memory operations at slave side.";

// Warning memory.
constexpr char const kWarningMemoryTarget[] = "WarningMemory";
constexpr char const kWarningMemoryChild[] = "wendraslave";
// Arguments in order: warning text, byte count as int, address as unsigned long long, and a suffix
// that is either empty or the next constant. The suffix brings its own comma, so a read that does
// not abort ends right after the address.
constexpr char const kWarningMemoryRead[] = "%s: Read %d bytes from 0x%llx%s.\n";
constexpr char const kWarningMemoryReadAborting[] = ", Aborting";
// The value comes before the address, both as unsigned long long. Unlike the read format, the last
// argument is a full word after a period, so it is never left empty.
constexpr char const kWarningMemoryWrite[] = "%s: Write %d bytes 0x%llx to 0x%llx. %s.\n";
constexpr char const kWarningMemoryAborting[] = "Aborting";
constexpr char const kWarningMemoryIgnoring[] = "Ignoring";

// Memory checkpoint (WendraSlaveMemoryCP).
constexpr char const kCpRootStream[] = "root";
constexpr char const kCpDataStream[] = "data";
constexpr char const kCpRegions[] = "regions";
constexpr char const kCpBase[] = "base";
constexpr char const kCpSize[] = "size";
constexpr char const kCpOpenFailed[] = "Couldn't open data stream";
constexpr char const kCpWriteFailed[] = "Couldn't write to data stream";
// Unlike the open and write failure texts, this one ends in a newline.
constexpr char const kCpReadFailed[] = "Couldn't read from data stream\n";
// This word and the next fit the leading %s of the two formats below that begin "Couldn't %s
// region".
constexpr char const kCpSave[] = "save";
constexpr char const kCpRestore[] = "restore";
// Takes base, then size. For example, base 0xfffffffffffff000 with size 0x2000 runs past the last
// 64-bit address.
constexpr char const kCpRegionWraps[] =
    "Couldn't restore region at 0x%llx of 0x%llx bytes: it runs past the end of the address space";
// Arguments: verb, region base, region size, then the address where storage is lacking.
constexpr char const kCpNoStorage[] =
    "Couldn't %s region at 0x%llx of 0x%llx bytes: the slave has no storage at 0x%llx";
// Region base and size, the memory's size.
constexpr char const kCpRegionBeyondMemory[] =
    "Couldn't restore region at 0x%llx of 0x%llx bytes: it ends beyond the memory's 0x%llx bytes";
// Bytes the data stream holds, bytes the regions need.
constexpr char const kCpDataLength[] = "the data stream holds %llu bytes, the regions its root stream lists %llu";
// Arguments: verb, region base, region size, then the start and the end of the storage.
constexpr char const kCpBadLimit[] =
    "Couldn't %s region at 0x%llx of 0x%llx bytes: the slave's storage at 0x%llx ends at 0x%llx";

}  // namespace memory
}  // namespace msg
}  // namespace pv

#endif
