// Protocol records on the word writer and readers: event source, option and
// field descriptions, ping results, resource groups, interface pointers,
// counter modes, property maps, instance descriptions, resource descriptions
// and values, and instantiation results.
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviEventSourceInfo.h"
#include "Framework/tavi/TaviInstantiationResult.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

namespace tavi {
namespace q0lyn {

namespace {

// These keys are shared by the readers and the writers below, so a member name is spelled once for
// both directions. Some serve several records with different value types: kErrors holds numbers in
// a ping result but a list of error records in an instantiation result, and kError is a separate
// key used by resource read results.
constexpr TaviU64JsonKey kAddressOffset("addressOffset");
constexpr TaviU64JsonKey kBitWidth("bitWidth");
constexpr TaviU64JsonKey kBreakpointSupport("breakpointSupport");
constexpr TaviU64JsonKey kCanonicalRn("canonicalRn");
constexpr TaviU64JsonKey kCname("cname");
constexpr TaviU64JsonKey kCode("code");
constexpr TaviU64JsonKey kCounter("counter");
constexpr TaviU64JsonKey kData("data");
constexpr TaviU64JsonKey kDefaultData("defaultData");
constexpr TaviU64JsonKey kDefaultString("defaultString");
constexpr TaviU64JsonKey kDefval("defval");
constexpr TaviU64JsonKey kDescription("description");
constexpr TaviU64JsonKey kEnums("enums");
constexpr TaviU64JsonKey kError("error");
constexpr TaviU64JsonKey kErrors("errors");
constexpr TaviU64JsonKey kEvSrcId("evSrcId");
constexpr TaviU64JsonKey kFields("fields");
constexpr TaviU64JsonKey kFormat("format");
constexpr TaviU64JsonKey kHasSideEffects("hasSideEffects");
constexpr TaviU64JsonKey kInitOnly("initOnly");
constexpr TaviU64JsonKey kInstId("instId");
constexpr TaviU64JsonKey kInstName("instName");
constexpr TaviU64JsonKey kLsbOffset("lsbOffset");
constexpr TaviU64JsonKey kMax("max");
constexpr TaviU64JsonKey kMessage("message");
constexpr TaviU64JsonKey kMin("min");
constexpr TaviU64JsonKey kName("name");
constexpr TaviU64JsonKey kNonOverflowTrace("nonOverflowTrace");
constexpr TaviU64JsonKey kNumCallsOk("numCallsOk");
constexpr TaviU64JsonKey kOptional("optional");
constexpr TaviU64JsonKey kOptions("options");
constexpr TaviU64JsonKey kOverflowDisableTrace("overflowDisableTrace");
constexpr TaviU64JsonKey kOverflowReload("overflowReload");
constexpr TaviU64JsonKey kOverflowStopSim("overflowStopSim");
constexpr TaviU64JsonKey kOverflowTrace("overflowTrace");
constexpr TaviU64JsonKey kParameterInfo("parameterInfo");
constexpr TaviU64JsonKey kParameterName("parameterName");
constexpr TaviU64JsonKey kParentRscId("parentRscId");
constexpr TaviU64JsonKey kPayload("payload");
constexpr TaviU64JsonKey kPid("pid");
constexpr TaviU64JsonKey kPointer("pointer");
constexpr TaviU64JsonKey kProperties("properties");
constexpr TaviU64JsonKey kRecursive("recursive");
constexpr TaviU64JsonKey kRegisterInfo("registerInfo");
constexpr TaviU64JsonKey kResetData("resetData");
constexpr TaviU64JsonKey kResetString("resetString");
constexpr TaviU64JsonKey kResourceList("resourceList");
constexpr TaviU64JsonKey kRscId("rscId");
constexpr TaviU64JsonKey kRwMode("rwMode");
constexpr TaviU64JsonKey kSeqNr("seqNr");
constexpr TaviU64JsonKey kSeverity("severity");
constexpr TaviU64JsonKey kSize("size");
constexpr TaviU64JsonKey kSizeof("sizeof");
constexpr TaviU64JsonKey kStrings("strings");
constexpr TaviU64JsonKey kSubRscId("subRscId");
constexpr TaviU64JsonKey kSuccess("success");
constexpr TaviU64JsonKey kSymbol("symbol");
constexpr TaviU64JsonKey kTags("tags");
constexpr TaviU64JsonKey kTopology("topology");
constexpr TaviU64JsonKey kType("type");
constexpr TaviU64JsonKey kTypeIdHashCode("typeIdHashCode");
constexpr TaviU64JsonKey kTypeIdName("typeIdName");
constexpr TaviU64JsonKey kUndefinedBits("undefinedBits");
constexpr TaviU64JsonKey kValue("value");
constexpr TaviU64JsonKey kWriteMask("writeMask");

// Stands for "not set" in numeric members such as seqNr, subRscId and lsbOffset. Readers fill it
// in for an absent member, and most writers leave out a member that holds it, so a genuine value
// of 18446744073709551615 cannot be told from a missing one. Zero stays an ordinary value.
constexpr uint64_t kAllOnes = ~0ull;

/// Reads an array into `out` by `read(reader, entry)`: `out` ends as long as
/// the array, each entry reset before element i is read into it. Entries are
/// added one element at a time, so a count that the words do not back sizes
/// nothing.
template <typename T, typename Read>
void readRecordList(TaviU64JsonReader& reader, std::vector<T>& out, Read read)
{
    TaviU64JsonArrayReader array = reader.readArray();
    const uint64_t count = array.count();
    for (uint64_t i = 0; i < count; ++i) {
        // The count is only a claim by the sender, so it is checked again before each element. If
        // the count says 1000 but the words hold three elements, the fourth pass throws, and an
        // initially empty `out` has grown to three entries, not 1000.
        if (!array.hasNext())
            TaviU64JsonReader::throwOutOfData();
        const size_t index = static_cast<size_t>(i);
        // An entry left from an earlier use is overwritten with a fresh T, so no old field can
        // survive where the new element omits a member.
        if (index < out.size())
            out[index] = T();
        else
            out.emplace_back();
        // The callback has to consume exactly one element from the shared reader, because the next
        // pass starts wherever it stops.
        read(reader, out[index]);
    }
    // By now `out` holds at least `count` entries, so this can only cut off old ones. With five
    // entries on entry and a count of 2, entries 0 and 1 are replaced and the last three dropped;
    // a count of 0 empties the vector.
    out.resize(static_cast<size_t>(count));
}

}  // namespace

// Puts the separator between neighbours only, never at the ends. Empty strings still take a place:
// "a", "", "b" joined with "," gives "a,,b". An empty list gives an empty string.
std::string joinStrings(std::vector<std::string> const& strings, std::string const& separator)
{
    std::string text;
    for (size_t i = 0; i < strings.size(); ++i) {
        if (i != 0)
            text += separator;
        text += strings[i];
    }
    return text;
}

// ---- readers ----

void TaviU64JsonReader::readEnumElement(TaviEnumElementInfo& out)
{
    TaviU64JsonObjectReader object = readObject();
    // The calls with a default need somewhere to report presence, but the answer is not used here:
    // a missing symbol or description reads the same as an empty one. Other readers below use
    // their local flag in the same way.
    bool present = false;
    object.readValue(kValue, out.value);
    object.readStringOrDefault(kSymbol, out.symbol, present, std::string());
    object.readStringOrDefault(kDescription, out.description, present, std::string());
}

// Replaces the contents of `out` with one entry per array element. The elements lie back to back,
// so the loop relies on each readEnumElement leaving the reader at the start of the next one.
void TaviU64JsonReader::readEnumElementArray(std::vector<TaviEnumElementInfo>& out)
{
    TaviU64JsonArrayReader array = readArray();
    out.resize(static_cast<size_t>(array.count()));
    for (auto& element : out)
        readEnumElement(element);
}

// Only the type is mandatory. A missing default value becomes a default-constructed TaviValue, and
// missing enums become an empty list.
void TaviU64JsonReader::readEventOptionInfo(TaviEventOptionInfo& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    object.readString(kType, out.type);
    object.readStringOrDefault(kDescription, out.description, present, std::string());
    object.readEnumElementArrayOrDefault(kEnums, out.enums, present, {});
    // Unlike its neighbours, this call is given no default value. A caller that needs a known
    // result for an absent member should pass in a fresh record, as nextEventOptionInfoMember
    // does.
    object.tryReadBool(kOptional, out.optional);
    object.readValueOrDefault(kDefval, out.defval, present, TaviValue());
}

void TaviU64JsonReader::readEventFieldInfo(TaviEventFieldInfo& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    object.readString(kName, out.name);
    object.readString(kType, out.type);
    out.size = object.readU64(kSize);
    object.readStringOrDefault(kDescription, out.description, present, std::string());
    object.readEnumElementArrayOrDefault(kEnums, out.enums, present, {});
}

// Name, fields and evSrcId are mandatory; the rest falls back to empty text, false or an empty
// option map. The fields are a JSON array and keep their order, while the options are an object
// keyed by option name.
void TaviU64JsonReader::readEventSourceInfo(TaviEventSourceInfo& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    object.readString(kName, out.name);
    object.readEventFieldInfoArray(kFields, out.fields);
    out.evSrcId = object.readU64(kEvSrcId);
    object.readStringOrDefault(kDescription, out.description, present, std::string());
    object.readStringOrDefault(kFormat, out.format, present, std::string());
    object.readBoolOrDefault(kCounter, out.counter, present, false);
    object.readBoolOrDefault(kHasSideEffects, out.hasSideEffects, present, false);
    object.readEventOptionInfoMapOrDefault(kOptions, out.options, present, {});
}

// Every member is optional, so an empty object is a valid result. The three numbers then become
// all ones, which keeps a reported 0 distinct from nothing reported; writePingResult omits the
// same value.
void TaviU64JsonReader::readPingResult(TaviPingResult& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    object.readValueOrDefault(kPayload, out.payload, present, TaviValue());
    object.readU64OrDefault(kSeqNr, out.seqNr, present, kAllOnes);
    object.readU64OrDefault(kRecursive, out.recursive, present, kAllOnes);
    object.readU64OrDefault(kNumCallsOk, out.numCallsOk, present, kAllOnes);
    object.readU64ArrayOrDefault(kErrors, out.errors, present, {});
}

// Rebuilds the map from an object whose member names are not known in advance, so it walks the
// members in stored order instead of looking up keys. Old entries are cleared first, and an empty
// object leaves the map empty.
void TaviU64JsonReader::readEventOptionInfoMap(TaviEventOptionInfoMap& out)
{
    TaviU64JsonObjectReader object = readObject();
    out.clear();
    std::string name;
    TaviEventOptionInfo info;
    // Moving out of `info` is fine although the variable is reused, because
    // nextEventOptionInfoMember assigns a fresh record before each read. If a name occurs twice,
    // the later member replaces the earlier one.
    while (object.nextEventOptionInfoMember(name, info))
        out[name] = std::move(info);
}

void TaviU64JsonReader::readResourceGroupInfoList(std::vector<TaviResourceGroupInfo>& out)
{
    TaviU64JsonArrayReader array = readArray();
    out.resize(static_cast<size_t>(array.count()));
    for (auto& group : out) {
        // Each group gets its own object reader, opened on the shared reader at the current
        // element and gone before the next pass.
        TaviU64JsonObjectReader object = readObject();
        bool present = false;
        object.readString(kName, group.name);
        object.readString(kCname, group.cname);
        object.readStringOrDefault(kDescription, group.description, present, std::string());
        object.readU64Array(kResourceList, group.resourceList);
    }
}

void TaviU64JsonReader::readInstanceInfo(TaviInstanceInfo& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    out.instId = object.readU64(kInstId);
    object.readString(kInstName, out.instName);
    object.readValueMapOrDefault(kProperties, out.properties, present, TaviValueMap());
}

// Goes through readRecordList, so entries already in `out` are reset or dropped rather than merged
// with the new ones.
void TaviU64JsonReader::readInstanceInfoList(std::vector<TaviInstanceInfo>& out)
{
    readRecordList(*this, out, [](TaviU64JsonReader& r, TaviInstanceInfo& info) { r.readInstanceInfo(info); });
}

// All five members are mandatory. The pointer arrives as a plain 64-bit number and is not cast
// here; an address has meaning only within one process, and the pid travels beside it.
void TaviU64JsonReader::readCppInterfacePointer(TaviCppInterfacePointer& out)
{
    TaviU64JsonObjectReader object = readObject();
    out.pointer = object.readU64(kPointer);
    object.readString(kTypeIdName, out.typeIdName);
    out.typeIdHashCode = object.readU64(kTypeIdHashCode);
    out.sizeOf = object.readU64(kSizeof);
    out.pid = object.readU64(kPid);
}

// Name, cname and bitWidth must be present; the other members have defaults. Absent ids become all
// ones, so a resource with id 0 remains distinct from one without an id.
void TaviU64JsonReader::readResourceInfo(TaviResourceInfo& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    object.readU64OrDefault(kRscId, out.rscId, present, kAllOnes);
    object.readString(kName, out.name);
    object.readString(kCname, out.cname);
    object.readStringOrDefault(kDescription, out.description, present, std::string());
    object.readStringOrDefault(kFormat, out.format, present, std::string());
    out.bitWidth = object.readU64(kBitWidth);
    object.readStringOrDefault(kType, out.type, present, std::string());
    object.readEnumElementArrayOrDefault(kEnums, out.enums, present, {});
    object.readStringOrDefault(kRwMode, out.rwMode, present, std::string());
    object.readU64OrDefault(kSubRscId, out.subRscId, present, kAllOnes);
    object.readValueMapOrDefault(kTags, out.tags, present, TaviValueMap());
    object.readU64OrDefault(kParentRscId, out.parentRscId, present, kAllOnes);
    // Here the presence flag is kept: isParameter and isRegister say whether the nested object was
    // in the message, whatever it contains. An empty parameterInfo object therefore still marks
    // the resource as a parameter, and an absent one resets the nested record to its defaults.
    object.readParameterInfoOrDefault(kParameterInfo, out.parameterInfo, out.isParameter, TaviParameterInfo());
    object.readRegisterInfoOrDefault(kRegisterInfo, out.registerInfo, out.isRegister, TaviRegisterInfo());
}

void TaviU64JsonReader::readResourceInfoList(std::vector<TaviResourceInfo>& out)
{
    readRecordList(*this, out, [](TaviU64JsonReader& r, TaviResourceInfo& info) { r.readResourceInfo(info); });
}

void TaviU64JsonReader::readParameterInfo(TaviParameterInfo& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    object.readU64ArrayOrDefault(kDefaultData, out.defaultData, present, {});
    object.readStringOrDefault(kDefaultString, out.defaultString, present, std::string());
    object.readU64ArrayOrDefault(kMin, out.min, present, {});
    object.readU64ArrayOrDefault(kMax, out.max, present, {});
    object.readBoolOrDefault(kInitOnly, out.initOnly, present, false);
    object.readBoolOrDefault(kTopology, out.topology, present, false);
}

// Treats absence in two ways. canonicalRn and addressOffset have their own flags because 0 is a
// usable value, so a stored 0 gives 0 with the flag true and a missing member gives 0 with the
// flag false. lsbOffset has no flag and uses all ones instead.
void TaviU64JsonReader::readRegisterInfo(TaviRegisterInfo& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    object.readU64OrDefault(kCanonicalRn, out.canonicalRn, out.hasCanonicalRn, 0);
    object.readU64OrDefault(kLsbOffset, out.lsbOffset, present, kAllOnes);
    object.readU64ArrayOrDefault(kWriteMask, out.writeMask, present, {});
    object.readU64ArrayOrDefault(kResetData, out.resetData, present, {});
    object.readStringOrDefault(kResetString, out.resetString, present, std::string());
    object.readU64OrDefault(kAddressOffset, out.addressOffset, out.hasAddressOffset, 0);
    // An absent member becomes "?", not an empty string, so the two cases stay distinct after
    // reading.
    object.readStringOrDefault(kBreakpointSupport, out.breakpointSupport, present, "?");
}

// Both members are mandatory, so even a successful result must carry an error list, possibly an
// empty one. writeInstantiationResult writes it in every case.
void TaviU64JsonReader::readInstantiationResult(TaviInstantiationResult& out)
{
    TaviU64JsonObjectReader object = readObject();
    out.success = object.readBool(kSuccess);
    object.readInstantiationErrorList(kErrors, out.errors);
}

// Asks for severity first although writeInstantiationError writes it last: members are found by
// key, not by position.
void TaviU64JsonReader::readInstantiationError(TaviInstantiationError& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    object.readString(kSeverity, out.severity);
    object.readString(kCode, out.code);
    object.readString(kMessage, out.message);
    object.readStringOrDefault(kParameterName, out.parameterName, present, std::string());
}

// Only the data words are mandatory. Missing strings, undefinedBits and error all become empty
// vectors, so an absent error member and an empty one look alike to the caller.
void TaviU64JsonReader::readResourceReadResult(TaviResourceReadResult& out)
{
    TaviU64JsonObjectReader object = readObject();
    bool present = false;
    object.readU64Array(kData, out.data);
    object.readStringArrayOrDefault(kStrings, out.strings, present, {});
    object.readU64ArrayOrDefault(kUndefinedBits, out.undefinedBits, present, {});
    object.readU64ArrayOrDefault(kError, out.error, present, {});
}

// Joins the generic optional-member lookup to the record reader. The lambda reads into the same
// `out` that takes `def` when the key is missing, so the caller gets a complete record either way.
void TaviU64JsonObjectReader::readParameterInfoOrDefault(TaviU64JsonKey const& key, TaviParameterInfo& out,
                                                         bool& present, TaviParameterInfo const& def)
{
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) { r.readParameterInfo(out); });
}

