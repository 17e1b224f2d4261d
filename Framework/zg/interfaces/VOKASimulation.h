#ifndef FRAMEWORK_ZG_INTERFACES_VOKASIMULATION_H
#define FRAMEWORK_ZG_INTERFACES_VOKASIMULATION_H

// The interfaces a host program uses to create and drive a simulation: the
// broker, its simulation factory, the simulation with its targets, and the
// host's callbacks. Slot order is the declaration order.

#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/support/Export.h"

#include <cstdint>

namespace vexal {

/// Host callback for messages and the end of a simulation.
class KELVANE_EXPORT VOKASimulationCallback : public Plexon
{
public:
    static char const* IFNAME();
    static uint32_t IFREVISION();

    VOKASimulationCallback() = default;
    VOKASimulationCallback(VOKASimulationCallback const&) = default;
    VOKASimulationCallback(VOKASimulationCallback&&) = default;
    VOKASimulationCallback& operator=(VOKASimulationCallback const&) { return *this; }
    VOKASimulationCallback& operator=(VOKASimulationCallback&&) noexcept { return *this; }
    ~VOKASimulationCallback() override;

    virtual void simMessage(char const* text) = 0;
    virtual void simShutdown() = 0;
    virtual void simKilled() = 0;
};

/// Host callback for errors of the simulation.
class KELVANE_EXPORT VOKAErrorCallback : public Plexon
{
public:
    static char const* IFNAME();
    static uint32_t IFREVISION();

    VOKAErrorCallback() = default;
    VOKAErrorCallback(VOKAErrorCallback const&) = default;
    VOKAErrorCallback(VOKAErrorCallback&&) = default;
    VOKAErrorCallback& operator=(VOKAErrorCallback const&) { return *this; }
    VOKAErrorCallback& operator=(VOKAErrorCallback&&) noexcept { return *this; }
    ~VOKAErrorCallback() override;

    /// `severity` is one of VOKAFACT_SEVERITY_*.
    virtual void Error(uint32_t severity, uint32_t errorCode, uint32_t erroneousParameterId, char const* message) = 0;
};

/// A running (or instantiated) simulation and its debug targets.
class KELVANE_EXPORT VOKASimulation : public Plexon
{
public:
    static char const* IFNAME();
    static uint32_t IFREVISION();

    VOKASimulation() = default;
    VOKASimulation(VOKASimulation const&) = default;
    VOKASimulation(VOKASimulation&&) = default;
    VOKASimulation& operator=(VOKASimulation const&) { return *this; }
    VOKASimulation& operator=(VOKASimulation&&) noexcept { return *this; }
    ~VOKASimulation() override;

    virtual void Release(bool shutdown) = 0;
    virtual void AddCallbackObject(VOKASimulationCallback* callbackObject) = 0;
    virtual void RemoveCallbackObject(VOKASimulationCallback* callbackObject) = 0;
    virtual VOKAReturn_t GetTargetInfos(uint32_t startIndex, uint32_t desiredNumberOfTargetInfos,
                                        VOKATargetInfo_t* targetInfos, uint32_t* actualNumberOfTargetInfos) = 0;
    virtual VOKA* GetTarget(uint32_t targetID) = 0;
};

/// Creates a simulation from parameter values.
class KELVANE_EXPORT VOKASimulationFactory : public Plexon
{
public:
    static char const* IFNAME();
    static uint32_t IFREVISION();

    VOKASimulationFactory() = default;
    VOKASimulationFactory(VOKASimulationFactory const&) = default;
    VOKASimulationFactory(VOKASimulationFactory&&) = default;
    VOKASimulationFactory& operator=(VOKASimulationFactory const&) { return *this; }
    VOKASimulationFactory& operator=(VOKASimulationFactory&&) noexcept { return *this; }
    ~VOKASimulationFactory() override;

    virtual void Release() = 0;
    virtual char const* GetName() = 0;
    virtual char const* GetDescription() = 0;
    virtual VOKAReturn_t GetParameterInfos(uint32_t startIndex, uint32_t desiredNumberOfParameterInfos,
                                           VOKAParameterInfo_t* parameterInfos,
                                           uint32_t* actualNumberOfParameterInfos) = 0;
    /// `values` ends with a record whose parameterID is 0xFFFFFFFF; `enable`
    /// may be null.
    virtual VOKASimulation* Instantiate(VOKAParameterValue_t* values, VOKAErrorCallback* errorCallback,
                                        VOKASimulationCallback* simulationCallback, uint8_t const* enable) = 0;
};

/// The entry object a host obtains from the library.
class KELVANE_EXPORT VOKABroker : public Plexon
{
public:
    static char const* IFNAME();
    static uint32_t IFREVISION();

    VOKABroker() = default;
    VOKABroker(VOKABroker const&) = default;
    VOKABroker(VOKABroker&&) = default;
    VOKABroker& operator=(VOKABroker const&) { return *this; }
    VOKABroker& operator=(VOKABroker&&) noexcept { return *this; }
    ~VOKABroker() override;

    virtual void Release() = 0;
    virtual VOKAReturn_t GetSimulationFactories(uint32_t startIndex, uint32_t desiredNumberOfFactories,
                                                VOKASimulationFactory** factories,
                                                uint32_t* actualNumberOfFactories) = 0;
    virtual VOKAReturn_t GetSimulationInfos(uint32_t startIndex, uint32_t desiredNumberOfSimulations,
                                            VOKASimulationInfo_t* simulationInfos,
                                            uint32_t* actualNumberOfSimulations) = 0;
    /// `enable` (three flags) may be null.
    virtual VOKASimulation* SelectSimulation(uint32_t simulationId, VOKAErrorCallback* errorCallback,
                                             VOKASimulationCallback* simulationCallback, uint8_t const* enable) = 0;
};

}  // namespace vexal

#endif
