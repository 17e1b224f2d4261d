#ifndef MODELS_VIRTIO_MESSAGES_H
#define MODELS_VIRTIO_MESSAGES_H

// Names and texts of the virtio devices and their transport, each exactly as
// the system uses or prints it.

namespace virtio_v1 {
namespace msg {

// Transport parameters shared by every device type.
constexpr char const kParamSecureAccesses[] = "secure_accesses";
constexpr char const kParamSecureAccessesDescription[] = "Make device generate transactions with NS=0";
constexpr char const kParamEnabled[] = "enabled";
constexpr char const kParamEnabledDescription[] =
    "Enable or disable device. If disabled, device can be accessed, but will not be activated";
constexpr char const kParamTransport[] = "transport";
constexpr char const kParamTransportDescription[] =
    "Choose legacy or modern virtio transport, if not specified, modern transport is used";
constexpr char const kDefaultTransport[] = "modern";
constexpr char const kLegacyTransport[] = "legacy";
constexpr char const kParamTargetEndian[] = "target_endian";
constexpr char const kParamTargetEndianDescription[] = "Target cpu endianness(0-LE, 1-BE)";

// Device core.
constexpr char const kSetFeaturesTwice[] = "Set features more than once, ignored";
/// Followed by the high feature word, 8 lower-case hexadecimal digits.
constexpr char const kLegacyHighFeatures[] = "Legacy device used high 32 feature bits 0x";
constexpr char const kVersion1Missing[] = "F_VERSION_1 feature should be specified for modern transport";
constexpr char const kIgnoreAckBits[] = "Ignore ACK bits other than QUEUE and CONFIG";
/// Followed by the offset in decimal.
constexpr char const kDeniedConfigWrite[] = "Denied the write to config space @";

// Queues; written after the queue prefix "<vq" index "-" name "> ".
constexpr char const kSetupTwice[] = "Setup the queue more than once, ignored";
constexpr char const kRingSizeMissing[] = "Ring size is not specified";
constexpr char const kSetupDescriptorTable[] = "Fail to setup descriptor table";
constexpr char const kSetupAvailableRing[] = "Fail to setup available ring";
constexpr char const kSetupUsedRing[] = "Fail to setup used ring";
constexpr char const kInvalidDescriptorIndex[] = "Found invalid descriptor index";
constexpr char const kDescriptorLoop[] = "Found unexpected loop in descriptor chain";
constexpr char const kUnexpectedIndirect[] = "Found unexpected indirect descriptor table";
constexpr char const kIndirectTooLarge[] = "Too large indirect descriptor table";
constexpr char const kIndirectUnreadable[] = "Failed to read indirect descriptor table";
constexpr char const kWritableBeforeReadable[] = "Writeable buffer not follow readable buffer";
constexpr char const kBufferTooLarge[] = "Too large data buffer";
constexpr char const kAvailableRingUnreadable[] = "Failed to read available ring";
constexpr char const kDescriptorUnreadable[] = "Failed to read descriptor";
constexpr char const kUsedRingUnwritable[] = "Failed to write used ring";

// Transport.
constexpr char const kPortBusSlave[] = "wendra_s";
constexpr char const kPortDma[] = "virtio_m";
constexpr char const kPortInterrupt[] = "intr";
constexpr char const kSlaveSuffix[] = "bus_slave";
constexpr char const kMasterSuffix[] = "dma_master";
constexpr char const kChildMasterBus[] = "wendra_m";
constexpr char const kChildMasterControl[] = "control";
constexpr char const kChildSlaveBus[] = "wendra_s";
constexpr char const kChildSlaveDevice[] = "device";
constexpr char const kQueueSizeTooLarge[] = "Queue's size exceeds the maximum limit";
constexpr char const kQueueSizeNotPowerOf2[] = "Queue's size is not power of 2";
constexpr char const kViewVersion[] = "11.23.25";
constexpr char const kRegisterGroup[] = "Default";

// Network device.
constexpr char const kParamMacAddress[] = "mac_address";
constexpr char const kParamMacAddressDescription[] =
    "Device MAC address, if not specified, a random MAC address is generated";
constexpr char const kParamChecksum[] = "checksum";
constexpr char const kParamChecksumDescription[] =
    "For checksum-offloaded packets, if 'tx' is specified, outgoings will be checksumed by VirtioNet device; 'rx' is "
    "specified for incomings; 'all' for both";
constexpr char const kParamOffload[] = "offload";
constexpr char const kParamOffloadDescription[] = "Offload TCP/UDP segmentation/receiving operations to host";
constexpr char const kDefaultOffload[] = "gso, gro";
constexpr char const kBridgeName[] = "hostbridge";
constexpr char const kBridgePortEth[] = "eth";
constexpr char const kBridgePortState[] = "state";
constexpr char const kQueueRx[] = "rx";
constexpr char const kQueueTx[] = "tx";
constexpr char const kTargetVersion[] = "unreleased";
constexpr char const kTargetClass[] = "Target";
constexpr char const kTransportName[] = "MMIO";
constexpr char const kDescriptionMiddle[] = " device over ";
constexpr char const kDescriptionEnd[] = " transport";
/// Followed by the address as six two-digit lower-case hexadecimal bytes joined by ":".
constexpr char const kOverrideMac[] = "Override mac address with ";
constexpr char const kNoReadableBuffer[] = "Found no readable buffer";
/// Followed by the frame length in decimal.
constexpr char const kFrameTooLarge[] = "Too large frame with size ";
constexpr char const kReadBufferFailed[] = "Failed to read buffer";
constexpr char const kReadTxBufferFailed[] = "Failed to read buffer in TX queue";
constexpr char const kInvalidTxFrame[] = "Invalid TX frame";
constexpr char const kInvalidRxFrame[] = "Invalid RX frame";
/// Followed by the length the host bridge gave, kHostHeaderTooLongEnd, the
/// largest it supports and kHostHeaderTooLongTail.
constexpr char const kHostHeaderTooLong[] = "Host header length ";
constexpr char const kHostHeaderTooLongEnd[] = " exceeds the largest supported (";
constexpr char const kHostHeaderTooLongTail[] = "): frames go without a host header";
constexpr char const kInvalidSmallBuffer[] = "Invalid small buffer";
constexpr char const kHeadBufferTooSmall[] = "Can not hold large frame in head buffer";
constexpr char const kNoAvailableBuffer[] = "No available buffer";
constexpr char const kWriteBufferFailed[] = "Failed to write buffer";

}  // namespace msg
}  // namespace virtio_v1

#endif
