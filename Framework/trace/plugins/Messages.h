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

// ---- Plug-in manager: plug-in lists, loading and instantiation. ----

// Plug-in lists. The text after the unmatched "|".
constexpr char const kMismatchedBar[] = "Error: Mismatched '|' in env_vars[i] at '%s'\n";
// The name, then the specification of the refused entry.
constexpr char const kNoFreeInstanceName[] =
    "Error: Plugin instance names '%s' and '%s0' to '%s99' are all taken; plugin \"%s\" is not loaded.\n";

// Loading. The specification, then one of the messages below.
constexpr char const kWhenLoading[] = "When loading plugin \"%s\":\n%s\n";
constexpr char const kErrorLoadingPrefix[] = "Error loading plugin: ";  // + the loader's text
constexpr char const kNoEntryPoints[] =
    "Plugin does not contain GetPlexon or Tavi entry points.Is this really a valid plugin ?";
constexpr char const kNullPlexon[] = "Plugin's GetPlexon method did return a 0 pointer.";
constexpr char const kNoFactory[] = "Plugin does not implement a PluginFactory method.";
// Tavi plug-ins: the specification.
constexpr char const kNoTaviInstance[] = "When loading plugin \"%s\":\nNo simlulation engine Tavi instance provided to "
                                         "TracePluginManager.\nForgot to call setTaviInstance()?\n";
constexpr char const kTaviLoadFailed[] = "When loading plugin \"%s\":\nplugin load failed!\n";

// Instantiation. Name, value, key (type "." instance name).
constexpr char const kUnknownParameter[] = "Warning: Unknown parameter |%s=%s| for %s\n";
// Specification, instance name.
constexpr char const kInstantiateFailed[] = "Failed to instantiate plugin \"%s\" instance \"%s\".\n";
// Specification, lowest revision wanted; no newline at the end.
constexpr char const kInstanceRevision[] = "Plugin \"%s\" does not implement PluginInstance interface of at least "
                                           "revision %u.\nPlease update the plugin to a newer version.";
// Instance name.
constexpr char const kNoParameterInfo[] =
    "Internal Error: Plugin instance '%s' parameter information is not present.\n";
// Data type.
constexpr char const kUnknownParamType[] = "Internal Error: unknown voka param type 0x%x\n";

}  // namespace plugins
}  // namespace msg
}  // namespace zg

#endif
