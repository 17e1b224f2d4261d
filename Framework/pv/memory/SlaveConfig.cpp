/*
 * Fills a slave configuration record with its defaults and pins the record's size at compile time.
 */
#include "Framework/pv/memory/SlaveConfig.h"

namespace pv {

// 4 + 4 + 8 + 4 bytes of fields, plus 4 of tail padding for the 64-bit member's alignment.
static_assert(sizeof(slave_config_t) == 24, "the record is copied whole by owners built elsewhere");

void initDefaultSlaveAccess(slave_config_t* config)
{
    // kDefaultSlaveAccess spread over the mask and the four option bytes.
    config->transactionKindMask = static_cast<std::uint32_t>(kDefaultSlaveAccess);
    // 0xC5F83F has no bits above bit 31, so all four option bytes come out 0.
    config->deviceTakesTypedTransactions = static_cast<std::uint8_t>(kDefaultSlaveAccess >> 32);
    config->memoryDoesAtomics = static_cast<std::uint8_t>(kDefaultSlaveAccess >> 40);
    config->carryOutEmptyRequests = static_cast<std::uint8_t>(kDefaultSlaveAccess >> 48);
    config->exclusivesToDevice = static_cast<std::uint8_t>(kDefaultSlaveAccess >> 56);
    config->trackedMemory = 0;
}

}  // namespace pv
