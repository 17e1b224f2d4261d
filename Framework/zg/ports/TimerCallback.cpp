#include "Framework/zg/ports/TimerCallback.h"

namespace zg {

TimerCallback64Port::TimerCallback64Port()
{
    addBehaviour("signal", &signal);
    signal.bindDefault(this, &noNextSignal);
}

TimerCallback64Port::~TimerCallback64Port() = default;

unsigned long long TimerCallback64Port::noNextSignal(void*)
{
    return 0;
}

TimerCallbackPort::TimerCallbackPort()
{
    addBehaviour("signal", &signal);
    signal.bindDefault(this, &noNextSignal);
}

TimerCallbackPort::~TimerCallbackPort() = default;

unsigned int TimerCallbackPort::noNextSignal(void*)
{
    return 0;
}

}  // namespace zg
