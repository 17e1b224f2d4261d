// The host composition elaborated on the real scheduler mapping, as the
// platform top does: it builds without port or region-file reports, and its
// children take the values it forces.

#include "tests/platform/host/HostRig.h"
#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"
#include "tests/support/PortInspection.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace test_halvo_host_kernel {

using host_blocks_kernel_test::Instance;
using host_test::Component__Halvo_Host;
using host_test::HostRig;

TEST(HalvoHostKernel, ElaboratesWithTheForcedValuesAndNoReports)
{
    kernel_test::KernelHarness harness;
    std::unique_ptr<Instance<Meridan_NMS::Halvo_Host_ComponentFactoryClass>> instance;
    zg_test::Output const output = zg_test::captured([&] {
        instance = std::make_unique<Instance<Meridan_NMS::Halvo_Host_ComponentFactoryClass>>(
            harness, "top:host",
            host_test::withQuietTerminals(
                zg::Params{{"gic.NUM_SPIS", "480"}, {"cluster0.CLUSTER_ID", "5"}, {"cluster0.GICDISABLE", "true"}}));
        instance->elaborate();
    });
    std::string const all = output.out + output.err;
    for (char const* report : {"findPort() failed", "*** ERROR: incompatible", "*** Call to undefined behaviour",
                               "unable to read file", "Ill-formatted input file", "Default region configurations"})
        EXPECT_EQ(all.find(report), std::string::npos) << report << "\n" << all;

    auto& host = static_cast<Component__Halvo_Host&>(instance->component());
    EXPECT_EQ(HostRig::parameter(host_test::childView(host, Component__Halvo_Host::kGic), "NUM_SPIS"), "224");
    EXPECT_EQ(HostRig::parameter(host_test::childView(host, Component__Halvo_Host::kCluster0), "CLUSTER_ID"), "0");
    EXPECT_EQ(HostRig::parameter(host_test::childView(host, Component__Halvo_Host::kCluster0), "GICDISABLE"), "0");
    EXPECT_EQ(host.child(0)->getName(), "cluster0");
    EXPECT_EQ(host.child(Component__Halvo_Host::kChildCount - 1)->getName(), "clock1Hz");
}

}  // namespace test_halvo_host_kernel
