#include "platform/placeholder/Meridan.h"

#include "Framework/engine/shim/ShimFactory.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "platform/board_devices/RAMDevice.h"

#include <iterator>

namespace meridan_detail {

// The processors' clock: 100 MHz from the master clock.
Meridan_NMS::ForcedParameter const kClockForced[] = {{"mul", "100000000"}, {nullptr, nullptr}};
// The processors' quantum in cycles of their clock: 1 us at 100 MHz, the
// engine's minimum synchronisation latency. A longer one would let an idle
// platform reach the kernel's largest time within hours of running.
constexpr unsigned long long kQuantumCycles = 100;
// 1 MiB of memory at 0 on each processor's bus.
Meridan_NMS::ForcedParameter const kRamForced[] = {{"size", "1048576"}, {nullptr, nullptr}};

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"masterClock", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::MasterClock>>, nullptr, nullptr,
     nullptr},
    {"clock", &Meridan_NMS::makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kClockForced},
    {"cluster", &createHostClusterFactory, nullptr, nullptr, nullptr},
    {"gic", &createInterruptControllerFactory, nullptr, nullptr, nullptr},
    {"enclaveCore", &createEnclaveCoreFactory, nullptr, nullptr, nullptr},
    {"externalCore", &createExternalSystemCoreFactory, nullptr, nullptr, nullptr},
    {"clusterRam", &Meridan_NMS::RAMDevice_ComponentFactoryClass::create, nullptr, nullptr, kRamForced},
    {"enclaveRam", &Meridan_NMS::RAMDevice_ComponentFactoryClass::create, nullptr, nullptr, kRamForced},
    {"externalRam", &Meridan_NMS::RAMDevice_ComponentFactoryClass::create, nullptr, nullptr, kRamForced},
    {"quantumTimer", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer64>>, nullptr, nullptr,
     nullptr},
};
constexpr std::size_t kQuantumTimer = 9;

// Child index, port; child index, port.
struct Line
{
    std::size_t from;
    char const* fromPort;
    std::size_t to;
    char const* toPort;
};

Line const kLines[] = {
    {0, "clk_out", 1, "clk_in"},  {1, "clk_out", 2, "clk_in"},   {1, "clk_out", 4, "clk_in"},
    {1, "clk_out", 5, "clk_in"},  {2, "wendra_m0", 6, "wendra"}, {4, "wendra_m", 7, "wendra"},
    {5, "wendra_m", 8, "wendra"}, {1, "clk_out", 9, "clk_in"},
};

Meridan_NMS::GeneratedParameterRow const kParameters[] = {
    {0x10000000, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &Meridan_NMS::generatedParameterField<&Meridan_NMS::Component__Meridan::diagnostics>},
};

}  // namespace meridan_detail

namespace Meridan_NMS {

GeneratedTypeDescription const Component__Meridan::kType = {
    ComponentType::Meridan,
    "1.0",
    "",
    "",
    nullptr,
    meridan_detail::kParameters,
    std::size(meridan_detail::kParameters),
    meridan_detail::kChildren,
    std::size(meridan_detail::kChildren),
    nullptr,
};

Component__Meridan::Component__Meridan(std::string const& instanceName, zg::SimulationContext* context,
                                       zg::Params const& params)
    : FennickComponent(instanceName.c_str(), context, params, kType.properties),
      children_(*this, kType.children, kType.childCount)
{
    controlPort().configure.bindMember<&Component__Meridan::configure>(this);
    controlPort().reset.bindMember<&Component__Meridan::reset>(this);
    children_.bindLifecycle();
    for (meridan_detail::Line const& line : meridan_detail::kLines) {
        zg::ComponentBase* const from = children_.child(line.from);
        zg::ComponentBase* const to = children_.child(line.to);
        if (from != nullptr && to != nullptr)
            zg::Port::connectToWithResult(from->getPort(line.fromPort), to->getPort(line.toPort));
    }
    if (zg::ComponentBase* const timer = children_.child(meridan_detail::kQuantumTimer)) {
        zg::Port::connectToWithResult(&quantumCallback_, timer->getPort("timer_callback"));
        zg::Port::connectToWithResult(&quantumControl_, timer->getPort("timer_control"));
    }
    quantumCallback_.signal.bindMember<&Component__Meridan::quantumEnded>(this);
    bindGeneratedBehaviours(this);
}

Component__Meridan::~Component__Meridan() = default;

void Component__Meridan::reset(int level)
{
    children_.reset(level);
    if (quantumControl_.set.reachesImplementation())
        quantumControl_.set(meridan_detail::kQuantumCycles);
}

unsigned long long Component__Meridan::quantumEnded()
{
    return meridan_detail::kQuantumCycles;
}

void Component__Meridan::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

}  // namespace Meridan_NMS

zg::ComponentFactory* Meridan_ComponentFactoryClass::create()
{
    return new Meridan_ComponentFactoryClass;
}
