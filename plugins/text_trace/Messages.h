/*
 * Keeps the trace's fixed strings together as compile-time character arrays. Some are whole lines
 * or printf formats, some are lookup keys such as interface and source names, and some are
 * fragments to be joined around a name. A text with a conversion such as %s needs an argument of
 * the matching type.
 */
#ifndef PLUGINS_TEXT_TRACE_MESSAGES_H
#define PLUGINS_TEXT_TRACE_MESSAGES_H

// Message texts of the Pellam text trace, each exactly as the plug-in prints
// it. Errors go to standard error, progress messages to standard output.

namespace dorvik {
namespace msg {

// The two wrappers add the prefix and the newline, so a text passed through them should bring
// neither. kNoScheduler fits; kMemoryArchitecture has both already and is a format of its own.
constexpr char const kErrorFormat[] = "Error: %s\n";
constexpr char const kWarningFormat[] = "Warning: %s\n";

// Plug-in identity.
constexpr char const kPluginType[] = "TRACE";
constexpr char const kFactoryRegistryName[] = "DorvikPluginFactory";
constexpr char const kInstanceRegistryName[] = "Dorvik";
// The factory registers itself under this name with revision 1, so a host has to ask for exactly
// this text.
constexpr char const kFactoryInterface[] = "PluginFactory0";
constexpr char const kInstanceInterface[] = "PluginInstance0";

// Registration.
constexpr char const kComponentRegistryInterface[] = "zg.ComponentRegistry";
constexpr char const kSchedulerComponent[] = "scheduler";
constexpr char const kSchedulerInterface[] = "zg.SchedulerInterfaceForComponents";
constexpr char const kSystemTraceInterface[] = "SystemTraceInterface1";
constexpr char const kComponentTraceInterface[] = "ComponentTraceInterface1";
constexpr char const kToggleComponentName[] = "ToggleRUVOInterfaceDorvik";
constexpr char const kInstSource[] = "INST";
constexpr char const kAtomicSlaveAccessSource[] = "ATOMIC_SLAVE_ACCESS";
constexpr char const kDebugInterface[] = "vexal.VOKA2";
constexpr char const kNullRegistry[] = "Trace plugin received Plexon NULL pointer.";
constexpr char const kNoComponentRegistry[] = "Couldn't find component registry";
constexpr char const kNoScheduler[] = "Unable to get scheduler interface for getCurrentSimulationTime()";
constexpr char const kAttaching[] = "Attaching the Pellam trace to component %s.\n";
constexpr char const kNoComponentsFound[] = "No components found below '%s'.\n";
constexpr char const kNeedUniquePaths[] = "Error: Need unique instance paths.\n";
constexpr char const kWritingToFile[] = "Writing to file '%s'.\n";
constexpr char const kInstructionCountUnit[] = "clk";

// Output files.
constexpr char const kDefaultTraceFile[] = "pellam.log";
// The same name is spelled again inside kFromTraceFileVariable, so the two have to change
// together.
constexpr char const kTraceFileVariable[] = "RUVO_PELLAM_LOG";
// The open quote has to be closed by the text after the file name, and kFromTraceFileVariable
// begins with that quote: "Failed to open trace-file 'x.log' (from RUVO_PELLAM_LOG)".
constexpr char const kFailedToOpen[] = "Failed to open trace-file '";
constexpr char const kFromTraceFileVariable[] = "' (from RUVO_PELLAM_LOG)";
constexpr char const kFailedToWrite[] = "Failed to write trace-file '";

// Attaching to trace sources ("Error: %s\n" or "Warning: %s\n" around the
// texts joined with the source and field names).
constexpr char const kCouldNotFind[] = "Could not find ";
// The blanks at the ends of these fragments keep the joined names apart. With INST between this
// and kSourceSuffix the text reads "Could not find INST source".
constexpr char const kSourceSuffix[] = " source";
constexpr char const kNoField[] = "No field ";
constexpr char const kFoundIn[] = " found in ";
constexpr char const kTraceSourceSuffix[] = " trace source";
constexpr char const kNoEventClass[] = "Unable to register event class for ";
// This differs from kTraceSourceSuffix by the full stop that ends the sentence.
constexpr char const kTraceSourceEnd[] = " trace source.";
constexpr char const kRegistrationOf[] = "Registration of trace ";
constexpr char const kDeregistrationOf[] = "De-registration of trace ";
constexpr char const kCallbackFailed[] = " callback failed.";
constexpr char const kNoCounter[] = "Unable to register counter for INST trace source.";
constexpr char const kNoCounterRemoval[] = "Unable to unregister counter for INST trace source.";
// The %x conversion takes an unsigned int.
constexpr char const kMemoryArchitecture[] = "Error: Memory architecture 0x%x not supported (for cp15)\n";
constexpr char const kCoreInfoDumpFailed[] = "Error: Dumping state of CORE_INFO failed.\n";
constexpr char const kNoSyscall[] = "SYSCALL trace not available. Exception value field will be incomplete.\n";
constexpr char const kMProfileTypePrefix[] = "Orvan_Vantel-M";

// Line parts.
constexpr char const kRegisterOutOfRange[] = "Error: Register index out of range %d\n";
constexpr char const kUnknownVfpSystemRegister[] = "Unknown VFP system register with ID %u\n";

}  // namespace msg
}  // namespace dorvik

#endif
