/*
 * Answers bus accesses from one read-only 4 KiB page and two configured response codes. Channel
 * requests come in through enter, which prepares the record and completes the path at this object,
 * while the read, write and debug ports go through legacyRead and legacyWrite, which build a
 * record first. Both routes end in access, whose template flag picks read or write behaviour and
 * whose payload kind picks plain, atomic or block handling. The constructor fills the page before
 * protecting it, and accesses change neither page nor configuration, so an answer does not depend
 * on earlier accesses.
 */
#include "Framework/pv/mapper/SingleValueSlave.h"

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/BusOperation.h"
#include "Framework/pv/core/Status.h"
#include "Framework/zg/support/OSProcess.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

// The low twelve bits select a byte in the page and the inverted mask gives the page base: 0x12345
// splits into 0x12000 and 0x345. This relies on the page size being a power of two.
constexpr std::uint64_t kPageOffsetMask = SingleValueSlave::kPageSize - 1;

/// Operations that move no data: CleanShared, CleanInvalid, MakeInvalid,
/// CleanUnique, MakeUnique, Evict, MemoryBarrier, SynchronisationBarrier.
constexpr std::uint32_t kDatalessOperations = 0x1A07C0;

/// The status a response code gives a normal access.
std::uint32_t accessStatus(std::uint32_t response)
{
    switch (response) {
    case 0:
        return pv::TxStatusOK;
    case 1:
        return pv::TxStatusAbort;
    case 2:
        return pv::TxStatusDecodeError;
    default:
        return pv::TxStatusUnanswered;
    }
}

/// The status a response code leaves in an atomic or block record: an
/// unknown code is an abort there.
std::uint32_t recordStatus(std::uint32_t response)
{
    switch (response) {
    case 0:
        return pv::TxStatusOK;
    case 2:
        return pv::TxStatusDecodeError;
    // Code 1 needs no case of its own, because it shares the abort given to unknown codes.
    default:
        return pv::TxStatusAbort;
    }
}

/// Copies `size` page bytes starting at `offset`, continuing at the page's
/// start past its end: every 4 KiB page of the address space reads the same
/// page, so an access running over a page boundary reads its start again.
void copyFromPage(std::uint8_t const* page, std::uint64_t offset, std::uint8_t* out, std::uint64_t size)
{
    // The offset must lie below the page size, or the subtraction wraps; the callers mask the
    // address first. Offset 0xFF8 with size 16 copies 8 bytes from the page's end, then 8 from its
    // start.
    while (size != 0) {
        std::uint64_t const chunk = std::min(size, SingleValueSlave::kPageSize - offset);
        std::memcpy(out, page + offset, static_cast<std::size_t>(chunk));
        out += chunk;
        size -= chunk;
        offset = 0;
    }
}

}  // namespace

// The throw comes before a page is owned, which matters because a constructor that throws does not
// get its destructor run.
SingleValueSlave::SingleValueSlave(Config const& config)
    : readResponse_(config.readResponse), writeResponse_(config.writeResponse), directAccess_(config.directAccess)
{
    // Each port is bound to the raw this pointer, so the object has to stay at its address; the
    // deleted copy operations help to keep it there.
    read.bind(this, [](void* self, pv::ReadTransaction transaction) {
        return static_cast<SingleValueSlave*>(self)->legacyRead(transaction, false);
    });
    debugRead.bind(this, [](void* self, pv::ReadTransaction transaction) {
        return static_cast<SingleValueSlave*>(self)->legacyRead(transaction, true);
    });
    write.bind(this, [](void* self, pv::WriteTransaction transaction) {
        return static_cast<SingleValueSlave*>(self)->legacyWrite(transaction, false);
    });
    debugWrite.bind(this, [](void* self, pv::WriteTransaction transaction) {
        return static_cast<SingleValueSlave*>(self)->legacyWrite(transaction, true);
    });
    doReadAccess.bindMember<&SingleValueSlave::enter<pv::AccessRead>>(this);
    doWriteAccess.bindMember<&SingleValueSlave::enter<pv::AccessWrite>>(this);

    auto* page = static_cast<std::uint8_t*>(os_virtual_alloc(kPageSize, os_prot_read_write));
    if (page == nullptr)
        throw std::bad_alloc();
    // The page comes zero-filled, which is what an empty pattern asks for.
    if (!config.pattern.empty()) {
        std::size_t const length = config.pattern.size();
        // A three-byte pattern is copied 1366 times, the last copy being a single byte at offset
        // 4095.
        for (std::size_t at = 0; at < kPageSize; at += length)
            std::memcpy(page + at, config.pattern.data(), std::min<std::size_t>(length, kPageSize - at));
    }
    // Protection follows the fill, since the copies above need a writable page.
    os_virtual_protect(page, kPageSize, os_prot_read);
    page_ = page;
}

