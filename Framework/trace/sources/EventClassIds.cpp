#include "Framework/trace/sources/EventClassIds.h"

#include <bitset>
#include <mutex>

namespace zg {
namespace eventClassIds {
namespace event_class_ids_detail {

constexpr uint32_t kIdCount = 65536;

struct Table
{
    std::mutex mutex;
    std::bitset<kIdCount> used;
    uint32_t live = 0;
    // The id the next acquire tries first.
    uint32_t next = 1;
};

Table& table()
{
    // Never destroyed: sources in static objects may die after this file's
    // static objects.
    static Table* const instance = new Table;
    return *instance;
}

}  // namespace event_class_ids_detail

uint16_t acquire()
{
    using namespace event_class_ids_detail;
    Table& ids = table();
    std::lock_guard<std::mutex> const lock(ids.mutex);
    if (ids.live == kIdCount - 1)
        return 0;
    uint32_t id = ids.next;
    while (id == 0 || ids.used[id])
        id = (id + 1) % kIdCount;
    ids.used[id] = true;
    ++ids.live;
    ids.next = (id + 1) % kIdCount;
    return static_cast<uint16_t>(id);
}

void release(uint16_t id)
{
    using namespace event_class_ids_detail;
    if (id == 0)
        return;
    Table& ids = table();
    std::lock_guard<std::mutex> const lock(ids.mutex);
    if (!ids.used[id])
        return;
    ids.used[id] = false;
    --ids.live;
}

}  // namespace eventClassIds
}  // namespace zg
