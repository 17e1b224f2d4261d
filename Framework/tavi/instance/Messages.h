/*
 * Holds the wording of the instance core and its add-ons as compile-time character arrays, with no
 * functions and no state. Some texts are complete, some are fragments that must be joined in a
 * fixed order around a name or number, some are printf formats whose conversions fix the type and
 * order of the arguments, and the kInfo texts are JSON-like descriptions of protocol functions.
 * Namespace-scope constexpr gives each array internal linkage, so many translation units can
 * include it without clashing definitions; compare the texts by content, not by address. The two
 * simulation-phase tables are parallel and share one index.
 */
#ifndef FRAMEWORK_TAVI_INSTANCE_MESSAGES_H
#define FRAMEWORK_TAVI_INSTANCE_MESSAGES_H

// Every text that the Tavi instance code prints or returns, in one place,
// one block per part of the library. Format strings take printf arguments in
// the order their comment gives.

namespace tavi {
namespace msg {

// ---- Instance core: instance, function decoder, pending requests, call
// stubs, built-in functions, event callbacks and proxy functions. ----

// Function decoder.
constexpr char const kRegisterFunctionPrefix[] = "TaviFunctionDecoder::registerFunction(";  // then the name and:
// Closes the parenthesis that kRegisterFunctionPrefix opens. For a function named memory_read the
// joined text is "TaviFunctionDecoder::registerFunction(memory_read): function is already
// registered".
constexpr char const kRegisterFunctionAlready[] = "): function is already registered";
// Both conversions take NUL-terminated text, so a std::string has to be passed as c_str(). The
// exception text starts on a line of its own because parse errors can be long or span several
// lines.
constexpr char const kFunctionInfoParseError[] =
    "Error while parsing FunctionInfo JSON for function '%s':\n%s\n";  // function name, exception text
// Names forwardResponsesTo() as the set-up step that has to come before a response arrives, so the
// text must follow if that function is renamed.
constexpr char const kNoResponseHandler[] = "TaviFunctionDecoder::taviHandleResponse() called but no local response "
                                            "handler was set (forwardResponsesTo() was not called)";
// Opens a single quote that kFunctionNotSupportedInstId closes. With method memory_read and
// instance 5 the three parts read "Function 'memory_read' not supported by instance instId=5"
// after the decoder's name.
constexpr char const kFunctionNotSupportedPrefix[] =
    "TaviFunctionDecoder::taviHandleRequest(): Function '";  // then the method name and:
// The id comes last with nothing after it. Printed as a signed number, an id of all ones appears
// as -1 instead of a twenty-digit value.
constexpr char const kFunctionNotSupportedInstId[] = "' not supported by instance instId=";  // then the id (signed)
// The failed call is passed as an argument and not pasted into the format, so a percent sign
// inside its JSON is printed as it stands and is not taken for a conversion.
constexpr char const kCaughtInHandleRequest[] =
    "Caught exception in TaviFunctionDecoder::taviHandleRequest(): %s\nCall was: %s\n";  // what(), call as JSON
// Carries the reason for the drop but not the message itself; whoever needs the content in the log
// has to add a conversion here and an argument at the place of use together.
constexpr char const kDroppedMessage[] =
    "TaviFunctionDecoder::taviHandleMessage(): dropped message: %s\n";  // exception text
// A fragment, not a format: the exception's text is appended after the final space. Percent signs
// in that text do no harm as long as the joined result is not itself used as a printf format.
constexpr char const kHandlerFailedPrefix[] =
    "TaviFunctionDecoder::taviHandleRequest(): handler failed: ";  // then the exception's text
// Speaks of the three forms that have members or elements to walk through: array, object and
// message. A number or a string handed over as function info is what this text describes.
constexpr char const kFunctionInfoNotContainer[] =
    "TaviU64JsonReader::init(TaviValue&) called for type other than array, object or message.";
constexpr char const kUnsupportedArgument[] = "Unsupported argument";
// The counterpart of kProxyAlreadyRegistered for the removing direction: the name may well exist
// as an ordinary function, and the text still holds, since it speaks of proxy registration alone.
constexpr char const kNotAProxyFunction[] = "function was not previously registered as proxy function";
// One text for two cases, a name taken by a proxy and a name taken by an ordinary function. This
// agrees with kInfoRegisterProxyFunction, which documents E_function_already_registered for both,
// so the caller can't tell them apart by the message.
constexpr char const kProxyAlreadyRegistered[] =
    "function was already registered, either as a proxy or a non-proxy function";
constexpr char const kProxyFunctionInfoFailed[] = "error getting function info for proxy function";
// Ends with a space so that the name can follow directly; joined with its suffix it reads, for a
// function foo, "proxy function foo not known in target instance".
constexpr char const kProxyUnknownPrefix[] = "proxy function ";  // then the name and:
// The leading space belongs to the joined sentence. Without it the name and "not" would run
// together.
constexpr char const kProxyUnknownSuffix[] = " not known in target instance";
// Differs from kNotAProxyFunction in the operation: that text speaks of a registration that was
// never made, this one of a forwarded call that arrives for such a name.
constexpr char const kProxyUnregistered[] =
    "TaviFunctionDecoder::callProxiedFunction() called for unregistered function";
// The same spelling starts several decoder messages above as part of their literals. They are
// separate copies, so a change of the class name has to be made in each of them.
constexpr char const kTypeTextDecoder[] = "TaviFunctionDecoder";

// Pending requests.
constexpr char const kOnlyResponses[] =
    "TaviPendingRequestSet::taviHandleMessage() must only be called with responses.";
// The id is padded to sixteen hexadecimal digits, so 0x2a prints as 0x000000000000002a and ids
// line up in a log. Both arguments must be passed as long long sized integers; the count is
// printed as signed.
constexpr char const kUnexpectedResponse[] =
    "TaviPendingRequestSet: Received response with request id 0x%016llx but no such request is waiting for a "
    "response (numPendingRequests=%lld).\n";  // request id, number of waiting requests
// What a thread waiting for an answer is said to wait for, when the lock
// discipline ends the process.
constexpr char const kWaitForResponse[] = "the response to a request";
// States an order of calls: registration gives the instance its id, and a request sent before that
// has no id to be answered to.
constexpr char const kNoInstIdYet[] = "Calling instance has no instId yet. instanceRegistry_registerInstance() must "
                                      "be called before calling Tavi functions.";

// Instance.
constexpr char const kTypeTextInstance[] = "TaviInstance";
// Opens a quote around the instance name, which either of the two endings below closes. Exactly
// one ending has to follow, or the quote stays open.
constexpr char const kRegisterFailedPrefix[] = "Failed to register instance '";  // then the name and one of:
// The ending for the case where registration could not be attempted for want of a connection. The
// result for a name cpu0 is "Failed to register instance 'cpu0' (no connection interface)."
constexpr char const kRegisterFailedNoConnection[] = "' (no connection interface).";
// The general ending: it closes the quote and the sentence without giving a cause, as in "Failed
// to register instance 'cpu0'."
constexpr char const kRegisterFailed[] = "'.";
// Worded as a warning and not as a fatal error: the consequence it names arises at system
// shutdown, and only if the instance is still registered then.
constexpr char const kShutdownLeaveStreamFailed[] =
    "Failed to create event stream for global event TAVI_SHUTDOWN_LEAVE. This may lead to problems if this "
    "instance is still registered when the Tavi system shuts down.\n";
// Says that the instance lacks the function altogether. The refusal below is a different case:
// there the function exists but the caller is in another process.
constexpr char const kCppInterfaceUnsupported[] = "instance does not support this function";
// A host pointer asked for over a connection: it means nothing in another process.
constexpr char const kCppInterfaceInProcessOnly[] = "host pointers are only given to callers in this process";
// The bound is inclusive: by this wording a value of 64 is accepted and 65 is refused. The number
// is written into the text, so it must be changed together with the limit that the check uses.
constexpr char const kPing2RecursiveTooLarge[] = "instance_ping2(): recursive must not be greater than 64";
// As with the recursion limit, the number named is itself allowed. Together the two bounds keep
// the total documented in kInfoPing2, nCalls + recursive - 1, at no more than 1000063 calls.
constexpr char const kPing2CallsTooLarge[] = "instance_ping2(): nCalls must not be greater than 1000000";

// Event callbacks.
constexpr char const kEventCallbackException[] = "Exception caught in event callback ";  // name, ": ", what(), "\n"
// Begins the second line of the report, because the part before it ends with a line feed. The
// whole reads "Exception caught in event callback ec_foo: reason", then "Call was: " with the
// JSON.
constexpr char const kEventCallbackCallWas[] = "Call was: ";                             // call as JSON, "\n"
// Takes three texts in the order function, code name, message. As all three are of one type, the
// compiler can't notice arguments given in the wrong order.
constexpr char const kEventCallbackFailed[] = "%s returned %s: %s\n";  // function name, code name, error text
// A single line for a whole round of notifications: it doesn't say which callback failed or how
// many did.
constexpr char const kRegistryChangedBadStatus[] =
    "Bad status from one or more callback functions for TAVI_INSTANCE_REGISTRY_CHANGED event\n";
// Like the two descriptions below it, this contains no single quote. That matters wherever such a
// text is placed between kEventCallbackInfoHead and kEventCallbackInfoTail.
constexpr char const kShutdownLeaveDescription[] =
    "Internal function to mark instance as unregistered when the system shuts down.";
constexpr char const kSimulationTimeDescription[] = "Keep track of run state.";
constexpr char const kRegistryChangedDescription[] = "calls attached functions when instance registry has changed";
// Uses a relaxed JSON form, with bare member names and single-quoted strings, so it needs a reader
// that accepts that form. The description lands between single quotes; an apostrophe in it would
// end the string early and spoil the rest.
constexpr char const kEventCallbackInfoHead[] = "{description:'";  // then the description and:
// Starts by closing the description's quote, then lists the arguments an event callback receives.
// These are the members that an event stream's message carries, so a change to the message's
// members must be repeated here. syncEc is marked optional; the other arguments are not. The comma
// after the last argument again relies on the relaxed form.
constexpr char const kEventCallbackInfoTail[] =
    "',args:{  instId:{type:'NumberU64', description:'Target instance id.'},  esId:{type:'NumberU64', "
    "description:'Event stream id.'},  fields:{type:'Object', description:'Object which contains the names and "
    "values of event source fields.'},  time:{type:'NumberU64', description:'Simulation time timestamp of the "
    "event.'},  sInstId:{type:'NumberU64', description:'Source instId: Instance which generated and sent this "
    "event.'},  syncEc:{type:'Boolean', description:'Synchronous callback behaviour.', "
    "optional:true},},retval:{type:'Null'}}";

// Function info texts of the built-in functions.
constexpr char const kInfoCheckFunctionSupport[] =
    "{\"description\": \"Checks whether a specific instance supports a specific set of functions and, optionally, "
    "function arguments. If a Boolean result is not sufficient, use instance_getFunctionInfo() to retrieve a list "
    "of all supported functions and their arguments. This function does not return errors for unknown functions "
    "or arguments listed in 'functions'.\",\"args\": {\"functions\": {\"description\": \"List of function names "
    "with optional argument list per function.\",\"type\": \"FunctionSupportRequest[]\"},\"instId\": "
    "{\"description\": \"Opaque number uniquely identifying the instance.\",\"type\": \"NumberU64\"}},\"errors\": "
    "[\"E_unknown_instance_id\"],\"retval\": {\"description\": \"True: Instance supports all functions and all "
    "their arguments that are specified in 'functions'. The instance might support functions not specified in "
    "'functions' and might also support more arguments than are specified in 'functions'. False: Instance either "
    "does not support at least one of the specified functions or it does not support at least one of the "
    "specified function arguments.\",\"type\": \"Boolean\"}}";
// Documents that a missing prefix and an empty one mean the same, and that a prefix matching
// nothing gives an empty map and no error. Instance id 0 stands for the global instance here.
constexpr char const kInfoGetFunctionInfo[] =
    "{\"description\": \"Returns a list of all functions supported by a specific instance and their meta "
    "information, for example the description, the mandatory and optional arguments, and the type of the return "
    "value.\",\"args\": {\"instId\": {\"description\": \"Opaque number uniquely identifying the instance to "
    "query. Specifying the value 0 queries the list of functions supported by the global instance, for example "
    "instanceRegistry_registerInstance().\",\"type\": \"NumberU64\"},\"prefix\": {\"description\": \"Get "
    "FunctionInfo only for functions whose name starts with 'prefix'. If this argument is missing or empty, all "
    "supported functions are returned.\",\"optional\": true,\"type\": \"String\"}},\"errors\": "
    "[\"E_unknown_instance_id\"],\"retval\": {\"description\": \"Object that maps function names onto "
    "FunctionInfo Objects. The map might be empty, for example if 'prefix' does not match any function.\",\"type\": "
    "\"Map[String]FunctionInfo\"}}";
// The double backslash before n puts a backslash and an n into the JSON, which the JSON reader
// turns into a line feed. The text also sets an order: the target instance must be registered
// first, then the function in it, then the proxy. Without targetInstId the target is taken from
// the request id.
constexpr char const kInfoRegisterProxyFunction[] =
    "{\"description\": \"Register a proxy function which transparently forwards all calls to a target instance. "
    "This can be used to expose a function on a proxy instance while it is implemented in the target instance. "
    "The main use case is to add global functions to the global instance and implement them in another "
    "instance.\\nThis function is an internal infrastructure function. Clients never need to call it.\\nCalling "
    "this function for an already registered function (proxy or normal function) returns "
    "E_function_already_registered. The target instance must already be registered in the global instance and "
    "the function must already be registered in the target instance before calling this function.\",\"args\": "
    "{\"instId\": {\"description\": \"Opaque number uniquely identifying the proxy instance.\",\"type\": "
    "\"NumberU64\"},\"name\": {\"description\": \"Name of the proxy function. If this function is not supported by "
    "the target instance, E_unknown_function_name is returned.\",\"type\": \"String\"},\"targetInstId\": "
    "{\"description\": \"Calls to the proxy function are transparently forwarded to this instance. If this is not "
    "a valid instance id, E_unknown_instance_id is returned. If this is missing, the instance id in the request id "
    "is used as the target instance.\",\"optional\": true,\"type\": \"NumberU64\"}},\"errors\": "
    "[\"E_unknown_instance_id\",\"E_unknown_function_name\",\"E_function_already_registered\"],\"retval\": "
    "{\"description\": \"Function has no return value.\",\"type\": \"Null\"}}";
// Its errors leave out E_function_already_registered, which can't arise on removal. A name that
// exists but was registered as an ordinary function is reported as E_unknown_function_name.
constexpr char const kInfoUnregisterProxyFunction[] =
    "{\"description\": \"Unregister proxy function. This is the counterpart of instance_registerProxyFunction(). "
    "This function is an internal infrastructure function. Clients never need to call it.\",\"args\": {\"instId\": "
    "{\"description\": \"Opaque number uniquely identifying the proxy instance.\",\"type\": \"NumberU64\"},\"name\": "
    "{\"description\": \"Name of the proxy function. If this function was not registered as a proxy function, "
    "E_unknown_function_name is returned.\",\"type\": \"String\"}},\"errors\": "
    "[\"E_unknown_instance_id\",\"E_unknown_function_name\"],\"retval\": {\"description\": \"Function has no "
    "return value.\",\"type\": \"Null\"}}";
// Promises that the properties do not change during the life of an instance, so a client may keep
// the answer. Numeric values may come as numbers or as strings, and a client has to accept either
// form.
constexpr char const kInfoGetProperties[] =
    "{\"description\": \"Gets detailed information about an instance. This information is inherent to the "
    "instance and does not change, for example the type of a component or whether certain features are supported "
    "or not.\",\"args\": {\"instId\": {\"description\": \"Opaque number uniquely identifying the "
    "instance.\",\"type\": \"NumberU64\"}},\"errors\": [\"E_unknown_instance_id\"],\"retval\": {\"description\": "
    "\"Object containing all properties and their values. Numeric values can be stored as a number or as a String "
    "in this object.\",\"type\": \"Map[String]Value\"}}";
// The payload comes back unchanged, and a call without one gets Null. An explicit Null payload
// therefore gives the same answer as a missing one.
constexpr char const kInfoPing[] =
    "{\"description\": \"Ping instance. This function has no effect on the instance, it is a no-op. It is "
    "primarily used to test and benchmark the Tavi infrastructure. Optionally a payload can be sent to the target "
    "instance, and the target instance returns this payload in the return value.\",\"args\": {\"instId\": "
    "{\"description\": \"Opaque number uniquely identifying the target instance.\",\"type\": "
    "\"NumberU64\"},\"payload\": {\"description\": \"If present, this value is returned. If not present, Null is "
    "returned.\",\"optional\": true,\"type\": \"Value\"}},\"errors\": [\"E_unknown_instance_id\"],\"retval\": "
    "{\"description\": \"If 'payload' is present, it is returned, else Null is returned.\",\"type\": \"Value\"}}";
// Worked numbers for the documented total of nCalls + recursive - 1 pings: recursive = 1 with
// nCalls = 1000 makes 1000 calls, and recursive = 3 with nCalls = 5 makes 7, two to descend and
// five on the innermost level. nCalls has no effect while recursive is missing or 0. E_io_error
// means that a payload came back changed at some level, not that a connection failed.
constexpr char const kInfoPing2[] =
    "{\"description\": \"Ping instance. This function differs from instance_ping() in the following ways:\\n - It "
    "returns a PingResult object which contains the payload and information about success or errors in any "
    "recursive ping calls.\\n - It supports reverse pings (the callee pings the caller), also recursively. In "
    "addition, the number of pings for the innermost recursion level can be specified so that 'reverse ping' "
    "benchmarks can be run.\\nE_io_error is returned when for any recursive ping the returned payload did not "
    "match the passed payload.\\nExample: Simple ping like instance_ping(): instance_ping2().\\nReverse ping, "
    "calling back the caller 1000 times: instance_ping2(recursive = 1, nCalls = 1000, seqNr = 0). Passing seqNr = "
    "0 is optional and enables setting the seqNr fields in the inner PingResults which is useful when debugging "
    "but which costs some performance in contrast to not passing/returning it.\\nTesting whether at least 10 "
    "recursion levels are supported when calling Tavi functions: instance_ping2(recursive = 10).\",\"args\": "
    "{\"instId\": {\"description\": \"Opaque number uniquely identifying the target instance.\",\"type\": "
    "\"NumberU64\"},\"payload\": {\"description\": \"If present, this value is returned in "
    "PingResult.payload.\",\"optional\": true,\"type\": \"Value\"},\"recursive\": {\"description\": \"If present "
    "and > 0 then the callee will call back the caller with instance_ping2(recursive = recursive -1, ...). This "
    "allows the caller to issue a reverse ping (recursive = 1 and nCalls = number of reverse ping calls to make), "
    "or to cause deeply nested callbacks from within callbacks (recursive > 1).\",\"optional\": true,\"type\": "
    "\"NumberU64\"},\"nCalls\": {\"description\": \"This only has an effect if recursive is >= 1. If present and > "
    "0, issue nCalls ping calls on the innermost recursion level. A total number of 'nCalls + recursive - 1' ping "
    "calls are called. If recursive is >= 1 and nCalls is missing then nCalls = 1 is assumed.\",\"optional\": "
    "true,\"type\": \"NumberU64\"},\"seqNr\": {\"description\": \"If present, this value is returned in the "
    "PingResult return value to allow easy association of calls and return values (requests and responses). If "
    "this is not specified in the initial ping call it is also not returned by any inner PingResult. This value is "
    "otherwise ignored.\",\"optional\": true,\"type\": \"NumberU64\"}},\"errors\": "
    "[\"E_unknown_instance_id\",\"E_io_error\"],\"retval\": {\"description\": \"Payload (if specified) and "
    "potentially information about the success and errors of inner ping calls. In addition, recursive and seqNr "
    "are returned (unmodified) when they were specified. This allows an observer of the Tavi communication (e.g. "
    "through an Tavi communication log) to match Tavi messages for recursive calls and their corresponding return "
    "values.\",\"type\": \"PingResult\"}}";
// Here the description is placed between double quotes, so a double quote in it would have to be
// escaped; kCppInterfaceTaviInstanceDescription contains none.
constexpr char const kInfoCppInterfaceHead[] = "{    \"description\": \"";  // then the description and:
// Begins with a line feed that separates the general rules from the description put before it. The
// warning it gives is the main rule for such pointers: both sides must share one process and the
// same class layout, since nothing but the accompanying meta-information allows a check.
constexpr char const kInfoCppInterfaceTail[] =
    "\nIf this function is present it always returns a non-null pointer.\nThe caller of this function must make "
    "sure that the caller and callee use the same C++ interface class layout and run in the same process. This "
    "effectively means that they both must be compiled using the same compiler using the same header files. The "
    "returned pointer is only meaningful if caller and callee run in the same process.\nThe meta-information "
    "provided alongside the returned pointer in CppInterfacePointer can (and should) be used to do minimal "
    "compatibility checking between caller and callee, see 'CppInterfacePointer::isCompatibleWith()' in "
    "'TaviObjects'.\",    \"args\": {        \"instId\": {            \"description\": \"Opaque number uniquely "
    "identifying the target instance.\",            \"type\": \"NumberU64\"        }    },    \"errors\": [        "
    "\"E_unknown_instance_id\"    ],    \"retval\": {        \"description\": \"Pointer to the requested C++ "
    "interface (and associated meta-information) of this instance. Use 'CppInterfacePointer::isCompatibleWith()' "
    "to do a minimal compatibility check before using the pointer.\",        \"type\": \"CppInterfacePointer\"    "
    "}}";
// Equal in content to kTypeTextInstance but kept apart: this one names a C++ interface offered to
// callers. Changing it changes what clients ask for, not merely what a log shows.
constexpr char const kCppInterfaceTaviInstance[] = "TaviInstance";
// Made to stand between kInfoCppInterfaceHead and kInfoCppInterfaceTail, which is why it ends
// without a line feed: the tail supplies that itself.
constexpr char const kCppInterfaceTaviInstanceDescription[] =
    "Get a host pointer to the C++ tavi::TaviInstance implementing an instance. This is an exotic function which "
    "should generally not be used.\nThis function is only supported by instances that use the C++ TaviSupportLib "
    "class tavi::TaviInstance.\nNote: - Instances do not have to be implemented using tavi::TaviInstance, thus "
    "not all instances will support this function.\n - This function must only be used by instances that are "
    "tightly coupled because the use of this function creates a binary dependency between the instances.\n - "
    "Using this function is very exotic and must be avoided if possible.\n - Normal Tavi function calls should "
    "always be preferred over direct C++ communication between instances.";

// ---- Add-on set, checkpoint add-on and simulation-time add-on. ----

// Checkpoint add-on.
constexpr char const kTypeTextCheckpoint[] = "TaviInstanceCheckpoint";
// One add-on object serves one instance. Attaching it a second time is what this text refuses.
constexpr char const kCheckpointAlreadyAttached[] = "Checkpoint add-on already attached to an Tavi instance";
// Complete by itself when the delegate gives no reason. With one, the separator and the reason
// follow, as in "Failed to save checkpoint: disk full".
constexpr char const kFailedToSaveCheckpoint[] = "Failed to save checkpoint";
// The leading space joins it to the function name placed in front. The restriction suits functions
// whose argument is a directory on the machine of the target.
constexpr char const kNotForRemotePeers[] = " is not available to peers on other hosts";  // after the function
// The log's side of the refusal: unlike the text above it also names the peer, which is of use to
// the operator and not to the caller.
constexpr char const kCheckpointRefusedRemoteLine[] = "TaviInstanceCheckpoint: refused %s from %s\n";  // function, peer
// Joined with a reason in the same way as the save failure, through kCheckpointReasonSeparator.
constexpr char const kFailedToRestoreCheckpoint[] = "Failed to restore checkpoint";
// Between the failure message and the delegate's reason.
constexpr char const kCheckpointReasonSeparator[] = ": ";
// Tells the client that checkpointDir is resolved on the machine of the target instance. A path
// that exists where the caller runs may mean nothing there.
constexpr char const kInfoCheckpointSave[] =
    "{\"description\": \"Saves a checkpoint on a specific instance.\","
    "\"args\": {\"instId\": {\"description\": \"Opaque number uniquely identifying the target instance.\","
    "\"type\": \"NumberU64\"},"
    "\"checkpointDir\": {\"description\": \"Directory to which the checkpoint is saved. This directory is always on "
    "the machine on which the target instance is running, which is not necessarily the machine on which the caller "
    "of this function is running.\",\"type\": \"String\"}},"
    "\"errors\": [\"E_error_saving_checkpoint\"],"
    "\"retval\": {\"description\": \"Function has no return value.\",\"type\": \"Null\"}}";
// Mirrors the save description argument by argument, but with its own error code, so that a client
// can tell which of the two operations failed from the code alone.
constexpr char const kInfoCheckpointRestore[] =
    "{\"description\": \"Restores a checkpoint on a specific instance.\","
    "\"args\": {\"instId\": {\"description\": \"Opaque number uniquely identifying the target instance.\","
    "\"type\": \"NumberU64\"},"
    "\"checkpointDir\": {\"description\": \"Directory from which the checkpoint is restored.\",\"type\": \"String\"}},"
    "\"errors\": [\"E_error_restoring_checkpoint\"],"
    "\"retval\": {\"description\": \"Function has no return value.\",\"type\": \"Null\"}}";

// Simulation-time add-on.
constexpr char const kTypeTextSimulationTime[] = "TaviInstanceSimulationTime";
// Concerns the link between add-on and instance, while the next text concerns the handler. These
// are two separate set-up steps, and each has an "already done" and a "not yet done" message.
constexpr char const kSimulationTimeAlreadyAttached[] = "SimulationTime add-on already attached to TaviInstance";
// Refuses a second handler instead of replacing the first one silently.
constexpr char const kSimulationTimeHandlerAlreadySet[] = "SimulationTime event handler is already set";
// Names the missing step, attachTo, so that the reader of the log knows which call has to come
// first.
constexpr char const kSimulationTimeNotAttached[] =
    "SimulationTime object is not attached to an Tavi instance. Call attachTo function before calling this "
    "function.";
// The second precondition: being attached is not enough, since the add-on needs a handler to carry
// out what is asked of it.
constexpr char const kSimulationTimeHandlerNotSet[] =
    "SimulationTime event handler is not set. Call setEventHandler function before calling this function";
// Shorter than kSimulationTimeHandlerNotSet and without the advice to call setEventHandler. The
// two are separate texts for the same condition, so a change of wording has to consider both.
constexpr char const kSimulationTimeNoEventHandler[] = "Event handler not set on SimulationTime add-on";
// This and the two texts after it are general fallbacks, one per operation, that name the
// operation and give no cause.
constexpr char const kFailedToRunSimulationTime[] = "Failed to run simulation time";
constexpr char const kFailedToStopSimulationTime[] = "Failed to stop simulation time";
constexpr char const kFailedToGetSimulationTime[] = "Failed to get simulation time";
// The request is asynchronous by its wording: time resumes "soon", so an answer doesn't prove that
// time is already running. Asking while it runs is no error, which lets several clients ask
// without agreeing first.
constexpr char const kInfoSimulationTimeRun[] =
    "{\"description\": \"Requests to resume the progress of simulation time soon. If simulation time is already "
    "running, this function is silently ignored.\","
    "\"args\": {\"instId\": {\"description\": \"Clients should omit this argument or specify 0 because this "
    "is a global function.\",\"optional\": true,\"type\": \"NumberU64\"}},\"errors\": [],"
    "\"retval\": {\"description\": \"Function has no return value.\",\"type\": \"Null\"}}";
// The same contract in the other direction. A client that needs to know that time has really
// stopped has to wait for the event or ask for the state, since the answer alone does not show it.
constexpr char const kInfoSimulationTimeStop[] =
    "{\"description\": \"Requests to stop the progress of simulation time soon. If simulation time is already "
    "stopped, this function is silently ignored.\","
    "\"args\": {\"instId\": {\"description\": \"Clients should omit this argument or specify 0 because this "
    "is a global function.\",\"optional\": true,\"type\": \"NumberU64\"}},\"errors\": [],"
    "\"retval\": {\"description\": \"Function has no return value.\",\"type\": \"Null\"}}";
// The result holds the tick count together with its resolution, because ticks alone have no unit:
// the same count means a different time at another tick rate.
constexpr char const kInfoSimulationTimeGet[] =
    "{\"description\": \"Gets the current simulation time in ticks and the run/stop state.\","
    "\"args\": {\"instId\": {\"description\": \"Clients should omit this argument or specify 0 because this "
    "is a global function.\",\"optional\": true,\"type\": \"NumberU64\"}},\"errors\": [],"
    "\"retval\": {\"description\": \"Object containing the current simulation time in ticks, the tick resolution, "
    "and the run/stop state.\",\"type\": \"SimulationTimeObject\"}}";
// Separates two kinds of change: values such as registers, memory or disassembly are covered,
// while names and other meta-information are not. A client that caches the latter gets no hint
// from this call.
constexpr char const kInfoSimulationTimeNotifyStateChanged[] =
    "{\"description\": \"Notify client instances of a change to an instance's state. State includes, for example, "
    "the values of resources, memory, tables, or disassembly but does not include meta-information like resource "
    "names.\","
    "\"args\": {\"instId\": {\"description\": \"Clients should omit this argument or specify 0 because this "
    "is a global function.\",\"optional\": true,\"type\": \"NumberU64\"}},\"errors\": [],"
    "\"retval\": {\"description\": \"Function has no return value.\",\"type\": \"Null\"}}";
// Covers both directions with one event; the RUNNING field described below says which of them took
// place.
constexpr char const kSimulationTimeEventDescription[] =
    "This event is emitted whenever the simulation time starts or stops progressing.";
// Gives the conversion to seconds, TICKS divided by TICK_HZ. With TICK_HZ at 1000000000000, a
// value of 5000 ticks is 5 nanoseconds.
constexpr char const kSimulationTimeTicksDescription[] =
    "Current simulation time in ticks. One tick is 1/TICK_HZ seconds long.";
// The divisor for TICKS. Both fields must be taken from the same event for the conversion to hold.
constexpr char const kSimulationTimeTickHzDescription[] = "Time resolution of the TICKS value in Hz.";
// Also decides whether the reason field can be expected: that field is documented as present only
// when this one is False.
constexpr char const kSimulationTimeRunningDescription[] =
    "True if the simulation is now running, else False (stopped).";
// A receiver must test for the presence of this field and not assume an empty text, since it is
// absent while time runs.
constexpr char const kSimulationTimeReasonDescription[] =
    "Reason why simulation time stopped. Optional: Only present when stopped (RUNNING=False).";
// Names the instance that caused the change, which need not be the one that sends the event. As it
// is optional, a receiver has to cope without it.
constexpr char const kSimulationTimeInstIdDescription[] =
    "The instance id which originally caused the simulation time event. Optional.";

// ---- Event add-on: event sources, streams, proxy event sources and buffers. ----

// Error messages of the protocol functions (answered with their codes).
constexpr char const kUnknownEventSource[] = "Unknown event source";
// Used for a lookup by number, whereas the text above fits a lookup by name as well.
constexpr char const kUnknownEventSourceId[] = "Unknown event source id";
constexpr char const kUnknownEventStreamId[] = "Unknown event stream id";
// States a naming rule for callback functions: "ec_foo" is accepted by it and "foo" is not. The
// rule keeps event callbacks apart from ordinary functions by name.
constexpr char const kEcFuncPrefix[] = "ecFunc must always start with 'ec_'";
constexpr char const kFailedToCreateEventStream[] = "Failed to create the event stream";
// Needs a closing part after the event's name. For an event INST and a reason "bad value" the
// result is "Error setting options for event 'INST': bad value".
constexpr char const kErrorSettingOptionsForEvent[] = "Error setting options for event '";  // name, "': ", text
// Leaves a quote open after "event", so the name must be followed by a closing one. The text below
// is the form for cases where no event name is given.
constexpr char const kFailedToEnableEventStreamFor[] = "Failed to enable event stream for event '";  // name, "'"
constexpr char const kFailedToEnableEventStream[] = "Failed to enable event stream";
constexpr char const kFailedToDisableEventStream[] = "Failed to disable event stream";
// Meant for requests that ask for a counter's value from a stream that was not created as a
// counter; such a stream has no meaningful value to give.
constexpr char const kNotACounter[] = "Not a counter";
constexpr char const kFailedToGetState[] = "Failed to get the current state";
constexpr char const kFailedToFlushEventStream[] = "Failed to flush event stream";
// The form without an event name. kErrorSettingOptionsForEvent carries the name and the reason,
// this one neither.
constexpr char const kErrorSettingOptions[] = "Error setting options";
// Speaks of the aspect because ranges are tied to one: they limit either the program counter or a
// field of the event source, and an aspect that the source doesn't have can't be given ranges.
constexpr char const kFailedToSetRanges[] = "Failed to set ranges for the given aspect";
constexpr char const kErrorExecutingAction[] = "Error executing action";
// A minEsId (or a proxy target's stream id) above TaviInstanceEvent::kMaxStreamId.
constexpr char const kMinEsIdTooLarge[] = "minEsId must not be above 65535";
// Same limit as kMinEsIdTooLarge but for an id chosen by the target instance and not by the
// client. An id of 65535 is within it and 65536 is not. Both texts spell the number out and must
// follow a change of TaviInstanceEvent::kMaxStreamId.
constexpr char const kTargetEsIdTooLarge[] = "Error: Target event stream Id is above the limit of 65535";
// Ends after the equals sign and a space; the instance id has to be appended, here as in the two
// texts below.
constexpr char const kEventAlreadyRegistered[] = "Event already registered with instance Id = ";  // id
// The event doesn't exist in the named instance at all, in contrast to the next text, where a
// registration is missing.
constexpr char const kEventUnknownToInstance[] = "Event is unknown to instance ID = ";            // id
// Fits the removal of a proxy registration, where the id names the instance that the event was
// expected to be registered with.
constexpr char const kEventNotRegisteredWith[] = "Event is not registered with instance ID = ";   // id
// An answer to a client's request, unlike kNotAProxyEventSource, which reports a programming error
// inside the process.
constexpr char const kNotAProxyEvent[] = "Not a proxy event";
// The lower bound that goes with kTargetEsIdTooLarge: a stream id returned by the target must lie
// between the minimum asked for and 65535. With a minimum of 100, an id of 99 is refused and 100
// is allowed.
constexpr char const kTargetEsIdBelowMinimum[] = "Error: Target event stream Id is less than the minimum requested";
// Speaks of the mode given as an argument, not of a buffer that can't be found; the texts for an
// unknown buffer id are further below.
constexpr char const kUnknownEventBufferMode[] = "Unknown event buffer mode";
// A bufferSize above TaviInstanceEvent::kMaxBufferSize bytes.
constexpr char const kBufferSizeTooLarge[] = "bufferSize must not be above 1073741824 bytes";
// At least one of the two must be given to identify a source. A request with neither leaves
// nothing to look up.
constexpr char const kNeedSourceIdOrName[] = "Need either event source id or name";
// Two texts for one condition, each naming its function, so that a log shows which call carried
// the stale id.
constexpr char const kUnknownEventBufferIdDestroy[] = "Unknown event buffer id (in eventBuffer_destroy())";
// The flushing counterpart of the text above; the rest of the wording is the same on purpose of
// being found by one search.
constexpr char const kUnknownEventBufferIdFlush[] = "Unknown event buffer id (in eventBuffer_flush())";
// Programming errors of event owners (TaviInternalError).
constexpr char const kEnhanceEventSource[] = "enhanceEventSource(";  // name, then kUnknownEventSourceSuffix
// Takes five parts in order: this prefix, the old name, a comma with a space, the new name, and
// kUnknownEventSourceSuffix. For A and B the result is "renameEventSource(A, B): Unknown event
// source".
constexpr char const kRenameEventSource[] = "renameEventSource(";    // old, ", ", new, then the suffix
// Closes the parenthesis opened by either of the two prefixes above, so it can't be used by
// itself.
constexpr char const kUnknownEventSourceSuffix[] = "): Unknown event source";
// The first of two fragments. Both values are needed to find the faulty owner, since event names
// may repeat from one instance to another.
constexpr char const kDeleteUnknownEvent[] =
    "Internal Error: Unknown event in deleteEventSource, instance name = ";  // instance, then:
// Starts with a comma because the instance's name stands directly before it.
constexpr char const kDeleteUnknownEventName[] = ", event name = ";          // name
// Names the test that has to be made first. Asking a source that is no proxy for its target has no
// valid answer, so the condition is reported and not papered over with a default.
constexpr char const kNotAProxyEventSource[] =
    "Internal Error: Not a proxy event source. Call IsProxyForOtherInstance() function before calling this.";
// The first fragment ends before the instance's name; kProxyUnknownSourceEvent then continues the
// sentence with the event's name.
constexpr char const kProxyUnknownSourceName[] =
    "Internal Error: Event stream has unknown event source name in this Tavi instance. Tavi instance = ";  // then:
// The leading space separates it from the instance name in front of it.
constexpr char const kProxyUnknownSourceEvent[] = " Event name = ";                                        // name
// Log lines of the event add-on's logger.
constexpr char const kUnattachedEventAddOn[] = "unattached TaviInstanceEvent";
// Explains the lasting effect as well as the failure: without this stream the instance doesn't
// learn of unregistered instances, so streams that belong to them stay until something else
// destroys them. The single conversion takes the text of the answer.
constexpr char const kRegistryStreamFailed[] =
    "Failed to create TAVI_INSTANCE_REGISTRY_CHANGED event stream. GlobalInstance returned %s. This instance will "
    "not be able to automatically destroy event streams for instances that are unregistered.\n";  // the text
// Both ids are printed as signed numbers and have to be passed as long long. An id with its top
// bit set therefore appears negative, and all ones as -1.
constexpr char const kStrayEventBufferCall[] = "Ignoring stray ec_eventBuffer(sInstId=%lld, esId=%lld) call from "
                                               "unknown source instance or unknown event stream.\n";
// Buffer id, instance id, exception text.
constexpr char const kBufferCleanUpFailed[] =
    "Failed to destroy the event streams of event buffer %llu while removing it for unregistered instance %llu: "
    "%s\n";
// esId, instance id, buffer id, exception text.
constexpr char const kBufferStreamDestroyFailed[] =
    "Failed to destroy event stream %llu on instance %llu of event buffer %llu: %s\n";
// eventStream_create and eventBuffer_create naming a callback instance that is not registered.
constexpr char const kCallbackNotRegistered[] =
    "ecInstId is not registered in the instance registry: event callbacks go only to registered instances";
// The same rule as in the text above for the buffer's callback instance. Only the argument's name
// differs, which tells the client which of its arguments to correct.
constexpr char const kBufferCallbackNotRegistered[] =
    "ebcInstId is not registered in the instance registry: event callbacks go only to registered instances";
// The response of a call to an instance given up on while tearing down.
constexpr char const kDestinationClosed[] = "The called instance answers no more calls while this one is torn down.";
// Function, instance id, time-out in milliseconds.
// Function, instance id, milliseconds waited since the teardown began.
constexpr char const kCallGivenUpInTeardown[] =
    "%s to instance %llu was not answered within %llu ms of the teardown; given up.\n";
// The answer that takes the place of the missing one, while the text above is the line for the
// log. The answer leaves out function and instance, since the caller already knows what it called.
constexpr char const kCallGivenUpResponse[] = "Not answered while the simulation was torn down";
// Function, instance id, milliseconds waited.
constexpr char const kCallGivenUpAtDeadline[] =
    "%s to instance %llu was not answered within %llu ms, by the calling thread's deadline; given up.\n";
// Pairs with the log line above in the same way: the line carries the details and this text is
// what the caller gets.
constexpr char const kCallGivenUpAtDeadlineResponse[] = "Not answered by the caller's deadline";
// The response of a call whose wait the run's end gave up (no line is logged:
// a debugger that holds its answer at the end is no fault of the process).
constexpr char const kCallGivenUpAtEndResponse[] = "Not answered before the simulation was asked to end";
// Takes the function, the instance id and the milliseconds. The two numbers have the same type, so
// swapping them goes unnoticed by the compiler. It also announces a decision: after one time-out
// the instance gets no further teardown calls, which bounds the delay that one silent instance can
// cause.
constexpr char const kTeardownCallTimedOut[] =
    "%s to instance %llu was not answered within %llu ms while tearing down; no further teardown call goes "
    "there.\n";
// Callback function, instance id, time-out in milliseconds.
constexpr char const kSyncCallbackTimedOut[] =
    "Synchronous callback %s to instance %llu was not answered within %llu ms; the sending thread stops "
    "waiting for it.\n";

// ---- Memory add-on: texts of the memory_ functions. ----
constexpr char const kMemoryAddOnClass[] = "TaviInstanceMemory";
// Unlike most texts in the instance core, the memory texts are whole sentences or phrases with no
// values to insert, so they can be returned as they are.
constexpr char const kMemoryUnknownSpaceId[] = "Unknown memory space id.";
// Both ends of the interval are valid addresses: with minAddr 0 and maxAddr 0xfff, address 0xfff
// is accepted and 0x1000 is not.
constexpr char const kMemoryReadAddressOutOfRange[] = "address must be within [minAddr...maxAddr]";
// Differs from the text above by "should" for "must". Merging the two would change a message that
// clients may compare, and the same goes for the byteWidth and count pairs below.
constexpr char const kMemoryAddressOutOfRange[] = "address should be within [minAddr...maxAddr]";
constexpr char const kMemorySidebandAddressOutOfRange[] = "The address is out of range";
// Powers of two are 1, 2, 4, 8, 16 and so on; a width of 3, 6 or 0 is not one. The packing of
// elements into 64-bit words depends on this, because such widths either divide a word evenly or
// fill whole words.
constexpr char const kMemoryReadByteWidth[] = "byteWidth must be power of 2";
constexpr char const kMemoryWriteByteWidth[] = "byteWidth should be power of 2";
// Naturally aligned means a multiple of byteWidth: address 0x1004 fits a width of 4 but not one of
// 8.
constexpr char const kMemoryUnaligned[] = "address must be naturally aligned";
// An empty transfer is treated as a mistake of the caller and not as a read that trivially
// succeeds.
constexpr char const kMemoryReadCountZero[] = "Count must be non-zero";
constexpr char const kMemoryWriteCountZero[] = "Count should be non-zero";
// byteWidth x count does not fit in 64 bits or in one message.
constexpr char const kMemoryTransferTooLarge[] = "byteWidth * count is too large";
// memory_write whose data holds fewer words than byteWidth x count take.
constexpr char const kMemoryNotEnoughData[] = "Not enough data for specified count.";
// Speaks of an attribute name that the memory space doesn't declare, while the next text is for a
// declared attribute with a value that doesn't fit.
constexpr char const kMemoryUnsupportedAttributeName[] = "Unsupported attribute name.";
constexpr char const kMemoryUnsupportedAttributeValue[] = "Unsupported attribute value.";
constexpr char const kMemoryInvalidAttribute[] = "Invalid attribute.";
// The general failure of an access that passed the checks on its arguments but could not be
// carried out.
constexpr char const kMemoryReadFailed[] = "Failed to read memory";
constexpr char const kMemoryWriteFailed[] = "Failed to write memory";
// The pair of spaces is not supported, which is not the same as an address that maps to nothing:
// the latter is a successful translation with an empty list, as kInfoMemoryTranslateAddress
// describes.
constexpr char const kMemoryUnsupportedTranslation[] = "Unsupported translation.";
constexpr char const kMemoryTranslateFailed[] = "Failed to translate address";
constexpr char const kMemorySidebandFailed[] = "Failed to get sideband info.";

// Function info texts of the memory_ functions.
constexpr char const kInfoMemoryGetMemorySpaces[] =
    R"({"description": "Gets a list of all memory spaces and their static information.", "args": {"instId": )"
    R"({"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64"}}, "errors": )"
    R"(["E_unknown_instance_id"], "retval": {"description": "The memory spaces of the instance in spaceId order.", )"
    R"("type": "MemorySpaceInfo[]"}})";

// Raw string literals spare the escaping of quotes; each line ends its own literal and the
// compiler joins them. An example of the word count: byteWidth 2 and count 5 are 10 bytes, (10 +
// 7) / 8 gives 2 words, the first with four elements and the second with one in its low 16 bits,
// the rest zero. A byteWidth of 16 with count 1 also takes 2 words, with the low half first.
constexpr char const kInfoMemoryRead[] =
    R"({"description": "Reads data from the target's memory view of a given memory space. The semantics are 'peek' )"
    R"(rather than 'bus read'.", "args": {"address": {"description": "Address of the first element. It must lie )"
    R"(within [minAddr...maxAddr] of the memory space and be naturally aligned, i.e. a multiple of byteWidth.", )"
    R"("type": "NumberU64"}, "attrib": {"description": "Transaction attributes of the access. An attribute given )"
    R"(here overrides the default of the memory space (attribDefaults); its name must be one the space declares in )"
    R"(attrib, and its value must have the declared type.", "type": "Map[String]Value", "optional": true}, )"
    R"("byteWidth": {"description": "Width of one element in bytes. Must be a power of 2.", "type": "NumberU64"}, )"
    R"("count": {"description": "Number of elements. Must be non-zero.", "type": "NumberU64"}, "instId": )"
    R"({"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64"}, "spaceId": )"
    R"({"description": "Id of the memory space, as memory_getMemorySpaces() lists it.", "type": "NumberU64"}}, )"
    R"("errors": ["E_unknown_instance_id", "E_unknown_memory_space_id", "E_data_size_error", )"
    R"("E_address_out_of_range", "E_unaligned_access", "E_unsupported_attribute_name", )"
    R"("E_unsupported_attribute_value", "E_unsupported_attribute_combination."], "retval": {"description": "data: )"
    R"(the elements read, floor((byteWidth * count + 7) / 8) words, at least 1. Elements at ascending addresses )"
    R"(are packed into the words with the lowest address in the lowest bits: a word holds 8 elements of byteWidth )"
    R"(1 (the lowest address in bits 7:0), 4 of byteWidth 2, 2 of byteWidth 4 or one of byteWidth 8; an element of )"
    R"(byteWidth 16 or more takes byteWidth/8 words, lowest bits in the first word. The bytes of an element are in )"
    R"(the endianness of the memory space; unused high bits of the last word are zero. error: error words of the )"
    R"(target, present only when there are any.", "type": "MemoryReadResult"}})";

