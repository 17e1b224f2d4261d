#ifndef FRAMEWORK_ZG_MESSAGES_H
#define FRAMEWORK_ZG_MESSAGES_H

// Every text that the component framework core prints or returns, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// Interface discovery.
// Revision refused by a registry with a hint: requested revision, interface name,
// available revision, hint text.
constexpr const char kNewerRevisionRequested[] =
    "Error: Newer revision '%u' of interface '%s' requested than available (%u).\n       %s";
constexpr const char kHintNewerModel[] = "You need a newer release of the model to work with this plugin.\n";
constexpr const char kHintNewerTool[] = "You need a newer release of the tool to work with this plugin.\n";

// Parameter values: glob patterns (exception texts) and checks of parameter texts.
constexpr const char kGlobRunawayBracket[] = "In GlobStyleMatch(): Runaway ']' in pattern";
constexpr const char kGlobTrailingBackslash[] = "In GlobStyleMatch(): '' must not be last char in pattern.";
constexpr const char kParamStringTooLong[] = "string value length exceeds maximum";
constexpr const char kParamInvalidBool[] = "invalid boolean value";
constexpr const char kParamInvalidInteger[] = "invalid integer value";
constexpr const char kParamOutOfRange[] = "value is out of range";
constexpr const char kParamUnknownType[] = "unknown parameter type";

// Multithreading-domain term parser. Each message is followed by the echoed text;
// the caret line is indented by the message's length.
constexpr const char kMTExpectedOpenParen[] = "Expected to find '(' : ";
constexpr const char kMTExpectedName[] = "Expected to find name : ";
constexpr const char kMTExpectedCloseParen[] = "Expected ')': ";
constexpr const char kMTExpectedComma[] = "Expected ',': ";
constexpr const char kMTExpectedMoreAfterComma[] = "Expected more after ',': ";
constexpr const char kMTErrorCaret[] = "^--- HERE\n";

// JSON values: exception texts. Arguments in order: actual and requested type
// names; the member name; index and element count; the value and the type name.
constexpr const char kJsonWrongType[] = "tried to access value of type %s as %s";
constexpr const char kJsonNoKey[] = "JSON object has no key \"%s\"";
constexpr const char kJsonIndexOutOfRange[] = "JSON array index out of range (index %llu but array size %llu)";
constexpr const char kJsonTooLarge[] = "Value %llu is too large for %s";
constexpr const char kJsonTooSmall[] = "Value %lld is too small for %s";
constexpr const char kJsonInvalidKey[] = "<invalid>";

// JSON reader. Each message is appended as kJsonReaderError: message, line, column.
constexpr const char kJsonReaderError[] = "Error: %s\nat line %u column %u\n";
constexpr const char kJsonInvalidValue[] = "Invalid value";
constexpr const char kJsonNoIntegralPart[] = "Number has no integral part";
constexpr const char kJsonNegativeHex[] = "Negative hexadecimal number";
constexpr const char kJsonInvalidHex[] = "Invalid hex number";
constexpr const char kJsonLeadingZero[] = "Invalid non-zero number with leading zero";
constexpr const char kJsonNoFractionDigits[] = "Number has a decimal point but no fractional digits";
constexpr const char kJsonNoExponentDigits[] = "Number has exponent with no digits";
constexpr const char kJsonBadUnicodeEscape[] = "\\u must be followed by 4 hex digits in the range 0000-00FF";
constexpr const char kJsonUnicodeEscapeRange[] =
    "\\u must be followed by 4 hex digits in the range 0000-00FF. Value out of range";
constexpr const char kJsonInvalidString[] = "Invalid string";
constexpr const char kJsonInvalidPair[] = "Invalid pair";
constexpr const char kJsonExpectingMember[] = "Invalid object, expecting another member after ','";
constexpr const char kJsonTrailingText[] = "Non-whitespace characters found after object";
// Nesting limit of the reader: the limit.
constexpr const char kJsonTooDeep[] = "Nesting deeper than %u levels";

