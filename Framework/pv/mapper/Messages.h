#ifndef FRAMEWORK_PV_MAPPER_MESSAGES_H
#define FRAMEWORK_PV_MAPPER_MESSAGES_H

// Texts of the bus mapper library, each exactly as the system prints or
// publishes it. One section per component.

namespace pv {
namespace msg {

// The bus logger, the bus-master wrapper and the mapper's legacy adapter.
namespace logger {

/// Ports of the bus master and of the logger that the wrapper connects.
constexpr char const kMasterControlPort[] = "control";
constexpr char const kMasterBusPort[] = "wendra_m";
constexpr char const kLoggerInputPort[] = "wendra_s";
constexpr char const kLoggerOutputPort[] = "wendra_m";

/// The wrapper's inner name: name "[" index, then this.
constexpr char const kWrapperNameSuffix[] = "].wendramaster";

/// Published ports of the logger and its inner mapper's ports it connects.
constexpr char const kInputPort[] = "wendra_s";
constexpr char const kOutputPort[] = "wendra_m";
constexpr char const kMapperControlPort[] = "control";
constexpr char const kMapperSuffix[] = ":mapper";

/// Parameters of the logger, and the mapper parameter it sets with
/// "trace_snoops".
constexpr char const kTraceSnoopsParameter[] = "trace_snoops";
constexpr char const kTraceDebugParameter[] = "trace_debug";
constexpr char const kSnoopHandlingParameter[] = "handling_of_upstream_snoop_requests";
constexpr char const kSnoopHandlingHandle[] = "handle";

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

/// ACE operation names by value (0 to 23). ACE of the completion sources
/// lists all of them; ACE of the start sources and FOR_ACE_OPERATION leave
/// out PseudoWriteOnce (12) and NoOperation (21); ACE_OPERATION lists only
/// the snoop operations.
constexpr char const* const kAceOperationNames[] = {
    "ReadNoSnoop",     "ReadOnce",           "ReadClean",
    "ReadShared",      "ReadNotSharedDirty", "ReadUnique",
    "CleanShared",     "CleanInvalid",       "MakeInvalid",
    "CleanUnique",     "MakeUnique",         "WriteNoSnoop",
    "PseudoWriteOnce", "WriteUnique",        "WriteLineUnique",
    "WriteBack",       "WriteClean",         "Evict",
    "Default",         "MemoryBarrier",      "SynchronisationBarrier",
    "NoOperation",     "DebugRead",          "DebugWrite",
};
/// Bit n set: operation n is a snoop operation.
constexpr unsigned kSnoopOperationMask = 0x1C27FE;

}  // namespace logger

}  // namespace msg
}  // namespace pv

#endif
