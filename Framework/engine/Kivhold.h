#ifndef FRAMEWORK_ENGINE_KIVHOLD_H
#define FRAMEWORK_ENGINE_KIVHOLD_H

#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/objects/ComponentWithPorts.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace zg {
class ComponentFactory;
struct TargetInfoEntry;
}  // namespace zg

namespace qor {

class SimulationEngine;

/// The exported subsystem: the component between the SystemC side of an
/// exported platform and the platform's top component. It registers with the
/// engine when made, creates the top component from its factory when the
/// engine connects it, connects its control port ("$control") to the top's
/// and calls the top's lifecycle behaviours when the engine asks; in the
/// other direction it passes the platform's quit, messages and idle requests
/// to the engine. It holds the platform's parameter values until the top
/// component is made from them, and the map of the platform's debug
/// interfaces.
///
/// No lock: the engine calls it from one thread at a time. The lifecycle and
/// the control-port handlers run on the simulation thread; the parameter
/// operations also on the host thread while the host instantiates the
/// simulation and the simulation thread waits in the start handshake;
/// interrupt also on the engine's limit thread.
class Kivhold : public zg::ComponentWithPorts
{
public:
    using VOKAMap = zg::ZGControlProtocol::VOKAMap;

    /// Keeps one reference on factory. A null factory is reported as a fatal
    /// error, then std::invalid_argument is thrown: nothing is registered.
    Kivhold(std::string const& name, zg::ComponentFactory* factory);
    /// Unregisters (which ends the engine's simulation), disconnects and
    /// terminates a top component that became ready and was not terminated,
    /// deletes it, drops the factory and lets the engine go when it was the
    /// last subsystem.
    ~Kivhold() override;
    Kivhold(Kivhold const&) = delete;
    Kivhold& operator=(Kivhold const&) = delete;

    void instantiate();
    void configure();
    void init();
    void interconnect();
    void populateVokaMap();
    /// Level 0; makes the subsystem ready whether or not the top answers.
    void reset();
    void interrupt();
    void disconnect();
    void terminate();
    void idle();

    std::int32_t getNumberOfTargetInfos();
    zg::TargetInfoEntry const* getTargetInfo(std::uint32_t index);

    void controlPortQuit();
    /// A platform message: one trailing line feed dropped, then to the
    /// engine; when that throws, printed on standard output with its
    /// severity's prefix (and a fatal one still shuts the simulation down).
    void controlPortMessage(std::string const& text, int severity);
    void controlPortIdle();
    /// The platform's request to the engine; the engine answers nothing.
    std::string controlPortCallSimEngine(std::string const& request);

    /// Runs the queued application and data loads, once ready and not
    /// terminated. Nothing queues loads yet.
    void loadPendingApplicationsAndData();

    /// Sets a parameter by its name relative to the top component. A
    /// run-time parameter goes to the component once ready. False, reported,
    /// for an unknown name or an invalid value.
    bool setParameter(std::string const& name, std::string const& value, bool wildcardAllowed);
    bool setRunTimeParam(std::string const& name, std::string const& value);
    /// The parameters as they would be with the overrides applied; problems
    /// of the overrides go to errors. Changes nothing.
    std::vector<vexal::VOKAParameterInfo_t>&
    getStaticParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& output, std::ostream& errors,
                            std::map<std::string, std::string> const& overrides);

    /// The name followed by ".".
    std::string instancePrefix() const;

    zg::ComponentBase* topComponent() const { return m_topComponent; }
    VOKAMap const& vokaMap() const { return m_vokaMap; }
    zg::Params const& params() const { return m_params; }
    bool ready() const { return m_ready; }
    bool terminated() const { return m_terminated; }
    zg::ZGControlProtocol& controlPort() { return m_controlPort; }

private:
    void collectParameters();
    vexal::VOKA* findVokaForParameter(std::string const& name);
    void trace(int line, char const* format);

    zg::Params m_params;
    std::unordered_map<std::string, vexal::VOKAParameterValue_t> m_runTimeParams;
    std::map<std::string, vexal::VOKAParameterInfo_t> m_parameterInfos;
    SimulationEngine* m_engine;
    zg::ComponentFactory* m_factory;
    zg::ComponentBase* m_topComponent = nullptr;
    zg::ZGControlProtocol m_controlPort;
    VOKAMap m_vokaMap;
    bool m_ready = false;
    bool m_terminated = false;
};

}  // namespace qor

#endif
