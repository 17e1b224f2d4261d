#ifndef DEBUG_VOKA_SERVER_VOKAIPCREMOTECONNECTION_H
#define DEBUG_VOKA_SERVER_VOKAIPCREMOTECONNECTION_H

// The built-in plug-in "VOKAIPCRemoteConnection" (type "REMOTE_CONNECTION")
// that brings the remote debug-interface server into a simulation: it
// collects the debug targets, registers them and the broker with the
// process-wide target registry and starts the server; its release stops it.

#include "Framework/trace/plugins/PluginInterfaces.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "debug/voka_server/VOKAHostInterface.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VOKA2Logger {
class VOKALoggerSet;
}

/// The plug-in's entry, kept in the table of built-in plug-ins.
vexal::Plexon* VOKAIPCRemoteConnection_GetPlexon();

namespace VOKAIPCRemoteConnection {

/// Answers the server's questions about targets; passes requests through on
/// the receiver thread.
class HostInterface : public vexal::VOKAHostInterface
{
public:
    void simulationSelected() override {}
    void shutdown(bool /*flag*/) override {}
    void handleRequest(vexal::Packet const& packet, vexal::VOKACallReceiver* receiver) override;
    void getTargetInfo(vexal::TargetEntry const& entry, vexal::VOKATargetInfo_t* info) override;

    /// Replaces a description stored under the same instance name.
    void store(vexal::VOKATargetInfo_t const& info);

private:
    std::map<std::string, vexal::VOKATargetInfo_t> infos_;
};

/// One target as the server sees it: its debug interface (the call logger
/// when logging is on) and the console fallback.
class VOKAWrapperHostInterface : public vexal::VOKAWrapperHostInterface
{
public:
    explicit VOKAWrapperHostInterface(vexal::VOKA* target) : target_(target) {}
    void setServer(vexal::VOKAServer* /*server*/) override {}
    vexal::VOKA* getVOKA() override { return target_; }
    uint32_t addRef(uint16_t* /*count*/) override { return 0; }
    uint32_t release(uint16_t* /*count*/) override { return 0; }
    void releaseLegacy() override {}
    void setProtocolVersion(uint32_t /*version*/) override {}
    uint32_t setApplication(char const* /*fileName*/) override { return 0; }
    void outputText(char const* /*text*/) override {}
    /// Stream 0: one line of the standard input, at most size - 1
    /// characters; a line that fits ends in a newline. Other streams: none.
    void readInput(uint32_t stream, uint32_t size, uint32_t* count, char* buffer) override;

private:
    vexal::VOKA* target_;
};

/// The callback object registered with every target, every notification off.
class VOKACallback : public vexal::VOKACallbackObj
{
public:
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    uint32_t appliOpen(char const*, char const*) override { return 0; }
    void appliInput(uint32_t, uint32_t, uint32_t* actualCount, char*) override { *actualCount = 0; }
    void appliOutput(uint32_t, uint32_t, uint32_t* actualCount, char const*) override { *actualCount = 0; }
    uint32_t appliClose(uint32_t) override { return 0; }
    void doString(char const*) override {}
    void modeChange(uint32_t, uint32_t) override {}
    void reset(uint32_t) override {}
    void cycleTick() override {}
    void killInterface() override {}
    uint32_t bypass(uint32_t, char const*, uint32_t, char*) override { return 0; }
    uint32_t lookupSymbol(uint32_t, char const*, uint32_t, char*) override { return 0; }
    void refresh(uint32_t) override {}
};

/// One instance: made by the factory, registered once by the plug-in
/// manager (phase 0 only, through RegisterSimulation), released once.
class Plugin : public RUVO::v1::PluginInstance
{
public:
    static constexpr char const kPluginType[] = "REMOTE_CONNECTION";
    /// The four parameter descriptions, in id order.
    static std::vector<vexal::VOKAParameterInfo_t> parameterInfos();

    Plugin(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values);
    ~Plugin() override;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    vexal::VOKAReturn_t RegisterSimulation(vexal::Plexon* simulationRegistry) override;
    void Release() override;
    char const* GetName() override { return name_.c_str(); }
    vexal::VOKAReturn_t RegisterSimulationForPhase(vexal::Plexon*, uint32_t) override { return vexal::VOKA_STATUS_OK; }
    bool SupportsRegistrationPhase(uint32_t phase) override { return phase == 0; }
    vexal::VOKAReturn_t SetRegistrationPhases(std::set<uint32_t> const&) override { return vexal::VOKA_STATUS_OK; }

    /// The port listened on, -1 before.
    int listeningPort() const { return listeningPort_; }

private:
    vexal::VOKAReturn_t fail(char const* message, std::string const& detail = std::string());

    std::unique_ptr<HostInterface> host_;
    std::vector<std::unique_ptr<VOKACallback>> callbacks_;
    std::vector<std::unique_ptr<VOKAWrapperHostInterface>> entries_;
    std::string name_;
    bool remote_ = false;
    std::string listenAddress_;
    int32_t port_ = 0;
    int32_t range_ = 0;
    int32_t listeningPort_ = -1;
    /// Used only when the simulation shares none.
    std::unique_ptr<VOKA2Logger::VOKALoggerSet> ownLoggers_;
};

}  // namespace VOKAIPCRemoteConnection

#endif