// Checkpoints. A %s after an operation name and "(" takes the name in double
// quotes, or nothing for an unnamed element.
constexpr const char kCpErrorPrefix[] = "Error: %s";
constexpr const char kCpFailedToReadStream[] = "Failed to read stream";
constexpr const char kCpErrorParsingJson[] = "Error parsing JSON";
constexpr const char kCpPreconditionsFailed[] = "Checkpointing preconditions do not hold true";
constexpr const char kCpStreamAlreadyOpen[] = "Stream \"%s\" is already open";
// Comparison: path of the value, stored value, current value.
constexpr const char kCpInconsistent[] = "%s is inconsistent: Expected %s, found %s";
constexpr const char kCpFieldNamedInArray[] =
    "field(%s, ...) current container is an array, so cannot have named members";
constexpr const char kCpFieldUnnamedInObject[] = "field(...) current container is an object, so members must be named";
constexpr const char kCpFieldExists[] = "field %s already exists";
constexpr const char kCpStartObjectNamedInArray[] =
    "start_object(%s) current container is an array, so cannot have named members";
constexpr const char kCpStartObjectUnnamedInObject[] =
    "start_object() current container is an object, so members must be named";
constexpr const char kCpStartArrayNamedInArray[] =
    "start_array(%s) current container is an array, so cannot have named members";
constexpr const char kCpStartArrayUnnamedInObject[] =
    "start_array() current container is an object, so members must be named";
constexpr const char kCpMemberExists[] = "member %s already exists";
constexpr const char kCpEndArrayUnnamedInObject[] =
    "end_array() current container is an object, so members must be named";
constexpr const char kCpEndArrayOnObject[] = "end_array(%s) current item is an object not an array";
constexpr const char kCpEndArrayMismatch[] = "end_array(%s) does not match current array";
constexpr const char kCpEndArrayNamedInArray[] =
    "end_array(%s) current container is an array, so cannot have named members";
// Elements left unread: name, number read, element count.
constexpr const char kCpEndArrayUnconsumed[] =
    "end_array(%s) called before all elements were consumed. %lluitems consumed but array has %llu elements";
constexpr const char kCpEndArrayNoStart[] = "end_array(%s) has no matching start_array";
constexpr const char kCpEndObjectUnnamedInObject[] =
    "end_object() current container is an object, so members must be named";
constexpr const char kCpEndObjectOnArray[] = "end_object(%s) current item is an array not an object";
constexpr const char kCpEndObjectMismatch[] = "end_object(%s) does not match current object";
constexpr const char kCpEndObjectNamedInArray[] =
    "end_object(%s) current container is an array, so cannot have named members";
constexpr const char kCpEndObjectNoStart[] = "end_object(%s) has no matching start_object";
// Checkpoint trace sources: names and descriptions, and the message field.
constexpr const char kCpTraceSaveStart[] = "CHECKPOINT_SAVE_START";
constexpr const char kCpTraceSaveStartDesc[] = "Checkpoint save about to start";
constexpr const char kCpTraceSaveEnd[] = "CHECKPOINT_SAVE_END";
constexpr const char kCpTraceSaveEndDesc[] = "Checkpoint save completed";
constexpr const char kCpTraceRestoreStart[] = "CHECKPOINT_RESTORE_START";
constexpr const char kCpTraceRestoreStartDesc[] = "Checkpoint restore about to start";
constexpr const char kCpTraceRestoreEnd[] = "CHECKPOINT_RESTORE_END";
constexpr const char kCpTraceRestoreEndDesc[] = "Checkpoint restore completed";
constexpr const char kCpTraceMessage[] = "CHECKPOINT_MESSAGE";
constexpr const char kCpTraceMessageDesc[] = "Report error messages from the checkpointing process";
constexpr const char kCpTraceMessageField[] = "message";
constexpr const char kCpTraceMessageFieldDesc[] = "Message contents.";

