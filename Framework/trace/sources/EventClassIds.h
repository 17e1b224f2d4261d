#ifndef FRAMEWORK_TRACE_SOURCES_EVENTCLASSIDS_H
#define FRAMEWORK_TRACE_SOURCES_EVENTCLASSIDS_H

#include <cstdint>

namespace zg {

/// The process-wide event class ids, 1 to 65,535. Ids are handed out from a
/// running counter that skips ids still in use and never yields 0, so two
/// live classes never share an id. Any thread (a mutex guards the table);
/// used when classes are created and destroyed, never per event.
namespace eventClassIds {

/// A free id, or 0 when all 65,535 are in use.
uint16_t acquire();
/// Returns `id` (from acquire) to the free ids; 0 is ignored.
void release(uint16_t id);

}  // namespace eventClassIds
}  // namespace zg

#endif
