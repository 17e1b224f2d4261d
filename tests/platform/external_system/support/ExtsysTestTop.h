#ifndef TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_EXTSYSTESTTOP_H
#define TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_EXTSYSTESTTOP_H

// The top the external system's engine tests and benchmarks run: the
// placeholder's clocks and 1 us quantum timer, the external system "extsys"
// and its harness "harness" joined extsys_wendra_m to extsys_wendra_s,
// recording slaves on the harness's two outgoing bus ports and bus masters
// on its two incoming ones. Built by the engine on the simulation thread.

#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "platform/placeholder/Meridan.h"

#include "tests/platform/external_system/support/RecordingSlave.h"

#include <memory>
#include <string>

namespace extsys_test {

class ExtsysTestTop : public Meridan_NMS::Component__Meridan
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

/// The test top without the external system and its harness: the clocks and
/// the quantum timer alone, the floor of the benchmarks.
class QuantumOnlyTop : public Meridan_NMS::Component__Meridan
{
public:
    static Meridan_NMS::GeneratedTypeDescription const kType;
    QuantumOnlyTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
        : Component__Meridan(instanceName, context, params, kType)
    {
    }
};

class QuantumOnlyTop_ComponentFactoryClass final : public Meridan_NMS::GeneratedComponentFactory<QuantumOnlyTop>
{};

}  // namespace extsys_test

#endif
