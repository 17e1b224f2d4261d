/*
 * Builds a small composition around the enclave: a master clock, two dividers fed from it, and the
 * enclave itself. The tables give the children and their forced parameters, and the constructor
 * then finds those children by name and joins their ports. Recording slaves take the enclave's
 * outgoing bus ports, two bus masters drive its incoming ones, and a recorder follows its outgoing
 * lines.
 */
#include "tests/platform/secure_enclave/support/SeTestTop.h"

#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "platform/secure_enclave/Halvo_SE.h"

#include <iterator>

namespace se_test {

namespace {

using namespace Meridan_NMS;

// The null pair ends the list, so a further forced value goes before it.
ForcedParameter const kRefClockForced[] = {{"mul", "50000000"}, {nullptr, nullptr}};
ForcedParameter const kClock32kForced[] = {{"mul", "32768"}, {nullptr, nullptr}};

// The master clock, the board's two enclave clocks and the enclave.
CompositionChildRow const kChildren[] = {
    kernel_test::kMasterClockRow,
    {"refclk", &makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kRefClockForced},
    {"clk32k", &makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kClock32kForced},
    {"se", &Halvo_SE_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
};

// The enclave's outgoing lines.
char const* const kOutgoingLines[] = {
    "soc_reset_out",
    "host_cpuwait",
    "host_reset_req",
    "se_mhu_reset",
    "sec2ap_mhu0_intr_rec_m",
    "sec2ap_mhu1_intr_rec_m",
    "se_to_extsys0_mhu0_intr_rec_m",
    "se_to_extsys0_mhu1_intr_rec_m",
};

}  // namespace

// The row count comes from the array itself, so an added child needs no second edit here.
GeneratedTypeDescription const SeTestTop::kType = kernel_test::testTopType(kChildren, std::size(kChildren));

SeTestTop::SeTestTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : TestTopBase(instanceName, context, params, kType),
      hostMaster_(std::make_unique<pv::BusMasterImpl>("top:hostMaster", nullptr)),
      extsysMaster_(std::make_unique<pv::BusMasterImpl>("top:extsysMaster", nullptr))
{
    // The names looked up here and below must match the rows of kChildren.
    zg::ComponentBase* const masterClock = child("masterClock");
    zg::ComponentBase* const se = child("se");
    zg::Port::connectToWithResult(masterClock->getPort("clk_out"), se->getPort("master_clock"));
    // Both dividers run from the same master clock output that also drives the enclave directly,
    // so one output has three listeners.
    for (char const* clock : {"refclk", "clk32k"})
        zg::Port::connectToWithResult(masterClock->getPort("clk_out"), child(clock)->getPort("clk_in"));
    zg::Port::connectToWithResult(child("refclk")->getPort("clk_out"), se->getPort("refclk_in"));
    zg::Port::connectToWithResult(child("clk32k")->getPort("clk_out"), se->getPort("clk32k_in"));
    zg::Port::connectToWithResult(se->getPort("se_to_host_access_wendra_m"), toHostAccess.port());
    zg::Port::connectToWithResult(se->getPort("se_to_host_wendra_m"), toHost.port());
    zg::Port::connectToWithResult(se->getPort("se_to_extsys_wendra_m"), toExtsys.port());
    zg::Port::connectToWithResult(&hostMaster_->wendra_m, se->getPort("host_to_se_wendra_s"));
    zg::Port::connectToWithResult(&extsysMaster_->wendra_m, se->getPort("extsys_to_se_wendra_s"));
    // Each generator comes from a master this object owns, so tests issue host and external system
    // accesses through them only while the top lives.
    fromHost = hostMaster_->control.createTransactionGenerator();
    fromExtsys = extsysMaster_->control.createTransactionGenerator();
    for (char const* line : kOutgoingLines)
        outside.signal(se->getPort(line), line);
    // Comes last, when the children are made and their ports joined.
    children().bindLifecycle();
    bindGeneratedBehaviours(this);
}

SeTestTop::~SeTestTop() = default;

}  // namespace se_test
