#include "Framework/engine/VOKAHostObjects.h"

#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/QorApi.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/parameters/ParameterValue.h"
#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/OSSync.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace qor {

namespace text = engine_msg;

namespace voka_host_objects_detail {

/// The engine's VOKA-side registry, where the host objects publish themselves.
vexal::PlexonRegistryIF* vokaRegistry(SimulationEngine* engine)
{
    vexal::Plexon* component = engine->context().componentRegistry().findComponent(text::kComponentVokaSimulation);
    if (component == nullptr)
        return nullptr;
    return static_cast<vexal::PlexonRegistryIF*>(
        component->ObtainInterface(vexal::PlexonRegistryIF::IFNAME(), 0, nullptr));
}

void publish(SimulationEngine* engine, char const* name, vexal::Plexon* object)
{
    if (vexal::PlexonRegistryIF* registry = vokaRegistry(engine))
        registry->RegisterInterface(name, 0, object);
}

void withdraw(SimulationEngine* engine, char const* name)
{
    if (vexal::PlexonRegistryIF* registry = vokaRegistry(engine))
        registry->UnregisterInterface(name);
}

}  // namespace voka_host_objects_detail

namespace vhod = voka_host_objects_detail;

// ---- Factory ----

VOKASimulationFactory::VOKASimulationFactory(std::string const& name, SimulationEngine* engine, HandshakeCallback start)
    : engine_(engine), start_(start), name_(name)
{
    kCallTrace.report(text::kClassFactory, text::kSourceFactory, __LINE__, text::kTraceFactoryConstruct, name.c_str(),
                      static_cast<void*>(engine), reinterpret_cast<void*>(start));
    vhod::publish(engine, vexal::VOKASimulationFactory::IFNAME(), this);
    parameterInfos_ = engine->getParameterInfos();
    for (std::size_t i = 0; i < parameterInfos_.size(); ++i)
        parameterInfos_[i].id = static_cast<std::uint32_t>(i);
}

VOKASimulationFactory::~VOKASimulationFactory() = default;

vexal::Plexon* VOKASimulationFactory::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    kCallTrace.report(text::kClassFactory, text::kSourceFactory, __LINE__, text::kTraceObtainInterface);
    return engine_->ObtainInterface(name, minRevision, actualRevision);
}

void VOKASimulationFactory::Release()
{
    kCallTrace.report(text::kClassFactory, text::kSourceFactory, __LINE__, text::kTraceRelease);
}

char const* VOKASimulationFactory::GetName()
{
    return name_.c_str();
}

char const* VOKASimulationFactory::GetDescription()
{
    return name_.c_str();
}

