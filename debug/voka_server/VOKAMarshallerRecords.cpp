// The records of remote call bodies, field by field in wire order, with the
// versions that carry each field.
#include "debug/voka_server/VOKAMarshaller.h"

#include <cstring>

namespace vexal {

namespace {

constexpr uint32_t V20000 = 0x20000;
constexpr uint32_t V30000 = 0x30000;
constexpr uint32_t V60000 = 0x60000;
constexpr uint32_t V70000 = 0x70000;
constexpr uint32_t kLongText = 1024;

/// Reads a u32 into a field of any 32-bit type.
template <typename T>
bool readU32(WireReader& in, T& field)
{
    uint32_t value = 0;
    if (!in.u32(&value))
        return false;
    field = static_cast<T>(value);
    return true;
}

template <typename T>
bool readWord(WireReader& in, T& field)
{
    uint64_t value = 0;
    if (!in.word(&value))
        return false;
    field = static_cast<T>(value);
    return true;
}

bool text(WireReader& in, char* field, uint32_t limit)
{
    return in.text(field, VOKA_TEXT_SIZE, limit);
}

}  // namespace

void VOKAMarshaller::write(WireWriter& out, VOKALocation_t const& record) const
{
    out.u32(record.spaceId);
    out.word(record.addr);
}

bool VOKAMarshaller::read(WireReader& in, VOKALocation_t& record) const
{
    return in.u32(&record.spaceId) && in.word(&record.addr);
}

void VOKAMarshaller::write(WireWriter& out, VOKAAddrComplete_t const& record) const
{
    out.u32(record.overlay);
    write(out, record.location);
}

bool VOKAMarshaller::read(WireReader& in, VOKAAddrComplete_t& record) const
{
    return in.u32(&record.overlay) && read(in, record.location);
}

void VOKAMarshaller::write(WireWriter& out, VOKATargetFeatures_t const& record) const
{
    bool const from6 = out.version() >= V60000;
    if (from6) {
        out.limitedText(record.targetName, out.textLimit());
        out.limitedText(record.targetVersion, out.textLimit());
    } else {
        out.zText(record.targetName);
        out.zText(record.targetVersion);
    }
    out.u32(record.nrBreakpointsAvailable);
    out.u8(record.fOverlaySupportAvailable);
    out.u8(record.fProfilingAvailable);
    if (out.version() == V20000 || out.version() == V30000)
        out.fill(0xFF, 32);
    for (uint32_t count : {record.nrResetLevels, record.nrExecModes, record.nrExceptions, record.nrMemSpaces,
                           record.nrRegisterGroups, record.nrPipeStages, record.nPCRegNum})
        out.u32(count);
    if (!from6)
        return;
    out.u16(record.handledBreakpoints);
    out.u32(record.nrOfHWThreads);
    if (out.version() < V70000)
        return;
    out.u8(record.nExtendedTargetFeaturesRegNumValid);
    out.u32(record.nExtendedTargetFeaturesRegNum);
    out.limitedText(record.canonicalRegisterDescription, kLongText);
    out.limitedText(record.canonicalMemoryDescription, kLongText);
    out.u8(record.canCompleteMultipleInstructionsPerCycle);
}

bool VOKAMarshaller::read(WireReader& in, VOKATargetFeatures_t& record) const
{
    bool const from6 = in.version() >= V60000;
    uint32_t const limit = from6 ? in.textLimit() : kLongText;
    bool ok = text(in, record.targetName, limit) && text(in, record.targetVersion, limit) &&
              in.u32(&record.nrBreakpointsAvailable) && in.u8(&record.fOverlaySupportAvailable) &&
              in.u8(&record.fProfilingAvailable);
    if (ok && (in.version() == V20000 || in.version() == V30000))
        ok = in.skip(32);
    for (uint32_t* count : {&record.nrResetLevels, &record.nrExecModes, &record.nrExceptions, &record.nrMemSpaces,
                            &record.nrRegisterGroups, &record.nrPipeStages, &record.nPCRegNum})
        ok = ok && in.u32(count);
    if (!ok || !from6)
        return ok;
    ok = in.u16(&record.handledBreakpoints) && in.u32(&record.nrOfHWThreads);
    if (!ok || in.version() < V70000)
        return ok;
    return in.u8(&record.nExtendedTargetFeaturesRegNumValid) && in.u32(&record.nExtendedTargetFeaturesRegNum) &&
           text(in, record.canonicalRegisterDescription, kLongText) &&
           text(in, record.canonicalMemoryDescription, kLongText) &&
           in.u8(&record.canCompleteMultipleInstructionsPerCycle);
}

void VOKAMarshaller::write(WireWriter& out, VOKABptRequest_t const& record) const
{
    bool const from6 = out.version() >= V60000;
    write(out, record.address);
    if (from6)
        out.word(record.sizeOfAddressRange);
    out.u32(record.enabled);
    out.raw(record.conditions, from6 ? 1024 : 256);
    if (from6) {
        out.u8(record.useFormalCondition);
        out.u32(record.formalCondition.conditionOperator);
        out.word(record.formalCondition.comparisonValue);
        out.u32(record.formalCondition.threadID);
        out.u32(record.formalCondition.ignoreCount);
        if (out.version() >= V70000)
            out.u32(record.formalCondition.bitwidth);
    }
    if (out.version() > V20000) {
        out.u32(record.type);
        out.u32(record.regNumber);
        out.u32(record.temporary);
    }
    if (from6) {
        out.u8(record.triggerType);
        out.u32(record.continueExecution);
    }
}

bool VOKAMarshaller::read(WireReader& in, VOKABptRequest_t& record) const
{
    bool const from6 = in.version() >= V60000;
    bool ok = read(in, record.address);
    if (ok && from6)
        ok = in.word(&record.sizeOfAddressRange);
    ok = ok && in.u32(&record.enabled) && in.raw(record.conditions, from6 ? 1024 : 256);
    if (ok)
        record.conditions[VOKA_TEXT_SIZE - 1] = '\0';
    if (ok && from6) {
        uint8_t flag = 0;
        ok = in.u8(&flag) && in.u32(&record.formalCondition.conditionOperator) &&
             in.word(&record.formalCondition.comparisonValue) && in.u32(&record.formalCondition.threadID) &&
             in.u32(&record.formalCondition.ignoreCount);
        record.useFormalCondition = flag != 0;
        if (ok && in.version() >= V70000)
            ok = in.u32(&record.formalCondition.bitwidth);
    }
    if (ok && in.version() > V20000)
        ok = in.u32(&record.type) && in.u32(&record.regNumber) && in.u32(&record.temporary);
    if (ok && from6)
        ok = in.u8(&record.triggerType) && in.u32(&record.continueExecution);
    return ok;
}

void VOKAMarshaller::write(WireWriter& out, VOKABptDescription_t const& record) const
{
    out.u32(record.bptNumber);
    write(out, record.bptInfo);
}

bool VOKAMarshaller::read(WireReader& in, VOKABptDescription_t& record) const
{
    return in.u32(&record.bptNumber) && read(in, record.bptInfo);
}

void VOKAMarshaller::write(WireWriter& out, VOKAExecMode_t const& record) const
{
    out.u32(record.id);
    out.zText(record.name);
}

bool VOKAMarshaller::read(WireReader& in, VOKAExecMode_t& record) const
{
    return in.u32(&record.id) && text(in, record.name, kLongText);
}

void VOKAMarshaller::write(WireWriter& out, VOKAResetLevel_t const& record) const
{
    out.u32(record.id);
    out.limitedText(record.name, out.textLimit());
}

bool VOKAMarshaller::read(WireReader& in, VOKAResetLevel_t& record) const
{
    return in.u32(&record.id) && text(in, record.name, in.textLimit());
}

void VOKAMarshaller::write(WireWriter& out, VOKAException_t const& record) const
{
    out.u32(record.number);
    out.limitedText(record.name, out.textLimit());
    write(out, record.vector);
}

bool VOKAMarshaller::read(WireReader& in, VOKAException_t& record) const
{
    return in.u32(&record.number) && text(in, record.name, in.textLimit()) && read(in, record.vector);
}

void VOKAMarshaller::write(WireWriter& out, VOKAPipeStage_t const& record) const
{
    bool const from6 = out.version() >= V60000;
    if (from6) {
        out.u32(record.id);
        out.limitedText(record.name, out.textLimit());
    } else {
        out.zText(record.name);
    }
    out.u32(0);
    if (from6)
        out.u32(record.contentInfoRegisterId);
}

bool VOKAMarshaller::read(WireReader& in, VOKAPipeStage_t& record) const
{
    bool const from6 = in.version() >= V60000;
    bool ok = !from6 || in.u32(&record.id);
    ok = ok && text(in, record.name, from6 ? in.textLimit() : kLongText) && in.skip(4);
    if (ok && from6)
        ok = in.u32(&record.contentInfoRegisterId);
    return ok;
}

void VOKAMarshaller::write(WireWriter& out, VOKAPipeStageField_t const& record) const
{
    if (out.version() < V60000)
        return;
    out.u32(record.pipeStageId);
    out.u32(record.registerId);
}

bool VOKAMarshaller::read(WireReader& in, VOKAPipeStageField_t& record) const
{
    return in.version() < V60000 || (in.u32(&record.pipeStageId) && in.u32(&record.registerId));
}

void VOKAMarshaller::write(WireWriter& out, VOKAMemSpaceInfo_t const& record) const
{
    out.zText(record.memSpaceName);
    out.zText(record.description);
    out.u32(record.memSpaceId);
    out.u32(record.bitsPerMau);
    out.word(record.maxAddress);
    out.u32(record.nrMemBlocks);
    out.u32(record.isProgramMemory);
    if (out.version() > V20000) {
        out.u64(record.minAddress);
        out.u32(record.isVirtualMemory);
        if (out.version() > V30000)
            out.u32(record.isCache);
        else
            out.u8(record.isCache);
    }
    if (out.version() >= V60000) {
        out.u8(record.endianness);
        out.u8(record.invariance);
    }
    if (out.version() >= V70000) {
        out.u32(static_cast<uint32_t>(record.dwarfMemSpaceId));
        out.u32(record.canonicalMemoryNumber);
    }
}

bool VOKAMarshaller::read(WireReader& in, VOKAMemSpaceInfo_t& record) const
{
    bool ok = text(in, record.memSpaceName, kLongText) && text(in, record.description, kLongText) &&
              in.u32(&record.memSpaceId) && in.u32(&record.bitsPerMau) && in.word(&record.maxAddress) &&
              in.u32(&record.nrMemBlocks) && in.u32(&record.isProgramMemory);
    if (ok && in.version() > V20000) {
        ok = in.u64(&record.minAddress) && in.u32(&record.isVirtualMemory);
        if (ok && in.version() > V30000) {
            ok = in.u32(&record.isCache);
        } else if (ok) {
            uint8_t narrow = 0;
            ok = in.u8(&narrow);
            record.isCache = narrow;
        }
    }
    if (ok && in.version() >= V60000)
        ok = in.u8(&record.endianness) && in.u8(&record.invariance);
    if (ok && in.version() >= V70000)
        ok = readU32(in, record.dwarfMemSpaceId) && in.u32(&record.canonicalMemoryNumber);
    return ok;
}

void VOKAMarshaller::write(WireWriter& out, VOKAMemBlockInfo_t const& record) const
{
    out.limitedText(record.memBlockName, out.textLimit());
    out.limitedText(record.description, kLongText);
    out.u16(record.id);
    out.u16(record.parentID);
    out.word(record.startAddr);
    out.word(record.endAddr);
    out.u32(record.cyclesToAccess);
    out.u32(record.readWrite);
    if (out.version() < V60000)
        return;
    for (uint32_t multiple : record.supportedMultiplesOfMAU)
        out.u32(multiple);
    out.u8(record.endianness);
    out.u8(record.invariance);
}

bool VOKAMarshaller::read(WireReader& in, VOKAMemBlockInfo_t& record) const
{
    bool ok = text(in, record.memBlockName, in.textLimit()) && text(in, record.description, kLongText) &&
              in.u16(&record.id) && in.u16(&record.parentID) && in.word(&record.startAddr) &&
              in.word(&record.endAddr) && in.u32(&record.cyclesToAccess) && in.u32(&record.readWrite);
    if (!ok || in.version() < V60000)
        return ok;
    for (uint32_t& multiple : record.supportedMultiplesOfMAU)
        ok = ok && in.u32(&multiple);
    return ok && in.u8(&record.endianness) && in.u8(&record.invariance);
}

void VOKAMarshaller::write(WireWriter& out, VOKARegGroup_t const& record) const
{
    out.u32(record.groupID);
    out.limitedText(record.name, kLongText);
    out.u32(record.numRegsInGroup);
    if (out.version() > V20000) {
        out.fillingText(record.description, out.textLimit());
        out.u8(record.isPseudo);
    }
}

bool VOKAMarshaller::read(WireReader& in, VOKARegGroup_t& record) const
{
    bool ok = in.u32(&record.groupID) && text(in, record.name, kLongText) && in.u32(&record.numRegsInGroup);
    if (ok && in.version() > V20000)
        ok = text(in, record.description, in.textLimit()) && in.u8(&record.isPseudo);
    return ok;
}

void VOKAMarshaller::write(WireWriter& out, VOKARegInfo_t const& record) const
{
    out.limitedText(record.name, out.textLimit());
    out.limitedText(record.description, kLongText);
    out.u32(record.regNumber);
    out.u32(record.bitsWide);
    out.u32(record.hasSideEffects);
    out.u32(record.details.type);
    if (record.details.type == 1)
        out.u32(record.details.count);
    if (out.version() > V20000) {
        out.u32(record.display);
        if (record.display == 5) {
            out.u32(record.symbols.numSymbols);
            for (uint32_t i = 0; i < record.symbols.numSymbols; ++i)
                out.zText(record.symbols.symbols != nullptr && record.symbols.symbols[i] != nullptr
                              ? record.symbols.symbols[i]
                              : "");
        } else if (record.display == 4) {
            out.zText(record.fpFormat);
        }
    }
    if (out.version() >= V60000) {
        out.u32(record.lsbOffset);
        out.u32(static_cast<uint32_t>(record.dwarfIndex));
        out.u8(record.isProfiled);
        out.u8(record.isPipeStageField);
        out.u32(record.threadID);
        out.u32(record.attribute);
    }
    if (out.version() >= V70000)
        out.u32(record.canonicalRegisterNumber);
}

bool VOKAMarshaller::read(WireReader& in, VOKARegInfo_t& record, std::vector<std::string>& symbols,
                          std::vector<char const*>& pointers) const
{
    bool ok = text(in, record.name, in.textLimit()) && text(in, record.description, kLongText) &&
              in.u32(&record.regNumber) && in.u32(&record.bitsWide) && in.u32(&record.hasSideEffects) &&
              in.u32(&record.details.type);
    if (ok && record.details.type == 1)
        ok = in.u32(&record.details.count);
    if (ok && in.version() > V20000) {
        ok = in.u32(&record.display);
        if (ok && record.display == 5) {
            uint32_t count = 0;
            ok = in.u32(&count);
            symbols.clear();
            // Each symbol takes at least its 0 byte: a count beyond the bytes
            // left cannot be right and sizes nothing.
            if (ok && count > in.remaining()) {
                return false;
            }
            char symbol[VOKA_TEXT_SIZE];
            for (uint32_t i = 0; ok && i < count; ++i) {
                ok = text(in, symbol, kLongText);
                if (ok)
                    symbols.emplace_back(symbol);
            }
            pointers.clear();
            for (std::string const& each : symbols)
                pointers.push_back(each.c_str());
            record.symbols.numSymbols = static_cast<uint32_t>(pointers.size());
            record.symbols.symbols = pointers.empty() ? nullptr : pointers.data();
        } else if (ok && record.display == 4) {
            ok = text(in, record.fpFormat, kLongText);
        }
    }
    if (ok && in.version() >= V60000)
        ok = in.u32(&record.lsbOffset) && readU32(in, record.dwarfIndex) && in.u8(&record.isProfiled) &&
             in.u8(&record.isPipeStageField) && in.u32(&record.threadID) && in.u32(&record.attribute);
    if (ok && in.version() >= V70000)
        ok = in.u32(&record.canonicalRegisterNumber);
    return ok;
}

void VOKAMarshaller::write(WireWriter& out, VOKAReg_t const& record) const
{
    out.u32(record.regNumber);
    out.raw(record.bytes, sizeof record.bytes);
    if (out.version() >= V60000)
        out.u16(record.offset128);
    if (out.version() > V20000)
        out.u8(record.isUndefined);
    if (out.version() >= V60000)
        out.u32(record.attribute);
}

bool VOKAMarshaller::read(WireReader& in, VOKAReg_t& record) const
{
    bool ok = in.u32(&record.regNumber) && in.raw(record.bytes, sizeof record.bytes);
    if (ok && in.version() >= V60000)
        ok = in.u16(&record.offset128);
    if (ok && in.version() > V20000) {
        uint8_t flag = 0;
        ok = in.u8(&flag);
        record.isUndefined = flag != 0;
    }
    if (ok && in.version() >= V60000)
        ok = in.u32(&record.attribute);
    return ok;
}

void VOKAMarshaller::write(WireWriter& out, VOKACacheInfo_t const& record) const
{
    if (out.version() <= V20000)
        return;
    out.u16(record.cacheLineSize);
    out.u16(record.cacheTagBits);
    out.u16(record.associativity);
    out.u8(record.writeThrough);
}

bool VOKAMarshaller::read(WireReader& in, VOKACacheInfo_t& record) const
{
    return in.version() <= V20000 || (in.u16(&record.cacheLineSize) && in.u16(&record.cacheTagBits) &&
                                      in.u16(&record.associativity) && in.u8(&record.writeThrough));
}

void VOKAMarshaller::write(WireWriter& out, VOKAParameterInfo_t const& record) const
{
    if (out.version() < V60000)
        return;
    out.u32(record.id);
    out.limitedText(record.name, out.textLimit());
    out.u32(record.dataType);
    out.limitedText(record.description, kLongText);
    out.u32(record.isRunTime);
    out.word(static_cast<uint64_t>(record.minValue));
    out.word(static_cast<uint64_t>(record.maxValue));
    out.word(static_cast<uint64_t>(record.defaultValue));
    out.limitedText(record.defaultString, kLongText);
}

bool VOKAMarshaller::read(WireReader& in, VOKAParameterInfo_t& record) const
{
    if (in.version() < V60000)
        return true;
    return in.u32(&record.id) && text(in, record.name, in.textLimit()) && readU32(in, record.dataType) &&
           text(in, record.description, kLongText) && in.u32(&record.isRunTime) && readWord(in, record.minValue) &&
           readWord(in, record.maxValue) && readWord(in, record.defaultValue) &&
           text(in, record.defaultString, kLongText);
}

void VOKAMarshaller::write(WireWriter& out, VOKAParameterValue_t const& record) const
{
    if (out.version() < V60000)
        return;
    out.u32(record.parameterID);
    out.u32(record.dataType);
    out.word(static_cast<uint64_t>(record.intValue));
    out.limitedText(record.stringValue, kLongText);
}

bool VOKAMarshaller::read(WireReader& in, VOKAParameterValue_t& record) const
{
    if (in.version() < V60000)
        return true;
    return in.u32(&record.parameterID) && readU32(in, record.dataType) && readWord(in, record.intValue) &&
           text(in, record.stringValue, kLongText);
}

void VOKAMarshaller::write(WireWriter& out, VOKATargetInfo_t const& record) const
{
    out.u32(record.id);
    out.limitedText(record.targetName, out.textLimit());
    out.limitedText(record.instanceName, out.textLimit());
    out.limitedText(record.version, kLongText);
    out.limitedText(record.description, kLongText);
    out.limitedText(record.componentType, out.textLimit());
    out.u32(record.numberOfParameters);
    out.u8(record.executesSoftware);
    out.u32(record.isHardwareModel);
    out.limitedText(record.systemName, out.textLimit());
    out.u32(record.systemID);
    out.limitedText(record.systemDescription, kLongText);
    if (out.version() >= V70000)
        out.u8(record.canRunInBackground);
}

bool VOKAMarshaller::read(WireReader& in, VOKATargetInfo_t& record) const
{
    bool const ok = in.u32(&record.id) && text(in, record.targetName, in.textLimit()) &&
                    text(in, record.instanceName, in.textLimit()) && text(in, record.version, kLongText) &&
                    text(in, record.description, kLongText) && text(in, record.componentType, in.textLimit()) &&
                    in.u32(&record.numberOfParameters) && in.u8(&record.executesSoftware) &&
                    in.u32(&record.isHardwareModel) && text(in, record.systemName, in.textLimit()) &&
                    in.u32(&record.systemID) && text(in, record.systemDescription, kLongText);
    return ok && (in.version() < V70000 || in.u8(&record.canRunInBackground));
}

void VOKAMarshaller::write(WireWriter& out, VOKAProfileSetupEntry_t const& record) const
{
    out.u32(record.resource);
    out.u32(record.mode);
    out.u32(record.flags);
    out.word(record.start);
    out.word(record.end);
}

bool VOKAMarshaller::read(WireReader& in, VOKAProfileSetupEntry_t& record) const
{
    return in.u32(&record.resource) && in.u32(&record.mode) && in.u32(&record.flags) && in.word(&record.start) &&
           in.word(&record.end);
}

void VOKAMarshaller::write(WireWriter& out, VOKAProfileTraceEntry_t const& record) const
{
    out.u32(record.kind);
    if (record.kind == 0)
        write(out, record.location);
    else if (record.kind == 1)
        out.u32(record.value);
}

bool VOKAMarshaller::read(WireReader& in, VOKAProfileTraceEntry_t& record) const
{
    if (!in.u32(&record.kind))
        return false;
    if (record.kind == 0)
        return read(in, record.location);
    if (record.kind == 1)
        return in.u32(&record.value);
    return true;
}

void VOKAMarshaller::write(WireWriter& out, VOKAProfileRegAccessEntry_t const& record) const
{
    if (out.version() < V60000)
        return;
    out.u32(record.regNumber);
    out.word(record.reads);
    out.word(record.writes);
}

bool VOKAMarshaller::read(WireReader& in, VOKAProfileRegAccessEntry_t& record) const
{
    return in.version() < V60000 || (in.u32(&record.regNumber) && in.word(&record.reads) && in.word(&record.writes));
}

void VOKAMarshaller::write(WireWriter& out, VOKAProfileMemAccessEntry_t const& record) const
{
    if (out.version() < V60000)
        return;
    out.u64(record.address);
    out.word(record.reads);
    out.word(record.writes);
}

bool VOKAMarshaller::read(WireReader& in, VOKAProfileMemAccessEntry_t& record) const
{
    return in.version() < V60000 || (in.u64(&record.address) && in.word(&record.reads) && in.word(&record.writes));
}

void VOKAMarshaller::write(WireWriter& out, VOKAProfileInstructionEntry_t const& record) const
{
    if (out.version() < V60000)
        return;
    out.u32(record.value);
    out.limitedText(record.mnemonic, kLongText);
    out.limitedText(record.description, kLongText);
    out.word(record.count);
}

bool VOKAMarshaller::read(WireReader& in, VOKAProfileInstructionEntry_t& record) const
{
    return in.version() < V60000 || (in.u32(&record.value) && text(in, record.mnemonic, kLongText) &&
                                     text(in, record.description, kLongText) && in.word(&record.count));
}

}  // namespace vexal
