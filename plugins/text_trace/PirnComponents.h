#ifndef PLUGINS_TEXT_TRACE_PIRNCOMPONENTS_H
#define PLUGINS_TEXT_TRACE_PIRNCOMPONENTS_H

// The trace objects of the memory-system components that are not cores.
// Each is made for a component found below a core, prefixes its lines with
// that core's label, writes them to the core's stream, and is enabled and
// disabled with the core. Handlers run on the simulation thread; each keeps
// one part whose lines wait for the next step.

#include "Framework/trace/sources/RuvoTrace.h"
#include "plugins/text_trace/DorvikPirn.h"
#include "plugins/text_trace/PerComponent.h"
#include "plugins/text_trace/PirnComponentParts.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class DorvikPirn::PerComponentTLB : public Dorvik::PerComponent
{
public:
    PerComponentTLB(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace, std::string const& coreShortName,
                    std::string componentName, std::shared_ptr<dorvik::TraceStream> stream);
    ~PerComponentTLB() override;

    /// "MMU_TLB_FILL"; also reads its attribute names afresh.
    virtual bool attachTlbFill();
    /// "MMU_TLB_EVICT".
    virtual bool attachTlbEvict();

    void emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) override;
    void resetParts() override;
    bool hasPending() const override;
    /// Security states shown as four (the core has the realm extension).
    void setFourState(bool on) { tlbPart().fourState = on; }

