#include "Framework/trace/sources/BypassTraceConsumer.h"

namespace zg {

BypassTraceConsumer* processBypassConsumer()
{
    return nullptr;
}

}  // namespace zg
