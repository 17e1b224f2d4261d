#ifndef FRAMEWORK_PV_MASTERS_CHANNELBUSMASTER_H
#define FRAMEWORK_PV_MASTERS_CHANNELBUSMASTER_H

#include "Framework/components/TraceSource.h"
#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/ChannelAddressMap.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/zolvar/CacheHandle.h"

#include <cstdint>

namespace pv {

class BusMasterObserver;
struct DirectAccessReply;
struct UserPayloadBase;

/// The master end of the channel machinery of one bus master: requests that
/// no cached channel takes leave through the bus port; the "potential bus
/// deadlock" trace source; and the Zolvar admission of the master, decided
/// once at construction from the bus port's hierarchical name.
///
/// Simulation thread only. The bus port must outlive the object.
class ChannelBusMasterUncached
{
public:
    /// "Ravlen.Warning.BusDeadlockDetected": master, interconnect and slave
    /// reset flags. Built with empty name and description; declareSource
    /// names it (an existing name stays) and declares the fields.
    class bus_deadlock_trace_t : public trace_source_t<void(bool, bool, bool)>
    {
    public:
        void declareSource() override;
    };

    explicit ChannelBusMasterUncached(Bus* busPort);
    virtual ~ChannelBusMasterUncached();
    ChannelBusMasterUncached(ChannelBusMasterUncached const&) = delete;
    ChannelBusMasterUncached& operator=(ChannelBusMasterUncached const&) = delete;

    /// The first handlers of new channels: they pass a request to the bus
    /// port's "doReadAccess" / "doWriteAccess" and return its result.
    Channel<AccessRead>::Handler& readHandler() { return readHandler_; }
    Channel<AccessWrite>::Handler& writeHandler() { return writeHandler_; }

    /// The process-wide Zolvar cache; null when Zolvar is off.
    Zolvar::BusMaster* zolvarCache() const { return zolvar_.get(); }
    /// This master may use the Zolvar cache.
    bool zolvarAdmitted() const { return zolvarAdmitted_ != 0; }

    bus_deadlock_trace_t& deadlockTrace() { return deadlockTrace_; }
    /// Emits one deadlock event when the source has consumers or its bypass
    /// is on; otherwise does nothing.
    void traceDeadlock(bool masterReset, bool interconnectReset, bool slaveReset);

    Bus* busPort() const { return busPort_; }

private:
    bus_deadlock_trace_t deadlockTrace_;
    Zolvar::CacheHandle zolvar_;
    std::uint8_t zolvarAdmitted_ = 0;
    Bus* busPort_;
    BusPortHandler<AccessRead> readHandler_;
    BusPortHandler<AccessWrite> writeHandler_;
};

/// Adds the master's cached channels: per direction an attribute-keyed set
/// of address maps, found or built on every access that misses a stored
/// channel, emptied of overlapping channels by bus-map changes and flushed by
/// resets.
class ChannelBusMaster : public ChannelBusMasterUncached
{
public:
    /// `wholeRange` set: a new channel may cover the whole address space until
    /// the components on its path narrow it (bus masters); clear: it starts
    /// narrowed to its 4 KiB page. Binds the port's "busMapChanged".
    ChannelBusMaster(Bus* busPort, bool wholeRange);
    ~ChannelBusMaster() override;

    ChannelAddressMapSet<AccessRead>& readMaps() { return readMaps_; }
    ChannelAddressMapSet<AccessWrite>& writeMaps() { return writeMaps_; }

    /// The rule of every generator: an access whose bytes (beats of
    /// 1 << log2 size; none for a negative size) pass the end of the 4 KiB page
    /// of `address` is refused without touching the bus. When it is, every
    /// beat is completed with status 2 (status array included) and the
    /// result is true: the access's status is then 2.
    static bool refusePageCrossing(std::uint64_t address, Request& request)
    {
        constexpr std::uint64_t kPageSize = 4096;
        std::int32_t const log2Size = request.log2Size;
        // A beat of more than a page never fits, whatever the number of beats;
        // below that the product stays far from overflowing.
        std::uint64_t const beatSize = log2Size < 0 ? 0 : log2Size > 12 ? kPageSize + 1 : std::uint64_t{1} << log2Size;
        if (request.beats == 0 || (address & (kPageSize - 1)) + beatSize * request.beats <= kPageSize)
            return false;
        request.completeAllBeats(TxStatusAbort);
        return true;
    }

    /// Finds or builds the read (write) channel for the attribute block and
    /// address and runs `request` on it. Returns the status; `channel`, when
    /// not null, receives the channel when it is cached (else null). The
    /// caller has made the 4 KiB check.
    std::uint32_t sendRead(TransactionAttributes const& attributes, std::uint64_t address, Request& request,
                           Channel<AccessRead>** channel = nullptr);
    std::uint32_t sendWrite(TransactionAttributes const& attributes, std::uint64_t address, Request& request,
                            Channel<AccessWrite>** channel = nullptr);

    /// A request with no beats that wants direct access, sent on the read or
    /// write channel of the block and address; `head` is copied in before and
    /// back after it. Fills `reply`; returns its success.
    bool rawRequest(bool read, TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                    DirectAccessReply& reply, UserPayloadBase* payload);

    /// A request without beats (operation 18, direct access wanted) carrying
    /// a payload of (value1, value2) with kind 2, sent on the read channel.
    /// `extra0` and `extra1` go to the request's extra field and the one after
    /// it; `cost` is the accumulated cost it starts with and receives the
    /// cost after it. Returns true.
    bool sendPayload(std::uint64_t value1, std::uint64_t value2, TransactionAttributes const& attributes,
                     std::uint64_t address, std::uint64_t extra0, std::uint64_t extra1, std::uint64_t& cost);
    /// sendPayload with the master's own accumulated cost and no second extra
    /// word.
    virtual bool sendPayloadRequest(std::uint64_t value1, std::uint64_t value2, TransactionAttributes const& attributes,
                                    std::uint64_t address, std::uint64_t extra);

    /// Installs the observer of every address map of both sets.
    void setObserver(BusMasterObserver* observer);
    /// Advances the master-reset count of every cached channel: requests in
    /// flight on them end with status 10. Channels stay cached.
    void flushAll();
    /// Removes the cached channels that overlap [address, address + size - 1]
    /// (size 0 or a range past 2^64 - 1: the empty range [1, 0]).
    void busMapChanged(std::uint64_t address, std::uint64_t size);

    std::uint64_t accumulatedCost() const { return accumulatedCost_; }

private:
    static void busMapChangedThunk(void* master, unsigned long long address, unsigned long long size);

    ChannelAddressMapSet<AccessRead> readMaps_;
    ChannelAddressMapSet<AccessWrite> writeMaps_;
    std::uint64_t accumulatedCost_ = 0;
};

}  // namespace pv

#endif
