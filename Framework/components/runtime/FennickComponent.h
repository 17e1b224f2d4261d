#ifndef FRAMEWORK_COMPONENTS_RUNTIME_FENNICKCOMPONENT_H
#define FRAMEWORK_COMPONENTS_RUNTIME_FENNICKCOMPONENT_H

#include "Framework/components/VOKAProtocol.h"
#include "Framework/components/VOKAViewTables.h"
#include "Framework/zg/interfaces/Serializable.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/objects/ComponentWithPorts.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavi {
namespace q0lyn {
class TaviInstance;
}
}  // namespace tavi

namespace tq {
class TqPrintfHelper;
}

namespace vexal {
class VOKA;
}

namespace zg {
class SimulationContext;
class VOKABase;
namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}
}  // namespace zg

/// The base of every generated component (Component__<type>). It owns a
/// copy of its parameters, its static properties, a "$control" port linked
/// to an internal control port that reaches every child's "$control", a
/// debug port, a message channel that holds messages until the component is
/// initialised, and, after setupVOKA, its debug-protocol instance.
///
/// Calling order of the generated code: constructor (reads parameters, adds
/// subcomponents with addSubcomponent, calls parseMTDomains); configure
/// (creates the view, setDebugView, setupVOKA); init (deliverPendingMessages
/// first); reset (flushMessages(false) first, then the fatal shutdown message
/// when hasConfigurationError()); terminate (deletes the own view).
///
/// Everything runs on the simulation thread; nothing is locked. Instances
/// are allocated through the component allocator, as every component.
class FennickComponent : public zg::ComponentWithPorts, public cp::Serializable
{
public:
    static constexpr std::int32_t kSeverityFatal = -2;
    static constexpr std::int32_t kSeverityError = -1;
    static constexpr std::int32_t kSeverityWarning = 0;
    static constexpr std::int32_t kSeverityInfo = 1;
    static constexpr std::int32_t kSeverityDebug = 2;

    /// One entry of a static property table, which ends with a null name.
    /// A length of 0 means the value ends at its first NUL; any other
    /// length is the exact byte count, NULs included.
    struct PropertyEntry
    {
        char const* name;
        char const* value;
        std::uint64_t length;
    };

    /// One parsed term of "mtdomains_tool_config": its name, the name's
    /// position in the substituted text, and each argument with its position.
    struct MTDomainToolConfigTerm
    {
        std::string name;
        std::int32_t position = 0;
        std::vector<std::pair<std::string, std::int32_t>> arguments;
    };

    /// Filled by parseMTDomains; owned by the caller.
    struct MTDomainSettings
    {
        std::string toolConfig;
        std::string substitutedToolConfig;
        std::vector<MTDomainToolConfigTerm> toolConfigTerms;
        bool error = false;
    };

    using PropertyMap = std::map<std::string, std::string>;
    using ApplicationMap = std::map<std::string, std::string>;

    /// instancePath is "parent-hierarchical-name:child-name" (or a plain
    /// name at the top). The parameters are copied; context (may be null)
    /// must outlive the component; properties may be null.
    FennickComponent(char const* instancePath, zg::SimulationContext* context, zg::Params const& params,
                     PropertyEntry const* properties = nullptr);
    /// Deletes the protocol instance; the own debug view is deleted by the
    /// terminate behaviour, not here.
    ~FennickComponent() override;
    FennickComponent(FennickComponent const&) = delete;
    FennickComponent& operator=(FennickComponent const&) = delete;

    std::string getHierarchicalName() const override { return hierarchicalName_; }

    // ---- Parameters ----

    /// The parameter's text, or def when the name is absent.
    std::string getStringParameter(std::string const& name, std::string const& def) const;
    std::string getStringParameter(std::string const& name, char const* def) const;
    static void getStringParameter(std::string& out, zg::Params const& params, std::string const& name,
                                   std::string const& def);
    /// def for an absent or empty text; else the text as a number ("true"
    /// in any case is 1; 0x hexadecimal, leading 0 octal), clamped into
    /// [min, max] unless max < min.
    std::int64_t getIntParameter(std::string const& name, std::int64_t def, std::int64_t min, std::int64_t max) const;
    /// def when absent; false for "false" in any case, "0" and ""; else true.
    bool getBoolParameter(std::string const& name, bool def) const;

    // ---- Debug view and protocol instance ----

