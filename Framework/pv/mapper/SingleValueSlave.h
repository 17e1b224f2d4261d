#ifndef FRAMEWORK_PV_MAPPER_SINGLEVALUESLAVE_H
#define FRAMEWORK_PV_MAPPER_SINGLEVALUESLAVE_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/zg/ports/Bus.h"

#include <cstdint>
#include <vector>

/// A bus slave port that answers every access the same way: reads return
/// bytes of a fixed 4 KiB pattern page, writes change nothing, and every
/// access ends with one configured response. It is the handler of the
/// channels that end at it, so an established path reaches it directly.
///
/// Response codes: 0 success (status 1), 1 abort (2), 2 decode error (6);
/// any other code gives status 0, and 2 (abort) in atomic and block records.
///
/// Not a component: its owner connects a bus port to it and keeps it alive
/// as long as that port. Immutable after construction; the page is
/// read-only host memory. Simulation thread only.
class SingleValueSlave : public pv::Bus,
                         public pv::Channel<pv::AccessRead>::Handler,
                         public pv::Channel<pv::AccessWrite>::Handler
{
public:
    struct Config
    {
        /// Repeated over the page from offset 0, the last copy cut at its
        /// end; empty gives a page of zeros.
        std::vector<std::uint8_t> pattern;
        std::uint32_t readResponse = 0;
        std::uint32_t writeResponse = 0;
        /// The page is offered as a read direct pointer.
        std::uint8_t directAccess = 0;
    };

    static constexpr std::uint64_t kPageSize = 0x1000;

    /// Throws std::bad_alloc when the host refuses the page.
    explicit SingleValueSlave(Config const& config);
    ~SingleValueSlave() override;
    SingleValueSlave(SingleValueSlave const&) = delete;
    SingleValueSlave& operator=(SingleValueSlave const&) = delete;

    /// The channel handlers of paths ending here.
    pv::Tx_Result handle(pv::DownstreamRequest<pv::AccessRead>& request) override;
    pv::Tx_Result handle(pv::DownstreamRequest<pv::AccessWrite>& request) override;

    /// The answer to a read or a write given by its record, attribute block
    /// and address at this slave (the channel-free core of every behaviour).
    pv::Tx_Result readAccess(pv::Request& record, pv::TransactionAttributes const& attributes,
                             std::uint64_t address) const;
    pv::Tx_Result writeAccess(pv::Request& record, pv::TransactionAttributes const& attributes,
                              std::uint64_t address) const;

    std::uint8_t const* page() const { return page_; }
    std::uint32_t readResponse() const { return readResponse_; }
    std::uint32_t writeResponse() const { return writeResponse_; }
    bool directAccess() const { return directAccess_ != 0; }

private:
    pv::Tx_Result legacyRead(pv::ReadTransaction transaction, bool debug);
    pv::Tx_Result legacyWrite(pv::WriteTransaction transaction, bool debug);
    template <class Access>
    pv::Tx_Result enter(pv::DownstreamRequest<Access>* request);
    template <bool IsRead>
    pv::Tx_Result access(pv::Request& record, pv::TransactionAttributes const& attributes, std::uint64_t address) const;

    std::uint8_t const* page_ = nullptr;
    std::uint32_t readResponse_ = 0;
    std::uint32_t writeResponse_ = 0;
    std::uint8_t directAccess_ = 0;
};

#endif
