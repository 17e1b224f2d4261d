#ifndef PLUGINS_TEXT_TRACE_MESSAGES_H
#define PLUGINS_TEXT_TRACE_MESSAGES_H

// Message texts of the Pellam text trace, each exactly as the plug-in prints
// it. Errors go to standard error, progress messages to standard output.

namespace dorvik {
namespace msg {

constexpr char const kErrorFormat[] = "Error: %s\n";
constexpr char const kWarningFormat[] = "Warning: %s\n";

// Plug-in identity.
constexpr char const kPluginType[] = "TRACE";
constexpr char const kFactoryRegistryName[] = "DorvikPluginFactory";
constexpr char const kInstanceRegistryName[] = "Dorvik";
constexpr char const kFactoryInterface[] = "PluginFactory0";
constexpr char const kInstanceInterface[] = "PluginInstance0";

// Output files.
constexpr char const kDefaultTraceFile[] = "pellam.log";
constexpr char const kTraceFileVariable[] = "RUVO_PELLAM_LOG";
constexpr char const kFailedToOpen[] = "Failed to open trace-file '";
constexpr char const kFromTraceFileVariable[] = "' (from RUVO_PELLAM_LOG)";
constexpr char const kFailedToWrite[] = "Failed to write trace-file '";

}  // namespace msg
}  // namespace dorvik

#endif