SingleValueSlave::~SingleValueSlave()
{
    // page_ is not null here, because construction fails without a page. The cast drops const for
    // the call's parameter type.
    os_virtual_free(const_cast<std::uint8_t*>(page_));
}

// Unpacks the request and nothing more: range narrowing, operation translation and permissions
// belong to enter.
pv::Tx_Result SingleValueSlave::handle(pv::DownstreamRequest<pv::AccessRead>& request)
{
    return access<true>(*request.record, request.attributes(), request.address);
}

pv::Tx_Result SingleValueSlave::handle(pv::DownstreamRequest<pv::AccessWrite>& request)
{
    return access<false>(*request.record, request.attributes(), request.address);
}

pv::Tx_Result SingleValueSlave::readAccess(pv::Request& record, pv::TransactionAttributes const& attributes,
                                           std::uint64_t address) const
{
    return access<true>(record, attributes, address);
}

pv::Tx_Result SingleValueSlave::writeAccess(pv::Request& record, pv::TransactionAttributes const& attributes,
                                            std::uint64_t address) const
{
    return access<false>(record, attributes, address);
}

// Applies the channel's operation translation for the length of the call, then restores the
// operation so that the caller gets its own code back. The reduced permission bits stay in the
// record as part of the answer.
template <class Access>
pv::Tx_Result SingleValueSlave::enter(pv::DownstreamRequest<Access>* request)
{
    pv::Channel<Access>& channel = *request->channel;
    pv::Request& record = *request->record;
    std::uint64_t const page = request->address & ~kPageOffsetMask;
    // The range's end is inclusive: address 0x5678 gives 0x5000 to 0x5FFF. The next 4 KiB start
    // again at the same host page, so no linear pointer could cover a wider range.
    channel.narrowValidRange(pv::AddressRange{page, page | kPageOffsetMask}, page);

    std::uint32_t const savedOperation = record.operation;
    // Both bits set takes nothing away; this value stays when there is no table or the operation
    // lies beyond it.
    std::uint8_t permission = 3;
    if (std::uint8_t const* table = channel.translationTable()) {
        if (record.operation < pv::kBusOperationCount) {
            // The low six bits hold the operation and the top two the permission: 0x85 gives
            // operation 5 and permission 2.
            std::uint8_t const translated = table[record.operation];
            record.operation = translated & 0x3F;
            permission = translated >> 6;
        }
    }
    request->dispatched = 1;
    // Ends the path here (this object is the channel's endpoint) and runs the
    // chain; an empty valid window leaves nothing cached.
    pv::Tx_Result const result =
        request->completeAtEndpoint(static_cast<typename pv::Channel<Access>::Handler&>(*this));
    // Restoring must wait until the chain has run, because the chain works on this same record.
    record.operation = savedOperation;
    // The AND can clear permission bits but not set them. Permission 3 leaves bits 2 and 3 as they
    // were.
    record.permissions &= static_cast<std::uint8_t>(~pv::RequestHead::kPermissionBits | (permission << 2));
    return result;
}

