#include "Framework/trace/sources/BypassTraceConsumer.h"
#include "Framework/trace/sources/OstreamBypassTraceConsumer.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

namespace ProcessBypassConsumer_cpp {

// Constant-initialised: the printer may be asked for by sources of static
// objects, and is deleted by the unload step, not by an exit-time destructor.
std::mutex consumerLock;
tq::OstreamBypassTraceConsumer* consumer = nullptr;

}  // namespace ProcessBypassConsumer_cpp

namespace zg {

BypassTraceConsumer* processBypassConsumer()
{
    namespace process = ProcessBypassConsumer_cpp;
    std::lock_guard<std::mutex> const guard(process::consumerLock);
    if (process::consumer == nullptr) {
        tq::OstreamBypassTraceConsumer::Settings settings;
        // Sources may outlive the printer (they are destroyed after the unload
        // step): they must not keep a pointer to it.
        settings.detachOnDestroy = true;
        std::string value;
        if (VLMEnvironmentVariables::get_env_if_present("VLM_TRACE_BYPASS_FORMAT", value, true))
            settings.format = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 0));
        process::consumer = tq::OstreamBypassTraceConsumer::create(&std::cerr, settings);
    }
    return process::consumer;
}

void releaseProcessBypassConsumer()
{
    namespace process = ProcessBypassConsumer_cpp;
    std::lock_guard<std::mutex> const guard(process::consumerLock);
    delete process::consumer;
    process::consumer = nullptr;
}

}  // namespace zg
