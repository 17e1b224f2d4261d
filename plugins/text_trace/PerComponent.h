#ifndef PLUGINS_TEXT_TRACE_PERCOMPONENT_H
#define PLUGINS_TEXT_TRACE_PERCOMPONENT_H

#include "Framework/trace/format/TextBuffer.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/PellamParts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// One field bound by `Dorvik::attachSource`: where its offset and value
/// size go, whether it may be missing, and where its element names go when
/// it is an enumeration. A list ends with a null name.
struct Dorvik::FieldBinding
{
    char const* name;
    dorvik::FieldSlot* slot;
    bool optional;
    dorvik::EnumNames const** names;
};

namespace dorvik {
/// The entry that ends a list of field bindings.
inline constexpr Dorvik::FieldBinding kBindingsEnd{nullptr, nullptr, false, nullptr};

/// A field the source must have, with the place for its element names when
/// it is an enumeration.
inline Dorvik::FieldBinding required(char const* name, FieldSlot& slot, EnumNames const** names = nullptr)
{
    return {name, &slot, false, names};
}

/// A field the source may lack.
inline Dorvik::FieldBinding optional(char const* name, FieldSlot& slot)
{
    return {name, &slot, true, nullptr};
}
}  // namespace dorvik

/// The trace of one processor core: binds the core's sources to its line
/// parts, registers and removes their handlers, and writes the core's steps
/// to its stream. Simulation thread only; allocates nothing per event once
/// its buffers have grown to the largest step seen.
class Dorvik::PerComponent : public dorvik::LineOwner
{
public:
    PerComponent(Dorvik& plugin, RUVO::v1::ComponentTraceInterface* trace, std::string shortName,
                 std::shared_ptr<dorvik::TraceStream> stream);
    ~PerComponent() override;
    PerComponent(PerComponent const&) = delete;
    PerComponent& operator=(PerComponent const&) = delete;

    // The attach operations, in the order the core attachment runs them.
    virtual bool attachCoreInfo(RUVO::v1::EventClass** eventClass);
    virtual bool attachInst();
    virtual bool attachInstTiming();
    virtual bool attachInstStart();
    virtual bool attachInstEnd();
    virtual bool attachInstructionCounter();
    virtual bool attachCcFail();
    virtual bool attachCoreRegs();
    virtual bool attachCpsr();
    virtual bool attachSpsr();
    virtual bool attachVfpSRegs();
    virtual bool attachVfpDRegs();
    virtual bool attachVfpQRegs();
    virtual bool attachVfpSysRegs();
    virtual bool attachCp15Write();
    virtual bool attachCp14Write();
    virtual bool attachMemmapDebugWrite();
    virtual bool attachStores();
    virtual bool attachLoads();
    virtual bool attachMemtagStores();
    virtual bool attachMemtagLoads();
    virtual bool attachCoreEndian();
    /// The bus-access attachments of a later level: nothing here.
    virtual bool attachReserved() { return true; }
    virtual bool attachException();
    virtual bool attachExceptionEnd();
    virtual bool attachModeChange();
    virtual bool attachBranchDirect();
    virtual bool attachBranchIndirect();
    virtual bool attachExceptionReturn();
    virtual bool attachInstCountPeriodic();
    virtual bool attachSync();
    virtual bool attachSyscall();
    virtual bool attachGenericEvent();

    // dorvik::LineOwner: 8 digits, or 16 for an A64 core running A64 code.
    void formatAddress(zg::TextBuffer& text, uint64_t address, bool dataAccess, unsigned accessSize) override;
    void formatValue(zg::TextBuffer& text, uint64_t value) override;
    uint32_t lastCpsr() const override { return lastCpsr_; }

