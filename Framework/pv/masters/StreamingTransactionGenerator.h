#ifndef FRAMEWORK_PV_MASTERS_STREAMINGTRANSACTIONGENERATOR_H
#define FRAMEWORK_PV_MASTERS_STREAMINGTRANSACTIONGENERATOR_H

// The streaming transaction generator: sequential reads of an address window
// answered with host pointers, so that a model reads straight from memory.
// Model libraries loaded from outside call it through its virtual table: the
// order of the virtual operations and their argument types are fixed.

#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>

namespace pv {

/// Obtained from a bus master's "createStreamingTransactionGenerator"; the
/// caller may delete it at any time before the master goes. One model thread
/// uses a generator; it takes no lock.
///
/// Calling order: setAttributes and setRange (each drops what was fetched),
/// then seek, then next repeatedly; seek again after a jump.
class StreamingTransactionGenerator
{
public:
    virtual ~StreamingTransactionGenerator() = default;

    /// The cost (ticks) that travels with every data request; slaves add theirs.
    virtual void setAccumulatedCost(std::uint64_t cost);
    virtual std::uint64_t getAccumulatedCost();

    /// The window [base, base + size - 1]; size 0, or a window passing 2^64,
    /// is the empty window. The same base and size keep what was fetched.
    virtual void setRange(std::uint64_t base, std::uint64_t size) = 0;

    /// Positions the stream; an address outside the window leaves it
    /// unpositioned, so that next gives false.
    virtual void seek(std::uint64_t address) = 0;

    /// Delivers the bytes at the position: data points at them and count
    /// (in: most bytes wanted) becomes the number delivered, at most up to the
    /// end of a 4 KiB page. The pointer stays usable until the next call on
    /// the generator or a write to that memory. Returns false at the window's
    /// end or when unpositioned; on a failed read data is null, count 0 and the
    /// position unchanged.
    virtual bool next(std::uint8_t const*& data, std::uint32_t& count) = 0;

    virtual void setAttributes(TransactionAttributes const& attributes) = 0;

    /// Untracked streams do not ask to hear of writes behind their pointers.
    virtual void setUntracked(bool untracked) = 0;
};

}  // namespace pv

#endif
