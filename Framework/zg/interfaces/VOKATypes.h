#ifndef FRAMEWORK_ZG_INTERFACES_VOKATYPES_H
#define FRAMEWORK_ZG_INTERFACES_VOKATYPES_H

// Status codes, enumerations and fixed-size records of the VOKA debug
// interface. The records cross library and process boundaries by their binary
// layout: field order, widths and sizes are part of the exported interface.
//
// Text fields are 1,024-byte zero-terminated arrays. Constructors fill them by
// copying at most 1,023 characters and zeroing every remaining byte; a null
// source clears only the first byte.

#include "Framework/zg/support/Export.h"

#include <cstddef>
#include <cstdint>

namespace vexal {

constexpr size_t VOKA_TEXT_SIZE = 1024;

enum VOKAReturn_t : uint32_t
{
    VOKA_STATUS_OK = 0,
    VOKA_STATUS_GeneralError = 1,
    VOKA_STATUS_UnknownCommand = 2,
    VOKA_STATUS_IllegalArgument = 3,
    VOKA_STATUS_CmdNotSupported = 4,
    VOKA_STATUS_ArgNotSupported = 5,
    VOKA_STATUS_InsufficientResources = 6,
    VOKA_STATUS_TargetNotResponding = 7,
    VOKA_STATUS_TargetBusy = 8,
    VOKA_STATUS_BufferSize = 9,
    VOKA_STATUS_SecurityViolation = 10,
    VOKA_STATUS_PermissionDenied = 11,
};

/// The status name without its "VOKA_STATUS_" prefix ("OK", "GeneralError", ...),
/// "(unknown)" for any other value.
char const* VOKAReturnName(uint32_t status);

enum VOKAParamType_t : uint32_t
{
    VOKA_PARAM_INVALID = 0,
    VOKA_PARAM_STRING = 1,
    VOKA_PARAM_BOOL = 2,
    VOKA_PARAM_INT = 3,
};

// Register kind (VOKARegInfo_t::details.type).
enum : uint32_t
{
    VOKA_REGTYPE_Simple = 0,
    VOKA_REGTYPE_Compound = 1
};

// Register display.
enum : uint32_t
{
    VOKA_REGTYPE_HEX = 0,
    VOKA_REGTYPE_UINT = 1,
    VOKA_REGTYPE_INT = 2,
    VOKA_REGTYPE_BOOL = 3,
    VOKA_REGTYPE_FLOAT = 4,
    VOKA_REGTYPE_SYMBOL = 5,
    VOKA_REGTYPE_STRING = 6,
    VOKA_REGTYPE_PC = 7,
    VOKA_REGTYPE_BIN = 8,
    VOKA_REGTYPE_OCT = 9,
};

// Register access attribute.
enum : uint32_t
{
    VOKA_REG_READ_WRITE = 0,
    VOKA_REG_READ_ONLY = 1,
    VOKA_REG_WRITE_ONLY = 2,
    VOKA_REG_READ_WRITE_RESTRICTED = 3,
    VOKA_REG_READ_ONLY_RESTRICTED = 4,
    VOKA_REG_WRITE_ONLY_RESTRICTED = 5,
};

// Bits of VOKATargetFeatures_t::handledBreakpoints.
enum : uint16_t
{
    VOKA_TARGET_FEATURE_BPT_PROGRAM = 0x01,
    VOKA_TARGET_FEATURE_BPT_MEMORY = 0x02,
    VOKA_TARGET_FEATURE_BPT_REGISTER = 0x04,
    VOKA_TARGET_FEATURE_BPT_INST_STEP = 0x08,
    VOKA_TARGET_FEATURE_BPT_PROGRAM_RANGE = 0x10,
    VOKA_TARGET_FEATURE_BPT_EXCEPTION = 0x20,
};

// Action argument of VOKAExecAssertException.
enum : uint32_t
{
    VOKA_EXCEPTION_Raise = 0,
    VOKA_EXCEPTION_Lower = 1,
    VOKA_EXCEPTION_Pulse = 2
};

// Breakpoint types; types from 0x8000 up are user-defined.
enum : uint32_t
{
    VOKA_BPT_PROGRAM = 0,
    VOKA_BPT_MEMORY = 1,
    VOKA_BPT_REGISTER = 2,
    VOKA_BPT_INST_STEP = 3,
    VOKA_BPT_PROGRAM_RANGE = 4,
    VOKA_BPT_EXCEPTION = 5,
    VOKA_BPT_USER_DEFINED = 0x8000,
};

// Breakpoint condition operators.
enum : uint32_t
{
    VOKA_BPT_COND_UNCONDITIONAL = 0,
    VOKA_BPT_COND_EQUALS = 1,
    VOKA_BPT_COND_NOT_EQUALS = 2,
    VOKA_BPT_COND_GREATER_THAN_SIGNED = 3,
    VOKA_BPT_COND_GREATER_THAN_OR_EQUALS_SIGNED = 4,
    VOKA_BPT_COND_LESS_THAN_SIGNED = 5,
    VOKA_BPT_COND_LESS_THAN_OR_EQUALS_SIGNED = 6,
    VOKA_BPT_COND_GREATER_THAN_UNSIGNED = 7,
    VOKA_BPT_COND_GREATER_THAN_OR_EQUALS_UNSIGNED = 8,
    VOKA_BPT_COND_LESS_THAN_UNSIGNED = 9,
    VOKA_BPT_COND_LESS_THAN_OR_EQUALS_UNSIGNED = 10,
};

// Bits of VOKABptRequest_t::triggerType.
enum : uint8_t
{
    VOKA_BPT_TRIGGER_ON_READ = 1,
    VOKA_BPT_TRIGGER_ON_WRITE = 2,
    VOKA_BPT_TRIGGER_ON_MODIFY = 4
};

enum VOKABptConfigure_t : uint32_t
{
    VOKA_BPT_Disable = 0,
    VOKA_BPT_Enable = 1
};

// Execution modes.
enum : uint32_t
{
    VOKA_EXECMODE_Stop = 0,
    VOKA_EXECMODE_Run = 1,
    VOKA_EXECMODE_Bpt = 2,
    VOKA_EXECMODE_Error = 3,
    VOKA_EXECMODE_HighLevelStep = 4,
    VOKA_EXECMODE_RunUnconditionally = 5,
};

// Memory block access (VOKAMemBlockInfo_t::readWrite).
enum : uint32_t
{
    VOKA_MEM_ReadOnly = 0,
    VOKA_MEM_WriteOnly = 1,
    VOKA_MEM_ReadWrite = 2
};

// Callback kinds: indices into the 16 enable flags of VOKAXfaceAddCallback.
enum : uint32_t
{
    VOKA_CB_AppliOpen = 0,
    VOKA_CB_AppliInput = 1,
    VOKA_CB_AppliOutput = 2,
    VOKA_CB_AppliClose = 3,
    VOKA_CB_String = 4,
    VOKA_CB_ModeChange = 5,
    VOKA_CB_Reset = 6,
    VOKA_CB_CycleTick = 7,
    VOKA_CB_KillInterface = 8,
    VOKA_CB_Bypass = 9,
    VOKA_CB_LookupSymbol = 10,
    VOKA_CB_DisasmNotifyModeChange = 11,
    VOKA_CB_DisasmNotifyFileChange = 12,
    VOKA_CB_Refresh = 13,
    VOKA_CB_ProfileResourceAccess = 14,
    VOKA_CB_ProfileRegisterHazard = 15,
    VOKA_CB_Last = 16,
};

/// Reason passed to VOKACallbackObj::refresh: what a debug view changed that
/// debuggers showing it should read again.
enum : uint32_t
{
    VOKA_REFRESH_MemoryWritten = 1,
    VOKA_REFRESH_RegisterWritten = 2,
    VOKA_REFRESH_BreakpointsChanged = 4,
    VOKA_REFRESH_ParametersSet = 8,
};

// Severity of VOKAFactoryErrorMessage_t.
enum : uint32_t
{
    VOKAFACT_SEVERITY_OK = 0,
    VOKAFACT_SEVERITY_WARNING = 1,
    VOKAFACT_SEVERITY_ERROR = 2
};

// A VOKAFactoryErrorMessage_t::errorCode that a caller turns into an answer
// of its own (a debugger's "file cannot be opened"): set by a target whose
// VOKASetParameters refused a value naming a file it could not open for what
// the parameter does with it. The checks of parameter texts use 8 and 9, the
// debug views 10 and 11.
enum : uint32_t
{
    VOKAFACT_ERROR_FileNotOpened = 12
};

/// Description of one parameter. A record whose maxValue is below its minValue
/// describes an unsigned 64-bit range.
struct KELVANE_EXPORT VOKAParameterInfo_t
{
    uint32_t id;
    char name[VOKA_TEXT_SIZE];
    VOKAParamType_t dataType;
    char description[VOKA_TEXT_SIZE];
    uint32_t isRunTime;
    int64_t minValue;
    int64_t maxValue;
    int64_t defaultValue;
    char defaultString[VOKA_TEXT_SIZE];

