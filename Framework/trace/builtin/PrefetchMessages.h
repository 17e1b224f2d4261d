#ifndef FRAMEWORK_TRACE_BUILTIN_PREFETCHMESSAGES_H
#define FRAMEWORK_TRACE_BUILTIN_PREFETCHMESSAGES_H

// Message texts and fixed names of the prefetch plug-ins.

namespace zg {
namespace msg {
namespace prefetch {

constexpr char const kInstPluginType[] = "InstPrefetch";
constexpr char const kDataPluginType[] = "DataPrefetch";
constexpr char const kInstInterfaceName[] = "InstPrefetchPluginInterface";
constexpr char const kDataInterfaceName[] = "DataPrefetchPluginInterface";

constexpr char const kPrefetchesIssued[] = "%s: %llu prefetches issued\n";
constexpr char const kHitsDetected[] = "%s: %llu hits detected on recent prefetches\n";
constexpr char const kValueOutOfRange[] =
    "WARNING: %s: value %lld of parameter \"%s\" is outside %lld to %lld; using %lld\n";

}  // namespace prefetch
}  // namespace msg
}  // namespace zg

#endif
