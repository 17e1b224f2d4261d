#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIADDONARGUMENTS_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIADDONARGUMENTS_H

#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

/// Words of a NumberU64[] argument, valid while the request's message and
/// the scratch vector passed to the reader live.
struct TaviWordSpan
{
    uint64_t const* words = nullptr;
    size_t count = 0;
};

/// Argument readers of the memory and resource add-ons that the request
/// record does not offer. Type errors are raised as the request's own getters
/// raise them (E_argument_type_mismatch with {name:"<argument>"} as data).

/// A mandatory NumberU64[] argument. Sent as a U64Array, the span points into
/// the message and nothing is copied; any other accepted form is copied into
/// `scratch`. Absent: TaviErrorUnknownMember (E_unknown_member).
TaviWordSpan getArgU64ArrayView(TaviIncomingRequest& request, TaviU64JsonKey const& key,
                                std::vector<uint64_t>& scratch);
/// An optional Map[String]Value argument; false, with `out` emptied, when absent.
bool tryGetArgValueMap(TaviIncomingRequest& request, TaviU64JsonKey const& key, TaviValueMap& out);
/// An optional String[] argument; false, with `out` emptied, when absent.
bool tryGetArgStringArray(TaviIncomingRequest& request, TaviU64JsonKey const& key, std::vector<std::string>& out);

}  // namespace q0lyn
}  // namespace tavi

#endif