    /// Appends the parts' lines of the pending step, in step order.
    virtual void emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit);
    virtual void emitExtraParts(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit);
    virtual void resetParts();
    /// True when a part holds something for the next step.
    virtual bool hasPending() const;

    /// Composes the pending step in its stream's block and commits it (the
    /// step is dropped without a stream).
    void writeStep(uint64_t timestamp, std::string const& unit);
    /// Writes and resets this core's step at once, flushing: the unbuffered
    /// mode's write after each event.
    void writeStepNow(uint64_t timestamp, std::string const& unit);

    /// Registers the instruction counter and every recorded handler; false,
    /// reported, when one cannot be registered.
    bool enable();
    /// Removes them again; the registration list stays for a later enable.
    bool disable();
    /// Asks the core's INST class to dump its state (nothing without one).
    void dumpInstState();
    /// Decodes a CORE_INFO state record.
    void readCoreInfo(void const* record);

    /// Links a per-component object under this one (enabled with it).
    void addChild(PerComponent* child);

    int profile() const { return profile_; }
    int memoryArchitecture() const { return memoryArchitecture_; }
    uint64_t quantumSize() const { return quantumSize_; }
    bool enabled() const { return enabled_; }
    bool rme() const { return rme_; }
    std::string const& shortName() const { return shortName_; }
    std::shared_ptr<dorvik::TraceStream> const& stream() const { return stream_; }
    void setStream(std::shared_ptr<dorvik::TraceStream> stream) { stream_ = std::move(stream); }
    /// Clear while tracing is toggled off: the periodic count then neither
    /// starts nor stops this object. The PERIODIC handler, which does
    /// nothing then, leaves its source meanwhile, so that a trace toggled off
    /// costs the cores no event; it returns when the control is set again.
    void setPeriodicControl(bool on);
    std::size_t registrationCount() const { return registrations_.size(); }

protected:
    // The base parts' lines in step order, for a deeper level that places
    // its own parts between them: the instruction line; the generic events
    // and events; the branches; the loads and stores with their tags; the
    // core registers, the extra register parts, floating point and CP15.
    void emitInstructionPart(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit);
    void emitEventParts(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit);
    void emitFlowPart(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit);
    void emitMemoryParts(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit);
    void emitRegisterParts(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit);

    /// `attachHandler` for a source this level requires: a missing source
    /// prints "Warning: Could not find <source> source" and fails the attach.
    bool attachRequired(char const* sourceName, FieldBinding const* bindings, RUVO::v1::EventCallback handler,
                        RUVO::v1::EventClass** eventClass = nullptr);
    /// 8 hexadecimal digits for a value that fits in 32 bits, else 16.
    static void appendValue(zg::TextBuffer& text, uint64_t value);

    /// `Dorvik::attachSource` on this core, recording `handler` with this
    /// object as its user value when a class results.
    bool attachHandler(char const* sourceName, FieldBinding const* bindings, RUVO::v1::EventCallback handler,
                       bool warnOnly, RUVO::v1::EventClass** eventClass = nullptr);
    /// Registers `handler` at once ("Registration of trace <source>
    /// callback failed." when refused).
    bool registerNow(RUVO::v1::EventClass* eventClass, RUVO::v1::EventCallback handler);
    bool hasSource(char const* name) const { return trace_->GetTraceSource(name) != nullptr; }
    /// The element names of an enumerated field of a source, kept by this
    /// object; null when the field is missing or no enumeration.
    dorvik::EnumNames const* enumNamesOf(char const* sourceName, char const* fieldName);
    /// Called by every handler right after it filled a part: notes that a
    /// step is pending (see Dorvik::emitPendingSteps) and, unbuffered,
    /// writes this core's step now.
    void writeNowIfUnbuffered()
    {
        plugin_.stepsPending_ = true;
        if (plugin_.params_.unbuffered)
            writeStepNow(plugin_.currentTimestamp(), plugin_.timeUnit_);
    }
    /// The handler of a part's source: inside the trace window, `Fill` of
    /// the object (the user value) builds the line, written at once when
    /// unbuffered.
    template <class Self, void (Self::*Fill)(void const*)>
    static void fillPartAndWrite(void* user, RUVO::v1::EventClass* /*eventClass*/, void const* record)
    {
        auto& self = *static_cast<Self*>(user);
        if (!self.plugin_.insideWindow())
            return;
        (self.*Fill)(record);
        self.writeNowIfUnbuffered();
    }
    /// Records `handler` for `eventClass` with `user` as its user value,
    /// registered and removed with the others.
    void addRegistration(RUVO::v1::EventClass* eventClass, RUVO::v1::EventCallback handler, void* user)
    {
        registrations_.push_back({eventClass, handler, user});
    }
    /// Puts `inst` in place as the instruction part when there is none yet
    /// (a deeper level's own kind of instruction line).
    void placeInstPart(std::unique_ptr<dorvik::PellamInstPart> inst)
    {
        if (!inst_)
            inst_ = std::move(inst);
    }
    bool hasInstPart() const { return inst_ != nullptr; }

    Dorvik& plugin_;
    RUVO::v1::ComponentTraceInterface* trace_;
    std::string shortName_;