    /// Sets up the own debug view (which must exist) from the tables and
    /// the parameter-info list, creates the protocol instance
    /// "component.<hierarchical name>" on the connection found through
    /// "zg.CATaviInterface" (none without context), looks the scheduler up
    /// when not yet known, and copies the descriptive properties into the
    /// instance. A failed registration of the instance throws the protocol's
    /// exception. accessorCount pairs with accessors; functionCount is not used.
    void setupVOKA(zg::VOKARegisterTableEntry const* registers, std::uint32_t registerCount,
                   zg::VOKARegisterAccessFunctions const* functions, std::uint32_t functionCount,
                   zg::VOKAParameterAccessor const* accessors, std::uint32_t accessorCount);

    // ---- Default debug view ----

    /// The register set-up of a component without registers of its own: hands
    /// the view, through setupVOKA, the "ETFR" register alone (id 0) and one
    /// parameter accessor with id 0 and no functions. Called by the configure
    /// behaviour after the view was made and recorded with setDebugView.
    static void setupDefaultVOKA(FennickComponent* component);
    /// The string read of the "ETFR" register (a zg::RegisterStringReadFunction):
    /// `component` is the FennickComponent, whose extended-target-features text
    /// `text` receives. The register id and the side-effects flag are not
    /// used. Returns 0. Simulation thread.
    static zg::AccessFuncResult readExtendedTargetFeatures(void* component, std::uint32_t registerId, std::string& text,
                                                           bool doSideEffects);
    /// The "ETFR" register as every generated register table declares it,
    /// under registerId (an id no other register of the component uses). It
    /// takes one access-function set: extendedTargetFeaturesFunctions.
    static zg::VOKARegisterTableEntry extendedTargetFeaturesRegister(std::uint32_t registerId);
    /// The access functions of the "ETFR" register of `component`: all empty
    /// but the string read, readExtendedTargetFeatures on the component.
    static zg::VOKARegisterAccessFunctions extendedTargetFeaturesFunctions(FennickComponent* component);

    // ---- Children ----

    /// Takes ownership of child, becomes its parent and connects its
    /// "$control" to the internal control port.
    void addSubcomponent(zg::ComponentBase* child);
    void subcomponentAdded(zg::ComponentBase* child) override { connectChildControlPort(child); }
    void subcomponentRemoved(zg::ComponentBase* child) override { disconnectChildControlPort(child); }
    virtual void connectChildControlPort(zg::ComponentBase* child);
    virtual void disconnectChildControlPort(zg::ComponentBase* child);
    /// When anything below the internal control port collects: calls
    /// populateVOKAMap on it with the prefix replaced by this component's
    /// name and "." (kept when the name is empty). Otherwise nothing.
    void collectVOKAInterfaces(VOKAMap& map, std::string const& prefix) override;

    // ---- Messages ----

    /// Delivers (releasing the queue first) when not held and bound, a fatal
    /// message only to a receiver (the empty default binding is none); else a
    /// fatal message prints the queue and "FATAL ERROR: <text>" on standard
    /// output, notes the abort (zg::noteFatalMessageAbort) and aborts; else
    /// the message is queued.
    void message(std::string const& text, std::int32_t severity);
    void printMessage(int severity, char const* format, ...) __attribute__((format(printf, 3, 4)));
    /// Ends the hold; delivers what can be delivered and drops the rest.
    void deliverPendingMessages();
    /// Delivers the queue and, with print, writes each message with its
    /// prefix on standard output. Without print while held: nothing.
    void flushMessages(bool print);

    /// Checks "mtdomains_tool_config" and "mtdomains"; any problem becomes one
    /// error message and sets the configuration-error flag.
    void parseMTDomains(MTDomainSettings& settings);

    /// The base of the generated reset behaviour: delivers the queue without
    /// printing, then, after a configuration error, sends the fatal
    /// "Shutting down due to prior errors." (at every reset).
    static void defaultReset(FennickComponent* component, int level);

    // ---- Shared default behaviours ----
    // Bound by generated components where they have nothing of their own; the
    // binding's context is the component. Simulation thread only.

