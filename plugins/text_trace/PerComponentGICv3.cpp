/*
 * Traces the GICv3 components of a model as text lines, choosing the event sources to listen to
 * from a component's type name and the options. `attach` picks the groups of sources, and each
 * group takes its field bindings from one shared line part and registers, for a source that
 * exists, the callback made for its line kind. When an event arrives, the callback has the part
 * format the record. The line then waits in the part until the base class's step writing collects
 * it through `emitStep`, `hasPending` and `resetParts`.
 */
#include "plugins/text_trace/PerComponentGICv3.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace dorvik {

namespace {

using GICv3Part = PellamGICv3Part;

/// The component types, by the order of `PerComponentGICv3::Kind` after
/// `None`.
constexpr char const* kGICv3KindNames[] = {
    "GICv3Distributor",
    "GICv3Redistributor",
    "GICv4Redistributor",
    "GICv3RedistributorInternal",
    "GICv4RedistributorInternal",
    "GICv3CPUInterface",
    "GICv3InterruptTranslationService",
    "GICv4InterruptTranslationService",
};

/// The register-access sources of one group are these blocks followed by
/// the group's ending ("MemoryMapped_Write", "MemoryMapped_Read64", ...).
constexpr char const* kGICv3RegisterBlocks[] = {
    "GICv3_Distributor.",
    "GICv3_Redistributor.",
    "GICv3_CPUInterface.cpu.",
    "GICv3_CPUInterface.hyp.",
    "GICv3_CPUInterface.virtual.",
    "GICv3_ITS.",
    "GICv3_",
};

/// The line kind whose event runs the plug-in's flush after its line.
constexpr unsigned kCommandCompleteKind = GICv3Part::kFirstFieldSet + GICv3Part::kCommandCompleteSet;

}  // namespace

/// The event callbacks, one per line kind.
struct GICv3Callbacks
{
    // Entry k of the result is `traceCallback<k>`, so a line kind known only at run time can
    // select a callback whose kind is fixed at compile time.
    template <std::size_t... Kinds>
    static constexpr std::array<RUVO::v1::EventCallback, sizeof...(Kinds)> make(std::index_sequence<Kinds...>)
    {
        return {{&PerComponentGICv3::traceCallback<static_cast<unsigned>(Kinds)>...}};
    }
};

namespace {
constexpr std::array<RUVO::v1::EventCallback, GICv3Part::kLineKindCount> kGICv3Callbacks =
    GICv3Callbacks::make(std::make_index_sequence<GICv3Part::kLineKindCount>{});
}  // namespace

// Outside the trace window the event leaves no line, and a command completion then does not flush
// either.
template <unsigned LineKind>
void PerComponentGICv3::traceCallback(void* user, RUVO::v1::EventClass* /*eventClass*/, void const* record)
{
    auto& object = *static_cast<PerComponentGICv3*>(user);
    Dorvik& plugin = object.plugin_;
    if (!plugin.insideWindow())
        return;
    // `part_` is not tested because the attach operations call `ensurePart` before they register a
    // handler.
    object.part_->format(LineKind, record);
    object.writeNowIfUnbuffered();
    // Each completed ITS command writes what every component queued and
    // counts once on the instruction count.
    if constexpr (LineKind == kCommandCompleteKind)
        plugin.flushAll();
}

// The match is exact and case-sensitive; a null or unknown type gives `None`. The result is the
// table index plus one, so "GICv3CPUInterface" at index 5 becomes kind 6, and a name added to the
// table needs its enumerator at the same place.
PerComponentGICv3::Kind PerComponentGICv3::kindOf(char const* type)
{
    if (type == nullptr)
        return Kind::None;
    for (std::size_t i = 0; i < sizeof kGICv3KindNames / sizeof kGICv3KindNames[0]; ++i) {
        if (std::strcmp(kGICv3KindNames[i], type) == 0)
            return static_cast<Kind>(i + 1);
    }
    return Kind::None;
}

