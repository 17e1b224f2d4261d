#ifndef TESTS_FRAMEWORK_PV_MASTERS_GRANTHOLDER_H
#define TESTS_FRAMEWORK_PV_MASTERS_GRANTHOLDER_H

// A bus master's side of direct memory, as a processor or DMA model keeps
// it: the grants it took through a generator, each dropped as soon as the
// bus tells the master's observer that its range changed.

#include "Framework/pv/core/BusMasterObserver.h"
#include "Framework/pv/masters/DirectAccessReply.h"
#include "Framework/pv/masters/TransactionGenerator.h"

#include <cstdint>
#include <vector>

namespace pv_test {

class GrantHolder : public pv::BusMasterObserver
{
public:
    struct Grant
    {
        std::uint64_t first;
        std::uint64_t last;
        std::uint8_t* pointer;
        std::uint32_t access;
    };

    /// Asks `generator` for a grant over `address`; true and kept when one
    /// was given.
    bool take(pv::TransactionGeneratorBase& generator, bool read, std::uint64_t address)
    {
        pv::DirectAccessReply reply;
        pv::RequestHead head;
        if (!generator.requestDirectAccess(read, pv::TransactionAttributes(), head, address, reply))
            return false;
        live.push_back(Grant{reply.windowFirst, reply.windowLast, reply.pointer, reply.access});
        return true;
    }

    /// The host byte for `address` through a live grant that allows the
    /// direction, or null.
    std::uint8_t* find(std::uint64_t address, bool write) const
    {
        for (Grant const& grant : live) {
            bool const allowed =
                (grant.access & (write ? pv::DirectAccessReply::kWrite : pv::DirectAccessReply::kRead));
            if (allowed && grant.first <= address && address <= grant.last)
                return grant.pointer + (address - grant.first);
        }
        return nullptr;
    }

    /// Whether a live grant covers any byte of [first, last].
    bool holds(std::uint64_t first, std::uint64_t last) const
    {
        for (Grant const& grant : live) {
            if (grant.first <= last && first <= grant.last)
                return true;
        }
        return false;
    }

    void onRangeChanged(std::uint64_t first, std::uint64_t last) override
    {
        ++told;
        std::vector<Grant> kept;
        for (Grant const& grant : live) {
            if (grant.last < first || last < grant.first)
                kept.push_back(grant);
        }
        live.swap(kept);
    }
    void onPotentialDeadlock(bool, bool, bool) override {}

    std::vector<Grant> live;
    int told = 0;
};

}  // namespace pv_test

#endif
