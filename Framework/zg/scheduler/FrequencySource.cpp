#include "Framework/zg/scheduler/FrequencySource.h"

namespace zg {
namespace v1_scheduler {

FrequencySource::~FrequencySource() = default;

FrequencyObserver::~FrequencyObserver() = default;

}  // namespace v1_scheduler
}  // namespace zg
