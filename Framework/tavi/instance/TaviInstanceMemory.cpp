#include "Framework/tavi/instance/TaviInstanceMemory.h"

#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviAddOnArguments.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviScratchLease.h"

#include <limits>

namespace tavi {
namespace q0lyn {

namespace {
namespace memory_addon {

constexpr TaviU64JsonKey kAddress("address");
constexpr TaviU64JsonKey kAttrib("attrib");
constexpr TaviU64JsonKey kAttribDefaults("attribDefaults");
constexpr TaviU64JsonKey kByteWidth("byteWidth");
constexpr TaviU64JsonKey kCanonicalMsn("canonicalMsn");
constexpr TaviU64JsonKey kCount("count");
constexpr TaviU64JsonKey kData("data");
constexpr TaviU64JsonKey kDescription("description");
constexpr TaviU64JsonKey kEndianness("endianness");
constexpr TaviU64JsonKey kError("error");
constexpr TaviU64JsonKey kInSpaceId("inSpaceId");
constexpr TaviU64JsonKey kMaxAddr("maxAddr");
constexpr TaviU64JsonKey kMinAddr("minAddr");
constexpr TaviU64JsonKey kName("name");
constexpr TaviU64JsonKey kOutSpaceId("outSpaceId");
constexpr TaviU64JsonKey kRequest("request");
constexpr TaviU64JsonKey kSpaceId("spaceId");
constexpr TaviU64JsonKey kSupportedByteWidths("supportedByteWidths");

constexpr uint64_t kAllOnes = ~0ull;

/// Scratch buffers of more words than this are given back after a request.
constexpr size_t kRetainedWords = size_t{64} * 1024;

struct ReadScratch
{
    TaviMemoryReadResult result;
    TaviValueMap attributes;

    void reset()
    {
        clearScratchVector(result.data, kRetainedWords);
        clearScratchVector(result.error, kRetainedWords);
        attributes.clear();
    }
};

struct WriteScratch
{
    std::vector<uint64_t> data;  ///< only for data not sent as a U64Array
    std::vector<uint64_t> error;
    TaviValueMap attributes;

