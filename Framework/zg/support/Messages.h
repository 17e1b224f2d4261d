#ifndef FRAMEWORK_ZG_SUPPORT_MESSAGES_H
#define FRAMEWORK_ZG_SUPPORT_MESSAGES_H

// Every text that the support layer prints or returns (operating-system services,
// process-wide singletons, environment, texts, load-time objects), in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// Glob patterns: exception texts.
constexpr const char kGlobRunawayBracket[] = "In GlobStyleMatch(): Runaway ']' in pattern";
constexpr const char kGlobTrailingBackslash[] = "In GlobStyleMatch(): '' must not be last char in pattern.";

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

}  // namespace msg
}  // namespace zg

#endif
