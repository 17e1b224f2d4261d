#include "Framework/engine/VOKAUtils.h"

#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Messages.h"

#include <cstring>
#include <vector>

namespace qor {

namespace text = engine_msg;

VOKAUtils::VOKAUtils()
{
    kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceUtilsDefault);
}

VOKAUtils::VOKAUtils(vexal::Plexon* if_) : VOKAUtils()
{
    kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceUtilsConstruct,
                      static_cast<void*>(if_));
    kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceUtilsAssign,
                      static_cast<void*>(if_));
    if (if_ != nullptr)
        voka_ = static_cast<vexal::VOKA*>(if_->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr));
    if (voka_ != nullptr)
        lastError_ = voka_->VOKAXfaceGetFeatures(&features_);
}

bool VOKAUtils::bptSet(std::uint64_t addr_, bool condThreadID_, std::uint32_t threadID_, std::uint32_t memSpaceId)
{
    kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceBptSet,
                      static_cast<unsigned long long>(addr_), boolText(condThreadID_), threadID_);
    if (voka_ == nullptr) {
        kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceBptNoVoka);
        return false;
    }
    void* const target = voka_;
    if ((features_.handledBreakpoints & vexal::VOKA_TARGET_FEATURE_BPT_PROGRAM) == 0) {
        kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceBptCannotHandle, target);
        return false;
    }
    if (memSpaceId == ~0u) {
        std::vector<vexal::VOKAMemSpaceInfo_t> spaces(features_.nrMemSpaces);
        std::uint32_t count = 0;
        lastError_ = voka_->VOKAMemGetSpaces(0, features_.nrMemSpaces, &count, spaces.data());
        if (lastError_ != vexal::VOKA_STATUS_OK) {
            kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceBptNoSpaces, target);
            return false;
        }
        if (count > spaces.size())
            count = static_cast<std::uint32_t>(spaces.size());
        for (std::uint32_t i = 0; i < count && memSpaceId == ~0u; ++i)
            if (spaces[i].isProgramMemory != 0)
                memSpaceId = spaces[i].memSpaceId;
        if (memSpaceId == ~0u) {
            kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceBptNoProgramMemory, target);
            return false;
        }
    }
    vexal::VOKABptRequest_t request;
    std::memset(&request, 0, sizeof request);
    request.address.location.spaceId = memSpaceId;
    request.address.location.addr = addr_;
    request.enabled = 1;
    request.useFormalCondition = 1;
    request.type = vexal::VOKA_BPT_PROGRAM;
    if (condThreadID_) {
        request.formalCondition.conditionOperator = 0x80000000u;
        request.formalCondition.threadID = threadID_;
    }
    std::uint32_t number = 0;
    lastError_ = voka_->VOKABptSet(&request, &number);
    if (lastError_ == vexal::VOKA_STATUS_OK)
        return true;
    kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceBptFailed, target);
    return false;
}

bool VOKAUtils::setPC(std::uint64_t addr_)
{
    kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceSetPC,
                      static_cast<unsigned long long>(addr_));
    if (voka_ == nullptr) {
        kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceSetPCNoVoka);
        return false;
    }
    void* const target = voka_;
    if (features_.nPCRegNum == ~0u) {
        kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceSetPCNoRegister, target);
        return false;
    }
    vexal::VOKAReg_t record;
    std::memset(&record, 0, sizeof record);
    record.regNumber = features_.nPCRegNum;
    for (unsigned i = 0; i < 8; ++i)
        record.bytes[i] = static_cast<std::uint8_t>(addr_ >> (8 * i));
    std::uint32_t written = 0;
    lastError_ = voka_->VOKARegWrite(1, &record, &written, true);
    if (lastError_ == vexal::VOKA_STATUS_OK && written == 1)
        return true;
    kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceSetPCFailed, target);
    return false;
}

std::string VOKAUtils::getError()
{
    kCallTrace.report(text::kClassUtils, text::kSourceUtils, __LINE__, text::kTraceGetError);
    if (voka_ == nullptr)
        return text::kErrorNoVoka;
    if (lastError_ == vexal::VOKA_STATUS_OK)
        return text::kErrorUnknown;
    char buffer[vexal::VOKA_TEXT_SIZE] = {};
    std::uint32_t length = 0;
    if (voka_->VOKAXfaceGetError(sizeof buffer, &length, buffer) == vexal::VOKA_STATUS_OK && length >= 2 &&
        length <= sizeof buffer) {
        std::size_t const limit = length - 1;
        return std::string(buffer, strnlen(buffer, limit));
    }
    return text::kErrorTargetReturned + std::to_string(static_cast<std::uint32_t>(lastError_));
}

int compareRegGroups(vexal::VOKARegGroup_t const& a, vexal::VOKARegGroup_t const& b)
{
    bool const equal = a.groupID == b.groupID && a.numRegsInGroup == b.numRegsInGroup && a.isPseudo == b.isPseudo &&
                       std::strncmp(a.description, b.description, vexal::VOKA_TEXT_SIZE) == 0 &&
                       std::strncmp(a.name, b.name, vexal::VOKA_TEXT_SIZE) == 0;
    return equal ? 0 : 1;
}

int compareRegInfos(vexal::VOKARegInfo_t const& a, vexal::VOKARegInfo_t const& b)
{
    bool const equal = a.regNumber == b.regNumber && a.bitsWide == b.bitsWide && a.hasSideEffects == b.hasSideEffects &&
                       a.details.type == b.details.type && a.details.count == b.details.count &&
                       a.display == b.display && a.symbols.numSymbols == b.symbols.numSymbols &&
                       a.lsbOffset == b.lsbOffset && a.dwarfIndex == b.dwarfIndex && a.isProfiled == b.isProfiled &&
                       a.isPipeStageField == b.isPipeStageField && a.threadID == b.threadID &&
                       a.attribute == b.attribute && a.canonicalRegisterNumber == b.canonicalRegisterNumber &&
                       std::strncmp(a.name, b.name, vexal::VOKA_TEXT_SIZE) == 0 &&
                       std::strncmp(a.description, b.description, vexal::VOKA_TEXT_SIZE) == 0;
    return equal ? 0 : 1;
}

}  // namespace qor
