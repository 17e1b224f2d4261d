/*
 * Connects one traced component to the text trace: it looks up the component's event sources,
 * notes where the wanted fields lie in their records, and turns the events into lines. An attach
 * method typically makes the part that will hold the lines, binds field slots in it and queues a
 * handler, which enable() later registers and disable() takes off again. Handlers fill the parts
 * as events come; writeStep prints the filled parts in a fixed order, and resetParts empties them
 * for the next step. readCoreInfo has to run before the attach methods that choose by profile. A
 * few handlers, such as the PERIODIC one that starts and stops the tracing, are registered at once
 * instead.
 */
#include "plugins/text_trace/PerComponent.h"

#include "plugins/text_trace/Messages.h"
#include "plugins/text_trace/TraceStream.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace dorvik;
using RUVO::v1::EventClass;

namespace {

// The text is passed as an argument and not as the format, so a percent sign in a source or field
// name is printed as it stands.
void printError(std::string const& text)
{
    std::fprintf(stderr, msg::kErrorFormat, text.c_str());
}

// Sources a core may lack without a word.
constexpr char const* kSilentSources[] = {"MEMTAG_LOADS", "MEMTAG_STORES", "EVENT",       "VFP_S_REGS",
                                          "VFP_D_REGS",   "VFP_Q_REGS",    "VFP_SYS_REGS"};

// Whole names are compared: "EVENT" silences that one source and no other source whose name merely
// starts the same way.
bool isSilent(char const* name)
{
    for (char const* silent : kSilentSources) {
        if (std::strcmp(silent, name) == 0)
            return true;
    }
    return false;
}

// Yields an empty string instead of null when the class has no source or the source no name,
// because the callers append the result to a std::string, which must not be given null.
char const* sourceName(EventClass* eventClass)
{
    RUVO::v1::TraceSource* const source = eventClass->GetSource();
    char const* const name = source != nullptr ? source->GetName() : nullptr;
    return name != nullptr ? name : "";
}

}  // namespace

// Goes over `bindings` twice, up to the entry with a null name; a null `bindings` counts as an
// empty list. The first pass checks the fields and collects the mask, the second fills the slots
// from the event class made with it. No slot is written before that class exists, so a failed call
// leaves positions bound by an earlier source untouched. `*eventClass` is null on return unless a
// class was made. True together with a null class means that the source is missing and may be.
bool Dorvik::attachSource(RUVO::v1::ComponentTraceInterface* trace, char const* sourceName,
                          FieldBinding const* bindings, bool warnOnly, RUVO::v1::EventClass** eventClass,
                          std::vector<std::unique_ptr<EnumNames>>* namesKept)
{
    if (eventClass != nullptr)
        *eventClass = nullptr;
    RUVO::v1::TraceSource* const source = trace->GetTraceSource(sourceName);
    if (source == nullptr) {
        // A missing source ends in one of three ways. A name in kSilentSources succeeds without a
        // message, `warnOnly` prints a warning and succeeds, and anything else prints an error and
        // fails. With `warnOnly`, a core without "CORE_REGS" thus still attaches; without it, a
        // core lacking "INST" does not.
        if (isSilent(sourceName))
            return true;
        std::string const text = std::string(msg::kCouldNotFind) + sourceName + msg::kSourceSuffix;
        std::fprintf(stderr, warnOnly ? msg::kWarningFormat : msg::kErrorFormat, text.c_str());
        return warnOnly;
    }
    // One bit per wanted field, at the field's index: fields with indexes 1 and 3 give 0x0A. An
    // empty list leaves the mask 0, which suits handlers that need to know only that the event
    // happened.
    uint32_t mask = 0;
    for (FieldBinding const* binding = bindings; binding != nullptr && binding->name != nullptr; ++binding) {
        RUVO::v1::EventFieldType* const field = source->GetField(binding->name);
        if (field != nullptr) {
            mask |= 1U << (field->GetIndex() % 32);
        } else if (!binding->optional) {
            // `warnOnly` softens a missing source, not a missing field: a source that is there but
            // lacks a required field is an error in both modes.
            printError(std::string(msg::kNoField) + binding->name + msg::kFoundIn + sourceName +
                       msg::kTraceSourceSuffix);
            return false;
        }
    }
    EventClass* const made = source->CreateEventClass(mask);
    if (made == nullptr) {
        printError(std::string(msg::kNoEventClass) + sourceName + msg::kTraceSourceEnd);
        return false;
    }
    if (eventClass != nullptr)
        *eventClass = made;
    // Positions are asked of the event class and not of the source, since the record is laid out
    // for the class made with this mask.
    for (FieldBinding const* binding = bindings; binding != nullptr && binding->name != nullptr; ++binding) {
        FieldSlot& slot = *binding->slot;
        // The slot may still hold the position from an earlier attach, so it is emptied first;
        // each `continue` below then leaves it marked as absent.
        slot = FieldSlot{};
        slot.offset = 0;
        // An optional field that the source lacks was left out of the mask, so the class is not
        // asked about it; index -1 takes the same way out as a field the class does not know.
        int32_t const index =
            binding->optional && source->GetField(binding->name) == nullptr ? -1 : made->GetValueIndex(binding->name);
        if (index < 0)
            continue;
        int64_t const offset = made->GetValueOffset(static_cast<uint32_t>(index));
        RUVO::v1::EventFieldType* const type = made->GetFieldType(static_cast<uint32_t>(index));
        // Offset 0 is the mark of an empty slot, so a field reported at 0 is treated as absent,
        // just like one with a negative offset.
        if (offset <= 0 || type == nullptr)
            continue;
        slot.offset = static_cast<uint64_t>(offset);
        slot.size = type->GetSize();
        slot.room = type->GetMaxSize();
        // A name table is built only for an enumeration and only when the caller supplies a place
        // to keep it. Otherwise `*binding->names` keeps the value it had, so the caller's pointer
        // should start as null.
        if (binding->names != nullptr && type->GetType() == RUVO::v1::kFieldEnum && namesKept != nullptr) {
            auto names = std::make_unique<EnumNames>();
            names->size = type->GetSize();
            for (uint32_t element = 0; element < type->GetNumEnumElements(); ++element) {
                uint32_t value = 0;
                char const* name = nullptr;
                // Elements that cannot be read or have no name are skipped. When two elements
                // share a value, the later name replaces the earlier one.
                if (type->GetEnumElement(element, &value, &name) == vexal::VOKA_STATUS_OK && name != nullptr)
                    names->names[value] = name;
            }
            *binding->names = names.get();
            // `namesKept` owns the table and the binding gets a plain pointer to it. The vector
            // may grow without harm, since it moves the unique_ptrs and not the tables, but the
            // pointer is good only as long as the vector keeps the entry.
            namesKept->push_back(std::move(names));
        }
    }
    return true;
}

// The quantum size starts as the plugin's parameter and holds until readCoreInfo finds a
// QUANTUM_SIZE in the core's own record. The limit is computed in the body because it needs
// `plugin_` and `quantumSize_` already set.
Dorvik::PerComponent::PerComponent(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace, std::string shortName,
                                   std::shared_ptr<TraceStream> stream)
    : plugin_(plugin), trace_(trace), shortName_(std::move(shortName)), quantumSize_(plugin.parameters().quantumSize),
      stream_(std::move(stream))
{
    updateQuietBelow();
}