    /// The property's value, or the empty text for a name that is none.
    static std::string defaultGetProperty(FennickComponent* component, std::string const& name);
    /// Hands both arguments to the component's serialize.
    static void defaultSerializeState(FennickComponent* component, char const* name,
                                      cp::SerializationInterface* serializer);
    /// Deletes the debug view, if any, and clears the pointer.
    static void defaultTerminate(FennickComponent* component);
    /// VOKA_STATUS_OK with the property's value in value, or
    /// VOKA_STATUS_GeneralError with value emptied.
    static vexal::VOKAReturn_t defaultVOKAGetProperty(FennickComponent* component, std::string const& name,
                                                      std::string& value);
    /// Enters fileName into the application map with an empty command line.
    static void defaultLoadApplicationFile(FennickComponent* component, std::string const& fileName);
    /// Replaces out with a copy of the application map.
    static void defaultGetApplicationsAndCommandLineParams(FennickComponent* component, ApplicationMap& out);
    /// Fills the own map on first use with the debug view under the local
    /// name, then inserts prefix + key for each own entry that map lacks
    /// (entries already in map win).
    static void defaultPopulateVOKAMap(FennickComponent* component, VOKAMap& map, std::string const& prefix);
    /// Enters every entry of source into the own map under prefix + key,
    /// replacing what is there. The interfaces are not owned.
    static void addPrefixedVOKAEntries(FennickComponent* component, std::string prefix, VOKAMap const& source);
    /// The "vexal.VOKA2" revision 0 interface of the entry key of map; null
    /// when the key is absent, its interface null or not offering it.
    static vexal::VOKA* findChildVOKA(FennickComponent* component, std::string const& key, VOKAMap const& map);
    /// The composition's local name, ":" and text: the instance path under
    /// which a composition makes its subcomponent text.
    static std::string prefixWithInstanceName(FennickComponent* composition, std::string const& text);
    /// out receives the value of name in params, or def when it is absent.
    static std::string& getStringParameterWithDefault(std::string& out, zg::Params const& params,
                                                      std::string const& name, char const* def);

    /// Called at the end of a generated constructor, after it bound its own
    /// implementations: binds the shared default to every behaviour of
    /// "$control" that has no binding of its own (the empty behaviour,
    /// returnEmptyString, defaultReset, defaultSerializeState,
    /// defaultTerminate, defaultPopulateVOKAMap, defaultGetProperty), leaves
    /// interrupt unbound and configure and init to the component, makes the
    /// eleven lifecycle and query behaviours local, and binds the three
    /// debug-port defaults where the debug port has none.
    void bindDefaultBehaviours();

    /// Reports that this component has no checkpoint support.
    void serialize(char const* name, cp::SerializationInterface* serializer) override;

    // ---- Accessors for the generated code ----

    zg::ZGControlProtocol& controlPort() { return controlPort_; }
    zg::ZGControlProtocol& internalControlPort() { return internalControlPort_; }
    zg::VOKAProtocol& debugPort() { return debugPort_; }
    zg::VOKABase* getDebugView() const { return debugView_; }
    /// The view is not owned here; the terminate behaviour deletes it.
    void setDebugView(zg::VOKABase* view) { debugView_ = view; }
    VOKAMap& vokaMap() { return vokaMap_; }
    zg::Params const& params() const { return params_; }
    PropertyMap const& properties() const { return properties_; }
    ApplicationMap& applications() { return applications_; }
    std::vector<vexal::VOKAParameterInfo_t>& parameterInfos() { return parameterInfos_; }
    std::string const& instancePrefix() const { return instancePrefix_; }
    std::string& extendedTargetFeatures() { return extendedTargetFeatures_; }
    tavi::q0lyn::TaviInstance* getTaviInstance() const { return taviInstance_.get(); }
    zg::SimulationContext* getSimulationContext() const { return context_; }
    bool hasConfigurationError() const { return configurationError_; }
    void setConfigurationError() { configurationError_ = true; }
    std::size_t pendingMessageCount() const { return messageQueue_.size(); }

    /// The scheduler found by setupVOKA; may be null.
    zg::v1_scheduler::SchedulerInterfaceForComponents* getSchedulerInterfaceOrNull() const { return scheduler_; }
    /// The scheduler found by setupVOKA. Without one (no context, or the
    /// lookup failed), sends a fatal message naming this component.
    zg::v1_scheduler::SchedulerInterfaceForComponents& getScheduler();

private:
    bool messageBehaviourBound();
    void deliver(std::string const& text, std::int32_t severity);

    zg::SimulationContext* context_;
    zg::VOKABase* debugView_ = nullptr;
    VOKAMap vokaMap_;
    zg::Params params_;
    PropertyMap properties_;
    zg::VOKAProtocol debugPort_;
    ApplicationMap applications_;
    std::unique_ptr<tavi::q0lyn::TaviInstance> taviInstance_;
    std::string instancePrefix_;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler_ = nullptr;
    std::vector<vexal::VOKAParameterInfo_t> parameterInfos_;
    std::string hierarchicalName_;
    std::string extendedTargetFeatures_;
    zg::ZGControlProtocol controlPort_;
    zg::ZGControlProtocol internalControlPort_;
    std::vector<std::pair<std::string, std::int32_t>> messageQueue_;
    bool hold_ = true;
    bool configurationError_ = false;
    std::unique_ptr<tq::TqPrintfHelper> formatter_;
};

#endif
