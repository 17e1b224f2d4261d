/*
 * Describes the accelerator's trace sources and adds them to a component trace. Field rows are
 * grouped into one list per event shape, a source row joins such a list with a name and a
 * description, and each constructor passes its source row to the base class. registerSources later
 * walks all the members, declaring each one before adding it. The field lists follow the argument
 * order of the event signatures in the class.
 */
#include "models/sarnic/SarnicTraceSources.h"

#include "Framework/trace/sources/ComponentTrace.h"
#include "models/sarnic/Messages.h"

namespace ns_Sarnic {

namespace sarnic_trace_detail {

namespace text = msg;
using trace_source_details::field_row;
using trace_source_details::source_row;

constexpr std::uint32_t kUnsigned = RUVO::v1::kFieldUnsigned;
constexpr std::uint32_t kBool = RUVO::v1::kFieldBool;
constexpr std::uint32_t kString = RUVO::v1::kFieldString;
// The same 400 as in text400, the type that carries these strings; change both together, or the
// declared length no longer fits the emitted text.
constexpr std::uint32_t kTextLength = 400;

// The fourth value is the argument's width in bytes, 8 for the std::uint64_t offset. Strings put 0
// there and give their length in the fifth value instead.
constexpr field_row kOffset{text::kFieldOffset, text::kFieldOffsetDescription, kUnsigned, 8, 0};
constexpr field_row kNsecure{text::kFieldNsecure, text::kFieldNsecureDescription, kBool, 1, 0};
constexpr field_row kPrivileged{text::kFieldPrivileged, text::kFieldPrivilegedDescription, kBool, 1, 0};
constexpr field_row kRegString{text::kFieldRegString, text::kFieldRegStringDescription, kString, 0, kTextLength};
// Shared by the interrupt, idle, reset and DCU sources. The register and memory lists spell out
// their own status row because its description differs.
constexpr field_row kSignalStatus{text::kFieldStatus, text::kFieldStatusSignal, kBool, 1, 0};

constexpr field_row kReadFields[] = {
    {text::kFieldStatus, text::kFieldStatusRead, kBool, 1, 0}, kOffset,    kNsecure, kPrivileged,
    {text::kFieldData, text::kFieldDataRead, kUnsigned, 4, 0}, kRegString,
};
// One field more than a read: the updated value sits between data and register text, matching the
// second std::uint32_t of registerWrite_t.
constexpr field_row kWriteFields[] = {
    {text::kFieldStatus, text::kFieldStatusWrite, kBool, 1, 0},
    kOffset,
    kNsecure,
    kPrivileged,
    {text::kFieldData, text::kFieldDataWritten, kUnsigned, 4, 0},
    {text::kFieldUpdated, text::kFieldUpdatedDescription, kUnsigned, 4, 0},
    kRegString,
};
constexpr field_row kRunLogFields[] = {
    {text::kFieldType, text::kFieldTypeDescription, kBool, 1, 0},
    {text::kFieldMsg, text::kFieldMsgDescription, kString, 0, kTextLength},
};
// Serves all four memory interfaces, so a change here has to go with one to MemoryAccessEvent and
// affects each of them.
constexpr field_row kMemoryFields[] = {
    {text::kFieldStatus, text::kFieldStatusMemory, kBool, 1, 0},
    {text::kFieldIsRead, text::kFieldIsReadDescription, kBool, 1, 0},
    {text::kFieldAddr, text::kFieldAddrDescription, kUnsigned, 8, 0},
    {text::kFieldSize, text::kFieldSizeDescription, kUnsigned, 4, 0},
};
constexpr field_row kSignalFields[] = {kSignalStatus};
// The index comes before the status, as in the event type void(std::uint32_t, bool).
constexpr field_row kDcuEnFields[] = {
    {text::kFieldIndex, text::kFieldIndexDescription, kUnsigned, 4, 0},
    kSignalStatus,
};
constexpr field_row kLcsFields[] = {{text::kFieldData, text::kFieldDataValue, kUnsigned, 4, 0}};

// Being constexpr, the rows are ready before any constructor below can run, even that of a static
// object.
constexpr source_row kRegisterRead{text::kRegisterRead, text::kRegisterReadDescription, kReadFields};
constexpr source_row kRegisterWrite{text::kRegisterWrite, text::kRegisterWriteDescription, kWriteFields};
constexpr source_row kRunLog{text::kRunLog, text::kRunLogDescription, kRunLogFields};
constexpr source_row kWendraS{text::kInterfaceWendraS, text::kInterfaceWendraSDescription, kMemoryFields};
constexpr source_row kWendraCode{text::kInterfaceWendraCode, text::kInterfaceWendraCodeDescription, kMemoryFields};
constexpr source_row kWendraM{text::kInterfaceWendraM, text::kInterfaceWendraMDescription, kMemoryFields};
constexpr source_row kWendraNvm{text::kInterfaceWendraNvm, text::kInterfaceWendraNvmDescription, kMemoryFields};
constexpr source_row kIrq{text::kInterfaceIrq, text::kInterfaceIrqDescription, kSignalFields};
constexpr source_row kIsIdle{text::kInterfaceIsIdle, text::kInterfaceIsIdleDescription, kSignalFields};
// Has no field list because its event type is void() and carries no arguments.
constexpr source_row kCoreClk{text::kInterfaceCoreClk, text::kInterfaceCoreClkDescription};
constexpr source_row kSysRstN{text::kInterfaceSysRstN, text::kInterfaceSysRstNDescription, kSignalFields};
constexpr source_row kPoResetN{text::kInterfacePoResetN, text::kInterfacePoResetNDescription, kSignalFields};
constexpr source_row kDcuEn{text::kInterfaceDcuEn, text::kInterfaceDcuEnDescription, kDcuEnFields};
constexpr source_row kLcs{text::kInterfaceLcs, text::kInterfaceLcsDescription, kLcsFields};

}  // namespace sarnic_trace_detail

using namespace sarnic_trace_detail;

// Each constructor only selects its row. All rows have one type, so a wrong pairing compiles and
// publishes the source under another's name and fields.
SarnicTraceSources::registerRead_t::registerRead_t() : described_trace_source_t(kRegisterRead) {}
SarnicTraceSources::registerWrite_t::registerWrite_t() : described_trace_source_t(kRegisterWrite) {}
SarnicTraceSources::runlog_t::runlog_t() : described_trace_source_t(kRunLog) {}
SarnicTraceSources::interface_wendra_s_t::interface_wendra_s_t() : described_trace_source_t(kWendraS) {}
SarnicTraceSources::interface_wendra_code_t::interface_wendra_code_t() : described_trace_source_t(kWendraCode) {}
SarnicTraceSources::interface_wendra_m_t::interface_wendra_m_t() : described_trace_source_t(kWendraM) {}
SarnicTraceSources::interface_wendra_nvm_t::interface_wendra_nvm_t() : described_trace_source_t(kWendraNvm) {}
SarnicTraceSources::interface_irq_t::interface_irq_t() : described_trace_source_t(kIrq) {}
SarnicTraceSources::interface_is_idle_t::interface_is_idle_t() : described_trace_source_t(kIsIdle) {}
SarnicTraceSources::interface_core_clk_t::interface_core_clk_t() : described_trace_source_t(kCoreClk) {}
SarnicTraceSources::interface_sys_rst_n_t::interface_sys_rst_n_t() : described_trace_source_t(kSysRstN) {}
SarnicTraceSources::interface_po_reset_n_t::interface_po_reset_n_t() : described_trace_source_t(kPoResetN) {}
SarnicTraceSources::interface_dcu_en_t::interface_dcu_en_t() : described_trace_source_t(kDcuEn) {}
SarnicTraceSources::interface_lcs_t::interface_lcs_t() : described_trace_source_t(kLcs) {}

void SarnicTraceSources::registerSources(zg::ComponentTrace& trace)
{
    // Two views of one object: kit reaches declareSource, source is what the trace accepts. The
    // two base addresses may differ, so both are kept as converted by the compiler.
    struct Entry
    {
        trace_source_details::base* kit;
        zg::EventSourceBase* source;
    };
    // The order here is the registration order. A new member also needs an entry, otherwise it is
    // neither declared nor added.
    Entry const entries[] = {
        {&registerRead, &registerRead},
        {&registerWrite, &registerWrite},
        {&runlog, &runlog},
        {&interface_wendra_s, &interface_wendra_s},
        {&interface_wendra_code, &interface_wendra_code},
        {&interface_wendra_m, &interface_wendra_m},
        {&interface_wendra_nvm, &interface_wendra_nvm},
        {&interface_irq, &interface_irq},
        {&interface_is_idle, &interface_is_idle},
        {&interface_core_clk, &interface_core_clk},
        {&interface_sys_rst_n, &interface_sys_rst_n},
        {&interface_po_reset_n, &interface_po_reset_n},
        {&interface_dcu_en, &interface_dcu_en},
        {&interface_lcs, &interface_lcs},
    };
    for (Entry const& entry : entries) {
        // Declaring comes first because the source is nameless until then, and the trace should
        // receive it already described.
        entry.kit->declareSource();
        // The trace is given the address of a member, so this object has to stay in place while
        // the trace uses it.
        trace.addTraceSource(entry.source);
    }
}

}  // namespace ns_Sarnic
