/*
 * Holds the server's texts as constants: names, log lines, error messages, event descriptions and
 * the JSON descriptions of the global functions. Three kinds need different handling: texts with %
 * conversions are printf formats, fragments are joined around a name or number by the caller, and
 * the rest are used whole. The JSON texts are built from adjacent literals that are joined without
 * a separator, so a space between words must stand inside one of the pieces. As namespace-scope
 * constexpr arrays they have internal linkage, so several source files can include them without
 * clashing.
 */
#ifndef DEBUG_TAVI_SERVER_MESSAGES_H
#define DEBUG_TAVI_SERVER_MESSAGES_H

// Every text that the Tavi server code prints or returns, in one place, one
// block per part of the library. Format strings take printf arguments in the
// order their comment gives.

namespace tavi {
namespace msg {

// ---- Global instance: registry, routing, global functions and events,
// plug-ins, event thread. ----

// Identity of instance 0.
constexpr char const kGlobalInstanceVersion[] = "11.23.1";
// Plain identifier without dots, unlike kSimulationEngineName, which has the form of a
// hierarchical instance name.
constexpr char const kGlobalInstanceComponentName[] = "TaviGlobalInstance";
constexpr char const kGlobalLoggerName[] = "TaviGI";
// Two hierarchy levels; the first, "framework", is one of the three classes that
// kInfoRegisterInstance allows, so a new name has to keep such a first level.
constexpr char const kSimulationEngineName[] = "framework.SimulationEngine";
// This is only the text of a C++ type expression; as a string it is not evaluated here.
constexpr char const kGlobalTypeText[] = "std::remove_pointer<decltype(this)>::type";
constexpr char const kLogMessagesVariable[] = "TAVI_GLOBAL_INSTANCE_LOG_MESSAGES";

// Registry and routing.
constexpr char const kInvalidChannelId[] = "Invalid channelId";
// Appended to the requested name: with the counter at 2, "client.dbg" becomes "client.dbg_2". The
// underscore keeps the last level a valid C identifier, which a dot followed by a digit would not.
// The counter must be passed as unsigned long long to match %llu.
constexpr char const kUniquifySuffix[] = "_%llu";  // the counter
// The name comes before the id; swapping them would make %s treat a number as a pointer. The line
// brings its own newline, so the caller adds none.
constexpr char const kRegisteredNewInstance[] =
    "TaviGlobalInstance: registered new instance '%s' with instId=%llu\n";  // name, id
// Log line with the id, while kUnknownInstanceResponse has no conversion and serves as a fixed
// text.
constexpr char const kUnknownInstanceLine[] = "TaviGlobalInstance::taviHandleMessage(): unknown instance id %llu\n";
constexpr char const kUnknownInstanceResponse[] =
    "unknown instance id in taviHandleMessage(), instance id not registered in instance registry";
// Pairs with kUnregisterExit; an entry line without its exit line in a log shows that the call did
// not run to its normal end.
constexpr char const kUnregisterEntered[] =
    "TaviGlobalInstance:unregisterInstanceAndGenerateEvent entered with aInstId=%llu\n";  // id
constexpr char const kUnregisterExit[] = "TaviGlobalInstance:unregisterInstanceAndGenerateEvent exit\n";
// The id is %llu and comes first, the exception text is %s. Pass the text as an argument and never
// as part of the format, since it may itself contain percent signs.
constexpr char const kDroppedInRouting[] =
    "TaviGlobalInstance::taviHandleMessage(): message for instance id %llu dropped: %s\n";      // id, exception text
// Both conversions are %s, so the compiler cannot notice swapped arguments: the source goes first,
// then the reason.
constexpr char const kEventFailed[] = "TaviGlobalInstance: sending the event %s failed: %s\n";  // source, text

// Global functions.
constexpr char const kInvalidChannelLine[] =
    "TaviGlobalInstance::instanceRegistry_registerInstance(): channelId is not a valid channel\n";
// Joined rather than formatted, so a percent sign in the name does no harm. For "client.dbg" the
// whole reads: instance "client.dbg" already registered and uniquify=false. The opening quote is
// here and the closing one in the suffix, so change both together.
constexpr char const kAlreadyRegisteredPrefix[] = "instance \"";  // then the name and:
constexpr char const kAlreadyRegisteredSuffix[] = "\" already registered and uniquify=false";
constexpr char const kFailedToAddInstance[] = "failed to add instance";
// Counterpart of kNameNotRegistered: this one is for a lookup by id, the other for a lookup by
// name. Neither has room for the value that was looked up.
constexpr char const kInstIdNotRegistered[] = "instance with this id is not registered in the instance registry";
constexpr char const kFailedToUnregister[] = "failed to unregister instance";
// Concerns instance 0, which holds the registry itself.
constexpr char const kGlobalInstanceStays[] = "the global instance cannot be unregistered";
constexpr char const kErrorGettingProperties[] = "error while getting properties";
constexpr char const kNameNotRegistered[] = "instance with this name is not registered in the instance registry";
// Matches the instanceSet argument of kInfoSetStateAll, whose ids must all be known.
constexpr char const kUnknownIdInInstanceSet[] = "Found an unknown instance id in instanceSet";
// This text and the two after it separate the three server calls: start fails when a server is
// running, stop and the port query fail when none is.
constexpr char const kServerAlreadyRunning[] = "Failed to start Tavi server. Tavi server is already running";
constexpr char const kServerNotRunningStop[] = "Cannot stop Tavi server. Tavi server is not running";
constexpr char const kServerNotRunningPort[] = "Failed to get server port. Tavi server is not running";
// Builds the connection string for a start by port range. Ports 7100 and 7163 give
// "tcpserver,port=7100,endport=7163". The keywords have to agree with the syntax described in
// kInfoTcpServerStart, and there are no spaces around the commas.
constexpr char const kTcpServerSpecPort[] = "tcpserver,port=";  // then the first port and:
constexpr char const kTcpServerSpecEndPort[] = ",endport=";     // then the last port
constexpr char const kTcpServerUnavailable[] = "The Tavi TCP server is not available in this process";
// Ports are declared as NumberU64 in the function descriptions, so 65536 fits the argument
// although the highest TCP port is 65535.
constexpr char const kPortTooLarge[] = "Port is too large";
constexpr char const kFailedToConnectService[] = "Failed to connect to TaviService";
constexpr char const kErrorConnectingService[] = "Error connecting to TaviService";
constexpr char const kServiceClientNotCreated[] = "Cannot disconnect Tavi Client.Tavi client not created";
constexpr char const kFailedToDisconnectService[] = "Failed to disconnect from TaviService.";
constexpr char const kServiceClientUnavailable[] = "The Tavi service client is not available in this process";
// The five level names are also spelled out in kFieldSeverityText and kInfoLoggerLogMessage; a
// change to the set has to be made in all three.
constexpr char const kUnsupportedSeverity[] = "Unsupported severity level value. Must be one of \"DEBUG\", \"INFO\", "
                                              "\"WARNING\", \"ERROR\", \"FATAL_ERROR\".";
constexpr char const kFailedToLogMessage[] = "Failed to log message";
// ecInstId is the instance that receives the callbacks, which may differ from the one that owns
// the event stream.
constexpr char const kCallbackNotRegistered[] =
    "ecInstId is not registered in the instance registry: event callbacks go only to registered instances";

// Requests that arrive over connections.
constexpr char const kSocketFdInProcessOnly[] =
    "socketfd is accepted only from callers inside this process, not over a connection";
// Starts with a space because the function name is put directly before it.
constexpr char const kNotForRemotePeers[] = " is not available to peers on other hosts";  // after the function name
// Both arguments are strings, so their order is not checked by types: function first, then peer.
constexpr char const kRefusedRemoteLine[] = "TaviGlobalInstance: refused %s from %s\n";   // function, peer address

// Global event sources.
constexpr char const kRegistryChangedSource[] = "TAVI_INSTANCE_REGISTRY_CHANGED";
// Comes before kShutdownLeaveSource: between the two, instances may still call each other, and
// after the second they may not. Clients find a source by this exact string, so it is part of the
// interface.
constexpr char const kShutdownEnterSource[] = "TAVI_SHUTDOWN_ENTER";
constexpr char const kShutdownLeaveSource[] = "TAVI_SHUTDOWN_LEAVE";
constexpr char const kLogMessageSource[] = "TAVI_LOG_MESSAGE";
constexpr char const kRegistryChangedSourceText[] =
    "This event is generated whenever the list of registered instances changed.";
// States the contract for listeners: cleanup that needs another instance belongs in the handler of
// this event, since the leave event is too late for it.
constexpr char const kShutdownEnterSourceText[] =
    "This event is generated when the Tavi system is about to be shut down. This represents the last opportunity "
    "for instances to make calls to other remaining instances.";
constexpr char const kShutdownLeaveSourceText[] =
    "This event is generated when the Tavi system shut down is complete in the sense that from now on no instance "
    "should talk to any other instance. Instances can consider themselves unregistered from the instance registry "
    "upon receiving this event.";
constexpr char const kLogMessageSourceText[] =
    "This event emits global log messages generated by any instance. It typically emits log messages of "
    "simulation components.";
// The two quoted words are the values a listener compares with, so they must stay equal to what
// the event really sends.
constexpr char const kFieldEventText[] = "Event which happened. Must be one of \"added\" or \"removed\"";
constexpr char const kFieldInstIdText[] = "Instance id of the instance which was just added/removed.";
constexpr char const kFieldInstNameText[] = "Instance name of the instance which was just added/removed.";
constexpr char const kFieldMessageText[] = "Log message generated by any instance.";
// Severity travels as one of these words, not as a number.
constexpr char const kFieldSeverityText[] =
    "Severity level of the message. Must be one of DEBUG, INFO, WARNING, ERROR, FATAL_ERROR.";

// Plug-ins.
constexpr char const kPluginEntryPoint[] = "taviInitPlugin";
// Needs kQuote after the path; without it the quotation stays open.
constexpr char const kFailedToOpenDso[] = "Failed to open DSO \"";        // then the path and kQuote
// For the entry point the parts give: Failed to find symbol "taviInitPlugin": followed by the
// system's text.
constexpr char const kFailedToFindSymbol[] = "Failed to find symbol \"";  // then the name, kQuote, ": ", system text
constexpr char const kQuote[] = "\"";
constexpr char const kInvalidPluginEntry[] = "Invalid plugin entry point";
// Its quotation is closed by kPluginAlreadyLoaded, so kQuote is not needed here.
constexpr char const kPluginPrefix[] = "Plugin \"";  // then the path and:
constexpr char const kPluginAlreadyLoaded[] = "\" has already been loaded";
constexpr char const kErrorLoadingPlugin[] = "Error loading plugin";

// Event thread.
constexpr char const kEventThreadName[] = "VLM Tavi Events";

// Function descriptions, as instance_getFunctionInfo reports them.
constexpr char const kInfoRegisterInstance[] =
    "{\"description\": \"Registers a new instance in the global instance registry and assigns an instance id "
    "('instId') to it.\",\"args\": {\"instName\": {\"description\": \"Hierarchical instance name. Hierarchy levels "
    "are separated by dots ('.'). The first hierarchy level defines the class this instance belongs to, namely "
    "'component', 'client', or 'framework'. Instance names must not start or end with a dot and must not contain "
    "two adjacent dots. The instance name elements that are separated by dots must be C identifiers. For invalid "
    "instance names, E_invalid_instName is returned.\",\"type\": \"String\"},\"channelId\": {\"description\": "
    "\"For in-process instances, this is mandatory. It indicates the TaviInterface communication of the caller "
    "of this function. For out-of-process instances, for example ones that are connected using TCP, this is ignored "
    "and should be omitted.\",\"type\": \"NumberU64\",\"optional\": true},\"uniquify\": {\"description\": \"Iff "
    "True, uniquify name if 'instName' already exists, by appending a suffix to 'instName' such that 'instance' "
    "+ 'suffix' is a unique instance name. This should only ever be used by 'client' instances, for example debuggers "
    "and plug-ins, not by 'component' instances, which should choose a unique name based on the system hierarchy. "
    "Instances should use a meaningful stem as 'instName', for example the name of a debugger or a plug-in instance "
    "name.\",\"type\": \"Boolean\",\"optional\": true,\"defval\": false}},\"errors\": "
    "[\"E_invalid_instName\",\"E_instance_already_registered\"],\"retval\": "
    "{\"description\": \"Object containing the instId and the 'instName' of the registered instance. The opaque "
    "instance id uniquely and globally identifies the instance in the simulation until it is unregistered using "
    "instanceRegistry_unregisterInstance().\",\"type\": \"InstanceInfo\"}}";
// The argument is not named instId because that member selects the instance a request is routed
// to; the request would then reach the instance being removed instead of the registry. The errors
// list is informative for readers of the raw text: readFunctionInfo looks up description, args and
// retval only.
constexpr char const kInfoUnregisterInstance[] =
    "{\"description\": \"Unregisters an instance from the instance registry.\",\"args\": {\"aInstId\": "
    "{\"description\": "
    "\"Opaque number uniquely identifying the instance to be unregistered. This argument is intentionally not "
    "called 'instId' because this function is not targeted at the instance identified by this argument, but is "
    "targeted at the instance registry.\",\"type\": \"NumberU64\"}},\"errors\": "
    "[\"E_unknown_instance_id\"],\"retval\": "
    "{\"description\": \"Function has no return value.\",\"type\": \"Null\"}}";
// Two levels of escaping meet here. The source \\n leaves a backslash and an n, which a JSON
// parser turns into a line break, whereas a raw line break is not allowed inside a JSON string.
// Likewise \\\" leaves \" in the text, so the quote does not end the description early.
constexpr char const kInfoGetList[] =
    "{\"description\": \"Gets a list of all instances, optionally filtered by a specific prefix.\\nOptionally "
    "also get the instance properties of all returned instances. This allows you to conveniently inspect the "
    "instance properties, for example to extract all core/CPU components, without first manually needing to call "
    "instance_getProperties() on all instances.\",\"args\": {\"prefix\": {\"description\": \"Only return instances "
    "whose hierarchical instance name starts exactly with 'prefix' or is exactly 'prefix'. Only complete parts "
    "of the hierarchical names are matched, that is, prefix=\\\"component.root.ram\\\" does not match "
    "\\\"component.root.ramdevice\\\", "
    "but does match \\\"component.root.ram.bank0\\\" and also matches \\\"component.root.ram\\\".\\nThe primary "
    "use case of 'prefix' is to conveniently query only a specific class of instances, for example all components "
    "of a simulation using prefix=\\\"component\\\".\\nIf this is missing or empty, all instances are returned. "
    "If no matching instance is found, an empty list is returned, rather than an error.\",\"type\": "
    "\"String\",\"optional\": "
    "true},\"getProperties\": {\"description\": \"Include instance properties in the returned instance infos. "
    "By default instance properties are not returned, just instId and instName. This is a convenience feature. "
    "Requesting properties calls instance_getProperties() on all returned instances since instance properties "
    "are not stored in the instance registry.\",\"type\": \"Boolean\",\"optional\": true}},\"errors\": [],\"retval\": "
    "{\"description\": \"InstanceInfo Objects describing the instances matching 'prefix', optionally including "
    "instance properties.\",\"type\": \"InstanceInfo[]\"}}";
// Uses aInstId for the same routing reason as kInfoUnregisterInstance.
constexpr char const kInfoGetInstanceInfoByInstId[] =
    "{\"description\": \"Gets the instance name for an instance id.\",\"args\": {\"aInstId\": {\"description\": "
    "\"Instance id of the instance to look up. This argument is intentionally not called 'instId' because this "
    "function is not targeted at the instance identified by this argument, but is targeted at the instance "
    "registry.\",\"type\": "
    "\"NumberU64\"}},\"errors\": [\"E_unknown_instance_id\"],\"retval\": {\"description\": \"InstanceInfo object "
    "containing the name and instId of an instance.\",\"type\": \"InstanceInfo\"}}";
// The reverse lookup of kInfoGetInstanceInfoByInstId; both return an InstanceInfo, so callers can
// treat the results alike.
constexpr char const kInfoGetInstanceInfoByName[] =
    "{\"description\": \"Gets the instance Id for a named instance.\",\"args\": {\"instName\": {\"description\": "
    "\"Instance name of the instance to look up.\",\"type\": \"String\"}},\"errors\": "
    "[\"E_unknown_instance_name\"],\"retval\": "
    "{\"description\": \"InstanceInfo object containing the name and instId of an instance.\",\"type\": "
    "\"InstanceInfo\"}}";
// The call sets every supporting instance, not just the listed ones. With instances 3, 4 and 5,
// enable=true and the set [3] lets 3 run and stops 4 and 5. An empty set therefore acts on all of
// them: enable=false enables everything, enable=true disables everything.
constexpr char const kInfoSetStateAll[] =
    "{\"description\": \"Updates the execution state of all instances in the system that support per-instance "
    "execution control. This is a convenience function, calling perInstanceExecution_setState() on all instances "
    "in the system that support it.\",\"args\": {\"enable\": {\"description\": \"Iff True, enable execution of "
    "instructions or processing of work items for instances in 'instanceSet' and disable execution for all other "
    "instances. Iff False, disable execution for instances in 'instanceSet' and enable execution for all other "
    "instances.\",\"type\": \"Boolean\"},\"instanceSet\": {\"description\": \"List of instance ids for which "
    "execution should be enabled or disabled, depending on 'enable'. All instances that are not in this list "
    "are set to the opposite state. Can be empty.\",\"type\": \"NumberU64[]\"}},\"errors\": "
    "[\"E_unknown_instance_id\"],\"retval\": "
    "{\"description\": \"Function has no return value.\",\"type\": \"Null\"}}";
// Takes no arguments but still has an empty args object, because readFunctionInfo throws when that
// member is missing. Instances without per-instance execution control belong to neither set.
constexpr char const kInfoGetStateAll[] =
    "{\"description\": \"Gets the execution state of all instances in the system that support per-instance execution "
    "control. This is a convenience function, calling perInstanceExecution_getState() on all instances in the "
    "system that support it.\",\"args\": {},\"errors\": [],\"retval\": {\"description\": \"Object containing "
    "two members: 'enabledSet' and 'disabledSet'. Each member is an array of NumberU64 containing the set of "
    "instance ids for which execution is enabled or disabled, respectively.\",\"type\": \"Object\"}}";
// With the defaults the search covers 7100 to 7100 + 63 = 7163, that is 64 ports. A socketfd
// number has meaning only in the process that holds the descriptor.
constexpr char const kInfoTcpServerStart[] =
    "{\"description\": \"Start the Tavi server. This can be either a TCP server (by specifying "
    "connectionSpec=tcpserver) "
    "or the server is directly connected to a UNIX domain socket (by specifying "
    "connectionSpec=socketfd=N).\",\"args\": "
    "{\"connectionSpec\": {\"description\": \"Specify the type of server and its parameters. Supported connection "
    "types:\\n - tcpserver[,port=PORT][,endport=ENDPORT][,allowRemote]: Start TCP server on the first free port "
    "in the range [PORT..ENDPORT]. Default for PORT is 7100. Default for ENDPORT is PORT + 63. Only local connections "
    "are allowed, unless allowRemote is specified.\\n - socketfd=FD: Use socket file descriptor FD as an established "
    "UNIX domain socket connection.\\nGeneral parameters:\\n - verbose=N: Increase verbose level of server to "
    "level N (0..3).\",\"type\": \"String\"}},\"errors\": "
    "[\"E_server_already_running\",\"E_data_size_error\"],\"retval\": "
    "{\"type\": \"TcpServerStartResult\",\"description\": \"Parameters of the started server. TCP port number "
    "that the TCP server is listening on.\"}}";
// A function without a result still describes retval, with type Null, since readFunctionInfo
// requires the member.
constexpr char const kInfoTcpServerStop[] =
    "{\"description\": \"Stops the running Tavi server. Any instances connected using TCP are automatically "
    "unregistered "
    "in the process.\",\"args\": {},\"errors\": [\"E_server_not_running\"],\"retval\": {\"description\": \"Function "
    "has no return value.\",\"type\": \"Null\"}}";
constexpr char const kInfoTcpServerGetPort[] =
    "{\"description\": \"Gets the TCP port number that the Tavi server is listening on.\",\"args\": {},\"errors\": "
    "[\"E_server_not_running\"],\"retval\": {\"description\": \"TCP port number that the server is listening "
    "on.\",\"type\": \"NumberU64\"}}";
// The result is an array because one library may register several instances.
constexpr char const kInfoPluginLoad[] =
    "{\"description\": \"Loads a plug-in library.\",\"args\": {\"path\": {\"description\": \"Path to plug-in "
    "library to be loaded.\",\"type\": \"String\"}},\"errors\": [\"E_error_loading_plugin\"],\"retval\": "
    "{\"description\": "
    "\"List of InstanceInfo for instances registered by this plug-in.\",\"type\": \"InstanceInfo[]\"}}";
// Neither argument has an "optional" member, which means both are mandatory; writeArgumentInfo
// likewise writes that member only when it is true.
constexpr char const kInfoServiceConnect[] =
    "{\"description\": \"Connects to a local or remote Tavi service server.\",\"args\": {\"hostname\": "
    "{\"description\": "
    "\"Hostname of TaviService to connect to.\",\"type\": \"String\"},\"port\": {\"description\": \"Port of "
    "TaviService "
    "to connect to.\",\"type\": \"NumberU64\"}},\"errors\": "
    "[\"E_already_connected\",\"E_unknown_hostname\",\"E_socket_error\",\"E_not_compatible\",\"E_connection_refused\","
    "\"E_timeout\"],\"retval\": "
    "{\"description\": \"Function does not return a value.\",\"type\": \"Null\"}}";
// Takes the same host and port pair as the connect call, again both mandatory, to name the
// connection that is to end.
constexpr char const kInfoServiceDisconnect[] =
    "{\"description\": \"Disconnects from an already connected Tavi service server.\",\"args\": {\"hostname\": "
    "{\"description\": \"Hostname of the service to disconnect from.\",\"type\": \"String\"},\"port\": "
    "{\"description\": "
    "\"Port of the service to disconnect from.\",\"type\": \"NumberU64\"}},\"errors\": "
    "[\"E_socket_error\",\"E_not_connected\"],\"retval\": "
    "{\"description\": \"Function does not return a value.\",\"type\": \"Null\"}}";
// severityLevel is declared as a plain String without an enums list, so the permitted words appear
// only in the description.
constexpr char const kInfoLoggerLogMessage[] =
    "{\"description\": \"Emits a log message with a severity level.\",\"args\": {\"message\": {\"description\": "
    "\"The log message to emit.\",\"type\": \"String\"},\"severityLevel\": {\"description\": \"Severity level "
    "of the message. Must be one of DEBUG, INFO, WARNING, ERROR, FATAL_ERROR.\",\"type\": \"String\"}},\"errors\": "
    "[\"E_unsupported_argument_value\",\"E_internal_error\"],\"retval\": {\"description\": \"Function does not "
    "return a value.\",\"type\": \"Null\"}}";

}  // namespace msg
}  // namespace tavi

#endif
