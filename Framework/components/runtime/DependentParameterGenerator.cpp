#include "Framework/components/runtime/DependentParameterGenerator.h"

namespace zg {

DependentParameterGenerator::~DependentParameterGenerator() = default;

}  // namespace zg
