#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCECOREKEYS_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCECOREKEYS_H

// Member names of the requests and records that the instance core reads and
// writes, packed once. Internal to the library's core sources.

#include "Framework/tavi/TaviU64JsonKey.h"

#include <cstdint>

namespace tavi {
namespace q0lyn {
namespace corekey {

constexpr TaviU64JsonKey kAInstId("aInstId");
constexpr TaviU64JsonKey kAction("action");
constexpr TaviU64JsonKey kArgs("args");
constexpr TaviU64JsonKey kChannelId("channelId");
constexpr TaviU64JsonKey kConnectionSpec("connectionSpec");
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
constexpr TaviU64JsonKey kFields("fields");
constexpr TaviU64JsonKey kFunctions("functions");
constexpr TaviU64JsonKey kInstId("instId");
constexpr TaviU64JsonKey kInstName("instName");
constexpr TaviU64JsonKey kIsProxy("isProxy");
constexpr TaviU64JsonKey kMaxPort("maxPort");
constexpr TaviU64JsonKey kMinEsId("minEsId");
constexpr TaviU64JsonKey kMinPort("minPort");
constexpr TaviU64JsonKey kNCalls("nCalls");
constexpr TaviU64JsonKey kName("name");
constexpr TaviU64JsonKey kOptional("optional");
constexpr TaviU64JsonKey kOptions("options");
constexpr TaviU64JsonKey kPayload("payload");
constexpr TaviU64JsonKey kPort("port");
constexpr TaviU64JsonKey kPrefix("prefix");
constexpr TaviU64JsonKey kProperties("properties");
constexpr TaviU64JsonKey kRecursive("recursive");
constexpr TaviU64JsonKey kRetval("retval");
constexpr TaviU64JsonKey kRunning("running");
constexpr TaviU64JsonKey kSInstId("sInstId");
constexpr TaviU64JsonKey kSeqNr("seqNr");
constexpr TaviU64JsonKey kStartVal("startVal");
constexpr TaviU64JsonKey kSyncEc("syncEc");
constexpr TaviU64JsonKey kTargetInstId("targetInstId");
constexpr TaviU64JsonKey kTickHz("tickHz");
constexpr TaviU64JsonKey kTicks("ticks");
constexpr TaviU64JsonKey kTime("time");
constexpr TaviU64JsonKey kType("type");
constexpr TaviU64JsonKey kUniquify("uniquify");

/// A number that is absent.
constexpr uint64_t kAllOnes = ~0ull;

}  // namespace corekey
}  // namespace q0lyn
}  // namespace tavi

#endif