    /// The blank record: id 0, empty texts, VOKA_PARAM_INVALID, all numbers 0.
    VOKAParameterInfo_t();
    VOKAParameterInfo_t(uint32_t id, char const* name, VOKAParamType_t dataType, char const* description,
                        uint32_t isRunTime, int64_t minValue, int64_t maxValue, int64_t defaultValue,
                        char const* defaultString);
};

/// The value of one parameter.
struct KELVANE_EXPORT VOKAParameterValue_t
{
    uint32_t parameterID;
    VOKAParamType_t dataType;
    int64_t intValue;
    char stringValue[VOKA_TEXT_SIZE];

    /// The blank record: parameterID 0xFFFFFFFF, VOKA_PARAM_INVALID, 0, empty text.
    VOKAParameterValue_t();
    VOKAParameterValue_t(uint32_t parameterID, VOKAParamType_t dataType, int64_t intValue, char const* stringValue);
};

/// Identity of one debug target.
struct KELVANE_EXPORT VOKATargetInfo_t
{
    uint32_t id;
    char targetName[VOKA_TEXT_SIZE];
    char instanceName[VOKA_TEXT_SIZE];
    char version[VOKA_TEXT_SIZE];
    char description[VOKA_TEXT_SIZE];
    char componentType[VOKA_TEXT_SIZE];
    uint32_t numberOfParameters;
    uint8_t executesSoftware;
    uint32_t isHardwareModel;
    char systemName[VOKA_TEXT_SIZE];
    uint32_t systemID;
    char systemDescription[VOKA_TEXT_SIZE];
    uint8_t canRunInBackground;

