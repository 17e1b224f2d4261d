#ifndef FRAMEWORK_PV_MASTERS_RANDOMCONTEXTTRANSACTIONGENERATORIMPL_H
#define FRAMEWORK_PV_MASTERS_RANDOMCONTEXTTRANSACTIONGENERATORIMPL_H

#include "Framework/pv/masters/RandomContextTransactionGenerator.h"
#include "Framework/pv/zolvar/DMIMaster.h"

#include <cstdint>

namespace pv {

class ChannelBusMaster;
class RandomContextTransactionGeneratorFactory;

/// The random-context generator of a bus master. For a master that the
/// Zolvar patterns admit, an access inside one 4 KiB page of an enabled slab
/// is copied between the caller's buffer and the slab's host memory without
/// a bus request; every other access is a request on the channel that the
/// master's address maps find for its attribute block. Accesses that cross
/// pages are sent one request per page.
class RandomContextTransactionGeneratorImpl final : public RandomContextTransactionGenerator, public Zolvar::DMI::Master
{
public:
    /// factory may be null; the channel master must outlive the generator.
    RandomContextTransactionGeneratorImpl(RandomContextTransactionGeneratorFactory* factory,
                                          ChannelBusMaster& channelMaster);
    ~RandomContextTransactionGeneratorImpl() override;

    RandomContextTransactionGeneratorImpl(RandomContextTransactionGeneratorImpl const&) = delete;
    RandomContextTransactionGeneratorImpl& operator=(RandomContextTransactionGeneratorImpl const&) = delete;

    bool requestDirectAccess(bool read, TransactionAttributes const& attributes, RequestHead& head,
                             std::uint64_t address, DirectAccessReply& reply, UserPayloadBase* payload) override;
    bool requestDirectAccess(bool read, TransactionAttributes const& attributes, RequestHead& head,
                             std::uint64_t address, DirectAccessReply& reply) override;
    void setBusMasterObserver(BusMasterObserver* observer) override;
    void traceBusDeadlock(bool masterReset, bool interconnectReset, bool slaveReset) override;

    void setAccessHint(std::uint32_t hint) override;
    Tx_Result read(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                   RandomContextAccess& access) override;
    Tx_Result write(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                    RandomContextAccess access) override;
    /// Runs the write on a copy of access, whose flagged byte reaches flag.
    Tx_Result writeAndGetFlag(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                              RandomContextAccess& access, std::uint8_t* flag) override;
    bool sendPayloadRequest(std::uint64_t value1, std::uint64_t value2, TransactionAttributes const& attributes,
                            std::uint64_t address, std::uint64_t const (&extra)[2]) override;
    Tx_Result sendReadRequest(TransactionAttributes const& attributes, std::uint64_t address,
                              Request& request) override;
    Tx_Result sendWriteRequest(TransactionAttributes const& attributes, std::uint64_t address,
                               Request& request) override;
    bool isImplemented() override;

    /// The Zolvar cache asks for the host memory at base while an access of
    /// this generator takes the direct path there for the first time; asked
    /// under that access's attribute block.
    Zolvar::CallBack::SlabGrant grantSlabMemory(std::uint64_t base, std::uint64_t size) override;

private:
    template <class Access>
    Tx_Result run(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                  RandomContextAccess& access);
    template <class Access>
    bool tryDirect(TransactionAttributes const& attributes, std::uint64_t address, std::uint64_t bytes,
                   std::uint8_t* data);

    RandomContextTransactionGeneratorFactory* factory_;
    ChannelBusMaster& channelMasterRef_;
    ChannelBusMaster* channelMaster_;
    /// The attribute block of the access that last tried the direct path; read
    /// only by the slab grant that this access's slab lookup may call.
    TransactionAttributes const* directAttributes_ = nullptr;
};

}  // namespace pv

#endif
