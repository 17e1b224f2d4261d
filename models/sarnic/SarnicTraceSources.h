#ifndef MODELS_SARNIC_SARNICTRACESOURCES_H
#define MODELS_SARNIC_SARNICTRACESOURCES_H

#include "Framework/components/TraceSourceRow.h"

#include <cstdint>

namespace zg {
class ComponentTrace;
}

namespace ns_Sarnic {

/// The crypto accelerator's fourteen trace sources, in the order they are
/// registered. Built nameless with the component; registerSources describes
/// them and adds them to the component trace at init. Texts are cut to 400
/// characters when an event is emitted. Simulation thread.
class SarnicTraceSources
{
public:
    using text400 = trace_source_details::fixed_text<400>;
    /// STATUS, IS_READ, ADDR, SIZE.
    using MemoryAccessEvent = void(bool, bool, std::uint64_t, std::uint32_t);

    /// STATUS, OFFSET, NSECURE, PRIVILEGED, DATA, REGSTRING.
    class registerRead_t
        : public described_trace_source_t<void(bool, std::uint64_t, bool, bool, std::uint32_t, text400)>
    {
    public:
        registerRead_t();
    };
    /// STATUS, OFFSET, NSECURE, PRIVILEGED, DATA, UPDATED, REGSTRING.
    class registerWrite_t
        : public described_trace_source_t<void(bool, std::uint64_t, bool, bool, std::uint32_t, std::uint32_t, text400)>
    {
    public:
        registerWrite_t();
    };
    /// TYPE, MSG.
    class runlog_t : public described_trace_source_t<void(bool, text400)>
    {
    public:
        runlog_t();
    };
    class interface_wendra_s_t : public described_trace_source_t<MemoryAccessEvent>
    {
    public:
        interface_wendra_s_t();
    };
    class interface_wendra_code_t : public described_trace_source_t<MemoryAccessEvent>
    {
    public:
        interface_wendra_code_t();
    };
    class interface_wendra_m_t : public described_trace_source_t<MemoryAccessEvent>
    {
    public:
        interface_wendra_m_t();
    };
    class interface_wendra_nvm_t : public described_trace_source_t<MemoryAccessEvent>
    {
    public:
        interface_wendra_nvm_t();
    };
    /// STATUS.
    class interface_irq_t : public described_trace_source_t<void(bool)>
    {
    public:
        interface_irq_t();
    };
    class interface_is_idle_t : public described_trace_source_t<void(bool)>
    {
    public:
        interface_is_idle_t();
    };
    /// Listed for consumers; never fires.
    class interface_core_clk_t : public described_trace_source_t<void()>
    {
    public:
        interface_core_clk_t();
    };
    class interface_sys_rst_n_t : public described_trace_source_t<void(bool)>
    {
    public:
        interface_sys_rst_n_t();
    };
    class interface_po_reset_n_t : public described_trace_source_t<void(bool)>
    {
    public:
        interface_po_reset_n_t();
    };
    /// INDEX, STATUS.
    class interface_dcu_en_t : public described_trace_source_t<void(std::uint32_t, bool)>
    {
    public:
        interface_dcu_en_t();
    };
    /// DATA.
    class interface_lcs_t : public described_trace_source_t<void(std::uint32_t)>
    {
    public:
        interface_lcs_t();
    };

    /// Describes each source and adds it to `trace`, in member order.
    void registerSources(zg::ComponentTrace& trace);

    registerRead_t registerRead;
    registerWrite_t registerWrite;
    runlog_t runlog;
    interface_wendra_s_t interface_wendra_s;
    interface_wendra_code_t interface_wendra_code;
    interface_wendra_m_t interface_wendra_m;
    interface_wendra_nvm_t interface_wendra_nvm;
    interface_irq_t interface_irq;
    interface_is_idle_t interface_is_idle;
    interface_core_clk_t interface_core_clk;
    interface_sys_rst_n_t interface_sys_rst_n;
    interface_po_reset_n_t interface_po_reset_n;
    interface_dcu_en_t interface_dcu_en;
    interface_lcs_t interface_lcs;
};

}  // namespace ns_Sarnic

#endif