// Ports and connectors: names of objects not yet adopted by an owner.
constexpr const char kUnpublishedPortName[] = "(unpublished port)";
constexpr const char kUnusedConnectorName[] = "(unused connector)";
// Failed port connection, on standard output before the process exits with 1.
// Behaviour name, source connector, target connector (hierarchical names).
constexpr const char kConnectFailed[] = "Connecting '%s' from %s to %s : FAILED\n";
// Behaviour name.
constexpr const char kIncompatibleBehaviour[] = "*** ERROR: incompatible '%s' behavior in port protocols.\n";
constexpr const char kCannotConnectBehaviours[] = "  Cannot connect the following two behaviors:\n";
// Hierarchical name, type name.
constexpr const char kConnectSource[] = "    Source: \"%s\" (%s)\n";
constexpr const char kConnectTarget[] = "    Target: \"%s\" (%s)\n";
constexpr const char kFailingDumpsBegin[] = "----- detailed dumps of failing connectors -----\n";
constexpr const char kFailingDumpsEnd[] = "----- end detailed dumps of failing connectors -----\n";
// Port dump: hierarchical name; protocol name; hierarchical name.
constexpr const char kPortDumpBegin[] = "<<< Port: %s\n";
constexpr const char kPortDumpProtocol[] = "ProtocolID : Protocol[%s]\n";
constexpr const char kPortDumpEnd[] = ">>> Port: %s\n";
// A call that no implementation answers, on standard error before the connector's dump.
constexpr const char kUndefinedBehaviourCall[] = "*** Call to undefined behaviour:\n";
// Connector dumps. Lists of linked connectors: kDumpListStart, then one
// kDumpListItem (hierarchical name) each; an empty list ends with "\n".
constexpr const char kDumpListStart[] = ": \n";
constexpr const char kDumpListItem[] = "    %s\n";
// Directed connector: hierarchical name, address, kLocal or kNotLocal.
constexpr const char kMasterConnectorDump[] = "MasterConnector: %s(%s), %s";
constexpr const char kSlaveConnectorDump[] = "SlaveConnector:  %s(%s), %s";
constexpr const char kLocal[] = "local";
constexpr const char kNotLocal[] = "not local";
// Number of targets; number of sources.
constexpr const char kConnectedToSlaves[] = ", connected to %zu slaves";
constexpr const char kConnectedFromMasters[] = "  connected from %zu masters";
// Address of the cached binding set, then its normal and call-id counts, or kNoBehaviours.
constexpr const char kActiveBehaviourList[] = "Active behaviour list @%s: ";
constexpr const char kActiveBehaviourCounts[] = "%zu normal behaviours\n%zu call id behaviours\n";
constexpr const char kNoBehaviours[] = "0 behaviours\n";
// Number of own normal bindings.
constexpr const char kPrecallBindings[] = "%zu normal precall bindings\n";
// Peer connector: hierarchical name, address, number of peers.
constexpr const char kPeerConnectorDump[] = "PeerConnector: %s(%s), connected to %zu peers";
// Group address; then one kDumpListItem per member.
constexpr const char kPeerGroup[] = "  Peer Group @%s\n";
// Cached binding set address, normal count, call-id count.
constexpr const char kPeerActiveList[] = "  Active behaviour list: %s (%zu normal behaviours and %zu call id behaviours)";
constexpr const char kPeerNullActiveList[] = "  NULL active behaviour list";
// Local normal, local call-id and default binding counts.
constexpr const char kPeerBindingCounts[] =
    "\n  %zu normal local bindings\n  %zu call id local bindings\n  %zu default bindings\n";

// Operating-system services. Fatal stop: the failed call's name; then either
// the error code and its system message, the code alone, or a line end.
constexpr const char kFatalCallFailed[] = "FATAL ERROR: call to %s() failed";
constexpr const char kFatalCallFailedCode[] = " [%u - %s]\n";
constexpr const char kFatalCallFailedCodeOnly[] = "[%u]\n";
constexpr const char kFailedToTranslateError[] = "Failed to translate error";
// A per-user shared object that belongs to someone else: system name, owner's user id.
constexpr const char kSharedObjectForeignOwner[] =
    "FATAL ERROR: shared object %s belongs to user id %u, not to this user; refusing to use it\n";

