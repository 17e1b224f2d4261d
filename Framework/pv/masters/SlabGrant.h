#ifndef FRAMEWORK_PV_MASTERS_SLABGRANT_H
#define FRAMEWORK_PV_MASTERS_SLABGRANT_H

// The answer that the generators give the Zolvar cache when it asks for the
// host memory of a slab. Slaves grant direct access a page at a time, so one
// grant proves only its own page; the cache then serves every byte from the
// slab's base up to the grant's length without asking again. The slab is
// therefore probed page by page from its base, and the grant covers the pages
// that are RAM for reads and writes alike and lie contiguously in one host
// block: a slab that is only partly RAM, or holds two slaves, is served only
// up to the first page that breaks the run.

#include "Framework/pv/zolvar/DMIManagement.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>

namespace pv {

class ChannelBusMaster;

/// The grant for the slab at base, asked through the master's channels under
/// the attribute block. Each page is asked with a write request without
/// beats: a memory page answers it with both pointers, giving storage to a
/// page that has none yet (a read would grant nothing there). Runs with no
/// Zolvar lock held (the cache's grant contract); sends up to one request per
/// page of the slab, once per slab.
Zolvar::CallBack::SlabGrant grantSlab(ChannelBusMaster& master, TransactionAttributes const& attributes,
                                      std::uint64_t base);

}  // namespace pv

#endif