// Uses the packing of kInfoMemoryRead, so data read with some byteWidth and count can be written
// back with the same ones. The two texts repeat the layout and must be changed together. Too few
// words are refused while surplus ones are ignored: three bytes need one word, and a second word
// has no effect.
constexpr char const kInfoMemoryWrite[] =
    R"({"description": "Writes data into the target's memory view of a given memory space. The semantics are poke )"
    R"(rather than bus write.", "args": {"address": {"description": "Address of the first element. It must lie )"
    R"(within [minAddr...maxAddr] of the memory space and be naturally aligned, i.e. a multiple of byteWidth.", )"
    R"("type": "NumberU64"}, "attrib": {"description": "Transaction attributes of the access. An attribute given )"
    R"(here overrides the default of the memory space (attribDefaults); its name must be one the space declares in )"
    R"(attrib, and its value must have the declared type.", "type": "Map[String]Value", "optional": true}, )"
    R"("byteWidth": {"description": "Width of one element in bytes. Must be a power of 2.", "type": "NumberU64"}, )"
    R"("count": {"description": "Number of elements. Must be non-zero.", "type": "NumberU64"}, "instId": )"
    R"({"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64"}, "spaceId": )"
    R"({"description": "Id of the memory space, as memory_getMemorySpaces() lists it.", "type": "NumberU64"}, )"
    R"("data": {"description": "The elements to write, floor((byteWidth * count + 7) / 8) words, at least 1. )"
    R"(Elements at ascending addresses are packed into the words with the lowest address in the lowest bits: a )"
    R"(word holds 8 elements of byteWidth 1 (the lowest address in bits 7:0), 4 of byteWidth 2, 2 of byteWidth 4 )"
    R"(or one of byteWidth 8; an element of byteWidth 16 or more takes byteWidth/8 words, lowest bits in the first )"
    R"(word. The bytes of an element are in the endianness of the memory space; unused high bits of the last word )"
    R"(are zero. Fewer words are refused; surplus words are ignored.", "type": "NumberU64[]"}}, "errors": )"
    R"(["E_unknown_instance_id", "E_unknown_memory_space_id", "E_data_size_error", "E_address_out_of_range", )"
    R"("E_unaligned_access", "E_unsupported_attribute_name", "E_unsupported_attribute_value", )"
    R"("E_unsupported_attribute_combination."], "retval": {"description": "error: error words of the target, )"
    R"(present only when there are any.", "type": "MemoryWriteResult"}})";

