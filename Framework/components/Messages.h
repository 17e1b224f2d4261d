#ifndef FRAMEWORK_COMPONENTS_MESSAGES_H
#define FRAMEWORK_COMPONENTS_MESSAGES_H

// Message texts of the component runtime, each exactly as the system prints
// it.

namespace zg {
namespace msg {
namespace components {

// Generic debug view: interface discovery, errors, parameters.
constexpr const char kRevisionTooNew[] =
    "Error: Newer revision '%u' of interface '%s' requested than available (%u).\n"
    "You need a newer release of the model to work with this trace plugin.\n";
constexpr const char kVOKAErrorPrefix[] = "Error in VOKA: ";
constexpr const char kUnknownException[] = "Unknown exception occurred.";
constexpr const char kParamsMustNotBeNull[] = "Argument 'params' must not be NULL";
constexpr const char kInvalidParameterId[] =
    "Invalid parameter ID %d (note that the parameter IDs reported by VOKAFactory::GetParameters()"
    "                          can not be used for VOKA::VOKASetParameters(), instead the ones reported by "
    "VOKA::VOKAGetparameters()                          of the same VOKA interface must be used)\n";
constexpr const char kUnknownAccessFuncResult[] =
    "VOKABase::AccessFuncResultToVokaStatus(): unknown AccessFuncResult value '%d'\n";
constexpr const char kResetLevelHard[] = "Hard reset";
constexpr const char kExecModeStop[] = "Stop";
constexpr const char kExecModeRun[] = "Run";
constexpr const char kExecModeBpt[] = "Bpt";
constexpr const char kExecModeError[] = "Error";
constexpr const char kExecModeHighLevelStep[] = "HighLevelStep";
constexpr const char kExecModeResetDone[] = "ResetDone";
constexpr const char kDefaultTargetName[] = "VOKA";
constexpr const char kDefaultTargetVersion[] = "1.0";
constexpr const char kCallbackObjRegistryName[] = "VOKABase::CallbackObj";

// Generic debug view: registers and memory.
constexpr const char kDuplicateMemorySpace[] = "VOKABase::AddMemorySpace(): a memory space with id %d already exists\n";
constexpr const char kNoCompoundRegister[] =
    "VOKABase::construct, component '%s':  Component register '%s' references no existing compound register "
    "with registerId %d. The register is not added.\n";
constexpr const char kNoDefaultReadLsb[] =
    "VOKABase::AddRegister: Cannot assign default register access read function for register table entry %d, "
    "LSB offset %d\n";
constexpr const char kNoDefaultReadWidth[] =
    "VOKABase::AddRegister: Cannot assign default register access read function for register table entry %d, "
    "bitwidth %d\n";
constexpr const char kNoDefaultWriteLsb[] =
    "VOKABase::AddRegister: Cannot assign default register access write function for register table entry %d, "
    "LSB offset %d\n";
constexpr const char kNoDefaultWriteWidth[] =
    "VOKABase::AddRegister: Cannot assign default register access write function for register table entry %d, "
    "bitwidth %d\n";
constexpr const char kRegisterReadNotImplemented[] = "VOKABase::RegisterRead not implemented for component '%s'\n";
constexpr const char kRegisterReadStringNotImplemented[] =
    "VOKABase::RegisterReadString not implemented for component '%s'\n";
constexpr const char kRegisterWriteNotImplemented[] = "VOKABase::RegisterWrite not implemented for component '%s'\n";
constexpr const char kRegisterWriteStringNotImplemented[] =
    "VOKABase::RegisterWriteString not implemented for component '%s'\n";
constexpr const char kUnknownComponent[] = "<Unknown>";

// Generic debug view: breakpoints.
constexpr const char kBptSetNullPointers[] =
    "VOKABptSet(): Both pointer arguments 'request' and 'breakpoint_id' must not be 0.\n";
constexpr const char kBptNoTriggerBit[] =
    "VOKABptSet(): No trigger type bit set in 'triggerType' for breakpoint of type 'VOKA_BPT_%s'.";
constexpr const char kBptBadTriggerBit[] =
    "VOKABptSet(): Unsupported trigger type bit set in 'triggerType' for breakpoint of type 'VOKA_BPT_%s'.";
constexpr const char kBptUnknownType[] = "VOKABptSet(): Unknown and unsupported breakpoint type '%u'.";
constexpr const char kBptExceptionType[] = "VOKABptSet(): Breakpoint type 'vexal::VOKA_BPT_EXCEPTION' is not supported.";
constexpr const char kBptUserType[] =
    "VOKABptSet(): There was an attempt to use an unknown user defined breakpoint type in this model.";
constexpr const char kBptTypeNotHandled[] =
    "VOKABptSet(): Breakpoints of type 'VOKA_BPT_%s' are not supported in this model.";
constexpr const char kBptUnsignedCondition[] =
    "VOKABptSet(): Unsupported condition operator set in 'formalCondition.conditionOperator'.";
constexpr const char kBptNoMemorySpace[] = "VOKABptSet(): Cannot find memory space requested by breakpoint.";
constexpr const char kBptInvalidAddress[] = "VOKABptSet(): Breakpoint for invalid address requested.";
constexpr const char kBptFreeFormCondition[] = "VOKABptSet(): Free form breakpoint conditions are not supported.";
constexpr const char kBptNoMemorySpaceIndex[] =
    "VOKABptSet(): No memory space with index %u found when querying for memory breakpoint.";
constexpr const char kBptNoRegisterIndex[] =
    "VOKABptSet(): No register with index %u found when querying registers for register breakpoint.";
constexpr const char kBptCannotReadMemory[] = "Breakpoint::GetCurrentValue: Could not read memory value";
constexpr const char kBptCannotReadRegister[] = "Breakpoint::GetCurrentValue: Could not read register value";
constexpr const char kBptConfigureUnknown[] = "VOKABptConfigure(): No breakpoint with id=%u found.";
constexpr const char kBptListNullCount[] = "VOKABptGetList(): pointer 'actualNumOfBpts' must not be zero.";
constexpr const char kBptListNullList[] = "VOKABptGetList(): pointer 'breakpoints' must not be zero.";
// Type names inside breakpoint messages, indexed by type 0 to 5.
constexpr const char* const kBptTypeNames[] = {"PROGRAM", "MEMORY", "REGISTER", "INST_STEP", "PROGRAM_RANGE",
                                              "EXCEPTION"};

// Generic debug view: bypass commands.
constexpr const char kBypassLoadApp[] = "LoadApp:";
constexpr const char kBypassGetProperty[] = "GetProperty:";
constexpr const char kBypassGetSystemProperty[] = "getSystemProperty:";
constexpr const char kBypassGetProfiledRegs[] = "GetProfiledRegs";
constexpr const char kBypassGetDwarfIndex[] = "GetDWARFIndexForRegNumber:";
// The system property whose value "getSystemProperty:" answers with its length in front ("%4d").
constexpr const char kLengthPrefixedProperty[] = "VOKA.LengthPrefixedValue";
constexpr const char kLengthFormat[] = "%4d";

}  // namespace components
}  // namespace msg
}  // namespace zg

#endif
