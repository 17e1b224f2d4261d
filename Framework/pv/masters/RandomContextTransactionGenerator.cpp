#include "Framework/pv/masters/RandomContextTransactionGenerator.h"

namespace pv {

Tx_Result RandomContextTransactionGenerator::read(TransactionAttributes const& attributes, RequestHead& head,
                                                  std::uint64_t address, RandomContextAccess& access)
{
    return readAndGetFlag(attributes, head, address, access, &access.flagged);
}

Tx_Result RandomContextTransactionGenerator::readAndGetFlag(TransactionAttributes const& attributes, RequestHead& head,
                                                            std::uint64_t address, RandomContextAccess& access,
                                                            std::uint8_t* flag)
{
    Tx_Result const status = read(attributes, head, address, access);
    if (flag != nullptr) {
        *flag = access.flagged;
    }
    return status;
}

Tx_Result RandomContextTransactionGenerator::write(TransactionAttributes const& attributes, RequestHead& head,
                                                   std::uint64_t address, RandomContextAccess access)
{
    return writeAndGetFlag(attributes, head, address, access, &access.flagged);
}

// `write` takes its descriptor by value, so this default cannot see the
// flagged byte that a write sets; implementations override it.
Tx_Result RandomContextTransactionGenerator::writeAndGetFlag(TransactionAttributes const& attributes, RequestHead& head,
                                                             std::uint64_t address, RandomContextAccess& access,
                                                             std::uint8_t* flag)
{
    RandomContextAccess copy = access;
    Tx_Result const status = write(attributes, head, address, copy);
    if (flag != nullptr) {
        *flag = copy.flagged;
    }
    return status;
}

bool RandomContextTransactionGenerator::sendPayloadRequest(std::uint64_t, std::uint64_t, TransactionAttributes const&,
                                                           std::uint64_t, std::uint64_t const (&)[2])
{
    return false;
}

Tx_Result RandomContextTransactionGenerator::sendReadRequest(TransactionAttributes const&, std::uint64_t, Request&)
{
    return Tx_Result(2);
}

Tx_Result RandomContextTransactionGenerator::sendWriteRequest(TransactionAttributes const&, std::uint64_t, Request&)
{
    return Tx_Result(2);
}

bool RandomContextTransactionGenerator::isImplemented()
{
    return false;
}

}  // namespace pv