// The result is a list because one address may map to several or to none. An empty list is a valid
// answer, and E_unsupported_translation is kept for pairs of spaces that can't be translated at
// all.
constexpr char const kInfoMemoryTranslateAddress[] =
    R"({"description": "Translates an address of one memory space into an address of another memory space. Only )"
    R"(the translations that memory_getUsefulAddressTranslations() lists are supported.", "args": {"address": )"
    R"({"description": "Address in the input memory space, within its [minAddr...maxAddr].", "type": "NumberU64"}, )"
    R"("instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64"}, )"
    R"("outSpaceId": {"description": "Id of the output memory space.", "type": "NumberU64"}, "spaceId": )"
    R"({"description": "Id of the input memory space.", "type": "NumberU64"}}, "errors": ["E_unknown_instance_id", )"
    R"("E_unknown_memory_space_id", "E_address_out_of_range", "E_unsupported_translation"], "retval": )"
    R"({"description": "address: the addresses in the output memory space to which the address translates; empty )"
    R"(when it maps to none.", "type": "MemoryAddressTranslationResult"}})";

// Lists pairs of spaces and not of addresses. By the text of memory_translateAddress() this list
// is also the complete set of what is supported, so a client can ask once and avoid refused calls.
constexpr char const kInfoMemoryGetUsefulAddressTranslations[] =
    R"({"description": "Returns a list of useful address translations that are supported by )"
    R"(memory_translateAddress().", "args": {"instId": {"description": "Opaque number uniquely identifying the )"
    R"(target instance.", "type": "NumberU64"}}, "errors": ["E_unknown_instance_id"], "retval": {"description": )"
    R"("The supported pairs of input and output memory space.", "type": )"
    R"("MemorySupportedAddressTranslationResult[]"}})";

