#ifndef MODELS_PPU_PPUBASETRACE_H
#define MODELS_PPU_PPUBASETRACE_H

#include "Framework/components/TraceSourceRow.h"

#include <cstdint>

namespace zg {
class ComponentTrace;
}

namespace PPUBaseNS {

using text64 = trace_source_details::fixed_text<64>;

/// REG_OFFSET, VALUE, REG_NAME.
class TraceRegRead : public described_trace_source_t<void(std::uint64_t, std::uint32_t, text64)>
{
public:
    TraceRegRead();
};
/// REG_OFFSET, VALUE (old), UPDATED_VALUE, REG_NAME.
class TraceRegWrite : public described_trace_source_t<void(std::uint64_t, std::uint32_t, std::uint32_t, text64)>
{
public:
    TraceRegWrite();
};
/// ADDR.
class TraceWriteToReadOnlyRegister : public described_trace_source_t<void(std::uint64_t)>
{
public:
    TraceWriteToReadOnlyRegister();
};
/// ADDR.
class TraceReadToWriteOnlyRegister : public described_trace_source_t<void(std::uint64_t)>
{
public:
    TraceReadToWriteOnlyRegister();
};
/// READ (true for a read), ADDR.
class TraceAccessToUnimplementedRegister : public described_trace_source_t<void(bool, std::uint64_t)>
{
public:
    TraceAccessToUnimplementedRegister();
};

/// The five register-access sources of every power policy unit.
struct BaseTraceSources
{
    /// Describes each source and adds it to `trace`, in this order.
    void registerWith(zg::ComponentTrace& trace);

    TraceRegRead PPU_RegRead;
    TraceRegWrite PPU_RegWrite;
    TraceWriteToReadOnlyRegister PPU_WriteToReadOnlyRegister;
    TraceReadToWriteOnlyRegister PPU_ReadToWriteOnlyRegister;
    TraceAccessToUnimplementedRegister PPU_AccessToUnimplementedRegister;
};

}  // namespace PPUBaseNS

#endif