template <bool IsRead>
pv::Tx_Result SingleValueSlave::access(pv::Request& record, pv::TransactionAttributes const& attributes,
                                       std::uint64_t address) const
{
    std::uint64_t const offset = address & kPageOffsetMask;
    // Atomic and block payloads keep this status, since their outcome goes into their own record.
    // So does a plain request without beats when direct access is off.
    std::uint32_t status = pv::TxStatusNoData;
    switch (attributes.payloadKind()) {
    case pv::TransactionAttributes::kPayloadAtomic: {
        pv::AtomicAccess* atomic = record.payload != nullptr ? record.payload->atomic() : nullptr;
        if (atomic == nullptr)
            break;
        atomic->handled = 1;
        // An atomic both reads and writes, so either error code fails it. The read code wins when
        // both are set: read 2 with write 1 gives a decode error.
        if (readResponse_ == 0 && writeResponse_ == 0) {
            if (atomic->returnOldValue != 0) {
                std::uint8_t old[sizeof atomic->oldValue];
                copyFromPage(page_, offset, old, sizeof old);
                atomic->complete(old);
            }
        } else {
            atomic->setStatus(recordStatus(readResponse_ != 0 ? readResponse_ : writeResponse_));
        }
        break;
    }
    case pv::TransactionAttributes::kPayloadAccess64: {
        pv::Access64* block = record.payload != nullptr ? record.payload->access64() : nullptr;
        if (block == nullptr)
            break;
        block->unused = 1;
        if (block->operation == 0 || block->operation == 1) {
            if (readResponse_ != 0 || writeResponse_ != 0)
                block->setStatus(recordStatus(writeResponse_));
            else if (block->operation == 1)
                // The record's second 64-bit word: the first eight data bytes.
                std::memset(block->data, 0, 8);
        } else if (block->operation == 2) {
            if (readResponse_ != 0) {
                block->setStatus(recordStatus(readResponse_));
            } else {
                // A block may run past the page's end, where a bare page pointer would not wrap,
                // so the bytes are gathered in a local copy first.
                std::uint8_t copy[sizeof block->data];
                copyFromPage(page_, offset, copy, sizeof copy);
                block->perform(copy);
            }
        }
        break;
    }
    case pv::TransactionAttributes::kPayloadNone: {
        if (record.beats == 0 && directAccess_ == 0)
            break;
        std::uint32_t const word = attributes.attributes;
        // The copy does not look at the response, so a read configured to fail still fills the
        // buffer. The test against 32 keeps the shift defined; larger operation codes count as
        // moving data.
        if (IsRead && record.beats != 0 && (word & pv::TransactionAttributes::kLegacyReplay) == 0 &&
            !(record.operation < 32 && ((kDatalessOperations >> record.operation) & 1) != 0) &&
            record.data != nullptr) {
            // Widening before the multiplication keeps a large beat count from wrapping a 32-bit
            // product.
            std::uint64_t const size = std::uint64_t(record.beats) * record.beatSize();
            copyFromPage(page_, offset, record.data, size);
        }
        status = accessStatus(IsRead ? readResponse_ : writeResponse_);
        if (directAccess_ != 0) {
            // Accesses through a direct pointer bypass this function, so error responses,
            // exclusive accesses and replays get no pointer.
            bool const offered =
                readResponse_ == 0 &&
                (word & (pv::TransactionAttributes::kExclusive | pv::TransactionAttributes::kLegacyReplay)) == 0;
            std::uint8_t const* pointer = offered ? page_ : nullptr;
            // A record that asks has all these fields overwritten even when nothing is offered, so
            // no earlier pointer survives. The write pointer is null because the page is
            // read-only.
            if (record.directWanted != 0) {
                std::uint64_t const page = address & ~kPageOffsetMask;
                record.readDirect = pointer;
                record.directRange = pv::AddressRange{page, page | kPageOffsetMask};
                record.readFlagged = pointer != nullptr ? 1 : 0;
                record.writeDirect = nullptr;
                record.writeFlagged = 0;
            } else if (offered) {
                record.readFlagged = 1;
            }
            if (IsRead || pointer == nullptr)
                record.secondDirectFlag = 1;
        }
        break;
    }
    default:
        break;
    }
    record.completeAllBeats(static_cast<std::uint8_t>(status));
    record.readCost = 0;
    record.writeCost = 0;
    return pv::Tx_Result(status);
}

// The record points at the caller's own data and status arrays, so access fills the caller's
// buffer directly. The enter steps are skipped because there is no channel to narrow or translate.
pv::Tx_Result SingleValueSlave::legacyRead(pv::ReadTransaction transaction, bool debug)
{
    pv::Request record;
    record.operation = static_cast<std::uint32_t>(debug ? pv::BusOperation::DebugRead : pv::BusOperation::Default);
    record.data = transaction.data;
    record.beats = transaction.beats;
    record.statusArray = transaction.beatStatus;
    // Widths above 31 become -1 instead of being converted as they are: 3 stays 3, 32 becomes -1.
    record.log2Size = transaction.widthLog2 > 31 ? -1 : static_cast<std::int32_t>(transaction.widthLog2);
    pv::TransactionAttributes attributes;
    if (transaction.attributes != nullptr)
        attributes = *transaction.attributes;
    else
        attributes.masterId = 0xFFFFFFFFu;
    return access<true>(record, attributes, transaction.address);
}

// No data pointer is passed on, because access does not look at written bytes.
pv::Tx_Result SingleValueSlave::legacyWrite(pv::WriteTransaction transaction, bool debug)
{
    pv::Request record;
    record.operation = static_cast<std::uint32_t>(debug ? pv::BusOperation::DebugWrite : pv::BusOperation::Default);
    record.beats = transaction.beats;
    record.statusArray = transaction.beatStatus;
    record.log2Size = transaction.widthLog2 > 31 ? -1 : static_cast<std::int32_t>(transaction.widthLog2);
    pv::TransactionAttributes attributes;
    if (transaction.attributes != nullptr)
        attributes = *transaction.attributes;
    else
        attributes.masterId = 0xFFFFFFFFu;
    return access<false>(record, attributes, transaction.address);
}
