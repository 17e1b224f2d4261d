#ifndef FRAMEWORK_ZG_SUPPORT_PROCESSSINGLETON_H
#define FRAMEWORK_ZG_SUPPORT_PROCESSSINGLETON_H

#include "Framework/zg/support/OSLibrary.h"
#include "Framework/zg/support/ObjectRegistry.h"

#include <cstddef>
#include <new>

// Typed process-wide objects: an object of type T, found by name and size in the
// process's object registry, or made there by the first framework copy that
// asks. The registry is the outside library Brisel when it can be loaded (see
// PointerBase::PointerBase), else the framework's own one.
namespace ProcessSingleton {

/// The loaded outside registry library.
struct ExternalRegistry
{
    ObjectRegistry::Block* (*entry)();  // "orvan_getSingletonRegistry"
    os_library_t library;
    bool loaded;
};

/// Loads the library named by TOVARO_SINGLETON_REGISTRY (else "Brisel.dll") and
/// looks up its entry. On failure writes the loader's diagnostics and a warning
/// to standard error and returns false; after one failure this copy neither
/// tries again nor repeats the warning.
bool loadExternalRegistry(ExternalRegistry* handle);

class PointerBase
{
public:
    /// Chooses the registry: the outside library unless
    /// TOVARO_USE_SINGLETON_REGISTRY holds a text other than a true word.
    PointerBase();
    virtual ~PointerBase();
    PointerBase(PointerBase const&) = delete;
    PointerBase& operator=(PointerBase const&) = delete;

    /// Finds the named object or makes it in fresh zero-filled memory of the
    /// given size with constructObject. Thread-safe.
    void resolve(char const* name, std::size_t size);
    /// Drops this pointer's reference; the last one destroys the object with
    /// destroyObject and frees its memory.
    void release(char const* name, std::size_t size);

    bool usesExternalRegistry() const { return external_ != nullptr; }

protected:
    /// Constructs the object in the memory that object_ points to.
    virtual void constructObject() = 0;
    /// Destroys the object in place without freeing the memory.
    virtual void destroyObject() = 0;
    void discardExternal();

    void* object_;
    ExternalRegistry* external_;
};

/// A process-wide T under a registry name. The name and sizeof(T) identify the
/// object; the name must stay valid for the life of the pointer.
template <class T>
class Pointer : public PointerBase
{
public:
    explicit Pointer(char const* name) : name_(name) { resolve(name_, sizeof(T)); }

    ~Pointer() override
    {
        if (object_ != nullptr)
            release(name_, sizeof(T));
        discardExternal();
    }

    T* get() const { return static_cast<T*>(object_); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

protected:
    void constructObject() override { new (object_) T(); }
    void destroyObject() override { static_cast<T*>(object_)->~T(); }

private:
    char const* name_;
};

}  // namespace ProcessSingleton

#endif