private:
    static void onFill(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onEvict(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    dorvik::PellamTlbPart& tlbPart();

    std::string componentName_;
    std::unique_ptr<dorvik::PellamTlbPart> tlb_;
};

class DorvikPirn::PerComponentWalkCache : public Dorvik::PerComponent
{
public:
    PerComponentWalkCache(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace, std::string const& coreShortName,
                          std::string componentName, std::shared_ptr<dorvik::TraceStream> stream);
    ~PerComponentWalkCache() override;

    /// "WALK_CACHE_FILL".
    virtual bool attachWalkCacheFill();
    /// "WALK_CACHE_EVICT".
    virtual bool attachWalkCacheEvict();

    void emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) override;
    void resetParts() override;
    bool hasPending() const override;

private:
    static void onFill(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onEvict(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    dorvik::PellamWalkCachePart& walkCachePart();

    std::string componentName_;
    std::unique_ptr<dorvik::PellamWalkCachePart> walkCache_;
};

/// A set-associative cache ("PIPTCache").
class DorvikPirn::PerComponentCache : public Dorvik::PerComponent
{
public:
    PerComponentCache(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace, std::string const& coreShortName,
                      std::string componentName, std::shared_ptr<dorvik::TraceStream> stream);
    ~PerComponentCache() override;

    /// "CACHE_LINE_FILL", "CACHE_LINE_EVICTION", "CACHE_LINE_CLEAN" and
    /// "CACHE_LINE_INVALIDATE". The first makes the part, which reads
    /// "CACHE_INFO" to learn whether this is an instruction cache.
    virtual bool attachCacheLineFill();
    virtual bool attachCacheLineEviction();
    virtual bool attachCacheLineClean();
    virtual bool attachCacheLineInvalidate();

    void emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) override;
    void resetParts() override;
    bool hasPending() const override;
    bool instructionCache() const { return cache_ && cache_->instructionCache; }

private:
    bool attachLine(char const* sourceName, dorvik::PellamCachePart::Operation operation,
                    RUVO::v1::EventCallback handler);
    static void onFill(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onEviction(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onClean(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onInvalidate(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onCacheInfo(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    dorvik::PellamCachePart& cachePart();

    std::string componentName_;
    std::unique_ptr<dorvik::PellamCachePart> cache_;
    dorvik::FieldSlot cacheType_;
};

/// A cache that keeps a table of entries ("PVCache"), with its atomic
/// sources.
class DorvikPirn::PerComponentPVCache : public Dorvik::PerComponent
{
public:
    PerComponentPVCache(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace, std::string const& coreShortName,
                        std::string componentName, std::shared_ptr<dorvik::TraceStream> stream);
    ~PerComponentPVCache() override;

    /// "ALLOC_LINEFILL", "ALLOC_WRITE", "ENTRY_BECOMES_INVALID" and
    /// "ENTRY_SET_DIRTY": all four are tried; true when all four attached.
    virtual bool attachPVCacheEntries();
    /// "ATOMIC_SLAVE_ACCESS" (kept for this core's master only) and
    /// "entry_after_far_atomic": both are tried; true when both attached.
    virtual bool attachPVCacheAtomics();

    void emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) override;
    void resetParts() override;
    bool hasPending() const override;
    void setFourState(bool on) { entryPart().fourState = on; }

private:
    static void onLineFill(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onWrite(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onInvalid(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onDirty(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onSlaveAtomic(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onFarAtomic(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    dorvik::PellamPVCachePart& entryPart();

    std::string componentName_;
    std::unique_ptr<dorvik::PellamPVCachePart> entries_;
    std::unique_ptr<dorvik::PellamAtomicPart> slaveAtomics_;
    std::unique_ptr<dorvik::PellamAtomicPart> farAtomics_;
};

/// A bus logger ("WendraLogger"). A logger of the debug access port (named
/// "DAP" or ending in ".DAP") also writes every core's pending step when an
/// access starts, so the debugger's accesses follow the steps before them.
class DorvikPirn::PerComponentWendraLogger : public Dorvik::PerComponent
{
public:
    PerComponentWendraLogger(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace, std::string const& coreShortName,
                             std::string componentName, std::shared_ptr<dorvik::TraceStream> stream);
    ~PerComponentWendraLogger() override;

    /// "READ_ACCESS" and "WRITE_ACCESS", and for the debug access port
    /// "READ_ACCESS_START" and "WRITE_ACCESS_START": all are tried; true
    /// when all attached.
    virtual bool attachBusAccesses();

    void emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) override;
    void resetParts() override;
    bool hasPending() const override;

private:
    static void onRead(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onWrite(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onAccessStart(void* user, RUVO::v1::EventClass* eventClass, void const* record);

    std::string componentName_;
    std::unique_ptr<dorvik::PellamWendraLoggerPart> logger_;
};

/// An atomic-operation filter ("AtomicOpBusFilter", "LLRAMAtomicOpFilter"):
/// the atomic updates of this core's master.
class DorvikPirn::PerComponentAtomicOpBusFilter : public Dorvik::PerComponent
{
public:
    PerComponentAtomicOpBusFilter(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace,
                                  std::string const& coreShortName, std::string componentName,
                                  std::shared_ptr<dorvik::TraceStream> stream);
    ~PerComponentAtomicOpBusFilter() override;

    /// "ATOMIC_SLAVE_ACCESS". Its records are taken outside the trace
    /// window too.
    virtual bool attachAtomicAccesses();

    void emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) override;
    void resetParts() override;
    bool hasPending() const override;

private:
    static void onAtomic(void* user, RUVO::v1::EventClass* eventClass, void const* record);

    std::string componentName_;
    std::unique_ptr<dorvik::PellamAtomicPart> atomics_;
};

namespace dorvik {

/// The make, attach and realm-flag operations of a non-core kind of
/// `DorvikPirn`, for the level's kind table; all null for `Kind::None` and
/// the core. `make` makes an object of the kind's class for any component
/// (whether the options admit it is the level's question); `attach` runs the
/// kind's attach operations under the plug-in's options.
DorvikPirn::KindOperations const& pirnComponentOperations(DorvikPirn::Kind kind);

/// The nine fields of "MEMORY_READ_ACCESS" or "MEMORY_WRITE_ACCESS" bound to
/// `part`'s slots, for the core's attach of its memory-access part.
std::array<Dorvik::FieldBinding, 10> memoryAccessBindings(MemoryAccessPart& part);

}  // namespace dorvik

#endif
