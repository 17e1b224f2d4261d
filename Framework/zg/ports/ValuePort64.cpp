#include "Framework/zg/ports/ValuePort64.h"

namespace zg {

ValuePort64::ValuePort64()
{
    addBehaviour("setValue", &setValue);
    setValue.bindDefault(this, &ignoreValue);
}

ValuePort64::~ValuePort64() = default;

void ValuePort64::ignoreValue(void*, unsigned long long) {}

}  // namespace zg
