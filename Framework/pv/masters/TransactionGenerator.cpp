#include "Framework/pv/masters/TransactionGenerator.h"

namespace pv {

TransactionGeneratorBase::~TransactionGeneratorBase() = default;

}  // namespace pv
