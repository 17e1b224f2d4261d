/*
 * Builds the constant tables that describe five register-access trace sources and hands the
 * sources to a component trace. A field table lists what a source reports, in the order of its
 * callback arguments, and a source row joins that table to a name and a description. The
 * constructor of each source class passes its row to the base class, and registerWith adds the
 * five sources to the trace it is given.
 */
#include "models/ppu/PPUBaseTrace.h"

#include "Framework/trace/sources/ComponentTrace.h"
#include "models/ppu/Messages.h"

namespace PPUBaseNS {

namespace ppu_base_trace_detail {

using trace_source_details::field_row;
using trace_source_details::source_row;

constexpr std::uint32_t kUnsigned = RUVO::v1::kFieldUnsigned;
constexpr std::uint32_t kBool = RUVO::v1::kFieldBool;
constexpr std::uint32_t kString = RUVO::v1::kFieldString;

// Order, type and size must follow the callback signature of TraceRegRead: 8 bytes for the
// std::uint64_t offset, 4 for the std::uint32_t value, and a capacity of 64 for text64.
constexpr field_row kReadFields[] = {
    {msg::kFieldRegOffset, msg::kReadOffsetDescription, kUnsigned, 8, 0},
    {msg::kFieldValue, msg::kReadValueDescription, kUnsigned, 4, 0},
    {msg::kFieldRegName, msg::kReadNameDescription, kString, 0, 64},
};
// The old value precedes the updated one. Both are 4-byte unsigned fields, so swapping these rows
// would still compile but label each value as the other.
constexpr field_row kWriteFields[] = {
    {msg::kFieldRegOffset, msg::kWriteOffsetDescription, kUnsigned, 8, 0},
    {msg::kFieldValue, msg::kWriteValueDescription, kUnsigned, 4, 0},
    {msg::kFieldUpdatedValue, msg::kWriteUpdatedDescription, kUnsigned, 4, 0},
    {msg::kFieldRegName, msg::kWriteNameDescription, kString, 0, 64},
};
constexpr field_row kAddrFields[] = {
    {msg::kFieldAddr, msg::kAddrDescription, kUnsigned, 8, 0},
};
constexpr field_row kUnimplementedFields[] = {
    {msg::kFieldRead, msg::kReadDescription, kBool, 1, 0},
    {msg::kFieldAddr, msg::kAddrDescription, kUnsigned, 8, 0},
};

constexpr source_row kReadRow{msg::kRegReadName, msg::kRegReadDescription, kReadFields};
constexpr source_row kWriteRow{msg::kRegWriteName, msg::kRegWriteDescription, kWriteFields};
// Shares kAddrFields with the next row, because both callbacks take one std::uint64_t; a field
// added for one source would also appear in the other.
constexpr source_row kWriteReadOnlyRow{msg::kWriteReadOnlyName, msg::kWriteReadOnlyDescription, kAddrFields};
constexpr source_row kReadWriteOnlyRow{msg::kReadWriteOnlyName, msg::kReadWriteOnlyDescription, kAddrFields};
constexpr source_row kUnimplementedRow{msg::kUnimplementedName, msg::kUnimplementedDescription, kUnimplementedFields};

}  // namespace ppu_base_trace_detail

using namespace ppu_base_trace_detail;

TraceRegRead::TraceRegRead() : described_trace_source_t(kReadRow) {}
TraceRegWrite::TraceRegWrite() : described_trace_source_t(kWriteRow) {}
TraceWriteToReadOnlyRegister::TraceWriteToReadOnlyRegister() : described_trace_source_t(kWriteReadOnlyRow) {}
TraceReadToWriteOnlyRegister::TraceReadToWriteOnlyRegister() : described_trace_source_t(kReadWriteOnlyRow) {}
TraceAccessToUnimplementedRegister::TraceAccessToUnimplementedRegister() : described_trace_source_t(kUnimplementedRow)
{
}

void BaseTraceSources::registerWith(zg::ComponentTrace& trace)
{
    registerDescribedSources(trace, PPU_RegRead, PPU_RegWrite, PPU_WriteToReadOnlyRegister, PPU_ReadToWriteOnlyRegister,
                             PPU_AccessToUnimplementedRegister);
}

}  // namespace PPUBaseNS
