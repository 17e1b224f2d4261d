#include "Framework/tavi/instance/TaviInstanceResource.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviAddOnArguments.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviScratchLease.h"

#include <algorithm>

namespace tavi {
namespace q0lyn {

namespace {
namespace resource_addon {

constexpr TaviU64JsonKey kCname("cname");
constexpr TaviU64JsonKey kData("data");
constexpr TaviU64JsonKey kDescription("description");
constexpr TaviU64JsonKey kError("error");
constexpr TaviU64JsonKey kGroup("group");
constexpr TaviU64JsonKey kName("name");
constexpr TaviU64JsonKey kResourceList("resourceList");
constexpr TaviU64JsonKey kRscId("rscId");
constexpr TaviU64JsonKey kRscIds("rscIds");
constexpr TaviU64JsonKey kStrings("strings");
constexpr TaviU64JsonKey kUndefinedBits("undefinedBits");

constexpr char const kStringType[] = "string";
constexpr char const kNoValueType[] = "noValue";

/// Buffers of more words or texts than this are given back after a request.
constexpr size_t kRetainedEntries = size_t{64} * 1024;

struct ReadScratch
{
    std::vector<uint64_t> ids;  ///< only for ids not sent as a U64Array
    TaviResourceReadResult result;

    void reset()
    {
        clearScratchVector(ids, kRetainedEntries);
        clearScratchVector(result.data, kRetainedEntries);
        clearScratchVector(result.strings, kRetainedEntries);
        clearScratchVector(result.undefinedBits, kRetainedEntries);
        clearScratchVector(result.error, kRetainedEntries);
    }
};

struct WriteScratch
{
    std::vector<uint64_t> ids;   ///< only for ids not sent as a U64Array
    std::vector<uint64_t> data;  ///< only for data not sent as a U64Array
    std::vector<std::string> strings;
    std::vector<uint64_t> error;

