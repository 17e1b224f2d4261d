#include "tests/platform/external_system/support/ExtsysTestTop.h"

#include "platform/external_system/Halvo_External_System.h"
#include "platform/external_system/Halvo_External_System_Harness_0.h"

#include "tests/support/kernel/QuantumTopRows.h"

#include <iterator>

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

ExtsysTestTop* lastTop = nullptr;

}  // namespace

GeneratedTypeDescription const ExtsysTestTop::kType = kernel_test::quantumTopType(kChildren, std::size(kChildren));
GeneratedTypeDescription const QuantumOnlyTop::kType =
    kernel_test::quantumTopType(kChildren, kernel_test::kQuantumTopRows);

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
