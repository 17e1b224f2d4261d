#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace vexal {

// Layouts shared with host programs and plug-ins built against these records.
static_assert(sizeof(VOKAParameterInfo_t) == 3112, "VOKAParameterInfo_t layout");
static_assert(sizeof(VOKAParameterValue_t) == 1040, "VOKAParameterValue_t layout");
static_assert(sizeof(VOKATargetInfo_t) == 7192, "VOKATargetInfo_t layout");
static_assert(sizeof(VOKATargetFeatures_t) == 4152, "VOKATargetFeatures_t layout");
static_assert(sizeof(VOKARegGroup_t) == 2060, "VOKARegGroup_t layout");
static_assert(sizeof(VOKARegInfo_t) == 3136, "VOKARegInfo_t layout");
static_assert(sizeof(VOKAMemSpaceInfo_t) == 2104, "VOKAMemSpaceInfo_t layout");
static_assert(sizeof(VOKALocation_t) == 16, "VOKALocation_t layout");
static_assert(sizeof(VOKAAddrComplete_t) == 24, "VOKAAddrComplete_t layout");
static_assert(sizeof(VOKAReg_t) == 28, "VOKAReg_t layout");
static_assert(sizeof(VOKAMemBlockInfo_t) == 2216, "VOKAMemBlockInfo_t layout");
static_assert(sizeof(VOKABptRequest_t) == 1120, "VOKABptRequest_t layout");
static_assert(sizeof(VOKABptDescription_t) == 1128, "VOKABptDescription_t layout");
static_assert(sizeof(VOKAExecMode_t) == 1028 && sizeof(VOKAResetLevel_t) == 1028, "mode and level layout");
static_assert(sizeof(VOKAFactoryErrorMessage_t) == 16396, "VOKAFactoryErrorMessage_t layout");
static_assert(sizeof(VOKAException_t) == 1048, "VOKAException_t layout");
static_assert(sizeof(VOKAPipeStage_t) == 1032 && sizeof(VOKAPipeStageField_t) == 8, "pipe stage layout");
static_assert(sizeof(VOKACacheInfo_t) == 8, "VOKACacheInfo_t layout");
static_assert(offsetof(VOKATargetFeatures_t, handledBreakpoints) == 2084, "VOKATargetFeatures_t layout");
static_assert(offsetof(VOKAParameterInfo_t, minValue) == 2064, "VOKAParameterInfo_t layout");
// Records are copied whole between libraries.
static_assert(std::is_trivially_copyable<VOKAParameterInfo_t>::value, "records are copied bytewise");
static_assert(std::is_trivially_copyable<VOKATargetInfo_t>::value, "records are copied bytewise");
static_assert(std::is_trivially_copyable<VOKATargetFeatures_t>::value, "records are copied bytewise");
static_assert(std::is_trivially_copyable<VOKAMemSpaceInfo_t>::value, "records are copied bytewise");

namespace {

char const* const kStatusNames[] = {
    "OK",
    "GeneralError",
    "UnknownCommand",
    "IllegalArgument",
    "CmdNotSupported",
    "ArgNotSupported",
    "InsufficientResources",
    "TargetNotResponding",
    "TargetBusy",
    "BufferSize",
    "SecurityViolation",
    "PermissionDenied",
};

}  // namespace

char const* VOKAReturnName(uint32_t status)
{
    if (status < sizeof(kStatusNames) / sizeof(kStatusNames[0]))
        return kStatusNames[status];
    return "(unknown)";
}

void copyVOKAText(char* field, char const* source)
{
    if (!source) {
        field[0] = '\0';
        return;
    }
    size_t n = 0;
    while (n < VOKA_TEXT_SIZE - 1 && source[n] != '\0')
        ++n;
    std::memcpy(field, source, n);
    std::memset(field + n, 0, VOKA_TEXT_SIZE - n);
}

VOKAParameterInfo_t::VOKAParameterInfo_t() : VOKAParameterInfo_t(0, "", VOKA_PARAM_INVALID, "", 0, 0, 0, 0, "") {}

VOKAParameterInfo_t::VOKAParameterInfo_t(uint32_t id_, char const* name_, VOKAParamType_t dataType_,
                                         char const* description_, uint32_t isRunTime_, int64_t minValue_,
                                         int64_t maxValue_, int64_t defaultValue_, char const* defaultString_)
    : id(id_), dataType(dataType_), isRunTime(isRunTime_), minValue(minValue_), maxValue(maxValue_),
      defaultValue(defaultValue_)
{
    copyVOKAText(name, name_);
    copyVOKAText(description, description_);
    copyVOKAText(defaultString, defaultString_);
}

VOKAParameterValue_t::VOKAParameterValue_t() : VOKAParameterValue_t(0xFFFFFFFFu, VOKA_PARAM_INVALID, 0, "") {}

VOKAParameterValue_t::VOKAParameterValue_t(uint32_t parameterID_, VOKAParamType_t dataType_, int64_t intValue_,
                                           char const* stringValue_)
    : parameterID(parameterID_), dataType(dataType_), intValue(intValue_)
{
    copyVOKAText(stringValue, stringValue_);
}

VOKATargetInfo_t::VOKATargetInfo_t() : VOKATargetInfo_t(0, "", "", "", "", "", 0, false, 0, "", 0, "", false) {}

