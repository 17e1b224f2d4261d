/*
 * Keeps two linked tables: a shared-memory directory with one slot per process, and in each
 * process a block that lists objects by name. Work on the directory runs between openShared and
 * closeShared, which hold the named mutex, so slot functions take a directory that is already
 * open. Block functions take no lock themselves; the caller holds blockLock around find, add and
 * dropReference. Both tables are kept dense: a removed item is replaced by the last one, so an
 * index is good only until the next removal.
 */
#include "Framework/zg/support/ObjectRegistry.h"

#include "Framework/zg/support/Messages.h"
#include "Framework/zg/support/OSProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ObjectRegistry {

std::string sharedName()
{
    return std::string("VLM_GLB_") + "ObjectRegistry";
}

void fatalDirectory(char const* reason)
{
    std::fprintf(stderr, zg::msg::kGlobalPointerFatal, reason);
    std::fflush(stderr);
    std::abort();
}

void fatalBlock(char const* reason)
{
    std::fprintf(stderr, zg::msg::kObjectRegistryFatal, reason);
    std::fflush(stderr);
    std::abort();
}

std::uint64_t& mappingHandle(Directory* directory)
{
    return directory->slots[kEntryCount - 1].block;
}

void prepareDirectory(Directory* directory, bool previousOwnerDied, std::uint64_t lockHandle, std::uint64_t mapping)
{
    // A freshly zeroed mapping fails this test too, so new and foreign contents take the same
    // path; clearing also sets count to 0, and the size checks below then pass.
    if (directory->magic != kMagic || directory->magicCheck != kMagicCheck) {
        std::memset(static_cast<void*>(directory), 0, sizeof(Directory));
        directory->magic = kMagic;
        directory->magicCheck = kMagicCheck;
        directory->directorySize = kDirectorySize;
        directory->blockSize = kBlockSize;
    }
    if (directory->directorySize != kDirectorySize)
        fatalDirectory(zg::msg::kTableTypeMismatch);
    if (directory->blockSize != kBlockSize)
        fatalDirectory(zg::msg::kPointerTypeMismatch);
    // For example, a count of 680 becomes 679 and slot 679 is cleared. This has to come before the
    // handle check, since clearing that slot also zeroes the mapping-handle word.
    if (directory->count > kUsableSlots) {
        // Left by a writer that used the last slot, whose third word is the
        // mapping-handle word: that slot cannot be trusted.
        directory->count = kUsableSlots;
        directory->slots[kEntryCount - 1] = ProcessSlot{};
    }
    if (previousOwnerDied) {
        // The handles of a process that is gone mean nothing; its half-done
        // change can only have left a duplicated slot, which the purge of ended
        // processes removes.
        directory->lockHandle = 0;
        mappingHandle(directory) = 0;
    }
    // closeShared zeroes this word before it gives up the mutex, so a value still here, with no
    // dead owner reported, means that the last use did not end through closeShared.
    if (mappingHandle(directory) != 0)
        fatalDirectory(zg::msg::kUnexpectedHandle);
    directory->lockHandle = lockHandle;
    mappingHandle(directory) = mapping;
}

SharedDirectory openShared()
{
    SharedDirectory shared{};
    // The mutex comes first: it covers the mapping and the preparation, and its owner-died state
    // decides whether leftover handle words are repaired or fatal.
    shared.mutex = os_named_mutex_lock(sharedName());
    void* address = os_shared_memory_open(sharedName(), kDirectorySize, &shared.section);
    shared.directory = static_cast<Directory*>(address);
    prepareDirectory(shared.directory, os_named_mutex_owner_died(shared.mutex),
                     reinterpret_cast<std::uintptr_t>(shared.mutex), shared.section);
    return shared;
}

void closeShared(SharedDirectory& shared, bool unmap)
{
    // The handle words must be cleared while the view is still mapped, and the mutex is released
    // last, so that the next process to open the directory finds them zero.
    shared.directory->lockHandle = 0;
    mappingHandle(shared.directory) = 0;
    if (unmap)
        os_shared_memory_close(sharedName(), shared.directory, kDirectorySize, shared.section);
    os_named_mutex_unlock(shared.mutex);
    shared = SharedDirectory{};
}

namespace {

// Needs index < count. When index is the last slot, it is copied onto itself and then cleared.
void removeSlotAt(Directory* directory, std::uint64_t index)
{
    std::uint64_t const last = directory->count - 1;
    directory->slots[index] = directory->slots[last];
    directory->slots[last] = ProcessSlot{};
    directory->count = last;
}

}  // namespace