void TaviU64JsonObjectReader::readRegisterInfoOrDefault(TaviU64JsonKey const& key, TaviRegisterInfo& out, bool& present,
                                                        TaviRegisterInfo const& def)
{
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) { r.readRegisterInfo(out); });
}

// The key itself must exist, but its array may be empty. Elements go through readRecordList, which
// gives the list the per-element data check and the reset of old entries.
void TaviU64JsonObjectReader::readInstantiationErrorList(TaviU64JsonKey const& key,
                                                         std::vector<TaviInstantiationError>& out)
{
    readMandatoryWith(key, [&](TaviU64JsonReader& r) {
        readRecordList(r, out, [](TaviU64JsonReader& reader, TaviInstantiationError& error) {
            reader.readInstantiationError(error);
        });
    });
}

void TaviU64JsonObjectReader::readEventFieldInfoArray(TaviU64JsonKey const& key, std::vector<TaviEventFieldInfo>& out)
{
    readMandatoryWith(key, [&](TaviU64JsonReader& r) {
        TaviU64JsonArrayReader array = r.readArray();
        out.resize(static_cast<size_t>(array.count()));
        for (auto& field : out)
            r.readEventFieldInfo(field);
    });
}

void TaviU64JsonObjectReader::readEnumElementArrayOrDefault(TaviU64JsonKey const& key,
                                                            std::vector<TaviEnumElementInfo>& out, bool& present,
                                                            std::vector<TaviEnumElementInfo> const& def)
{
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) { r.readEnumElementArray(out); });
}

