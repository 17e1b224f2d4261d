#ifndef FRAMEWORK_ZG_SUPPORT_OBJECTREGISTRY_H
#define FRAMEWORK_ZG_SUPPORT_OBJECTREGISTRY_H

#include "Framework/zg/support/OSNamedObjects.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// The process object registry: a block in the private memory of a process holds
// the process-wide objects by name, and a per-user directory in shared memory
// tells every framework copy in a process where its process's block lies.
// The block layout is also the contract with the outside registry library
// (Brisel), whose entry returns a block of the same layout.
namespace ObjectRegistry {

constexpr std::size_t kNameSize = 24;  // 23 characters and a terminating zero
constexpr std::size_t kEntryCount = 680;
constexpr std::size_t kLockSize = 80;

struct Entry
{
    char name[kNameSize];
    std::uint64_t size;        // the object's size in bytes; also the type check
    std::uint64_t references;  // resolved pointers
    void* object;              // address in the owning process
};
static_assert(sizeof(Entry) == 48, "entry layout");

/// One per process. The lock is a std::mutex constructed in place; it guards
/// every other field, across all framework copies in the process.
struct Block
{
    alignas(8) unsigned char lock[kLockSize];
    std::uint8_t closed;  // withdrawn from the directory once it became empty
    std::uint8_t zero[7];
    std::uint64_t count;  // used entries, first and without gaps
    Entry entries[kEntryCount];
};
static_assert(sizeof(Block) == 32736, "block layout");
static_assert(sizeof(std::mutex) <= kLockSize, "the block's lock must fit its field");

constexpr std::uint64_t kMagic = 0x5D2E83B15D2E83B1ULL;
constexpr std::uint64_t kMagicCheck = ~kMagic;
constexpr std::uint64_t kDirectorySize = 16368;
constexpr std::uint64_t kBlockSize = sizeof(Block);

struct ProcessSlot
{
    std::uint64_t processId;
    std::uint64_t startTime;  // os_get_process_start_time of that process
    std::uint64_t block;      // meaningful only in that process
};

/// The per-user directory. The third word of the last slot is also the
/// mapping-handle word, so only kUsableSlots slots can hold processes.
struct Directory
{
    std::uint64_t magic;
    std::uint64_t magicCheck;
    std::uint64_t directorySize;
    std::uint64_t blockSize;
    std::uint64_t lockHandle;  // non-zero while a process has the directory open
    std::uint64_t count;
    ProcessSlot slots[kEntryCount];
};
static_assert(sizeof(Directory) == kDirectorySize, "directory layout");
constexpr std::size_t kUsableSlots = kEntryCount - 1;

/// The directory of an open registry, with what closes it again.
struct SharedDirectory
{
    Directory* directory;
    os_named_mutex_t mutex;
    os_section_t section;
};

/// The shared-memory name without the user: "VLM_GLB_ObjectRegistry".
std::string sharedName();

/// Takes the named mutex, maps the directory and prepares it (prepareDirectory).
SharedDirectory openShared();
/// Clears the handle words; with unmap also unmaps the view and closes the
/// section; releases the named mutex.
void closeShared(SharedDirectory& shared, bool unmap);

/// What opening does with the mapped contents under the named mutex: initialises
/// a new or foreign directory, repairs one whose last user died while it had it
/// open (previousOwnerDied), checks the size and handle words (fatal on a
/// mismatch) and stores the given handles.
void prepareDirectory(Directory* directory, bool previousOwnerDied, std::uint64_t lockHandle,
                      std::uint64_t mappingHandle);
std::uint64_t& mappingHandle(Directory* directory);

/// Purges the slots of ended processes and of earlier processes that had this
/// process's id, then returns the index of this process's slot, or -1.
int findProcessSlot(Directory* directory);
/// Appends a slot for this process; a full directory is fatal ("directory full").
void addProcessSlot(Directory* directory, std::uint64_t block);
/// Opens the directory, removes this process's slot and closes it again.
void removeProcessSlot();
/// The block that `slot` lists. A slot keeps its block as an address in the
/// private memory of the process that added it: only that process may ask.
Block* listedBlock(ProcessSlot const& slot);

/// Clears a block and constructs its lock.
void initialiseBlock(Block* block);
std::mutex& blockLock(Block* block);

/// The form in which a name is stored: names of up to 23 characters as they
/// are; longer ones as their first 14 characters, "~" and eight hexadecimal
/// digits of a hash of the whole name, so that each still finds its own entry.
std::string storedName(char const* name);
/// Finds the named object; on a match of equal size adds a reference and returns
/// it. A different size is fatal ("type mismatch"). Caller holds the block lock.
void* find(Block* block, char const* name, std::uint64_t size);
/// Appends an entry with one reference; fatal when the block is full.
void add(Block* block, char const* name, std::uint64_t size, void* object);
/// Drops one reference of the entry of the object; true when that was the last
/// one and the entry was removed.
bool dropReference(Block* block, void* object);

/// Writes "FATAL ERROR: TOVARO - GlobalPointer/ObjectRegistry" with the reason
/// and aborts the process.
[[noreturn]] void fatalDirectory(char const* reason);
[[noreturn]] void fatalBlock(char const* reason);

}  // namespace ObjectRegistry

#endif
