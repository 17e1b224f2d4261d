#include "models/firewall/FirewallTrace.h"

#include "Framework/trace/sources/ComponentTrace.h"
#include "models/firewall/Messages.h"

namespace Firewall_ns {
namespace FirewallTrace {

namespace firewall_trace_detail {

namespace text = msg;
using trace_source_details::field_row;
using trace_source_details::source_row;

constexpr std::uint32_t kUnsigned = RUVO::v1::kFieldUnsigned;
constexpr std::uint32_t kBool = RUVO::v1::kFieldBool;

constexpr field_row kRegisterOffset{text::kFieldOffset, text::kFieldOffsetRegister, kUnsigned, 8, 0};
constexpr field_row kAccessOffset{text::kFieldOffset, text::kFieldOffsetAccess, kUnsigned, 8, 0};
constexpr field_row kNsecure{text::kFieldNsecure, text::kFieldNsecureDescription, kBool, 1, 0};
constexpr field_row kDataAddress{text::kFieldData, text::kFieldDataAddress, kUnsigned, 4, 0};

constexpr field_row kReadFields[] = {
    kRegisterOffset, kNsecure, {text::kFieldData, text::kFieldDataReturned, kUnsigned, 4, 0}};
constexpr field_row kWriteFields[] = {
    kRegisterOffset, kNsecure, {text::kFieldData, text::kFieldDataWritten, kUnsigned, 4, 0}};
constexpr field_row kAccessFields[] = {kAccessOffset, kNsecure};
constexpr field_row kWriteAccessFields[] = {kAccessOffset, kDataAddress, kNsecure};
constexpr field_row kUnalignedFields[] = {
    kAccessOffset, {text::kFieldWrite, text::kFieldWriteDescription, kBool, 1, 0}, kNsecure};

constexpr source_row kRegisterRead{text::kRegisterRead, text::kRegisterReadDescription, kReadFields};
constexpr source_row kReadInReset{text::kReadInReset, text::kReadInResetDescription, kAccessFields};
constexpr source_row kIgnoredRead{text::kIgnoredRead, text::kIgnoredReadDescription, kAccessFields};
constexpr source_row kReadFromWriteOnly{text::kReadFromWriteOnly, text::kReadFromWriteOnlyDescription, kAccessFields};
constexpr source_row kRegisterWrite{text::kRegisterWrite, text::kRegisterWriteDescription, kWriteFields};
constexpr source_row kWriteInReset{text::kWriteInReset, text::kWriteInResetDescription, kWriteAccessFields};
constexpr source_row kIgnoredWrite{text::kIgnoredWrite, text::kIgnoredWriteDescription, kWriteAccessFields};
constexpr source_row kWriteToReadOnly{text::kWriteToReadOnly, text::kWriteToReadOnlyDescription, kWriteAccessFields};
constexpr source_row kUnaligned{text::kUnalignedAccess, text::kUnalignedAccessDescription, kUnalignedFields};
constexpr source_row kInitialised{text::kInitialised, text::kInitialisedDescription};
constexpr source_row kResetting{text::kResetting, text::kResettingDescription};

}  // namespace firewall_trace_detail

using namespace firewall_trace_detail;

registerRead_t::registerRead_t() : described_trace_source_t(kRegisterRead) {}
readInReset_t::readInReset_t() : described_trace_source_t(kReadInReset) {}
ignoredRead_t::ignoredRead_t() : described_trace_source_t(kIgnoredRead) {}
readFromWriteOnlyRegister_t::readFromWriteOnlyRegister_t() : described_trace_source_t(kReadFromWriteOnly) {}
registerWrite_t::registerWrite_t() : described_trace_source_t(kRegisterWrite) {}
writeInReset_t::writeInReset_t() : described_trace_source_t(kWriteInReset) {}
ignoredWrite_t::ignoredWrite_t() : described_trace_source_t(kIgnoredWrite) {}
writeToReadOnlyRegister_t::writeToReadOnlyRegister_t() : described_trace_source_t(kWriteToReadOnly) {}
unalignedAccessRegister_t::unalignedAccessRegister_t() : described_trace_source_t(kUnaligned) {}
initialised_t::initialised_t() : described_trace_source_t(kInitialised) {}
resetting_t::resetting_t() : described_trace_source_t(kResetting) {}

void Sources::registerWith(zg::ComponentTrace& trace)
{
    struct Entry
    {
        trace_source_details::base* kit;
        zg::EventSourceBase* source;
    };
    Entry const entries[] = {
        {&registerRead, &registerRead},
        {&readInReset, &readInReset},
        {&ignoredRead, &ignoredRead},
        {&readFromWriteOnlyRegister, &readFromWriteOnlyRegister},
        {&registerWrite, &registerWrite},
        {&writeInReset, &writeInReset},
        {&ignoredWrite, &ignoredWrite},
        {&writeToReadOnlyRegister, &writeToReadOnlyRegister},
        {&initialised, &initialised},
        {&resetting, &resetting},
        {&unalignedAccessRegister, &unalignedAccessRegister},
    };
    for (Entry const& entry : entries) {
        entry.kit->declareSource();
        trace.addTraceSource(entry.source);
    }
}

}  // namespace FirewallTrace
}  // namespace Firewall_ns