vexal::VOKAReturn_t VOKASimulationFactory::GetParameterInfos(uint32_t startIndex,
                                                             uint32_t desiredNumberOfParameterInfos,
                                                             vexal::VOKAParameterInfo_t* parameterInfos,
                                                             uint32_t* actualNumberOfParameterInfos)
{
    kCallTrace.report(text::kClassFactory, text::kSourceFactory, __LINE__, text::kTraceFactoryGetParameterInfos,
                      desiredNumberOfParameterInfos);
    if (actualNumberOfParameterInfos == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    *actualNumberOfParameterInfos = 0;
    if (parameterInfos == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    if (startIndex < parameterInfos_.size()) {
        std::size_t const count =
            std::min<std::size_t>(desiredNumberOfParameterInfos, parameterInfos_.size() - startIndex);
        std::copy_n(parameterInfos_.begin() + startIndex, count, parameterInfos);
        *actualNumberOfParameterInfos = static_cast<uint32_t>(count);
    }
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKASimulation* VOKASimulationFactory::Instantiate(vexal::VOKAParameterValue_t* values,
                                                          vexal::VOKAErrorCallback* errorCallback,
                                                          vexal::VOKASimulationCallback* simulationCallback,
                                                          uint8_t const* enable)
{
    kCallTrace.report(text::kClassFactory, text::kSourceFactory, __LINE__, text::kTraceFactoryInstantiate);
    for (vexal::VOKAParameterValue_t const* value = values; value != nullptr && value->parameterID != 0xFFFFFFFFu;
         ++value) {
        std::string valueText;
        zg::formatParameterValue(*value, valueText);
        auto const info =
            std::find_if(parameterInfos_.begin(), parameterInfos_.end(),
                         [value](vexal::VOKAParameterInfo_t const& record) { return record.id == value->parameterID; });
        if (info == parameterInfos_.end())
            continue;
        if (qor_set_parameter(info->name, valueText))
            continue;
        get_report_handler()->warning(text::kParameterError, text::kSourceFactory, __LINE__, text::kParameterNotSet,
                                      info->name);
        if (errorCallback != nullptr)
            errorCallback->Error(vexal::VOKAFACT_SEVERITY_WARNING, SimulationEngine::kErrorCodeParameter,
                                 value->parameterID, text::kParameterError);
    }
    engine_->addSimulationCallback(simulationCallback, enable);
    engine_->AddErrorCallbackObject(errorCallback);
    return setSimulation(engine_);
}

VOKASimulation* VOKASimulationFactory::setSimulation(SimulationEngine* engine)
{
    kCallTrace.report(text::kClassFactory, text::kSourceFactory, __LINE__, text::kTraceFactorySetSimulation,
                      static_cast<void*>(engine));
    // The start waits for the SystemC thread, and the callers behind it for the start.
    zg::ThreadWait waiting(text::kWaitForSimulationStart);
    {
        std::unique_lock<zg::OrderedMutex> lock(simulationMutex_);
        startEnded_.wait(lock, [this] { return !starting_; });
        if (simulation_)
            return simulation_.get();
        starting_ = true;
    }
    // Whatever the start's outcome, the next caller finds it ended.
    auto const ended = [this](std::unique_ptr<VOKASimulation> made) {
        VOKASimulation* result;
        {
            std::lock_guard<zg::OrderedMutex> guard(simulationMutex_);
            simulation_ = std::move(made);
            starting_ = false;
            result = simulation_.get();
        }
        startEnded_.notify_all();
        return result;
    };
    try {
        return ended(std::make_unique<VOKASimulation>(engine, start_));
    } catch (std::exception const& error) {
        get_report_handler()->error(text::kInternalError, text::kSourceFactory, __LINE__, "%s", error.what());
    } catch (...) {
        ended(nullptr);
        throw;
    }
    return ended(nullptr);
}

// ---- Simulation ----

VOKASimulation::VOKASimulation(SimulationEngine* engine, HandshakeCallback start) : engine_(engine)
{
    kCallTrace.report(text::kClassSimulation, text::kSourceFactory, __LINE__, text::kTraceSimulationConstruct,
                      static_cast<void*>(engine), reinterpret_cast<void*>(start));
    vhod::publish(engine, vexal::VOKASimulation::IFNAME(), this);
    try {
        start();
    } catch (std::exception const&) {
        vhod::withdraw(engine, vexal::VOKASimulation::IFNAME());
        throw;
    }
}

vexal::Plexon* VOKASimulation::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    kCallTrace.report(text::kClassSimulation, text::kSourceFactory, __LINE__, text::kTraceObtainInterface);
    return engine_->ObtainInterface(name, minRevision, actualRevision);
}

void VOKASimulation::Release(bool shutdown)
{
    kCallTrace.report(text::kClassSimulation, text::kSourceFactory, __LINE__, text::kTraceImplRelease,
                      boolText(shutdown));
    // The engine goes with the static destructors of an exit under way.
    awaitProcessEndIfExiting();
    engine_->Release(shutdown);
}

void VOKASimulation::AddCallbackObject(vexal::VOKASimulationCallback* callbackObject)
{
    kCallTrace.report(text::kClassSimulation, text::kSourceFactory, __LINE__, text::kTraceSimulationAddCallback,
                      static_cast<void*>(callbackObject));
    engine_->AddCallbackObject(callbackObject);
}

void VOKASimulation::RemoveCallbackObject(vexal::VOKASimulationCallback* callbackObject)
{
    kCallTrace.report(text::kClassSimulation, text::kSourceFactory, __LINE__, text::kTraceSimulationRemoveCallback,
                      static_cast<void*>(callbackObject));
    engine_->RemoveCallbackObject(callbackObject);
}

vexal::VOKAReturn_t VOKASimulation::GetTargetInfos(uint32_t startIndex, uint32_t desiredNumberOfTargetInfos,
                                                   vexal::VOKATargetInfo_t* targetInfos,
                                                   uint32_t* actualNumberOfTargetInfos)
{
    kCallTrace.report(text::kClassSimulation, text::kSourceFactory, __LINE__, text::kTraceGetTargetInfos,
                      desiredNumberOfTargetInfos);
    return engine_->GetTargetInfos(startIndex, desiredNumberOfTargetInfos, targetInfos, actualNumberOfTargetInfos);
}

vexal::VOKA* VOKASimulation::GetTarget(uint32_t targetID)
{
    kCallTrace.report(text::kClassSimulation, text::kSourceFactory, __LINE__, text::kTraceSimulationGetTarget,
                      targetID);
    return engine_->GetTarget(targetID);
}

// ---- Broker ----

VOKABroker::VOKABroker(std::string const& name, SimulationEngine* engine, HandshakeCallback start,
                       HandshakeCallback shutdown)
    : engine_(engine), shutdown_(shutdown), factory_(name, engine, start)
{
    kCallTrace.report(text::kClassBroker, text::kSourceFactory, __LINE__, text::kTraceBrokerConstruct, name.c_str());
    vhod::publish(engine, vexal::VOKABroker::IFNAME(), this);
}

VOKABroker::~VOKABroker()
{
    kCallTrace.report(text::kClassBroker, text::kSourceFactory, __LINE__, text::kTraceBrokerDestruct);
    engine_->registerSynchronousThread(os_current_thread_id());
}

vexal::Plexon* VOKABroker::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    kCallTrace.report(text::kClassBroker, text::kSourceFactory, __LINE__, text::kTraceObtainInterface);
    return engine_->ObtainInterface(name, minRevision, actualRevision);
}

void VOKABroker::Release()
{
    kCallTrace.report(text::kClassBroker, text::kSourceFactory, __LINE__, text::kTraceRelease);
    awaitProcessEndIfExiting();
    static_cast<vexal::VOKABroker*>(engine_)->Release();
    engine_->requestShutdown();
    shutdown_();
    // The host objects are gone after this: their names no longer answer.
    vhod::withdraw(engine_, vexal::VOKABroker::IFNAME());
    vhod::withdraw(engine_, vexal::VOKASimulationFactory::IFNAME());
    vhod::withdraw(engine_, vexal::VOKASimulation::IFNAME());
    delete this;
}

vexal::VOKAReturn_t VOKABroker::GetSimulationFactories(uint32_t startIndex, uint32_t desiredNumberOfFactories,
                                                       vexal::VOKASimulationFactory** factories,
                                                       uint32_t* actualNumberOfFactories)
{
    kCallTrace.report(text::kClassBroker, text::kSourceFactory, __LINE__, text::kTraceHostGetFactories,
                      desiredNumberOfFactories);
    if (factories == nullptr || actualNumberOfFactories == nullptr || desiredNumberOfFactories == 0 || startIndex != 0)
        return vexal::VOKA_STATUS_IllegalArgument;
    factories[0] = &factory_;
    *actualNumberOfFactories = 1;
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t VOKABroker::GetSimulationInfos(uint32_t startIndex, uint32_t desiredNumberOfSimulations,
                                                   vexal::VOKASimulationInfo_t* simulationInfos,
                                                   uint32_t* actualNumberOfSimulations)
{
    kCallTrace.report(text::kClassBroker, text::kSourceFactory, __LINE__, text::kTraceHostGetInfos,
                      desiredNumberOfSimulations);
    return engine_->GetSimulationInfos(startIndex, desiredNumberOfSimulations, simulationInfos,
                                       actualNumberOfSimulations);
}

vexal::VOKASimulation* VOKABroker::SelectSimulation(uint32_t simulationId, vexal::VOKAErrorCallback* errorCallback,
                                                    vexal::VOKASimulationCallback* simulationCallback,
                                                    uint8_t const* enable)
{
    kCallTrace.report(text::kClassBroker, text::kSourceFactory, __LINE__, text::kTraceSelectSimulation, simulationId);
    if (simulationId != 0)
        return nullptr;
    engine_->SelectSimulation(0, errorCallback, simulationCallback, enable);
    return factory_.setSimulation(engine_);
}

vexal::VOKABroker* CreateVOKABroker(std::string const& name, HandshakeCallback start, HandshakeCallback shutdown)
{
    kCallTrace.report(text::kClassCreateBroker, text::kSourceFactory, __LINE__, text::kTraceCreateBroker, name.c_str(),
                      reinterpret_cast<void*>(start), reinterpret_cast<void*>(shutdown));
    return new VOKABroker(name, SimulationEngine::getSimulationEngine(), start, shutdown);
}

}  // namespace qor
