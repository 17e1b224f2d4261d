#include "Framework/pv/core/Request.h"

namespace pv {

void GranuleTracking::narrowAndShift(AddressRange const& window, std::uint64_t shift)
{
    if (!isActive())
        return;
    AddressRange const narrowed = intersect(range, window);
    if (isEmpty(narrowed)) {
        reset();
        return;
    }
    pointer += (narrowed.first - (range.first & ~std::uint64_t(15))) >> 4;
    range = AddressRange{narrowed.first + shift, narrowed.last + shift};
}

GranuleTracking GranuleTracking::movedTo(std::uint64_t newStart) const
{
    GranuleTracking moved = *this;
    if (!isActive())
        return moved;
    moved.pointer += (newStart >> 4) - (range.first >> 4);
    moved.range.first = newStart;
    return moved;
}

bool Request::completeBeat(std::uint8_t status)
{
    if (completedBeats >= beats)
        return false;
    if (statusArray != nullptr)
        statusArray[completedBeats] = status;
    ++completedBeats;
    std::uint32_t const size = beatSize();
    if (completedBeats < beats) {
        if (data != nullptr)
            data += size;
        return true;
    }
    if (data != nullptr)
        data -= std::size_t(size) * (completedBeats - 1);
    return false;
}

void Request::completeAllBeats(std::uint8_t status)
{
    if (statusArray != nullptr) {
        for (std::uint32_t i = 0; i < beats; ++i)
            statusArray[i] = status;
    }
    completedBeats = beats;
}

void Request::clearDirectResults()
{
    readDirect = nullptr;
    readFlagged = 0;
    writeDirect = nullptr;
    writeFlagged = 0;
    secondDirectFlag = 0;
    directRange = kEmptyRange;
    tracking.reset();
}

void Request::dropDirectPointers()
{
    readDirect = nullptr;
    writeDirect = nullptr;
    directRange = kEmptyRange;
    tracking.reset();
}

void Request::dropReadDirect()
{
    readDirect = nullptr;
    readFlagged = 0;
    tracking.flags &= kWriteTrackingBits;
    if (writeDirect == nullptr || !directUsable())
        tracking.reset();
}

void Request::dropWriteDirect()
{
    writeDirect = nullptr;
    writeFlagged = 0;
    tracking.flags &= kReadTrackingBits;
    if (readDirect == nullptr || !directUsable())
        tracking.reset();
}

void Request::narrowDirectResults(AddressRange const& downstream, std::uint64_t shift)
{
    if (!directUsable())
        return;
    AddressRange const old = directRange;
    AddressRange const narrowed = intersect(old, downstream);
    if (isEmpty(narrowed)) {
        directRange = kEmptyRange;
        readDirect = nullptr;
        writeDirect = nullptr;
        tracking.reset();
        return;
    }
    std::uint64_t const moved = narrowed.first - old.first;
    if (readDirect != nullptr)
        readDirect += moved;
    if (writeDirect != nullptr)
        writeDirect += moved;
    directRange = AddressRange{narrowed.first + shift, narrowed.last + shift};
    tracking.narrowAndShift(downstream, shift);
}

}  // namespace pv