    /// The blank record: every text empty, every number and flag 0.
    VOKATargetInfo_t();
    VOKATargetInfo_t(uint32_t id, char const* targetName, char const* instanceName, char const* version,
                     char const* description, char const* componentType, uint32_t numberOfParameters,
                     bool executesSoftware, uint32_t isHardwareModel, char const* systemName, uint32_t systemID,
                     char const* systemDescription, bool canRunInBackground);
};

/// What a debug target supports.
struct KELVANE_EXPORT VOKATargetFeatures_t
{
    char targetName[VOKA_TEXT_SIZE];
    char targetVersion[VOKA_TEXT_SIZE];
    uint32_t nrBreakpointsAvailable;
    uint8_t fOverlaySupportAvailable;
    uint8_t fProfilingAvailable;
    uint32_t nrResetLevels;
    uint32_t nrExecModes;
    uint32_t nrExceptions;
    uint32_t nrMemSpaces;
    uint32_t nrRegisterGroups;
    uint32_t nrPipeStages;
    uint32_t nPCRegNum;  ///< 0xFFFFFFFF: no program-counter register
    uint16_t handledBreakpoints;
    uint32_t nrOfHWThreads;
    uint8_t nExtendedTargetFeaturesRegNumValid;
    uint32_t nExtendedTargetFeaturesRegNum;
    char canonicalRegisterDescription[VOKA_TEXT_SIZE];
    char canonicalMemoryDescription[VOKA_TEXT_SIZE];
    uint8_t canCompleteMultipleInstructionsPerCycle;