    void reset()
    {
        clearScratchVector(data, kRetainedWords);
        clearScratchVector(error, kRetainedWords);
        attributes.clear();
    }
};

TaviErrorCode answerOk(void*, TaviMemorySpaceInfo const&, uint64_t, TaviValueMap const&,
                       std::vector<std::string> const&, TaviValueMap&)
{
    return E_ok;
}

bool isPowerOfTwo(uint64_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

/// The protocol type name that a value of `type` matches, null for the types
/// no attribute declaration matches.
char const* attributeTypeName(TaviValue::Type type)
{
    switch (type) {
    case TaviValue::Boolean:
        return "Boolean";
    case TaviValue::NumberU64:
        return "NumberU64";
    case TaviValue::NumberS64:
        return "NumberS64";
    case TaviValue::NumberDouble:
        return "NumberDouble";
    case TaviValue::String:
        return "String";
    case TaviValue::Array:
        return "Array";
    case TaviValue::Object:
        return "Object";
    default:
        return nullptr;
    }
}

/// E_ok, or the code of the first attribute, in name order, that the space
/// does not declare or whose value has another type than declared.
TaviErrorCode checkAttributes(TaviMemorySpaceInfo const& space, TaviValueMap const& attributes)
{
    for (auto const& [name, value] : attributes) {
        auto declared = space.attrib.find(name);
        if (declared == space.attrib.end())
            return E_unsupported_attribute_name;
        char const* typeName = attributeTypeName(value.getType());
        if (typeName == nullptr || declared->second.type != typeName)
            return E_unsupported_attribute_value;
    }
    return E_ok;
}

void writeMemorySpaceInfo(TaviU64JsonWriter& w, TaviMemorySpaceInfo const& space)
{
    TaviU64JsonScope object = w.beginObject();
    object.member(kSpaceId).writeU64(space.spaceId);
    object.member(kName).writeString(space.name);
    if (!space.description.empty())
        object.member(kDescription).writeString(space.description);
    if (space.minAddr != 0)
        object.member(kMinAddr).writeU64(space.minAddr);
    if (space.maxAddr != kAllOnes)
        object.member(kMaxAddr).writeU64(space.maxAddr);
    if (space.canonicalMsn != kAllOnes)
        object.member(kCanonicalMsn).writeU64(space.canonicalMsn);
    if (!space.endianness.empty())
        object.member(kEndianness).writeString(space.endianness);
    if (!space.attrib.empty()) {
        TaviU64JsonScope attrib = object.member(kAttrib).beginObject();
        for (auto const& [name, info] : space.attrib) {
            attrib.member(TaviU64JsonKey(name));
            writeArgumentInfo(w, info);
        }
        attrib.endObject();
    }
    if (!space.attribDefaults.empty())
        object.addValueMapMember(kAttribDefaults, space.attribDefaults);
    if (space.supportedByteWidths != kAllOnes)
        object.member(kSupportedByteWidths).writeU64(space.supportedByteWidths);
    object.endObject();
}

}  // namespace memory_addon
}  // namespace

bool TaviInstanceMemory::transferWords(uint64_t byteWidth, uint64_t count, uint64_t& words)
{
    if (byteWidth == 0 || count > std::numeric_limits<uint64_t>::max() / byteWidth)
        return false;
    const uint64_t bytes = byteWidth * count;
    words = bytes / 8 + (bytes % 8 != 0 ? 1 : 0);
    return words <= kMaxTransferWords;
}

TaviInstanceMemory::TaviInstanceMemory(TaviInstance* instance) : logger_(std::make_unique<TaviLogger>(std::string()))
{
    defaultSideband_.context = this;
    defaultSideband_.function = &memory_addon::answerOk;
    if (instance != nullptr)
        attach(instance);
}

TaviInstanceMemory::~TaviInstanceMemory()
{
    // Requests that arrive later find no function instead of a freed add-on.
    if (instance_ != nullptr)
        instance_->functionDecoder.unregisterFunctionsOf(this);
}

void TaviInstanceMemory::attach(TaviInstance* instance)
{
    instance_ = instance;
    logger_ = std::make_unique<TaviLogger>(instance->getInstName());
    instance->registerFunction("memory_getMemorySpaces", this, &TaviInstanceMemory::handleGetMemorySpaces,
                               msg::kInfoMemoryGetMemorySpaces, msg::kMemoryAddOnClass);
    instance->registerFunction("memory_read", this, &TaviInstanceMemory::handleRead, msg::kInfoMemoryRead,
                               msg::kMemoryAddOnClass);
    instance->registerFunction("memory_write", this, &TaviInstanceMemory::handleWrite, msg::kInfoMemoryWrite,
                               msg::kMemoryAddOnClass);
    instance->registerFunction("memory_translateAddress", this, &TaviInstanceMemory::handleTranslateAddress,
                               msg::kInfoMemoryTranslateAddress, msg::kMemoryAddOnClass);
    instance->registerFunction("memory_getUsefulAddressTranslations", this,
                               &TaviInstanceMemory::handleGetUsefulAddressTranslations,
                               msg::kInfoMemoryGetUsefulAddressTranslations, msg::kMemoryAddOnClass);
    instance->registerFunction("memory_getSidebandInfo", this, &TaviInstanceMemory::handleGetSidebandInfo,
                               msg::kInfoMemoryGetSidebandInfo, msg::kMemoryAddOnClass);
}

TaviMemorySpaceInfo& TaviInstanceMemory::addMemorySpace(std::string const& name)
{
    TaviMemorySpaceInfo& space = spaces_.emplace_back();
    space.spaceId = spaces_.size() - 1;
    space.name = name;
    space.readDelegate = defaultRead_;
    space.writeDelegate = defaultWrite_;
    space.sidebandDelegate = defaultSideband_;
    return space;
}

void TaviInstanceMemory::send(TaviIncomingRequest& request)
{
    instance_->sendResponse(request);
}

void TaviInstanceMemory::answerError(TaviIncomingRequest& request, TaviErrorCode code, char const* message)
{
    request.setErrorResponse(code, message, std::string());
    send(request);
}

void TaviInstanceMemory::handleGetMemorySpaces(TaviIncomingRequest& request)
{
    TaviU64JsonWriter& w = request.beginResult();
    TaviU64JsonScope array = w.beginArray();
    for (TaviMemorySpaceInfo const& space : spaces_) {
        memory_addon::writeMemorySpaceInfo(w, space);
        array.incrementCount();
    }
    array.endArray();
    request.finishResponse();
    send(request);
}

void TaviInstanceMemory::handleRead(TaviIncomingRequest& request)
{
    const uint64_t spaceId = request.getArgU64(memory_addon::kSpaceId);
    if (spaceId >= spaces_.size())
        return answerError(request, E_unknown_memory_space_id, msg::kMemoryUnknownSpaceId);
    TaviMemorySpaceInfo const& space = spaces_[static_cast<size_t>(spaceId)];
    const uint64_t address = request.getArgU64(memory_addon::kAddress);
    if (address < space.minAddr || address > space.maxAddr)
        return answerError(request, E_address_out_of_range, msg::kMemoryReadAddressOutOfRange);
    const uint64_t byteWidth = request.getArgU64(memory_addon::kByteWidth);
    if (!memory_addon::isPowerOfTwo(byteWidth))
        return answerError(request, E_data_size_error, msg::kMemoryReadByteWidth);
    if (address % byteWidth != 0)
        return answerError(request, E_unaligned_access, msg::kMemoryUnaligned);
    const uint64_t count = request.getArgU64(memory_addon::kCount);
    if (count == 0)
        return answerError(request, E_data_size_error, msg::kMemoryReadCountZero);
    uint64_t words = 0;
    if (!transferWords(byteWidth, count, words))
        return answerError(request, E_data_size_error, msg::kMemoryTransferTooLarge);

    TaviScratchLease<memory_addon::ReadScratch> scratch;
    tryGetArgValueMap(request, memory_addon::kAttrib, scratch->attributes);
    const TaviErrorCode attributeCode = memory_addon::checkAttributes(space, scratch->attributes);
    if (attributeCode == E_unsupported_attribute_name)
        return answerError(request, attributeCode, msg::kMemoryUnsupportedAttributeName);
    if (attributeCode != E_ok)
        return answerError(request, attributeCode, msg::kMemoryUnsupportedAttributeValue);

    TaviMemoryReadResult& result = scratch->result;
    const TaviErrorCode code = space.readDelegate(space, address, byteWidth, count, scratch->attributes, result);
    if (code != E_ok)
        return answerError(request, code, msg::kMemoryReadFailed);
    TaviU64JsonWriter& w = request.beginResult();
    TaviU64JsonScope object = w.beginObject();
    object.member(memory_addon::kData).writeU64Array(result.data);
    if (!result.error.empty())
        object.member(memory_addon::kError).writeU64Array(result.error);
    object.endObject();
    request.finishResponse();
    send(request);
}

void TaviInstanceMemory::handleWrite(TaviIncomingRequest& request)
{
    const uint64_t spaceId = request.getArgU64(memory_addon::kSpaceId);
    if (spaceId >= spaces_.size())
        return answerError(request, E_unknown_memory_space_id, msg::kMemoryUnknownSpaceId);
    TaviMemorySpaceInfo const& space = spaces_[static_cast<size_t>(spaceId)];
    const uint64_t address = request.getArgU64(memory_addon::kAddress);
    if (address < space.minAddr || address > space.maxAddr)
        return answerError(request, E_address_out_of_range, msg::kMemoryAddressOutOfRange);
    const uint64_t byteWidth = request.getArgU64(memory_addon::kByteWidth);
    if (!memory_addon::isPowerOfTwo(byteWidth))
        return answerError(request, E_data_size_error, msg::kMemoryWriteByteWidth);
    if (address % byteWidth != 0)
        return answerError(request, E_unaligned_access, msg::kMemoryUnaligned);
    const uint64_t count = request.getArgU64(memory_addon::kCount);
    if (count == 0)
        return answerError(request, E_data_size_error, msg::kMemoryWriteCountZero);
    uint64_t words = 0;
    if (!transferWords(byteWidth, count, words))
        return answerError(request, E_data_size_error, msg::kMemoryTransferTooLarge);

    TaviScratchLease<memory_addon::WriteScratch> scratch;
    tryGetArgValueMap(request, memory_addon::kAttrib, scratch->attributes);
    const TaviErrorCode attributeCode = memory_addon::checkAttributes(space, scratch->attributes);
    if (attributeCode == E_unsupported_attribute_name)
        return answerError(request, attributeCode, msg::kMemoryUnsupportedAttributeName);
    if (attributeCode != E_ok)
        return answerError(request, attributeCode, msg::kMemoryUnsupportedAttributeValue);

    // The delegate is given no word count: it may rely on all the words the
    // elements take, so a shorter array never reaches it.
    const TaviWordSpan data = getArgU64ArrayView(request, memory_addon::kData, scratch->data);
    if (data.count < words)
        return answerError(request, E_data_size_error, msg::kMemoryNotEnoughData);

    std::vector<uint64_t>& error = scratch->error;
    const TaviErrorCode code =
        space.writeDelegate(space, address, byteWidth, count, scratch->attributes, data.words, error);
    if (code != E_ok)
        return answerError(request, code, msg::kMemoryWriteFailed);
    TaviU64JsonWriter& w = request.beginResult();
    TaviU64JsonScope object = w.beginObject();
    if (!error.empty())
        object.member(memory_addon::kError).writeU64Array(error);
    object.endObject();
    request.finishResponse();
    send(request);
}

void TaviInstanceMemory::handleTranslateAddress(TaviIncomingRequest& request)
{
    const uint64_t spaceId = request.getArgU64(memory_addon::kSpaceId);
    const uint64_t outSpaceId = request.getArgU64(memory_addon::kOutSpaceId);
    if (spaceId >= spaces_.size() || outSpaceId >= spaces_.size())
        return answerError(request, E_unknown_memory_space_id, msg::kMemoryUnknownSpaceId);
    TaviMemorySpaceInfo const& space = spaces_[static_cast<size_t>(spaceId)];
    const uint64_t address = request.getArgU64(memory_addon::kAddress);
    if (address < space.minAddr || address > space.maxAddr)
        return answerError(request, E_address_out_of_range, msg::kMemoryAddressOutOfRange);
    for (TaviAddressTranslationInfo const& translation : translations_) {
        if (translation.inSpaceId != spaceId || translation.outSpaceId != outSpaceId)
            continue;
        std::vector<uint64_t> addresses;
        const TaviErrorCode code = translation.translateDelegate(spaceId, address, outSpaceId, addresses);
        if (code != E_ok)
            return answerError(request, code, msg::kMemoryTranslateFailed);
        TaviU64JsonWriter& w = request.beginResult();
        TaviU64JsonScope object = w.beginObject();
        object.member(memory_addon::kAddress).writeU64Array(addresses);
        object.endObject();
        request.finishResponse();
        return send(request);
    }
    answerError(request, E_unsupported_translation, msg::kMemoryUnsupportedTranslation);
}

void TaviInstanceMemory::handleGetUsefulAddressTranslations(TaviIncomingRequest& request)
{
    TaviU64JsonWriter& w = request.beginResult();
    TaviU64JsonScope array = w.beginArray();
    for (TaviAddressTranslationInfo const& translation : translations_) {
        TaviU64JsonScope object = w.beginObject();
        object.member(memory_addon::kInSpaceId).writeU64(translation.inSpaceId);
        object.member(memory_addon::kOutSpaceId).writeU64(translation.outSpaceId);
        object.member(memory_addon::kDescription).writeString(translation.description);
        object.endObject();
        array.incrementCount();
    }
    array.endArray();
    request.finishResponse();
    send(request);
}

void TaviInstanceMemory::handleGetSidebandInfo(TaviIncomingRequest& request)
{
    const uint64_t spaceId = request.getArgU64(memory_addon::kSpaceId);
    const uint64_t address = request.getArgU64(memory_addon::kAddress);
    TaviValueMap attributes;
    tryGetArgValueMap(request, memory_addon::kAttrib, attributes);
    std::vector<std::string> wanted;
    tryGetArgStringArray(request, memory_addon::kRequest, wanted);
    if (spaceId >= spaces_.size())
        return answerError(request, E_unknown_memory_space_id, msg::kMemoryUnknownSpaceId);
    TaviMemorySpaceInfo const& space = spaces_[static_cast<size_t>(spaceId)];
    if (address < space.minAddr || address > space.maxAddr)
        return answerError(request, E_address_out_of_range, msg::kMemorySidebandAddressOutOfRange);
    const TaviErrorCode attributeCode = memory_addon::checkAttributes(space, attributes);
    if (attributeCode != E_ok)
        return answerError(request, attributeCode, msg::kMemoryInvalidAttribute);
    TaviValueMap output;
    const TaviErrorCode code = space.sidebandDelegate(space, address, attributes, wanted, output);
    if (code != E_ok)
        return answerError(request, code, msg::kMemorySidebandFailed);
    request.beginResult().writeValueMap(output);
    request.finishResponse();
    send(request);
}

}  // namespace q0lyn
}  // namespace tavi
