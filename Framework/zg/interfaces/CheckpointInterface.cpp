#include "Framework/zg/interfaces/CheckpointInterface.h"

namespace cp {

CheckpointInterface::~CheckpointInterface() = default;

char const* CheckpointInterface::IFNAME()
{
    return "CheckpointInterface0";
}

uint32_t CheckpointInterface::IFREVISION()
{
    return 0;
}

}  // namespace cp
