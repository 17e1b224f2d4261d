#include "Framework/pv/masters/StreamingTransactionGenerator.h"

namespace pv {

void StreamingTransactionGenerator::setAccumulatedCost(std::uint64_t) {}

std::uint64_t StreamingTransactionGenerator::getAccumulatedCost()
{
    return 0;
}

}  // namespace pv