    void reset()
    {
        clearScratchVector(ids, kRetainedEntries);
        clearScratchVector(data, kRetainedEntries);
        clearScratchVector(strings, kRetainedEntries);
        clearScratchVector(error, kRetainedEntries);
    }
};

/// Words of a numeric value of `bitWidth` bits.
uint64_t valueWords(uint64_t bitWidth)
{
    return bitWidth / 64 + (bitWidth % 64 != 0 ? 1 : 0);
}

void appendError(std::vector<uint64_t>& error, uint64_t rscId, TaviErrorCode code)
{
    error.push_back(rscId);
    error.push_back(static_cast<uint64_t>(static_cast<int64_t>(code)));
}

/// After the read delegate of one resource: a failed read keeps nothing of
/// what the delegate appended, and every resource then occupies exactly its
/// share of the result, so that a client can find each value by position.
void normaliseRead(TaviResourceEntry const& entry, TaviErrorCode code, size_t dataBefore, size_t stringsBefore,
                   size_t undefinedBefore, TaviResourceReadResult& result)
{
    bool const isString = entry.type == kStringType;
    if (code != E_ok) {
        if (isString)
            result.strings.resize(std::min(result.strings.size(), stringsBefore));
        else
            result.data.resize(std::min(result.data.size(), dataBefore));
        result.undefinedBits.resize(std::min(result.undefinedBits.size(), undefinedBefore));
    }
    if (isString) {
        result.strings.resize(stringsBefore + 1);
        // A text has no data words, hence no undefined bits either.
        result.undefinedBits.resize(std::min(result.undefinedBits.size(), undefinedBefore));
        return;
    }
    const size_t length = dataBefore + static_cast<size_t>(valueWords(entry.bitWidth));
    result.data.resize(length, 0);
    std::vector<uint64_t>& undefined = result.undefinedBits;
    if (!undefined.empty() && undefined.size() != length) {
        // The first resource with undefined bits: the values before it had none.
        if (undefinedBefore == 0)
            undefined.insert(undefined.begin(), dataBefore, 0);
        undefined.resize(length, 0);
    }
}

void writeGroupInfo(TaviU64JsonWriter& w, TaviResourceGroupInfo const& group)
{
    TaviU64JsonScope object = w.beginObject();
    object.member(kName).writeString(group.name);
    object.member(kCname).writeString(group.cname);
    if (!group.description.empty())
        object.member(kDescription).writeString(group.description);
    object.member(kResourceList).writeU64Array(group.resourceList);
    object.endObject();
}

}  // namespace resource_addon
}  // namespace

TaviInstanceResource::TaviInstanceResource(TaviInstance* instance)
    : logger_(std::make_unique<TaviLogger>(msg::kResourceUnattachedLogger))
{
    if (instance != nullptr)
        attach(instance);
}

TaviInstanceResource::~TaviInstanceResource()
{
    // Requests that arrive later find no function instead of a freed add-on.
    if (instance_ != nullptr)
        instance_->functionDecoder.unregisterFunctionsOf(this);
}

void TaviInstanceResource::attach(TaviInstance* instance)
{
    instance_ = instance;
    logger_ = std::make_unique<TaviLogger>(instance->getInstName());
    instance->registerFunction("resource_getList", this, &TaviInstanceResource::handleGetList,
                               msg::kInfoResourceGetList, msg::kResourceAddOnClass);
    instance->registerFunction("resource_getListOfResourceGroups", this,
                               &TaviInstanceResource::handleGetListOfResourceGroups,
                               msg::kInfoResourceGetListOfResourceGroups, msg::kResourceAddOnClass);
    instance->registerFunction("resource_getResourceInfo", this, &TaviInstanceResource::handleGetResourceInfo,
                               msg::kInfoResourceGetResourceInfo, msg::kResourceAddOnClass);
    instance->registerFunction("resource_read", this, &TaviInstanceResource::handleRead, msg::kInfoResourceRead,
                               msg::kResourceAddOnClass);
    instance->registerFunction("resource_write", this, &TaviInstanceResource::handleWrite, msg::kInfoResourceWrite,
                               msg::kResourceAddOnClass);
}

void TaviInstanceResource::beginResourceGroup(std::string const& name, std::string const& description,
                                              uint64_t subRscIdStart, std::string const& cname)
{
    auto found = groupIndex_.find(name);
    if (found != groupIndex_.end()) {
        currentGroup_ = found->second;
    } else {
        TaviResourceGroupInfo& group = groups_.emplace_back();
        group.name = name;
        group.description = description;
        group.cname = cname.empty() ? makeIdentifier(name) : cname;
        currentGroup_ = groups_.size() - 1;
        groupIndex_.emplace(name, currentGroup_);
    }
    nextSubRscId_ = subRscIdStart;
}

TaviResourceEntry& TaviInstanceResource::addResource(std::string const& type, std::string const& name,
                                                     std::string const& description)
{
    TaviResourceEntry& entry = resources_.emplace_back();
    entry.rscId = resources_.size() - 1;
    entry.name = name;
    entry.cname = makeIdentifier(name);
    entry.description = description;
    entry.type = type;
    entry.subRscId = nextSubRscId_;
    if (nextSubRscId_ != ~0ull)
        ++nextSubRscId_;
    if (currentGroup_ == kNoGroup)
        throw TaviInternalError(msg::kResourceAddWithoutGroup);
    groups_[currentGroup_].resourceList.push_back(entry.rscId);
    return entry;
}

size_t TaviInstanceResource::findGroup(std::string const& name) const
{
    auto found = groupIndex_.find(name);
    return found == groupIndex_.end() ? groups_.size() : found->second;
}

void TaviInstanceResource::send(TaviIncomingRequest& request)
{
    instance_->sendResponse(request);
}

void TaviInstanceResource::answerError(TaviIncomingRequest& request, TaviErrorCode code, char const* message)
{
    request.setErrorResponse(code, message, std::string());
    send(request);
}

void TaviInstanceResource::handleGetList(TaviIncomingRequest& request)
{
    uint64_t rscId = 0;
    bool const oneResource = request.tryGetArgU64(resource_addon::kRscId, rscId);
    std::string groupName;
    bool const inGroup = request.tryGetArgString(resource_addon::kGroup, groupName);
    if (oneResource && rscId >= resources_.size())
        return answerError(request, E_unknown_resource_id, msg::kResourceUnknownId);
    std::vector<uint64_t> const* walk = nullptr;
    if (inGroup) {
        const size_t group = findGroup(groupName);
        if (group == groups_.size())
            return answerError(request, E_unknown_resource_group, msg::kResourceUnknownGroup);
        walk = &groups_[group].resourceList;
    }

    TaviU64JsonWriter& w = request.beginResult();
    TaviU64JsonScope array = w.beginArray();
    const size_t count = walk != nullptr ? walk->size() : resources_.size();
    for (size_t i = 0; i < count; ++i) {
        const uint64_t id = walk != nullptr ? (*walk)[i] : i;
        if (oneResource && id != rscId)
            continue;
        TaviResourceEntry const& entry = resources_[static_cast<size_t>(id)];
        if (entry.hidden)
            continue;
        w.writeResourceInfo(entry);
        array.incrementCount();
    }
    array.endArray();
    request.finishResponse();
    send(request);
}

void TaviInstanceResource::handleGetListOfResourceGroups(TaviIncomingRequest& request)
{
    TaviU64JsonWriter& w = request.beginResult();
    TaviU64JsonScope array = w.beginArray();
    for (TaviResourceGroupInfo const& group : groups_) {
        resource_addon::writeGroupInfo(w, group);
        array.incrementCount();
    }
    array.endArray();
    request.finishResponse();
    send(request);
}

void TaviInstanceResource::handleGetResourceInfo(TaviIncomingRequest& request)
{
    std::string name;
    request.readArgString(resource_addon::kName, name);
    std::string groupName;
    request.readArgString(resource_addon::kGroup, groupName);
    const size_t group = findGroup(groupName);
    if (group == groups_.size())
        return answerError(request, E_unknown_resource_group, msg::kResourceUnknownGroup);
    std::vector<uint64_t> const& list = groups_[group].resourceList;
    auto found = std::find_if(list.rbegin(), list.rend(),
                              [&](uint64_t id) { return resources_[static_cast<size_t>(id)].name == name; });
    if (found == list.rend())
        return answerError(request, E_unknown_resource_name, msg::kResourceUnknownName);
    request.beginResult().writeResourceInfo(resources_[static_cast<size_t>(*found)]);
    request.finishResponse();
    send(request);
}

void TaviInstanceResource::handleRead(TaviIncomingRequest& request)
{
    TaviScratchLease<resource_addon::ReadScratch> scratch;
    const TaviWordSpan ids = getArgU64ArrayView(request, resource_addon::kRscIds, scratch->ids);
    TaviResourceReadResult& result = scratch->result;
    for (size_t i = 0; i < ids.count; ++i) {
        const uint64_t rscId = ids.words[i];
        if (rscId >= resources_.size())
            return answerError(request, E_unknown_resource_id, msg::kResourceUnknownId);
        TaviResourceEntry const& entry = resources_[static_cast<size_t>(rscId)];
        const size_t dataBefore = result.data.size();
        const size_t stringsBefore = result.strings.size();
        const size_t undefinedBefore = result.undefinedBits.size();
        const TaviErrorCode code = entry.readDelegate(entry, result);
        if (code != E_ok)
            resource_addon::appendError(result.error, rscId, code);
        resource_addon::normaliseRead(entry, code, dataBefore, stringsBefore, undefinedBefore, result);
    }

    TaviU64JsonWriter& w = request.beginResult();
    TaviU64JsonScope object = w.beginObject();
    object.member(resource_addon::kData).writeU64Array(result.data);
    if (!result.strings.empty())
        object.addStringArrayMember(resource_addon::kStrings, result.strings);
    if (!result.undefinedBits.empty())
        object.member(resource_addon::kUndefinedBits).writeU64Array(result.undefinedBits);
    if (!result.error.empty())
        object.member(resource_addon::kError).writeU64Array(result.error);
    object.endObject();
    request.finishResponse();
    send(request);
}

void TaviInstanceResource::handleWrite(TaviIncomingRequest& request)
{
    TaviScratchLease<resource_addon::WriteScratch> scratch;
    const TaviWordSpan ids = getArgU64ArrayView(request, resource_addon::kRscIds, scratch->ids);
    const TaviWordSpan data = getArgU64ArrayView(request, resource_addon::kData, scratch->data);
    std::vector<std::string> const& strings = scratch->strings;
    tryGetArgStringArray(request, resource_addon::kStrings, scratch->strings);
    std::vector<uint64_t>& error = scratch->error;
    size_t dataPosition = 0;
    size_t stringPosition = 0;
    for (size_t i = 0; i < ids.count; ++i) {
        const uint64_t rscId = ids.words[i];
        if (rscId >= resources_.size())
            return answerError(request, E_unknown_resource_id, msg::kResourceUnknownId);
        TaviResourceEntry const& entry = resources_[static_cast<size_t>(rscId)];
        bool const isString = entry.type == resource_addon::kStringType;
        const uint64_t words = isString ? 0 : resource_addon::valueWords(entry.bitWidth);
        TaviResourceWriteValue value;
        if (isString) {
            if (stringPosition >= strings.size())
                return answerError(request, E_data_size_error, msg::kResourceNotEnoughStrings);
            value.text = &strings[stringPosition];
        } else if (entry.type != resource_addon::kNoValueType) {
            // A data position past the end (after "noValue" resources of
            // non-zero width) holds no words at all.
            if (dataPosition > data.count || data.count - dataPosition < words)
                return answerError(request, E_data_size_error, msg::kResourceNotEnoughData);
            if (words != 0)
                value.data = data.words + dataPosition;
        }
        const TaviErrorCode code = entry.writeDelegate(entry, value);
        if (code != E_ok)
            resource_addon::appendError(error, rscId, code);
        if (isString)
            ++stringPosition;
        else
            dataPosition += static_cast<size_t>(words);
    }

    TaviU64JsonWriter& w = request.beginResult();
    TaviU64JsonScope object = w.beginObject();
    if (!error.empty())
        object.member(resource_addon::kError).writeU64Array(error);
    object.endObject();
    request.finishResponse();
    send(request);
}

}  // namespace q0lyn
}  // namespace tavi
