/*
 * Reads typed arguments out of an incoming request's parameters and gives type mismatches the
 * argument error code on the way. The two optional readers report an absent argument as false,
 * while the word array reader throws for it. That reader first tries to point into the message and
 * falls back to copying.
 */
#include "Framework/tavi/instance/TaviAddOnArguments.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonReader.h"

namespace tavi {
namespace q0lyn {

namespace {
namespace addon_arguments {

/// Runs read(); a type mismatch leaves as E_argument_type_mismatch, the code
/// every argument getter of an incoming request uses.
template <typename Read>
void readAsArgument(Read read)
{
    try {
        read();
    } catch (TaviErrorTypeMismatch const& e) {
        // The caught exception is const, so the code is changed on a copy, which carries the rest
        // of the original along.
        TaviErrorTypeMismatch changed(e);
        changed.setErrorCode(E_argument_type_mismatch);
        throw changed;
    }
}

}  // namespace addon_arguments
}  // namespace

TaviWordSpan getArgU64ArrayView(TaviIncomingRequest& request, TaviU64JsonKey const& key, std::vector<uint64_t>& scratch)
{
    TaviU64JsonObjectReader& params = request.getParams();
    if (!params.findMember(key))
        throw TaviErrorUnknownMember(key);
    uint64_t const* value = params.reader().cur();
    const size_t available = static_cast<size_t>(params.objectEnd() - value);
    if (available != 0 && u64json::topByte(*value) == u64json::topByte(u64json::kU64Array)) {
        // The header word itself takes one of the available words: with 4 available, a count of 3
        // fits and a count of 4 throws.
        const uint64_t count = *value & u64json::kLow56;
        // The count is only a claim: the words must lie inside the params.
        if (count >= available)
            TaviU64JsonReader::throwOutOfData();
        return TaviWordSpan{value + 1, static_cast<size_t>(count)};
    }
    addon_arguments::readAsArgument([&] { params.readU64Array(key, scratch); });
    return TaviWordSpan{scratch.data(), scratch.size()};
}

bool tryGetArgValueMap(TaviIncomingRequest& request, TaviU64JsonKey const& key, TaviValueMap& out)
{
    // Handed over as the default for an absent member; built once, on the first call, and shared
    // by later ones.
    static TaviValueMap const none;
    bool present = false;
    addon_arguments::readAsArgument([&] { request.getParams().readValueMapOrDefault(key, out, present, none); });
    return present;
}

bool tryGetArgStringArray(TaviIncomingRequest& request, TaviU64JsonKey const& key, std::vector<std::string>& out)
{
    static std::vector<std::string> const none;
    bool present = false;
    addon_arguments::readAsArgument([&] { request.getParams().readStringArrayOrDefault(key, out, present, none); });
    return present;
}

}  // namespace q0lyn
}  // namespace tavi
