#ifndef FRAMEWORK_ZG_SUPPORT_FATALMESSAGEABORT_H
#define FRAMEWORK_ZG_SUPPORT_FATALMESSAGEABORT_H

// Whether the process is aborting on a fatal component message that nobody
// received: the component notes it just before abort(), so that a host's
// SIGABRT handler (through qor_run_failed) can tell that end from a crash.
// A plain flag of this library, free of the process registries, since it is
// set on the way out.

namespace zg {

/// Records the coming abort. Any thread; async-signal-safe.
void noteFatalMessageAbort();
/// Whether noteFatalMessageAbort was called in this process. Any thread;
/// async-signal-safe.
bool fatalMessageAbortNoted();

}  // namespace zg

#endif
