#include "Framework/zg/Serializable.h"

namespace cp {

Serializable::~Serializable() = default;

}  // namespace cp
