/*
 * Converts function, argument and breakpoint action descriptions to U64 JSON and reads function
 * descriptions back. Arguments and return values share one layout, so writeFunctionInfo uses
 * writeArgumentInfo for both, and readFunctionInfoMap hands each named entry to readFunctionInfo.
 */
#include "debug/tavi/instance/TaviFunctionInfo.h"

#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/TaviU64JsonReader.h"
#include "debug/tavi/TaviU64JsonWriter.h"

namespace tavi {
namespace q0lyn {

namespace {

constexpr TaviU64JsonKey kAction("action");
constexpr TaviU64JsonKey kArgs("args");
constexpr TaviU64JsonKey kDefval("defval");
constexpr TaviU64JsonKey kDescription("description");
constexpr TaviU64JsonKey kEnums("enums");
constexpr TaviU64JsonKey kEsId("esId");
constexpr TaviU64JsonKey kOptional("optional");
constexpr TaviU64JsonKey kRetval("retval");
constexpr TaviU64JsonKey kType("type");

}  // namespace

// Only the type is written in every case; the other members appear when they differ from empty,
// false or Null.
void writeArgumentInfo(TaviU64JsonWriter& writer, TaviArgumentInfo const& info)
{
    TaviU64JsonScope object = writer.beginObject();
    object.member(kType).writeString(info.type);
    if (!info.description.empty())
        object.member(kDescription).writeString(info.description);
    object.addEnumElementArrayMember(kEnums, info.enums, !info.enums.empty());
    if (info.optional)
        object.member(kOptional).writeBool(true);
    if (info.defval.getType() != TaviValue::Null)
        object.member(kDefval).writeValue(info.defval);
    object.endObject();
}

void writeFunctionInfo(TaviU64JsonWriter& writer, TaviFunctionInfo const& info)
{
    TaviU64JsonScope object = writer.beginObject();
    object.member(kDescription).writeString(info.description);
    {
        TaviU64JsonScope args = object.member(kArgs).beginObject();
        for (auto const& arg : info.args) {
            // Argument names may be longer than a key holds.
            writer.writeString(arg.first);
            // The name went straight to the writer instead of through member(), so the scope has
            // to be told about it or its member count would be too low.
            args.incrementCount();
            writeArgumentInfo(writer, arg.second);
        }
        // Closed before retval is started, so that retval becomes a member of the outer object.
        args.endObject();
    }
    object.member(kRetval);
    writeArgumentInfo(writer, info.retval);
    object.endObject();
}

void writeBreakpointAction(TaviU64JsonWriter& writer, TaviBreakpointAction const& action)
{
    TaviU64JsonScope object = writer.beginObject();
    object.member(kAction).writeString(action.action);
    // All ones means no esId; 0 is an ordinary value and is written.
    if (action.esId != ~0ull)
        object.member(kEsId).writeU64(action.esId);
    object.endObject();
}

void readFunctionInfo(TaviU64JsonReader& reader, TaviFunctionInfo& out)
{
    TaviU64JsonObjectReader object = reader.readObject();
    object.readString(kDescription, out.description);
    if (!object.findMember(kArgs))
        throw TaviErrorUnknownMember(kArgs);
    out.args.clear();
    {
        TaviU64JsonObjectReader args = object.reader().readObject();
        std::string name;
        // Names and values alternate up to the object's end; an empty object skips the loop.
        while (args.reader().cur() < args.objectEnd()) {
            args.reader().readString(name, true);
            TaviArgumentInfo info;
            args.reader().readEventOptionInfo(info);
            // A repeated name overwrites the earlier argument.
            out.args[name] = std::move(info);
        }
    }
    if (!object.findMember(kRetval))
        throw TaviErrorUnknownMember(kRetval);
    // Reset first, so that nothing from an earlier use of the output remains.
    out.retval = TaviArgumentInfo();
    object.reader().readEventOptionInfo(out.retval);
}

void readFunctionInfoMap(TaviU64JsonReader& reader, TaviFunctionInfoMap& out)
{
    // Cleared before reading: after an exception the map holds just the entries completed so far.
    out.clear();
    TaviU64JsonObjectReader object = reader.readObject();
    std::string name;
    while (object.reader().cur() < object.objectEnd()) {
        object.reader().readString(name, true);
        TaviFunctionInfo info;
        try {
            readFunctionInfo(object.reader(), info);
        } catch (TaviErrorTypeMismatch const& e) {
            // The caught exception is const, so a copy receives the function's name and is thrown
            // in its place; other exception types pass through unchanged.
            TaviErrorTypeMismatch named(e);
            named.setMemberNameDataFromString(name);
            throw named;
        }
        out[name] = std::move(info);
    }
}

}  // namespace q0lyn
}  // namespace tavi
