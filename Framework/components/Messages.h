#ifndef FRAMEWORK_COMPONENTS_MESSAGES_H
#define FRAMEWORK_COMPONENTS_MESSAGES_H

// Message texts of the component runtime, each exactly as the system prints
// it.

namespace zg {
namespace msg {
namespace components {

// Generic debug view: interface discovery, errors, parameters.
constexpr char const kRevisionTooNew[] = "Error: Newer revision '%u' of interface '%s' requested than available (%u).\n"
                                         "You need a newer release of the model to work with this trace plugin.\n";
constexpr char const kVOKAErrorPrefix[] = "Error in VOKA: ";
constexpr char const kUnknownException[] = "Unknown exception occurred.";
constexpr char const kParamsMustNotBeNull[] = "Argument 'params' must not be NULL";
constexpr char const kInvalidParameterId[] =
    "Invalid parameter ID %d (note that the parameter IDs reported by VOKAFactory::GetParameters()"
    "                          can not be used for VOKA::VOKASetParameters(), instead the ones reported by "
    "VOKA::VOKAGetparameters()                          of the same VOKA interface must be used)\n";
constexpr char const kUnknownAccessFuncResult[] =
    "VOKABase::AccessFuncResultToVokaStatus(): unknown AccessFuncResult value '%d'\n";
constexpr char const kResetLevelHard[] = "Hard reset";
constexpr char const kExecModeStop[] = "Stop";
constexpr char const kExecModeRun[] = "Run";
constexpr char const kExecModeBpt[] = "Bpt";
constexpr char const kExecModeError[] = "Error";
constexpr char const kExecModeHighLevelStep[] = "HighLevelStep";
constexpr char const kExecModeResetDone[] = "ResetDone";
constexpr char const kDefaultTargetName[] = "VOKA";
constexpr char const kDefaultTargetVersion[] = "1.0";
constexpr char const kCallbackObjRegistryName[] = "VOKABase::CallbackObj";

// Trace stub of hand-written components.
constexpr char const kTraceStubVersion[] = "11.23.25";

// Generic debug view: registers and memory.
constexpr char const kDuplicateMemorySpace[] = "VOKABase::AddMemorySpace(): a memory space with id %d already exists\n";
constexpr char const kNoCompoundRegister[] =
    "VOKABase::construct, component '%s':  Component register '%s' references no existing compound register "
    "with registerId %d. The register is not added.\n";
constexpr char const kNoDefaultReadLsb[] =
    "VOKABase::AddRegister: Cannot assign default register access read function for register table entry %d, "
    "LSB offset %d\n";
constexpr char const kNoDefaultReadWidth[] =
    "VOKABase::AddRegister: Cannot assign default register access read function for register table entry %d, "
    "bitwidth %d\n";
constexpr char const kNoDefaultWriteLsb[] =
    "VOKABase::AddRegister: Cannot assign default register access write function for register table entry %d, "
    "LSB offset %d\n";
constexpr char const kNoDefaultWriteWidth[] =
    "VOKABase::AddRegister: Cannot assign default register access write function for register table entry %d, "
    "bitwidth %d\n";
constexpr char const kRegisterReadNotImplemented[] = "VOKABase::RegisterRead not implemented for component '%s'\n";
constexpr char const kRegisterReadStringNotImplemented[] =
    "VOKABase::RegisterReadString not implemented for component '%s'\n";
constexpr char const kRegisterWriteNotImplemented[] = "VOKABase::RegisterWrite not implemented for component '%s'\n";
constexpr char const kRegisterWriteStringNotImplemented[] =
    "VOKABase::RegisterWriteString not implemented for component '%s'\n";
constexpr char const kUnknownComponent[] = "<Unknown>";

// Generic debug view: breakpoints.
constexpr char const kBptSetNullPointers[] =
    "VOKABptSet(): Both pointer arguments 'request' and 'breakpoint_id' must not be 0.\n";
constexpr char const kBptNoTriggerBit[] =
    "VOKABptSet(): No trigger type bit set in 'triggerType' for breakpoint of type 'VOKA_BPT_%s'.";
constexpr char const kBptBadTriggerBit[] =
    "VOKABptSet(): Unsupported trigger type bit set in 'triggerType' for breakpoint of type 'VOKA_BPT_%s'.";
constexpr char const kBptUnknownType[] = "VOKABptSet(): Unknown and unsupported breakpoint type '%u'.";
constexpr char const kBptExceptionType[] =
    "VOKABptSet(): Breakpoint type 'vexal::VOKA_BPT_EXCEPTION' is not supported.";
constexpr char const kBptUserType[] =
    "VOKABptSet(): There was an attempt to use an unknown user defined breakpoint type in this model.";
constexpr char const kBptTypeNotHandled[] =
    "VOKABptSet(): Breakpoints of type 'VOKA_BPT_%s' are not supported in this model.";
constexpr char const kBptUnsignedCondition[] =
    "VOKABptSet(): Unsupported condition operator set in 'formalCondition.conditionOperator'.";
constexpr char const kBptNoMemorySpace[] = "VOKABptSet(): Cannot find memory space requested by breakpoint.";
constexpr char const kBptInvalidAddress[] = "VOKABptSet(): Breakpoint for invalid address requested.";
constexpr char const kBptFreeFormCondition[] = "VOKABptSet(): Free form breakpoint conditions are not supported.";
constexpr char const kBptNoMemorySpaceIndex[] =
    "VOKABptSet(): No memory space with index %u found when querying for memory breakpoint.";
constexpr char const kBptNoRegisterIndex[] =
    "VOKABptSet(): No register with index %u found when querying registers for register breakpoint.";
constexpr char const kBptCannotReadMemory[] = "Breakpoint::GetCurrentValue: Could not read memory value";
constexpr char const kBptCannotReadRegister[] = "Breakpoint::GetCurrentValue: Could not read register value";
constexpr char const kBptConfigureUnknown[] = "VOKABptConfigure(): No breakpoint with id=%u found.";
constexpr char const kBptListNullCount[] = "VOKABptGetList(): pointer 'actualNumOfBpts' must not be zero.";
constexpr char const kBptListNullList[] = "VOKABptGetList(): pointer 'breakpoints' must not be zero.";
// Type names inside breakpoint messages, indexed by type 0 to 5.
constexpr char const* const kBptTypeNames[] = {"PROGRAM",   "MEMORY",        "REGISTER",
                                               "INST_STEP", "PROGRAM_RANGE", "EXCEPTION"};

// Generic debug view: bypass commands.
constexpr char const kBypassLoadApp[] = "LoadApp:";
constexpr char const kBypassGetProperty[] = "GetProperty:";
constexpr char const kBypassGetSystemProperty[] = "getSystemProperty:";
constexpr char const kBypassGetProfiledRegs[] = "GetProfiledRegs";
constexpr char const kBypassGetDwarfIndex[] = "GetDWARFIndexForRegNumber:";
// The system property whose value "getSystemProperty:" answers with its length in front ("%4d").
constexpr char const kLengthPrefixedProperty[] = "VOKA.LengthPrefixedValue";
constexpr char const kLengthFormat[] = "%4d";

}  // namespace components
}  // namespace msg
}  // namespace zg

#endif
