// Event records on the word writer and readers: event source descriptions
// and their builders, the EventStreamInfo of event buffers and counter modes.
#include "Framework/tavi/TaviEventSourceInfo.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

namespace tavi {
namespace q0lyn {

// Member names of the event records; named apart from the other record
// writers' keys, with which this file may share a unity batch.
namespace eventrecordkey {

constexpr TaviU64JsonKey kCounter("counter");
constexpr TaviU64JsonKey kCounterMode("counterMode");
constexpr TaviU64JsonKey kDefval("defval");
constexpr TaviU64JsonKey kDescription("description");
constexpr TaviU64JsonKey kDisable("disable");
constexpr TaviU64JsonKey kEcFunc("ecFunc");
constexpr TaviU64JsonKey kEcInstId("ecInstId");
constexpr TaviU64JsonKey kEnums("enums");
constexpr TaviU64JsonKey kEsId("esId");
constexpr TaviU64JsonKey kEvSrcId("evSrcId");
constexpr TaviU64JsonKey kEvSrcName("evSrcName");
constexpr TaviU64JsonKey kFields("fields");
constexpr TaviU64JsonKey kFormat("format");
constexpr TaviU64JsonKey kHasSideEffects("hasSideEffects");
constexpr TaviU64JsonKey kName("name");
constexpr TaviU64JsonKey kNonOverflowTrace("nonOverflowTrace");
constexpr TaviU64JsonKey kOptional("optional");
constexpr TaviU64JsonKey kOptions("options");
constexpr TaviU64JsonKey kOverflowDisableTrace("overflowDisableTrace");
constexpr TaviU64JsonKey kOverflowReload("overflowReload");
constexpr TaviU64JsonKey kOverflowStopSim("overflowStopSim");
constexpr TaviU64JsonKey kOverflowTrace("overflowTrace");
constexpr TaviU64JsonKey kSInstId("sInstId");
constexpr TaviU64JsonKey kSize("size");
constexpr TaviU64JsonKey kStartVal("startVal");
constexpr TaviU64JsonKey kStop("stop");
constexpr TaviU64JsonKey kSyncEc("syncEc");
constexpr TaviU64JsonKey kType("type");

constexpr uint64_t kAllOnes = ~0ull;

}  // namespace eventrecordkey

// ---- builders ----

void TaviEventFieldInfo::addEnumElement(uint64_t value, std::string const& symbol, std::string const& text)
{
    enums.push_back(TaviEnumElementInfo{TaviValue::makeU64(value), symbol, text});
}

TaviEventFieldInfo& TaviEventSourceInfo::addField(std::string const& fieldName, std::string const& type, uint64_t size,
                                                  std::string const& text)
{
    fields.push_back(TaviEventFieldInfo{fieldName, type, size, text, {}});
    return fields.back();
}

void TaviEventSourceInfo::addOption(std::string const& optionName, std::string const& type, bool defaultValue,
                                    bool optional, std::string const& text)
{
    TaviEventOptionInfo& option = options[optionName];
    option.type = type;
    option.description = text;
    option.enums.clear();
    option.optional = optional;
    option.defval = TaviValue::makeBool(defaultValue);
}

// ---- writers ----

void TaviU64JsonWriter::writeEventSourceInfo(TaviEventSourceInfo const& info)
{
    TaviU64JsonScope object = beginObject();
    object.member(eventrecordkey::kName).writeString(info.name);
    {
        TaviU64JsonScope array = object.member(eventrecordkey::kFields).beginArray();
        for (TaviEventFieldInfo const& field : info.fields) {
            writeEventFieldInfo(field);
            array.incrementCount();
        }
        array.endArray();
    }
    object.member(eventrecordkey::kEvSrcId).writeU64(info.evSrcId);
    if (!info.description.empty())
        object.member(eventrecordkey::kDescription).writeString(info.description);
    if (!info.format.empty())
        object.member(eventrecordkey::kFormat).writeString(info.format);
    if (info.counter)
        object.member(eventrecordkey::kCounter).writeBool(true);
    if (info.hasSideEffects)
        object.member(eventrecordkey::kHasSideEffects).writeBool(true);
    if (!info.options.empty()) {
        TaviU64JsonScope options = object.member(eventrecordkey::kOptions).beginObject();
        for (auto const& entry : info.options) {
            writeString(entry.first);
            writeEventOptionInfo(entry.second);
            options.incrementCount();
        }
        options.endObject();
    }
    object.endObject();
}

void TaviU64JsonWriter::writeEventFieldInfo(TaviEventFieldInfo const& field)
{
    TaviU64JsonScope object = beginObject();
    object.member(eventrecordkey::kName).writeString(field.name);
    object.member(eventrecordkey::kType).writeString(field.type);
    object.member(eventrecordkey::kSize).writeU64(field.size);
    if (!field.description.empty())
        object.member(eventrecordkey::kDescription).writeString(field.description);
    object.addEnumElementArrayMember(eventrecordkey::kEnums, field.enums, !field.enums.empty());
    object.endObject();
}

void TaviU64JsonWriter::writeEventOptionInfo(TaviEventOptionInfo const& option)
{
    TaviU64JsonScope object = beginObject();
    object.member(eventrecordkey::kType).writeString(option.type);
    if (!option.description.empty())
        object.member(eventrecordkey::kDescription).writeString(option.description);
    object.addEnumElementArrayMember(eventrecordkey::kEnums, option.enums, !option.enums.empty());
    if (option.optional)
        object.member(eventrecordkey::kOptional).writeBool(true);
    if (option.defval.getType() != TaviValue::Null)
        object.member(eventrecordkey::kDefval).writeValue(option.defval);
    object.endObject();
}

void TaviU64JsonWriter::writeEventStreamInfo(TaviEventStreamInfo const& info)
{
    TaviU64JsonScope object = beginObject();
    object.member(eventrecordkey::kSInstId).writeU64(info.sInstId);
    if (info.evSrcId != eventrecordkey::kAllOnes)
        object.member(eventrecordkey::kEvSrcId).writeU64(info.evSrcId);
    if (!info.evSrcName.empty())
        object.member(eventrecordkey::kEvSrcName).writeString(info.evSrcName);
    if (info.hasFields)
        object.addStringArrayMember(eventrecordkey::kFields, info.fields);
    if (!info.options.empty())
        object.addValueMapMember(eventrecordkey::kOptions, info.options);
    if (info.disable)
        object.member(eventrecordkey::kDisable).writeBool(true);
    if (info.counter)
        object.member(eventrecordkey::kCounter).writeBool(true);
    if (info.hasCounterMode)
        object.member(eventrecordkey::kCounterMode).writeEventCounterMode(info.counterMode);
    if (!info.ecFunc.empty())
        object.member(eventrecordkey::kEcFunc).writeString(info.ecFunc);
    if (info.ecInstId != eventrecordkey::kAllOnes)
        object.member(eventrecordkey::kEcInstId).writeU64(info.ecInstId);
    // Compared with all ones, not with its default 0: startVal is always written.
    if (info.startVal != eventrecordkey::kAllOnes)
        object.member(eventrecordkey::kStartVal).writeU64(info.startVal);
    if (info.stop)
        object.member(eventrecordkey::kStop).writeBool(true);
    if (info.syncEc)
        object.member(eventrecordkey::kSyncEc).writeBool(true);
    if (info.esId != eventrecordkey::kAllOnes)
        object.member(eventrecordkey::kEsId).writeU64(info.esId);
    object.endObject();
}

void TaviU64JsonScope::addEventStreamInfoArrayMember(TaviU64JsonKey const& key,
                                                     std::vector<TaviEventStreamInfo> const& infos)
{
    writer_->writeKey(key);
    TaviU64JsonScope array = writer_->beginArray();
    for (TaviEventStreamInfo const& info : infos) {
        writer_->writeEventStreamInfo(info);
        array.incrementCount();
    }
    array.endArray();
    incrementCount();
}

// ---- readers ----

void TaviU64JsonReader::readEventCounterMode(TaviEventCounterMode& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    object.readBoolOrDefault(eventrecordkey::kOverflowReload, out.overflowReload, present, false);
    object.readBoolOrDefault(eventrecordkey::kOverflowDisableTrace, out.overflowDisableTrace, present, false);
    object.readBoolOrDefault(eventrecordkey::kOverflowStopSim, out.overflowStopSim, present, false);
    object.readBoolOrDefault(eventrecordkey::kOverflowTrace, out.overflowTrace, present, false);
    object.readBoolOrDefault(eventrecordkey::kNonOverflowTrace, out.nonOverflowTrace, present, false);
}

void TaviU64JsonReader::readEventStreamInfo(TaviEventStreamInfo& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    out.sInstId = object.readU64(eventrecordkey::kSInstId);
    object.readU64OrDefault(eventrecordkey::kEvSrcId, out.evSrcId, present, eventrecordkey::kAllOnes);
    object.readStringOrDefault(eventrecordkey::kEvSrcName, out.evSrcName, present, std::string());
    object.readStringArrayOrDefault(eventrecordkey::kFields, out.fields, out.hasFields, {});
    object.readValueMapOrDefault(eventrecordkey::kOptions, out.options, present, TaviValueMap());
    object.readU64OrDefault(eventrecordkey::kEsId, out.esId, present, eventrecordkey::kAllOnes);
    object.readBoolOrDefault(eventrecordkey::kDisable, out.disable, present, false);
    object.readBoolOrDefault(eventrecordkey::kCounter, out.counter, present, false);
    object.readEventCounterModeOrDefault(eventrecordkey::kCounterMode, out.counterMode, out.hasCounterMode,
                                         TaviEventCounterMode());
    object.readStringOrDefault(eventrecordkey::kEcFunc, out.ecFunc, present, std::string());
    object.readU64OrDefault(eventrecordkey::kEcInstId, out.ecInstId, present, eventrecordkey::kAllOnes);
    object.readU64OrDefault(eventrecordkey::kStartVal, out.startVal, present, 0);
    object.readBoolOrDefault(eventrecordkey::kStop, out.stop, present, false);
    object.readBoolOrDefault(eventrecordkey::kSyncEc, out.syncEc, present, false);
}

void TaviU64JsonReader::readEventStreamInfoArray(std::vector<TaviEventStreamInfo>& out)
{
    TaviU64JsonArrayReader array = readArray();
    out.resize(static_cast<size_t>(array.count()));
    for (TaviEventStreamInfo& info : out) {
        if (!array.hasNext())
            throwOutOfData();
        info = TaviEventStreamInfo();
        readEventStreamInfo(info);
    }
}

void TaviU64JsonObjectReader::readEventCounterModeOrDefault(TaviU64JsonKey const& key, TaviEventCounterMode& out,
                                                            bool& present, TaviEventCounterMode const& def)
{
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) {
        out = TaviEventCounterMode();
        r.readEventCounterMode(out);
    });
}

void TaviU64JsonObjectReader::readEventStreamInfoArray(TaviU64JsonKey const& key, std::vector<TaviEventStreamInfo>& out)
{
    readMandatoryWith(key, [&](TaviU64JsonReader& r) { r.readEventStreamInfoArray(out); });
}

}  // namespace q0lyn
}  // namespace tavi
