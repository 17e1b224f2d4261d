#ifndef FRAMEWORK_TRACE_PLUGINS_MESSAGES_H
#define FRAMEWORK_TRACE_PLUGINS_MESSAGES_H

// Message texts of the trace plugins, each exactly as the system prints it.

namespace zg {
namespace msg {
namespace plugins {

// Plug-in instance registration and the factory plug-in template.
constexpr char const kInstancesRegistryName[] =
    "TracePluginInstancesManager::RegisterInstances::pluginInterfaceRegistry";
constexpr char const kPhaseInitialPluginLoadingComplete[] = "INITIAL_PLUGIN_LOADING_COMPLETE";
constexpr char const kPhasePluginsConnectToPlugins[] = "PLUGINS_CONNECT_TO_PLUGINS";
constexpr char const kVerboseTracePluginsVariable[] = "VLM_TRACE_PLUGINS_VERBOSE";
constexpr char const kVerbosePluginsVariable[] = "VLM_PLUGINS_VERBOSE";
constexpr char const kPluginInstanceInterface[] = "PluginInstance0";
constexpr char const kPluginFactoryInterface[] = "PluginFactory0";
constexpr char const kParameterInterface[] = "ParameterInterface0";
constexpr char const kSystemTraceInterface[] = "SystemTraceInterface1";
constexpr char const kRuvoRegistryComponent[] = "ruvoRegistry";
constexpr char const kGlobalInterfaceRegistry[] = "(global interface registry)";
constexpr char const kAddingVOKAInterface[] = "Adding VOKA interface for plugin %s\n";
constexpr char const kInterfaceNotFound[] =
    "TracePluginInstancesManager::AddInterface(): interface '%s' not found (in component %s)\n";
constexpr char const kComponentRegistryNotFound[] =
    "TracePluginInstancesManager::AddInterface(): component registry not found in global interface registry\n";
constexpr char const kComponentNotFound[] = "TracePluginInstancesManager::AddInterface(): component '%s' not found\n";
constexpr char const kRegisterSimulationError[] =
    "RegisterSimulation() call of plugin instance \"%s\" returned error VOKA_STATUS_%s.\n";
constexpr char const kRegisteredPlugin[] = "Successfully registered plugin \"%s\" with simulation.\n";
constexpr char const kPluginErrorAborting[] = "Error in plugin detected, aborting.\n";
constexpr char const kPluginErrorPrefix[] = "%s: ERROR - ";
constexpr char const kNullSimulation[] = "NULL Plexon simulation pointer registered";
constexpr char const kSimulationInterfaceMissing[] = "Required simulation interface is not available";
constexpr char const kSimulationNotCompatible[] = "Simulation %s is not compatible";
constexpr char const kRegisterFactoryFailed[] = "Failed to register factory through %s";

}  // namespace plugins
}  // namespace msg
}  // namespace zg

#endif