VOKATargetInfo_t::VOKATargetInfo_t(uint32_t id_, char const* targetName_, char const* instanceName_,
                                   char const* version_, char const* description_, char const* componentType_,
                                   uint32_t numberOfParameters_, bool executesSoftware_, uint32_t isHardwareModel_,
                                   char const* systemName_, uint32_t systemID_, char const* systemDescription_,
                                   bool canRunInBackground_)
    : id(id_), numberOfParameters(numberOfParameters_), executesSoftware(executesSoftware_),
      isHardwareModel(isHardwareModel_), systemID(systemID_), canRunInBackground(canRunInBackground_)
{
    copyVOKAText(targetName, targetName_);
    copyVOKAText(instanceName, instanceName_);
    copyVOKAText(version, version_);
    copyVOKAText(description, description_);
    copyVOKAText(componentType, componentType_);
    copyVOKAText(systemName, systemName_);
    copyVOKAText(systemDescription, systemDescription_);
}

VOKATargetFeatures_t::VOKATargetFeatures_t()
    : VOKATargetFeatures_t("", "", 0, false, false, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, "", "", false)
{
}

VOKATargetFeatures_t::VOKATargetFeatures_t(char const* targetName_, char const* targetVersion_,
                                           uint32_t nrBreakpointsAvailable_, bool fOverlaySupportAvailable_,
                                           bool fProfilingAvailable_, uint32_t nrResetLevels_, uint32_t nrExecModes_,
                                           uint32_t nrExceptions_, uint32_t nrMemSpaces_, uint32_t nrRegisterGroups_,
                                           uint32_t nrPipeStages_, uint32_t nPCRegNum_, uint16_t handledBreakpoints_,
                                           uint32_t nrOfHWThreads_, uint32_t nExtendedTargetFeaturesRegNum_,
                                           char const* canonicalRegisterDescription_,
                                           char const* canonicalMemoryDescription_,
                                           bool canCompleteMultipleInstructionsPerCycle_)
    : nrBreakpointsAvailable(nrBreakpointsAvailable_), fOverlaySupportAvailable(fOverlaySupportAvailable_),
      fProfilingAvailable(fProfilingAvailable_), nrResetLevels(nrResetLevels_), nrExecModes(nrExecModes_),
      nrExceptions(nrExceptions_), nrMemSpaces(nrMemSpaces_), nrRegisterGroups(nrRegisterGroups_),
      nrPipeStages(nrPipeStages_), nPCRegNum(nPCRegNum_), handledBreakpoints(handledBreakpoints_),
      nrOfHWThreads(nrOfHWThreads_), nExtendedTargetFeaturesRegNumValid(nExtendedTargetFeaturesRegNum_ != 0xFFFFFFFFu),
      nExtendedTargetFeaturesRegNum(nExtendedTargetFeaturesRegNum_),
      canCompleteMultipleInstructionsPerCycle(canCompleteMultipleInstructionsPerCycle_)
{
    copyVOKAText(targetName, targetName_);
    copyVOKAText(targetVersion, targetVersion_);
    copyVOKAText(canonicalRegisterDescription, canonicalRegisterDescription_);
    copyVOKAText(canonicalMemoryDescription, canonicalMemoryDescription_);
}

VOKARegGroup_t::VOKARegGroup_t() : VOKARegGroup_t(0, "", 0, "", false) {}

VOKARegGroup_t::VOKARegGroup_t(uint32_t groupID_, char const* name_, uint32_t numRegsInGroup_, char const* description_,
                               bool isPseudo_)
    : groupID(groupID_), numRegsInGroup(numRegsInGroup_), isPseudo(isPseudo_)
{
    copyVOKAText(name, name_);
    copyVOKAText(description, description_);
}

VOKARegInfo_t::VOKARegInfo_t()
    : regNumber(0), bitsWide(0), hasSideEffects(0), details{0, 0}, display(0), symbols{0, nullptr}, lsbOffset(0),
      dwarfIndex(-1), isProfiled(0), isPipeStageField(0), threadID(0), attribute(0), canonicalRegisterNumber(0)
{
    std::memset(name, 0, sizeof(name));
    std::memset(description, 0, sizeof(description));
    std::memset(fpFormat, 0, sizeof(fpFormat));
}

VOKAMemSpaceInfo_t::VOKAMemSpaceInfo_t() : VOKAMemSpaceInfo_t("", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1) {}

VOKAMemSpaceInfo_t::VOKAMemSpaceInfo_t(char const* memSpaceName_, char const* description_, uint32_t memSpaceId_,
                                       uint32_t bitsPerMau_, uint64_t maxAddress_, uint32_t nrMemBlocks_,
                                       uint32_t isProgramMemory_, uint64_t minAddress_, uint32_t isVirtualMemory_,
                                       uint32_t isCache_, uint8_t endianness_, uint8_t invariance_,
                                       int32_t dwarfMemSpaceId_)
    : memSpaceId(memSpaceId_), bitsPerMau(bitsPerMau_), maxAddress(maxAddress_), nrMemBlocks(nrMemBlocks_),
      isProgramMemory(isProgramMemory_), minAddress(minAddress_), isVirtualMemory(isVirtualMemory_), isCache(isCache_),
      endianness(endianness_), invariance(invariance_), dwarfMemSpaceId(dwarfMemSpaceId_), canonicalMemoryNumber(0)
{
    copyVOKAText(memSpaceName, memSpaceName_);
    copyVOKAText(description, description_);
}

VOKAMemSpaceInfo_t* VOKAMemSpaceInfo_t::allocateArray(size_t count)
{
    // Checked here rather than left to new[], which may throw on an overflowing
    // length even in its non-throwing form.
    if (count > (SIZE_MAX - 64) / sizeof(VOKAMemSpaceInfo_t))
        return nullptr;
    return new (std::nothrow) VOKAMemSpaceInfo_t[count];
}

}  // namespace vexal
