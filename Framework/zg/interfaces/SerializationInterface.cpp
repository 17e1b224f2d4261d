#include "Framework/zg/interfaces/SerializationInterface.h"

namespace cp {

SerializationInterface::Callback::~Callback() = default;

SerializationInterface::~SerializationInterface() = default;

}  // namespace cp
