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
#include <utility>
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
    /// The platform's request to the engine (zg::msg's kRequest texts; the
    /// others are ignored); the engine answers nothing.
    std::string controlPortCallSimEngine(std::string const& request);

    /// Loads the application image `file` into the first software-executing
    /// instance that `pattern` names (a pattern with "*" is a glob over those
    /// instances' paths, any other pattern one instance path) and starts the
    /// others it names at the first one's program counter. Before the first
    /// reset the request is queued. Failures are reported as warnings.
    void loadApplication(std::string const& pattern, std::string const& file);
    /// Copies the bytes of `file` into the memory of the first instance that
    /// `pattern` names, at `address`: "ADDRESS" (memory space 0) or
    /// "SPACE:ADDRESS" (a space by name, or by number in C notation). Queued
    /// before the first reset, as loadApplication.
    void loadData(std::string const& pattern, std::string const& file, std::string const& address);
    /// Runs and empties the queued application and data loads, once ready and
    /// not terminated; stops early once the simulation is stopping. False when
    /// a load failed (reported): the engine then does not start the run.
    bool loadPendingApplicationsAndData();

    /// Sets a parameter by its name relative to the top component. A
    /// run-time parameter goes to the component once ready; any other is
    /// refused once the top component is configured. With wildcardAllowed a
    /// name that only a wildcard parameter matches is kept until the
    /// dependent parameters are made. False, reported, for an unknown name,
    /// an invalid value or a value that can no longer take effect.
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
    struct PendingData
    {
        std::string pattern;
        std::string file;
        std::string address;
    };

    // Parameters (KivholdParameters.cpp).
    void collectParameters();
    /// Makes the dependent parameters the generators call for and applies the
    /// values kept for them. False (reported) when instantiation must not go
    /// on.
    bool applyDependentParameters();
    /// Asks every wildcard pattern's generator with the values given; the
    /// infos of generators that wrote no error, named relative to the top.
    void generateDependentParameters(zg::Params const& params, zg::Params const& wildcardParams, std::ostream& errors,
                                     std::vector<vexal::VOKAParameterInfo_t>& taken);
    bool isRunTimeParameter(std::string const& name) const;
    bool matchesWildcardParameter(std::string const& name) const;
    vexal::VOKA* findVokaForParameter(std::string const& name);

    // Loads (KivholdLoads.cpp).
    /// The instance paths `pattern` names, relative to the top component or,
    /// with this subsystem's name and a point in front, as the engine lists
    /// its targets.
    std::vector<std::string> expandInstanceNames(std::string const& pattern);
    /// The "vexal.VOKA2" interface of an instance of the map, or null.
    vexal::VOKA* findVoka(std::string const& instance);
    /// False after a warning; a load that the stop cut short, or a "*" that
    /// names nothing, is no failure.
    bool runApplicationLoad(std::string const& pattern, std::string const& file);
    bool runDataLoad(std::string const& pattern, std::string const& file, std::string const& address);

    void trace(int line, char const* format);

    zg::Params m_params;
    zg::Params m_wildcardParams;
    /// Wildcard parameter name -> the target-info entry whose generator
    /// decides its family.
    std::map<std::string, zg::TargetInfoEntry const*> m_dependentPatterns;
    std::vector<std::pair<std::string, std::string>> m_pendingApplications;
    std::vector<PendingData> m_pendingData;
    std::unordered_map<std::string, vexal::VOKAParameterValue_t> m_runTimeParams;
    std::map<std::string, vexal::VOKAParameterInfo_t> m_parameterInfos;
    SimulationEngine* m_engine;
    zg::ComponentFactory* m_factory;
    zg::ComponentBase* m_topComponent = nullptr;
    zg::ZGControlProtocol m_controlPort;
    VOKAMap m_vokaMap;
    bool m_ready = false;
    bool m_terminated = false;
    /// The top component read its parameters: init-time values no longer
    /// take effect.
    bool m_configured = false;
};

}  // namespace qor

#endif