// A missing request list means all members that the target offers. Attributes behave as for
// memory_read(): those given replace the defaults of the space one by one and leave the others in
// place.
constexpr char const kInfoMemoryGetSidebandInfo[] =
    R"({"description": "Gets sideband information for a specific memory address of a specific memory space.", )"
    R"("args": {"address": {"description": "Address within [minAddr...maxAddr] of the memory space.", "type": )"
    R"("NumberU64"}, "attrib": {"description": "Transaction attributes, as for memory_read(). An attribute given )"
    R"(here overrides the default of the memory space.", "type": "Map[String]Value", "optional": true}, "instId": )"
    R"({"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64"}, "request": )"
    R"({"description": "Names of the sideband members wanted; all the target offers when not given.", "type": )"
    R"("String[]", "optional": true}, "spaceId": {"description": "Id of the memory space, as )"
    R"(memory_getMemorySpaces() lists it.", "type": "NumberU64"}}, "errors": ["E_unknown_instance_id", )"
    R"("E_unknown_memory_space_id", "E_address_out_of_range", "E_unaligned_access", )"
    R"("E_unsupported_attribute_name", "E_unsupported_attribute_value", "E_unsupported_attribute_combination."], )"
    R"("retval": {"description": "The sideband members by name.", "type": "Map[String]Value"}})";