// Results are ignored on purpose: setPeriodicControl may already have taken the PERIODIC handler
// off while its entry in `atOnce_` remains.
Dorvik::PerComponent::~PerComponent()
{
    // The handlers registered at attach time stay registered while the
    // object lives; none may reach it afterwards.
    for (Registration const& registration : atOnce_)
        (void)registration.eventClass->UnregisterCallback(registration.handler, registration.user);
}

// Makes the part on first use and returns the same one afterwards; the arguments of later calls
// are not used. Several attach methods can therefore share a part in whatever order they run,
// provided each passes the complete constructor arguments. A part is not replaced here once made,
// so slot addresses taken from it for the bindings stay valid.
template <class Part, class... Args>
Part& Dorvik::PerComponent::part(std::unique_ptr<Part>& slot, Args&&... args)
{
    if (!slot)
        slot = std::make_unique<Part>(std::forward<Args>(args)...);
    return *slot;
}

// Only queues the handler: events arrive after enable() has registered the entries of
// `registrations_`. A source that may be missing yields true but queues nothing, so the return
// value alone does not tell whether events will come; `*eventClass` does.
bool Dorvik::PerComponent::attachHandler(char const* sourceName, FieldBinding const* bindings,
                                         RUVO::v1::EventCallback handler, bool warnOnly, EventClass** eventClass)
{
    EventClass* made = nullptr;
    bool const attached = attachSource(trace_, sourceName, bindings, warnOnly, &made, &enumNames_);
    if (made != nullptr && handler != nullptr)
        registrations_.push_back({made, handler, this});
    if (eventClass != nullptr)
        *eventClass = made;
    return attached;
}

// Differs from attachHandler in its answer to a missing source: it warns and returns false, even
// for a name in kSilentSources. `*eventClass` is not touched in that case. Once the source is
// known to exist, a missing required field is reported as an error.
bool Dorvik::PerComponent::attachRequired(char const* sourceName, FieldBinding const* bindings,
                                          RUVO::v1::EventCallback handler, EventClass** eventClass)
{
    if (!hasSource(sourceName)) {
        std::string const text = std::string(msg::kCouldNotFind) + sourceName + msg::kSourceSuffix;
        std::fprintf(stderr, msg::kWarningFormat, text.c_str());
        return false;
    }
    return attachHandler(sourceName, bindings, handler, false, eventClass);
}

// For handlers that must run independently of enable() and disable(). The entry is recorded only
// after the registration has succeeded, so the destructor does not try to undo one that never took
// place.
bool Dorvik::PerComponent::registerNow(EventClass* eventClass, RUVO::v1::EventCallback handler)
{
    if (eventClass->RegisterCallback(handler, this) != vexal::VOKA_STATUS_OK) {
        printError(std::string(msg::kRegistrationOf) + sourceName(eventClass) + msg::kCallbackFailed);
        return false;
    }
    atOnce_.push_back({eventClass, handler, this});
    return true;
}

// Reads the names from the source's field directly, so no event class has to be made for them.
// Null means that the source or field is missing or that the field is no enumeration. Every
// successful call adds a table to `enumNames_`, which owns it; the returned pointer is good while
// this object keeps that entry.
EnumNames const* Dorvik::PerComponent::enumNamesOf(char const* source, char const* fieldName)
{
    RUVO::v1::TraceSource* const found = trace_->GetTraceSource(source);
    RUVO::v1::EventFieldType* const field = found != nullptr ? found->GetField(fieldName) : nullptr;
    if (field == nullptr || field->GetType() != RUVO::v1::kFieldEnum)
        return nullptr;
    auto names = std::make_unique<EnumNames>();
    names->size = field->GetSize();
    for (uint32_t element = 0; element < field->GetNumEnumElements(); ++element) {
        uint32_t value = 0;
        char const* name = nullptr;
        if (field->GetEnumElement(element, &value, &name) == vexal::VOKA_STATUS_OK && name != nullptr)
            names->names[value] = name;
    }
    enumNames_.push_back(std::move(names));
    return enumNames_.back().get();
}

// The attach operations.

