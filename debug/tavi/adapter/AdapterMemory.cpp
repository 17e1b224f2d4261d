#include "debug/tavi/adapter/VOKATaviComponentAdapter.h"

// Placeholder bodies until the memory spaces land.
using tavi::q0lyn::TaviErrorCode;
void VOKATaviComponentAdapter::publishMemorySpaces() {}
TaviErrorCode VOKATaviComponentAdapter::readMemory(tavi::q0lyn::TaviMemorySpaceInfo const&, uint64_t, uint64_t,
                                                   uint64_t, tavi::q0lyn::TaviValueMap const&,
                                                   tavi::q0lyn::TaviMemoryReadResult&)
{
    return tavi::q0lyn::E_internal_error;
}
TaviErrorCode VOKATaviComponentAdapter::writeMemory(tavi::q0lyn::TaviMemorySpaceInfo const&, uint64_t, uint64_t,
                                                    uint64_t, tavi::q0lyn::TaviValueMap const&, uint64_t const*,
                                                    std::vector<uint64_t>&)
{
    return tavi::q0lyn::E_internal_error;
}
TaviErrorCode VOKATaviComponentAdapter::getSidebandInfo(tavi::q0lyn::TaviMemorySpaceInfo const&, uint64_t,
                                                        tavi::q0lyn::TaviValueMap const&,
                                                        std::vector<std::string> const&, tavi::q0lyn::TaviValueMap&)
{
    return tavi::q0lyn::E_internal_error;
}
uint64_t VOKATaviComponentAdapter::probeSupportedByteWidths(uint64_t, uint64_t)
{
    return 0;
}
tavi::q0lyn::TaviErrorCode mapVOKAMemoryStatus(vexal::VOKAReturn_t)
{
    return tavi::q0lyn::E_internal_error;
}
