#ifndef FRAMEWORK_TAVI_ADAPTER_MESSAGES_H
#define FRAMEWORK_TAVI_ADAPTER_MESSAGES_H

// Every text that the VOKA-to-Tavi adapter prints, publishes or returns, in
// one place, one block per part of the library. Format strings take printf
// arguments in the order their comment gives.

namespace tavi {
namespace msg {
namespace adapter {

// --- manager, instance properties, checkpoint and host pointers ---

// The temporary instance through which the manager asks the registry.
constexpr char const kManagerInstanceName[] = "framework.VOKATaviAdapterManager";
// Instances of components are this prefix, ".", and the component's path.
constexpr char const kComponentPrefix[] = "component";
constexpr char const kComponentInstancePrefix[] = "component.";
// Names in the simulation's component registry and their interfaces.
constexpr char const kSchedulerComponent[] = "scheduler";
constexpr char const kSchedulerInterface[] = "zg.SchedulerInterfaceForComponents";
constexpr char const kSimulationComponent[] = "vokaSimulation";
constexpr char const kSimulationInterface[] = "vexal.VOKASimulation2";
constexpr char const kTraceRegistryComponent[] = "ruvoRegistry";
constexpr char const kSystemTraceInterface[] = "SystemTraceInterface1";
constexpr char const kComponentTraceInterface[] = "ComponentTraceInterface1";
// An instance of a component's name that the manager cannot take over:
// instance name, why.
constexpr char const kInstanceNotAdapted[] = "Instance '%s' is left without a VOKA adapter: %s\n";

// Instance properties.
constexpr char const kPropertyComponentName[] = "componentName";
constexpr char const kPropertyVersion[] = "version";
constexpr char const kPropertyComponentType[] = "componentType";
constexpr char const kPropertyDescription[] = "description";
constexpr char const kPropertyExecutesSoftware[] = "executesSoftware";

// Host pointers.
constexpr char const kSchedulerHostPointer[] = "SchedulerInterfaceForComponents";
constexpr char const kSchedulerHostPointerDescription[] =
    "Get C++ host-pointer to zg::SchedulerInterfaceForComponents.";

// --- trace sources ---

// Host pointer of a component's trace interface: interface name and the
// description of its function.
constexpr char const kTraceInterfaceName[] = "ComponentTraceInterface";
constexpr char const kTraceInterfaceDescription[] =
    "Get C++ host-pointer to RUVO::ComponentTraceInterface of this instance.";
// Error text of an event stream's setOptions: prefix, option name, suffix.
constexpr char const kUnknownOptionPrefix[] = "Unknown option '";
constexpr char const kUnknownOptionSuffix[] = "'";

// --- resources ---
constexpr char const kParametersGroup[] = "Parameters";
constexpr char const kParametersGroupDescription[] = "Group containing parameters of this component.";
/// A parameter with this exact description is not published.
constexpr char const kHiddenParameterDescription[] = "null";
constexpr char const kTypeNumericSigned[] = "numericSigned";
constexpr char const kTypeNumericFp[] = "numericFp";
constexpr char const kReadOnly[] = "r";
constexpr char const kWriteOnly[] = "w";

// --- the instruction counter of a target that executes software ---
constexpr char const kSimulationGroup[] = "Simulation";
constexpr char const kSimulationGroupDescription[] = "What the simulation counts for this component.";
constexpr char const kInstructionCountName[] = "InstructionCount";
constexpr char const kInstructionCountDescription[] = "Instructions this core has executed.";
constexpr char const kInstructionCounterTag[] = "isInstructionCounter";

// --- memory ---
constexpr char const kEndiannessLittle[] = "little";
constexpr char const kEndiannessBig[] = "big";
constexpr char const kEndiannessVariable[] = "variable";
constexpr char const kEndiannessNone[] = "none";
constexpr char const kSupportedByteWidths[] = "supportedByteWidths";

}  // namespace adapter
}  // namespace msg
}  // namespace tavi

#endif