    /// The blank record: empty texts, counts 0, nPCRegNum and
    /// nExtendedTargetFeaturesRegNum 0xFFFFFFFF (so the validity flag is false).
    VOKATargetFeatures_t();
    /// nExtendedTargetFeaturesRegNumValid is set exactly when
    /// nExtendedTargetFeaturesRegNum is not 0xFFFFFFFF.
    VOKATargetFeatures_t(char const* targetName, char const* targetVersion, uint32_t nrBreakpointsAvailable,
                         bool fOverlaySupportAvailable, bool fProfilingAvailable, uint32_t nrResetLevels,
                         uint32_t nrExecModes, uint32_t nrExceptions, uint32_t nrMemSpaces, uint32_t nrRegisterGroups,
                         uint32_t nrPipeStages, uint32_t nPCRegNum, uint16_t handledBreakpoints, uint32_t nrOfHWThreads,
                         uint32_t nExtendedTargetFeaturesRegNum, char const* canonicalRegisterDescription,
                         char const* canonicalMemoryDescription, bool canCompleteMultipleInstructionsPerCycle);
};

/// One register group.
struct KELVANE_EXPORT VOKARegGroup_t
{
    uint32_t groupID;
    char name[VOKA_TEXT_SIZE];
    uint32_t numRegsInGroup;
    char description[VOKA_TEXT_SIZE];
    uint8_t isPseudo;

    VOKARegGroup_t();
    VOKARegGroup_t(uint32_t groupID, char const* name, uint32_t numRegsInGroup, char const* description, bool isPseudo);
};

/// One register.
struct KELVANE_EXPORT VOKARegInfo_t
{
    struct Details
    {
        uint32_t type;  ///< VOKA_REGTYPE_Simple or VOKA_REGTYPE_Compound
        uint32_t count;
    };
    struct Symbols
    {
        uint32_t numSymbols;
        char const** symbols;  ///< not owned; used with VOKA_REGTYPE_SYMBOL
    };

    char name[VOKA_TEXT_SIZE];
    char description[VOKA_TEXT_SIZE];
    uint32_t regNumber;
    uint32_t bitsWide;
    uint32_t hasSideEffects;
    Details details;
    uint32_t display;
    Symbols symbols;
    char fpFormat[VOKA_TEXT_SIZE];
    uint32_t lsbOffset;
    int32_t dwarfIndex;  ///< -1 when none
    uint8_t isProfiled;
    uint8_t isPipeStageField;
    uint32_t threadID;
    uint32_t attribute;
    uint32_t canonicalRegisterNumber;

    /// Texts all zero bytes, numbers 0, no symbols, dwarfIndex -1, flags false.
    VOKARegInfo_t();
};

/// One memory space.
struct KELVANE_EXPORT VOKAMemSpaceInfo_t
{
    char memSpaceName[VOKA_TEXT_SIZE];
    char description[VOKA_TEXT_SIZE];
    uint32_t memSpaceId;
    uint32_t bitsPerMau;
    uint64_t maxAddress;
    uint32_t nrMemBlocks;
    uint32_t isProgramMemory;
    uint64_t minAddress;
    uint32_t isVirtualMemory;
    uint32_t isCache;
    uint8_t endianness;
    uint8_t invariance;
    int32_t dwarfMemSpaceId;  ///< -1 when none
    uint32_t canonicalMemoryNumber;

    /// Empty texts, numbers 0, dwarfMemSpaceId -1.
    VOKAMemSpaceInfo_t();
    /// canonicalMemoryNumber is 0.
    VOKAMemSpaceInfo_t(char const* memSpaceName, char const* description, uint32_t memSpaceId, uint32_t bitsPerMau,
                       uint64_t maxAddress, uint32_t nrMemBlocks, uint32_t isProgramMemory, uint64_t minAddress,
                       uint32_t isVirtualMemory, uint32_t isCache, uint8_t endianness, uint8_t invariance,
                       int32_t dwarfMemSpaceId);