// Process object registry: the reason of a fatal error in the directory or in a block.
constexpr const char kGlobalPointerFatal[] = "FATAL ERROR: TOVARO - GlobalPointer \"%s\"\n";
constexpr const char kObjectRegistryFatal[] = "FATAL ERROR: TOVARO - ObjectRegistry \"%s\"\n";
constexpr const char kTableTypeMismatch[] = "table type mismatch";
constexpr const char kPointerTypeMismatch[] = "pointer type mismatch";
constexpr const char kUnexpectedHandle[] = "unexpected handle in memory";
constexpr const char kRegistryFull[] = "registry full";
constexpr const char kTypeMismatch[] = "type mismatch";
constexpr const char kDirectoryFull[] = "directory full: too many processes of this user hold object registries";

// Environment variables and process-wide singletons.
constexpr const char kEnvVarNotPresent[] = "environment variable not present";
// Malformed singleton-table variable: variable name, value.
constexpr const char kInvalidEnvVarValue[] = "ERROR: Invalid environment var %s value: %s";
constexpr const char kBriselNotFound[] =
    "The Brisel dynamic library was not found.\n"
    "For improved robustness, either copy the library in the executable folder\n"
    "or set the env. variable TOVARO_SINGLETON_REGISTRY to the full library path.\n"
    "WARNING: Continuing without the shared object registry library.\n";
constexpr const char kBriselSymbolsMissing[] =
    "Symbols are missing from the Brisel library\n"
    "Are you using the most updated library? Did you set the correct library path?\n"
    "If yes, please contact Velmont support.\n"
    "WARNING: Continuing without the shared object registry library.\n";

// Component bases. Published port names of every hand-written component.
constexpr const char kControlPortName[] = "$control";
constexpr const char kExtraControlPortName[] = "$extra_control_port";
// Duplicate publication: name, the new port's hierarchical name, its address.
constexpr const char kPublishPortExists[] = "publishPeerPort(%s, %s @%p) : a port with that name already exists!\n";
// Lookup of a name that is not published: name, component's hierarchical name
// and type name; then kPublishedPortsAre and one entry (name, port type name)
// per published port.
constexpr const char kFindPortFailed[] = "findPort() failed for '%s' in %s (%s)\n";
constexpr const char kPublishedPortsAre[] = "Published ports are:\n";
constexpr const char kPublishedPortEntry[] = "\t%s\t%s\n";
// Component message prefixes by severity (-2, -1, 0, 1, 2).
constexpr const char kPrefixFatal[] = "FATAL ERROR: ";
constexpr const char kPrefixError[] = "ERROR: ";
constexpr const char kPrefixWarning[] = "WARNING: ";
constexpr const char kPrefixInfo[] = "INFO: ";
constexpr const char kPrefixDebug[] = "DEBUG: ";

// Protocol names of the framework's port classes.
constexpr const char kControlProtocolName[] = "ORVAN::Builtin.ControlProtocol";
constexpr const char kSignalProtocolName[] = "ORVAN::zg.Signal";
constexpr const char kBusProtocolName[] = "ORVAN::pv.Wendra";
constexpr const char kDeviceProtocolName[] = "ORVAN::pv.PVDevice";

// Component registry access: error texts of zg::obtainComponentInterface.
constexpr const char kRegistryHolderNull[] = "componentRegistryInterface pointer may not be NULL";
constexpr const char kRegistryComponentNameNull[] = "componentName pointer may not be NULL";
constexpr const char kRegistryIfNameNull[] = "ifName pointer may not be NULL";
constexpr const char kRegistryNotFound[] = "ComponentRegistry interface not found";
constexpr const char kRegistryComponentNotFound[] = "component not found in component registry";
constexpr const char kRegistryInterfaceNotFound[] = "interface not found";

// Parameter log. The open failure is followed by the file name and "'", without
// a line end; the rule line frames each instance's heading.
constexpr const char kParamsLogUnableToOpen[] = "ParamsLogger: Unable to open file '";
constexpr const char kParamsLogRule[] = "#******************************************************";

// Load-time objects: more steps than the sequence holds (a build fault).
constexpr const char kStartupCapacityExceeded[] = "FATAL ERROR: too many load-time objects\n";

// (end of message table)
}  // namespace msg
}  // namespace zg

#endif
