#ifndef FRAMEWORK_ZG_OBJECTS_COMPONENT_H
#define FRAMEWORK_ZG_OBJECTS_COMPONENT_H

#include "Framework/zg/objects/ComponentBase.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/support/tqstreambuf.h"

#include <list>
#include <memory>
#include <ostream>
#include <string>

namespace zg {

class Params;
class SimulationContext;

/// The base of hand-written components. Besides its published ports it has a
/// control port published as "$control", linked to an internal control port
/// that reaches the "$control" of every owned bus slave; a port
/// "$extra_control_port" through which a peer can list the published ports
/// when VLM_ENABLE_PORT_DISCOVERY is set; one message stream per severity;
/// and the debug interfaces it hands to the debug front ends.
///
/// Message severities: -2 fatal, -1 error, 0 warning, 1 information, 2 debug.
/// Used on the thread that builds and runs the model; nothing is locked.
class Component : public NodeImplWithBase<ComponentBase>
{
public:
    static constexpr int kSeverityFatal = -2;
    static constexpr int kSeverityError = -1;
    static constexpr int kSeverityWarning = 0;
    static constexpr int kSeverityInfo = 1;
    static constexpr int kSeverityDebug = 2;

    /// A message stream of one severity: each flush of a non-empty text (for
    /// example std::flush) sends the text written since the last one as one
    /// message. The text is sent as written, line ends included.
    class stream_t : public tqostream
    {
    public:
        stream_t(Component& component, int severity) : component_(component), severity_(severity) {}

    protected:
        void emit(char const* text) override;

    private:
        Component& component_;
        int severity_;
    };

    /// The internal object: the discovery port and the way back to its component.
    struct internal_t
    {
        /// One local slave behaviour that returns the component's map of
        /// published ports, or null while discovery is off.
        class slave_port_t : public Port
        {
        public:
            slave_port_t();
            ~slave_port_t() override;

            SlaveConnector<PortMap*()> discoverPorts;
        };

        explicit internal_t(Component* owner);

        Component* component;
        slave_port_t port;
    };

    /// Name of the behaviour of "$extra_control_port" that peers call to list
    /// a component's ports.
    static constexpr char const kDiscoverPortsBehaviour[] = "discoverPorts";

    /// instancePath names the component: its name is the part after the last
    /// ":", its hierarchical name the path with that ":" made a ".". The
    /// simulation context (may be null) is kept for derived classes; the
    /// parameters, when given, are not copied. Both must outlive the component.
    Component(std::string const& instancePath, SimulationContext* context, Params const* params = nullptr);
    /// Deletes the owned bus slaves first, then the streams, then the ports.
    ~Component() override;
    Component(Component const&) = delete;
    Component& operator=(Component const&) = delete;

    /// The hierarchical name stored at construction.
    std::string getHierarchicalName() const override { return hierarchicalName_; }

    Port* getPort(std::string const& name) override;
    Port* findPort(std::string const& name) override;

    /// Enters each own debug interface, in key order, under prefix + key where
    /// that name is still free; then, when anything below the internal control
    /// port collects, passes the collection on with the prefix extended by
    /// the name and ".". This base binds it to the local populateVOKAMap of
    /// "$control"; derived classes need not bind it again.
    virtual void collectVOKAInterfaces(VOKAMap& map, std::string const& prefix);

    /// As for generated components: publishes, renames and adopts the port;
    /// a name already taken keeps its first port. Returns true.
    bool publishPeerPort(std::string const& name, Port* port);
    bool publishPort(std::string const& name, Port* port) { return publishPeerPort(name, port); }
    bool publishIndexedPeerPort(std::string const& name, std::uint32_t index, Port* port);
    /// Removes the entry and returns its port; null when there is none.
    Port* unpublishPort(std::string const& name);

    /// Takes ownership of a bus slave component, becomes its parent and links
    /// the internal control port to the slave's "$control", so that control
    /// calls reaching this component reach the slave too.
    void addBusSlave(ComponentBase* busSlave);

    /// Registers under the component's name, or name + "." + subName; an
    /// existing entry stays. The interface is not owned.
    void registerVOKAInterface(std::string const& subName, vexal::Plexon* interface);
    /// Removes the entry and returns its interface; null when there is none.
    vexal::Plexon* unregisterVOKAInterface(std::string const& subName);

    /// Hands the text to whoever receives "$control" messages (the parent or
    /// the engine). With no receiver it is printed on standard output with
    /// the prefix of its severity; a fatal one then aborts the process.
    void message(std::string const& text, int severity);
    void printMessage(int severity, char const* format, ...) __attribute__((format(printf, 3, 4)));

    /// The hierarchical name, ":" and the suffix: the instance path of a
    /// sub-object this component creates through a factory.
    std::string makeChildName(std::string const& suffix) const;

    std::ostream& fatalStream() { return *streams_[0]; }
    std::ostream& errorStream() { return *streams_[1]; }
    std::ostream& warningStream() { return *streams_[2]; }
    std::ostream& infoStream() { return *streams_[3]; }
    std::ostream& debugStream() { return *streams_[4]; }

    SimulationContext* getSimulationContext() const { return context_; }
    Params const* getParams() const { return params_; }
    PortMap const& getPublishedPorts() const { return ports_; }
    /// The children taken with addBusSlave, in the order taken.
    std::list<ComponentBase*> const& getBusSlaves() const { return busSlaves_; }
    ZGControlProtocol& getControlPort() { return controlPort_; }

private:
    static PortMap* discoverPorts(void* internal);

    std::unique_ptr<stream_t> streams_[5];
    std::string hierarchicalName_;
    SimulationContext* context_;
    Params const* params_;
    std::list<ComponentBase*> busSlaves_;
    ZGControlProtocol controlPort_;
    ZGControlProtocol internalControlPort_;
    PortMap ports_;
    VOKAMap vokaInterfaces_;
    std::unique_ptr<internal_t> internal_;
};

}  // namespace zg

#endif
