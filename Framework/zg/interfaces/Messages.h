#ifndef FRAMEWORK_ZG_INTERFACES_MESSAGES_H
#define FRAMEWORK_ZG_INTERFACES_MESSAGES_H

// Every text of the framework core's interfaces and registries, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// Interface discovery.
// Revision refused by a registry with a hint: requested revision, interface name,
// available revision, hint text.
constexpr char const kNewerRevisionRequested[] =
    "Error: Newer revision '%u' of interface '%s' requested than available (%u).\n       %s";
constexpr char const kHintNewerModel[] = "You need a newer release of the model to work with this plugin.\n";
constexpr char const kHintNewerTool[] = "You need a newer release of the tool to work with this plugin.\n";

// Checkpoint trace sources: names and descriptions, and the message field.
constexpr char const kCpTraceSaveStart[] = "CHECKPOINT_SAVE_START";
constexpr char const kCpTraceSaveStartDesc[] = "Checkpoint save about to start";
constexpr char const kCpTraceSaveEnd[] = "CHECKPOINT_SAVE_END";
constexpr char const kCpTraceSaveEndDesc[] = "Checkpoint save completed";
constexpr char const kCpTraceRestoreStart[] = "CHECKPOINT_RESTORE_START";
constexpr char const kCpTraceRestoreStartDesc[] = "Checkpoint restore about to start";
constexpr char const kCpTraceRestoreEnd[] = "CHECKPOINT_RESTORE_END";
constexpr char const kCpTraceRestoreEndDesc[] = "Checkpoint restore completed";
constexpr char const kCpTraceMessage[] = "CHECKPOINT_MESSAGE";
constexpr char const kCpTraceMessageDesc[] = "Report error messages from the checkpointing process";
constexpr char const kCpTraceMessageField[] = "message";
constexpr char const kCpTraceMessageFieldDesc[] = "Message contents.";

// Component registry access: error texts of zg::obtainComponentInterface.
constexpr char const kRegistryHolderNull[] = "componentRegistryInterface pointer may not be NULL";
constexpr char const kRegistryComponentNameNull[] = "componentName pointer may not be NULL";
constexpr char const kRegistryIfNameNull[] = "ifName pointer may not be NULL";
constexpr char const kRegistryNotFound[] = "ComponentRegistry interface not found";
constexpr char const kRegistryComponentNotFound[] = "component not found in component registry";
constexpr char const kRegistryInterfaceNotFound[] = "interface not found";

// Answer of a VOKA2Proxy made on a null target, through VOKAXfaceGetError.
constexpr char const kProxyNoTarget[] = "VOKA2Proxy: no target: the proxy was made on a null VOKA pointer";

}  // namespace msg
}  // namespace zg

#endif
