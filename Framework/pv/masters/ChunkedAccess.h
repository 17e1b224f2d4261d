#ifndef FRAMEWORK_PV_MASTERS_CHUNKEDACCESS_H
#define FRAMEWORK_PV_MASTERS_CHUNKEDACCESS_H

#include "Framework/pv/core/Request.h"

#include <cstdint>

namespace pv {

/// Walks a burst access through consecutive aligned windows (4 KiB pages for
/// the generators), so that each piece is sent on its own while the data
/// pointer, the status array and the secondary buffer of the request stay in
/// step with the beats.
///
/// Calling order: begin; while !done(), send the request as prepared, then
/// next; then finish, which restores the request and returns the result. The
/// request and attribute block must outlive the walk. Allocates nothing.
class ChunkedAccess
{
public:
    /// `chunkSize` is a power of two. An access inside one window is left as
    /// it is (single). One that crosses windows is refused at once when it is
    /// exclusive (result 7) or when a beat is larger than a window or the
    /// address is not aligned to the beat size (result 2); every status byte
    /// then holds the result and done() is true. Otherwise the request is
    /// narrowed to its first piece.
    void begin(std::uint32_t chunkSize, std::uint64_t address, Request* request,
               TransactionAttributes const* attributes, std::uint32_t keepDirectRange);
    /// Prepares the next piece, or sets done.
    void next();
    /// Restores the request's data pointer, beat count, status array and
    /// secondary buffer; completed beats = beats. Returns the result.
    std::uint32_t finish();
    /// Intersects the request's direct range (and its granule tracking) with
    /// [first, last], moving the direct pointers along.
    void narrowDirectRange(AddressRange const& window);

    bool done() const { return done_ != 0; }
    bool single() const { return single_ != 0; }
    /// First address of the current piece.
    std::uint64_t address() const { return address_; }
    std::uint64_t windowFirst() const { return windowFirst_; }
    std::uint64_t windowLast() const { return windowLast_; }
    std::uint32_t result() const { return result_; }
    /// Records the status of the piece just sent: the walk's result is the
    /// statuses of its pieces merged in order with pv::mergeStatus (an error
    /// wins over 5 and 7, the first error over later ones), never their
    /// numeric maximum.
    void mergePieceStatus(std::uint32_t status);

private:
    /// Refuses the whole access: every beat completed with `status`.
    void refuse(std::uint32_t status);

    std::uint32_t chunkSize_ = 0;
    std::uint64_t address_ = 0;
    Request* request_ = nullptr;
    TransactionAttributes const* attributes_ = nullptr;
    std::uint32_t beatsIssued_ = 0;
    std::uint8_t done_ = 0;
    std::uint64_t accessFirst_ = 1;
    std::uint64_t accessLast_ = 0;
    std::uint8_t single_ = 0;
    std::uint32_t keepDirectRange_ = 0;
    std::uint64_t windowFirst_ = 1;
    std::uint64_t windowLast_ = 0;
    std::uint32_t result_ = 0;
    std::uint8_t* savedData_ = nullptr;
    std::uint32_t savedBeats_ = 0;
    std::uint32_t savedBeatsDone_ = 0;
    std::uint8_t* savedStatus_ = nullptr;
    std::uint8_t* savedSecondary_ = nullptr;
};

}  // namespace pv

#endif
