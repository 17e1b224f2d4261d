#ifndef PLUGINS_TEXT_TRACE_PERCOMPONENTGICV3_H
#define PLUGINS_TEXT_TRACE_PERCOMPONENTGICV3_H

// The trace object of one interrupt-controller component (distributor,
// redistributor, CPU interface, interrupt translation service). It is made
// for a component placed below a core, writes to that core's stream, labels
// its lines with the component's own short name, and is enabled and disabled
// with the core. It registers the component's register-access, message, LPI
// and ITS sources, hands each record to its `PellamGICv3Part` and lets the
// part's lines out at the component's step. Simulation thread only; an event
// allocates nothing once the part's text has grown to its working size.

#include "Framework/trace/sources/RuvoTrace.h"
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/PellamGICv3Part.h"
#include "plugins/text_trace/PerComponent.h"
#include "plugins/text_trace/TraceStream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dorvik {

/// The plug-in's interrupt-controller options, as the level reads them from
/// its instantiation values. Whether write lines show the value after the
/// write ("updated-registers") is a base parameter, read from the plug-in.
struct GICv3Options
{
    /// "trace_gicv3": register writes and updates, and LPI pending changes
    /// on redistributors; off, no interrupt-controller object is made at all.
    bool traceGicv3 = true;
    /// "trace_gicv3_reads": register reads.
    bool traceGicv3Reads = false;
    /// "trace_gicv3_comms": bit 0 the CPU interface's messages, bit 1 the
    /// redistributor's, bit 2 those of the distributor and the internal
    /// redistributors; higher bits are ignored.
    uint32_t traceGicv3Comms = 0;
    /// "trace_gicv3_its": the translation service's commands, table walks
    /// and translations.
    bool traceGicv3Its = false;
};

class PerComponentGICv3 : public Dorvik::PerComponent
{
public:
    /// The component kinds, by the type text their trace interface reports.
    enum class Kind
    {
        None,
        Distributor,
        Redistributor,
        RedistributorV4,
        RedistributorInternal,
        RedistributorInternalV4,
        CpuInterface,
        TranslationService,
        TranslationServiceV4,
    };

    /// The kind of a type text, compared whole and case-sensitively; `None`
    /// for a null or other text.
    static Kind kindOf(char const* type);

    /// The object of an interrupt-controller component: null when `type`
    /// names no interrupt-controller kind or "trace_gicv3" is off. Its lines
    /// go to the stream of the core named `coreShortName`, labelled
    /// `componentShortName`; it has no part yet.
    static std::unique_ptr<Dorvik::PerComponent> create(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace,
                                                        std::string const& coreShortName,
                                                        std::string const& componentShortName,
                                                        std::shared_ptr<TraceStream> stream, char const* type,
                                                        GICv3Options const& options);

    PerComponentGICv3(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace, std::string const& coreShortName,
                      std::string label, std::string kind, std::shared_ptr<TraceStream> stream);
    ~PerComponentGICv3() override;

    /// Runs the attach operations that `options` select for this object's
    /// kind, each even after an earlier one failed; true when all succeeded.
    bool attach(GICv3Options const& options);

    // Each registers the sources of its group that the component has (a
    // source it lacks is skipped and counts as success) and returns false
    // when one of them could not be registered; the others stay registered.
    /// The 32- and 64-bit register writes (the value after the write with
    /// "updated-registers"), then the two register-update sources.
    virtual bool attachRegisterWrites();
    virtual bool attachRegisterReads();
    /// The CPU interface's sent and received messages, with their command
    /// names.
    virtual bool attachCpuInterfaceComms();
    /// The redistributor's messages to and from below, with their command
    /// names.
    virtual bool attachRedistributorComms();
    /// The LPI and virtual-LPI pending changes.
    virtual bool attachLpiPending();
    /// The translation service's 44 command, table and translation sources.
    virtual bool attachItsCommands();

    /// The pending lines after their prefixes (nothing without a part).
    void emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) override;
    void resetParts() override;
    bool hasPending() const override;

    /// The component's short name, which every line shows.
    std::string const& label() const { return label_; }
    /// The type text of the component.
    std::string const& kind() const { return kind_; }
    /// Null until the first attach operation ran.
    PellamGICv3Part const* part() const { return part_.get(); }

private:
    PellamGICv3Part& ensurePart();
    /// Registers `sourceName` with `bindings` and the callback of line kind
    /// `lineKind`; true for a source the component lacks.
    bool attachLineKind(char const* sourceName, unsigned lineKind, Dorvik::FieldBinding const* bindings);
    /// The seven sources of a register-access group.
    bool attachRegisterGroup(char const* const* sourceNames, unsigned lineKind, bool updatedValue);
    /// The two directions of a message pair, from `firstKind` on.
    bool attachMessages(char const* send, char const* receive, unsigned firstKind);
    /// The field-set sources from `first` up to (not including) `last`.
    bool attachFieldSets(unsigned first, unsigned last);

    /// The event callback of line kind `LineKind`.
    template <unsigned LineKind>
    static void traceCallback(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    friend struct GICv3Callbacks;

    std::string label_;
    std::string kind_;
    std::unique_ptr<PellamGICv3Part> part_;
};

}  // namespace dorvik

#endif
