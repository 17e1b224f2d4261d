#include "Framework/zg/ports/ClockRateControl.h"

namespace zg {

ClockRateControl::ClockRateControl()
{
    addBehaviour("set", &set);
    addBehaviour("set64", &set64);
}

ClockRateControl::~ClockRateControl() = default;

}  // namespace zg
