// The record, enumeration and array writers of the call log.
#include "Framework/voka_logger/Messages.h"
#include "Framework/voka_logger/VOKALoggerXmlGenBase.h"

#include <cstring>
#include <string>

namespace VOKA2Logger {

namespace {

constexpr char const* kExecModes[] = {
    "VOKA_EXECMODE_Stop",  "VOKA_EXECMODE_Run",           "VOKA_EXECMODE_Bpt",
    "VOKA_EXECMODE_Error", "VOKA_EXECMODE_HighLevelStep", "VOKA_EXECMODE_RunUnconditionally",
};
constexpr char const* kParamDataTypes[] = {"VOKA_PARAM_INVALID", "VOKA_PARAM_STRING", "VOKA_PARAM_BOOL",
                                           "VOKA_PARAM_INT"};
constexpr char const* kReturnStatuses[] = {
    "VOKA_STATUS_OK",
    "VOKA_STATUS_GeneralError",
    "VOKA_STATUS_UnknownCommand",
    "VOKA_STATUS_IllegalArgument",
    "VOKA_STATUS_CmdNotSupported",
    "VOKA_STATUS_ArgNotSupported",
    "VOKA_STATUS_InsufficientResources",
    "VOKA_STATUS_TargetNotResponding",
    "VOKA_STATUS_TargetBusy",
    "VOKA_STATUS_BufferSize",
    "VOKA_STATUS_SecurityViolation",
    "VOKA_STATUS_PermissionDenied",
};
constexpr char const* kFactorySeverities[] = {"VOKAFACT_SEVERITY_OK", "VOKAFACT_SEVERITY_WARNING",
                                              "VOKAFACT_SEVERITY_ERROR"};
constexpr char const* kBptTypes[] = {"VOKA_BPT_PROGRAM",   "VOKA_BPT_MEMORY",        "VOKA_BPT_REGISTER",
                                     "VOKA_BPT_INST_STEP", "VOKA_BPT_PROGRAM_RANGE", "VOKA_BPT_EXCEPTION"};
constexpr char const kBptUserDefined[] = "VOKA_BPT_USER_DEFINED";
constexpr char const* kCondOperators[] = {
    "VOKA_BPT_COND_UNCONDITIONAL",
    "VOKA_BPT_COND_EQUALS",
    "VOKA_BPT_COND_NOT_EQUALS",
    "VOKA_BPT_COND_GREATER_THAN_SIGNED",
    "VOKA_BPT_COND_GREATER_THAN_OR_EQUALS_SIGNED",
    "VOKA_BPT_COND_LESS_THAN_SIGNED",
    "VOKA_BPT_COND_LESS_THAN_OR_EQUALS_SIGNED",
    "VOKA_BPT_COND_GREATER_THAN_UNSIGNED",
    "VOKA_BPT_COND_GREATER_THAN_OR_EQUALS_UNSIGNED",
    "VOKA_BPT_COND_LESS_THAN_UNSIGNED",
    "VOKA_BPT_COND_LESS_THAN_OR_EQUALS_UNSIGNED",
};
constexpr char const* kBptConfigurations[] = {"VOKA_BPT_Disable", "VOKA_BPT_Enable"};
constexpr char const* kExceptionActions[] = {"VOKA_EXCEPTION_Raise", "VOKA_EXCEPTION_Lower", "VOKA_EXCEPTION_Pulse"};
constexpr char const* kRegAccesses[] = {
    "VOKA_REG_READ_WRITE",           "VOKA_REG_READ_ONLY",
    "VOKA_REG_WRITE_ONLY",           "VOKA_REG_READ_WRITE_RESTRICTED",
    "VOKA_REG_READ_ONLY_RESTRICTED", "VOKA_REG_WRITE_ONLY_RESTRICTED",
};
constexpr char const* kRegTypes[] = {"VOKA_REGTYPE_Simple", "VOKA_REGTYPE_Compound"};
constexpr char const* kRegDisplays[] = {
    "VOKA_REGTYPE_HEX",    "VOKA_REGTYPE_UINT",   "VOKA_REGTYPE_INT", "VOKA_REGTYPE_BOOL", "VOKA_REGTYPE_FLOAT",
    "VOKA_REGTYPE_SYMBOL", "VOKA_REGTYPE_STRING", "VOKA_REGTYPE_PC",  "VOKA_REGTYPE_BIN",  "VOKA_REGTYPE_OCT",
};
constexpr char const* kMemAccesses[] = {"VOKA_MEM_ReadOnly", "VOKA_MEM_WriteOnly", "VOKA_MEM_ReadWrite"};
constexpr char const* kEndiannesses[] = {"mono", "LE", "BE"};
constexpr char const* kBptFeatureBits[] = {"PROGRAM", "MEMORY", "REGISTER", "INST_STEP", "PROGRAM_RANGE", "EXCEPTION"};
constexpr char const* kTriggerBits[] = {"READ", "WRITE", "MODIFY"};

template <std::size_t N>
constexpr std::size_t countOf(char const* const (&)[N])
{
    return N;
}

/// A text field read up to its zero, never beyond the field.
template <std::size_t N>
std::string_view field(char const (&text)[N])
{
    return std::string_view(text, strnlen(text, N));
}

std::string hexText(std::uint64_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return digits;
}

}  // namespace

// A list: the caller's compound element, then one entry per record, or one
// NULL element named nullName for a null list.
template <class T, class Entry>
void VOKALoggerXmlGenBase::writeList(XmlName name, T const* list, std::uint64_t count, XmlName nullName,
                                     Entry const& entry)
{
    writeTag(name, true, true);
    if (list == nullptr) {
        writeNull(nullName);
    } else {
        for (std::uint64_t i = 0; i < count; ++i)
            entry(list[i]);
    }
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeEnum(XmlName name, std::uint32_t value, EnumTable const& table)
{
    writeTag(name, true, false);
    if (value < table.count) {
        put(table.names[value]);
    } else {
        put(table.fallback);
        if (table.decimalFallback)
            putDecimal(value);
        else
            putHex(value, 1);
    }
    closeValueElement(name);
}

void VOKALoggerXmlGenBase::writeExecMode(XmlName name, std::uint32_t mode)
{
    writeEnum(name, mode, {kExecModes, countOf(kExecModes), "Unknown execution mode: ", true});
}

void VOKALoggerXmlGenBase::writeExecModeRef(XmlName name, std::uint32_t const* mode)
{
    if (mode == nullptr)
        writeNull(name);
    else
        writeExecMode(name, *mode);
}

void VOKALoggerXmlGenBase::writeParamDataType(XmlName name, std::uint32_t type)
{
    writeEnum(name, type, {kParamDataTypes, countOf(kParamDataTypes), "Invalid value data type: 0x", false});
}

void VOKALoggerXmlGenBase::writeReturnStatus(XmlName name, std::uint32_t status)
{
    writeEnum(name, status, {kReturnStatuses, countOf(kReturnStatuses), "Invalid return type: 0x", false});
}

void VOKALoggerXmlGenBase::writeExceptionAction(XmlName name, std::uint32_t action)
{
    writeEnum(name, action, {kExceptionActions, countOf(kExceptionActions), "Invalid exception action: 0x", false});
}

void VOKALoggerXmlGenBase::writeBptConfiguration(XmlName name, std::uint32_t configuration)
{
    writeEnum(name, configuration,
              {kBptConfigurations, countOf(kBptConfigurations), "Invalid VOKABptConfigure value: 0x", false});
}

void VOKALoggerXmlGenBase::writeRegAccess(XmlName name, std::uint32_t attribute)
{
    writeEnum(name, attribute, {kRegAccesses, countOf(kRegAccesses), "Invalid reg access attribute: 0x", false});
}

void VOKALoggerXmlGenBase::writeEndianness(XmlName name, std::uint8_t endianness)
{
    if (endianness < countOf(kEndiannesses)) {
        writeString(name, kEndiannesses[endianness]);
        return;
    }
    writeTag(name, true, false);
    put("0x");
    putHex(endianness, 8);
    closeValueElement(name);
}

void VOKALoggerXmlGenBase::writeFlagSet(XmlName name, std::uint32_t flags, char const* prefix,
                                        char const* const* bitNames, unsigned namedBits)
{
    scratch_.clear();
    if (flags != 0) {
        bool const several = (flags & (flags - 1)) != 0;
        scratch_ = prefix;
        if (several)
            scratch_ += '{';
        bool named = false;
        for (unsigned bit = 0; bit < namedBits; ++bit) {
            if ((flags & (1u << bit)) == 0)
                continue;
            if (named)
                scratch_ += ", ";
            scratch_ += bitNames[bit];
            named = true;
        }
        if (std::uint32_t const rest = flags >> namedBits; rest != 0) {
            if (named)
                scratch_ += ", ";
            scratch_ += "0x";
            scratch_ += hexText(rest);
        }
        if (several)
            scratch_ += '}';
    }
    writeString(name, scratch_);
}

void VOKALoggerXmlGenBase::writeBptFeatureSet(XmlName name, std::uint32_t flags)
{
    writeFlagSet(name, flags, "VOKA_TARGET_FEATURE_BPT_", kBptFeatureBits, countOf(kBptFeatureBits));
}

void VOKALoggerXmlGenBase::writeTriggerSet(XmlName name, std::uint32_t flags)
{
    writeFlagSet(name, flags, "VOKA_BPT_TRIGGER_ON_", kTriggerBits, countOf(kTriggerBits));
}

std::string_view VOKALoggerXmlGenBase::memSpaceName(std::uint32_t id) const
{
    if (memSpaceNames_ != nullptr) {
        auto const it = memSpaceNames_->find(id);
        if (it != memSpaceNames_->end() && !it->second.empty())
            return it->second;
    }
    return msg::kUnknownMemSpace;
}

void VOKALoggerXmlGenBase::writeMemAddress(XmlName name, vexal::VOKALocation_t const& address)
{
    writeTag(name, true, true);
    writeNumber("spaceId", address.spaceId);
    writeString("spaceName", memSpaceName(address.spaceId));
    writeHex("addr", address.addr, 16);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeOverlayAddress(XmlName name, vexal::VOKAAddrComplete_t const& address)
{
    writeTag(name, true, true);
    writeNumber("overlay", address.overlay);
    writeMemAddress("location", address.location);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeFormalCondition(XmlName name, vexal::VOKABptRequest_t::FormalCondition const& condition)
{
    writeTag(name, true, true);
    writeEnum("conditionOperator", condition.conditionOperator,
              {kCondOperators, countOf(kCondOperators), "Invalid breakpoint condition operator: 0x", false});
    writeNumber("comparisonValue", condition.comparisonValue);
    writeNumber("threadID", condition.threadID);
    writeNumber("ignoreCount", condition.ignoreCount);
    writeNumber("bitwidth", condition.bitwidth);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeBoolArray(XmlName name, std::uint8_t const* values, std::uint64_t count)
{
    writeList(name, values, count, "bool_array", [this](std::uint8_t value) { writeBool("bool_array", value != 0); });
}

void VOKALoggerXmlGenBase::writeCharArray(XmlName name, std::uint8_t const* characters, std::uint64_t count)
{
    writeList(name, characters, count, "string", [this, name](std::uint8_t c) {
        char const text = static_cast<char>(c);
        writeString(name, std::string_view(&text, 1));
    });
}

void VOKALoggerXmlGenBase::writeRegisterBytes(XmlName name, std::uint8_t const (&bytes)[16])
{
    writeTag(name, true, false);
    for (int i = 15; i >= 0; --i) {
        putHex(bytes[i], 2);
        if (i % 4 == 0)
            put(' ');
    }
    closeValueElement(name);
}

void VOKALoggerXmlGenBase::writeUint32Array(XmlName name, std::uint32_t const* values, std::uint64_t count, bool hex)
{
    writeList(name, values, count, name, [this, hex](std::uint32_t value) {
        if (hex)
            writeHex("value", value, 8);
        else
            writeNumber("value", value);
    });
}

void VOKALoggerXmlGenBase::writeUint64Array(XmlName name, std::uint64_t const* values, std::uint64_t count, bool hex)
{
    writeList(name, values, count, "int", [this, hex](std::uint64_t value) {
        if (hex)
            writeHex("int", value, 16);
        else
            writeNumber("int", value);
    });
}

void VOKALoggerXmlGenBase::writeByteArray(XmlName name, std::uint8_t const* bytes, std::uint64_t count, bool hex)
{
    writeList(name, bytes, count, name, [this, hex](std::uint8_t value) {
        if (hex)
            writeHex("value", value, 2);
        else
            writeNumber("value", value);
    });
}

void VOKALoggerXmlGenBase::writeBptRequest(XmlName name, vexal::VOKABptRequest_t const* request)
{
    if (request == nullptr) {
        writeNull(name);
        return;
    }
    writeTag(name, true, true);
    writeOverlayAddress("address", request->address);
    writeNumber("sizeOfAddressRange", request->sizeOfAddressRange);
    writeNumber("enabled", request->enabled);
    writeString("conditions", field(request->conditions));
    writeBool("useFormalCondition", request->useFormalCondition != 0);
    writeFormalCondition("formalCondition", request->formalCondition);
    if (request->type == vexal::VOKA_BPT_USER_DEFINED)
        writeString("type", kBptUserDefined);
    else
        writeEnum("type", request->type, {kBptTypes, countOf(kBptTypes), "Invalid bpt type: 0x", false});
    writeNumber("regNumber", request->regNumber);
    writeNumber("temporary", request->temporary);
    writeTriggerSet("triggerType", request->triggerType);
    writeBool("continueExecution", request->continueExecution != 0);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeBreakpointList(XmlName name, vexal::VOKABptDescription_t const* list,
                                               std::uint64_t count)
{
    writeList(name, list, count, "breakpoints", [this](vexal::VOKABptDescription_t const& entry) {
        writeTag("breakpoints", true, true);
        writeNumber("bptNumber", entry.bptNumber);
        writeBptRequest("bptInfo", &entry.bptInfo);
        writeTag("breakpoints", false, true);
    });
}

void VOKALoggerXmlGenBase::writeCacheInfo(XmlName name, vexal::VOKACacheInfo_t const* info)
{
    if (info == nullptr) {
        writeNull(name);
        return;
    }
    writeTag(name, true, true);
    writeNumber("cacheLineSize", info->cacheLineSize);
    writeNumber("cacheTagBits", info->cacheTagBits);
    writeNumber("associativity", info->associativity);
    writeBool("writeThrough", info->writeThrough != 0);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeExceptionInfo(XmlName name, vexal::VOKAException_t const& exception)
{
    writeTag(name, true, true);
    writeNumber("number", exception.number);
    writeString("name", field(exception.name));
    writeMemAddress("vector", exception.vector);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeExceptionList(XmlName name, vexal::VOKAException_t const* list, std::uint64_t count)
{
    writeList(name, list, count, "breakpoints",
              [this](vexal::VOKAException_t const& entry) { writeExceptionInfo("exception", entry); });
}

void VOKALoggerXmlGenBase::writeExecModeInfo(XmlName name, vexal::VOKAExecMode_t const& mode)
{
    writeTag(name, true, true);
    writeExecMode("number", mode.id);
    writeString("name", field(mode.name));
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeExecModeList(XmlName name, vexal::VOKAExecMode_t const* list, std::uint64_t count)
{
    writeList(name, list, count, "parameterValue",
              [this](vexal::VOKAExecMode_t const& entry) { writeExecModeInfo("execMode", entry); });
}

void VOKALoggerXmlGenBase::writeFactoryError(XmlName name, vexal::VOKAFactoryErrorMessage_t const& error)
{
    writeTag(name, true, true);
    writeEnum("errorCode", error.errorCode, {factoryErrorNames_, 14, "Invalid factory error code: 0x", false});
    writeNumber("erroneousParameterId", error.erroneousParameterId);
    writeString("message", field(error.errorMessage));
    writeEnum("severity", error.severity,
              {kFactorySeverities, countOf(kFactorySeverities), "Invalid factory severity code: 0x", false});
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeFactoryErrorRef(XmlName name, vexal::VOKAFactoryErrorMessage_t const* error)
{
    if (error == nullptr)
        writeNull(name);
    else
        writeFactoryError(name, *error);
}

void VOKALoggerXmlGenBase::writeMemBlockInfo(vexal::VOKAMemBlockInfo_t const& block)
{
    XmlName const name = field(block.memBlockName);
    writeTag(name, true, true);
    writeString("description", field(block.description));
    writeNumber("id", block.id);
    writeNumber("parentID", block.parentID);
    writeHex("startAddr", block.startAddr, 16);
    writeHex("endAddr", block.endAddr, 16);
    writeNumber("cyclesToAccess", block.cyclesToAccess);
    writeEnum("readWrite", block.readWrite, {kMemAccesses, countOf(kMemAccesses), "Invalid mem read write: 0x", false});
    writeTag("supportedMultiplesOfMAU", true, true);
    for (std::uint32_t const multiple : block.supportedMultiplesOfMAU)
        writeNumber("value", multiple);
    writeTag("supportedMultiplesOfMAU", false, true);
    writeEndianness("endianness", block.endianness);
    writeNumber("invariance", block.invariance);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeMemBlockList(XmlName name, vexal::VOKAMemBlockInfo_t const* list, std::uint64_t count)
{
    writeList(name, list, count, "memBlockInfo",
              [this](vexal::VOKAMemBlockInfo_t const& entry) { writeMemBlockInfo(entry); });
}

void VOKALoggerXmlGenBase::writeMemSpaceInfo(vexal::VOKAMemSpaceInfo_t const& space)
{
    XmlName const name = field(space.memSpaceName);
    writeTag(name, true, true);
    writeString("description", field(space.description));
    writeNumber("memSpaceId", space.memSpaceId);
    writeNumber("bitsPerMau", space.bitsPerMau);
    writeHex("maxAddress", space.maxAddress, 16);
    writeNumber("nrMemBlocks", space.nrMemBlocks);
    writeNumber("isProgramMemory", space.isProgramMemory);
    writeNumber("minAddress", space.minAddress);
    writeBool("isVirtualMemory", space.isVirtualMemory != 0);
    writeBool("isCache", space.isCache != 0);
    writeEndianness("endianness", space.endianness);
    writeNumber("invariance", space.invariance);
    writeNumber("dwarfMemSpaceId", static_cast<std::uint32_t>(space.dwarfMemSpaceId));
    writeNumber("canonicalMemoryNumber", space.canonicalMemoryNumber);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeMemSpaceList(XmlName name, vexal::VOKAMemSpaceInfo_t const* list, std::uint64_t count)
{
    writeList(name, list, count, "memSpaceInfo",
              [this](vexal::VOKAMemSpaceInfo_t const& entry) { writeMemSpaceInfo(entry); });
}

void VOKALoggerXmlGenBase::writeOverlayIdList(XmlName name, std::uint32_t const* list, std::uint64_t count)
{
    writeList(name, list, count, "overlayId", [this](std::uint32_t id) { writeNumber("overlayId", id); });
}

void VOKALoggerXmlGenBase::writeParameterInfo(XmlName name, vexal::VOKAParameterInfo_t const& info)
{
    writeTag(name, true, true);
    writeNumber("id", info.id);
    writeString("name", field(info.name));
    writeParamDataType("dataType", info.dataType);
    writeString("description", field(info.description));
    writeNumber("isRunTime", info.isRunTime);
    writeNumber("minValue", static_cast<std::uint64_t>(info.minValue));
    writeNumber("maxValue", static_cast<std::uint64_t>(info.maxValue));
    writeNumber("defaultValue", static_cast<std::uint64_t>(info.defaultValue));
    writeString("defaultString", field(info.defaultString));
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeParameterInfoList(XmlName name, vexal::VOKAParameterInfo_t const* list,
                                                  std::uint64_t count)
{
    writeList(name, list, count, "param",
              [this](vexal::VOKAParameterInfo_t const& entry) { writeParameterInfo(field(entry.name), entry); });
}

void VOKALoggerXmlGenBase::writeParameterInfoRef(XmlName name, vexal::VOKAParameterInfo_t const* info)
{
    if (info == nullptr)
        writeNull(name);
    else
        writeParameterInfo(name, *info);
}

void VOKALoggerXmlGenBase::writeParameterValue(XmlName name, vexal::VOKAParameterValue_t const& value)
{
    writeTag(name, true, true);
    writeNumber("parameterID", value.parameterID);
    writeParamDataType("dataType", value.dataType);
    writeNumber("intValue", static_cast<std::uint64_t>(value.intValue));
    writeString("stringValue", field(value.stringValue));
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeParameterValueList(XmlName name, vexal::VOKAParameterValue_t const* list,
                                                   std::uint64_t count)
{
    writeList(name, list, count, "parameterValue",
              [this](vexal::VOKAParameterValue_t const& entry) { writeParameterValue("parameterValue", entry); });
}

void VOKALoggerXmlGenBase::writePipeStage(XmlName name, vexal::VOKAPipeStage_t const& stage)
{
    writeTag(name, true, true);
    writeNumber("id", stage.id);
    writeString("name", field(stage.name));
    writeNumber("contentInfoRegisterId", stage.contentInfoRegisterId);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writePipeStageList(XmlName name, vexal::VOKAPipeStage_t const* list, std::uint64_t count)
{
    writeList(name, list, count, "pipeStages",
              [this](vexal::VOKAPipeStage_t const& entry) { writePipeStage("pipeStage", entry); });
}

void VOKALoggerXmlGenBase::writePipeStageFieldList(XmlName name, vexal::VOKAPipeStageField_t const* list,
                                                   std::uint64_t count)
{
    writeList(name, list, count, "pipeStageFields", [this](vexal::VOKAPipeStageField_t const& entry) {
        writeTag("pipeStageField", true, true);
        writeNumber("pipeStageId", entry.pipeStageId);
        writeNumber("registerId", entry.registerId);
        writeTag("pipeStageField", false, true);
    });
}

void VOKALoggerXmlGenBase::writeRegister(XmlName name, vexal::VOKAReg_t const& reg)
{
    XmlName element = name;
    if (registerNames_ != nullptr) {
        auto const it = registerNames_->find(reg.regNumber);
        if (it != registerNames_->end() && !it->second.empty())
            element = XmlName(it->second);
    }
    writeTag(element, true, true);
    writeNumber("regNumber", reg.regNumber);
    writeRegisterBytes("bytes", reg.bytes);
    writeNumber("offset128", reg.offset128);
    writeBool("isUndefined", reg.isUndefined != 0);
    writeRegAccess("attribute", reg.attribute);
    writeTag(element, false, true);
}

void VOKALoggerXmlGenBase::writeRegisterList(XmlName name, vexal::VOKAReg_t const* list, std::uint64_t count)
{
    writeList(name, list, count, "reg", [this](vexal::VOKAReg_t const& entry) { writeRegister("reg", entry); });
}

void VOKALoggerXmlGenBase::writeRegDetails(XmlName name, vexal::VOKARegInfo_t::Details const& details)
{
    writeTag(name, true, true);
    writeEnum("type", details.type, {kRegTypes, countOf(kRegTypes), "Invalid reg type: 0x", false});
    writeNumber("count", details.count);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeRegGroupList(XmlName name, vexal::VOKARegGroup_t const* list, std::uint64_t count)
{
    writeList(name, list, count, "regGroup", [this](vexal::VOKARegGroup_t const& entry) {
        XmlName const group = field(entry.name);
        writeTag(group, true, true);
        writeNumber("groupID", entry.groupID);
        writeString("description", field(entry.description));
        writeNumber("numRegsInGroup", entry.numRegsInGroup);
        writeTag(group, false, true);
    });
}

void VOKALoggerXmlGenBase::writeRegInfo(vexal::VOKARegInfo_t const& info)
{
    XmlName const name = field(info.name);
    writeTag(name, true, true);
    writeString("description", field(info.description));
    writeNumber("regNumber", info.regNumber);
    writeNumber("bitsWide", info.bitsWide);
    // The one signed field: widened with its sign.
    writeNumber("hasSideEffects",
                static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(info.hasSideEffects))));
    writeRegDetails("details", info.details);
    writeEnum("display", info.display, {kRegDisplays, countOf(kRegDisplays), "Invalid reg display: 0x", false});
    if (info.display == vexal::VOKA_REGTYPE_SYMBOL) {
        writeTag("symbols", true, true);
        writeNumber("numSymbols", info.symbols.numSymbols);
        if (info.symbols.symbols == nullptr)
            writeNull("Symbols");
        writeTag("symbols", false, true);
    } else {
        writeString("symbols", msg::kNotSymbolRegister);
    }
    writeString("fpFormat", field(info.fpFormat));
    writeNumber("lsbOffset", info.lsbOffset);
    writeNumber("dwarfIndex", static_cast<std::uint32_t>(info.dwarfIndex));
    writeBool("isProfiled", info.isProfiled != 0);
    writeBool("isPipeStageField", info.isPipeStageField != 0);
    writeNumber("threadID", info.threadID);
    writeRegAccess("attribute", info.attribute);
    writeNumber("canonicalRegisterNumber", info.canonicalRegisterNumber);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeRegInfoList(XmlName name, vexal::VOKARegInfo_t const* list, std::uint64_t count)
{
    writeList(name, list, count, "regInfo", [this](vexal::VOKARegInfo_t const& entry) { writeRegInfo(entry); });
}

void VOKALoggerXmlGenBase::writeResetLevelList(XmlName name, vexal::VOKAResetLevel_t const* list, std::uint64_t count)
{
    writeList(name, list, count, "parameterValue", [this](vexal::VOKAResetLevel_t const& entry) {
        writeTag("resetLevel", true, true);
        writeNumber("number", entry.id);
        writeString("name", field(entry.name));
        writeTag("resetLevel", false, true);
    });
}

void VOKALoggerXmlGenBase::writeTargetFeatures(XmlName name, vexal::VOKATargetFeatures_t const* features)
{
    if (features == nullptr) {
        writeNull(name);
        return;
    }
    vexal::VOKATargetFeatures_t const& f = *features;
    writeTag(name, true, true);
    writeString("targetName", field(f.targetName));
    writeString("targetVersion", field(f.targetVersion));
    writeNumber("nrBreakpointsAvailable", f.nrBreakpointsAvailable);
    writeNumber("fOverlaySupportAvailable", f.fOverlaySupportAvailable);
    writeNumber("fProfilingAvailable", f.fProfilingAvailable);
    writeNumber("nrResetLevels", f.nrResetLevels);
    writeNumber("nrExecModes", f.nrExecModes);
    writeNumber("nrExceptions", f.nrExceptions);
    writeNumber("nrMemSpaces", f.nrMemSpaces);
    writeNumber("nrRegisterGroups", f.nrRegisterGroups);
    writeNumber("nrPipeStages", f.nrPipeStages);
    writeNumber("nPCRegNum", f.nPCRegNum);
    writeBptFeatureSet("handledBreakpoints", f.handledBreakpoints);
    writeNumber("nrOfHWThreads", f.nrOfHWThreads);
    writeBool("nExtendedTargetFeaturesRegNumValid", f.nExtendedTargetFeaturesRegNumValid != 0);
    writeNumber("nExtendedTargetFeaturesRegNum", f.nExtendedTargetFeaturesRegNum);
    writeString("canonicalRegisterDescription", field(f.canonicalRegisterDescription));
    writeString("canonicalMemoryDescription", field(f.canonicalMemoryDescription));
    writeNumber("canCompleteMultipleInstructionsPerCycle", f.canCompleteMultipleInstructionsPerCycle);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeTargetInfo(XmlName name, vexal::VOKATargetInfo_t const& info)
{
    writeTag(name, true, true);
    writeNumber("id", info.id);
    writeString("targetName", field(info.targetName));
    writeString("instanceName", field(info.instanceName));
    writeString("version", field(info.version));
    writeString("description", field(info.description));
    writeString("componentType", field(info.componentType));
    writeNumber("numberOfParameters", info.numberOfParameters);
    writeBool("executesSoftware", info.executesSoftware != 0);
    writeNumber("isHardwareModel", info.isHardwareModel);
    writeString("systemName", field(info.systemName));
    writeNumber("systemID", info.systemID);
    writeString("systemDescription", field(info.systemDescription));
    writeBool("canRunInBackground", info.canRunInBackground != 0);
    writeTag(name, false, true);
}

void VOKALoggerXmlGenBase::writeTargetInfoRef(XmlName name, vexal::VOKATargetInfo_t const* info)
{
    if (info == nullptr)
        writeNull(name);
    else
        writeTargetInfo(name, *info);
}

}  // namespace VOKA2Logger
