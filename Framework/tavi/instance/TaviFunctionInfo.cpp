/*
 * Converts function descriptions and breakpoint actions between their structs and the JSON written
 * and read in 64-bit words. The writers build nested objects through scopes and leave out optional
 * members that hold their defaults. The readers reverse this for function descriptions:
 * readFunctionInfoMap walks the functions of a map and leaves each one to readFunctionInfo, which
 * in turn walks the arguments. Both reset what they fill, so an omitted member reads as its
 * default, not as a leftover.
 */
#include "Framework/tavi/instance/TaviFunctionInfo.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviInstanceCoreKeys.h"

namespace tavi {
namespace q0lyn {

void writeArgumentInfo(TaviU64JsonWriter& writer, TaviArgumentInfo const& info)
{
    TaviU64JsonScope object = writer.beginObject();
    object.member(corekey::kType).writeString(info.type);
    if (!info.description.empty())
        object.member(corekey::kDescription).writeString(info.description);
    object.addEnumElementArrayMember(corekey::kEnums, info.enums, !info.enums.empty());
    if (info.optional)
        object.member(corekey::kOptional).writeBool(true);
    if (info.defval.getType() != TaviValue::Null)
        object.member(corekey::kDefval).writeValue(info.defval);
    object.endObject();
}

void writeFunctionInfo(TaviU64JsonWriter& writer, TaviFunctionInfo const& info)
{
    TaviU64JsonScope object = writer.beginObject();
    object.member(corekey::kDescription).writeString(info.description);
    {
        TaviU64JsonScope args = object.member(corekey::kArgs).beginObject();
        for (auto const& arg : info.args) {
            // Argument names may be longer than a key holds.
            writer.writeString(arg.first);
            // The name went out through the writer and not through member(), so the scope has not
            // counted it: two arguments need two increments here for the object's member count to
            // be right.
            args.incrementCount();
            writeArgumentInfo(writer, arg.second);
        }
        args.endObject();
    }
    object.member(corekey::kRetval);
    writeArgumentInfo(writer, info.retval);
    object.endObject();
}

void writeBreakpointAction(TaviU64JsonWriter& writer, TaviBreakpointAction const& action)
{
    TaviU64JsonScope object = writer.beginObject();
    object.member(corekey::kAction).writeString(action.action);
    if (action.esId != ~0ull)
        object.member(corekey::kEsId).writeU64(action.esId);
    object.endObject();
}

void readFunctionInfo(TaviU64JsonReader& reader, TaviFunctionInfo& out)
{
    TaviU64JsonObjectReader object = reader.readObject();
    object.readString(corekey::kDescription, out.description);
    if (!object.findMember(corekey::kArgs))
        throw TaviErrorUnknownMember(corekey::kArgs);
    out.args.clear();
    {
        TaviU64JsonObjectReader args = object.reader().readObject();
        std::string name;
        // Walks by position up to the object's end, because the names are not known beforehand; an
        // empty object leaves the map empty.
        while (args.reader().cur() < args.objectEnd()) {
            args.reader().readString(name, true);
            TaviArgumentInfo info;
            args.reader().readEventOptionInfo(info);
            out.args[name] = std::move(info);
        }
    }
    if (!object.findMember(corekey::kRetval))
        throw TaviErrorUnknownMember(corekey::kRetval);
    // Starts from the defaults: members that writeArgumentInfo leaves out would otherwise keep the
    // values of an earlier read.
    out.retval = TaviArgumentInfo();
    object.reader().readEventOptionInfo(out.retval);
}

void readFunctionInfoMap(TaviU64JsonReader& reader, TaviFunctionInfoMap& out)
{
    out.clear();
    TaviU64JsonObjectReader object = reader.readObject();
    std::string name;
    while (object.reader().cur() < object.objectEnd()) {
        object.reader().readString(name, true);
        TaviFunctionInfo info;
        try {
            readFunctionInfo(object.reader(), info);
        } catch (TaviErrorTypeMismatch const& e) {
            // The caught error is const, so a copy takes the function's name and is thrown in its
            // place.
            TaviErrorTypeMismatch named(e);
            named.setMemberNameDataFromString(name);
            throw named;
        }
        out[name] = std::move(info);
    }
}

}  // namespace q0lyn
}  // namespace tavi
