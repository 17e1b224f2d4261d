#ifndef TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_EXTSYSTESTTOP_H
#define TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_EXTSYSTESTTOP_H

// The top the external system's engine tests and benchmarks run: the
// external system "extsys" (whose core moves simulated time on its own clock
// timer) and its harness "harness" joined extsys_wendra_m to extsys_wendra_s,
// recording slaves on the harness's two outgoing bus ports and bus masters
// on its two incoming ones. Beside it the benchmarks' floors: its clocks and
// quantum timer alone, and the whole top with two bare clock timers expiring
// every microsecond. Built by the engine on the simulation thread.

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"

#include "tests/platform/external_system/support/RecordingSlave.h"
#include "tests/support/kernel/TestTops.h"

#include <cstdint>
#include <memory>
#include <string>

namespace extsys_test {

using kernel_test::TestTopBase;

class ExtsysTestTop : public TestTopBase
{
public:
    static Meridan_NMS::GeneratedTypeDescription const kType;

    ExtsysTestTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~ExtsysTestTop() override;

    /// What leaves the harness towards the host and the enclave.
    RecordingSlave toHost;
    RecordingSlave toEnclave;
    /// Accesses of the host and the enclave into the harness.
    pv::TransactionGenerator* fromHost = nullptr;
    pv::TransactionGenerator* fromEnclave = nullptr;

    /// The top made last by the factory in this process; null before.
    static ExtsysTestTop* last();

protected:
    /// The test top with the children of `type`: its own rows, then more.
    ExtsysTestTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
                  Meridan_NMS::GeneratedTypeDescription const& type);

private:
    std::unique_ptr<pv::BusMasterImpl> hostMaster_;
    std::unique_ptr<pv::BusMasterImpl> enclaveMaster_;
};

class ExtsysTestTop_ComponentFactoryClass final : public Meridan_NMS::GeneratedComponentFactory<ExtsysTestTop>
{};

/// A clock timer (the counter module's kind) armed at reset for `kTicks`
/// ticks of "clk_in" and re-armed for as many at every expiry; counts the
/// expiries.
class MicrosecondTicker : public FennickComponent
{
public:
    static Meridan_NMS::GeneratedTypeDescription const kType;
    /// One microsecond of the floor's 100 MHz clock.
    static constexpr unsigned kTicks = 100;

    MicrosecondTicker(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);

    Meridan_NMS::ClockSignal_63 clk_in;
    std::uint64_t expiries = 0;

private:
    void configure(zg::Params const& params);
    void reset(int level);
    unsigned expired();

    Meridan_NMS::CompositionChildren children_;
    Meridan_NMS::TimerCallback_63 callback_;
    Meridan_NMS::TimerControl_63 control_;
};

class MicrosecondTicker_ComponentFactoryClass final : public Meridan_NMS::GeneratedComponentFactory<MicrosecondTicker>
{};

/// The floor of the timer benchmark: the test top, its Tobral timers idle,
/// with two tickers on its processor clock, the work of the two timers'
/// counters without their registers, counter state and interrupt lines.
class TimerFloorTop : public ExtsysTestTop
{
public:
    static Meridan_NMS::GeneratedTypeDescription const kType;
    TimerFloorTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
};

class TimerFloorTop_ComponentFactoryClass final : public Meridan_NMS::GeneratedComponentFactory<TimerFloorTop>
{};
}  // namespace extsys_test

#endif
