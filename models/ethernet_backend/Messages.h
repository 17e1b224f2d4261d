#ifndef MODELS_ETHERNET_BACKEND_MESSAGES_H
#define MODELS_ETHERNET_BACKEND_MESSAGES_H

// Names and texts of the ethernet back-end base, each exactly as the system
// uses it.

namespace ethernet_backend {
namespace msg {

/// The worker thread of every back end.
constexpr char const kWorkerThreadName[] = "VLM VEPBackend";
/// The child asynchronous signal that carries frames to the simulation thread.
constexpr char const kAsyncSignalName[] = "async";
/// Thread name, then the exception's text; on standard error when a worker
/// ends through an exception.
constexpr char const kWorkerEndedByException[] = "%s: worker thread ended by an exception: %s\n";

}  // namespace msg
}  // namespace ethernet_backend

#endif
