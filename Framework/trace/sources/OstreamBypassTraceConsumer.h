#ifndef FRAMEWORK_TRACE_SOURCES_OSTREAMBYPASSTRACECONSUMER_H
#define FRAMEWORK_TRACE_SOURCES_OSTREAMBYPASSTRACECONSUMER_H

#include "Framework/trace/sources/BypassTraceConsumer.h"

#include <cstdint>
#include <iosfwd>

namespace tq {

/// Prints every event of its sources as one text line: the source's display
/// name, then "name: value" per field ("cpu0.CORE: PC: 0x8000 CYCLES: 0x3").
/// Simulation thread only, like the sources.
class OstreamBypassTraceConsumer : public zg::BypassTraceConsumer
{
public:
    struct Settings
    {
        /// On destruction, hand every registered source a null consumer (its
        /// bypass goes off), so that no source keeps a dangling printer.
        bool detachOnDestroy = false;
        /// 0 plain hexadecimal integers; 1 enumeration values by name and
        /// display names without "<UNKNOWN COMPONENT>."; any other number
        /// prints no integer values.
        int32_t format = 0;
    };

    /// A printer writing to `stream` (not owned; it must outlive the printer).
    /// A null stream prints nothing: sources register with bypass off. The
    /// caller owns the result.
    static OstreamBypassTraceConsumer* create(std::ostream* stream, Settings settings);

    /// Hands the source this printer without a record: it registers itself on
    /// its next event.
    virtual void attachSource(zg::EventSourceBase* source);
    /// As attachSource, only while TOVARO_SHOW_HIDDEN_TRACE_SOURCES is on.
    virtual void attachHiddenSource(zg::EventSourceBase* source);
};

}  // namespace tq

#endif
