#include "Framework/zg/SimulationContext.h"

namespace zg {

SimulationContext::~SimulationContext() = default;

}  // namespace zg