// Returns null when `traceGicv3` is off, even if reads, messages or ITS commands are selected, and
// when the type is not in the table. The new object listens to nothing until `attach` has run.
std::unique_ptr<Dorvik::PerComponent>
PerComponentGICv3::create(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace, std::string const& coreShortName,
                          std::string const& componentShortName, std::shared_ptr<TraceStream> stream, char const* type,
                          GICv3Options const& options)
{
    if (!options.traceGicv3 || kindOf(type) == Kind::None)
        return nullptr;
    return std::make_unique<PerComponentGICv3>(plugin, trace, coreShortName, componentShortName, type,
                                               std::move(stream));
}

PerComponentGICv3::PerComponentGICv3(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace,
                                     std::string const& coreShortName, std::string label, std::string kind,
                                     std::shared_ptr<TraceStream> stream)
    : PerComponent(plugin, trace, coreShortName, std::move(stream)), label_(std::move(label)), kind_(std::move(kind))
{
}

PerComponentGICv3::~PerComponentGICv3() = default;

// Returns false when a selected operation failed, and true when nothing was selected. The bits of
// `traceGicv3Comms` are independent: 5 selects the messages of the CPU interface (bit 1) and of
// the `internal` kinds (bit 4), but not those of the redistributors (bit 2).
bool PerComponentGICv3::attach(GICv3Options const& options)
{
    Kind const kind = kindOf(kind_.c_str());
    bool const redistributor = kind == Kind::Redistributor || kind == Kind::RedistributorV4;
    // The distributor is grouped with the internal redistributors here, so bit 4 covers it too.
    bool const internal =
        kind == Kind::Distributor || kind == Kind::RedistributorInternal || kind == Kind::RedistributorInternalV4;
    bool const its = kind == Kind::TranslationService || kind == Kind::TranslationServiceV4;
    // Every selected operation runs, whatever an earlier one returned.
    bool attached = true;
    if (options.traceGicv3) {
        // The call stands to the left of `&&`; with the operands swapped, an earlier failure would
        // skip it.
        attached = attachRegisterWrites() && attached;
        if (redistributor)
            attached = attachLpiPending() && attached;
    }
    if (options.traceGicv3Reads)
        attached = attachRegisterReads() && attached;
    if ((options.traceGicv3Comms & 1u) != 0 && kind == Kind::CpuInterface)
        attached = attachCpuInterfaceComms() && attached;
    if ((options.traceGicv3Comms & 2u) != 0 && redistributor)
        attached = attachRedistributorComms() && attached;
    if ((options.traceGicv3Comms & 4u) != 0 && internal)
        attached = attachRedistributorComms() && attached;
    if (options.traceGicv3Its && its)
        attached = attachItsCommands() && attached;
    return attached;
}

// An object that attached no group has no part, which is why the step functions below test for
// null.
PellamGICv3Part& PerComponentGICv3::ensurePart()
{
    if (!part_)
        part_ = std::make_unique<PellamGICv3Part>(plugin_, label_);
    return *part_;
}

// A source the component lacks counts as success, since the callers try names that only some
// components offer. False means that the source exists but could not be attached. `lineKind`
// indexes the callback table unchecked and must be below `kLineKindCount`.
bool PerComponentGICv3::attachLineKind(char const* sourceName, unsigned lineKind, Dorvik::FieldBinding const* bindings)
{
    if (!hasSource(sourceName))
        return true;
    return attachHandler(sourceName, bindings, kGICv3Callbacks[lineKind], true);
}

// Tries seven blocks at two widths, 14 names in all. With `wide` at 1, "GICv3_ITS." and the ending
// "MemoryMapped_Read64" give "GICv3_ITS.MemoryMapped_Read64", attached with `lineKind + 1`, so a
// group's 64-bit kind must directly follow its 32-bit kind.
bool PerComponentGICv3::attachRegisterGroup(char const* const* endings, unsigned lineKind, bool updatedValue)
{
    // endings: the 32-bit group's, then the 64-bit group's (line kind + 1).
    PellamGICv3Part& part = ensurePart();
    bool attached = true;
    for (unsigned wide = 0; wide < 2; ++wide) {
        Dorvik::FieldBinding const* const bindings = part.registerBindings(lineKind + wide, updatedValue);
        for (char const* block : kGICv3RegisterBlocks)
            attached =
                attachLineKind((std::string(block) + endings[wide]).c_str(), lineKind + wide, bindings) && attached;
    }
    return attached;
}

