#include "Framework/engine/Kivhold.h"

#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/components/runtime/Messages.h"
#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/objects/Messages.h"

#include <cstdio>
#include <stdexcept>

namespace qor {

namespace text = engine_msg;

void Kivhold::trace(int line, char const* format)
{
    kCallTrace.report(text::kClassKivhold, text::kSourceKivhold, line, format, getName().c_str());
}

Kivhold::Kivhold(std::string const& name, zg::ComponentFactory* factory)
    : zg::ComponentWithPorts(name), m_engine(SimulationEngine::getSimulationEngine()), m_factory(factory)
{
    trace(__LINE__, text::kTraceKivholdConstruct);
    if (factory == nullptr) {
        get_report_handler()->fatal(text::kFactoryMissing, text::kSourceKivhold, __LINE__, "%s", name.c_str());
        // Without a factory there is nothing to describe or register.
        throw std::invalid_argument(text::kFactoryMissing);
    }
    m_controlPort.callSimEngine.bindMember<&Kivhold::controlPortCallSimEngine>(this);
    m_controlPort.quit.bindMember<&Kivhold::controlPortQuit>(this);
    m_controlPort.message.bindMember<&Kivhold::controlPortMessage>(this);
    m_controlPort.idle.bindMember<&Kivhold::controlPortIdle>(this);
    publishPort(text::kControlPortName, &m_controlPort);
    collectParameters();
    m_engine->registerSubsystem(this);
}

Kivhold::~Kivhold()
{
    trace(__LINE__, text::kTraceKivholdDestruct);
    m_engine->unregisterSubsystem(this);
    if (m_ready && !m_terminated) {
        trace(__LINE__, text::kTraceKivholdDisconnect);
        if (!m_controlPort.disconnect.isUnbound())
            m_controlPort.disconnect();
        trace(__LINE__, text::kTraceKivholdTerminate);
        m_terminated = true;
        if (!m_controlPort.terminate.isUnbound())
            m_controlPort.terminate();
    }
    delete m_topComponent;
    m_topComponent = nullptr;
    if (m_factory != nullptr)
        m_factory->dereference();
    SimulationEngine::destroy();
}

void Kivhold::instantiate()
{
    trace(__LINE__, text::kTraceKivholdInstantiate);
    if (!applyDependentParameters())
        return;
    m_topComponent = zg::instantiateComponent(m_factory, getName(), &m_engine->context(), m_params);
    if (m_topComponent == nullptr) {
        get_report_handler()->fatal(text::kInstantiateFailed, text::kSourceKivhold, __LINE__, "%s", getName().c_str());
        return;
    }
    zg::Port::connectToWithResult(&m_controlPort, m_topComponent->getPort(text::kControlPortName));
}

void Kivhold::configure()
{
    trace(__LINE__, text::kTraceKivholdConfigure);
    m_configured = true;
    if (!m_controlPort.configure.isUnbound())
        m_controlPort.configure(m_params);
}

void Kivhold::init()
{
    trace(__LINE__, text::kTraceKivholdInit);
    if (!m_controlPort.init.isUnbound())
        m_controlPort.init();
}

void Kivhold::interconnect()
{
    trace(__LINE__, text::kTraceKivholdInterconnect);
    if (!m_controlPort.interconnect.isUnbound())
        m_controlPort.interconnect();
}

void Kivhold::populateVokaMap()
{
    trace(__LINE__, text::kTraceKivholdPopulate);
    if (!m_controlPort.populateVOKAMap.isUnbound())
        m_controlPort.populateVOKAMap(m_vokaMap, std::string());
    for (auto const& [key, plexon] : m_vokaMap)
        kCallTrace.report(text::kClassKivhold, text::kSourceKivhold, __LINE__, text::kTraceKivholdPopulateEntry,
                          getName().c_str(), key.c_str(), static_cast<void*>(plexon));
}

void Kivhold::reset()
{
    trace(__LINE__, text::kTraceKivholdReset);
    if (!m_controlPort.reset.isUnbound())
        m_controlPort.reset(0);
    m_ready = true;
}

void Kivhold::interrupt()
{
    trace(__LINE__, text::kTraceKivholdInterrupt);
    if (!m_controlPort.interrupt.isUnbound())
        m_controlPort.interrupt();
}

void Kivhold::disconnect()
{
    trace(__LINE__, text::kTraceKivholdDisconnect);
    if (!m_controlPort.disconnect.isUnbound())
        m_controlPort.disconnect();
}

void Kivhold::terminate()
{
    trace(__LINE__, text::kTraceKivholdTerminate);
    m_terminated = true;
    if (!m_controlPort.terminate.isUnbound())
        m_controlPort.terminate();
}

void Kivhold::idle()
{
    // A peer behaviour: every implementation of the group runs, this
    // subsystem's own (controlPortIdle) included.
    if (m_controlPort.idle.reachesImplementation())
        m_controlPort.idle();
}

std::int32_t Kivhold::getNumberOfTargetInfos()
{
    return static_cast<std::int32_t>(m_factory->getNumberOfTargetInfos());
}

zg::TargetInfoEntry const* Kivhold::getTargetInfo(std::uint32_t index)
{
    return m_factory->getTargetInfo(index);
}

void Kivhold::controlPortQuit()
{
    trace(__LINE__, text::kTraceKivholdQuit);
    m_engine->requestShutdown();
}

void Kivhold::controlPortMessage(std::string const& message, int severity)
{
    trace(__LINE__, text::kTraceKivholdMessage);
    std::string copy = message;
    if (!copy.empty() && copy.back() == '\n')
        copy.pop_back();
    try {
        m_engine->setMessageFromControlPort(true);
        m_engine->message(copy, severity);
        m_engine->setMessageFromControlPort(false);
    } catch (...) {
        m_engine->setMessageFromControlPort(false);
        char const* prefix = "";
        switch (severity) {
        case SimulationEngine::kFatal:
            prefix = zg::msg::runtime::kPrefixFatal;
            break;
        case SimulationEngine::kError:
            prefix = zg::msg::runtime::kPrefixError;
            break;
        case SimulationEngine::kWarning:
            prefix = zg::msg::runtime::kPrefixWarning;
            break;
        case SimulationEngine::kInfo:
            prefix = zg::msg::runtime::kPrefixInfo;
            break;
        case SimulationEngine::kDebug:
            prefix = zg::msg::runtime::kPrefixDebug;
            break;
        default:
            break;
        }
        std::fprintf(stdout, "%s%s\n", prefix, copy.c_str());
        std::fflush(stdout);
        if (severity == SimulationEngine::kFatal)
            m_engine->endRunAsFailed();
    }
}

void Kivhold::controlPortIdle()
{
    m_engine->processDebug(false);
}

std::string Kivhold::controlPortCallSimEngine(std::string const& request)
{
    if (request == zg::msg::kRequestEndRunAsFailed)
        m_engine->endRunAsFailed();
    return std::string();
}

std::string Kivhold::instancePrefix() const
{
    return getName() + ".";
}

}  // namespace qor