void TaviU64JsonObjectReader::readEventOptionInfoMapOrDefault(TaviU64JsonKey const& key, TaviEventOptionInfoMap& out,
                                                              bool& present, TaviEventOptionInfoMap const& def)
{
    readOptionalWith(key, out, present, def, [&](TaviU64JsonReader& r) { r.readEventOptionInfoMap(out); });
}

// Steps through an object one member at a time from the reader's current position. At the end of
// the object it returns false and leaves `name` and `info` untouched, so their contents count only
// after a true result.
bool TaviU64JsonObjectReader::nextEventOptionInfoMember(std::string& name, TaviEventOptionInfo& info)
{
    if (reader_->cur() >= end_)
        return false;
    reader_->readString(name, true);
    // The caller passes the same record each time, possibly just moved from, so it is reset to
    // keep one option's data out of the next.
    info = TaviEventOptionInfo();
    // Only the value is read inside the try block, since the handler needs the member name to say
    // which option failed. An error while reading the name itself passes through unchanged.
    try {
        reader_->readEventOptionInfo(info);
    } catch (...) {
        rethrowNamingMember(name);
    }
    return true;
}

// ---- writers ----

void TaviU64JsonWriter::writeCppInterfacePointer(TaviCppInterfacePointer const& p)
{
    TaviU64JsonScope object = beginObject();
    object.member(kPointer).writeU64(p.pointer);
    object.member(kTypeIdName).writeString(p.typeIdName);
    object.member(kTypeIdHashCode).writeU64(p.typeIdHashCode);
    object.member(kSizeof).writeU64(p.sizeOf);
    object.member(kPid).writeU64(p.pid);
    object.endObject();
}

