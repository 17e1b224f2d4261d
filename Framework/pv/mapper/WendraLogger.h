#ifndef FRAMEWORK_PV_MAPPER_WENDRALOGGER_H
#define FRAMEWORK_PV_MAPPER_WENDRALOGGER_H

#include "Framework/components/TraceSource.h"
#include "Framework/components/ports/WendraMapperControl.h"
#include "Framework/pv/core/ChannelHandler.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/Bus.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tq {
class VOKATraceStub;
}

namespace pv {

/// A pass-through bus component that makes the transactions passing it
/// visible to trace consumers. Accesses enter at "wendra_s", pass an inner
/// 64-output bus mapper and leave at "wendra_m" unchanged. While any
/// consumer listens to one of the four access sources the logger is the
/// remap intermediary of every route its mapper decides, and reports each
/// access when it starts and when it has completed downstream; with
/// "trace_snoops" it also reports the snoops that travel upstream through it.
/// While nobody listens it is on no route: accesses and direct memory access
/// pass the mapper as if the logger were not there.
///
/// Ownership: the logger owns its mapper (as its bus slave) and its trace
/// stub. It never owns what is upstream of it.
///
/// Simulation thread for accesses and snoops; the consumer-change hook runs
/// wherever the trace framework reports it. No locks.
class WendraLogger : public zg::Component, public zg::ComponentTrace, public RemapTransactionIntermediary
{
public:
    /// Bounds of the reported data: an access's bytes and a snoop's cache line.
    static constexpr std::uint32_t kMaxAccessData = 4096;
    static constexpr std::uint32_t kMaxSnoopData = 128;

    /// One of the four access sources: recomputes the logger's tracing state
    /// whenever its consumers change.
    template <class Signature>
    class access_source_t : public trace_source_t<Signature>
    {
    public:
        void setLogger(WendraLogger* logger) { logger_ = logger; }
        void OnRegistrationChanged(bool holdersChanged, bool callbacksChanged) override;

    private:
        WendraLogger* logger_ = nullptr;
    };

    /// READ_ACCESS, WRITE_ACCESS: PADDR, ACCESS_SIZE, NUMBER_OF_BEATS,
    /// MASTER_ID, ATTR, ACE, RESPONSE, USER_FLAGS, EXTENDED_ID, LATENCY, DATA.
    class trace_access_t : public access_source_t<void(std::uint64_t, std::uint8_t, std::uint16_t, std::uint32_t,
                                                       std::uint32_t, std::uint8_t, std::uint8_t, std::uint32_t,
                                                       std::uint64_t, std::uint32_t, zg::TraceBytes)>
    {
    public:
        void declareSource() override;
    };

    /// READ_ACCESS_START, WRITE_ACCESS_START: PADDR, ACCESS_SIZE,
    /// NUMBER_OF_BEATS, MASTER_ID, ATTR, ACE, USER_FLAGS, EXTENDED_ID, DATA.
    class trace_pre_access_t
        : public access_source_t<void(std::uint64_t, std::uint8_t, std::uint16_t, std::uint32_t, std::uint32_t,
                                      std::uint8_t, std::uint32_t, std::uint64_t, zg::TraceBytes)>
    {
    public:
        void declareSource() override;
    };

    /// SNOOP_REQUEST: PADDR, SIZE, NS, DOMAIN, ACE_OPERATION, FOR_ACE_OPERATION.
    class trace_snoop_request_t
        : public trace_source_t<void(std::uint64_t, std::uint32_t, bool, std::uint8_t, std::uint8_t, std::uint8_t)>
    {
    public:
        void declareSource() override;
    };

    /// SNOOP_RESPONSE: the request's six fields, CRRESP_DATA_TRANSFER,
    /// CRRESP_ERROR, CRRESP_PASS_DIRTY, CRRESP_SHARED, CRRESP_WAS_UNIQUE, DATA.
    class trace_snoop_response_t
        : public trace_source_t<void(std::uint64_t, std::uint32_t, bool, std::uint8_t, std::uint8_t, std::uint8_t, bool,
                                     bool, bool, bool, bool, zg::TraceBytes)>
    {
    public:
        void declareSource() override;
    };

    /// Reads "trace_snoops" and "trace_debug" (false when absent) once.
    WendraLogger(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~WendraLogger() override;

    // RemapTransactionIntermediary: every access on a route that names the
    // logger.
    Tx_Result read(std::uint64_t address, Request& record, RemapContextTransactionGenerator& onward) override;
    Tx_Result write(std::uint64_t address, Request& record, RemapContextTransactionGenerator& onward) override;

    /// Whether any access source has a consumer (as last recomputed).
    bool tracingActive() const { return tracingActive_ != 0; }
    bool traceSnoops() const { return traceSnoops_ != 0; }
    bool traceDebug() const { return traceDebug_ != 0; }
    /// The inner mapper; null only when the mapper factory made nothing.
    zg::ComponentBase* mapper() const { return mapper_; }
    tq::VOKATraceStub* traceStub() const { return traceStub_.get(); }

    Bus wendra_m;
    Bus wendra_s;

private:
    /// The access sources' consumer-change hook.
    void recomputeTracingActive();
    /// One access through the logger: the start event (the data only for
    /// writes), the access downstream, the completion event.
    Tx_Result traceAccess(std::uint64_t address, Request& record, RemapContextTransactionGenerator& onward,
                          trace_pre_access_t& started, trace_access_t& completed, bool startCarriesData);

    // Internal control port behaviours.
    unsigned remap(RemapRequest& request);
    void handleSnoopRequest(ACE::SnoopRequest* request, bool debug);

    zg::ComponentBase* mapper_ = nullptr;
    WendraMapperControl control_;
    std::uint8_t tracingActive_ = 0;
    trace_access_t WRITE_ACCESS;
    trace_access_t READ_ACCESS;
    trace_pre_access_t WRITE_ACCESS_START;
    trace_pre_access_t READ_ACCESS_START;
    trace_snoop_request_t SNOOP_REQUEST;
    trace_snoop_response_t SNOOP_RESPONSE;
    std::unique_ptr<tq::VOKATraceStub> traceStub_;
    std::uint8_t traceSnoops_ = 0;
    std::uint8_t traceDebug_ = 0;
    /// The mapper keeps a pointer to its parameter map, so the map lives here.
    zg::Params mapperParams_;
};

}  // namespace pv

#endif
