#ifndef FRAMEWORK_TRACE_BUILTIN_MESSAGES_H
#define FRAMEWORK_TRACE_BUILTIN_MESSAGES_H

// Message and literal texts of the Ravlen message trace, each exactly as the
// system prints or asks for it.

namespace zg {
namespace msg {
namespace ravlen {

constexpr char const kRegistryName[] = "RavlenTrace";
constexpr char const kPluginInstanceInterface[] = "PluginInstance0";
constexpr char const kSystemTraceInterface[] = "SystemTraceInterface1";
constexpr char const kComponentTraceInterface[] = "ComponentTraceInterface1";
constexpr char const kSourcePrefix[] = "Ravlen";
constexpr char const kDefaultKeyField[] = "KEY";
constexpr char const kAllTags[] = "ALL";
constexpr char const kDefaultSuppressedCategories[] = "Why";

constexpr char const kCannotRegister[] =
    "RavlenTrace: Error: Can neither register a callback nor can trigger a state dump on trace source %s.%s\n";
constexpr char const kCannotOpenTraceFile[] =
    "RavlenTrace: Error: Cannot open trace file %s (%s); messages go to the standard output\n";

// --- ravlenfactory ---
constexpr char const kTracePluginFactoryName[] = "RavlenTracePluginFactory";
constexpr char const kUnpredPluginFactoryName[] = "UnpredRavlenPluginFactory";
constexpr char const kPluginFactoryInterface[] = "PluginFactory0";
constexpr char const kTracePluginType[] = "TRACE";
constexpr char const kUnpredictableTag[] = "UNPREDICTABLE";
// Names of the built-in plug-ins of this library in the process's table.
constexpr char const kUnpredBuiltinName[] = "UnpredRavlen";
constexpr char const kInstPrefetchBuiltinName[] = "InstPrefetch";
constexpr char const kDataPrefetchBuiltinName[] = "DataPrefetch";

}  // namespace ravlen
}  // namespace msg
}  // namespace zg

#endif
