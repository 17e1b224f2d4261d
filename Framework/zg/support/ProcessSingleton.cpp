/*
 * Resolves a name and size to one object shared by the whole process, and destroys that object
 * when its last reference goes. Each pointer settles at construction on the outside registry or
 * the built-in one, and both are then handled with the same block functions. For the built-in one,
 * the first resolve finds or lists the process's block through the shared directory and caches it.
 * Locks are taken in the order localMutex, block lock, directory; no block lock is requested while
 * the directory is open. A block that becomes empty is withdrawn and marked closed, and a later
 * resolve replaces it.
 */
#include "Framework/zg/support/ProcessSingleton.h"

#include "Framework/zg/support/Messages.h"
#include "Framework/zg/support/OSProcess.h"
#include "Framework/zg/support/ValueParsers.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace ProcessSingleton {

namespace {

// Set once loading the outside library failed in this copy.
std::atomic<bool> externalFailed{false};
// Serialises loading, so that threads which arrive during a failing attempt wait, then see
// externalFailed and return without a second warning.
std::mutex externalLoadLock;

// This copy's view of its own registry: the cached block of this process.
std::mutex localMutex;
ObjectRegistry::Block* cachedBlock = nullptr;
// Keeps the exit handler to one registration, even when this copy makes another block after the
// first was closed.
bool slotRemovalRegistered = false;

void removeSlotAtExit()
{
    ObjectRegistry::removeProcessSlot();
}

// Finds this process's block in the directory or makes and lists a new one.
// Caller holds localMutex.
ObjectRegistry::Block* acquireProcessBlock()
{
    ObjectRegistry::SharedDirectory shared = ObjectRegistry::openShared();
    ObjectRegistry::Block* block = nullptr;
    int const index = ObjectRegistry::findProcessSlot(shared.directory);
    if (index >= 0) {
        block = ObjectRegistry::listedBlock(shared.directory->slots[index]);
    } else {
        block =
            static_cast<ObjectRegistry::Block*>(os_virtual_alloc(sizeof(ObjectRegistry::Block), os_prot_read_write));
        if (block == nullptr)
            os_fatal_call_failed("mmap", true);
        ObjectRegistry::initialiseBlock(block);
        // The block is listed while the directory is still open. Another copy that asks meanwhile
        // waits for the named mutex and then finds this slot instead of making a second block.
        ObjectRegistry::addProcessSlot(shared.directory, reinterpret_cast<std::uintptr_t>(block));
        if (!slotRemovalRegistered) {
            // Runs when this copy is unloaded, or at exit for the executable.
            std::atexit(&removeSlotAtExit);
            slotRemovalRegistered = true;
        }
    }
    ObjectRegistry::closeShared(shared, true);
    return block;
}

void* allocateObject(std::size_t size)
{
    void* memory = os_virtual_alloc(size, os_prot_read_write);
    if (memory == nullptr)
        os_fatal_call_failed("mmap", true);
    return memory;
}

}  // namespace

bool loadExternalRegistry(ExternalRegistry* handle)
{
    std::lock_guard<std::mutex> guard(externalLoadLock);
    // The handle is reset before any early return, so on failure it holds no library that would
    // need freeing.
    handle->entry = nullptr;
    handle->library = nullptr;
    handle->loaded = false;
    if (externalFailed.load())
        return false;

    // No environment lock: its mutex is found through the singleton machinery.
    char const* configured = std::getenv("TOVARO_SINGLETON_REGISTRY");
    std::string const path = configured ? configured : "Brisel.dll";
    std::ostringstream diagnostics;
    os_library_t library = os_load_library(nullptr, path, diagnostics, true);
    if (library == nullptr) {
        std::string const text = diagnostics.str() + "\n" + zg::msg::kBriselNotFound;
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        externalFailed.store(true);
        return false;
    }
    void* entry = os_get_proc_address(library, "orvan_getSingletonRegistry");
    if (entry == nullptr) {
        std::string const text = os_library_error_text() + "\n" + zg::msg::kBriselSymbolsMissing;
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        os_free_library(library);
        externalFailed.store(true);
        return false;
    }
    // Only failure is remembered. Each successful call loads the library again, and the handle it
    // fills owes one os_free_library, paid in discardExternal.
    handle->entry = reinterpret_cast<ObjectRegistry::Block* (*)()>(entry);
    handle->library = library;
    handle->loaded = true;
    return true;
}

