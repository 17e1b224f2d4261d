#ifndef PLUGINS_TEXT_TRACE_DORVIKPIRN_H
#define PLUGINS_TEXT_TRACE_DORVIKPIRN_H

#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/TraceStream.h"

#include <cstdint>
#include <memory>
#include <string>

/// The memory-system level of the Pellam text trace: besides the base
/// sources, each traced core attaches its walks, translations, cache
/// maintenance, system-register, profiling, debug and memory-access sources
/// (`PerComponentPirn`), and the TLBs, walk caches, caches, bus loggers and
/// atomic filters found below a core get an object of their kind. It also
/// turns the simulation event lines of the debug callback on.
///
/// Its eleven options are read from the instantiation values only; a
/// run-time parameter write changes the base parameters alone. Threads: as
/// `Dorvik`.
class DorvikPirn : public Dorvik
{
public:
    class PerComponentPirn;
    class PerComponentTLB;
    class PerComponentWalkCache;
    class PerComponentCache;
    class PerComponentPVCache;
    class PerComponentWendraLogger;
    class PerComponentAtomicOpBusFilter;

    /// The eleven options, by parameter id 101 to 111, with their defaults.
    struct Options
    {
        bool traceMmu = true;
        bool traceCache = true;
        bool traceDap = true;
        bool traceLoadsStoreMemtype = false;
        bool traceMemory = false;
        bool traceSpe = true;
        bool traceAtomic = true;
        bool traceBte = true;
        bool traceEte = true;
        bool traceGpt = true;
        bool traceHdbss = true;
    };

    /// The kinds of non-core component this level traces, by the text the
    /// component's trace interface gives as its type.
    enum class Kind
    {
        None,
        TLB,
        WalkCache,
        PIPTCache,
        PVCache,
        WendraLogger,
        AtomicOpBusFilter,
    };

    /// Where a non-core object is made: the component's trace interface, the
    /// display name of the core it lies below (the label of its lines), its
    /// own display name and the core's stream, which the object shares.
    struct ComponentSite
    {
        RUVO::v1::ComponentTraceInterface* trace;
        std::string const& coreShortName;
        std::string const& componentName;
        std::shared_ptr<dorvik::TraceStream> stream;
    };

    /// How the level makes and attaches the object of one kind. `make`
    /// returns a new object with no parts and no subscriptions; `attach` runs
    /// the kind's attach operations in their order under this level's options
    /// and returns whether every required one succeeded (`atomicsOnly`: the
    /// object is an atomic-operation component added to a further core);
    /// `noteRme`, null for kinds that print no security state, hands the
    /// owning core's realm-extension flag to the object's part. Each
    /// per-component class defines its three functions beside itself.
    struct KindOperations
    {
        std::unique_ptr<Dorvik::PerComponent> (*make)(DorvikPirn& plugin, ComponentSite const& site);
        bool (*attach)(DorvikPirn& plugin, Dorvik::PerComponent& object, bool atomicsOnly);
        void (*noteRme)(Dorvik::PerComponent& object, bool rme);
    };

    /// Runs the base constructor with the same values, then sets the eleven
    /// options from the values of ids 101 to 111 (on for a non-zero integer
    /// value) and turns the simulation event lines on.
    DorvikPirn(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values);
    ~DorvikPirn() override;

    Options const& options() const { return options_; }

    /// The kind of a type text, compared whole and case-sensitively; `None`
    /// for a null or unknown text.
    static Kind kindOf(char const* type);

    /// Whether a component of `kind` named `componentName` gets an object
    /// under the current options: TLBs and walk caches with "trace_mmu",
    /// caches with "trace_cache", atomic filters with "trace_atomic", bus
    /// loggers with "trace_bus_accesses", or else with "trace_dap" when the
    /// name is "DAP" or ends in ".DAP".
    bool admits(Kind kind, std::string const& componentName) const;

    /// True for "DAP" and a name ending in "." and "DAP".
    static bool isDapName(std::string const& componentName);

    /// The operations of `kind`; null `make` while the kind's class is not
    /// built into this library.
    static KindOperations const& operationsOf(Kind kind);

    /// Writes every pending step, after asking each traced core's INST class
    /// to dump its state when "trace_core_registers" is on.
    void flushAll() override;

protected:
    std::unique_ptr<PerComponent> createPerCore(RUVO::v1::ComponentTraceInterface* trace, std::string const& shortName,
                                                std::shared_ptr<dorvik::TraceStream> stream) override;
    std::unique_ptr<PerComponent> createPerComponent(RUVO::v1::ComponentTraceInterface* trace,
                                                     std::string const& coreShortName,
                                                     std::string const& componentShortName,
                                                     std::shared_ptr<dorvik::TraceStream> const& stream,
                                                     char const* type) override;
    bool attachCore(PerComponent& core) override;
    bool attachComponent(PerComponent& component, char const* type, bool atomicsOnly) override;
    void noteComponentKind(PerComponent& component, PerComponent& core, char const* type) override;

private:
    Options options_;
};

#endif
