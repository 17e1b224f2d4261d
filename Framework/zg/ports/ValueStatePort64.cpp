#include "Framework/zg/ports/ValueStatePort64.h"

namespace zg {

ValueStatePort64::ValueStatePort64()
{
    addBehaviour("getValue", &getValue);
}

ValueStatePort64::~ValueStatePort64() = default;

}  // namespace zg
