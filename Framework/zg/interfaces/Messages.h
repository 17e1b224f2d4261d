#ifndef FRAMEWORK_ZG_INTERFACES_MESSAGES_H
#define FRAMEWORK_ZG_INTERFACES_MESSAGES_H

// Every text of the framework core's interfaces and registries, in one place.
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

// Component registry access: error texts of zg::obtainComponentInterface.
constexpr const char kRegistryHolderNull[] = "componentRegistryInterface pointer may not be NULL";
constexpr const char kRegistryComponentNameNull[] = "componentName pointer may not be NULL";
constexpr const char kRegistryIfNameNull[] = "ifName pointer may not be NULL";
constexpr const char kRegistryNotFound[] = "ComponentRegistry interface not found";
constexpr const char kRegistryComponentNotFound[] = "component not found in component registry";
constexpr const char kRegistryInterfaceNotFound[] = "interface not found";

}  // namespace msg
}  // namespace zg

#endif