    /// `count` default-constructed records, or null when the memory cannot be
    /// had (also when count times the record size overflows). Free with delete[].
    static VOKAMemSpaceInfo_t* allocateArray(size_t count);
};

/// An address within a memory space.
struct VOKALocation_t
{
    uint32_t spaceId;
    uint64_t addr;  ///< in addressable units (MAUs)
};

/// An address within a memory space, with its overlay.
struct VOKAAddrComplete_t
{
    uint32_t overlay;
    VOKALocation_t location;
};

/// The value of a register, or of one 128-bit slice of it.
struct VOKAReg_t
{
    uint32_t regNumber;
    uint8_t bytes[16];  ///< least significant byte first; 16 characters for a string register
    uint16_t offset128;
    uint8_t isUndefined;
    uint32_t attribute;
};

/// One block of a memory space.
struct KELVANE_EXPORT VOKAMemBlockInfo_t
{
    char memBlockName[VOKA_TEXT_SIZE];
    char description[VOKA_TEXT_SIZE];
    uint16_t id;
    uint16_t parentID;
    uint64_t startAddr;
    uint64_t endAddr;  ///< last address of the block
    uint32_t cyclesToAccess;
    uint32_t readWrite;
    uint32_t supportedMultiplesOfMAU[32];
    uint8_t endianness;
    uint8_t invariance;
};

/// One breakpoint as requested.
struct VOKABptRequest_t
{
    struct FormalCondition
    {
        uint32_t conditionOperator;
        uint64_t comparisonValue;
        uint32_t threadID;
        uint32_t ignoreCount;
        uint32_t bitwidth;
    };

    VOKAAddrComplete_t address;
    uint64_t sizeOfAddressRange;
    uint32_t enabled;
    char conditions[VOKA_TEXT_SIZE];
    uint8_t useFormalCondition;
    FormalCondition formalCondition;
    uint32_t type;
    uint32_t regNumber;
    uint32_t temporary;
    uint8_t triggerType;
    uint32_t continueExecution;
};

/// One element of VOKABptGetList.
struct VOKABptDescription_t
{
    uint32_t bptNumber;
    VOKABptRequest_t bptInfo;
};

struct VOKAExecMode_t
{
    uint32_t id;
    char name[VOKA_TEXT_SIZE];
};

struct VOKAResetLevel_t
{
    uint32_t id;
    char name[VOKA_TEXT_SIZE];
};

/// The error record of a failed parameter change.
struct VOKAFactoryErrorMessage_t
{
    static constexpr size_t MESSAGE_SIZE = 16384;

    uint32_t errorCode;
    uint32_t erroneousParameterId;  ///< 0xFFFFFFFF when none
    char errorMessage[MESSAGE_SIZE];
    uint32_t severity;
};

/// One exception that a target can raise.
struct VOKAException_t
{
    uint32_t number;
    char name[VOKA_TEXT_SIZE];
    VOKALocation_t vector;
};

struct VOKAPipeStage_t
{
    uint32_t id;
    char name[VOKA_TEXT_SIZE];
    uint32_t contentInfoRegisterId;
};

struct VOKAPipeStageField_t
{
    uint32_t pipeStageId;
    uint32_t registerId;
};

struct VOKACacheInfo_t
{
    uint16_t cacheLineSize;
    uint16_t cacheTagBits;
    uint16_t associativity;
    uint8_t writeThrough;
};

/// One simulation a broker offers.
struct VOKASimulationInfo_t
{
    uint32_t id;
    char name[VOKA_TEXT_SIZE];
    char description[VOKA_TEXT_SIZE];
};

/// Fills a text field of VOKA_TEXT_SIZE bytes by the record rule: at most 1,023
/// characters of `source`, then zeros up to the end of the field. A null source
/// zeroes only the first byte.
void copyVOKAText(char* field, char const* source);

}  // namespace vexal

#endif
