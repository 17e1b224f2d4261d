#ifndef FRAMEWORK_ZG_SUPPORT_MESSAGES_H
#define FRAMEWORK_ZG_SUPPORT_MESSAGES_H

// Every text that the support layer prints or returns (operating-system services,
// process-wide singletons, environment, texts, load-time objects), in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// Glob patterns: exception texts.
constexpr char const kGlobRunawayBracket[] = "In GlobStyleMatch(): Runaway ']' in pattern";
constexpr char const kGlobTrailingBackslash[] = "In GlobStyleMatch(): '' must not be last char in pattern.";

// Operating-system services. Fatal stop: the failed call's name; then either
// the error code and its system message, the code alone, or a line end.
constexpr char const kFatalCallFailed[] = "FATAL ERROR: call to %s() failed";
constexpr char const kFatalCallFailedCode[] = " [%u - %s]\n";
constexpr char const kFatalCallFailedCodeOnly[] = "[%u]\n";
constexpr char const kFailedToTranslateError[] = "Failed to translate error";
// A per-user shared object that belongs to someone else: system name, owner's user id.
constexpr char const kSharedObjectForeignOwner[] =
    "FATAL ERROR: shared object %s belongs to user id %u, not to this user; refusing to use it\n";

// Process object registry: the reason of a fatal error in the directory or in a block.
constexpr char const kGlobalPointerFatal[] = "FATAL ERROR: TOVARO - GlobalPointer \"%s\"\n";
constexpr char const kObjectRegistryFatal[] = "FATAL ERROR: TOVARO - ObjectRegistry \"%s\"\n";
constexpr char const kTableTypeMismatch[] = "table type mismatch";
constexpr char const kPointerTypeMismatch[] = "pointer type mismatch";
constexpr char const kUnexpectedHandle[] = "unexpected handle in memory";
constexpr char const kRegistryFull[] = "registry full";
constexpr char const kTypeMismatch[] = "type mismatch";
constexpr char const kDirectoryFull[] = "directory full: too many processes of this user hold object registries";

// Environment variables and process-wide singletons.
constexpr char const kEnvVarNotPresent[] = "environment variable not present";
// Malformed singleton-table variable: variable name, value.
constexpr char const kInvalidEnvVarValue[] = "ERROR: Invalid environment var %s value: %s";
constexpr char const kBriselNotFound[] =
    "The Brisel dynamic library was not found.\n"
    "For improved robustness, either copy the library in the executable folder\n"
    "or set the env. variable TOVARO_SINGLETON_REGISTRY to the full library path.\n"
    "WARNING: Continuing without the shared object registry library.\n";
constexpr char const kBriselSymbolsMissing[] =
    "Symbols are missing from the Brisel library\n"
    "Are you using the most updated library? Did you set the correct library path?\n"
    "If yes, please contact Velmont support.\n"
    "WARNING: Continuing without the shared object registry library.\n";

// The lock discipline (LockOrder.h), fatal in the test builds: the lock
// taken and the lock held; the lock taken twice; the wait and the lock held;
// a lock taken beyond the record of what one thread holds.
constexpr char const kLockAgainstOrder[] =
    "FATAL ERROR: lock \"%s\" taken while lock \"%s\" is held, against the lock order\n";
constexpr char const kLockTakenTwice[] = "FATAL ERROR: lock \"%s\" taken again by the thread that holds it\n";
constexpr char const kWaitWithLockHeld[] = "FATAL ERROR: the thread waits for %s while it holds lock \"%s\"\n";
// What a thread waiting for the simulation thread to run its event waits for.
constexpr char const kWaitForQueuedEvent[] = "the simulation thread to run a queued event";
constexpr char const kTooManyLocksHeld[] = "FATAL ERROR: lock \"%s\" taken while its thread holds too many others\n";
// A message served inside a wait for a debugger that waits for a debugger
// itself (DebuggerWait.h): the message, the inner wait's call and the outer
// wait's call.
constexpr char const kNestedDebuggerWait[] =
    "FATAL ERROR: \"%s\", served while the thread waits for the answer to \"%s\", waits for the answer to "
    "\"%s\" itself: it must be deferred until that wait is over\n";
constexpr char const kTooManyThreadUses[] =
    "FATAL ERROR: a thread uses more shared objects at once than it can record\n";

}  // namespace msg
}  // namespace zg

#endif
