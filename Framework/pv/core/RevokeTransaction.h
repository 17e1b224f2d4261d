#ifndef FRAMEWORK_PV_CORE_REVOKETRANSACTION_H
#define FRAMEWORK_PV_CORE_REVOKETRANSACTION_H

namespace pv {

/// The token of a direct grant: the object (a slave's memory page) that
/// handed out direct pointers. A request remembers it in
/// Request::grantingPage; a device hands it back through the device port's
/// revokePrefetch to withdraw what that object granted. Only its owner's
/// library converts it back; nobody deletes through it.
class RevokeTransaction
{
protected:
    RevokeTransaction() = default;
    ~RevokeTransaction() = default;
};

}  // namespace pv

#endif
