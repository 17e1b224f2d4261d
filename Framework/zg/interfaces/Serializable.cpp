#include "Framework/zg/interfaces/Serializable.h"

namespace cp {

Serializable::~Serializable() = default;

}  // namespace cp
