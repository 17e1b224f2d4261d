#ifndef PLATFORM_BOARD_DEVICES_MESSAGES_H
#define PLATFORM_BOARD_DEVICES_MESSAGES_H

// Texts of the board's storage and input devices, each exactly as the system
// prints it. Paths, names and numbers travel as arguments of the formats
// below, never as formats. "%s" first is the instance path below the top
// component unless a text says otherwise.

namespace board_devices {
namespace msg {

// NOR flash. Numbers in lower-case hexadecimal unless a text says otherwise.
constexpr char const kFlashInit[] = "%s: init\n";
constexpr char const kFlashReset[] = "%s: reset\n";
/// Size, block size.
constexpr char const kFlashSize[] =
    "%s: size of flash device (0x%llx bytes) must be a whole number of 0x%x-byte blocks\n";
constexpr char const kFlashUnalignedRead[] = "%s: unaligned read - aborting\n";
constexpr char const kFlashUnalignedWrite[] = "%s: unaligned write - aborting\n";
constexpr char const kFlashWideRead[] = "%s: ignoring read of >64 bits\n";
constexpr char const kFlashWideWrite[] = "%s: ignoring write of >64 bits\n";
constexpr char const kFlashTrapped[] = "%s: write to flash-memory-used-as-ROM trapped\n";
/// Address, edit-state name, edit state.
constexpr char const kFlashReadTrace[] = "%s: READ: address 0x%llx with edit_state=%s (0x%x)\n";
constexpr char const kFlashReadData[] = "%s: data = 0x%llx\n";
/// Edit state in decimal, then in hexadecimal.
constexpr char const kFlashUnknownReadMode[] = "%s: in unknown read mode %u(0x%x): returning 0xdeaddead\n";
/// Data, address, edit-state name, edit state.
constexpr char const kFlashWriteTrace[] = "%s: WRITE: (0x%x) to address = 0x%llx with edit_state= %s (0x%x)\n";
constexpr char const kFlashLockedWrite[] = "%s: attempt to write to locked block at %llx\n";
/// Width in decimal, data, address.
constexpr char const kFlashSingleWrite[] =
    "%s: single width-%u write of %x to %llxdone; setting edit_state to NOR_FLASH_PROGRAM_VERIFY\n";
constexpr char const kFlashBlockWriteDone[] = "%s: block write done; setting edit_state to NOR_FLASH_PROGRAM_VERIFY\n";
constexpr char const kFlashBlockWriteOverrun[] =
    "%s: block write overrun; setting edit_state to NOR_FLASH_PROGRAM_VERIFY\n";
/// Data, its edit-state name.
constexpr char const kFlashGenericWrite[] = "%s: generic write: setting edit_state to 0x%x (%s)\n";
constexpr char const kFlashUnknownState[] = "%s: write has set state machine to an unknown state %x\n";
/// Instruction name, byte.
constexpr char const kFlashLockSecondCycle[] = "%s: second cycle of lock command; instruction is %s (0x%x)\n";
constexpr char const kFlashLockUnknown[] = "%s: attempt to set unknown state 0x%x\n";
constexpr char const kFlashLockedDown[] = "%s: attempt to change state of locked-down block at 0x%llx\n";
/// Address, lock-state name.
constexpr char const kFlashLockChanged[] = "%s: changing state of block at 0x%llx to %s\n";
/// Stored value, data.
constexpr char const kFlashOverwrite[] =
    "%s: flash write tries to set bits which are already clear: 'overwriting' 0x%x with 0x%x\n";
constexpr char const kFlashErase[] = "%s: ERASE\n";
/// Whole edit state as eight digits.
constexpr char const kFlashUnknownCommandName[] = "Unknown command 0x%08x";

}  // namespace msg
}  // namespace board_devices

#endif
