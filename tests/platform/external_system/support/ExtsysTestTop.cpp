#include "tests/platform/external_system/support/ExtsysTestTop.h"

#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "platform/external_system/Halvo_External_System.h"
#include "platform/external_system/Halvo_External_System_Harness_0.h"

#include "tests/support/kernel/QuantumTopRows.h"

#include <iterator>
#include <vector>

namespace extsys_test {

namespace {

using namespace Meridan_NMS;

// The placeholder's clocks and quantum timer, then the external system and
// its harness.
CompositionChildRow const kChildren[] = {
    kernel_test::kMasterClockRow,
    kernel_test::kProcessorClockRow,
    kernel_test::kQuantumTimerRow,
    {"extsys", &Halvo_External_System_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"harness", &Halvo_External_System_Harness_0_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
};
CompositionChildRow const kTickerChildren[] = {
    {"timer", &makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer>>, nullptr, nullptr, nullptr},
};

// The test top's rows and the two tickers.
std::vector<CompositionChildRow> const& timerFloorChildren()
{
    static std::vector<CompositionChildRow> const rows = [] {
        std::vector<CompositionChildRow> made(std::begin(kChildren), std::end(kChildren));
        for (char const* name : {"ticker0", "ticker1"})
            made.push_back({name, &makeFactory<MicrosecondTicker_ComponentFactoryClass>, nullptr, nullptr, nullptr});
        return made;
    }();
    return rows;
}

ExtsysTestTop* lastTop = nullptr;

}  // namespace

GeneratedTypeDescription const ExtsysTestTop::kType = kernel_test::quantumTopType(kChildren, std::size(kChildren));
GeneratedTypeDescription const QuantumOnlyTop::kType =
    kernel_test::quantumTopType(kChildren, kernel_test::kQuantumTopRows);

ExtsysTestTop::ExtsysTestTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : ExtsysTestTop(instanceName, context, params, kType)
{
}

ExtsysTestTop::ExtsysTestTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
                             GeneratedTypeDescription const& type)
    : Component__Meridan(instanceName, context, params, type),
      hostMaster_(std::make_unique<pv::BusMasterImpl>("top:hostMaster", nullptr)),
      enclaveMaster_(std::make_unique<pv::BusMasterImpl>("top:enclaveMaster", nullptr))
{
    zg::ComponentBase* const extsys = child("extsys");
    zg::ComponentBase* const harness = child("harness");
    zg::Port::connectToWithResult(extsys->getPort("extsys_wendra_m"), harness->getPort("extsys_wendra_s"));
    zg::Port::connectToWithResult(harness->getPort("extsys_to_host_wendra_m"), toHost.port());
    zg::Port::connectToWithResult(harness->getPort("extsys_to_se_wendra_m"), toEnclave.port());
    zg::Port::connectToWithResult(&hostMaster_->wendra_m, harness->getPort("host_to_extsys_wendra_s"));
    zg::Port::connectToWithResult(&enclaveMaster_->wendra_m, harness->getPort("se_to_extsys_wendra_s"));
    fromHost = hostMaster_->control.createTransactionGenerator();
    fromEnclave = enclaveMaster_->control.createTransactionGenerator();
    lastTop = this;
}

ExtsysTestTop::~ExtsysTestTop()
{
    if (lastTop == this)
        lastTop = nullptr;
}

GeneratedTypeDescription const MicrosecondTicker::kType = {
    ComponentType::ClockTimerThread, "1.0",  "", "", nullptr, nullptr, 0, kTickerChildren,
    std::size(kTickerChildren),      nullptr};

MicrosecondTicker::MicrosecondTicker(std::string const& instanceName, zg::SimulationContext* context,
                                     zg::Params const& params)
    : FennickComponent(instanceName.c_str(), context, params, kType.properties), children_(*this, kTickerChildren)
{
    controlPort().configure.bindMember<&MicrosecondTicker::configure>(this);
    controlPort().reset.bindMember<&MicrosecondTicker::reset>(this);
    children_.bindLifecycle();
    callback_.signal.bindMember<&MicrosecondTicker::expired>(this);
    publishPorts(*this, {{"clk_in", &clk_in}});
    zg::ComponentBase* const timer = children_.child(0);
    zg::Port::connectToWithResult(&clk_in, timer->getPort("clk_in"));
    zg::Port::connectToWithResult(timer->getPort("timer_callback"), &callback_);
    zg::Port::connectToWithResult(&control_, timer->getPort("timer_control"));
    bindGeneratedBehaviours(this);
}

void MicrosecondTicker::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void MicrosecondTicker::reset(int level)
{
    children_.reset(level);
    control_.set(kTicks);
}

unsigned MicrosecondTicker::expired()
{
    ++expiries;
    return kTicks;
}

GeneratedTypeDescription const TimerFloorTop::kType =
    kernel_test::quantumTopType(timerFloorChildren().data(), timerFloorChildren().size());

TimerFloorTop::TimerFloorTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : ExtsysTestTop(instanceName, context, params, kType)
{
    for (char const* ticker : {"ticker0", "ticker1"})
        zg::Port::connectToWithResult(child("clock")->getPort("clk_out"), child(ticker)->getPort("clk_in"));
}

ExtsysTestTop* ExtsysTestTop::last()
{
    return lastTop;
}

}  // namespace extsys_test
