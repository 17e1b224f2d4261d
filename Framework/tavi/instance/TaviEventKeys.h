#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIEVENTKEYS_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIEVENTKEYS_H

// Member names and fixed names of the event add-on's requests, callbacks
// and records, packed once. Internal to the event add-on's sources.

#include "Framework/tavi/TaviU64JsonKey.h"

#include <cstdint>

namespace tavi {
namespace q0lyn {
namespace eventkey {

constexpr TaviU64JsonKey kAction("action");
constexpr TaviU64JsonKey kAspect("aspect");
constexpr TaviU64JsonKey kBufferSize("bufferSize");
constexpr TaviU64JsonKey kCounter("counter");
constexpr TaviU64JsonKey kCounterMode("counterMode");
constexpr TaviU64JsonKey kDisable("disable");
constexpr TaviU64JsonKey kEbcFunc("ebcFunc");
constexpr TaviU64JsonKey kEbcInstId("ebcInstId");
constexpr TaviU64JsonKey kEcFunc("ecFunc");
constexpr TaviU64JsonKey kEcInstId("ecInstId");
constexpr TaviU64JsonKey kEsId("esId");
constexpr TaviU64JsonKey kEsInfoId("esInfoId");
constexpr TaviU64JsonKey kEvBufId("evBufId");
constexpr TaviU64JsonKey kEvSrcId("evSrcId");
constexpr TaviU64JsonKey kEventStreamInfos("eventStreamInfos");
constexpr TaviU64JsonKey kEvents("events");
constexpr TaviU64JsonKey kFields("fields");
constexpr TaviU64JsonKey kIsProxy("isProxy");
constexpr TaviU64JsonKey kMinEsId("minEsId");
constexpr TaviU64JsonKey kMode("mode");
constexpr TaviU64JsonKey kName("name");
constexpr TaviU64JsonKey kOptions("options");
constexpr TaviU64JsonKey kRanges("ranges");
constexpr TaviU64JsonKey kReason("reason");
constexpr TaviU64JsonKey kSInstId("sInstId");
constexpr TaviU64JsonKey kStartVal("startVal");
constexpr TaviU64JsonKey kSyncEbc("syncEbc");
constexpr TaviU64JsonKey kSyncEc("syncEc");
constexpr TaviU64JsonKey kTargetInstId("targetInstId");
constexpr TaviU64JsonKey kTime("time");

/// The event callback through which an event buffer's streams fill it.
constexpr char const kEventBufferCallback[] = "ec_eventBuffer";
constexpr char const kEventBufferCallbackDescription[] = "Event buffer ingress port.";
/// The owner class name under which the add-on registers its functions.
constexpr char const kClassName[] = "TaviInstanceEvent";
/// Every event callback function's name starts with it.
constexpr char const kEcPrefix[] = "ec_";
/// The trace-range aspect of the program counter.
constexpr char const kPcAspect[] = ":pc";
/// The instance of the simulation engine, which stops the simulation.
constexpr uint64_t kSimulationEngineInstId = 1;
/// eventBuffer_create's defaults: 1 MiB and the client's default callback.
constexpr uint64_t kDefaultBufferSize = 0x100000;
constexpr char const kDefaultEbcFunc[] = "ebc_default";

}  // namespace eventkey
}  // namespace q0lyn
}  // namespace tavi

#endif
