#include "Framework/zg/ports/CounterInterface.h"

namespace zg {

CounterInterface::CounterInterface()
{
    addBehaviour("getCounterValue", &getCounterValue);
    addBehaviour("requestSignalUpdate", &requestSignalUpdate);
    addBehaviour("signalUpdate", &signalUpdate);
    addBehaviour("setEnabled", &setEnabled);
    addBehaviour("requestEventUpdate", &requestEventUpdate);
    addBehaviour("eventUpdate", &eventUpdate);
}

CounterInterface::~CounterInterface() = default;

}  // namespace zg
