#ifndef PLUGINS_TEXT_TRACE_V8CORE_H
#define PLUGINS_TEXT_TRACE_V8CORE_H

#include "Framework/trace/sources/RuvoTrace.h"
#include "plugins/text_trace/DorvikV8.h"
#include "plugins/text_trace/PellamV8Parts.h"
#include "plugins/text_trace/PirnCore.h"

#include <memory>
#include <string>
#include <vector>

/// The trace of one core at the 64-bit level: besides the memory-system
/// sources, its 64-bit core registers, wide vector and matrix registers,
/// 64- and 128-bit system-register writes and the generic sources of the
/// plug-in's list. Each part is made by the first attach that feeds it.
/// Simulation thread only.
class DorvikV8::PerComponentV8 : public DorvikPirn::PerComponentPirn
{
public:
    PerComponentV8(DorvikV8& plugin, RUVO::v1::ComponentTraceInterface* trace, std::string shortName,
                   std::shared_ptr<dorvik::TraceStream> stream);
    ~PerComponentV8() override;

    /// Puts the 64-bit instruction part in place, then attaches INST.
    bool attachInst() override;
    /// CORE_REGS; then, without failing when they are missing, the vector
    /// and matrix register sources and CORE_REGS64 (whose ID and VALUE are
    /// required when it exists).
    bool attachCoreRegs() override;
    /// SYSREG_WRITE64, then SYSREG_WRITE128, with REGNUM and VALUE (or
    /// UPDATED_VALUE when "updated-registers" is on); both are required.
    bool attachSysregWrite();
    /// One generic part per source of `list` (names separated by "," or ";")
    /// that the core has; names it lacks are skipped. Always true.
    bool attachGenericSources(std::string list);

    /// The step order of the memory-system level, then the system-register
    /// write lines and the generic lines, the latest source's first.
    void emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) override;
    /// The core register lines, then 64-bit, vector and matrix register lines.
    void emitExtraParts(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) override;
    void resetParts() override;
    bool hasPending() const override;

    /// The generic part made last (null for none); each links to the one
    /// made before it.
    dorvik::PellamGenericPart const* lastGenericPart() const
    {
        return generic_.empty() ? nullptr : generic_.back().get();
    }

private:
    /// Attaches `name`, or `alternative` when the core lacks it, to the
    /// vector register part; nothing when it has neither.
    void attachVectorRegisterSource(char const* name, char const* alternative, bool update);
    static void onGeneric(void* user, RUVO::v1::EventClass* eventClass, void const* record);

    void fillReg64(void const* record) { reg64_->fill(record); }
    void fillVectorWrite(void const* record) { vector_->fillWrite(record); }
    void fillVectorUpdate(void const* record) { vector_->fillUpdate(record); }
    void fillMatrix(void const* record) { matrix_->fillWrite(record); }
    void fillSysreg64(void const* record) { sysregWrite_->fill64(record); }
    void fillSysreg128(void const* record) { sysregWrite_->fill128(record); }

    std::unique_ptr<dorvik::PellamReg64Part> reg64_;
    std::unique_ptr<dorvik::PellamPelkinSysregPart> sysregWrite_;
    /// In the order made; the last is the head of the chain.
    std::vector<std::unique_ptr<dorvik::PellamGenericPart>> generic_;
    std::unique_ptr<dorvik::PellamRuskoRegPart> vector_;
    std::unique_ptr<dorvik::PellamRuskoRegPart> matrix_;
};

#endif
