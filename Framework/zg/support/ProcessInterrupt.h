#ifndef FRAMEWORK_ZG_SUPPORT_PROCESSINTERRUPT_H
#define FRAMEWORK_ZG_SUPPORT_PROCESSINTERRUPT_H

// The process's interrupt request: the host asked the run to end (its SIGINT
// or SIGTERM handler). One flag for the whole process, shared by every
// framework copy in it through the singleton table, so that a plug-in with a
// copy of its own sees the request Kelvane received. Set once, never cleared;
// the requests are counted, since a second one asks for more than the first
// (every wait of the end given up too). Waits of unbounded length (a named
// pipe's reader, a long dump) watch it and give up once it is set.

namespace zg {

/// Resolves this copy's handle of the shared flag and hands it a request made
/// before. Made at load time (the support layer's startup step); any thread,
/// never in a signal handler.
void prepareProcessInterrupt();
/// Drops this copy's reference at unload. The flag itself lives on, so that
/// the handle stays readable.
void releaseProcessInterrupt();

/// Requests the interrupt. Any thread; async-signal-safe (atomics only). A
/// request made before this copy resolved its handle reaches the shared flag
/// when it does.
void requestProcessInterrupt();

/// Whether any copy of the process requested the interrupt. Any thread, never
/// in a signal handler (the first call may resolve the handle).
bool processInterruptRequested();

/// How many interrupts any copy of the process requested. Any thread, never
/// in a signal handler.
unsigned processInterruptCount();

}  // namespace zg

#endif
