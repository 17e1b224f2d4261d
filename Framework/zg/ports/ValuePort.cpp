#include "Framework/zg/ports/ValuePort.h"

namespace zg {

ValuePort::ValuePort()
{
    addBehaviour("setValue", &setValue);
    setValue.bindDefault(this, &ignoreValue);
}

ValuePort::~ValuePort() = default;

void ValuePort::ignoreValue(void*, unsigned int) {}

}  // namespace zg
