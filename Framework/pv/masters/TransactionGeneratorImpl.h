#ifndef FRAMEWORK_PV_MASTERS_TRANSACTIONGENERATORIMPL_H
#define FRAMEWORK_PV_MASTERS_TRANSACTIONGENERATORIMPL_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/masters/TransactionGenerator.h"

#include <cstdint>

namespace pv {

class ChannelBusMaster;
class LegacyTransactionGeneratorFactory;

/// The channel of a generator's last access in one direction, with the
/// attribute block under which it was obtained. Observes the channel: when
/// the channel is invalidated (bus-map change, reset of its path) the pointer
/// becomes null. Holds no reference; the master's address map does.
template <class Access>
class StoredChannel : public Channel<Access>::Observer
{
public:
    StoredChannel() = default;
    /// Leaves the channel's observer list.
    ~StoredChannel() override { detach(); }
    StoredChannel(StoredChannel const&) = delete;
    StoredChannel& operator=(StoredChannel const&) = delete;

    /// The kept channel when it can take an access at `address`, else null.
    Channel<Access>* usableFor(std::uint64_t address) const
    {
        return channel_ != nullptr && channel_->isValid() && channel_->covers(address) ? channel_ : nullptr;
    }
    /// Keeps `channel` (may be null), observing it.
    void attach(Channel<Access>* channel);
    /// Forgets the channel and leaves its observer list.
    void detach();
    /// Detaches when the block under which the channel was obtained differs
    /// from `current`, and records `current`.
    void recheck(TransactionAttributes const& current);

    Channel<Access>* channel() const { return channel_; }

    void channelInvalidated(Channel<Access>& channel) override;

private:
    TransactionAttributes attributes_;
    Channel<Access>* channel_ = nullptr;
};

/// The transaction generator that BusMaster's "createTransactionGenerator"
/// hands out. It owns one request record that it reuses for every access.
class TransactionGeneratorImpl : public TransactionGenerator
{
public:
    TransactionGeneratorImpl(LegacyTransactionGeneratorFactory* factory, ChannelBusMaster& channelMaster);
    /// Leaves the factory's list, then detaches the kept channels.
    ~TransactionGeneratorImpl() override;

    bool requestDirectAccess(bool read, TransactionAttributes const& attributes, RequestHead& head,
                             std::uint64_t address, DirectAccessReply& reply, UserPayloadBase* payload) override;
    bool requestDirectAccess(bool read, TransactionAttributes const& attributes, RequestHead& head,
                             std::uint64_t address, DirectAccessReply& reply) override;
    void setBusMasterObserver(BusMasterObserver* observer) override;
    void traceBusDeadlock(bool masterReset, bool interconnectReset, bool slaveReset) override;

    void setPrivileged(bool privileged) override;
    void setInstructionFetch(bool instruction) override;
    void setNonSecure(bool nonSecure) override;
    void setSecurityState(std::uint32_t state) override;
    void setAttributeBit20(bool value) override;
    void setExclusive(bool exclusive) override;
    void setAttributes(TransactionAttributes const& attributes) override;
    std::uint32_t getUserFlags() override;
    void setUserFlags(std::uint32_t flags) override;
    void setMasterId(std::uint32_t id) override;
    bool wasAccessFlagged() override;
    void setAccumulatedCost(std::uint64_t cost) override;
    std::uint64_t getAccumulatedCost() override;
    bool read(std::uint64_t address, std::int32_t log2Size, void* data, bool debug, std::uint8_t* status) override;
    bool write(std::uint64_t address, std::int32_t log2Size, void const* data, bool debug,
               std::uint8_t* status) override;
    bool readWithExtra(std::uint64_t address, std::int32_t log2Size, void* data, std::uint8_t* status,
                       std::uint64_t extra) override;
    bool writeWithExtra(std::uint64_t address, std::int32_t log2Size, void const* data, std::uint8_t* status,
                        std::uint64_t extra) override;
    bool readBurst(std::uint64_t address, void* data, std::int32_t log2Size, std::uint32_t beats, bool debug,
                   std::uint8_t* status) override;
    bool writeBurst(std::uint64_t address, void const* data, std::int32_t log2Size, std::uint32_t beats, bool debug,
                    std::uint8_t* status) override;
    bool wasFlagged(bool write) override;

    /// The request record, for tests and diagnostics.
    Request const& request() const { return request_; }

private:
    void setAttributeBit(std::uint32_t mask, bool value);
    void recheckChannels();
    void setDebug(bool debug);
    template <class Access>
    std::uint32_t access(StoredChannel<Access>& stored, std::uint64_t address);

    LegacyTransactionGeneratorFactory* factory_;
    ChannelBusMaster& channelMaster_;
    Request request_;
    TransactionAttributes attributes_;
    ChannelBusMaster* master_;
    StoredChannel<AccessRead> readChannel_;
    StoredChannel<AccessWrite> writeChannel_;
    /// Where a data-less readWithExtra reads to; its contents are discarded.
    std::uint64_t scratch_ = 0;
};

}  // namespace pv

#endif