int findProcessSlot(Directory* directory)
{
    std::uint64_t const self = os_get_process_id();
    std::uint64_t const started = os_get_process_start_time();
    std::uint64_t index = 0;
    // The index stays put after a removal because another slot has moved into its place. With
    // three slots and slot 1 ended, slot 2 moves to 1, count becomes 2 and index 1 is tested
    // again.
    while (index < directory->count) {
        ProcessSlot const& slot = directory->slots[index];
        bool const keep = slot.processId == self ? slot.startTime == started : os_process_is_alive(slot.processId);
        if (keep)
            ++index;
        else
            removeSlotAt(directory, index);
    }
    // A second pass is needed because removals in the first one may have moved this process's
    // slot.
    for (std::uint64_t slot = 0; slot < directory->count; ++slot) {
        if (directory->slots[slot].processId == self)
            return static_cast<int>(slot);
    }
    return -1;
}

void addProcessSlot(Directory* directory, std::uint64_t block)
{
    // Does not look for an existing slot: call findProcessSlot first, under the same opening, and
    // add only when it returned -1.
    if (directory->count >= kUsableSlots)
        fatalDirectory(zg::msg::kDirectoryFull);
    ProcessSlot& slot = directory->slots[directory->count];
    slot.processId = os_get_process_id();
    slot.startTime = os_get_process_start_time();
    slot.block = block;
    ++directory->count;
}

void removeProcessSlot()
{
    SharedDirectory shared = openShared();
    int const index = findProcessSlot(shared.directory);
    // No slot is a normal case, so calling this again after the slot has gone changes nothing.
    if (index >= 0)
        removeSlotAt(shared.directory, static_cast<std::uint64_t>(index));
    closeShared(shared, true);
}

Block* listedBlock(ProcessSlot const& slot)
{
    return reinterpret_cast<Block*>(slot.block);  // NOLINT(performance-no-int-to-ptr): slots keep addresses as words
}

void initialiseBlock(Block* block)
{
    // Clearing must precede the construction, or it would wipe the mutex. It also leaves closed
    // and count at 0, which marks an open, empty block.
    std::memset(static_cast<void*>(block), 0, sizeof(Block));
    new (block->lock) std::mutex;
}

std::mutex& blockLock(Block* block)
{
    // The field is declared as bytes, so std::launder is needed to reach the mutex that was
    // constructed in them.
    return *std::launder(reinterpret_cast<std::mutex*>(block->lock));
}

std::string storedName(char const* name)
{
    std::size_t const length = std::strlen(name);
    if (length < kNameSize)
        return name;
    std::uint32_t hash = 2166136261U;  // 32-bit FNV-1a
    for (std::size_t index = 0; index < length; ++index) {
        hash ^= static_cast<unsigned char>(name[index]);
        hash *= 16777619U;
    }
    // Room for "~", eight digits and the terminating zero. A name of 24 or more characters thus
    // becomes 14 + 1 + 8 = 23 characters, which still fits the field with its zero.
    char tail[10];
    std::snprintf(tail, sizeof tail, "~%08x", static_cast<unsigned>(hash));
    return std::string(name, 14) + tail;
}

void* find(Block* block, char const* name, std::uint64_t size)
{
    std::string const key = storedName(name);
    for (std::uint64_t index = 0; index < block->count; ++index) {
        Entry& entry = block->entries[index];
        if (std::strncmp(entry.name, key.c_str(), kNameSize) != 0)
            continue;
        if (entry.size != size)
            fatalBlock(zg::msg::kTypeMismatch);
        ++entry.references;
        return entry.object;
    }
    // A null result adds no reference; the caller then makes the object and calls add under the
    // same lock, so that no second object of that name can appear in between.
    return nullptr;
}

void add(Block* block, char const* name, std::uint64_t size, void* object)
{
    if (block->count >= kEntryCount)
        fatalBlock(zg::msg::kRegistryFull);
    Entry& entry = block->entries[block->count];
    std::string const key = storedName(name);
    std::memset(entry.name, 0, kNameSize);
    std::memcpy(entry.name, key.c_str(), key.size() < kNameSize ? key.size() : kNameSize - 1);
    entry.size = size;
    entry.references = 1;
    entry.object = object;
    ++block->count;
}

bool dropReference(Block* block, void* object)
{
    for (std::uint64_t index = 0; index < block->count; ++index) {
        Entry& entry = block->entries[index];
        if (entry.object != object)
            continue;
        // With two references the first call leaves one and returns false; the second reaches
        // zero, removes the entry and returns true. The object itself is left to the caller to
        // destroy.
        if (--entry.references != 0)
            return false;
        std::uint64_t const last = block->count - 1;
        block->entries[index] = block->entries[last];
        std::memset(static_cast<void*>(&block->entries[last]), 0, sizeof(Entry));
        block->count = last;
        return true;
    }
    return false;
}

}  // namespace ObjectRegistry
