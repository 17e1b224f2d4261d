#include "tests/platform/external_system/support/ExtsysTestTop.h"

#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "platform/external_system/Halvo_External_System.h"
#include "platform/external_system/Halvo_External_System_Harness_0.h"

#include <iterator>

namespace extsys_test {

namespace {

using namespace Meridan_NMS;

CompositionChildRow const kChildren[] = {
    {"extsys", &Halvo_External_System_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"harness", &Halvo_External_System_Harness_0_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
};

// The external system's core clock: its 50 MHz reference.
ForcedParameter const kCoreClockForced[] = {{"mul", "50000000"}, {nullptr, nullptr}};

CompositionChildRow const kFloorChildren[] = {
    {"masterClock", &makeFactory<zg::SchedulerComponentFactory0<zg::MasterClock>>, nullptr, nullptr, nullptr},
    {"clock", &makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kCoreClockForced},
    {"clockTimer", &makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer64>>, nullptr, nullptr, nullptr},
};

GeneratedParameterRow const kParameters[] = {
    {0x10000000, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&TestTopBase::diagnostics>},
};

constexpr GeneratedTypeDescription topType(CompositionChildRow const* children, std::size_t count)
{
    return {ComponentType::Meridan, "1.0",    "",    "",     nullptr, kParameters,
            std::size(kParameters), children, count, nullptr};
}

ExtsysTestTop* lastTop = nullptr;

}  // namespace

TestTopBase::TestTopBase(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
                         GeneratedTypeDescription const& type)
    : FennickComponent(instanceName.c_str(), context, params, type.properties),
      children_(*this, type.children, type.childCount), type_(type)
{
    controlPort().configure.bindMember<&TestTopBase::configure>(this);
}

TestTopBase::~TestTopBase() = default;

void TestTopBase::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, type_);
}

GeneratedTypeDescription const ExtsysTestTop::kType = topType(kChildren, std::size(kChildren));
GeneratedTypeDescription const ClockTimerOnlyTop::kType = topType(kFloorChildren, std::size(kFloorChildren));

ExtsysTestTop::ExtsysTestTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : TestTopBase(instanceName, context, params, kType),
      hostMaster_(std::make_unique<pv::BusMasterImpl>("top:hostMaster", nullptr)),
      enclaveMaster_(std::make_unique<pv::BusMasterImpl>("top:enclaveMaster", nullptr))
{
    children().bindLifecycle();
    zg::ComponentBase* const extsys = child("extsys");
    zg::ComponentBase* const harness = child("harness");
    zg::Port::connectToWithResult(extsys->getPort("extsys_wendra_m"), harness->getPort("extsys_wendra_s"));
    zg::Port::connectToWithResult(harness->getPort("extsys_to_host_wendra_m"), toHost.port());
    zg::Port::connectToWithResult(harness->getPort("extsys_to_se_wendra_m"), toEnclave.port());
    zg::Port::connectToWithResult(&hostMaster_->wendra_m, harness->getPort("host_to_extsys_wendra_s"));
    zg::Port::connectToWithResult(&enclaveMaster_->wendra_m, harness->getPort("se_to_extsys_wendra_s"));
    fromHost = hostMaster_->control.createTransactionGenerator();
    fromEnclave = enclaveMaster_->control.createTransactionGenerator();
    bindGeneratedBehaviours(this);
    lastTop = this;
}

ExtsysTestTop::~ExtsysTestTop()
{
    if (lastTop == this)
        lastTop = nullptr;
}

ExtsysTestTop* ExtsysTestTop::last()
{
    return lastTop;
}

ClockTimerOnlyTop::ClockTimerOnlyTop(std::string const& instanceName, zg::SimulationContext* context,
                                     zg::Params const& params)
    : TestTopBase(instanceName, context, params, kType)
{
    controlPort().reset.bindMember<&ClockTimerOnlyTop::reset>(this);
    children().bindLifecycle();
    zg::Port::connectToWithResult(child("masterClock")->getPort("clk_out"), child("clock")->getPort("clk_in"));
    zg::Port::connectToWithResult(child("clock")->getPort("clk_out"), child("clockTimer")->getPort("clk_in"));
    zg::Port::connectToWithResult(&callback_, child("clockTimer")->getPort("timer_callback"));
    zg::Port::connectToWithResult(&control_, child("clockTimer")->getPort("timer_control"));
    callback_.signal.bindMember<&ClockTimerOnlyTop::expired>(this);
    bindGeneratedBehaviours(this);
}

void ClockTimerOnlyTop::reset(int level)
{
    children().reset(level);
    if (control_.set.reachesImplementation())
        control_.set(kSliceCycles);
}

}  // namespace extsys_test
