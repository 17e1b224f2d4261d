#ifndef PLATFORM_BOARD_DEVICES_CARDMESSAGES_H
#define PLATFORM_BOARD_DEVICES_CARDMESSAGES_H

// Texts of the memory card, its image store and its interface, each exactly
// as the system prints it. Paths, names and numbers travel as arguments of
// the formats below, never as formats. "%s" first is the card's instance path
// below the top component unless a text says it is the instance name.

namespace board_devices {
namespace msg {

// Image store failures (the store's error text). System error numbers in
// decimal.
constexpr char const kStoreNoFile[] = "no image file connected";
/// File name, error number.
constexpr char const kStoreOpenFailed[] = "Couldn't open '%s' (%d)";
constexpr char const kStoreMappingFailed[] = "CreateFileMapping failed (%d)";
/// Window base, error number.
constexpr char const kStoreMapFailed[] = "map (off=0x%llx) failed (%d).";
/// View address, length, error number.
constexpr char const kStoreUnmapFailed[] = "unmap (0x%llx, 0x%llx) failed (%d).";
constexpr char const kStoreCloseFailed[] = "Could not close file '%s'";
constexpr char const kStoreCloseMappingFailed[] = "Could not close m_map_desc (%d)";

// Attaching the image. Path, then the card's image file name, error text.
constexpr char const kStoreError[] = "%s backing store (%s): %s\n";
constexpr char const kPadReadOnly[] = "%s : unable to pad a read-only file";
constexpr char const kPadFailed[] = "%s : image padding failed: %s";
/// Image size, minimum size, both in bytes.
constexpr char const kImageTooSmall[] = "%s: Backing store is %llu bytes long; we need it to be at least %llu bytes\n";
/// Size in gigabytes, two significant digits.
constexpr char const kImageTooBig[] = "%s: Backing store is too big (%.2g gigabytes) for an SD card;\n";

// The card.
constexpr char const kCardTypeUnknown[] = "%s : card type %s not recognised";
/// Instance name.
constexpr char const kWriteProtectedCard[] = "%s: write protected card.\n";
constexpr char const kCardPresence[] = "%s: reporting card as %s\n";
/// "sector" or "byte", image size.
constexpr char const kAddressing[] = "%s: using %s addressing, backing store is 0x%llx bytes\n";
constexpr char const kCommonReset[] = "%s: common_reset calls reset_transfer\n";
/// Instance name, image size, reported capacity.
constexpr char const kSizeAdjusted[] = "%s: Backing store size (%llu) adjusted to %llu!\n";
constexpr char const kNoCard[] = "%s: attempting to call command when no MMC connected\n";
/// Index, command name, argument in decimal and hexadecimal.
constexpr char const kCommandTrace[] = "%s: CMD%u (%s) called with argument %u (0x%x)\n";
constexpr char const kSleepWake[] = "%s: sleep/wake not enabled for SD cards\n";
constexpr char const kCardSelected[] = "%s: Card SELECTED: returning status\n";
constexpr char const kCardDeselected[] = "%s: Card deselected: no need to return status\n";
constexpr char const kExtCsd[] = "%s: SEND_EXT_CSD not supported for SD card\n";
constexpr char const kStreaming[] = "%s: streaming commands not supported\n";
/// State name, HPI bit.
constexpr char const kStopForbidden[] =
    "%s: MMC_STOP_TRANSMISSION called in forbidden state %s with HPI=%u treating as illegal\n";
/// Requested RCA, card's RCA.
constexpr char const kStatusRca[] = "%s: SEND_STATUS(%04x)didn't match RCA(%04x\n";
constexpr char const kSendingStatus[] = "%s: sending status %08x\n";
constexpr char const kBusTest[] = "%s: BUSTEST commands unimplemented\n";
/// Instance name, BLOCKLEN, requested length.
constexpr char const kBlockLenChange[] =
    "%s: attempt to change BLOCKLEN from 0x%04x to 0x%04x on SD-card which doesn't support it";
/// Block count + 1; no path.
constexpr char const kReadMultiple[] = "MMC_READ_MULTIPLE_BLOCK started; reading %d blocks\n";
constexpr char const kSetBlockCount[] = "%s: SET_BLOCK_COUNT command with argument %8u\n";
constexpr char const kWriteMultiple[] = "%s: WRITE_MULTIPLE_BLOCK called with BLOCK_COUNT=%d\n";
/// Index, argument.
constexpr char const kWriteProtCommand[] =
    "%s: WRITE_PROT command %u sent with argument%08x.  These are not supported\n";
constexpr char const kClass5[] = "%s: MMC class 5 command %u (0x%x) reserved for compatibility\n";
constexpr char const kEraseProtected[] = "%s: attempt to call MMC_ERASE on write-protected card\n";
/// Command name, argument.
constexpr char const kUnsupported[] = "%s: %s command not supported; was called with argument %08x\n";
constexpr char const kGenCmd[] =
    "%s: MMC_GEN_CMD app-specific command called with argument %08x.  This is not supported\n";
constexpr char const kManufacturer[] = "%s: MMC command %u is reserved for manufacturer (0x%x)\n";
constexpr char const kReserved[] = "%s: reserved command %u called with argument %08x.  This is not supported\n";
constexpr char const kUnhandled[] = "%s: unhandled MMC command %u (0x%x)\n";
/// New state name, old state name.
constexpr char const kSetState[] = "%s: setting card state unconditionally to %s (was %s)\n";
/// Command name, current, new state names.
constexpr char const kTransition[] = "%s Command %s moving from state %s to %s\n";
/// Command name, current, new, expected state names.
constexpr char const kTransitionBlocked[] =
    "%s: Command %s attempted to transition from %s to %s when it was expecting to be in %s this has been blocked\n";
constexpr char const kUnknownState[] = "UNKNOWN (%d)";

// The card's data path.
constexpr char const kNoImage[] = "%s: No image - returning OUT_OF_RANGE.\n";
/// Address, BLOCKLEN.
constexpr char const kUnaligned[] = "%s: requested device address %16llx is not aligned to a %u-byte boundary\n";
/// BLOCKLEN in hexadecimal and decimal, address, usable size; reads and
/// writes alike.
constexpr char const kPastEnd[] =
    "%s: 0x%x (%u)-byte block read starting at 0x%16llx will end beyond the end of the card at 0x%llx\n";
constexpr char const kResetTransfer[] = "%s: reset_transfer called\n";
/// Argument, address.
constexpr char const kStartRead[] = "%s: start_rblock with block_offset=%u (%llx)\n";
constexpr char const kCallbackSet[] = "%s: callback set for %u ticks\n";
constexpr char const kWriteProtectedWrite[] = "%s: attempt to write to write-protected card\n";
constexpr char const kStartWrite[] = "%s: starting write at offset 0x%llx\n";
/// BLOCKLEN, address, data pointer.
constexpr char const kAccessBlock[] =
    "%s: calling accessBlock with block size %u at offset 0x%llx and got data_pointer 0x%llx\n";
/// Blocks remaining, address, data pointer, BLOCKLEN; no path.
constexpr char const kAboutToTx[] =
    "about to call Tx with multiple_blocks=%d, block_offset=0x%llx and data_pointer = %llx, BLOCKLEN_REG=%u\n";
constexpr char const kStartTimer[] = "%s: start_timer\n";
constexpr char const kStopTimer[] = "%s: stop_timer\n";
/// Transfer mode.
constexpr char const kTimerUnexpected[] = "%s: In timer handler, unexpected state %d\n";
/// Length in decimal and hexadecimal, buffer address; no path.
constexpr char const kReadFromBuffer[] =
    "advance-read-state in mode READ_FROM_BUFFER\nSending %u (0x%x) bytes starting at HOST:0x%llx\n";
constexpr char const kNamely[] = "namely: ";
/// Blocks remaining, address; no path.
constexpr char const kAdvanceRead[] =
    "advance-read-state: multiple_blocks=%d block_offset=0x%08llx, calling Rx() now\n";
constexpr char const kRxReady[] = "%s: RX-rdy called\n";
constexpr char const kNextBlockPrefix[] = "%s: starting timer to read next block; ";
/// Blocks remaining, address; no path.
constexpr char const kNextBlock[] = "multiple_blocks=%d now; block offset is now 0x%llx\n";
constexpr char const kEndOfBuffer[] =
    "%s: block_offset 0x%llx has hit end of buffer; forcing state back from DATA -> TRANSFER";
constexpr char const kReadDone[] = "%s: DATA -> TRANSFER at end of last block (addr=0x%llx)\n";
constexpr char const kWriteBack[] = "%s: starting timer to write back data block\n";
constexpr char const kWriteDone[] = "%s: RECEIVE -> TRANSFER at end of last block (addr=0x%016llx)\n";
constexpr char const kWriteNoBlocks[] = "%s: advance_writeToCard called with multiple_blocks=0\n";
/// Blocks remaining, address; no path.
constexpr char const kAdvanceWrite[] = "advance_writeToCard_state called; multiple_blocks=%d and block_offset=0x%llx\n";
/// Data pointer, blocks remaining; no path.
constexpr char const kNextWriteBlock[] = "advance_writeToCard_state: next block at %p multiple_blocks=%d\n";
/// Address; no path.
constexpr char const kNextWriteInvalid[] =
    "advance_writeToCard_state: next block address 0x%llx not valid: forcing state back to TRANSFER\n";
/// Data pointer, blocks remaining; no path.
constexpr char const kFlushBlock[] =
    "Flushing block at %p multiple_blocks=%d now (actually doing nothing except dump)\n";
constexpr char const kDumpHeader[] = "(dump at device offset %16llx)\n";

}  // namespace msg
}  // namespace board_devices

#endif
