#ifndef FRAMEWORK_PV_MASTERS_RANDOMCONTEXTTRANSACTIONGENERATOR_H
#define FRAMEWORK_PV_MASTERS_RANDOMCONTEXTTRANSACTIONGENERATOR_H

// The random-context transaction generator: every access names its own
// attribute block, request head and access descriptor, so the generator keeps
// no attribute state and no stored channels. Model libraries loaded from
// outside call it through its virtual table: the order of the virtual
// operations and their argument types are fixed.

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>

namespace pv {

struct DirectAccessReply;
struct GranuleTracking;
struct Request;
struct RequestHead;
struct UserPayloadBase;

/// One access of a random-context generator. `read` and `readAndGetFlag` take
/// it by reference, so their outputs land in the caller's descriptor; `write`
/// takes it by value. The reply and the tracking output it points to are
/// filled in both directions.
struct RandomContextAccess
{
    /// log2 of the bytes per beat; -1: no data.
    std::int32_t log2Size = -1;
    /// The caller's buffer of beats × (1 << log2Size) bytes.
    std::uint8_t* data = nullptr;
    std::uint32_t beats = 1;
    /// One status byte per beat, or null.
    std::uint8_t* statusArray = nullptr;
    /// Out: the slave's read-flagged (reads) or write-flagged (writes) byte.
    std::uint8_t flagged = 0;
    /// In, and out for reads: the request's accumulated cost (ticks).
    std::uint64_t accumulatedCost = 0;
    UserPayloadBase* payload = nullptr;
    /// When not null the access asks for direct access and the reply is filled.
    DirectAccessReply* directReply = nullptr;
    /// Bit 0 becomes the request's write tracking when a direct reply is asked for.
    std::uint8_t writeTracking = 0;
    /// Not zero: the request's extra field; the access then never takes the
    /// Zolvar direct path.
    std::uint64_t extra = 0;
    /// With extra: receives the request's granule-tracking record narrowed to
    /// the granted window.
    GranuleTracking* trackingOutput = nullptr;
    /// With extra: the field after the request's extra field.
    std::uint64_t extraSecond = 0;
};

/// Obtained from a bus master's "createRandomContextTransactionGenerator".
/// Statuses: 1 success, 2 abort, 7 an exclusive access that crossed a 4 KiB
/// page, 10 a reset on the path during the access. The defaults below are the
/// interface's own: an implementation overrides at least one of each pair.
class RandomContextTransactionGenerator : public TransactionGeneratorBase
{
public:
    virtual void setAccessHint(std::uint32_t hint) = 0;

    virtual Tx_Result read(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                           RandomContextAccess& access);
    /// As read; flag, when not null, receives the flagged byte.
    virtual Tx_Result readAndGetFlag(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                                     RandomContextAccess& access, std::uint8_t* flag);
    virtual Tx_Result write(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                            RandomContextAccess access);
    /// As write on a copy of access; flag, when not null, receives the copy's flagged byte.
    virtual Tx_Result writeAndGetFlag(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                                      RandomContextAccess& access, std::uint8_t* flag);
    /// A data-less request with operation code 18 carrying (value1, value2) as
    /// a payload of kind 2 and the extra pair; true when it was sent.
    virtual bool sendPayloadRequest(std::uint64_t value1, std::uint64_t value2, TransactionAttributes const& attributes,
                                    std::uint64_t address, std::uint64_t const (&extra)[2]);
    /// Sends the caller's request record as it is; one crossing a 4 KiB page is refused.
    virtual Tx_Result sendReadRequest(TransactionAttributes const& attributes, std::uint64_t address, Request& request);
    virtual Tx_Result sendWriteRequest(TransactionAttributes const& attributes, std::uint64_t address,
                                       Request& request);
    virtual bool isImplemented();
};

}  // namespace pv

#endif
