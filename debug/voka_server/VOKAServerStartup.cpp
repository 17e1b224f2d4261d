#include "Framework/trace/plugins/BuiltinPluginTable.h"
#include "Framework/trace/plugins/GenericPluginFactory.h"
#include "Framework/zg/support/StartupSequence.h"
#include "debug/voka_server/Messages.h"
#include "debug/voka_server/VOKAIPCRemoteConnection.h"

namespace VOKAServerStartup_cpp {

using Factory = zg::GenericPluginFactory<VOKAIPCRemoteConnection::Plugin>;

constexpr std::uint32_t kRankRemoteConnection = zg::startupBand(20, 0) + 10;

void makeRemoteConnection()
{
    Factory::instance().parameterInfos() = VOKAIPCRemoteConnection::Plugin::parameterInfos();
    zg::BuiltinPluginTable::process().set(vexal::msg::kPluginName, &VOKAIPCRemoteConnection_GetPlexon);
}

void releaseRemoteConnection()
{
    zg::BuiltinPluginTable::process().set(vexal::msg::kPluginName, nullptr);
    Factory::instance().releaseParameterInfos();
}

zg::StartupStep const steps[] = {
    {kRankRemoteConnection, "remote-connection plug-in factory", &makeRemoteConnection, &releaseRemoteConnection},
};

zg::StartupSteps startupSteps{steps};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addRemoteConnectionSteps()
{
    zg::StartupSequence::add(startupSteps);
}

}  // namespace VOKAServerStartup_cpp