// ---- Resource add-on: texts of the resource_ functions. ----
constexpr char const kResourceAddOnClass[] = "TaviInstanceResource";
constexpr char const kResourceUnattachedLogger[] = "unattached TaviInstanceResource";
// Sets the order for building the resource list: a group has to be begun before the first resource
// is added, because a resource outside all groups could not be found through any of them.
constexpr char const kResourceAddWithoutGroup[] =
    "Please call TaviInstanceResource::beginResourceGroup() before calling addResource(). All resources must be in "
    "(at least one) resource group.";
constexpr char const kResourceUnknownId[] = "Unknown resource id.";
// Group and resource name are looked up in two steps with a text for each, so the answer tells
// which of the two was wrong.
constexpr char const kResourceUnknownGroup[] = "Unknown resource group.";
constexpr char const kResourceUnknownName[] = "Unknown resource name.";
// Strings and numeric words travel in two separate lists, and each can be too short by itself.
// Three String resources with two strings given is the case for this text.
constexpr char const kResourceNotEnoughStrings[] = "Not enough strings for specified resources.";
// Counts words, not resources: a 128-bit resource takes two words, so one word for it is already
// too few.
constexpr char const kResourceNotEnoughData[] = "Not enough data for specified resources.";

// Function info texts of the resource_ functions.
constexpr char const kInfoResourceGetList[] =
    R"({"description": "Retrieves the static aspects of a resource. Without arguments beyond instId it lists all )"
    R"(resources of the instance in rscId order; with group, the resources of that group in the order of the )"
    R"(group; with rscId, only that resource.", "args": {"group": {"description": "Name of a resource group: list )"
    R"(only the resources of this group.", "type": "String", "optional": true}, "instId": {"description": "Opaque )"
    R"(number uniquely identifying the target instance.", "type": "NumberU64"}, "rscId": {"description": "List )"
    R"(only the resource with this id; an empty list when group is given and does not hold it.", "type": )"
    R"("NumberU64", "optional": true}}, "errors": ["E_unknown_instance_id", "E_unknown_resource_id", )"
    R"("E_unknown_resource_group"], "retval": {"description": "The ResourceInfo objects of the resources.", )"
    R"("type": "ResourceInfo[]"}})";

// Groups come in the order of their creation, which a client can use for display. Each lists the
// ids of its resources, and the details come from the listing function.
constexpr char const kInfoResourceGetListOfResourceGroups[] =
    R"({"description": "Gets the meta information of all resource groups. They are listed in the order in which )"
    R"(they were created.", "args": {"instId": {"description": "Opaque number uniquely identifying the target instance.", )"
    R"("type": "NumberU64"}}, "errors": ["E_unknown_instance_id"], "retval": {"description": "One )"
    R"(ResourceGroupInfo per group, with the rscIds of its resources.", "type": "ResourceGroupInfo[]"}})";