private:
    struct Registration
    {
        RUVO::v1::EventClass* eventClass;
        RUVO::v1::EventCallback handler;
        void* user;
    };

    static void onInst(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onLocalTime(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onInstStart(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onInstEnd(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onCcFail(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onCoreRegs(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onCpsr(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onSpsr(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onVfpS(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onVfpD(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onVfpQ(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onVfpSys(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onCp15Write(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onCp14Write(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onDebugWrite(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onLoad(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onStore(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onCacheZero(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onSetTags(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onMemtagLoad(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onMemtagStore(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onCoreEndian(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onException(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onExceptionEnd(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onModeChange(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onBranchDirect(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onBranchIndirect(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onExceptionReturn(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onPeriodic(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onSync(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onSyscall(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onGenericEvent(void* user, RUVO::v1::EventClass* eventClass, void const* record);
    static void onCoreInfoState(void* user, RUVO::v1::EventClass* eventClass, void const* record);

    /// Recomputes quietBelow_; called on every change it follows.
    void updateQuietBelow();
    /// The source the instruction counter is registered with.
    RUVO::v1::TraceSource* counterSource() const;
    /// The part of that kind, made on first use.
    template <class Part, class... Args>
    Part& part(std::unique_ptr<Part>& slot, Args&&... args);
    bool attachAccesses(bool loads);

    int profile_ = 0;
    int memoryArchitecture_ = 0;
    uint64_t quantumSize_;
    uint32_t detailedCoreFeatures_ = 0;
    bool rme_ = false;
    uint32_t lastCpsr_ = 0;
    int addressWidth_ = 0;
    std::shared_ptr<dorvik::TraceStream> stream_;
    RUVO::v1::EventClass* instClass_ = nullptr;
    RUVO::v1::EventClass* coreEndianClass_ = nullptr;
    RUVO::v1::EventClass* periodicClass_ = nullptr;
    uint64_t coreInstructionCount_ = 0;
    std::vector<Registration> registrations_;
    std::vector<Registration> atOnce_;
    bool enabled_ = false;
    bool periodicControl_ = true;
    /// While the object waits for the start count with per-target counts:
    /// start - quantum, below which a PERIODIC count changes nothing but
    /// coreInstructionCount_; 0 otherwise. Follows enabled_,
    /// periodicControl_, quantumSize_ and the parameters (updateQuietBelow).
    uint64_t quietBelow_ = 0;
    std::vector<PerComponent*> children_;
    dorvik::FieldSlot memArch_, archProfile_, coreQuantumSize_, detailedFeatures_, periodicCount_, localTime_,
        cp15Undef_, cp14Undef_, debugUndef_;
    dorvik::EnumNames const* archProfileNames_ = nullptr;
    std::vector<std::unique_ptr<dorvik::EnumNames>> enumNames_;

    std::unique_ptr<dorvik::PellamInstPart> inst_;
    std::unique_ptr<dorvik::PellamRegPart> reg_;
    std::unique_ptr<dorvik::PellamFpPart> fp_;
    std::unique_ptr<dorvik::PellamCp15Part> cp15_;
    std::unique_ptr<dorvik::PellamCMemPart> mem_;
    std::unique_ptr<dorvik::PellamTMemPart> tmem_;
    std::unique_ptr<dorvik::PellamEventPart> event_;
    std::unique_ptr<dorvik::PellamFlowPart> flow_;
    std::unique_ptr<dorvik::PellamSyscallPart> syscall_;
    std::unique_ptr<dorvik::PellamGenericEventPart> generic_;
    /// Where a step without a stream is composed and dropped.
    zg::TextBuffer step_{500};

    friend class Dorvik;
};

#endif
