#ifndef TESTS_PLATFORM_SECURE_ENCLAVE_SUPPORT_SETESTTOP_H
#define TESTS_PLATFORM_SECURE_ENCLAVE_SUPPORT_SETESTTOP_H

// The top the secure enclave's engine tests and benchmarks run: the
// placeholder's clocks and 1 us quantum timer, and the enclave "se" fed as
// the board feeds it (the master clock, "refclk_in" at 50 MHz, "clk32k_in"
// at 32,768 Hz, "sysclk_in" left unconnected); recording slaves on its three
// outgoing bus ports, test masters on its two incoming ones and recording
// peers on its outgoing lines. Built by the engine on the simulation thread.
// The enclave's OTP image file is an instantiation parameter
// ("se.nvm.raw_image").

#include "Framework/pv/masters/TransactionGeneratorFactory.h"

#include "tests/platform/external_system/support/RecordingSlave.h"
#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/kernel/TestTops.h"

#include <memory>
#include <string>

namespace se_test {

class SeTestTop : public kernel_test::TestTopBase
{
public:
    static Meridan_NMS::GeneratedTypeDescription const kType;

    SeTestTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~SeTestTop() override;

    /// What leaves the enclave on its three outgoing bus ports.
    extsys_test::RecordingSlave toHostAccess;
    extsys_test::RecordingSlave toHost;
    extsys_test::RecordingSlave toExtsys;
    /// The enclave's outgoing lines, as the board joins them.
    host_blocks_test::OutputRecorder outside;
    /// Accesses of the host and the external system into the enclave.
    pv::TransactionGenerator* fromHost = nullptr;
    pv::TransactionGenerator* fromExtsys = nullptr;

private:
    std::unique_ptr<pv::BusMasterImpl> hostMaster_;
    std::unique_ptr<pv::BusMasterImpl> extsysMaster_;
};

class SeTestTop_ComponentFactoryClass final : public Meridan_NMS::GeneratedComponentFactory<SeTestTop>
{};

}  // namespace se_test

#endif
