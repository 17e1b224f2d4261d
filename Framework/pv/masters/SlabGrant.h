#ifndef FRAMEWORK_PV_MASTERS_SLABGRANT_H
#define FRAMEWORK_PV_MASTERS_SLABGRANT_H

// The answer that the generators give the Zolvar cache when it asks for the
// host memory at a page of a slab. Slaves grant direct access a page at a
// time; the cache serves every byte of the answer's run without asking again.
// The run is found by asking page after page from the one asked for, up to
// the end of its slab, while each page is RAM for reads and writes alike
// (one host block for both pointers) and follows the previous one in the same
// host block: memory that is only partly RAM, or belongs to two slaves, is
// served only up to the first page that breaks the run.

#include "Framework/pv/zolvar/DMIManagement.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>

namespace pv {

class ChannelBusMaster;

/// The grant for the page at base, asked through the master's channels under
/// the attribute block. Each page is asked with a write request without
/// beats that wants direct access: a memory page answers it with both
/// pointers, giving storage to a page that has none yet (a read would grant
/// nothing there). Runs with no Zolvar lock held (the cache's grant contract);
/// sends one request per page of the run and one more that ends it.
Zolvar::CallBack::SlabGrant grantSlab(ChannelBusMaster& master, TransactionAttributes const& attributes,
                                      std::uint64_t base);

}  // namespace pv

#endif
