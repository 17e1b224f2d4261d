#include "models/mhu/register_interface.h"

#include "Framework/trace/sources/ComponentTrace.h"
#include "models/mhu/Messages.h"
#include "models/mhu/register_handler.h"
#include "models/registers/RegisterWindow.h"

#include <cstring>

namespace MHUBase {

namespace register_interface_detail {

namespace text = MHUv2NS::msg;
using trace_source_details::field_row;
using trace_source_details::source_row;

constexpr std::uint32_t kUnsigned = RUVO::v1::kFieldUnsigned;
constexpr std::uint32_t kString = RUVO::v1::kFieldString;
constexpr std::uint32_t kRegNameLength = 40;

constexpr field_row kOffset{text::kFieldOffset, text::kFieldOffsetDescription, kUnsigned, 8, 0};
constexpr field_row kValueWritten{text::kFieldValue, text::kFieldValueWritten, kUnsigned, 4, 0};
constexpr field_row kValueReturned{text::kFieldValue, text::kFieldValueReturned, kUnsigned, 4, 0};
constexpr field_row kUpdatedValue{text::kFieldUpdatedValue, text::kFieldUpdatedValueDescription, kUnsigned, 4, 0};
constexpr field_row kNameWritten{text::kFieldRegName, text::kFieldRegNameWritten, kString, 0, kRegNameLength};
constexpr field_row kNameRead{text::kFieldRegName, text::kFieldRegNameRead, kString, 0, kRegNameLength};

constexpr field_row kWriteFields[] = {kOffset, kValueWritten, kUpdatedValue, kNameWritten};
constexpr field_row kReadFields[] = {kOffset, kValueReturned, kNameRead};
constexpr field_row kWriteReadOnlyFields[] = {kOffset, kValueWritten, kNameWritten};
constexpr field_row kReadWriteOnlyFields[] = {kOffset, kNameRead};
constexpr field_row kWriteReservedFields[] = {kOffset, kValueWritten};
constexpr field_row kOffsetOnly[] = {kOffset};

constexpr source_row kWriteRow{text::kWriteTraceName, text::kWriteTraceDescription, kWriteFields};
constexpr source_row kReadRow{text::kReadTraceName, text::kReadTraceDescription, kReadFields};
constexpr source_row kWriteReadOnlyRow{text::kWriteReadOnlyName, text::kWriteReadOnlyDescription, kWriteReadOnlyFields};
constexpr source_row kReadWriteOnlyRow{text::kReadWriteOnlyName, text::kReadWriteOnlyDescription, kReadWriteOnlyFields};
constexpr source_row kWriteReservedRow{text::kWriteReservedName, text::kWriteReservedDescription, kWriteReservedFields};
constexpr source_row kReadReservedRow{text::kReadReservedName, text::kReadReservedDescription, kOffsetOnly};
constexpr source_row kAbortRow{text::kAbortName, text::kAbortDescription, kOffsetOnly};

constexpr std::uint32_t kWidthByte = 0;
constexpr std::uint32_t kWidthHalf = 1;
constexpr std::uint32_t kWidthWord = 2;
constexpr int kSourceCount = 7;

pv::Tx_Result ok()
{
    return pv::Tx_Result(1);
}
pv::Tx_Result abort()
{
    return pv::Tx_Result(2);
}

/// Whether the width code and the alignment let the access in; a width code
/// below 0 is reported by the caller.
bool acceptedWidth(std::uint32_t width, std::uint64_t address)
{
    switch (width) {
    case kWidthByte:
        return true;
    case kWidthHalf:
        return (address & 1) == 0;
    case kWidthWord:
        return (address & 3) == 0;
    default:
        return false;
    }
}

/// The bytes of the access, least significant first, as one word (not moved
/// to their byte lane).
std::uint32_t accessBytes(pv::WriteTransaction const& transaction)
{
    std::uint32_t word = 0;
    if (transaction.data != nullptr)
        std::memcpy(&word, transaction.data, transaction.widthLog2 <= kWidthWord ? 1u << transaction.widthLog2 : 4u);
    return word;
}

}  // namespace register_interface_detail

using namespace register_interface_detail;

register_interface::write_trace_t::write_trace_t() : described_trace_source_t(kWriteRow) {}
register_interface::read_trace_t::read_trace_t() : described_trace_source_t(kReadRow) {}
register_interface::trace_write_read_only_t::trace_write_read_only_t() : described_trace_source_t(kWriteReadOnlyRow) {}
register_interface::trace_read_write_only_t::trace_read_write_only_t() : described_trace_source_t(kReadWriteOnlyRow) {}
register_interface::trace_write_reserved_t::trace_write_reserved_t() : described_trace_source_t(kWriteReservedRow) {}
register_interface::trace_read_reserved_t::trace_read_reserved_t() : described_trace_source_t(kReadReservedRow) {}
register_interface::trace_read_write_abort_t::trace_read_write_abort_t() : described_trace_source_t(kAbortRow) {}

register_interface::register_interface(register_handler* handler)
    : zg::Component(text::kInterfaceName, nullptr), wendra_s(0), handler_(handler)
{
    publishPort(text::kInterfaceBusPort, &wendra_s);
}

register_interface::~register_interface()
{
    wendra_s.disconnectAll();
    device_.disconnectAll();
}

void register_interface::connectBus(zg::SimulationContext* context, std::uint32_t frameSize)
{
    frameSize_ = frameSize;
    ZimpaNS::attachRegisterWindow<&register_interface::busRead, &register_interface::busWrite>(
        *this, this, wendra_s, device_, text::kBusSlaveName, context, frameSize);
}

zg::EventSourceBase* register_interface::sourceAt(int index)
{
    zg::EventSourceBase* const sources[kSourceCount] = {&readTrace_,          &writeTrace_,        &readWriteOnlyTrace_,
                                                        &writeReadOnlyTrace_, &readReservedTrace_, &writeReservedTrace_,
                                                        &abortTrace_};
    return sources[index];
}

void register_interface::registerTraceSources(zg::ComponentTrace& trace)
{
    trace_source_details::base* const kits[kSourceCount] = {
        &readTrace_,         &writeTrace_,         &readWriteOnlyTrace_, &writeReadOnlyTrace_,
        &readReservedTrace_, &writeReservedTrace_, &abortTrace_};
    for (int i = 0; i < kSourceCount; ++i) {
        kits[i]->declareSource();
        trace.addTraceSource(sourceAt(i));
    }
}

void register_interface::prefixTraceSourceNames(std::string const& prefix)
{
    for (int i = 0; i < kSourceCount; ++i) {
        zg::EventSourceBase* const source = sourceAt(i);
        source->renameTo(prefix + source->getName());
    }
}

void register_interface::warn(char const* format)
{
    printMessage(kSeverityWarning, format, getName().c_str());
}

register_interface::Admission register_interface::admit(std::uint32_t width, std::uint64_t address,
                                                        RegisterEntry*& entry)
{
    if (static_cast<std::int32_t>(width) < 0) {
        message(text::kUnsupportedWidth, kSeverityWarning);
        return Admission::Refused;
    }
    if (!acceptedWidth(width, address))
        return Admission::Refused;
    entry = handler_->bank().find(address & ~std::uint64_t(3));
    if (entry == nullptr || entry->state == ZimpaNS::Reserved)
        return Admission::Reserved;
    if (entry->state == ZimpaNS::Blocked) {
        abortTrace_.fire(address);
        warn(text::kAborted);
        return Admission::Refused;
    }
    return Admission::Taken;
}

pv::Tx_Result register_interface::busRead(pv::ReadTransaction transaction)
{
    std::uint64_t const address = transaction.address;
    RegisterEntry* entry = nullptr;
    switch (admit(transaction.widthLog2, address, entry)) {
    case Admission::Refused:
        return abort();
    case Admission::Reserved:
        readReservedTrace_.fire(address);
        transaction.setReturnData32(0);
        warn(text::kReserved);
        return ok();
    case Admission::Taken:
        break;
    }
    ZimpaNS::RegisterBase& reg = *entry->reg;
    std::uint32_t value = 0;
    if (reg.access() == ZimpaNS::WriteOnly) {
        readWriteOnlyTrace_.fire(address, reg.name().c_str());
    } else {
        value = reg.read();
        readTrace_.fire(address, value, reg.name().c_str());
    }
    return transaction.setReturnData32(value);
}

pv::Tx_Result register_interface::busWrite(pv::WriteTransaction transaction)
{
    std::uint64_t const address = transaction.address;
    RegisterEntry* entry = nullptr;
    switch (admit(transaction.widthLog2, address, entry)) {
    case Admission::Refused:
        return abort();
    case Admission::Reserved:
        writeReservedTrace_.fire(address, accessBytes(transaction));
        warn(text::kReserved);
        return ok();
    case Admission::Taken:
        break;
    }
    // A narrow write replaces the whole register: the other byte lanes are 0.
    std::uint32_t const bytes = accessBytes(transaction);
    std::uint32_t value = bytes;
    if (transaction.widthLog2 == kWidthByte)
        value = (bytes & 0xFF) << (8 * (address & 3));
    else if (transaction.widthLog2 == kWidthHalf)
        value = (bytes & 0xFFFF) << (16 * ((address >> 1) & 1));
    ZimpaNS::RegisterBase& reg = *entry->reg;
    if (reg.access() == ZimpaNS::ReadOnly) {
        writeReadOnlyTrace_.fire(address, value, reg.name().c_str());
        return ok();
    }
    ZimpaNS::RegisterBank::writeFromBus(*entry, value);
    if (writeTrace_.isArmed())
        writeTrace_.fire(address, value, reg.read(), reg.name().c_str());
    return ok();
}

}  // namespace MHUBase