// Writes only the flags that are set, so a missing member means false. A mode with every flag off
// becomes an object without members.
void TaviU64JsonWriter::writeEventCounterMode(TaviEventCounterMode const& mode)
{
    TaviU64JsonScope object = beginObject();
    if (mode.overflowReload)
        object.member(kOverflowReload).writeBool(true);
    if (mode.overflowDisableTrace)
        object.member(kOverflowDisableTrace).writeBool(true);
    if (mode.overflowStopSim)
        object.member(kOverflowStopSim).writeBool(true);
    if (mode.overflowTrace)
        object.member(kOverflowTrace).writeBool(true);
    if (mode.nonOverflowTrace)
        object.member(kNonOverflowTrace).writeBool(true);
    object.endObject();
}

// Mirrors the defaults of readPingResult: whatever is left out here is restored there. A null
// payload is omitted too, so it cannot be told from no payload after reading.
void TaviU64JsonWriter::writePingResult(TaviPingResult const& result)
{
    TaviU64JsonScope object = beginObject();
    if (result.payload.getType() != TaviValue::Null)
        object.member(kPayload).writeValue(result.payload);
    if (result.seqNr != kAllOnes)
        object.member(kSeqNr).writeU64(result.seqNr);
    if (result.recursive != kAllOnes)
        object.member(kRecursive).writeU64(result.recursive);
    if (result.numCallsOk != kAllOnes)
        object.member(kNumCallsOk).writeU64(result.numCallsOk);
    if (!result.errors.empty())
        object.member(kErrors).writeU64Array(result.errors);
    object.endObject();
}

