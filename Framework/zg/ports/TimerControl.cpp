#include "Framework/zg/ports/TimerControl.h"

namespace zg {

TimerControl64::TimerControl64()
{
    addBehaviour("cancel", &cancel);
    addBehaviour("set", &set);
    addBehaviour("isSet", &isSet);
    addBehaviour("remaining", &remaining);
}

TimerControl64::~TimerControl64() = default;

TimerControl::TimerControl()
{
    addBehaviour("cancel", &cancel);
    addBehaviour("set", &set);
    addBehaviour("isSet", &isSet);
    addBehaviour("remaining", &remaining);
}

TimerControl::~TimerControl() = default;

}  // namespace zg
