#ifndef TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_EXTSYSTESTTOP_H
#define TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_EXTSYSTESTTOP_H

// The top the external system's engine tests and benchmarks run: the
// external system "extsys" (whose core moves simulated time on its own clock
// timer) and its harness "harness" joined extsys_wendra_m to extsys_wendra_s,
// recording slaves on the harness's two outgoing bus ports and bus masters
// on its two incoming ones. Built by the engine on the simulation thread.

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"

#include "tests/platform/external_system/support/RecordingSlave.h"

#include <cstdint>
#include <memory>
#include <string>

namespace extsys_test {

/// A test top over the children of its type; its own parameter is the
/// diagnostic level. Lifecycle calls go to the children in row order.
class TestTopBase : public FennickComponent
{
public:
    /// 0 to 4.
    std::uint32_t diagnostics = 0;

protected:
    TestTopBase(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
                Meridan_NMS::GeneratedTypeDescription const& type);
    ~TestTopBase() override;

    /// The child of that row name; null when the top has none.
    zg::ComponentBase* child(char const* name) const { return children_.child(name); }
    Meridan_NMS::CompositionChildren& children() { return children_; }

private:
    void configure(zg::Params const& params);

    Meridan_NMS::CompositionChildren children_;
    Meridan_NMS::GeneratedTypeDescription const& type_;
};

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

private:
    std::unique_ptr<pv::BusMasterImpl> hostMaster_;
    std::unique_ptr<pv::BusMasterImpl> enclaveMaster_;
};

class ExtsysTestTop_ComponentFactoryClass final : public Meridan_NMS::GeneratedComponentFactory<ExtsysTestTop>
{};

/// The floor of the benchmarks: a clock at the external system's core rate
/// (its 50 MHz reference) and one clock timer re-armed every 100 cycles of
/// it from each reset on, as the core's own timer is.
class ClockTimerOnlyTop : public TestTopBase
{
public:
    static Meridan_NMS::GeneratedTypeDescription const kType;
    /// Cycles between two expiries, as the stand-in core's.
    static constexpr unsigned long long kSliceCycles = 100;

    ClockTimerOnlyTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);

private:
    void reset(int level);
    unsigned long long expired() { return kSliceCycles; }

    Meridan_NMS::TimerCallback64_63 callback_;
    Meridan_NMS::TimerControl64_63 control_;
};

class ClockTimerOnlyTop_ComponentFactoryClass final : public Meridan_NMS::GeneratedComponentFactory<ClockTimerOnlyTop>
{};

}  // namespace extsys_test

#endif
