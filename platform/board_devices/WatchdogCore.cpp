#include "platform/board_devices/WatchdogCore.h"

#include "Framework/components/VOKABase.h"
#include "Framework/components/runtime/FennickComponent.h"

namespace board_devices {

namespace {

zg::Signal::State stateOf(bool set)
{
    return set ? zg::Signal::Set : zg::Signal::Clear;
}

// An output that reaches no behaviour (nothing joined, or a composition's
// port that nothing outside listens to) is skipped without a message.
void drive(Meridan_NMS::Signal_63& port, bool set)
{
    if (port.setValue.reachesImplementation())
        port.setValue(stateOf(set));
}

}  // namespace

WatchdogCore::WatchdogCore(FennickComponent& owner, Meridan_NMS::Signal_63& irqOut, Meridan_NMS::Signal_63& resetOut,
                           Meridan_NMS::TimerControl_63& timer, bool const& simhalt)
    : owner_(owner), irqOut_(irqOut), resetOut_(resetOut), timer_(timer), simhalt_(simhalt)
{
}

void WatchdogCore::clear()
{
    load = 0xFFFFFFFFu;
    rawInterrupt = false;
    interruptEnable = false;
    resetPending = false;
    resetEnable = false;
    locked = false;
}

void WatchdogCore::restartCount()
{
    if (load != 0) {
        timer_.set(load);
        return;
    }
    timer_.cancel();
    rawInterrupt = true;
    updateInterrupt();
}

std::uint32_t WatchdogCore::expire()
{
    if (rawInterrupt) {
        resetPending = true;
        updateResetSide();
    } else {
        rawInterrupt = true;
        updateInterrupt();
    }
    return load;
}

void WatchdogCore::updateInterrupt()
{
    drive(irqOut_, interruptEnable && rawInterrupt);
}

void WatchdogCore::updateResetSide()
{
    bool const raised = resetEnable && resetPending;
    if (!simhalt_) {
        drive(resetOut_, raised);
        return;
    }
    if (raised && owner_.getDebugView() != nullptr)
        owner_.getDebugView()->stopSimulation();
}

void WatchdogCore::writeLoad(std::uint32_t value)
{
    load = value;
    restartCount();
}

void WatchdogCore::writeControl(std::uint32_t value)
{
    if ((value & 1u) == 0)
        timer_.cancel();
    else if (!interruptEnable)
        restartCount();
    interruptEnable = (value & 1u) != 0;
    resetEnable = (value & 2u) != 0;
    updateInterrupt();
    updateResetSide();
}

void WatchdogCore::clearInterrupt()
{
    rawInterrupt = false;
    resetPending = false;
    if (interruptEnable)
        restartCount();
    updateInterrupt();
    updateResetSide();
}

}  // namespace board_devices
