#ifndef FRAMEWORK_PV_MAPPER_MESSAGES_H
#define FRAMEWORK_PV_MAPPER_MESSAGES_H

// Texts of the bus mapper library, each exactly as the system prints or
// publishes it. One section per component.

namespace pv {
namespace msg {

// The bus logger, the bus-master wrapper and the mapper's legacy adapter.
namespace logger {

/// The wrapper's inner name: name "[" index, then this.
constexpr char const kWrapperNameSuffix[] = "].wendramaster";

// The logger's ports, the inner mapper's ports and its snoop parameter use
// the mapper's texts (section mapper).
/// The inner mapper's name below the logger.
constexpr char const kMapperName[] = "mapper";

/// Parameters of the logger.
constexpr char const kTraceSnoopsParameter[] = "trace_snoops";
constexpr char const kTraceDebugParameter[] = "trace_debug";

/// The logger's debug target type.
constexpr char const kTraceStubTypeName[] = "WendraLogger";

/// Trace sources: names while declared, names once published, descriptions.
constexpr char const kAccessSourceName[] = "TRACE_ACCESS";
constexpr char const kPreAccessSourceName[] = "TRACE_PRE_ACCESS";
constexpr char const kAccessSourceDescription[] = "Trace access at this point in the Wendra hierarchy";
constexpr char const kReadAccess[] = "READ_ACCESS";
constexpr char const kWriteAccess[] = "WRITE_ACCESS";
constexpr char const kReadAccessStart[] = "READ_ACCESS_START";
constexpr char const kWriteAccessStart[] = "WRITE_ACCESS_START";
constexpr char const kSnoopRequest[] = "SNOOP_REQUEST";
constexpr char const kSnoopRequestDescription[] = "Trace upstream snoop request at this point in the Wendra hierarchy";
constexpr char const kSnoopResponse[] = "SNOOP_RESPONSE";
constexpr char const kSnoopResponseDescription[] =
    "Trace downstream snoop response at this point in the Wendra hierarchy";

/// Fields of the access sources.
constexpr char const kPaddr[] = "PADDR";
constexpr char const kPaddrDescription[] = "Physical address of access";
constexpr char const kAccessSize[] = "ACCESS_SIZE";
constexpr char const kAccessSizeDescription[] =
    "Log2 of access size (i.e. 0=byte, 1=halfword, 2=word, 3=doubleword ...)";
constexpr char const kBeats[] = "NUMBER_OF_BEATS";
constexpr char const kBeatsDescription[] = "The number of data transfers (beats) in this burst";
constexpr char const kMasterId[] = "MASTER_ID";
constexpr char const kMasterIdDescription[] = "The AXI Master ID";
constexpr char const kAttr[] = "ATTR";
constexpr char const kAttrDescription[] =
    "Transaction Attributes: [12] Instruction fetch [11] Non-secure, [10] Privileged, [9:8] shareability domain "
    "(0=nsh, 1=ish, 2=osh, 3=system), [7:4] outer memory attributes, [3:0] inner memory attributes ([7]/[3] "
    "Allocate (Other Allocate when read), [6]/[2] Allocate (Other Allocate when write), [5]/[1] Modifiable, [4]/[0] "
    "Bufferable). All other bits are implementation defined";
constexpr char const kAce[] = "ACE";
constexpr char const kAceDescription[] = "Encodes the ACE operation";
constexpr char const kResponse[] = "RESPONSE";
constexpr char const kResponseDescription[] = "Whether the transaction was successful, or an error occurred";
constexpr char const kUserFlags[] = "USER_FLAGS";
constexpr char const kUserFlagsDescription[] = "Core specific additional signals";
constexpr char const kExtendedId[] = "EXTENDED_ID";
constexpr char const kExtendedIdDescription[] = "The Extended ID";
constexpr char const kLatency[] = "LATENCY";
constexpr char const kLatencyDescription[] = "Time downstream (ticks)";
constexpr char const kData[] = "DATA";
constexpr char const kDataDescription[] = "The data transferred";

/// Names of RESPONSE values 0 to 3.
constexpr char const* const kResponseNames[] = {"OK", "EXOKAY", "SLVERR", "DECERR"};

/// Fields of the snoop sources.
constexpr char const kSnoopPaddrDescription[] = "Physical address of snoop";
constexpr char const kSize[] = "SIZE";
constexpr char const kSizeDescription[] = "Number of bytes snooped";
constexpr char const kNs[] = "NS";
constexpr char const kNsDescription[] = "Non-secure";
constexpr char const kDomain[] = "DOMAIN";
constexpr char const kDomainDescription[] = "Shareability domain";
constexpr char const* const kDomainNames[] = {"nsh", "ish", "osh", "sys"};
constexpr char const kAceOperation[] = "ACE_OPERATION";
constexpr char const kForAceOperation[] = "FOR_ACE_OPERATION";
constexpr char const kForAceOperationDescription[] = "Encodes the downstream ACE operation that triggered the snoop";
constexpr char const kDataTransfer[] = "CRRESP_DATA_TRANSFER";
constexpr char const kDataTransferDescription[] = "Snoop response includes a full cache line of data";
constexpr char const kError[] = "CRRESP_ERROR";
constexpr char const kErrorDescription[] = "Snoop request generated an error";
constexpr char const kPassDirty[] = "CRRESP_PASS_DIRTY";
constexpr char const kPassDirtyDescription[] =
    "Cache line was dirty and is now passing the dirty responsibility downstream";
constexpr char const kShared[] = "CRRESP_SHARED";
constexpr char const kSharedDescription[] = "Snooped cache retains a copy of the cache line";
constexpr char const kWasUnique[] = "CRRESP_WAS_UNIQUE";
constexpr char const kWasUniqueDescription[] = "Cache line was in the unique state";
constexpr char const kSnoopDataDescription[] = "Full cache line data";

/// ACE of the completion sources lists every bus operation by its name;
/// ACE of the start sources and FOR_ACE_OPERATION leave out PseudoWriteOnce
/// (12) and NoOperation (21); ACE_OPERATION lists only the snoop operations.
/// Bit n set: operation n is a snoop operation.
constexpr unsigned kSnoopOperationMask = 0x1C27FE;

}  // namespace logger

// The mapper as a DVM node: the node-list print and the check of the owner's
// bindings.
namespace dvm {

/// Mode names in the print are the parameter values (mapper section); the
/// lower-case "error" is an unset mode, the upper-case one a value out of
/// range.
constexpr char const kDVMModeErrorLower[] = "error";
constexpr char const kDVMModeErrorUpper[] = "ERROR";

/// The first print line: the instance name, then each label with its mode,
/// then the labels of the owner behaviours that are bound.
constexpr char const kDVMPrintFromUpstream[] = ": dvm_from_upstream:";
constexpr char const kDVMPrintFromDownstream[] = " dvm_from_downstream:";
constexpr char const kDVMPrintSnoopHandling[] = " upstream_snoop_handling:";
constexpr char const kDVMPrintBusMapChangedHandling[] = " upstream_busmapchanged_handling:";
constexpr char const kDVMPrintUpstreamImplemented[] = " handleUpstreamDVMMessage:implemented";
constexpr char const kDVMPrintDownstreamImplemented[] = " handleDownstreamDVMMessage:implemented";
/// Headings of the two node lists, each after the caller's prefix.
constexpr char const kDVMPrintUpstreamNodes[] = "Upstream nodes:-\n";
constexpr char const kDVMPrintDownstreamNodes[] = "Downstream nodes:-\n";
/// A node list before the first discovery.
constexpr char const kDVMUninitialised[] = "uninitialised\n";
/// One found node: port, key, the node's identifier and its name.
constexpr char const kDVMPrintPort[] = "port:";
constexpr char const kDVMPrintId[] = "id:";
constexpr char const kDVMPrintArc[] = " arc:";
constexpr char const kDVMPrintName[] = " name:";

/// Handle mode without the owner behaviour it needs, on standard error before
/// the process ends: the instance name, the begin text, one paragraph per
/// missing behaviour, the end text and a line end.
constexpr char const kDVMBindingErrorBegin[] = ": *** ERROR detected on what is bound to the control port.\n";
constexpr char const kDVMUnboundFromDownstream[] =
    "The parameter handling_of_dvm_messages_from_downstream is set to pass\n"
    "DVM messages from downstream to the control port's method named:-\n"
    "      handleUpstreamDVMMessageFromDownstream\n"
    "however, the method is not bound!\n";
constexpr char const kDVMUnboundFromUpstream[] = "The parameter handling_of_dvm_messages_from_upstream is set to pass\n"
                                                 "DVM messages from upstream to the control port's method named:-\n"
                                                 "      handleDownstreamDVMMessageFromUpstream\n"
                                                 "however, the method is not bound!\n";
constexpr char const kDVMBindingErrorEnd[] = "Only option is to exit (ungracefully)!";

}  // namespace dvm

// The bus mapper.
namespace mapper {

/// Published port names; the outputs of a mapper with more than one output
/// are published as kOutputPort followed by "[index]".
constexpr char const kInputPort[] = "wendra_s";
constexpr char const kOutputPort[] = "wendra_m";
constexpr char const kControlPort[] = "control";
constexpr char const kResetPort[] = "reset";

/// The type name the trace stub describes the mapper with.
constexpr char const kTraceStubTypeName[] = "WendraMapper";

/// Parameters and their accepted values (compared exactly, case included).
constexpr char const kParamDvmFromUpstream[] = "handling_of_dvm_messages_from_upstream";
constexpr char const kParamDvmFromDownstream[] = "handling_of_dvm_messages_from_downstream";
constexpr char const kParamUpstreamSnoops[] = "handling_of_upstream_snoop_requests";
constexpr char const kParamUpstreamBusMapChanged[] = "handling_of_upstream_busmapchanged";
constexpr char const kValueForward[] = "forward";
constexpr char const kValueTerminate[] = "terminate";
constexpr char const kValueHandle[] = "handle";
constexpr char const kValueUseRemapDecisionGroup[] = "use_remapdecisiongroup";

/// The fatal message of unknown parameter values: for each unknown value,
/// kUnknownValueBegin, the parameter name, kUnknownValueMiddle, the value
/// and kUnknownValueEnd, followed by the help of that parameter (the DVM help
/// once after both DVM parameters).
constexpr char const kUnknownValueBegin[] = "Parameter '";
constexpr char const kUnknownValueMiddle[] = "' is an unknown value '";
constexpr char const kUnknownValueEnd[] = "'\n";
constexpr char const kDvmValuesHelp[] =
    "Allowed values are:-\n"
    "    'terminate' -- terminate all DVM messages in the specified direction\n"
    "    'handle'    -- call the handleUpstreamDVMMessage/handleDownstreamDVMMessage behaviours\n"
    "                   on the WendraMapper control port.\n"
    "    'forward'   -- forward all DVM messages in the specified direction across the WendraMapper\n";
constexpr char const kSnoopValuesHelp[] = "Allowed values are:-\n"
                                          "    'terminate' -- terminate all snoop requests\n"
                                          "    'forward'   -- forward all snoop requests\n";
constexpr char const kBusMapChangedValuesHelp[] =
    "Allowed values are:-\n"
    "    'forward'                  -- forward all busmapchanged events upstream\n"
    "    'use_remapdecisiongroup'   -- breaks the recursion in propagating busmapchanged events upstream in rare\n"
    "                                  topologies with loops and uses a remapdecisiongroup to safely propagate the\n"
    "                                  event upstream.\n";

/// A first reset after traffic, a fatal message after the mapper's
/// hierarchical name.
constexpr char const kInitialResetAfterTraffic[] =
    " - Initial reset is after bus transactions have been observed at the slave port.\n";

/// Trace sources.
constexpr char const kBusActiveDuringResetName[] = "Ravlen.Error.BusActiveDuringReset";
constexpr char const kBusActiveDuringResetDescription[] =
    "Transactions recieved at the bus slave port whilst reset was asserted";
constexpr char const kBusDeadlockName[] = "Ravlen.Warning.BusDeadlockDetected";
constexpr char const kBusDeadlockDescription[] = "A potential bus deadlock has been detected";
constexpr char const kBusDeadlockIntermediaryReset[] = "INTERMEDIARY_RESET";
constexpr char const kBusDeadlockIntermediaryResetDescription[] = "Bus mapper intermediary reset";
constexpr char const kBusDeadlockInterconnectReset[] = "INTERCONNECT_RESET";
constexpr char const kBusDeadlockInterconnectResetDescription[] = "Downstream bus interconnect reset";
constexpr char const kBusDeadlockSlaveReset[] = "SLAVE_RESET";
constexpr char const kBusDeadlockSlaveResetDescription[] = "Downstream bus slave reset";

}  // namespace mapper

// The bus-slave wrapper port (it connects its router through the mapper's
// port names above).
namespace slavewrap {

constexpr char const kRouterSuffix[] = "_router";

}  // namespace slavewrap

}  // namespace msg
}  // namespace pv

#endif