void TaviU64JsonWriter::writeValueMap(TaviValueMap const& map)
{
    TaviU64JsonScope object = beginObject();
    for (auto const& entry : map) {
        // Names come from the map at run time, so the pair is written directly instead of through
        // member() with a constant key. The count must then be raised by hand, once per name and
        // value pair: two entries raise it twice.
        writeString(entry.first);
        writeValue(entry.second);
        object.incrementCount();
    }
    object.endObject();
}

void TaviU64JsonWriter::writeResourceInfo(TaviResourceInfo const& info)
{
    TaviU64JsonScope object = beginObject();
    // The id is left out only for a parameter that has none. A parameter with id 5 writes it, and
    // a resource that is not a parameter writes its id even when it is all ones. Omitted or
    // written, all ones reads back as all ones.
    if (!(info.isParameter && info.rscId == kAllOnes))
        object.member(kRscId).writeU64(info.rscId);
    object.member(kName).writeString(info.name);
    object.member(kCname).writeString(info.cname);
    if (!info.description.empty())
        object.member(kDescription).writeString(info.description);
    if (!info.format.empty())
        object.member(kFormat).writeString(info.format);
    // Written even when zero, because readResourceInfo reads this member without a default.
    object.member(kBitWidth).writeU64(info.bitWidth);
    if (!info.type.empty())
        object.member(kType).writeString(info.type);
    object.addEnumElementArrayMember(kEnums, info.enums, !info.enums.empty());
    if (!info.rwMode.empty())
        object.member(kRwMode).writeString(info.rwMode);
    if (info.subRscId != kAllOnes)
        object.member(kSubRscId).writeU64(info.subRscId);
    if (!info.tags.empty())
        object.addValueMapMember(kTags, info.tags);
    if (info.parentRscId != kAllOnes)
        object.member(kParentRscId).writeU64(info.parentRscId);
    // Decided by the flags, not by the contents. A parameter whose details are all defaults still
    // writes an empty object, and the presence of that object is what makes isParameter true again
    // on reading.
    if (info.isParameter)
        object.member(kParameterInfo).writeParameterInfo(info.parameterInfo);
    if (info.isRegister)
        object.member(kRegisterInfo).writeRegisterInfo(info.registerInfo);
    object.endObject();
}

