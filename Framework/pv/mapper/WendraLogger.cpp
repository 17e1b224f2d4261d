/*
 * Passes bus traffic through a mapper and fires trace events around accesses and, if configured,
 * snoops. While a consumer listens to one of the four access sources, remap makes the logger the
 * intermediary, so accesses arrive at read and write, which share traceAccess; otherwise they pass
 * without it. A change of listeners runs from the source's registration callback to
 * recomputeTracingActive, which tells the mapper that its routes are out of date, so that remap is
 * asked again. Snoops take their own path through handleSnoopRequest, which does not depend on
 * that switch.
 */
#include "Framework/pv/mapper/WendraLogger.h"

#include "Framework/components/VOKATraceStub.h"
#include "Framework/pv/core/BusOperation.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/SnoopRequest.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/mapper/Messages.h"
#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/mapper/WendraMapperFactory.h"
#include "Framework/pv/routing/BusLibraryTables.h"

#include <cstring>

namespace pv {

namespace WendraLogger_cpp {

namespace text = msg::logger;

/// RESPONSE values.
enum Response : std::uint8_t
{
    kOK = 0,
    // Marks an exclusive access that succeeded; a failed one reports kOK.
    kEXOKAY = 1,
    kSLVERR = 2,
    kDECERR = 3,
};

/// Operations left out of the start sources' and FOR_ACE_OPERATION's lists.
constexpr unsigned kNotInShortList = (1u << 12) | (1u << 21);
// One bit per operation number, counted from bit 0. The operation count must stay below the width
// of unsigned for the shift to be defined.
constexpr unsigned kAllOperations = (1u << kBusOperationCount) - 1;

zg::TraceFieldInfo describe(char const* description)
{
    return zg::TraceFieldInfo(description);
}

/// The ACE operations whose bit is set in `which`.
zg::TraceFieldInfo operations(char const* description, unsigned which)
{
    zg::TraceFieldInfo info(description);
    // A mask of 0x5 names operations 0 and 2. The mask limits the names listed with the field, not
    // the values fired, so an operation left out still appears as a number.
    for (std::uint32_t value = 0; value < kBusOperationCount; ++value) {
        if ((which >> value) & 1u)
            info.addEnumValue(static_cast<std::int32_t>(value), busOperationName(value));
    }
    return info;
}

// The array index becomes the value, so a name table must be in value order; the response names
// have to follow the Response enum from 0 to 3.
template <std::size_t N>
zg::TraceFieldInfo named(char const* description, char const* const (&names)[N])
{
    zg::TraceFieldInfo info(description);
    for (std::size_t value = 0; value < N; ++value)
        info.addEnumValue(static_cast<std::int32_t>(value), names[value]);
    return info;
}

// The head shared by the start and completion sources. The declaration order must match the
// argument order of the fire calls in traceAccess, and the sizes in bytes must match the
// signature: 8 for the 64-bit address, 2 for the 16-bit beat count.
template <class Source>
void declareAccessHead(Source* source, unsigned aceOperations)
{
    source->addField(source, text::kPaddr, describe(text::kPaddrDescription), RUVO::v1::kFieldUnsigned, 8, 0);
    source->addField(source, text::kAccessSize, describe(text::kAccessSizeDescription), RUVO::v1::kFieldUnsigned, 1, 0);
    source->addField(source, text::kBeats, describe(text::kBeatsDescription), RUVO::v1::kFieldUnsigned, 2, 0);
    source->addField(source, text::kMasterId, describe(text::kMasterIdDescription), RUVO::v1::kFieldUnsigned, 4, 0);
    source->addField(source, text::kAttr, describe(text::kAttrDescription), RUVO::v1::kFieldUnsigned, 4, 0);
    source->addField(source, text::kAce, operations(text::kAceDescription, aceOperations), RUVO::v1::kFieldUnsigned, 1,
                     0);
}

// The head shared by both snoop sources, in the order handleSnoopRequest fires it. It ends with
// two operations: the snoop's own, then the bus operation that caused it.
template <class Source>
void declareSnoopHead(Source* source)
{
    source->addField(source, text::kPaddr, describe(text::kSnoopPaddrDescription), RUVO::v1::kFieldUnsigned, 8, 0);
    source->addField(source, text::kSize, describe(text::kSizeDescription), RUVO::v1::kFieldUnsigned, 4, 0);
    source->addField(source, text::kNs, describe(text::kNsDescription), RUVO::v1::kFieldBool, 1, 0);
    source->addField(source, text::kDomain, named(text::kDomainDescription, text::kDomainNames),
                     RUVO::v1::kFieldUnsigned, 1, 0);
    source->addField(source, text::kAceOperation, operations(text::kAceDescription, text::kSnoopOperationMask),
                     RUVO::v1::kFieldUnsigned, 1, 0);
    // Clearing kNotInShortList removes bits 12 and 21, so those two operations get no name in this
    // field.
    source->addField(source, text::kForAceOperation,
                     operations(text::kForAceOperationDescription, kAllOperations & ~kNotInShortList),
                     RUVO::v1::kFieldUnsigned, 1, 0);
}

// Fills in only what is missing, so a name or description set earlier survives. Both getters must
// return a string rather than null, since strlen reads it.
template <class Source>
void nameIfEmpty(Source* source, char const* name, char const* description)
{
    if (std::strlen(source->getName()) == 0)
        source->setName(name);
    if (std::strlen(source->getDescription()) == 0)
        source->setDescription(description);
}

/// The bytes an access moves, 2^log2Size × beats, bounded by `limit` before
/// anything is read: a huge size or beat count never reaches a multiplication
/// that could wrap.
std::uint32_t accessBytes(Request const& record, std::uint32_t limit)
{
    if (record.log2Size < 0 || record.beats == 0)
        return 0;
    // 2^13 already exceeds every limit used here.
    if (record.log2Size > 12)
        return limit;
    // The shift is at most 2^12 here and the product is formed in 64 bits before it is cut to the
    // limit. A log2Size of 3 with 4 beats gives 32 bytes.
    std::uint64_t const bytes = (std::uint64_t{1} << record.log2Size) * record.beats;
    return bytes > limit ? limit : static_cast<std::uint32_t>(bytes);
}

/// end − start + 1 of a snoop (0 when end lies below start), bounded by
/// `limit` without wrapping.
std::uint64_t snoopBytes(ACE::SnoopRequest const& request, std::uint64_t limit)
{
    if (request.endAddress < request.startAddress)
        return 0;
    std::uint64_t const span = request.endAddress - request.startAddress;
    // Comparing before adding one keeps the full 64-bit range from wrapping to 0. Addresses 0x1000
    // to 0x103F have a span of 63 and give 64 bytes, if the limit allows it.
    return span >= limit ? limit : span + 1;
}

// The exclusive attribute turns success into kEXOKAY, while a failed exclusive gives plain kOK,
// which is how the two are told apart on the bus. Statuses without a case of their own, such as an
// unanswered access, become kDECERR.
std::uint8_t responseOf(Tx_Result result, std::uint32_t attributes)
{
    switch (result.status) {
    case TxStatusOK:
        return (attributes & TransactionAttributes::kExclusive) != 0 ? kEXOKAY : kOK;
    case TxStatusExclusiveFailed:
        return kOK;
    case TxStatusAbort:
        return kSLVERR;
    default:
        return kDECERR;
    }
}

// Shown in the data field when there are no bytes to report. It needs static storage because
// kOneZeroByte below holds its address.
constexpr std::uint8_t kZeroByte = 0;
constexpr zg::TraceBytes kOneZeroByte{&kZeroByte, 1};

}  // namespace WendraLogger_cpp

// The base class goes first, so that its state is current when the logger asks isActive. The null
// test covers a source that the destructor has already detached.
template <class Signature>
void WendraLogger::access_source_t<Signature>::OnRegistrationChanged(bool holdersChanged, bool callbacksChanged)
{
    trace_source_t<Signature>::OnRegistrationChanged(holdersChanged, callbacksChanged);
    if (logger_ != nullptr)
        logger_->recomputeTracingActive();
}

// After the shared head, the order is that of the completion event: response, user flags, extended
// id, latency, data. The data field has size 0 and a maximum instead, because its length varies
// with the access.
void WendraLogger::trace_access_t::declareSource()
{
    using namespace WendraLogger_cpp;
    nameIfEmpty(this, text::kAccessSourceName, text::kAccessSourceDescription);
    declareAccessHead(this, kAllOperations);
    addField(this, text::kResponse, named(text::kResponseDescription, text::kResponseNames), RUVO::v1::kFieldUnsigned,
             1, 0);
    addField(this, text::kUserFlags, describe(text::kUserFlagsDescription), RUVO::v1::kFieldUnsigned, 4, 0);
    addField(this, text::kExtendedId, describe(text::kExtendedIdDescription), RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, text::kLatency, describe(text::kLatencyDescription), RUVO::v1::kFieldUnsigned, 4, 0);
    addField(this, text::kData, describe(text::kDataDescription), RUVO::v1::kFieldUnsigned, 0, kMaxAccessData);
}

// An access that is just starting has no response or latency, so those fields are absent, and the
// operation list is the short one.
void WendraLogger::trace_pre_access_t::declareSource()
{
    using namespace WendraLogger_cpp;
    nameIfEmpty(this, text::kPreAccessSourceName, text::kAccessSourceDescription);
    declareAccessHead(this, kAllOperations & ~kNotInShortList);
    addField(this, text::kUserFlags, describe(text::kUserFlagsDescription), RUVO::v1::kFieldUnsigned, 4, 0);
    addField(this, text::kExtendedId, describe(text::kExtendedIdDescription), RUVO::v1::kFieldUnsigned, 8, 0);
    addField(this, text::kData, describe(text::kDataDescription), RUVO::v1::kFieldUnsigned, 0, kMaxAccessData);
}

void WendraLogger::trace_snoop_request_t::declareSource()
{
    using namespace WendraLogger_cpp;
    nameIfEmpty(this, text::kSnoopRequest, text::kSnoopRequestDescription);
    declareSnoopHead(this);
}

void WendraLogger::trace_snoop_response_t::declareSource()
{
    using namespace WendraLogger_cpp;
    nameIfEmpty(this, text::kSnoopResponse, text::kSnoopResponseDescription);
    declareSnoopHead(this);
    // The five flags follow the order in which handleSnoopRequest decodes them from the response
    // word; swapping two would compile, as they are all bool, but mislabel the trace.
    addField(this, text::kDataTransfer, describe(text::kDataTransferDescription), RUVO::v1::kFieldBool, 1, 0);
    addField(this, text::kError, describe(text::kErrorDescription), RUVO::v1::kFieldBool, 1, 0);
    addField(this, text::kPassDirty, describe(text::kPassDirtyDescription), RUVO::v1::kFieldBool, 1, 0);
    addField(this, text::kShared, describe(text::kSharedDescription), RUVO::v1::kFieldBool, 1, 0);
    addField(this, text::kWasUnique, describe(text::kWasUniqueDescription), RUVO::v1::kFieldBool, 1, 0);
    addField(this, text::kData, describe(text::kSnoopDataDescription), RUVO::v1::kFieldUnsigned, 0, kMaxSnoopData);
}

// Parameters are read first because trace_snoops decides what the mapper is created with. The
// mapper is connected next, and each source is declared before it is added to the component trace,
// so that it is registered with its fields in place.
WendraLogger::WendraLogger(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : zg::Component(instanceName, context)
{
    using namespace WendraLogger_cpp;
    // The members are assigned only when getBool succeeds, so a missing parameter leaves the
    // default in place.
    bool flag = false;
    if (zg::Params::ConstEntry(params, text::kTraceSnoopsParameter).getBool(flag))
        traceSnoops_ = flag ? 1 : 0;
    flag = false;
    if (zg::Params::ConstEntry(params, text::kTraceDebugParameter).getBool(flag))
        traceDebug_ = flag ? 1 : 0;

    traceStub_ = std::make_unique<tq::VOKATraceStub>(context, text::kTraceStubTypeName, getName(), this);
    zg::TargetInfoEntry const& entry = busLoggerTargetInfoEntry();
    traceStub_->setupParameters(entry.parameterInfos, entry.parameterCount, params);

    // With trace_snoops the mapper hands upstream snoops to
    // "handleSnoopRequest" instead of forwarding them itself.
    if (traceSnoops_ != 0)
        mapperParams_[msg::mapper::kParamUpstreamSnoops] = msg::mapper::kValueHandle;
    WendraMapperFactory* const factory = WendraMapperFactory::create();
    mapper_ = factory->instantiate(makeChildName(text::kMapperName), context, mapperParams_);
    factory->dereference();
    // Without a mapper the logger still publishes its ports and declares its sources, but nothing
    // joins the two ports.
    if (mapper_ != nullptr) {
        addBusSlave(mapper_);
        // Traffic runs from wendra_s into the mapper's input and from its output 0 to wendra_m.
        // The control connection is the mapper's way back to remap and handleSnoopRequest.
        zg::Port::connectToWithResult(mapper_->getPort(msg::mapper::kControlPort), &control_);
        zg::Port::connectToWithResult(&wendra_s, mapper_->getPort(msg::mapper::kInputPort));
        zg::Port::connectToWithResult(mapper_->getIndexedPort(msg::mapper::kOutputPort, 0), &wendra_m);
    }

    control_.remap.bindMember<&WendraLogger::remap>(this);
    control_.handleSnoopRequest.bindMember<&WendraLogger::handleSnoopRequest>(this);

    publishPort(msg::mapper::kInputPort, &wendra_s);
    publishPort(msg::mapper::kOutputPort, &wendra_m);

    zg::ComponentTrace& trace = traceStub_->getComponentTrace();
    READ_ACCESS.declareSource();
    trace.addTraceSource(&READ_ACCESS);
    WRITE_ACCESS.declareSource();
    trace.addTraceSource(&WRITE_ACCESS);
    READ_ACCESS_START.declareSource();
    trace.addTraceSource(&READ_ACCESS_START);
    WRITE_ACCESS_START.declareSource();
    trace.addTraceSource(&WRITE_ACCESS_START);
    // Reads and writes share their source types, and declareSource gives both the same default
    // name, so the final names are set after it.
    READ_ACCESS.setName(text::kReadAccess);
    WRITE_ACCESS.setName(text::kWriteAccess);
    READ_ACCESS_START.setName(text::kReadAccessStart);
    WRITE_ACCESS_START.setName(text::kWriteAccessStart);
    // Attached last: from here on a registration change reaches recomputeTracingActive, which
    // looks at all four sources and calls through control_.
    READ_ACCESS.setLogger(this);
    WRITE_ACCESS.setLogger(this);
    READ_ACCESS_START.setLogger(this);
    WRITE_ACCESS_START.setLogger(this);

    // The snoop sources get no logger pointer. Snoops reach handleSnoopRequest whether or not
    // anyone listens, so a change of listeners needs no new routes.
    if (traceSnoops_ != 0) {
        SNOOP_REQUEST.declareSource();
        SNOOP_RESPONSE.declareSource();
        trace.addTraceSource(&SNOOP_REQUEST);
        trace.addTraceSource(&SNOOP_RESPONSE);
    }
}

WendraLogger::~WendraLogger()
{
    // A consumer that lets go of a source while the logger dies must not
    // reach the mapper, which the component part deletes last.
    READ_ACCESS.setLogger(nullptr);
    WRITE_ACCESS.setLogger(nullptr);
    READ_ACCESS_START.setLogger(nullptr);
    WRITE_ACCESS_START.setLogger(nullptr);
}

// Treats the four sources as one switch and acts only when it flips: a second consumer joining
// returns early and leaves the mapper's routes alone.
void WendraLogger::recomputeTracingActive()
{
    bool const active = READ_ACCESS.isActive() || WRITE_ACCESS.isActive() || READ_ACCESS_START.isActive() ||
                        WRITE_ACCESS_START.isActive();
    if (active == (tracingActive_ != 0))
        return;
    // Stored before the mapper is told, because remap reads it and may be asked again during that
    // call.
    tracingActive_ = active ? 1 : 0;
    // Without a mapper there are no routes to drop.
    if (control_.allBusMapChanging.reachesImplementation())
        control_.allBusMapChanging();
}

// Distinguishes three cases. A traced access is routed through the logger; with no listener, one
// answer serves every access. A debug access left out while tracing is on gets neither setting,
// because a normal access to the same page needs a different answer.
unsigned WendraLogger::remap(RemapRequest& request)
{
    if (tracingActive_ != 0 && (traceDebug_ != 0 || !request.attributes.isDebug())) {
        // Zero is enough as context, since read and write take all they need from their arguments.
        request.context = 0;
        request.intermediary = this;
    } else if (tracingActive_ == 0) {
        // Untraced, every access passes alike until tracing starts, which
        // tells the mapper "allBusMapChanging".
        request.sameForEveryAccess = 1;
    }
    // The logger never moves a transaction to another page.
    if (request.passThroughHint != 0)
        request.noTranslation = 1;
    return 0;
}

// The start event of a read carries no data, because the buffer is not filled until the access has
// been forwarded.
Tx_Result WendraLogger::read(std::uint64_t address, Request& record, RemapContextTransactionGenerator& onward)
{
    return traceAccess(address, record, onward, READ_ACCESS_START, READ_ACCESS, false);
}

// The bytes of a write are there before forwarding, so its start event can show them.
Tx_Result WendraLogger::write(std::uint64_t address, Request& record, RemapContextTransactionGenerator& onward)
{
    return traceAccess(address, record, onward, WRITE_ACCESS_START, WRITE_ACCESS, true);
}

// Forwards the access whether or not anyone listens and returns the result unchanged. Requests
// without beats fire no events.
Tx_Result WendraLogger::traceAccess(std::uint64_t address, Request& record, RemapContextTransactionGenerator& onward,
                                    trace_pre_access_t& started, trace_access_t& completed, bool startCarriesData)
{
    using namespace WendraLogger_cpp;
    // Latency is the cost added while forwarding, so the starting value must be taken first: 100
    // before and 130 after give 30. Unsigned subtraction stays right if the 32-bit count wraps in
    // between.
    std::uint32_t const costBefore = static_cast<std::uint32_t>(record.accumulatedCost);
    // Live attributes take precedence over the stored ones. They are copied, as are size, beats
    // and operation below, so that both events describe the access as it arrived, even if the
    // record is changed downstream.
    TransactionAttributes const attributes =
        onward.liveAttributes != nullptr ? *onward.liveAttributes : onward.attributes;
    auto const size = static_cast<std::uint8_t>(record.log2Size);
    auto const beats = static_cast<std::uint16_t>(record.beats);
    auto const operation = static_cast<std::uint8_t>(record.operation);
    // Evaluated anew at each call, so the completion event of a read sees the bytes that
    // forwarding brought in. The length is bounded before it is narrowed to 16 bits.
    auto const recordData = [&record]() {
        return record.data != nullptr
                   ? zg::TraceBytes{record.data, static_cast<std::uint16_t>(accessBytes(record, kMaxAccessData))}
                   : kOneZeroByte;
    };

    if (record.beats != 0 && started.isActive()) {
        started.fire(address, size, beats, attributes.masterId, attributes.attributes, operation, attributes.userFlags,
                     attributes.extendedId, startCarriesData ? recordData() : kOneZeroByte);
    }
    Tx_Result const result = onward.forward(address, record, 0);
    // Listeners are checked separately for each event, since a consumer may follow only one of
    // them. Failed accesses are reported with their data too, and the response field tells them
    // apart.
    if (record.beats != 0 && completed.isActive()) {
        completed.fire(address, size, beats, attributes.masterId, attributes.attributes, operation,
                       responseOf(result, attributes.attributes), attributes.userFlags, attributes.extendedId,
                       static_cast<std::uint32_t>(record.accumulatedCost) - costBefore, recordData());
    }
    return result;
}

// With trace_snoops on, the mapper leaves forwarding to this handler, so the snoop must be
// injected even when nothing is reported. A null request is ignored.
void WendraLogger::handleSnoopRequest(ACE::SnoopRequest* request, bool debug)
{
    using namespace WendraLogger_cpp;
    if (request == nullptr)
        return;
    // Debug snoops are reported only with trace_debug, the same rule that remap applies to
    // accesses.
    bool const report = traceDebug_ != 0 || !debug;
    // The start address also carries flag bits, so the mask strips them here and the non-secure
    // flag is read separately below.
    std::uint64_t const address = request->startAddress & ACE::SnoopRequest::kAddressMask;
    auto const size = static_cast<std::uint32_t>(request->endAddress - request->startAddress + 1);
    // An end below the start would make the subtraction wrap, so it is reported as 0 bytes. A
    // range from 0x80 to 0xBF gives 64.
    std::uint32_t const bytes = request->endAddress < request->startAddress ? 0 : size;
    bool const nonSecure = (request->startAddress & ACE::SnoopRequest::kNonSecure) != 0;
    auto const domain = static_cast<std::uint8_t>(request->domain);
    auto const operation = static_cast<std::uint8_t>(request->operation);
    auto const cause = static_cast<std::uint8_t>(request->causingOperation);

    if (report && SNOOP_REQUEST.isActive())
        SNOOP_REQUEST.fire(address, bytes, nonSecure, domain, operation, cause);
    // The answer comes back in the request itself, so response and data may be read only after
    // this call.
    control_.injectSnoopRequest(request, debug);
    if (report && SNOOP_RESPONSE.isActive()) {
        std::uint32_t const response = request->response;
        zg::TraceBytes data = kOneZeroByte;
        // The buffer counts only when the response flags a data transfer; otherwise the trace
        // shows the single zero byte. The length is capped at kMaxSnoopData before it is narrowed.
        if ((response & ACE::SnoopRequest::DataTransfer) != 0 && request->data != nullptr)
            data = zg::TraceBytes{request->data, static_cast<std::uint16_t>(snoopBytes(*request, kMaxSnoopData))};
        SNOOP_RESPONSE.fire(
            address, bytes, nonSecure, domain, operation, cause, (response & ACE::SnoopRequest::DataTransfer) != 0,
            (response & ACE::SnoopRequest::Error) != 0, (response & ACE::SnoopRequest::PassDirty) != 0,
            (response & ACE::SnoopRequest::Shared) != 0, (response & ACE::SnoopRequest::WasUnique) != 0, data);
    }
}

// OnRegistrationChanged is a template member defined in this source file, so both signatures are
// instantiated here for users elsewhere. This one is the completion event; the next lacks the
// response and latency arguments.
template class WendraLogger::access_source_t<void(std::uint64_t, std::uint8_t, std::uint16_t, std::uint32_t,
                                                  std::uint32_t, std::uint8_t, std::uint8_t, std::uint32_t,
                                                  std::uint64_t, std::uint32_t, zg::TraceBytes)>;
template class WendraLogger::access_source_t<void(std::uint64_t, std::uint8_t, std::uint16_t, std::uint32_t,
                                                  std::uint32_t, std::uint8_t, std::uint32_t, std::uint64_t,
                                                  zg::TraceBytes)>;

}  // namespace pv
