#include "Framework/pv/memory/MemoryPage.h"

namespace pv {

MemoryPage::MemoryPage(std::uint64_t base, BusSlave& slave) : base_(base), slave_(&slave), granules_(&single_) {}

MemoryPage::~MemoryPage()
{
    if (granules_ != &single_)
        delete[] granules_;
    delete[] unwritten_;
}

void MemoryPage::split(std::uint32_t) {}
void MemoryPage::applyReadModes(RangeMap<accessMode> const&) {}
void MemoryPage::applyWriteModes(RangeMap<accessMode> const&) {}
bool MemoryPage::mapIsUniform(RangeMap<accessMode> const&) const
{
    return true;
}
void MemoryPage::deriveStorage(RangeMap<StorageRegion> const&, bool, MemoryPage const&) {}
void MemoryPage::useFillStorage(MemoryPage const&) {}
void MemoryPage::join() {}
void MemoryPage::ensureStorage(std::uint64_t, bool) {}
void MemoryPage::makeWritable(std::uint64_t) {}
std::uint8_t const* MemoryPage::readStorage(std::uint64_t) const
{
    return nullptr;
}
std::uint8_t const* MemoryPage::readPointer(std::uint64_t, std::uint64_t*)
{
    return nullptr;
}
std::uint8_t* MemoryPage::writeStorage(std::uint64_t, std::uint64_t*)
{
    return nullptr;
}
void MemoryPage::markReadHandedOut(std::uint64_t, std::uint64_t) {}
void MemoryPage::markWriteHandedOut(std::uint64_t, std::uint64_t) {}
void MemoryPage::revokeReadDirect(Range) {}
void MemoryPage::revokeWriteDirect(Range) {}
void MemoryPage::notifyReset() {}
void MemoryPage::traceDirect(std::uint32_t, std::uint64_t, std::uint64_t, std::uint8_t const*) const {}
Tx_Result MemoryPage::handleRead(DownstreamRequest<AccessRead>&)
{
    return Tx_Result(2);
}
Tx_Result MemoryPage::handleWrite(DownstreamRequest<AccessWrite>&)
{
    return Tx_Result(2);
}

}  // namespace pv
