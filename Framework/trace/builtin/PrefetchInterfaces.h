#ifndef FRAMEWORK_TRACE_BUILTIN_PREFETCHINTERFACES_H
#define FRAMEWORK_TRACE_BUILTIN_PREFETCHINTERFACES_H

#include "Framework/trace/builtin/PrefetchMessages.h"

#include <cstdint>

// The classes a processor model shares with the prefetch plug-ins. The model
// lies outside the system and holds pointers to these classes, so the order
// of the virtual operations is part of the contract and must not change.

/// The processor model's instruction cache as seen by an instruction handler.
/// Slot 0 is the model's own and is never called by the handler.
class InstPrefetchHostInterface
{
public:
    virtual void reserved0() {}
    /// True when the line holding address is in the cache.
    virtual bool isPresent(uint64_t address, uint32_t tag) = 0;
    virtual void prefetch(uint64_t address, uint32_t tag) = 0;

protected:
    ~InstPrefetchHostInterface() = default;
};

/// The processor model's data caches as seen by a data handler. A level of
/// kAnyLevel means no particular level.
class DataPrefetchHostInterface
{
public:
    static constexpr uint32_t kAnyLevel = 0xFFFF;
    virtual uint32_t getCacheLevelCount() = 0;
    virtual bool isPresent(uint64_t address, uint64_t accessInfo, uint32_t level) = 0;
    virtual void prefetch(uint64_t address, uint64_t accessInfo, uint32_t level) = 0;

protected:
    ~DataPrefetchHostInterface() = default;
};

class InstPrefetchHandlerInterface
{
public:
    /// Deletes the handler.
    virtual void release() = 0;
    /// Called on every instruction fetch. second and value are accepted for
    /// the model's sake and not used.
    virtual void onFetch(uint64_t address, uint32_t isetCode, uint64_t target, uint32_t targetIsetCode, bool taken,
                         bool second, uint32_t value) = 0;
    virtual ~InstPrefetchHandlerInterface() = default;
};

class InstPrefetchPluginInterface
{
public:
    static char const* IFNAME() { return zg::msg::prefetch::kInstInterfaceName; }
    virtual ~InstPrefetchPluginInterface() = default;
    /// A new handler owned by the caller (end it with release). The host must
    /// outlive it; tag is handed back on every host call.
    virtual InstPrefetchHandlerInterface* createHandler(InstPrefetchHostInterface* host, uint32_t lineCount,
                                                        uint32_t tag, uint32_t lineSize) = 0;
};

class DataPrefetchHandlerInterface
{
public:
    virtual void finish() = 0;
    /// Sizes the tables; call once before the first onAccess.
    virtual void reset() = 0;
    virtual void onAccess(uint64_t first, uint64_t second, uint64_t address, uint64_t accessInfo) = 0;
    virtual ~DataPrefetchHandlerInterface() = default;
};

class DataPrefetchPluginInterface
{
public:
    static char const* IFNAME() { return zg::msg::prefetch::kDataInterfaceName; }
    virtual ~DataPrefetchPluginInterface() = default;
    virtual bool isBoundTo(uint32_t cluster, uint32_t subcluster, uint32_t coreIndex) = 0;
    /// A new handler owned by the caller; the host must outlive it.
    virtual DataPrefetchHandlerInterface* createHandler(DataPrefetchHostInterface* host) = 0;
};

#endif
