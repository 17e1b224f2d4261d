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
// The name, then the plug-in text of the refused entry.
constexpr char const kNoFreeInstanceName[] =
    "Error: Plugin instance names '%s' and '%s0' to '%s99' are all taken; plugin \"%s\" is not loaded.\n";

// Loading. The plug-in text, then one of the messages below.
constexpr char const kWhenLoading[] = "When loading plugin \"%s\":\n%s\n";
constexpr char const kErrorLoadingPrefix[] = "Error loading plugin: ";  // + the loader's text
constexpr char const kNoEntryPoints[] =
    "Plugin does not contain GetPlexon or Tavi entry points.Is this really a valid plugin ?";
constexpr char const kNullPlexon[] = "Plugin's GetPlexon method did return a 0 pointer.";
constexpr char const kNoFactory[] = "Plugin does not implement a PluginFactory method.";
// Tavi plug-ins: the plug-in text.
constexpr char const kNoTaviInstance[] = "When loading plugin \"%s\":\nNo simlulation engine Tavi instance provided to "
                                         "TracePluginManager.\nForgot to call setTaviInstance()?\n";
constexpr char const kTaviLoadFailed[] = "When loading plugin \"%s\":\nplugin load failed!\n";
// Plug-in text, number described, number kept.
constexpr char const kTaviTooManyParameters[] =
    "Warning: Tavi plugin \"%s\" describes %zu instantiation parameters; only the first %zu are used.\n";
// Short name of the parameter.
constexpr char const kTaviInvalidValue[] = "Internal Error: invalid parameter value for param |%s|\n";
constexpr char const kTaviParameterNotFound[] = "Internal Error: Plugin parameter '%s' not found in set of supported "
                                                "instantiation parameters of Tavi plugin. Ignoring it.\n";

// Instantiation. Name, value, key (type "." instance name).
constexpr char const kUnknownParameter[] = "Warning: Unknown parameter |%s=%s| for %s\n";
// A value its parameter's type does not take: name, value, key, the reason
// the parameter check gives.
constexpr char const kRefusedUserValue[] = "Error: Invalid parameter |%s=%s| for %s: %s\n";
// Plug-in text, instance name.
constexpr char const kInstantiateFailed[] = "Failed to instantiate plugin \"%s\" instance \"%s\".\n";
// Plug-in text, lowest revision wanted; no newline at the end.
constexpr char const kInstanceRevision[] = "Plugin \"%s\" does not implement PluginInstance interface of at least "
                                           "revision %u.\nPlease update the plugin to a newer version.";
// Instance name.
constexpr char const kNoParameterInfo[] =
    "Internal Error: Plugin instance '%s' parameter information is not present.\n";
// Data type.
constexpr char const kUnknownParamType[] = "Internal Error: unknown voka param type 0x%x\n";

// Trace toggling. Each text is added to the warnings or errors of a toggle
// configuration as it stands (the newline that follows some of them included).
// Type warning: member name, expected and actual JSON type names.
constexpr char const kToggleWrongType[] = "Expected the value of the key %s to be a%s.\n"
                                          "Instead got type %s. Setting this value to default instead.\n";
constexpr char const kToggleNoRegistry[] = "Component registry is a nullptr\n";
constexpr char const kToggleTopLevel[] =
    "Top level of JSON parameter given does not start with either an array or object.\n";
// Key prefix ("start" or "stop").
constexpr char const kToggleMultipleTokens[] =
    "Detect multiple occurrences of %s which may only appear once in a group.\n"
    "Ignoring the additional occurrence.\n";
// Method name as given.
constexpr char const kToggleBadMethod[] = "Method '%s' is not a valid method. Using 'exact' method instead. \n"
                                          "Please refer to the 'help' parameter for a list of all valid methods.\n";
// Component name.
constexpr char const kToggleNoInterface[] = "%s was found, but it does not support the ToggleRUVOInterface.\n";
// Unit name.
constexpr char const kToggleMissingPlugin[] =
    "Missing trace plugin: %s. If this was intended then add the argument in the JSON: \"required\" : false\n\n";
// Member name.
constexpr char const kToggleInvalidParameter[] =
    "Parameter %s is not a valid parameter. Use the 'help' argument to see a list of valid parameters\n";
// Number of profiles installed so far.
constexpr char const kToggleEmptyTokens[] =
    "At index: %zu of JSON. An empty start token and empty stop token are not allowed at the same time.\n"
    "Skipping this profile.\n";
// Shown for the value "help".
constexpr char const kToggleHelp[] =
    "The configuration is JSON formatted.\n"
    "Its top level is either one object, which is one profile, or an array of objects, one profile each.\n"
    "Whenever a line of output is complete, every profile compares it with its start token while its units are\n"
    "disabled and with its stop token while they are enabled; on a match it enables or disables its units.\n"
    "\n"
    "Keys of a profile:\n"
    "  \"start\"         The start token, matched exactly. Without a start token the profile starts enabled;\n"
    "                  with one, its units are disabled until a line matches it.\n"
    "  \"start_exact\"   The start token; the whole line must equal it.\n"
    "  \"start_substr\"  The start token; the line must contain it.\n"
    "  \"stop\"          The stop token, matched exactly. Without a stop token the profile is never disabled.\n"
    "  \"stop_exact\"    The stop token; the whole line must equal it.\n"
    "  \"stop_substr\"   The stop token; the line must contain it.\n"
    "  \"units\"         Array of the names of the trace plugins the profile switches.\n"
    "                  Default: every trace plugin that can be switched.\n"
    "  \"required\"      true or false: whether each unit named in \"units\" must exist. Default: true.\n"
    "                  A unit that is not required and not found is left out.\n"
    "\n"
    "Examples:\n"
    "  Start tracing when a line \"Test0\" is printed, and never stop:\n"
    "    {\"start\": \"Test0\"}\n"
    "  Trace from a line \"Test0\" to a line \"Test Passed!\":\n"
    "    {\"start\": \"Test0\", \"stop\": \"Test Passed!\"}\n"
    "  Two profiles; the first stops two named plugins, if present, once a line contains \"root>\":\n"
    "    [{\"stop_substr\": \"root>\", \"units\": [\"Dorvik\", \"Other\"], \"required\": false},\n"
    "     {\"start_substr\": \"Booting\"}]\n"
    "\n"
    "Notes:\n"
    "  Several profiles may name the same unit; the unit keeps its own count of how often it was enabled and\n"
    "  disabled.\n"
    "  A profile may not have both an empty start token and an empty stop token.\n"
    "  A line ends at any control character other than a tab, \"\\n\" included.\n";

}  // namespace plugins
}  // namespace msg
}  // namespace zg

#endif