// Settles the case of duplicates: when a group holds the same name twice, the resource added later
// is the one returned.
constexpr char const kInfoResourceGetResourceInfo[] =
    R"({"description": "Get the ResourceInfo object from a specific resource that belongs to a specific group. )"
    R"(When several resources of the group have the name, the last one added is returned.", "args": {"group": )"
    R"({"description": "Name of the resource group.", "type": "String"}, "instId": {"description": "Opaque number )"
    R"(uniquely identifying the target instance.", "type": "NumberU64"}, "name": {"description": "Name of the )"
    R"(resource.", "type": "String"}}, "errors": ["E_unknown_resource_group", "E_unknown_resource_name"], )"
    R"("retval": {"description": "The ResourceInfo object of the resource.", "type": "ResourceInfo"}})";

// The position of a value depends on the widths before it: for numeric resources of 32, 65 and 64
// bits the words start at 0, 1 and 3, as 65 bits take two. String resources take no place in data.
// A resource that fails still has its place, filled with 0 or an empty text, so the values after
// it do not shift; the pairs in error must be checked to tell such a 0 from a real one.
constexpr char const kInfoResourceRead[] =
    R"({"description": "Reads the values of a set of resources. The semantics are 'peek' rather than architectural )"
    R"(read.", "args": {"instId": {"description": "Opaque number uniquely identifying the target instance.", )"
    R"("type": "NumberU64"}, "rscIds": {"description": "Ids of the resources to read, in the order of the result; )"
    R"(an id may repeat.", "type": "NumberU64[]"}}, "errors": ["E_unknown_instance_id", "E_unknown_resource_id"], )"
    R"("retval": {"description": "data: the values of the numeric resources in the order of rscIds, ceil(bitWidth )"
    R"(/ 64) words each, least significant word first. strings: the values of the String resources, one each, in )"
    R"(the order of rscIds. undefinedBits: when present, as long as data; a set bit marks an undefined bit of the )"
    R"(value. error: pairs of rscId and error code for the resources that could not be read; their values read as )"
    R"(0 or an empty text.", "type": "ResourceReadResult"}})";

