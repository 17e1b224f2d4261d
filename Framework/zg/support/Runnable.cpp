#include "Framework/zg/support/Runnable.h"

namespace zg {

Runnable::~Runnable() = default;

}  // namespace zg
