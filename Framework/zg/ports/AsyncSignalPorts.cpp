#include "Framework/zg/ports/AsyncSignalPorts.h"

namespace zg {

AsyncCallback::AsyncCallback()
{
    addBehaviour("signal", &signal);
    signal.bindDefault(this, &ignoreSignal);
}

AsyncCallback::~AsyncCallback() = default;

void AsyncCallback::ignoreSignal(void*) {}

AsyncControl::AsyncControl()
{
    addBehaviour("signal", &signal);
    signal.bindDefault(this, &ignoreSignal);
}

AsyncControl::~AsyncControl() = default;

void AsyncControl::ignoreSignal(void*) {}

}  // namespace zg
