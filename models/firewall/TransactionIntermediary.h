#ifndef MODELS_FIREWALL_TRANSACTIONINTERMEDIARY_H
#define MODELS_FIREWALL_TRANSACTIONINTERMEDIARY_H

#include "Framework/pv/core/ChannelHandler.h"

#include <cstdint>

namespace FirewallComponent_ns {

class FirewallComponent;

/// The intermediary a firewall component's remap decision attaches when one
/// decision cannot cover the page: every access is checked on its own, passes
/// untranslated or is refused with a fault record and abort.
class TransactionIntermediary : public pv::RemapTransactionIntermediary
{
public:
    explicit TransactionIntermediary(FirewallComponent& owner) : owner_(&owner) {}
    pv::Tx_Result read(std::uint64_t address, pv::Request& record,
                       pv::RemapContextTransactionGenerator& onward) override;
    pv::Tx_Result write(std::uint64_t address, pv::Request& record,
                        pv::RemapContextTransactionGenerator& onward) override;

private:
    FirewallComponent* owner_;
};

/// The intermediary of a passed transaction while the monitor extension is
/// active: hands every access on and records the ones that fail downstream.
class TransactionIntermediaryAllowed : public pv::RemapTransactionIntermediary
{
public:
    explicit TransactionIntermediaryAllowed(FirewallComponent& owner) : owner_(&owner) {}
    pv::Tx_Result read(std::uint64_t address, pv::Request& record,
                       pv::RemapContextTransactionGenerator& onward) override;
    pv::Tx_Result write(std::uint64_t address, pv::Request& record,
                        pv::RemapContextTransactionGenerator& onward) override;

private:
    FirewallComponent* owner_;
};

/// Refuses every access with a fault record and abort. No decision attaches
/// it; it exists for every firewall component.
class TransactionIntermediaryAbort : public pv::RemapTransactionIntermediary
{
public:
    explicit TransactionIntermediaryAbort(FirewallComponent& owner) : owner_(&owner) {}
    pv::Tx_Result read(std::uint64_t address, pv::Request& record,
                       pv::RemapContextTransactionGenerator& onward) override;
    pv::Tx_Result write(std::uint64_t address, pv::Request& record,
                        pv::RemapContextTransactionGenerator& onward) override;

private:
    FirewallComponent* owner_;
};

}  // namespace FirewallComponent_ns

#endif
