/*
 * Builds the simulated test tops around the external system. The base top wires the external
 * system to its harness, and the harness to two bus masters that send requests in and two
 * receivers that take requests out. A derived top adds a 100 MHz clock and two tickers whose
 * timers keep expiring, as a load beside the same system. The most recently constructed top is
 * kept in a file-level pointer, through which it can be reached without a reference to it.
 */
#include "tests/platform/external_system/support/ExtsysTestTop.h"

#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "platform/external_system/Halvo_External_System.h"
#include "platform/external_system/Halvo_External_System_Harness_0.h"

#include <iterator>
#include <vector>

namespace extsys_test {

namespace {

using namespace Meridan_NMS;

// The constructor looks these children up by name, so a name changed here must change there too.
CompositionChildRow const kChildren[] = {
    {"extsys", &Halvo_External_System_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"harness", &Halvo_External_System_Harness_0_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
};

// The ticker fetches its timer as child 0, so the timer must stay the first row.
CompositionChildRow const kTickerChildren[] = {
    {"timer", &makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer>>, nullptr, nullptr, nullptr},
};

// The floor of the timer benchmark: the test top's rows, a 100 MHz clock
// and two tickers on it.
ForcedParameter const kTickerClockForced[] = {{"mul", "100000000"}, {nullptr, nullptr}};

// Built once, on the first call, and kept for the life of the program, because the type
// description takes a pointer into the vector. It holds six rows: the two of the base top, the
// master clock, the divider and two tickers.
std::vector<CompositionChildRow> const& timerFloorChildren()
{
    static std::vector<CompositionChildRow> const rows = [] {
        std::vector<CompositionChildRow> made(std::begin(kChildren), std::end(kChildren));
        made.push_back(kernel_test::kMasterClockRow);
        made.push_back({"clock", &makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kTickerClockForced});
        for (char const* name : {"ticker0", "ticker1"})
            made.push_back({name, &makeFactory<MicrosecondTicker_ComponentFactoryClass>, nullptr, nullptr, nullptr});
        return made;
    }();
    return rows;
}

// Does not own the top.
ExtsysTestTop* lastTop = nullptr;

}  // namespace

GeneratedTypeDescription const ExtsysTestTop::kType = kernel_test::testTopType(kChildren, std::size(kChildren));

ExtsysTestTop::ExtsysTestTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : ExtsysTestTop(instanceName, context, params, kType)
{
}

// For derived tops, which pass a type with more child rows. It needs "extsys" and "harness" among
// them.
ExtsysTestTop::ExtsysTestTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
                             GeneratedTypeDescription const& type)
    : TestTopBase(instanceName, context, params, type),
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
    // For a derived top this already happens before its own constructor body has run.
    lastTop = this;
}

ExtsysTestTop::~ExtsysTestTop()
{
    // A newer top may have taken the pointer over; destroying the older one must not clear it.
    if (lastTop == this)
        lastTop = nullptr;
}

// Null before the first top is built and after the latest one is destroyed.
ExtsysTestTop* ExtsysTestTop::last()
{
    return lastTop;
}

GeneratedTypeDescription const MicrosecondTicker::kType = {
    ComponentType::ClockTimerThread, "1.0",  "", "", nullptr, nullptr, 0, kTickerChildren,
    std::size(kTickerChildren),      nullptr};

MicrosecondTicker::MicrosecondTicker(std::string const& instanceName, zg::SimulationContext* context,
                                     zg::Params const& params)
    : FennickComponent(instanceName.c_str(), context, params, kType.properties), children_(*this, kTickerChildren)
{
    // With its own configure and reset bound here, the ticker passes both on to its timer itself.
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

// Arms the timer only after the children have been reset, so each reset starts a full new period.
void MicrosecondTicker::reset(int level)
{
    children_.reset(level);
    control_.set(kTicks);
}

// The returned count arms the timer again, so it keeps running without another control_.set(). At
// 100 MHz, a microsecond is 100 cycles.
unsigned MicrosecondTicker::expired()
{
    ++expiries;
    return kTicks;
}

GeneratedTypeDescription const TimerFloorTop::kType =
    kernel_test::testTopType(timerFloorChildren().data(), timerFloorChildren().size());

// The base constructor has already wired the external system; what remains is the clock path from
// master clock through divider to both tickers.
TimerFloorTop::TimerFloorTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : ExtsysTestTop(instanceName, context, params, kType)
{
    zg::Port::connectToWithResult(child("masterClock")->getPort("clk_out"), child("clock")->getPort("clk_in"));
    for (char const* ticker : {"ticker0", "ticker1"})
        zg::Port::connectToWithResult(child("clock")->getPort("clk_out"), child(ticker)->getPort("clk_in"));
}

}  // namespace extsys_test