// Not a transaction: when the third of five resources makes the request fail, the first two keep
// their new values. Data is laid out as for reading, so a result of resource_read can be written
// back with the same ids.
constexpr char const kInfoResourceWrite[] =
    R"({"description": "Writes values to a set of resources. The semantics are 'poke' rather than architectural )"
    R"(write. The resources are written in the order of rscIds; a failing request leaves the writes made before )"
    R"(the failure in place.", "args": {"data": {"description": "The values of the numeric resources in the order )"
    R"(of rscIds, ceil(bitWidth / 64) words each, least significant word first. Surplus words are ignored.", )"
    R"("type": "NumberU64[]"}, "instId": {"description": "Opaque number uniquely identifying the target )"
    R"(instance.", "type": "NumberU64"}, "rscIds": {"description": "Ids of the resources to write.", "type": )"
    R"("NumberU64[]"}, "strings": {"description": "The values of the String resources in the order of rscIds. )"
    R"(Surplus texts are ignored.", "type": "String[]", "optional": true}}, "errors": ["E_unknown_instance_id", )"
    R"("E_unknown_resource_id", "E_data_size_error"], "retval": {"description": "error: pairs of rscId and error )"
    R"(code for the resources that could not be written.", "type": "ResourceWriteResult"}})";

// ---- Simulation add-on: simulation phases and the simulation_ functions. ----
constexpr char const kTypeTextSimulation[] = "TaviInstanceSimulation";
// Checked apart from the double attachment below, since without an instance there is nothing to
// register functions or events with.
constexpr char const kSimulationAttachToNull[] = "Cannot attach to a nullptr Tavi instance";
// As with the other add-ons, one object belongs to one instance; a second attachment is refused
// and the first one stays the one in force.
constexpr char const kSimulationAlreadyAttached[] =
    "TaviInstanceSimulation object already attached to an Tavi instance.";
// The handler may be set once, and the text speaks of a second attempt.
constexpr char const kSimulationHandlerAlreadySet[] = "Simulation event handler is already set";
// The first precondition of the add-on's functions; the next text is the second. Each names the
// call that is missing.
constexpr char const kSimulationNotAttached[] =
    "TaviInstanceSimulation object is not attached to an Tavi instance. Call attachTo function before calling this "
    "function.";
constexpr char const kSimulationHandlerNotSet[] =
    "Simulation event handler is not set. Call setEventHandler function before calling this function";
// A separate condition from being attached: the phase events need their event sources, and without
// them a phase can't be announced.
constexpr char const kSimulationCannotEmitEvents[] = "TaviInstanceSimulation has not been set up to emit events.";
// Also the name and description of a phase index past TAVI_SIM_PHASE_NUM.
constexpr char const kInvalidSimPhase[] = "Invalid simulation phase";
// Takes the phase's name and not its index, so the names of kSimPhaseNames fit here directly, and
// so does kInvalidSimPhase for an index outside the table.
constexpr char const kNotifySimPhase[] = "TaviInstanceSimulation::notifySimPhase(%s)\n";  // phase name
// Belongs to requests that were held back until instantiation. A failure to answer one of them is
// logged, with the exception's text as the single argument.
constexpr char const kWaitingAnswerFailed[] =
    "TaviInstanceSimulation::notifySimPhase(): could not answer a request waiting for instantiation: %s\n";  // what()
constexpr char const kFailedToRequestShutdown[] = "Failed to request shutdown.";
constexpr char const kFailedToResetSimulation[] = "Failed to reset simulation.";
// Then one "<name> (<error code name>)" per value the delegate refused, joined by ", ".
constexpr char const kFailedToSetInstantiationParameters[] = "Failed to set instantiation parameter values: ";
// Then TaviInstanceSimulation::kMaxWaitingRequests and ").".
constexpr char const kTooManyWaitingForInstantiation[] =
    "Too many requests are waiting for the simulation to be instantiated (at most ";

// Event sources of the simulation phases, by phase index; index 20 is the count.
constexpr char const* const kSimPhaseNames[] = {
    "TAVI_SIM_PHASE_INITIAL_PLUGIN_LOADING_COMPLETE",
    "TAVI_SIM_PHASE_INSTANTIATE_ENTER",
    "TAVI_SIM_PHASE_INSTANTIATE",
    "TAVI_SIM_PHASE_INSTANTIATE_LEAVE",
    "TAVI_SIM_PHASE_INIT_ENTER",
    "TAVI_SIM_PHASE_INIT",
    "TAVI_SIM_PHASE_INIT_LEAVE",
    "TAVI_SIM_PHASE_BEFORE_END_OF_ELABORATION",
    "TAVI_SIM_PHASE_END_OF_ELABORATION",
    "TAVI_SIM_PHASE_INITIAL_RESET_ENTER",
    "TAVI_SIM_PHASE_INITIAL_RESET",
    "TAVI_SIM_PHASE_INITIAL_RESET_LEAVE",
    "TAVI_SIM_PHASE_START_OF_SIMULATION",
    "TAVI_SIM_PHASE_RESET_ENTER",
    "TAVI_SIM_PHASE_RESET",
    "TAVI_SIM_PHASE_RESET_LEAVE",
    "TAVI_SIM_PHASE_END_OF_SIMULATION",
    "TAVI_SIM_PHASE_TERMINATE_ENTER",
    "TAVI_SIM_PHASE_TERMINATE",
    "TAVI_SIM_PHASE_TERMINATE_LEAVE",
    "TAVI_SIM_PHASE_NUM",
};
// Parallel to kSimPhaseNames: both tables have 21 entries, so index 10 is
// TAVI_SIM_PHASE_INITIAL_RESET in one and the very first reset in the other. Most entries span
// several literals joined by the compiler, and only a comma ends an entry. A comma left out would
// merge two descriptions and shift all that follow by one, without a compile error, since the
// array's size is deduced.
constexpr char const* const kSimPhaseDescriptions[] = {
    "Called just after all plugins have been loaded on simulator start up. This is the first place where plugins can "
    "discover the presence of other plugin instances. Not that plugins can be loaded and unloaded dynamically any "
    "time later. This callback is only called once after initial plugin loaded completed.",
    "Called before TAVI_SIM_PHASE_INSTANTIATE. No component instances are created yet at this time.",
    "Called as part of the system instantiation phase. This is where are component instances are created. Other "
    "components may or may not have been instantiated during this phase. Plugins can use this step to emulate "
    "instantiating themselves at the same point in time as components.",
    "Called just after TAVI_SIM_PHASE_INSTANTIATE. Called just after all components instances have been "
    "instantiated. All component instances are usually connected, but they are not yet initialized.",
    "Called just before TAVI_SIM_PHASE_INIT. Called before init() of all components. Connections to other "
    "components are already established, but other components are not yet initialized.",
    "Called as part of the init() phase of the initialization of all components. A component would typically "
    "initialize itself here. Other components may or may not be initialized yet (in the sense of init()).",
    "Called just after TAVI_SIM_PHASE_INIT. Called after init() of all components. Other components are already "
    "initialized (in the sense of init()). This is the earliest point in time where all event sources of all "
    "components can be discovered.",
    "Called just after TAVI_SIM_PHASE_INIT_LEAVE. In SystemC contexts this is always called in "
    "before_end_of_elaboration(). This is also called in non-SystemC contexts.",
    "Called just after TAVI_SIM_PHASE_BEFORE_END_OF_ELABORATION. In SystemC contexts this is always called in "
    "end_of_elaboration(). This is also called in non-SystemC contexts.",
    "Called just before TAVI_SIM_INITIAL_PHASE_RESET.",
    "Called as part of the the very first reset() phase of components. This is just called once after init().",
    "Called just after TAVI_SIM_PHASE_INITIAL_RESET.",
    "Called just after TAVI_SIM_PHASE_INITIAL_RESET_LEAVE. In SystemC contexts this is always called in "
    "start_of_simulation(). This is also called in non-SystemC contexts.",
    "Called just before TAVI_SIM_PHASE_RESET.",
    "Called as part of the reset() phase of components. This is called for every simulation reset (not hardware "
    "reset), except for the very first one (see TAVI_SIM_PHASE_INITIAL_RESET for the first invocation of reset() "
    "after init()). To get the semantics of component reset() TAVI_SIM_PHASE_INITIAL_RESET and TAVI_SIM_PHASE_RESET "
    "must be combined.",
    "Called just after TAVI_SIM_PHASE_RESET.",
    "Called just before TAVI_SIM_PHASE_TERMINATE_ENTER. In SystemC contexts this is always called in "
    "end_of_simulation(). This is also called in non-SystemC contexts.",
    "Called just before TAVI_SIM_PHASE_TERMINATE. This is the last chance to access components before the "
    "terminate() phase is called on components. This is generally the last chance to access components in a safe "
    "way.",
    "Called as part of the terminate() phase of components.",
    "Called just after TAVI_SIM_PHASE_LEAVE. As components may already have freed their resources it is not safe to "
    "access other components from this callback.",
    "This is the total number of simulation phases.",
};