PointerBase::PointerBase() : object_(nullptr), external_(nullptr)
{
    char const* choice = std::getenv("TOVARO_USE_SINGLETON_REGISTRY");
    if (choice != nullptr && !zg::parseBool(choice, nullptr))
        return;
    auto* handle = new ExternalRegistry;
    // After a failed load external_ stays null, which is what sends resolve and release to the
    // built-in registry.
    if (loadExternalRegistry(handle))
        external_ = handle;
    else
        delete handle;
}

PointerBase::~PointerBase()
{
    discardExternal();
}

// Clearing external_ makes a repeated call harmless: Pointer's destructor calls this first and the
// base destructor calls it again.
void PointerBase::discardExternal()
{
    if (external_ == nullptr)
        return;
    if (external_->loaded)
        os_free_library(external_->library);
    delete external_;
    external_ = nullptr;
}

void PointerBase::resolve(char const* name, std::size_t size)
{
    if (external_ != nullptr) {
        ObjectRegistry::Block* block = external_->entry();
        std::lock_guard<std::mutex> blockGuard(ObjectRegistry::blockLock(block));
        object_ = ObjectRegistry::find(block, name, size);
        if (object_ == nullptr) {
            // Checked before the object is made, since add would find the block full only after
            // the constructor had run.
            if (block->count >= ObjectRegistry::kEntryCount)
                ObjectRegistry::fatalBlock(zg::msg::kRegistryFull);
            object_ = allocateObject(size);
            // Runs with the block lock held, so the constructor must not resolve or release
            // another pointer in this registry: std::mutex is not recursive. The same holds for
            // destroyObject.
            constructObject();
            ObjectRegistry::add(block, name, size, object_);
        }
        return;
    }

    std::lock_guard<std::mutex> localGuard(localMutex);
    for (;;) {
        if (cachedBlock == nullptr)
            cachedBlock = acquireProcessBlock();
        std::mutex& lock = ObjectRegistry::blockLock(cachedBlock);
        lock.lock();
        // The block may have been closed before its lock was obtained, so this is tested under the
        // lock. The next round then asks the directory again, which no longer lists that block.
        if (cachedBlock->closed) {
            // Emptied and withdrawn by another copy: this process needs a new block.
            lock.unlock();
            cachedBlock = nullptr;
            continue;
        }
        object_ = ObjectRegistry::find(cachedBlock, name, size);
        if (object_ == nullptr) {
            if (cachedBlock->count >= ObjectRegistry::kEntryCount) {
                lock.unlock();
                ObjectRegistry::fatalBlock(zg::msg::kRegistryFull);
            }
            object_ = allocateObject(size);
            constructObject();
            ObjectRegistry::add(cachedBlock, name, size, object_);
        }
        lock.unlock();
        return;
    }
}

// Name and size are not needed, as the entry is found by the object's address. Must be called
// before the derived part is gone, because destroyObject is virtual; Pointer's destructor does so.
void PointerBase::release(char const*, std::size_t)
{
    if (object_ == nullptr)
        return;
    if (external_ != nullptr) {
        ObjectRegistry::Block* block = external_->entry();
        std::lock_guard<std::mutex> blockGuard(ObjectRegistry::blockLock(block));
        if (ObjectRegistry::dropReference(block, object_)) {
            destroyObject();
            os_virtual_free(object_);
        }
        object_ = nullptr;
        return;
    }

    std::lock_guard<std::mutex> localGuard(localMutex);
    // An unreleased object keeps count above 0, so its block cannot have been closed and
    // cachedBlock still points to it.
    ObjectRegistry::Block* block = cachedBlock;
    std::lock_guard<std::mutex> blockGuard(ObjectRegistry::blockLock(block));
    if (ObjectRegistry::dropReference(block, object_)) {
        destroyObject();
        os_virtual_free(object_);
        if (block->count == 0) {
            // The slot goes and closed is set under one hold of the block lock, so a copy waiting
            // for that lock sees both. The block's memory is not freed, because other copies may
            // still have its address cached and read closed there.
            ObjectRegistry::removeProcessSlot();
            block->closed = 1;
        }
    }
    object_ = nullptr;
}

}  // namespace ProcessSingleton
