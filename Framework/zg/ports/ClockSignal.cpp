#include "Framework/zg/ports/ClockSignal.h"

namespace zg {

ClockSignal::ClockSignal()
{
    addBehaviour("rateInHz", &rateInHz);
    addBehaviour("currentTicks", &currentTicks);
    addBehaviour("getClock", &getClock);
    addBehaviour("setClock", &setClock);
    getClock.bindDefault(this, &noClock);
    setClock.bindDefault(this, &ignoreClock);
}

ClockSignal::~ClockSignal() = default;

v1_scheduler::FrequencySource* ClockSignal::noClock(void*)
{
    return nullptr;
}

void ClockSignal::ignoreClock(void*, v1_scheduler::FrequencySource*) {}

}  // namespace zg