// Omits everything that equals the defaults in readParameterInfo, so false flags, empty strings
// and empty arrays cost no words and come back the same.
void TaviU64JsonWriter::writeParameterInfo(TaviParameterInfo const& info)
{
    TaviU64JsonScope object = beginObject();
    if (!info.defaultData.empty())
        object.member(kDefaultData).writeU64Array(info.defaultData);
    if (!info.defaultString.empty())
        object.member(kDefaultString).writeString(info.defaultString);
    if (!info.min.empty())
        object.member(kMin).writeU64Array(info.min);
    if (!info.max.empty())
        object.member(kMax).writeU64Array(info.max);
    if (info.initOnly)
        object.member(kInitOnly).writeBool(true);
    if (info.topology)
        object.member(kTopology).writeBool(true);
    object.endObject();
}

void TaviU64JsonWriter::writeRegisterInfo(TaviRegisterInfo const& info)
{
    TaviU64JsonScope object = beginObject();
    // Tests the flag and not the number, so a canonicalRn of 0 is still sent when it is set.
    // addressOffset below works the same way.
    if (info.hasCanonicalRn)
        object.member(kCanonicalRn).writeU64(info.canonicalRn);
    if (info.lsbOffset != kAllOnes)
        object.member(kLsbOffset).writeU64(info.lsbOffset);
    if (!info.writeMask.empty())
        object.member(kWriteMask).writeU64Array(info.writeMask);
    if (!info.resetData.empty())
        object.member(kResetData).writeU64Array(info.resetData);
    if (!info.resetString.empty())
        object.member(kResetString).writeString(info.resetString);
    if (info.hasAddressOffset)
        object.member(kAddressOffset).writeU64(info.addressOffset);
    // Written even when empty. If it were skipped, readRegisterInfo would turn the empty string
    // into "?".
    object.member(kBreakpointSupport).writeString(info.breakpointSupport);
    object.endObject();
}

