#ifndef FRAMEWORK_COMPONENTS_RUNTIME_MESSAGES_H
#define FRAMEWORK_COMPONENTS_RUNTIME_MESSAGES_H

// Message texts of the component runtime, each exactly as the system prints
// it.

namespace zg {
namespace msg {
namespace runtime {

// Message channel of generated components: prefixes by severity.
constexpr char const kPrefixFatal[] = "FATAL ERROR: ";
constexpr char const kPrefixError[] = "ERROR: ";
constexpr char const kPrefixWarning[] = "WARNING: ";
constexpr char const kPrefixInfo[] = "INFO: ";
constexpr char const kPrefixDebug[] = "DEBUG: ";

constexpr char const kShuttingDown[] = "Shutting down due to prior errors.";
constexpr char const kNeedsSerialization[] =
    "%s : component needs serialization, but it hasn't been implemented yet!\n";
/// Hierarchical name and the property's text; the property is not published.
constexpr char const kExecutesSoftwareNotNumber[] =
    "%s: property executes_software is not a number (\"%s\"); it is not published";
/// Hierarchical name: a component scheduled work without a scheduler.
constexpr char const kNoScheduler[] =
    "%s: cannot schedule: no scheduler interface (zg.SchedulerInterfaceForComponents) was found";

// Multi-threading domain properties.
constexpr char const kToolConfigSubstitution[] = "Couldn't substitute parameters into mtdomains_tool_config:-\n";
constexpr char const kToolConfigParse[] = "Couldn't parse the mtdomains_tools_config property:-\n";
constexpr char const kAfterSubstitution[] = "which after substituting parameters is:-\n";
constexpr char const kDomainNameSubstitution[] =
    "Substituting parameters into domain names in the mtdomain property failed:-\n";
constexpr char const kDomainsParse[] = "Having difficulty parsing the mtdomains property:-\n";
constexpr char const kCaret[] = "^--- HERE\n";

// Scheduler lookup: caller name, instance name.
constexpr char const kSchedulerContextNull[] =
    "Fatal internal error: %s(instance=%s): simulation context may not be NULL!\n";
constexpr char const kSchedulerNoGlobalRegistry[] =
    "Fatal internal error: %s(instance=%s): global interface registry not available!\n";
constexpr char const kSchedulerNoComponentRegistry[] =
    "Fatal internal error: %s(instance=%s): global component registry not available!\n";
constexpr char const kSchedulerNoSchedulerComponent[] =
    "Fatal internal error: %s(instance=%s): global 'scheduler' component not available!\n";
constexpr char const kSchedulerNoInterface[] =
    "Fatal internal error: %s(instance=%s): SchedulerInterfaceForComponents not available!\n";
constexpr char const kSchedulerAccessCaller[] = "ComponentWithSchedulerAccess::ComponentWithSchedulerAccess";

}  // namespace runtime
}  // namespace msg
}  // namespace zg

#endif
