#ifndef FRAMEWORK_PV_MASTERS_TRANSACTIONGENERATOR_H
#define FRAMEWORK_PV_MASTERS_TRANSACTIONGENERATOR_H

#include "Framework/pv/core/Request.h"

#include <cstdint>

namespace pv {

class BusMasterObserver;
struct DirectAccessReply;
struct UserPayloadBase;

/// What every generator of a bus master offers: direct-access requests, the
/// observer of the master's cached channels and the deadlock trace. Model
/// libraries loaded from outside call these through the virtual table, so the
/// order of the virtual operations is fixed: do not reorder or insert.
///
/// Simulation thread only; a generator takes no locks. It must not be used
/// after its bus master is destroyed.
class TransactionGeneratorBase
{
public:
    /// Asks the bus for direct access to `address` without moving data (read
    /// when `read`, else write), under `attributes`. `head` is copied into the
    /// request before and back after it. Fills `reply`; returns its success.
    virtual bool requestDirectAccess(bool read, TransactionAttributes const& attributes, RequestHead& head,
                                     std::uint64_t address, DirectAccessReply& reply, UserPayloadBase* payload) = 0;
    /// The same without a payload.
    virtual bool requestDirectAccess(bool read, TransactionAttributes const& attributes, RequestHead& head,
                                     std::uint64_t address, DirectAccessReply& reply) = 0;
    /// Installs `observer` (not owned, may be null) on every address map of
    /// the bus master, in place of the one before.
    virtual void setBusMasterObserver(BusMasterObserver* observer) = 0;
    /// Emits the master's "Ravlen.Warning.BusDeadlockDetected" event when the
    /// source is active; does nothing otherwise.
    virtual void traceBusDeadlock(bool masterReset, bool interconnectReset, bool slaveReset) = 0;
    virtual ~TransactionGeneratorBase();
};

/// The generator of a model that issues its accesses with one set of
/// attributes at a time. Every read and write is a request on a channel; the
/// channel of the last access of each direction is kept, so the next access in
/// its range under unchanged attributes is dispatched without a look-up.
///
/// Arguments common to the accesses: `log2Size` is log2 of the bytes of a
/// beat; `data` is the caller's buffer of beats × (1 << log2Size) bytes (not
/// kept past the call); `status`, when not null, receives one status byte per
/// beat (1 success, 2 abort, 10 path reset during the access). An access whose
/// bytes pass the end of its 4 KiB page is refused without touching the bus:
/// status 2 in every beat. Results are true when the status is 1.
///
/// The order of the virtual operations is fixed (outside models call them).
class TransactionGenerator : public TransactionGeneratorBase
{
public:
    /// Attribute setters: each changes its bit or field; a change detaches the
    /// kept channels, a call that changes nothing keeps them.
    virtual void setPrivileged(bool privileged) = 0;         ///< bit 10
    virtual void setInstructionFetch(bool instruction) = 0;  ///< bit 12
    virtual void setNonSecure(bool nonSecure) = 0;           ///< bit 11
    virtual void setSecurityState(std::uint32_t state) = 0;  ///< bit 0 → bit 11, bit 1 → bit 26
    virtual void setAttributeBit20(bool value) = 0;          ///< bit 20
    virtual void setExclusive(bool exclusive) = 0;           ///< bit 17
    virtual void setAttributes(TransactionAttributes const& attributes) = 0;
    virtual std::uint32_t getUserFlags() = 0;
    virtual void setUserFlags(std::uint32_t flags) = 0;
    virtual void setMasterId(std::uint32_t id) = 0;
    /// True when the slave flagged the last access (served from plain memory
    /// or granted a direct pointer).
    virtual bool wasAccessFlagged() = 0;
    /// Time spent downstream, in ticks; carried from access to access.
    virtual void setAccumulatedCost(std::uint64_t cost) = 0;
    virtual std::uint64_t getAccumulatedCost() = 0;
    /// One beat; `debug` sets attribute bit 18 for this and later accesses.
    virtual bool read(std::uint64_t address, std::int32_t log2Size, void* data, bool debug, std::uint8_t* status) = 0;
    virtual bool write(std::uint64_t address, std::int32_t log2Size, void const* data, bool debug,
                       std::uint8_t* status) = 0;
    /// One beat with an extra value carried in the request (bit 18 cleared).
    /// A null `data` reads into a scratch word of the generator whose contents
    /// are discarded; such a read carries at most 8 bytes and is refused
    /// (status 2) when wider.
    virtual bool readWithExtra(std::uint64_t address, std::int32_t log2Size, void* data, std::uint8_t* status,
                               std::uint64_t extra) = 0;
    /// With null `data` and a non-zero `extra`: a data-less payload request
    /// (an atomic no-operation record); with neither: false, nothing issued.
    virtual bool writeWithExtra(std::uint64_t address, std::int32_t log2Size, void const* data, std::uint8_t* status,
                                std::uint64_t extra) = 0;
    /// `beats` beats; the generator's beat count is 1 again afterwards,
    /// whatever the result.
    virtual bool readBurst(std::uint64_t address, void* data, std::int32_t log2Size, std::uint32_t beats, bool debug,
                           std::uint8_t* status) = 0;
    virtual bool writeBurst(std::uint64_t address, void const* data, std::int32_t log2Size, std::uint32_t beats,
                            bool debug, std::uint8_t* status) = 0;
    /// True when the slave flagged the last access of that direction (served
    /// it from plain memory); unlike wasAccessFlagged, an earlier access of
    /// the other direction does not count.
    virtual bool wasFlagged(bool write) = 0;
};

}  // namespace pv

#endif
