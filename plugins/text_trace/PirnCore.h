#ifndef PLUGINS_TEXT_TRACE_PIRNCORE_H
#define PLUGINS_TEXT_TRACE_PIRNCORE_H

#include "Framework/trace/sources/RuvoTrace.h"
#include "plugins/text_trace/DorvikPirn.h"
#include "plugins/text_trace/PerComponent.h"
#include "plugins/text_trace/PirnComponentParts.h"
#include "plugins/text_trace/PirnCoreEvents.h"
#include "plugins/text_trace/PirnCoreParts.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

/// The trace of one core at the memory-system level: the base sources, and
/// its walks, translations, cache maintenance, granule-protection lookups,
/// system-register, profiling, debug, wait and HDBSS sources. Each part is
/// made by the first attach that feeds it and lives as long as the object.
/// Addresses on its instruction and memory lines are annotated with the
/// physical addresses its translations give. Simulation thread only.
class DorvikPirn::PerComponentPirn : public Dorvik::PerComponent
{
public:
    PerComponentPirn(DorvikPirn& plugin, RUVO::v1::ComponentTraceInterface* trace, std::string shortName,
                     std::shared_ptr<dorvik::TraceStream> stream);
    ~PerComponentPirn() override;

    // The added attach operations. Each returns true on success; a required
    // source that is missing prints the could-not-find warning. The HDBSS,
    // profiling, branch-target and trace-extension attaches fail silently
    // when their source is absent.
    bool attachMmuTtbRead();
    bool attachMmuTtbWrite();
    bool attachMmuD128TtbRead();
    bool attachMmuUpdateControlBits();
    bool attachMmuD128TtbWrite();
    /// MMU_TRANS, then FLUSHALLMAPPINGS_END.
    bool attachMmuTrans();
    bool attachCacheMaintenanceOp();
    bool attachGptLookup();
    bool attachHdbss();
    /// With VALUE, or UPDATED_VALUE when "updated-registers" is on.
    bool attachCp15Write64();
    /// SYSREG_UPDATE32, then SYSREG_UPDATE64 and SYSREG_UPDATE128 when
    /// present.
    bool attachSysregUpdate();
    bool attachDebugEvent();
    bool attachPmuCounterOverflow();
    bool attachPmuSnapshot();
    bool attachWfiEnd();
    bool attachWfeEnd();
    bool attachSpeSampleRecorded();
    bool attachSpeSampleDiscarded();
    bool attachBte();
    bool attachEtePackets();
    /// The accesses just outside the core, through the memory-access parts.
    bool attachMemoryReads();
    bool attachMemoryWrites();

    /// Set from the architecture profile when the core is attached.
    void setMProfile(bool on) { mProfile_ = on; }
    bool mProfile() const { return mProfile_; }
    /// Gives the MMU part the core's realm-extension flag.
    void copyRmeToMmu();

    // dorvik::LineOwner, with the translations of the MMU part.
    void formatAddress(zg::TextBuffer& text, uint64_t address, bool dataAccess, unsigned accessSize) override;
    void formatProgramCounter(zg::TextBuffer& text, uint64_t pc,
                              dorvik::InstructionAddresses const& addresses) override;

    /// The twelve-step order of a core's lines.
    void emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) override;
    void resetParts() override;
    bool hasPending() const override;

    dorvik::PellamMmuPart const* mmu() const { return mmu_.get(); }

protected:
    /// The part of that kind, made on first use.
    template <class Part, class... Args>
    Part& make(std::unique_ptr<Part>& slot, Args&&... args)
    {
        if (!slot)
            slot = std::make_unique<Part>(std::forward<Args>(args)...);
        return *slot;
    }

