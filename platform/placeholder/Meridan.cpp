/*
 * Builds the top of the platform from two constant tables: child rows, which name each child and
 * its factory, and lines, which name the ports to join. The constructor creates the children of
 * the type it is given, joins the lines whose two ends exist, and ties the quantum timer to two
 * ports of its own. A reset goes to the children first and then starts the timer, which
 * quantumEnded keeps running. The variant without processors runs the same code over a filtered
 * copy of the rows, so children are found by name and not by a fixed index.
 */
#include "platform/placeholder/Meridan.h"

#include "Framework/engine/shim/ShimFactory.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "platform/board_devices/RAMDevice.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace meridan_detail {

// The processors' clock: 100 MHz from the master clock.
Meridan_NMS::ForcedParameter const kClockForced[] = {{"mul", "100000000"}, {nullptr, nullptr}};
// The processors' quantum in cycles of their clock: 1 us at 100 MHz, the
// engine's minimum synchronisation latency. A longer one would let an idle
// platform reach the kernel's largest time within hours of running.
constexpr unsigned long long kQuantumCycles = 100;
// 1 MiB of memory at 0 on each processor's bus.
Meridan_NMS::ForcedParameter const kRamForced[] = {{"size", "1048576"}, {nullptr, nullptr}};

// The position of a row is also the index of its child: child() finds a name at row i and then
// asks children_ for child i. Renaming a row without its entries in kLines drops those connections
// silently.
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
char const kQuantumTimer[] = "quantumTimer";

// The rows above but those of the models that come from Zentra.
std::vector<Meridan_NMS::CompositionChildRow> const& childrenWithoutProcessors()
{
    // Built on the first call and kept until the program ends, because the variant's kType stores
    // a pointer into this vector and not a copy of the rows.
    static std::vector<Meridan_NMS::CompositionChildRow> const rows = [] {
        // A row is recognised by the address of its factory function, not by its name. Of the ten
        // rows four match and six stay, in their old order: the two clocks, the three memories and
        // the timer. A further processor model has to be listed here to be left out.
        zg::ComponentFactory* (*const processors[])() = {&createHostClusterFactory, &createInterruptControllerFactory,
                                                         &createEnclaveCoreFactory, &createExternalSystemCoreFactory};
        std::vector<Meridan_NMS::CompositionChildRow> kept;
        for (Meridan_NMS::CompositionChildRow const& row : kChildren) {
            if (std::find(std::begin(processors), std::end(processors), row.makeFactory) == std::end(processors))
                kept.push_back(row);
        }
        return kept;
    }();
    return rows;
}

// From child, port, to child, port; a line to a child the platform lacks is
// left out.
struct Line
{
    char const* from;
    char const* fromPort;
    char const* to;
    char const* toPort;
};

// In the variant without processors two of these eight lines remain, master clock to clock and
// clock to quantum timer; the other six have an end that is not there.
Line const kLines[] = {
    {"masterClock", "clk_out", "clock", "clk_in"},         {"clock", "clk_out", "cluster", "clk_in"},
    {"clock", "clk_out", "enclaveCore", "clk_in"},         {"clock", "clk_out", "externalCore", "clk_in"},
    {"cluster", "wendra_m0", "clusterRam", "wendra"},      {"enclaveCore", "wendra_m", "enclaveRam", "wendra"},
    {"externalCore", "wendra_m", "externalRam", "wendra"}, {"clock", "clk_out", kQuantumTimer, "clk_in"},
};

Meridan_NMS::GeneratedParameterRow const kParameters[] = {
    {0x10000000, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &Meridan_NMS::generatedParameterField<&Meridan_NMS::Component__Meridan::diagnostics>},
};

// The platform's type over the given children.
constexpr Meridan_NMS::GeneratedTypeDescription platformType(Meridan_NMS::CompositionChildRow const* children,
                                                             std::size_t count)
{
    return {Meridan_NMS::ComponentType::Meridan,
            "1.0",
            "",
            "",
            nullptr,
            kParameters,
            std::size(kParameters),
            children,
            count,
            nullptr};
}

}  // namespace meridan_detail

