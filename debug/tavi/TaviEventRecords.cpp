// Event records on the word writer and readers: event source descriptions
// and their builders, the EventStreamInfo of event buffers and counter modes.
#include "debug/tavi/TaviEventSourceInfo.h"
#include "debug/tavi/TaviProtocolRecords.h"
#include "debug/tavi/TaviU64JsonReader.h"
#include "debug/tavi/TaviU64JsonWriter.h"

namespace tavi {
namespace q0lyn {

namespace {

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

}  // namespace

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
    object.member(kName).writeString(info.name);
    {
        TaviU64JsonScope array = object.member(kFields).beginArray();
        for (TaviEventFieldInfo const& field : info.fields) {
            writeEventFieldInfo(field);
            array.incrementCount();
        }
        array.endArray();
    }
    object.member(kEvSrcId).writeU64(info.evSrcId);
    if (!info.description.empty())
        object.member(kDescription).writeString(info.description);
    if (!info.format.empty())
        object.member(kFormat).writeString(info.format);
    if (info.counter)
        object.member(kCounter).writeBool(true);
    if (info.hasSideEffects)
        object.member(kHasSideEffects).writeBool(true);
    if (!info.options.empty()) {
        TaviU64JsonScope options = object.member(kOptions).beginObject();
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
    object.member(kName).writeString(field.name);
    object.member(kType).writeString(field.type);
    object.member(kSize).writeU64(field.size);
    if (!field.description.empty())
        object.member(kDescription).writeString(field.description);
    object.addEnumElementArrayMember(kEnums, field.enums, !field.enums.empty());
    object.endObject();
}

void TaviU64JsonWriter::writeEventOptionInfo(TaviEventOptionInfo const& option)
{
    TaviU64JsonScope object = beginObject();
    object.member(kType).writeString(option.type);
    if (!option.description.empty())
        object.member(kDescription).writeString(option.description);
    object.addEnumElementArrayMember(kEnums, option.enums, !option.enums.empty());
    if (option.optional)
        object.member(kOptional).writeBool(true);
    if (option.defval.getType() != TaviValue::Null)
        object.member(kDefval).writeValue(option.defval);
    object.endObject();
}

void TaviU64JsonWriter::writeEventStreamInfo(TaviEventStreamInfo const& info)
{
    TaviU64JsonScope object = beginObject();
    object.member(kSInstId).writeU64(info.sInstId);
    if (info.evSrcId != kAllOnes)
        object.member(kEvSrcId).writeU64(info.evSrcId);
    if (!info.evSrcName.empty())
        object.member(kEvSrcName).writeString(info.evSrcName);
    if (info.hasFields)
        object.addStringArrayMember(kFields, info.fields);
    if (!info.options.empty())
        object.addValueMapMember(kOptions, info.options);
    if (info.disable)
        object.member(kDisable).writeBool(true);
    if (info.counter)
        object.member(kCounter).writeBool(true);
    if (info.hasCounterMode)
        object.member(kCounterMode).writeEventCounterMode(info.counterMode);
    if (!info.ecFunc.empty())
        object.member(kEcFunc).writeString(info.ecFunc);
    if (info.ecInstId != kAllOnes)
        object.member(kEcInstId).writeU64(info.ecInstId);
    // Compared with all ones, not with its default 0: startVal is always written.
    if (info.startVal != kAllOnes)
        object.member(kStartVal).writeU64(info.startVal);
    if (info.stop)
        object.member(kStop).writeBool(true);
    if (info.syncEc)
        object.member(kSyncEc).writeBool(true);
    if (info.esId != kAllOnes)
        object.member(kEsId).writeU64(info.esId);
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
    object.readBoolOrDefault(kOverflowReload, out.overflowReload, present, false);
    object.readBoolOrDefault(kOverflowDisableTrace, out.overflowDisableTrace, present, false);
    object.readBoolOrDefault(kOverflowStopSim, out.overflowStopSim, present, false);
    object.readBoolOrDefault(kOverflowTrace, out.overflowTrace, present, false);
    object.readBoolOrDefault(kNonOverflowTrace, out.nonOverflowTrace, present, false);
}

void TaviU64JsonReader::readEventStreamInfo(TaviEventStreamInfo& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    out.sInstId = object.readU64(kSInstId);
    object.readU64OrDefault(kEvSrcId, out.evSrcId, present, kAllOnes);
    object.readStringOrDefault(kEvSrcName, out.evSrcName, present, std::string());
    object.readStringArrayOrDefault(kFields, out.fields, out.hasFields, {});
    object.readValueMapOrDefault(kOptions, out.options, present, TaviValueMap());
    object.readU64OrDefault(kEsId, out.esId, present, kAllOnes);
    object.readBoolOrDefault(kDisable, out.disable, present, false);
    object.readBoolOrDefault(kCounter, out.counter, present, false);
    object.readEventCounterModeOrDefault(kCounterMode, out.counterMode, out.hasCounterMode, TaviEventCounterMode());
    object.readStringOrDefault(kEcFunc, out.ecFunc, present, std::string());
    object.readU64OrDefault(kEcInstId, out.ecInstId, present, kAllOnes);
    object.readU64OrDefault(kStartVal, out.startVal, present, 0);
    object.readBoolOrDefault(kStop, out.stop, present, false);
    object.readBoolOrDefault(kSyncEc, out.syncEc, present, false);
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