// Function info texts of the simulation_ functions.
constexpr char const kInfoSimulationGetInstantiationParameterInfo[] =
    R"({"description": "Gets the meta information of all instantiation parameters of a not-yet-instantiated )"
    R"(simulation. Calling this function is optional. If a pre-instantiation client already knows which parameters )"
    R"(exist, it can instantiate the simulation without first getting the meta information using this function, )"
    R"(for example when reading parameter values from a config file. This function has no side effects.", "args": )"
    R"({)"
    R"("instId": {"description": "Clients should omit this argument or specify 0 because this is a global )"
    R"(function.", "type": "NumberU64", "optional": true})"
    R"(, "prefix": {"description": "Only return parameters whose hierarchical )"
    R"(name starts exactly with 'prefix' or is exactly 'prefix'. Only complete parts of the hierarchical names are )"
    R"(matched, that is, prefix=\"component.root.ram\" does not match \"component.root.ramdevice\", but does match )"
    R"(\"component.root.ram.bank0\" and also matches \"component.root.ram\". If this is missing or empty, all )"
    R"(parameters are returned. If no matching parameter is found, an empty list is returned rather than an )"
    R"(error.", "type": "String", "optional": true}}, "errors": [], "retval": {"description": "List of meta )"
    R"(information for instantiation parameters as an array of ResourceInfo objects. The semantics of these )"
    R"(ResourceInfo entries differ slightly from instance-specific ResourceInfo entries:\n - The list of )"
    R"(instantiation parameters is global and an association with a specific future instance is only implied by its )"
    R"(hierarchical name.\n - ResourceInfo.rscId is missing. (Instantiation parameters are identified by their )"
    R"(hierarchical name.)\n - ResourceInfo.name contains the hierarchical name of the instantiation parameter, with )"
    R"(the format <instance_path>.<parameter_name>\n - ResourceInfo.cname is missing. Instantiation parameters do not )"
    R"(have valid C identifiers and are always identified by their 'name' string.", "type": "ResourceInfo[]"}})";

// Sets state for a later instantiation and creates nothing itself, so values have to be given
// before simulation_instantiate() is called. The two error codes separate an unknown parameter
// from a known one whose value has the wrong type.
constexpr char const kInfoSimulationSetInstantiationParameterValues[] =
    R"({"description": "Sets the instantiation parameter values. These values are used to initialize all )"
    R"(init-time and run-time parameters of all instances during the instantiation of the simulation. This function )"
    R"(modifies a state that exists before the simulation is instantiated. It does not instantiate the )"
    R"(simulation.", "args": {)"
    R"("instId": {"description": "Clients should omit this argument or specify 0 because this is a global )"
    R"(function.", "type": "NumberU64", "optional": true})"
    R"(, "data": {"description": "List of instantiation )"
    R"(parameter values.", "type": "InstantiationParameterValue[]"}}, "errors": ["E_unknown_parameter_name", )"
    R"("E_type_mismatch"], )"
    R"("retval": {"description": "Function has no return value.", "type": "Null"})"
    R"(})";

// The error list is empty because problems are returned inside the InstantiationResult. A client
// has to look into that result and can't take an answer without an error code as proof of success.
constexpr char const kInfoSimulationInstantiate[] =
    R"({"description": "Pre-instantiation clients use this function to instantiate the simulation. It implicitly )"
    R"(uses the parameter state that was set up by simulation_setInstantiationParameterValues().", "args": {)"
    R"("instId": {"description": "Clients should omit this argument or specify 0 because this is a global )"
    R"(function.", "type": "NumberU64", "optional": true})"
    R"(}, "errors": [], "retval": {"description": "List of errors and warnings that )"
    R"(occurred during instantiation.", "type": "InstantiationResult"}})";

// The answer confirms that the request was received and says nothing about the end of the
// simulation, which may still be running when the answer arrives.
constexpr char const kInfoSimulationRequestShutdown[] =
    R"({"description": "Requests that the simulation destroys itself cleanly. The shutdown might be delayed and is )"
    R"(likely to happen after this function returns. Receiving a response to this function call does not mark any )"
    R"(special event and does not mean the simulation has been shut down.", "args": {)"
    R"("instId": {"description": "Clients should omit this argument or specify 0 because this is a global )"
    R"(function.", "type": "NumberU64", "optional": true})"
    R"(}, "errors": [], )"
    R"("retval": {"description": "Function has no return value.", "type": "Null"})"
    R"(})";

// The answer may be held back for as long as instantiation takes, so the caller must be ready for
// a long wait. After instantiation the same call returns at once, which makes it usable without
// knowing the current state.
constexpr char const kInfoSimulationWaitForInstantiation[] =
    R"({"description": "This function can be used by clients that connect to a simulation to make sure that the )"
    R"(simulation has been instantiated and all components have been initialized. It can be called at any time )"
    R"(during the simulation. If called before the simulation has been instantiated the response will only be sent )"
    R"(after the simulation has been instantiated. If called after instantiation it will return immediately.", )"
    R"("args": {)"
    R"("instId": {"description": "Clients should omit this argument or specify 0 because this is a global )"
    R"(function.", "type": "NumberU64", "optional": true})"
    R"(}, "errors": [], )"
    R"("retval": {"description": "Function has no return value.", "type": "Null"})"
    R"(})";

// Simulation time is stopped after a reset even if it was running before, so a client that wants
// to go on has to start it again. allowPartialReset defaults to false; without it a simulation
// that can't be reset as a whole answers E_full_reset_not_supported. E_simulation_running comes
// from simulations that need time to be stopped first.
constexpr char const kInfoSimulationReset[] =
    R"({"description": "Resets the simulation to exactly the same state it had after instantiation, see )"
    R"(simulation_instantiate(). Some simulations might require simulation time to be stopped before they can be )"
    R"(reset. These simulations respond with the error code E_simulation_running if simulation_reset() is called )"
    R"(while simulation time is progressing. For simulations that can be reset while simulation time is )"
    R"(progressing, the simulation is stopped automatically before resetting the system. Simulation time is not )"
    R"(resumed after the reset is done. After simulation_reset() completes, the simulation is always stopped.", )"
    R"("args": {)"
    R"("instId": {"description": "Clients should omit this argument or specify 0 because this is a global )"
    R"(function.", "type": "NumberU64", "optional": true})"
    R"(, "allowPartialReset": {"description": "If present and true, )"
    R"(perform a partial simulation reset for simulations that do not support a full reset. This might be because )"
    R"(some components in a simulation do not support reset functionality. By setting 'allowPartialReset' to true, )"
    R"(a client acknowledges that it accepts the consequences of not resetting the whole simulation.", "type": )"
    R"("Boolean", "optional": true, "defval": false}}, "errors": ["E_full_reset_not_supported", )"
    R"("E_simulation_running"], )"
    R"("retval": {"description": "Function has no return value.", "type": "Null"})"
    R"(})";

}  // namespace msg
}  // namespace tavi

#endif