namespace Meridan_NMS {

GeneratedTypeDescription const Component__Meridan::kType =
    meridan_detail::platformType(meridan_detail::kChildren, std::size(meridan_detail::kChildren));

// Filled in at start-up, since the rows come from a vector. Both calls return the same vector, so
// the pointer and the count agree.
GeneratedTypeDescription const Component__MeridanWithoutProcessors::kType = meridan_detail::platformType(
    meridan_detail::childrenWithoutProcessors().data(), meridan_detail::childrenWithoutProcessors().size());

Component__Meridan::Component__Meridan(std::string const& instanceName, zg::SimulationContext* context,
                                       zg::Params const& params)
    : Component__Meridan(instanceName, context, params, kType)
{
}

// children_ and type_ must come from the same description, as child() searches the one and indexes
// the other. type_ is a reference, so the description has to outlive the component, which the
// static kType objects do.
Component__Meridan::Component__Meridan(std::string const& instanceName, zg::SimulationContext* context,
                                       zg::Params const& params, GeneratedTypeDescription const& type)
    : FennickComponent(instanceName.c_str(), context, params, type.properties),
      children_(*this, type.children, type.childCount), type_(type)
{
    controlPort().configure.bindMember<&Component__Meridan::configure>(this);
    controlPort().reset.bindMember<&Component__Meridan::reset>(this);
    children_.bindLifecycle();
    for (meridan_detail::Line const& line : meridan_detail::kLines) {
        zg::ComponentBase* const from = child(line.from);
        zg::ComponentBase* const to = child(line.to);
        if (from != nullptr && to != nullptr)
            zg::Port::connectToWithResult(from->getPort(line.fromPort), to->getPort(line.toPort));
    }
    // The timer calls quantumEnded through quantumCallback_ and is started through quantumControl_
    // in reset().
    if (zg::ComponentBase* const timer = child(meridan_detail::kQuantumTimer)) {
        zg::Port::connectToWithResult(&quantumCallback_, timer->getPort("timer_callback"));
        zg::Port::connectToWithResult(&quantumControl_, timer->getPort("timer_control"));
    }
    quantumCallback_.signal.bindMember<&Component__Meridan::quantumEnded>(this);
    bindGeneratedBehaviours(this);
}

Component__Meridan::~Component__Meridan() = default;

// The timer is started after the children's reset, so that the timer's own reset cannot undo the
// start. The test skips the call when no timer is joined.
void Component__Meridan::reset(int level)
{
    children_.reset(level);
    if (quantumControl_.set.reachesImplementation())
        quantumControl_.set(meridan_detail::kQuantumCycles);
}

// The returned count is the timer's next interval, so it runs on without another set: 100 cycles
// at 100 MHz, or 1 us, each time.
unsigned long long Component__Meridan::quantumEnded()
{
    return meridan_detail::kQuantumCycles;
}

// Names are compared exactly and the first match counts. name must not be null, since strcmp reads
// it, and callers have to test the result.
zg::ComponentBase* Component__Meridan::child(char const* name) const
{
    for (std::size_t i = 0; i < type_.childCount; ++i) {
        if (std::strcmp(type_.children[i].name, name) == 0)
            return children_.child(i);
    }
    return nullptr;
}

void Component__Meridan::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, type_);
}

// kType here is this class's own member, which hides the base's, and that alone selects the
// shorter child list.
Component__MeridanWithoutProcessors::Component__MeridanWithoutProcessors(std::string const& instanceName,
                                                                         zg::SimulationContext* context,
                                                                         zg::Params const& params)
    : Component__Meridan(instanceName, context, params, kType)
{
}

}  // namespace Meridan_NMS

zg::ComponentFactory* Meridan_ComponentFactoryClass::create()
{
    return new Meridan_ComponentFactoryClass;
}

zg::ComponentFactory* MeridanWithoutProcessors_ComponentFactoryClass::create()
{
    return new MeridanWithoutProcessors_ComponentFactoryClass;
}
