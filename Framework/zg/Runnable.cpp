#include "Framework/zg/Runnable.h"

namespace zg {

Runnable::~Runnable() = default;

}  // namespace zg