void TaviU64JsonWriter::writeEnumElementInfo(TaviEnumElementInfo const& element)
{
    TaviU64JsonScope object = beginObject();
    // The value is written even when null, since readEnumElement expects the member to be there;
    // the two texts may be left out.
    object.member(kValue).writeValue(element.value);
    if (!element.symbol.empty())
        object.member(kSymbol).writeString(element.symbol);
    if (!element.description.empty())
        object.member(kDescription).writeString(element.description);
    object.endObject();
}

void TaviU64JsonWriter::writeInstantiationResult(TaviInstantiationResult const& result)
{
    TaviU64JsonScope object = beginObject();
    object.member(kSuccess).writeBool(result.success);
    // member() writes the key and returns the writer on which the array is opened. The elements
    // below are written through this object, so the code relies on both being the same writer.
    TaviU64JsonWriter& w = object.member(kErrors);
    TaviU64JsonScope array = w.beginArray();
    for (TaviInstantiationError const& error : result.errors) {
        writeInstantiationError(error);
        // Array elements have no key and do not pass through member(), so each must be counted
        // here. The array is closed before the object that contains it.
        array.incrementCount();
    }
    array.endArray();
    object.endObject();
}

void TaviU64JsonWriter::writeInstantiationError(TaviInstantiationError const& error)
{
    TaviU64JsonScope object = beginObject();
    object.member(kCode).writeString(error.code);
    object.member(kMessage).writeString(error.message);
    if (!error.parameterName.empty())
        object.member(kParameterName).writeString(error.parameterName);
    object.member(kSeverity).writeString(error.severity);
    object.endObject();
}

// Adds an array member to the object this scope stands for. With `present` false neither key nor
// count changes, so the caller decides whether an empty list is omitted or written as an empty
// array.
void TaviU64JsonScope::addEnumElementArrayMember(TaviU64JsonKey const& key,
                                                 std::vector<TaviEnumElementInfo> const& elements, bool present)
{
    if (!present)
        return;
    writer_->writeKey(key);
    TaviU64JsonScope array = writer_->beginArray();
    for (TaviEnumElementInfo const& element : elements) {
        writer_->writeEnumElementInfo(element);
        array.incrementCount();
    }
    array.endArray();
    // Counts the whole array as one member of the enclosing object, separately from the array's
    // own count. Three elements raise the array's count three times and this one once. It is
    // needed because writeKey is called directly here instead of member().
    incrementCount();
}

}  // namespace q0lyn
}  // namespace tavi
