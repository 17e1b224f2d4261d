#ifndef FRAMEWORK_ENGINE_VOKAHOSTOBJECTS_H
#define FRAMEWORK_ENGINE_VOKAHOSTOBJECTS_H

// What a host that came through CreateVOKABroker is handed: the broker, its
// one simulation factory and the simulation object. They trace each call and
// forward it to the simulation engine; each publishes itself in the engine's
// VOKA-side registry ("vokaSimulation") and answers interface queries from it,
// so any one of them leads to the others. Host thread.

#include "Framework/zg/interfaces/VOKASimulation.h"
#include "Framework/zg/support/LockOrder.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qor {

class SimulationEngine;

/// A callback of the start handshake, without arguments or result.
using HandshakeCallback = void (*)();

class VOKASimulation;

class VOKASimulationFactory : public vexal::VOKASimulationFactory
{
public:
    /// Registers itself as "vexal.VOKASimulationFactory2" and takes the
    /// simulation's parameters from the engine, numbered 0, 1, 2...
    VOKASimulationFactory(std::string const& name, SimulationEngine* engine, HandshakeCallback start);
    ~VOKASimulationFactory() override;
    VOKASimulationFactory(VOKASimulationFactory const&) = delete;
    VOKASimulationFactory& operator=(VOKASimulationFactory const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    /// Nothing: the factory lives as long as the broker.
    void Release() override;
    char const* GetName() override;
    char const* GetDescription() override;
    vexal::VOKAReturn_t GetParameterInfos(uint32_t startIndex, uint32_t desiredNumberOfParameterInfos,
                                          vexal::VOKAParameterInfo_t* parameterInfos,
                                          uint32_t* actualNumberOfParameterInfos) override;
    /// Applies the values (up to the record with id 0xFFFFFFFF) and starts
    /// the simulation; null when it did not start.
    vexal::VOKASimulation* Instantiate(vexal::VOKAParameterValue_t* values, vexal::VOKAErrorCallback* errorCallback,
                                       vexal::VOKASimulationCallback* simulationCallback,
                                       uint8_t const* enable) override;
    /// The simulation object, made (and the simulation started) on the first
    /// call; null when the start failed. A call from another thread while the
    /// first is starting the simulation (a debugger's select reaching a
    /// server that the start has opened) waits for it and gets the same
    /// object, or starts it itself when that start failed. No lock is held
    /// while the simulation starts. A zg::ThreadWait: the caller holds no
    /// ordered lock.
    VOKASimulation* setSimulation(SimulationEngine* engine);

private:
    SimulationEngine* engine_;
    HandshakeCallback start_;
    std::string name_;
    std::vector<vexal::VOKAParameterInfo_t> parameterInfos_;
    /// simulation_ and starting_, a leaf.
    zg::OrderedMutex simulationMutex_{"VOKASimulationFactory simulation", zg::LockRank::Leaf};
    /// Signalled, with simulationMutex_, when a start has ended.
    zg::OrderedCondition startEnded_;
    std::unique_ptr<VOKASimulation> simulation_;
    /// A thread is making simulation_, without the lock.
    bool starting_ = false;
};

class VOKASimulation : public vexal::VOKASimulation
{
public:
    /// Registers itself as "vexal.VOKASimulation2" and calls start, which
    /// returns once the simulation runs; when start throws, the registry entry
    /// is withdrawn and the exception passes on.
    VOKASimulation(SimulationEngine* engine, HandshakeCallback start);

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    /// The engine's release; the object stays until the broker goes. Never
    /// returns once another thread runs the process's exit, which the engine
    /// goes with.
    void Release(bool shutdown) override;
    void AddCallbackObject(vexal::VOKASimulationCallback* callbackObject) override;
    void RemoveCallbackObject(vexal::VOKASimulationCallback* callbackObject) override;
    vexal::VOKAReturn_t GetTargetInfos(uint32_t startIndex, uint32_t desiredNumberOfTargetInfos,
                                       vexal::VOKATargetInfo_t* targetInfos,
                                       uint32_t* actualNumberOfTargetInfos) override;
    vexal::VOKA* GetTarget(uint32_t targetID) override;

private:
    SimulationEngine* engine_;
};

class VOKABroker : public vexal::VOKABroker
{
public:
    /// Registers itself as "vexal.VOKABroker2".
    VOKABroker(std::string const& name, SimulationEngine* engine, HandshakeCallback start, HandshakeCallback shutdown);
    /// Registers the calling thread as synchronous with the simulation
    /// thread.
    ~VOKABroker() override;
    VOKABroker(VOKABroker const&) = delete;
    VOKABroker& operator=(VOKABroker const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    /// Empties the engine's callbacks, shuts the simulation down, joins the
    /// SystemC thread, withdraws the three host objects from the registry and
    /// deletes the broker. Never returns once another thread runs the
    /// process's exit (before or after the join): the host does not go on
    /// beside the exit's static destructors.
    void Release() override;
    vexal::VOKAReturn_t GetSimulationFactories(uint32_t startIndex, uint32_t desiredNumberOfFactories,
                                               vexal::VOKASimulationFactory** factories,
                                               uint32_t* actualNumberOfFactories) override;
    vexal::VOKAReturn_t GetSimulationInfos(uint32_t startIndex, uint32_t desiredNumberOfSimulations,
                                           vexal::VOKASimulationInfo_t* simulationInfos,
                                           uint32_t* actualNumberOfSimulations) override;
    vexal::VOKASimulation* SelectSimulation(uint32_t simulationId, vexal::VOKAErrorCallback* errorCallback,
                                            vexal::VOKASimulationCallback* simulationCallback,
                                            uint8_t const* enable) override;

private:
    SimulationEngine* engine_;
    HandshakeCallback shutdown_;
    VOKASimulationFactory factory_;
};

/// A new broker for the simulation name; exceptions of its making pass on.
vexal::VOKABroker* CreateVOKABroker(std::string const& name, HandshakeCallback start, HandshakeCallback shutdown);

}  // namespace qor

#endif