bool Dorvik::PerComponent::attachCoreInfo(EventClass** eventClass)
{
    // MEM_ARCH is the only field that has to be there; readCoreInfo tests the other slots with
    // present() before using them. No handler is queued: the caller receives the event class and
    // decides how its record is fetched.
    FieldBinding const bindings[] = {{"ARCH_PROFILE", &archProfile_, true, &archProfileNames_},
                                     {"MEM_ARCH", &memArch_, false, nullptr},
                                     {"QUANTUM_SIZE", &coreQuantumSize_, true, nullptr},
                                     {"DETAILED_CORE_FEATURES", &detailedFeatures_, true, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    return attachSource(trace_, "CORE_INFO", bindings, false, eventClass, &enumNames_);
}

bool Dorvik::PerComponent::attachInst()
{
    // The part comes first because the bindings below point into its slots. onInst later uses
    // `inst_` without a null test and relies on it having been made here.
    PellamInstPart& inst = part(inst_, plugin_, *this, shortName_, enumNamesOf("INST", "MODE"));
    PellamInstPart::Slots& s = inst.slots;
    FieldBinding const bindings[] = {{"PC", &s.pc, false, nullptr},
                                     {"OPCODE", &s.opcode, false, nullptr},
                                     {"MODE", &s.mode, true, nullptr},
                                     {"ISET", &s.iset, false, nullptr},
                                     {"NS", &s.ns, true, nullptr},
                                     {"SECURITY_STATE", &s.securityState, true, nullptr},
                                     {"ITSTATE", &s.itstate, true, nullptr},
                                     {"INST_COUNT", &s.instCount, false, nullptr},
                                     {"LOCAL_TIME", &localTime_, true, nullptr},
                                     {"DISASS", &s.disass, false, nullptr},
                                     {"SIZE", &s.size, true, nullptr},
                                     {"PADDR", &s.paddr, false, nullptr},
                                     {"NSDESC", &s.nsdesc, false, nullptr},
                                     {"PADDR2", &s.paddr2, false, nullptr},
                                     {"NSDESC2", &s.nsdesc2, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    bool const attached = attachHandler("INST", bindings, &onInst, false, &instClass_);
    // A core that reports LOCAL_TIME switches the whole plugin to simulation time, unless the
    // parameters ask for instruction counts as timestamps. The slot is filled by attachHandler, so
    // this test has to follow it.
    if (attached && localTime_.present() && !plugin_.params_.useInstrCntAsTimestamp)
        plugin_.simulationTime_ = true;
    return attached;
}

// Takes just the local time from INST, without making an instruction part. The handler is
// registered at once and so is not governed by enable(); onLocalTime checks the window itself. A
// core without LOCAL_TIME succeeds and registers nothing.
bool Dorvik::PerComponent::attachInstTiming()
{
    FieldBinding const bindings[] = {{"LOCAL_TIME", &localTime_, true, nullptr}, {nullptr, nullptr, false, nullptr}};
    EventClass* eventClass = nullptr;
    if (!attachSource(trace_, "INST", bindings, false, &eventClass, &enumNames_))
        return false;
    if (!localTime_.present() || eventClass == nullptr)
        return true;
    if (!plugin_.params_.useInstrCntAsTimestamp)
        plugin_.simulationTime_ = true;
    return registerNow(eventClass, &onLocalTime);
}

bool Dorvik::PerComponent::attachInstStart()
{
    // No field is read: onInstStart and onInstEnd use the events only as marks for where an
    // instruction begins and ends.
    FieldBinding const none[] = {{nullptr, nullptr, false, nullptr}};
    return attachHandler("INST_START", none, &onInstStart, false);
}

bool Dorvik::PerComponent::attachInstEnd()
{
    FieldBinding const none[] = {{nullptr, nullptr, false, nullptr}};
    return attachHandler("INST_END", none, &onInstEnd, false);
}

// Both enable(), through attachInstructionCounter, and disable() ask here, so the plugin's counter
// is removed from the source it was added to. This holds as long as the parameter does not change
// while the object is enabled.
RUVO::v1::TraceSource* Dorvik::PerComponent::counterSource() const
{
    return trace_->GetTraceSource(plugin_.params_.useInstEndForInstCounter ? "INST_END" : "INST");
}

// Gives the source the address of the plugin's counter, which all components of the plugin share.
// A core without the source simply goes uncounted and still succeeds.
bool Dorvik::PerComponent::attachInstructionCounter()
{
    RUVO::v1::TraceSource* const source = counterSource();
    if (source == nullptr)
        return true;
    if (source->AddSecondaryEnableHolder(&plugin_.instructionCounter_) != vexal::VOKA_STATUS_OK) {
        printError(msg::kNoCounter);
        return false;
    }
    // The counter continues from the count that onPeriodic stored for this core. If the trace
    // starts when PERIODIC reports 990000, the counter is set to 990000 and not to zero.
    plugin_.instructionCounter_ = coreInstructionCount_;
    return true;
}

bool Dorvik::PerComponent::attachCcFail()
{
    // The returned part is not needed here, but onCcFail marks the failure on `inst_` without a
    // null test, so the part has to exist even when attachInst has not run.
    part(inst_, plugin_, *this, shortName_, enumNamesOf("INST", "MODE"));
    FieldBinding const none[] = {{nullptr, nullptr, false, nullptr}};
    return attachHandler("CCFAIL", none, &onCcFail, false);
}

bool Dorvik::PerComponent::attachCoreRegs()
{
    // CORE_REGS, CPSR and SPSR fill one shared part. Whichever of their attach methods runs first
    // makes it, which is why all three pass the names for both the register ids and the modes.
    PellamRegPart& reg =
        part(reg_, plugin_, *this, shortName_, enumNamesOf("CORE_REGS", "PHYS_ID"), enumNamesOf("SPSR", "MODE"));
    FieldBinding const bindings[] = {{"PHYS_ID", &reg.physId, false, nullptr},
                                     {"VALUE", &reg.value, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    return attachHandler("CORE_REGS", bindings, &onCoreRegs, true);
}

bool Dorvik::PerComponent::attachCpsr()
{
    PellamRegPart& reg =
        part(reg_, plugin_, *this, shortName_, enumNamesOf("CORE_REGS", "PHYS_ID"), enumNamesOf("SPSR", "MODE"));
    FieldBinding const bindings[] = {{"VALUE", &reg.cpsrValue, false, nullptr}, {nullptr, nullptr, false, nullptr}};
    // Profile 1 has its status register under another source name, but the value goes to the same
    // slot and handler. `profile_` must have been settled by readCoreInfo before this choice is
    // made.
    return attachHandler(profile_ == 1 ? "XPSR" : "CPSR", bindings, &onCpsr, true);
}

bool Dorvik::PerComponent::attachSpsr()
{
    // Profile 1 is left without an SPSR trace, and this counts as success. The test stands before
    // part(), so the call does not create a register part either.
    if (profile_ == 1)
        return true;
    PellamRegPart& reg =
        part(reg_, plugin_, *this, shortName_, enumNamesOf("CORE_REGS", "PHYS_ID"), enumNamesOf("SPSR", "MODE"));
    FieldBinding const bindings[] = {{"VALUE", &reg.spsrValue, false, nullptr},
                                     {"MODE", &reg.spsrMode, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    return attachHandler("SPSR", bindings, &onSpsr, true);
}

bool Dorvik::PerComponent::attachVfpSRegs()
{
    // The S, D, Q and system register sources share `fp_`, each with slots of its own, as their
    // records differ: only the S record brings a MASK, for example. Their names are in
    // kSilentSources, so a core without them attaches quietly.
    PellamFpPart& fp = part(fp_, plugin_, shortName_);
    FieldBinding const bindings[] = {{"ID", &fp.sId, false, nullptr},
                                     {"VALUE", &fp.sValue, false, nullptr},
                                     {"ALIASING", &fp.sAliasing, false, nullptr},
                                     {"MASK", &fp.sMask, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    return attachHandler("VFP_S_REGS", bindings, &onVfpS, false);
}

bool Dorvik::PerComponent::attachVfpDRegs()
{
    PellamFpPart& fp = part(fp_, plugin_, shortName_);
    FieldBinding const bindings[] = {{"ID", &fp.dId, false, nullptr},
                                     {"VALUE", &fp.dValue, false, nullptr},
                                     {"ALIASING", &fp.dAliasing, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    return attachHandler("VFP_D_REGS", bindings, &onVfpD, false);
}

bool Dorvik::PerComponent::attachVfpQRegs()
{
    PellamFpPart& fp = part(fp_, plugin_, shortName_);
    FieldBinding const bindings[] = {{"ID", &fp.qId, false, nullptr},
                                     {"VALUE", &fp.qValue, false, nullptr},
                                     {"ALIASING", &fp.qAliasing, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    return attachHandler("VFP_Q_REGS", bindings, &onVfpQ, false);
}

bool Dorvik::PerComponent::attachVfpSysRegs()
{
    PellamFpPart& fp = part(fp_, plugin_, shortName_);
    FieldBinding const bindings[] = {
        {"ID", &fp.sysId, false, nullptr}, {"VALUE", &fp.sysValue, false, nullptr}, {nullptr, nullptr, false, nullptr}};
    return attachHandler("VFP_SYS_REGS", bindings, &onVfpSys, false);
}

bool Dorvik::PerComponent::attachCp15Write()
{
    PellamCp15Part& cp15 = part(cp15_, plugin_, shortName_, memoryArchitecture_);
    PellamCp15Part::Slots& s = cp15.cp15;
    // Either field is bound to the same slot, so the fill code need not know which was chosen. The
    // field is required: if the source lacks the chosen one, the attach fails and does not fall
    // back to the other.
    char const* const value = plugin_.params_.updatedRegisters ? "UPDATED_VALUE" : "VALUE";
    FieldBinding const bindings[] = {{"CRn", &s.crn, true, nullptr},     {"opc1", &s.opc1, true, nullptr},
                                     {"CRm", &s.crm, true, nullptr},     {"opc2", &s.opc2, true, nullptr},
                                     {"NS", &s.ns, true, nullptr},       {value, &s.value, false, nullptr},
                                     {"UNDEF", &s.undef, true, nullptr}, {"REG_NAME", &s.regName, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    return attachHandler("CP15_WRITE", bindings, &onCp15Write, true);
}

bool Dorvik::PerComponent::attachCp14Write()
{
    PellamCp15Part& cp15 = part(cp15_, plugin_, shortName_, memoryArchitecture_);
    PellamCp15Part::Slots& s = cp15.cp14;
    char const* const value = plugin_.params_.updatedRegisters ? "UPDATED_VALUE" : "VALUE";
    // Apart from NS these fields are required, whereas CP15_WRITE may lack its encoding fields and
    // UNDEF. The slots are separate from those of `cp15`, so both sources can be attached to the
    // one part.
    FieldBinding const bindings[] = {{"CRn", &s.crn, false, nullptr},     {"opc1", &s.opc1, false, nullptr},
                                     {"CRm", &s.crm, false, nullptr},     {"opc2", &s.opc2, false, nullptr},
                                     {"NS", &s.ns, true, nullptr},        {value, &s.value, false, nullptr},
                                     {"UNDEF", &s.undef, false, nullptr}, {"REG_NAME", &s.regName, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    return attachHandler("CP14_WRITE", bindings, &onCp14Write, true);
}

bool Dorvik::PerComponent::attachMemmapDebugWrite()
{
    PellamCp15Part& cp15 = part(cp15_, plugin_, shortName_, memoryArchitecture_);
    FieldBinding const bindings[] = {
        {"ADDR", &cp15.debugAddr, false, nullptr},        {"EXT", &cp15.debugExt, false, nullptr},
        {"VALUE", &cp15.debugValue, false, nullptr},      {"UNDEF", &cp15.debugUndef, false, nullptr},
        {"REG_NAME", &cp15.debugRegName, false, nullptr}, {nullptr, nullptr, false, nullptr}};
    return attachHandler("MEMMAP_DEBUG_WRITE", bindings, &onDebugWrite, true);
}

// Serves loads and stores with one field list by choosing the slots, handler and source names from
// `loads`. Both directions share `mem_`, as do the two cache operations below, which are attached
// only along with the loads.
bool Dorvik::PerComponent::attachAccesses(bool loads)
{
    PellamCMemPart& mem = part(mem_, plugin_, *this, shortName_);
    PellamCMemPart::Slots& s = loads ? mem.loads : mem.stores;
    FieldBinding const bindings[] = {{"VADDR", &s.vaddr, false, nullptr},
                                     {"RESPONSE", &s.response, false, nullptr},
                                     {"LOCK", &s.lock, false, nullptr},
                                     {"TRANS", &s.trans, false, nullptr},
                                     {"SIZE", &s.size, false, nullptr},
                                     {"ELEMENT_SIZE", &s.elementSize, false, nullptr},
                                     {"DATA", &s.data, false, nullptr},
                                     {"TAG_CHECKED", &s.tagChecked, true, nullptr},
                                     {"TAG_CHECKED2", &s.tagChecked2, true, nullptr},
                                     {"PADDR_TAG", &s.paddrTag, true, nullptr},
                                     {"ACCESS_TYPE", &s.accessType, true, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    RUVO::v1::EventCallback const handler = loads ? &onLoad : &onStore;
    char const* const required[] = {loads ? "CORE_LOADS" : "CORE_STORES", loads ? "NV2_CORE_LOADS" : "NV2_CORE_STORES",
                                    loads ? "NV2_CORE_128_LOADS" : "NV2_CORE_128_STORES"};
    // The main source is always looked up (a missing one warns); the further
    // ones only when the core has them. All bind the same slots: their
    // records share one layout.
    if (!attachHandler(required[0], bindings, handler, true))
        return false;
    for (char const* name : {required[1], required[2]}) {
        if (hasSource(name) && !attachHandler(name, bindings, handler, true))
            return false;
    }
    // The result is dropped: if this source cannot be attached, the error is printed and the
    // accesses bound above keep working, since a failed attachSource leaves the slots alone.
    if (hasSource(loads ? "SVE_LOADS" : "SVE_STORES"))
        (void)attachHandler(loads ? "SVE_LOADS" : "SVE_STORES", bindings, handler, true);
    if (!loads)
        return true;
    // Cache operations have their own slots in the memory part, because their records carry an
    // address and a size but no data. They are extras as well, so a failure is printed and does
    // not fail the loads.
    if (hasSource("DATA_CACHE_ZERO")) {
        FieldBinding const zero[] = {
            {"VADDR", &mem.zero.vaddr, false, nullptr},       {"RESPONSE", &mem.zero.response, false, nullptr},
            {"SIZE", &mem.zero.size, false, nullptr},         {"TAG_CHECKED", &mem.zero.tagChecked, true, nullptr},
            {"PADDR_TAG", &mem.zero.paddrTag, true, nullptr}, {nullptr, nullptr, false, nullptr}};
        (void)attachHandler("DATA_CACHE_ZERO", zero, &onCacheZero, true);
    }
    if (hasSource("DATA_CACHE_SET_ALLOC_TAGS")) {
        FieldBinding const tags[] = {{"VADDR", &mem.setTags.vaddr, false, nullptr},
                                     {"RESPONSE", &mem.setTags.response, false, nullptr},
                                     {"SIZE", &mem.setTags.size, false, nullptr},
                                     {"TAG", &mem.setTags.tag, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
        (void)attachHandler("DATA_CACHE_SET_ALLOC_TAGS", tags, &onSetTags, true);
    }
    return true;
}

bool Dorvik::PerComponent::attachStores()
{
    return attachAccesses(false);
}

bool Dorvik::PerComponent::attachLoads()
{
    return attachAccesses(true);
}

bool Dorvik::PerComponent::attachMemtagStores()
{
    // Tag loads and stores share `tmem_`. The results of both attaches are dropped, so these
    // methods return true even when a required field is missing; the message from attachSource is
    // then the only sign.
    PellamTMemPart& tmem = part(tmem_, plugin_, *this, shortName_);
    FieldBinding const bindings[] = {{"VADDR", &tmem.stores.vaddr, false, nullptr},
                                     {"RESPONSE", &tmem.stores.response, false, nullptr},
                                     {"NUM_GRANULES", &tmem.stores.numGranules, false, nullptr},
                                     {"TAGS", &tmem.stores.tags, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    (void)attachHandler("MEMTAG_STORES", bindings, &onMemtagStore, false);
    return true;
}

bool Dorvik::PerComponent::attachMemtagLoads()
{
    PellamTMemPart& tmem = part(tmem_, plugin_, *this, shortName_);
    FieldBinding const bindings[] = {{"VADDR", &tmem.loads.vaddr, false, nullptr},
                                     {"RESPONSE", &tmem.loads.response, false, nullptr},
                                     {"NUM_GRANULES", &tmem.loads.numGranules, false, nullptr},
                                     {"TAGS", &tmem.loads.tags, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    (void)attachHandler("MEMTAG_LOADS", bindings, &onMemtagLoad, false);
    return true;
}

bool Dorvik::PerComponent::attachCoreEndian()
{
    // The byte order is kept in the memory part. The event class is remembered so that enable()
    // can ask for the current state, as CORE_ENDIAN would otherwise be heard of only when its next
    // event comes.
    PellamCMemPart& mem = part(mem_, plugin_, *this, shortName_);
    FieldBinding const bindings[] = {{"BE8", &mem.be8, false, nullptr}, {nullptr, nullptr, false, nullptr}};
    return attachHandler("CORE_ENDIAN", bindings, &onCoreEndian, true, &coreEndianClass_);
}

bool Dorvik::PerComponent::attachException()
{
    // EXCEPTION and MODE_CHANGE share this part, so both attach methods pass the mode names
    // although only one of them reads MODE. The names of VECTOR go straight into the part through
    // its binding.
    PellamEventPart& event = part(event_, plugin_, *this, shortName_, profile_, enumNamesOf("MODE_CHANGE", "MODE"));
    FieldBinding const bindings[] = {{"PC", &event.pc, false, nullptr},
                                     {"VECTOR", &event.vector, false, &event.vectorNames},
                                     {nullptr, nullptr, false, nullptr}};
    return attachHandler("EXCEPTION", bindings, &onException, true);
}

bool Dorvik::PerComponent::attachExceptionEnd()
{
    FieldBinding const none[] = {{nullptr, nullptr, false, nullptr}};
    return attachHandler("EXCEPTION_END", none, &onExceptionEnd, true);
}

bool Dorvik::PerComponent::attachModeChange()
{
    PellamEventPart& event = part(event_, plugin_, *this, shortName_, profile_, enumNamesOf("MODE_CHANGE", "MODE"));
    FieldBinding const bindings[] = {{"MODE", &event.mode, false, nullptr}, {nullptr, nullptr, false, nullptr}};
    return attachHandler("MODE_CHANGE", bindings, &onModeChange, true);
}

bool Dorvik::PerComponent::attachBranchDirect()
{
    PellamFlowPart& flow = part(flow_, plugin_, *this, shortName_);
    FieldBinding const bindings[] = {{"PC", &flow.direct.pc, false, nullptr},
                                     {"TARGET_PC", &flow.direct.targetPc, false, nullptr},
                                     {"TARGET_ISET", &flow.direct.targetIset, false, nullptr},
                                     {"INST_COUNT", &flow.direct.instCount, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    return attachHandler("BRA_DIR", bindings, &onBranchDirect, true);
}

bool Dorvik::PerComponent::attachBranchIndirect()
{
    PellamFlowPart& flow = part(flow_, plugin_, *this, shortName_);
    FieldBinding const bindings[] = {{"PC", &flow.indirect.pc, false, nullptr},
                                     {"TARGET_PC", &flow.indirect.targetPc, false, nullptr},
                                     {"TARGET_ISET", &flow.indirect.targetIset, false, nullptr},
                                     {"INST_COUNT", &flow.indirect.instCount, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    return attachHandler("BRA_INDIR", bindings, &onBranchIndirect, true);
}

bool Dorvik::PerComponent::attachExceptionReturn()
{
    // Direct branches, indirect branches and exception returns share `flow_` but not their slots.
    // A return record may lack the instruction sets and the target, so here these are optional,
    // while the two branch sources must have their target fields.
    PellamFlowPart& flow = part(flow_, plugin_, *this, shortName_);
    FieldBinding const bindings[] = {{"PC", &flow.ret.pc, false, nullptr},
                                     {"ISET", &flow.ret.iset, true, nullptr},
                                     {"TARGET_PC", &flow.ret.targetPc, true, nullptr},
                                     {"TARGET_ISET", &flow.ret.targetIset, true, nullptr},
                                     {"INST_COUNT", &flow.ret.instCount, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    return attachHandler("EXCEPTION_RETURN", bindings, &onExceptionReturn, true);
}

// PERIODIC must keep arriving while the trace is off, since it is what turns the trace on. Its
// handler is therefore registered through registerNow and kept out of `registrations_`, where
// disable() would remove it and the core could not start again by itself.
bool Dorvik::PerComponent::attachInstCountPeriodic()
{
    FieldBinding const bindings[] = {{"INST_COUNT", &periodicCount_, false, nullptr},
                                     {nullptr, nullptr, false, nullptr}};
    EventClass* eventClass = nullptr;
    if (!attachSource(trace_, "PERIODIC", bindings, false, &eventClass, &enumNames_))
        return false;
    // Having no event class counts as success here, a failed registration as failure; the return
    // expression tells the two apart.
    if (eventClass == nullptr || !registerNow(eventClass, &onPeriodic))
        return eventClass == nullptr;
    periodicClass_ = eventClass;
    // Without periodic control the handler is taken off again at once. setPeriodicControl can put
    // it back through `periodicClass_`, and the entry in `atOnce_` already covers its removal in
    // the destructor.
    if (!periodicControl_)
        (void)eventClass->UnregisterCallback(&onPeriodic, this);
    return true;
}

// SYNC only serves to mark the plugin's cached time as stale, so it is left alone on a core whose
// INST source is missing or has no LOCAL_TIME.
bool Dorvik::PerComponent::attachSync()
{
    RUVO::v1::TraceSource* const inst = trace_->GetTraceSource("INST");
    if (inst == nullptr || inst->GetField("LOCAL_TIME") == nullptr)
        return true;
    FieldBinding const none[] = {{nullptr, nullptr, false, nullptr}};
    return attachHandler("SYNC", none, &onSync, true);
}

bool Dorvik::PerComponent::attachSyscall()
{
    // This part is not printed by emitStep. onException hands it to the event part, so the
    // immediate recorded here can be used when the exception follows.
    PellamSyscallPart& syscall = part(syscall_, plugin_, shortName_);
    FieldBinding const bindings[] = {{"IMM", &syscall.imm, false, nullptr}, {nullptr, nullptr, false, nullptr}};
    return attachHandler("SYSCALL", bindings, &onSyscall, false);
}

bool Dorvik::PerComponent::attachGenericEvent()
{
    PellamGenericEventPart& generic = part(generic_, plugin_, shortName_);
    FieldBinding const bindings[] = {{"MESSAGE", &generic.message, false, nullptr}, {nullptr, nullptr, false, nullptr}};
    return attachHandler("EVENT", bindings, &onGenericEvent, false);
}

// Formatting and writing.

void Dorvik::PerComponent::formatAddress(zg::TextBuffer& text, uint64_t address, bool /*dataAccess*/,
                                         unsigned /*accessSize*/)
{
    // The long form needs both a profile 2 core and 64-bit code, which onInst notes as a width of
    // 8. In every other case the upper 32 bits are cut off: 0x0000000180001000 is then printed
    // from 0x80001000.
    if (profile_ == 2 && addressWidth_ == 8)
        text.appendHex64(address);
    else
        text.appendHex32(static_cast<uint32_t>(address));
}

void Dorvik::PerComponent::formatValue(zg::TextBuffer& text, uint64_t value)
{
    appendValue(text, value);
}

void Dorvik::PerComponent::appendValue(zg::TextBuffer& text, uint64_t value)
{
    // The value alone decides the form: 0xFFFFFFFF still takes the 32-bit one, 0x100000000 the
    // 64-bit one. The printed width thus says nothing about the size of the field it came from.
    if ((value >> 32) == 0)
        text.appendHex32(static_cast<uint32_t>(value));
    else
        text.appendHex64(value);
}

// Sets the order of lines within a step: instruction, events, flow, memory, registers. The parts
// collect their lines separately, so the order in which events of different kinds arrived is not
// kept.
void Dorvik::PerComponent::emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    emitInstructionPart(text, timestamp, unit);
    emitEventParts(text, timestamp, unit);
    emitFlowPart(text, timestamp, unit);
    emitMemoryParts(text, timestamp, unit);
    emitRegisterParts(text, timestamp, unit);
}

namespace {

/// `part`'s lines, if it is there and holds any: most parts of a step hold
/// nothing, and asking is cheaper than the call.
template <class Part>
void emitIfPending(std::unique_ptr<Part> const& part, zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    if (part && part->pending())
        part->format(text, timestamp, unit);
}

}  // namespace

void Dorvik::PerComponent::emitInstructionPart(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    emitIfPending(inst_, text, timestamp, unit);
}

void Dorvik::PerComponent::emitEventParts(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    // Generic messages come before exceptions and mode changes of the same step.
    emitIfPending(generic_, text, timestamp, unit);
    emitIfPending(event_, text, timestamp, unit);
}

void Dorvik::PerComponent::emitFlowPart(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    emitIfPending(flow_, text, timestamp, unit);
}

void Dorvik::PerComponent::emitMemoryParts(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    emitIfPending(mem_, text, timestamp, unit);
    emitIfPending(tmem_, text, timestamp, unit);
}

void Dorvik::PerComponent::emitRegisterParts(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    // The core registers are printed through emitExtraParts, ahead of the floating-point and
    // coprocessor registers.
    emitExtraParts(text, timestamp, unit);
    emitIfPending(fp_, text, timestamp, unit);
    emitIfPending(cp15_, text, timestamp, unit);
}

void Dorvik::PerComponent::emitExtraParts(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    emitIfPending(reg_, text, timestamp, unit);
}

// Empties the parts but keeps them, since the slots bound at attach time live in them and the
// handlers go on using them. `syscall_` is not reset here, in keeping with its absence from
// emitStep.
void Dorvik::PerComponent::resetParts()
{
    if (inst_)
        inst_->reset();
    if (event_)
        event_->reset();
    if (flow_)
        flow_->reset();
    if (mem_)
        mem_->reset();
    if (tmem_)
        tmem_->reset();
    if (reg_)
        reg_->reset();
    if (fp_)
        fp_->reset();
    if (cp15_)
        cp15_->reset();
    if (generic_)
        generic_->reset();
}

// Must name the same parts as the emit methods and resetParts. A part added to those but not here
// could hold lines while this reports that there is nothing to write.
bool Dorvik::PerComponent::hasPending() const
{
    return (inst_ && inst_->pending()) || (generic_ && generic_->pending()) || (event_ && event_->pending()) ||
           (flow_ && flow_->pending()) || (mem_ && mem_->pending()) || (tmem_ && tmem_->pending()) ||
           (reg_ && reg_->pending()) || (fp_ && fp_->pending()) || (cp15_ && cp15_->pending());
}

// Leaves the parts filled: whoever calls this has to call resetParts before the next step, or the
// same lines are formatted again. writeStepNow does both.
void Dorvik::PerComponent::writeStep(uint64_t timestamp, std::string const& unit)
{
    // The step is composed in the stream's own block. Without a stream (a
    // failed switch of trace-file) it is composed aside and dropped.
    zg::TextBuffer& text = stream_ ? stream_->text() : step_;
    {
        // The inner block ends the prefix scope right after the formatting, before the text is
        // committed to the stream.
        LinePrefix::StepScope const scope(plugin_.linePrefix(), timestamp, unit);
        emitStep(text, timestamp, unit);
    }
    if (stream_)
        stream_->commit();
    else
        step_.reset();
}

void Dorvik::PerComponent::writeStepNow(uint64_t timestamp, std::string const& unit)
{
    // Text still held in the C library's buffers goes out first. The trace has a buffer of its
    // own, so on a shared terminal its lines could otherwise overtake messages printed earlier.
    if (stream_ && stream_->isStandardStream()) {
        std::fflush(stdout);
        std::fflush(stderr);
    }
    // The order matters: the parts must be formatted before they are emptied, and the stream is
    // flushed last so that this step is part of what goes out.
    writeStep(timestamp, unit);
    resetParts();
    if (stream_)
        stream_->flush();
}

// Enabling.

bool Dorvik::PerComponent::enable()
{
    // Calling this twice is harmless, and it has to be, because onPeriodic, a parent's enable()
    // and addChild can all lead here. Without the test the handlers would be registered a second
    // time.
    if (enabled_)
        return true;
    if (!attachInstructionCounter())
        return false;
    for (Registration const& registration : registrations_) {
        if (registration.eventClass->RegisterCallback(registration.handler, registration.user) !=
            vexal::VOKA_STATUS_OK) {
            printError(std::string(msg::kRegistrationOf) + sourceName(registration.eventClass) + msg::kCallbackFailed);
            return false;
        }
    }
    // Set before the limit is recomputed: updateQuietBelow gives 0 for an enabled object, so from
    // here on onPeriodic tests every count and can notice the end of the window.
    enabled_ = true;
    updateQuietBelow();
    // Children follow their parent, and their results do not affect its own; a child reports its
    // errors itself.
    for (PerComponent* child : children_)
        (void)child->enable();
    // Asks for the byte order as it is now, delivered through the usual handler, so that accesses
    // are not formatted with an outdated one. It may have changed while the handlers were off.
    if (coreEndianClass_ != nullptr)
        (void)coreEndianClass_->DumpState(&onCoreEndian, this);
    return true;
}

bool Dorvik::PerComponent::disable()
{
    if (!enabled_)
        return true;
    // A counter that cannot be removed makes the result false, yet the children and handlers are
    // still taken off. Failed deregistrations are printed without changing the result, and the
    // object counts as disabled either way.
    bool result = true;
    if (RUVO::v1::TraceSource* const source = counterSource()) {
        if (source->RemoveSecondaryEnableHolder(&plugin_.instructionCounter_) != vexal::VOKA_STATUS_OK) {
            printError(msg::kNoCounterRemoval);
            result = false;
        }
    }
    for (PerComponent* child : children_)
        (void)child->disable();
    for (Registration const& registration : registrations_) {
        if (registration.eventClass->UnregisterCallback(registration.handler, registration.user) !=
            vexal::VOKA_STATUS_OK)
            printError(std::string(msg::kDeregistrationOf) + sourceName(registration.eventClass) +
                       msg::kCallbackFailed);
    }
    enabled_ = false;
    updateQuietBelow();
    return result;
}

void Dorvik::PerComponent::setPeriodicControl(bool on)
{
    // An unchanged value returns early, so that the PERIODIC handler is not registered twice. A
    // changed one adjusts the limit even when this core has no PERIODIC class.
    if (on == periodicControl_)
        return;
    periodicControl_ = on;
    updateQuietBelow();
    if (periodicClass_ == nullptr)
        return;
    if (!on) {
        (void)periodicClass_->UnregisterCallback(&onPeriodic, this);
        return;
    }
    if (periodicClass_->RegisterCallback(&onPeriodic, this) != vexal::VOKA_STATUS_OK)
        printError(std::string(msg::kRegistrationOf) + sourceName(periodicClass_) + msg::kCallbackFailed);
}

void Dorvik::PerComponent::updateQuietBelow()
{
    // Below start - quantum a per-target count is not active (count +
    // quantum < start), so a disabled object stays as it is.
    Parameters const& params = plugin_.params_;
    // Only a waiting object with a count per target has such a limit. With the shared count
    // another core may already have reached the start, so this core's own count cannot rule the
    // start out. Rerun this whenever one of its inputs changes, as the constructor, enable(),
    // disable(), setPeriodicControl and readCoreInfo do.
    bool const waiting = !enabled_ && periodicControl_ && params.instructionCountIsPerTarget;
    // With a start of 1000000 and a quantum of 10000 the limit is 990000. A start no greater than
    // the quantum gives 0, as the unsigned subtraction would otherwise wrap to a huge limit and
    // keep the trace off.
    quietBelow_ =
        waiting && params.startInstructionCount > quantumSize_ ? params.startInstructionCount - quantumSize_ : 0;
}

// Children are not owned here. One added to an enabled parent is enabled at once, since the
// parent's enable() has already gone over the list and would return early if called again.
void Dorvik::PerComponent::addChild(PerComponent* child)
{
    children_.push_back(child);
    if (enabled_)
        (void)child->enable();
}

void Dorvik::PerComponent::dumpInstState()
{
    if (instClass_ != nullptr)
        (void)instClass_->DumpState(nullptr, nullptr);
}

// Settles the profile (0 for "AR", 1 for "M", 2 for "A64"), the memory architecture, the quantum
// and the feature bits from one CORE_INFO record. The slots must have been bound by
// attachCoreInfo.
void Dorvik::PerComponent::readCoreInfo(void const* record)
{
    if (archProfile_.present()) {
        char const* const name =
            archProfileNames_ != nullptr
                ? archProfileNames_->find(static_cast<uint32_t>(readUnsigned(record, archProfile_, 1)))
                : nullptr;
        // A value without a name leaves the profile as it was.
        if (name != nullptr && std::strcmp(name, "AR") == 0)
            profile_ = 0;
        else if (name != nullptr && std::strcmp(name, "M") == 0)
            profile_ = 1;
        else if (name != nullptr && std::strcmp(name, "A64") == 0)
            profile_ = 2;
    } else {
        // Without ARCH_PROFILE only profile 1 can be recognised, by the start of the component
        // type. Subtracting one from sizeof leaves out the terminating null, which would turn the
        // prefix test into a test for the whole name.
        char const* const type = trace_->GetComponentType();
        if (type != nullptr && std::strncmp(type, msg::kMProfileTypePrefix, sizeof msg::kMProfileTypePrefix - 1) == 0)
            profile_ = 1;
    }
    auto const memArch = static_cast<unsigned>(readUnsigned(record, memArch_, 1));
    // Only 0 and 1 are accepted. Any other value, 3 for instance, prints a message and is treated
    // as 0, so the trace goes on.
    if (memArch <= 1) {
        memoryArchitecture_ = static_cast<int>(memArch);
    } else {
        memoryArchitecture_ = 0;
        std::fprintf(stderr, msg::kMemoryArchitecture, memArch);
    }
    if (coreQuantumSize_.present()) {
        quantumSize_ = readUnsigned(record, coreQuantumSize_);
        // The limit was computed in the constructor from the parameter's quantum and has to follow
        // the core's real one.
        updateQuietBelow();
    }
    if (detailedFeatures_.present()) {
        detailedCoreFeatures_ = static_cast<uint32_t>(readUnsigned(record, detailedFeatures_, 4));
        RUVO::v1::TraceSource* const source = trace_->GetTraceSource("CORE_INFO");
        RUVO::v1::EventFieldType* const field =
            source != nullptr ? source->GetField("DETAILED_CORE_FEATURES") : nullptr;
        uint32_t const elements = field != nullptr ? field->GetNumEnumElements() : 0;
        for (uint32_t element = 0; element < elements; ++element) {
            uint32_t value = 0;
            char const* name = nullptr;
            if (field->GetEnumElement(element, &value, &name) == vexal::VOKA_STATUS_OK && name != nullptr &&
                std::strcmp(name, "HAS_RME") == 0)
                rme_ = (value & detailedCoreFeatures_) == value;
        }
    }
}

// The handlers.

namespace {

// `user` must be the PerComponent passed at registration; both registerNow and attachHandler pass
// `this`.
Dorvik::PerComponent& self(void* user)
{
    return *static_cast<Dorvik::PerComponent*>(user);
}

}  // namespace

void Dorvik::PerComponent::onInst(void* user, EventClass* /*eventClass*/, void const* record)
{
    PerComponent& core = self(user);
    Dorvik& plugin = core.plugin_;
    // A new instruction begins a new step, so the previous one is written before its parts are
    // filled again. This happens ahead of the window test, so the last step is still written when
    // the window has just closed.
    plugin.emitPendingSteps();
    if (!plugin.insideWindow())
        return;
    // Set after the earlier step has been written and before this one is filled, because
    // formatAddress reads it. ISET 4 gives 8 bytes, anything else 4, so the width follows a core
    // that switches between 64-bit and 32-bit code.
    core.addressWidth_ = readUnsigned(record, core.inst_->slots.iset, 1) == 4 ? 8 : 4;
    if (core.localTime_.present())
        plugin.latestLocalTime_ = readUnsigned(record, core.localTime_);
    core.inst_->fill(record);
    core.writeNowIfUnbuffered();
}

// Stands in for onInst when only the time is wanted: it stores the local time, fills no part and
// writes nothing.
void Dorvik::PerComponent::onLocalTime(void* user, EventClass* /*eventClass*/, void const* record)
{
    PerComponent& core = self(user);
    if (core.plugin_.insideWindow() && core.localTime_.present())
        core.plugin_.latestLocalTime_ = readUnsigned(record, core.localTime_);
}

void Dorvik::PerComponent::onInstStart(void* user, EventClass* /*eventClass*/, void const* /*record*/)
{
    Dorvik& plugin = self(user).plugin_;
    plugin.instructionOpen_ = true;
    plugin.emitPendingSteps();
}

void Dorvik::PerComponent::onInstEnd(void* user, EventClass* /*eventClass*/, void const* /*record*/)
{
    Dorvik& plugin = self(user).plugin_;
    // An end without a start before it is ignored, so one instruction is not closed twice. The
    // flag changes before the pending steps are written, here as in onInstStart.
    if (!plugin.instructionOpen_)
        return;
    plugin.instructionOpen_ = false;
    plugin.emitPendingSteps();
}

void Dorvik::PerComponent::onCcFail(void* user, EventClass* /*eventClass*/, void const* /*record*/)
{
    PerComponent& core = self(user);
    if (!core.plugin_.insideWindow())
        return;
    core.inst_->markConditionFailed();
    core.writeNowIfUnbuffered();
}

// The handlers that only fill their part inside the window and then write
// now in unbuffered mode.
#define DORVIK_FILL_HANDLER(handler, fillCall)                                                                         \
    void Dorvik::PerComponent::handler(void* user, EventClass* /*eventClass*/, void const* record)                     \
    {                                                                                                                  \
        PerComponent& core = self(user);                                                                               \
        if (!core.plugin_.insideWindow())                                                                              \
            return;                                                                                                    \
        fillCall;                                                                                                      \
        core.writeNowIfUnbuffered();                                                                                   \
    }

// Each of these handlers needs the part made by its attach method, as the part is used without a
// null test. onCpsr also keeps the value returned by the fill in `lastCpsr_`. The second argument
// may hold several statements: in the three coprocessor and debug handlers a refused write returns
// from the whole handler, so writeNowIfUnbuffered is skipped too.
DORVIK_FILL_HANDLER(onCoreRegs, core.reg_->fillCoreReg(record))
DORVIK_FILL_HANDLER(onCpsr, core.lastCpsr_ = core.reg_->fillCpsr(record))
DORVIK_FILL_HANDLER(onSpsr, core.reg_->fillSpsr(record))
DORVIK_FILL_HANDLER(onVfpS, core.fp_->fillS(record))
DORVIK_FILL_HANDLER(onVfpD, core.fp_->fillD(record))
DORVIK_FILL_HANDLER(onVfpQ, core.fp_->fillQ(record))
DORVIK_FILL_HANDLER(onVfpSys, core.fp_->fillSys(record))
DORVIK_FILL_HANDLER(onLoad, core.mem_->fillLoad(record))
DORVIK_FILL_HANDLER(onStore, core.mem_->fillStore(record))
DORVIK_FILL_HANDLER(onCacheZero, core.mem_->fillCacheZero(record))
DORVIK_FILL_HANDLER(onSetTags, core.mem_->fillSetTags(record))
DORVIK_FILL_HANDLER(onMemtagLoad, core.tmem_->fillLoad(record))
DORVIK_FILL_HANDLER(onMemtagStore, core.tmem_->fillStore(record))
DORVIK_FILL_HANDLER(onModeChange, core.event_->fillModeChange(record))
DORVIK_FILL_HANDLER(onBranchDirect, core.flow_->fillDirect(record))
DORVIK_FILL_HANDLER(onBranchIndirect, core.flow_->fillIndirect(record))
DORVIK_FILL_HANDLER(onExceptionReturn, core.flow_->fillReturn(record))
// A write whose UNDEF byte is set was refused by the core: no line.
DORVIK_FILL_HANDLER(onCp15Write, if (readUnsigned(record, core.cp15_->cp15.undef, 1) != 0) return;
                    core.cp15_->fillCp15(record))
DORVIK_FILL_HANDLER(onCp14Write, if (readUnsigned(record, core.cp15_->cp14.undef, 1) != 0) return;
                    core.cp15_->fillCp14(record))
DORVIK_FILL_HANDLER(onDebugWrite, if (readUnsigned(record, core.cp15_->debugUndef, 1) != 0) return;
                    core.cp15_->fillDebugWrite(record))
#undef DORVIK_FILL_HANDLER

void Dorvik::PerComponent::onCoreEndian(void* user, EventClass* /*eventClass*/, void const* record)
{
    PerComponent& core = self(user);
    // There is no window test here. enable() asks for the byte order up to a quantum before the
    // start, and a change outside the window must be remembered for accesses inside it.
    core.mem_->fillEndian(record);
    core.writeNowIfUnbuffered();
}

void Dorvik::PerComponent::onException(void* user, EventClass* /*eventClass*/, void const* record)
{
    PerComponent& core = self(user);
    if (!core.plugin_.insideWindow())
        return;
    // An exception opens a step of its own, so whatever the instruction before it left behind is
    // written first.
    core.plugin_.emitPendingSteps();
    // The pointer to the syscall part is null when attachSyscall has not run.
    core.event_->fillException(record, core.syscall_.get());
    core.writeNowIfUnbuffered();
}

void Dorvik::PerComponent::onExceptionEnd(void* user, EventClass* /*eventClass*/, void const* /*record*/)
{
    // Closes the step that the exception opened, together with the lines other handlers have added
    // to it since.
    self(user).plugin_.emitPendingSteps();
}

void Dorvik::PerComponent::onPeriodic(void* user, EventClass* /*eventClass*/, void const* record)
{
    PerComponent& core = self(user);
    // INST_COUNT is a required 64-bit field: its offset is always valid, and
    // every core reports PERIODIC while the trace waits, so it is read
    // without readUnsigned's size and presence tests.
    uint64_t count = 0;
    std::memcpy(&count, static_cast<unsigned char const*>(record) + core.periodicCount_.offset, sizeof count);
    // The quick way out while the trace waits: the count is stored, as a later enable() starts the
    // counter from it, and the window is not examined. An enabled object has a limit of 0 and
    // never leaves here.
    if (count < core.quietBelow_) {
        core.coreInstructionCount_ = count;
        return;
    }
    if (!core.periodicControl_)
        return;
    Dorvik& plugin = core.plugin_;
    // Stored before the decision below, because enable() copies it into the plugin's counter
    // through attachInstructionCounter.
    core.coreInstructionCount_ = count;
    uint64_t reported = count;
    // With a shared count each core is judged by the highest count reported so far. If one core is
    // at 800 and another at 500, both are measured as 800 and so start and stop at about the same
    // point.
    if (!plugin.params_.instructionCountIsPerTarget) {
        if (count > plugin.highestInstructionCount_)
            plugin.highestInstructionCount_ = count;
        reported = plugin.highestInstructionCount_;
    }
    uint64_t const start = plugin.params_.startInstructionCount;
    uint64_t const end = plugin.params_.endInstructionCount;
    // Starts up to one quantum early, since the next report may come only after the start has
    // passed; the handlers' window test holds back lines until then. An end not above the start
    // means no end. With start 1000, quantum 100 and end 5000 the trace is active from 900 to
    // 4999; with end 0 it stays on from 900.
    bool const active = reported + core.quantumSize_ >= start && (end <= start || reported < end);
    if (!core.enabled_ && active)
        (void)core.enable();
    else if (core.enabled_ && !active)
        (void)core.disable();
}

void Dorvik::PerComponent::onSync(void* user, EventClass* /*eventClass*/, void const* /*record*/)
{
    // The cached time is only marked here, not renewed, which keeps the handler cheap however
    // often SYNC occurs.
    self(user).plugin_.timeCacheStale_ = true;
}

void Dorvik::PerComponent::onSyscall(void* user, EventClass* /*eventClass*/, void const* record)
{
    PerComponent& core = self(user);
    // Neither tests the window nor closes the step: the immediate has to be on hand when
    // onException asks for it.
    core.syscall_->fill(record);
    core.writeNowIfUnbuffered();
}

void Dorvik::PerComponent::onGenericEvent(void* user, EventClass* /*eventClass*/, void const* record)
{
    PerComponent& core = self(user);
    // A generic message begins a new step, so earlier lines are written first. The window is not
    // tested, so messages are also recorded outside it while the handler is registered.
    core.plugin_.emitPendingSteps();
    core.generic_->fill(record);
    core.writeNowIfUnbuffered();
}

void Dorvik::PerComponent::onCoreInfoState(void* user, EventClass* /*eventClass*/, void const* record)
{
    // Has the shape of an event callback so that a CORE_INFO record can be delivered to it; `user`
    // has to be the PerComponent whose slots were bound for that record.
    self(user).readCoreInfo(record);
}
