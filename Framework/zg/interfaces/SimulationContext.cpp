#include "Framework/zg/interfaces/SimulationContext.h"

namespace zg {

SimulationContext::~SimulationContext() = default;

}  // namespace zg
