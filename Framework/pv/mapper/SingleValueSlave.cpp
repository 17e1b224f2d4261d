#include "Framework/pv/mapper/SingleValueSlave.h"

SingleValueSlave::SingleValueSlave(Config const& config)
    : readResponse_(config.readResponse), writeResponse_(config.writeResponse), directAccess_(config.directAccess)
{
}

SingleValueSlave::~SingleValueSlave() = default;

pv::Tx_Result SingleValueSlave::handle(pv::DownstreamRequest<pv::AccessRead>& request)
{
    return readAccess(*request.record, request.attributes(), request.address);
}

pv::Tx_Result SingleValueSlave::handle(pv::DownstreamRequest<pv::AccessWrite>& request)
{
    return writeAccess(*request.record, request.attributes(), request.address);
}

pv::Tx_Result SingleValueSlave::readAccess(pv::Request&, pv::TransactionAttributes const&, std::uint64_t) const
{
    return pv::Tx_Result(2);
}

pv::Tx_Result SingleValueSlave::writeAccess(pv::Request&, pv::TransactionAttributes const&, std::uint64_t) const
{
    return pv::Tx_Result(2);
}
