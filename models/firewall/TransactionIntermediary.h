#ifndef MODELS_FIREWALL_TRANSACTIONINTERMEDIARY_H
#define MODELS_FIREWALL_TRANSACTIONINTERMEDIARY_H

#include "Framework/pv/core/ChannelHandler.h"

#include <cstdint>

namespace FirewallComponent_ns {

class FirewallComponent;

/// What a firewall component's intermediary does with each access it is
/// handed.
enum class IntermediaryPolicy
{
    /// Checks the access on its own: passed untranslated, or refused with a
    /// fault record and abort.
    PerAccess,
    /// Hands the access on and records it when it fails downstream.
    Allowed,
    /// Refuses the access with a fault record and abort.
    Abort,
};

/// An intermediary of a firewall component (owned by it, attached by its
/// remap decision): every access goes to the component with the policy.
class FirewallIntermediary : public pv::RemapTransactionIntermediary
{
public:
    FirewallIntermediary(FirewallComponent& owner, IntermediaryPolicy policy) : owner_(&owner), policy_(policy) {}
    pv::Tx_Result read(std::uint64_t address, pv::Request& record,
                       pv::RemapContextTransactionGenerator& onward) override;
    pv::Tx_Result write(std::uint64_t address, pv::Request& record,
                        pv::RemapContextTransactionGenerator& onward) override;

private:
    FirewallComponent* owner_;
    IntermediaryPolicy policy_;
};

/// Attached when one decision cannot cover the page (two regions over it).
class TransactionIntermediary : public FirewallIntermediary
{
public:
    explicit TransactionIntermediary(FirewallComponent& owner)
        : FirewallIntermediary(owner, IntermediaryPolicy::PerAccess)
    {
    }
};

/// Attached to passed transactions while the monitor extension is active.
class TransactionIntermediaryAllowed : public FirewallIntermediary
{
public:
    explicit TransactionIntermediaryAllowed(FirewallComponent& owner)
        : FirewallIntermediary(owner, IntermediaryPolicy::Allowed)
    {
    }
};

/// No decision attaches it; it exists for every firewall component.
class TransactionIntermediaryAbort : public FirewallIntermediary
{
public:
    explicit TransactionIntermediaryAbort(FirewallComponent& owner)
        : FirewallIntermediary(owner, IntermediaryPolicy::Abort)
    {
    }
};

}  // namespace FirewallComponent_ns

#endif