private:
    template <void (PerComponentPirn::*Fill)(void const*)>
    static constexpr RUVO::v1::EventCallback onRecord = &fillPartAndWrite<PerComponentPirn, Fill>;
    static void onFlushAllMappings(void* user, RUVO::v1::EventClass* eventClass, void const* record);

    void fillWalkRead(void const* record) { mmu_->fillWalkRead(record); }
    void fillWalkWrite(void const* record) { mmu_->fillWalkWrite(record); }
    void fillWalk128Read(void const* record) { mmu_->fillWalk128Read(record); }
    void fillWalk128Write(void const* record) { mmu_->fillWalk128Write(record); }
    void fillControlBits(void const* record) { mmu_->fillControlBits(record); }
    void fillTranslation(void const* record) { mmu_->fillTranslation(record); }
    void fillMaintenance(void const* record) { mmu_->fillMaintenance(record); }
    void fillGpt(void const* record) { gpt_->fill(record); }
    void fillHdbss(void const* record) { hdbss_->fill(record); }
    void fillCp15_64(void const* record) { cp15_64_->fill(record); }
    void fillSysreg32(void const* record) { sysreg_->fill32(record); }
    void fillSysreg64(void const* record) { sysreg_->fill64(record); }
    void fillSysreg128(void const* record) { sysreg_->fill128(record); }
    void fillDebugEvent(void const* record) { debugEvent_->fill(record); }
    void fillPmuOverflow(void const* record) { pmuOverflow_->fill(record); }
    void fillPmuSnapshot(void const* /*record*/) { pmuSnapshot_->fillFixed("E PMU_Snapshot"); }
    void fillWfiEnd(void const* /*record*/) { wfiEnd_->fillFixed("E WFI_END"); }
    void fillWfeEnd(void const* /*record*/) { wfeEnd_->fillFixed("E WFE_END"); }
    void fillSpeRecorded(void const* record) { speRecorded_->fill(record); }
    void fillSpeDiscarded(void const* record) { speDiscarded_->fill(record); }
    void fillBte(void const* record) { bte_->fill(record); }
    void fillEte(void const* record) { ete_->fill(record); }
    void fillMemoryRead(void const* record) { memoryReads_->fill(record); }
    void fillMemoryWrite(void const* record) { memoryWrites_->fill(record); }
    bool attachMemoryAccesses(std::unique_ptr<dorvik::MemoryAccessPart>& slot, char const* source, bool write,
                              RUVO::v1::EventCallback handler);

    dorvik::PellamMmuPart& mmuPart();
    /// The parts that hold finished lines only (null where not made).
    std::array<dorvik::PirnLinePart*, 9> lineParts() const;

    DorvikPirn& pirn_;
    bool mProfile_ = false;
    std::unique_ptr<dorvik::PellamMmuPart> mmu_;
    std::unique_ptr<dorvik::PellamGPTPart> gpt_;
    std::unique_ptr<dorvik::PellamHDBSSPart> hdbss_;
    std::unique_ptr<dorvik::PellamCp15_64Part> cp15_64_;
    std::unique_ptr<dorvik::PellamSystemUpdatePart> sysreg_;
    std::unique_ptr<dorvik::PellamDebugEventPart> debugEvent_;
    std::unique_ptr<dorvik::PellamPMUOverflowEventPart> pmuOverflow_;
    std::unique_ptr<dorvik::PirnLinePart> pmuSnapshot_;
    std::unique_ptr<dorvik::PirnLinePart> wfiEnd_;
    std::unique_ptr<dorvik::PirnLinePart> wfeEnd_;
    std::unique_ptr<dorvik::PellamSPEEventPart> speRecorded_;
    std::unique_ptr<dorvik::PellamSPEEventPart> speDiscarded_;
    std::unique_ptr<dorvik::PellamBTEEventPart> bte_;
    std::unique_ptr<dorvik::PellamETEEventPart> ete_;
    std::unique_ptr<dorvik::MemoryAccessPart> memoryReads_;
    std::unique_ptr<dorvik::MemoryAccessPart> memoryWrites_;
};

#endif
