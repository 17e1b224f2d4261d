#ifndef MODELS_SMSC_MESSAGES_H
#define MODELS_SMSC_MESSAGES_H

// Names and texts of the ethernet controller, its packet back ends and the
// packet pipe, each exactly as the system uses or prints it.

namespace smsc {
namespace msg {

// Packet pipe client, on the standard streams.
/// Followed by the host, kErrorSuffix and the error code.
constexpr char const kNoAddressFor[] = "Failed to get address for ";
/// Followed by the port, kErrorSuffix and the error code.
constexpr char const kFailedToConnect[] = "Failed to connect to port ";
constexpr char const kErrorSuffix[] = ". Error=";
/// Followed by the error code.
constexpr char const kNagleFailed[] = "Failed to turn off NAGLE: Error=";
constexpr char const kConnectionClosed[] = "Connection Closed.";
/// Followed by the total, kOnlySpaceFor and 2048.
constexpr char const kMessageTooLong[] = "Message too long at ";
constexpr char const kOnlySpaceFor[] = ". Only space for ";

// Packet back ends, to the message sink.
constexpr char const kPipeThreadName[] = "VLM 91C11PktPipe";
constexpr char const kDefaultPipeHost[] = "127.0.0.1";
/// Followed by the whole argument and kInvalidPortEnd.
constexpr char const kInvalidPort[] = "Invalid port number ";
constexpr char const kInvalidPortEnd[] = ". Use a number between MIN_PORT and MAX_PORT";
/// Followed by the port.
constexpr char const kUnableToOpenPipe[] = "Unable to open packet pipe on port ";
constexpr char const kInvalidMessage[] = "Invalid message received. Aborting connection.";
constexpr char const kReceiveLost[] = "Receive lost due to full buffer";
constexpr char const kUnableToInitialise[] = "Unable to initialise packet interface";
constexpr char const kUnableToStart[] = "Unable to start packet interface";

// Back-end kinds.
constexpr char const kKindPipe[] = "pipe";
constexpr char const kKindNone[] = "none";
constexpr char const kKindVep[] = "vep";

// Core and packet memory diagnostics (printf formats).
constexpr char const kEepromOp[] = "EEPROM op x%X";
constexpr char const kDataReadUnalloc[] = "MMU: DataRead on unalloc packet x%X";
constexpr char const kDataReadBeyond[] = "MMU: DataRead beyond end of packet x%X (point x%X)";
constexpr char const kDataWriteUnalloc[] = "MMU: DataWrite on unalloc packet x%X";
constexpr char const kDataWriteBeyond[] = "MMU: DataWrite beyond end of packet x%X (pointer x%X)";
constexpr char const kPendingTxFull[] = "MMU: FIFO for pending Tx is full";
constexpr char const kInvalidTx[] = "MMU: Invalid Tx Packet #x%X";
constexpr char const kInvalidTxLength[] = "MMU: Invalid Tx Packet #x%X len x%X";
constexpr char const kTxFifoFull[] = "MMU: TxFIFO is full";
constexpr char const kRxFifoFull[] = "MMU: RxFIFO full. Packet lost";

// Packet dump.
constexpr char const kDumpVariable[] = "TOVARO_SMSC_DUMP";
constexpr char const kDumpToStderr[] = "stderr";
constexpr char const kDumpHeader[] = "\n#%06u %s len=%04u\n";
constexpr char const kDumpRecv[] = "Recv Packet";
constexpr char const kDumpSend[] = "Send Packet";

// The component.
constexpr char const kTargetName[] = "SMSC_91C111";
constexpr char const kTargetVersion[] = "1.00";
constexpr char const kTargetDescription[] = "SMSC 91C111 ethernet controller";
constexpr char const kTargetClass[] = "Target";
constexpr char const kParamEnabled[] = "enabled";
constexpr char const kParamEnabledDescription[] = "Host interface connection enabled";
constexpr char const kParamMacAddress[] = "mac_address";
constexpr char const kParamEthernetMac[] = "ethernet_mac";
constexpr char const kParamMacAddressDescription[] = "Host/model MAC address";
constexpr char const kParamPromiscuous[] = "promiscuous";
constexpr char const kParamPromiscuousDescription[] = "Put host into promiscuous mode";
constexpr char const kParamCacheSize[] = "cache_size";
constexpr char const kParamCacheSizeDescription[] = "Size of cache memory in SMSC MMU";
constexpr char const kParamNotLan911x[] = "not_lan911x";
constexpr char const kParamNotLan911xDescription[] = "Gracefully fail SMSC LAN911x driver probe";
constexpr char const kMacFormat[] = "%02x:%02x:%02x:%02x:%02x:%02x";
constexpr char const kMacAuto[] = "auto";
constexpr char const kMacAutomatic[] = "automatic";
constexpr char const kInterfaceVariable[] = "TOVARO_SMSC_INTERFACE";
constexpr char const kSignalProtocol[] = "ORVAN::zg.Signal";
constexpr char const kSlaveSuffix[] = "SMSC slave";
constexpr char const kAsyncSignalName[] = "SMSC::packet_received";
constexpr char const kPortBus[] = "wendra";
constexpr char const kPortClock[] = "clock";
constexpr char const kPortInterrupt[] = "intr";
constexpr char const kPortEth[] = "eth";
constexpr char const kPortState[] = "state";
constexpr char const kSlavePortBus[] = "wendra_s";

}  // namespace msg
}  // namespace smsc

#endif
