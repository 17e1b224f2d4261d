#include "Framework/scheduler/components/CounterModule.h"

#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace counter_module_detail {

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"timer", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer>>, nullptr, nullptr, nullptr},
};

}  // namespace counter_module_detail

namespace Meridan_NMS {

GeneratedTypeDescription const Component__CounterModule::kType = {
    ComponentType::CounterModule,
    "11.23.25",
    "Internal component used by QD72 Timer module",
    "Other",
    nullptr,
    nullptr,
    0,
    counter_module_detail::kChildren,
    std::size(counter_module_detail::kChildren),
    nullptr,
};

Component__CounterModule::Component__CounterModule(std::string const& instanceName, zg::SimulationContext* context,
                                                   zg::Params const& params)
    : FennickComponent(instanceName.c_str(), context, params, kType.properties),
      children_(*this, kType.children, kType.childCount)
{
    controlPort().configure.bindMember<&Component__CounterModule::configure>(this);
    controlPort().init.bindMember<&Component__CounterModule::init>(this);
    controlPort().reset.bindMember<&Component__CounterModule::reset>(this);
    children_.bindLifecycle();
    timer_callback_handler.signal.bindMember<&Component__CounterModule::signal>(this);
    publishPorts(*this, {{"intr_out", &intr_out},
                         {"clk_in", &clk_in},
                         {"timer_control", &timer_control},
                         {"timer_callback_handler", &timer_callback_handler}});
    bindGeneratedBehaviours(this);

    zg::ComponentBase* timer = children_.child(0);
    zg::Port::connectToWithResult(&clk_in, timer->getPort("clk_in"));
    zg::Port::connectToWithResult(&timer_control, timer->getPort("timer_control"));
    zg::Port::connectToWithResult(timer->getPort("timer_callback"), &timer_callback_handler);
}

Component__CounterModule::~Component__CounterModule() = default;

std::uint64_t Component__CounterModule::periodTicks(std::uint32_t mode, std::uint32_t load, std::uint32_t size32,
                                                    std::uint32_t prescaleShift)
{
    assert(prescaleShift < 64);
    std::uint64_t counted = 0xFFFFu;
    if (mode == 1)
        counted = load;
    else if (size32 != 0)
        counted = kLargestPiece;
    return counted << prescaleShift;
}

void Component__CounterModule::setLoad(std::uint32_t value)
{
    load = value;
    if (!firstResetDone_) {
        deferred_.push_back({DeferredKind::Load, value});
        return;
    }
    restartPeriod();
}

void Component__CounterModule::setEnabled(bool value)
{
    enabled = value;
    if (!firstResetDone_) {
        deferred_.push_back({DeferredKind::Enabled, value ? 1u : 0u});
        return;
    }
    restartPeriod();
}

void Component__CounterModule::restartPeriod()
{
    std::uint64_t const period = periodTicks(mode, load, size32, prescaleShift);
    if (!enabled) {
        // A stopped counter shows its whole next period.
        timer_control.cancel();
        remaining = period;
        return;
    }
    std::uint64_t const piece = std::min(period, kLargestPiece);
    remaining = period - piece;
    timer_control.set(static_cast<std::uint32_t>(piece));
}

std::uint32_t Component__CounterModule::currentValue()
{
    return static_cast<std::uint32_t>((remaining + timer_control.remaining()) >> prescaleShift);
}

void Component__CounterModule::clearInterrupt()
{
    rawInterrupt = false;
    setIntrOut(zg::Signal::Clear);
}

std::uint32_t Component__CounterModule::signal()
{
    std::uint64_t next = remaining;
    if (next == 0) {
        rawInterrupt = true;
        if (interruptEnable)
            setIntrOut(zg::Signal::Set);
        if (oneShot)
            return 0;
        next = periodTicks(mode, load, size32, prescaleShift);
    }
    std::uint64_t const piece = std::min(next, kLargestPiece);
    remaining = next - piece;
    return static_cast<std::uint32_t>(piece);
}

void Component__CounterModule::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__CounterModule::init()
{
    deliverPendingMessages();
    interruptEnable = true;
    remaining = kLargestPiece;
    children_.init();
}

void Component__CounterModule::reset(int level)
{
    children_.reset(level);
    resetState();
    setIntrOut(zg::Signal::Clear);
    if (firstResetDone_)
        return;
    firstResetDone_ = true;
    std::vector<DeferredCall> calls;
    calls.swap(deferred_);
    for (DeferredCall const& call : calls) {
        if (call.kind == DeferredKind::Load)
            setLoad(call.value);
        else
            setEnabled(call.value != 0);
    }
}

void Component__CounterModule::resetState()
{
    mode = 0;
    load = 0;
    enabled = false;
    interruptEnable = true;
    size32 = 0;
    oneShot = false;
    rawInterrupt = false;
    prescaleShift = 0;
    remaining = kLargestPiece;
}

void Component__CounterModule::setIntrOut(zg::Signal::State state)
{
    if (intr_out.setValue.reachesImplementation())
        intr_out.setValue(state);
}

}  // namespace Meridan_NMS