bool PerComponentGICv3::attachRegisterWrites()
{
    static constexpr char const* kEndings[] = {"MemoryMapped_Write", "MemoryMapped_Write64"};
    bool attached = attachRegisterGroup(kEndings, GICv3Part::kRegisterWrite32, plugin_.parameters().updatedRegisters);
    // `part_` can be used directly from here on because `attachRegisterGroup` has just created it.
    attached = attachLineKind("GICv3_RegUpdated32", GICv3Part::kRegisterUpdate32,
                              part_->registerBindings(GICv3Part::kRegisterUpdate32, false)) &&
               attached;
    attached = attachLineKind("GICv3_RegUpdated64", GICv3Part::kRegisterUpdate64,
                              part_->registerBindings(GICv3Part::kRegisterUpdate64, false)) &&
               attached;
    return attached;
}

bool PerComponentGICv3::attachRegisterReads()
{
    static constexpr char const* kEndings[] = {"MemoryMapped_Read", "MemoryMapped_Read64"};
    return attachRegisterGroup(kEndings, GICv3Part::kRegisterRead32, false);
}

// Sending uses `firstKind` and receiving `firstKind + 1`, so the two kinds must be adjacent in
// that order.
bool PerComponentGICv3::attachMessages(char const* send, char const* receive, unsigned firstKind)
{
    PellamGICv3Part& part = ensurePart();
    bool attached = true;
    char const* const sources[] = {send, receive};
    for (unsigned direction = 0; direction < 2; ++direction) {
        unsigned const kind = firstKind + direction;
        RUVO::v1::TraceSource* const source = trace_->GetTraceSource(sources[direction]);
        if (source == nullptr)
            continue;
        attached = attachLineKind(sources[direction], kind, part.commsBindings(kind)) && attached;
        // The names are read whether or not the source could be registered.
        part.learnCommandNames(kind, source);
    }
    return attached;
}

bool PerComponentGICv3::attachCpuInterfaceComms()
{
    return attachMessages("GICv3_CPUInterface_Comms_Send", "GICv3_CPUInterface_Comms_Receive",
                          GICv3Part::kCpuInterfaceSend);
}

bool PerComponentGICv3::attachRedistributorComms()
{
    return attachMessages("GICv3_Redistributor_Comms_SendBelow", "GICv3_Redistributor_Comms_ReceiveBelow",
                          GICv3Part::kRedistributorSendBelow);
}

// Handles the sets from `first` up to but not including `last`. Absent sources are passed over
// without failing the attach.
bool PerComponentGICv3::attachFieldSets(unsigned first, unsigned last)
{
    PellamGICv3Part& part = ensurePart();
    bool attached = true;
    for (unsigned set = first; set < last; ++set) {
        char const* const name = GICv3Part::fieldSetSource(set);
        RUVO::v1::TraceSource* const source = trace_->GetTraceSource(name);
        if (source == nullptr)
            continue;
        GICv3FieldSet const& fields = part.fieldSet(set);
        // The set is bound to its source only once the handler is attached; a failure is noted and
        // the remaining sets are still tried.
        if (attachLineKind(name, GICv3Part::kFirstFieldSet + set, fields.bindings.data()))
            fields.bindToSource(source);
        else
            attached = false;
    }
    return attached;
}

bool PerComponentGICv3::attachLpiPending()
{
    // The field sets are split at `kItsFieldSetCount`: those from there on belong to this
    // operation, those below it to `attachItsCommands`, so a set's position decides which option
    // enables it.
    return attachFieldSets(GICv3Part::kItsFieldSetCount, GICv3Part::kFieldSetCount);
}

bool PerComponentGICv3::attachItsCommands()
{
    return attachFieldSets(0, GICv3Part::kItsFieldSetCount);
}

// Replaces the base class's sequence of core parts, so a step of this object holds only the GICv3
// part's lines.
void PerComponentGICv3::emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    if (part_)
        part_->emitStep(text, timestamp, unit);
}

void PerComponentGICv3::resetParts()
{
    if (part_)
        part_->reset();
}

// Looks at the GICv3 part alone and does not consult the base class.
bool PerComponentGICv3::hasPending() const
{
    return part_ && part_->pending();
}

}  // namespace dorvik
