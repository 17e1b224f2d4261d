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

ForcedParameter const kClockForced[] = {{"mul", "100000000"}, {nullptr, nullptr}};

// The placeholder's rows for its clocks and quantum timer, by the names it
// wires them by.
CompositionChildRow const kChildren[] = {
    {"masterClock", &makeFactory<zg::SchedulerComponentFactory0<zg::MasterClock>>, nullptr, nullptr, nullptr},
    {"clock", &makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kClockForced},
    {"quantumTimer", &makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer64>>, nullptr, nullptr, nullptr},
    {"extsys", &Halvo_External_System_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"harness", &Halvo_External_System_Harness_0_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
};
constexpr std::size_t kQuantumOnly = 3;

GeneratedParameterRow const kParameters[] = {
    {0x10000000, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Meridan::diagnostics>},
};

constexpr GeneratedTypeDescription topType(std::size_t children)
{
    return {ComponentType::Meridan, "1.0",     "",       "",     nullptr, kParameters,
            std::size(kParameters), kChildren, children, nullptr};
}

ExtsysTestTop* lastTop = nullptr;

}  // namespace

GeneratedTypeDescription const ExtsysTestTop::kType = topType(std::size(kChildren));
GeneratedTypeDescription const QuantumOnlyTop::kType = topType(kQuantumOnly);

ExtsysTestTop::ExtsysTestTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : Component__Meridan(instanceName, context, params, kType),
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

ExtsysTestTop* ExtsysTestTop::last()
{
    return lastTop;
}

}  // namespace extsys_test
