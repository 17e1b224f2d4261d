#ifndef MODELS_FIREWALL_MESSAGES_H
#define MODELS_FIREWALL_MESSAGES_H

// Texts of the firewall, each exactly as the system prints or publishes it.
// Names and values always travel as arguments of the formats below, never as
// formats.

namespace Firewall_ns {
namespace msg {

// Target information and debug view.
constexpr char const kTargetName[] = "Firewall";
constexpr char const kTargetDescription[] = "Firewall Controller IP";
constexpr char const kTargetVersion[] = "11.23.25";
constexpr char const kTargetClassification[] = "SystemIP";

// Configuration.
constexpr char const kNoDefaultRegions[] = "Default region configurations must be set at design-time for PE_1 FC";
constexpr char const kUnableToRead[] = "unable to read file";
constexpr char const kIllFormatted[] = "Ill-formatted input file";
constexpr char const kParserReportSeparator[] = ": ";
constexpr char const kConfigFile[] = "CONFIG_FILE";
constexpr char const kFirewallComponents[] = "FirewallComponents";
constexpr char const kComponentId[] = "ComponentID";
constexpr char const kRegions[] = "Regions";
constexpr char const kBaseAddress[] = "base_address";
constexpr char const kSize[] = "size";
constexpr char const kMulnpo2[] = "MULnPO2";

// Parameter descriptions.
constexpr char const kDescriptionSeLvl[] =
    "Level of the Security Extension implemented by the Firewall.         \n\t0x0 - SE.0 is implemented.         "
    "\n\t0x1 - SE.1 is implemented.         \n\t0x2 - SE.2 is implemented.         \n\tAll other values are Reserved.  "
    "       \n\tFor Firewall Components, other than 0, this field is Reserved and treated as RAZ / WI.\n";
constexpr char const kDescriptionSreLvl[] =
    "Level of the Save and Restore Extension implemented by the Firewall.         \n\t0x0 - SRE.0 is implemented.      "
    "   \n\t0x1 - SRE.1 is implemented.         \n\tAll other values are Reserved.         \n\tFor Firewall "
    "Components, other than 0, this field is Reserved and treated as RAZ/WI\n";
constexpr char const kDescriptionLdeLvl[] =
    "Level of the Lockdown Extension implemented by the Firewall.         \n\t0x0 - LDE.0 is implemented.         "
    "\n\t0x1 - LDE.1 is implemented.         \n\t0x2 - LDE.2 is implemented.         \n\tAll other values are "
    "Reserved.         \n\tFor Firewall Components, other than 0, this field is Reserved and treated as RAZ/WI.\n";
constexpr char const kDescriptionTeLvl[] =
    "Level of the Translation Extension implemented by Firewall Component 0.         \n\t0x0 - TE.0 is implemented.    "
    "     \n\t0x1 - TE.1 is implemented.         \n\t0x2 - TE.2 is implemented.         \n\tAll other values are "
    "Reserved.         \n\t(This field is always 0x0 when the FC_CAP0.PE_LVL is 0x0.)\n";
constexpr char const kDescriptionRseLvl[] =
    "Level of the Region Size Extension implemented by Firewall Component.         \n\t0x0 - RSE.0 is implemented.     "
    "    \n\t0x1 - RSE.1 is implemented.         \n\tAll other values are Reserved.         \n\t(This field is always "
    "0x0 when the FC_CAP0.PE_LVL is 0x0.)\n";
constexpr char const kDescriptionMeLvl[] =
    "Level of the Monitor Extension implemented by the Firewall Component.         \n\t0x0 - ME.0 is implemented.      "
    "   \n\t0x1 - ME.1 is implemented.         \n\t0x2 - ME.2 is implemented.         \n\tAll other values are "
    "Reserved.\n";
constexpr char const kDescriptionPeLvl[] =
    "Level of the Protection Extension implemented by the Firewall Component.         \n\t0x0 - PE.0 is implemented.   "
    "      \n\t0x1 - PE.1 is implemented.         \n\t0x2 - PE.2 is implemented.         \n\tAll other values are "
    "Reserved.\n";
constexpr char const kDescriptionMaSpt[] =
    "Firewall Component support for setting the memory type of the outgoing transaction.         \n\t0b0 - Not "
    "supported,         \n\t0b1 - Supported,         \n\tThis field is 0b0 when TE.0 is implemented.\n";
constexpr char const kDescriptionShSpt[] =
    "Firewall Component support for setting the shareability of the outgoing transaction.         \n\t0b0 - Not "
    "supported,         \n\t0b1 - Supported,         \n\tThis field is 0b0 when TE.0 is implemented.\n";
constexpr char const kDescriptionInstSpt[] =
    "Firewall Component support for checking whether the incoming transaction is an instruction          or data "
    "access and setting the instruction property of the outgoing transaction..         \n\t0b0 - Not supported,        "
    " \n\t0b1 - Supported\n";
constexpr char const kDescriptionPrivSpt[] =
    "Firewall Component support for checking the privileged level of the incoming transaction          and setting the "
    "privileged level of the outgoing transaction.          \n\t0b0 - Not supported,          \n\t0b1 - Supported\n";
constexpr char const kDescriptionNumMpe[] =
    "Number of MPEs implemented, per region, in the Firewall Component.         \n\t0b00 - 1 MPE per region,         "
    "\n\t0b01 - 2 MPE per region,         \n\t0b10 - 3 MPE per region,         \n\t0b11 - 4 MPE per region,         "
    "\n\tThis field is Reserved and treated as RAZ/WI when PE.0 is implemented.\n";
constexpr char const kDescriptionNumRgn[] =
    "Number of regions implemented in the Firewall Component. The number of regions implemented is NUM_RGN+1. This "
    "field is Reserved and treated as RAZ/WI when PE.0 is implemented.";
constexpr char const kDescriptionSingleMst[] =
    "Whether the Firewall Component supports a single MasterID.          \n\t0b0 - Firewall Component supports more "
    "than one MasterID.          \n\t0b1 - Firewall Component supports only one MasterID.\n";
constexpr char const kDescriptionProtSize[] =
    "Protection size, as defined by the Protection Size interface.         \n\tThe value of this field indicates the "
    "range of addresses which the Firewall Component protects         \n\t0x00 - 0B.         \n\t0x05 - 32B.         "
    "\n\t0x06 - 64B.         \n\t...         \n\t0x07 - 4KB.         \n\t0x08 - 8KB.         \n\t...         \n\t0x40 "
    "- 16EB.         \n\tAll other values are Reserved and treated as if 0x00.         \n\tThis field is Reserved and "
    "treated as RAZ/WI invalid for a Firewall Component which implements PE.0.         \n\tWhen this field reads as "
    "0x00 all transactions are considered to fail the protection logic checks.\n";
constexpr char const kDescriptionMstIdWidth[] =
    "Maximum MasterID field width of the Bus interfaces of the Firewall Component.          \n\t0x00 - 1 bit of "
    "MasterID          \n\t0x01 - 2 bits of MasterID          \n\t...          \n\t0x1F - 32 bits of MasterID          "
    "\n\tWhen a Firewall Component supports more than one Bus Slave or Master interface this field is set to the "
    "largest width used\n";
constexpr char const kDescriptionAddrWidth[] =
    "Maximum address field width of the Bus interfaces of the Firewall Component.         \n\t0x00 - 0x04 - Reserved   "
    "      \n\t0x05 - 5 bits of address         \n\t0x06 - 6 bits of address         \n\t...         \n\t0x40 - 64 "
    "bits of address         \n\tAll other values are Reserved.         \n\tWhen a Firewall Component supports more "
    "than one Bus Slave or Master interface this field is set to the largest width used.\n";
constexpr char const kDescriptionMxrs[] =
    "The Maximum Region Size the Firewall Component Supports         \n\t0x05 - 32B.         \n\t0x06 - 64B.         "
    "\n\t...         \n\t0x0C - 4KB.         \n\t0x0D - 8KB.         \n\t...         \n\t0x40 - 16EB.         \n\tAll "
    "other values are Reserved.         \n\tThis field is Reserved and treated as RAZ/WI invalid for a Firewall "
    "Component which implements PE.0\n";
constexpr char const kDescriptionNumFc[] =
    "Number of Firewall Components implemented.         \n\tThe number of Firewall Components which are implemented in "
    "the Firewall is NUM_FC+1.         \n\tFor Firewall Components, other than 0, this field is Reserved and treated "
    "as RAZ/WI.\n";
constexpr char const kDescriptionBypassVld[] =
    "Validity for the bypass mode implemented by the Firewall.         \n\t0x0 - Bypass mode invalid implemented.      "
    "   \n\t0x1 - Bypass mode valid implemented.         \n\tAll other values are Reserved.";
constexpr char const kDescriptionBypassIfSt[] =
    "Status of the bypass interface implemented by the Firewall.         \n\t0x0 - Bypass interface disabled.         "
    "\n\t0x1 - Bypass interface enabled.         \n\tAll other values are Reserved.";
constexpr char const kDescriptionMnrs[] =
    "Minimum region size supported by the Firewall Component, as 2 to the power (MNRS + 5) bytes.         \n\t0x0 - "
    "32B.         \n\t0x1 - 64B.         \n\t...         \n\t0x7 - 4KB.         \n\tThis field is Reserved and treated "
    "as RAZ/WI when PE.0 is implemented.\n";

// Children and ports.
constexpr char const kLoggerPrefix[] = "BusLogger";
constexpr char const kMapperPrefix[] = "BusMapper";
constexpr char const kBusSlaveName[] = "bus_slave";
constexpr char const kPortReset[] = "reset_signal";
constexpr char const kPortLockdown[] = "lockdown";
constexpr char const kPortIrq[] = "irq_signal";
constexpr char const kPortIrqTamper[] = "irq_signal_tamper";
constexpr char const kPortProgram[] = "wendra_program_iface";
constexpr char const kPortComponentS[] = "wendra_component_s";
constexpr char const kPortComponentM[] = "wendra_component_m";
constexpr char const kPortAliasS[] = "wendra_s";
constexpr char const kPortAliasM[] = "wendra_m";
constexpr char const kChildBusIn[] = "wendra_s";
constexpr char const kChildBusOut[] = "wendra_m";
constexpr char const kMapperOutput0[] = "wendra_m[0]";
constexpr char const kChildControl[] = "control";

// Trace sources.
constexpr char const kRegisterRead[] = "Ravlen.Info.RegisterRead";
constexpr char const kRegisterReadDescription[] =
    "Register read.\nDISPLAY %{NSECURE:(S|NS)} register read at %{OFFSET}, returns %{DATA}";
constexpr char const kReadInReset[] = "Ravlen.Info.ReadInReset";
constexpr char const kReadInResetDescription[] =
    "Register read during reset.\nDISPLAY %{NSECURE:(S|NS)} read at %{OFFSET} attempted during reset";
constexpr char const kIgnoredRead[] = "Ravlen.Info.IgnoredRead";
constexpr char const kIgnoredReadDescription[] =
    "Register read in reserved area.\nDISPLAY %{NSECURE:(S|NS)} read at %{OFFSET} attempted, ignored: reserved area.";
constexpr char const kReadFromWriteOnly[] = "Ravlen.Info.ReadFromWriteOnlyRegister";
constexpr char const kReadFromWriteOnlyDescription[] =
    "Register read of write only register.\nDISPLAY %{NSECURE:(S|NS)} read at %{OFFSET} attempted, ignored: "
    "write-only register.";
constexpr char const kRegisterWrite[] = "Ravlen.Info.RegisterWrite";
constexpr char const kRegisterWriteDescription[] =
    "Register write.\nDISPLAY %{NSECURE:(S|NS)} register write of %{DATA} to %{OFFSET}";
constexpr char const kWriteInReset[] = "Ravlen.Info.WriteInReset";
constexpr char const kWriteInResetDescription[] =
    "Register write during reset.\nDISPLAY %{NSECURE:(S|NS)} write of %{DATA} to %{OFFSET} attempted during reset";
constexpr char const kIgnoredWrite[] = "Ravlen.Info.IgnoredWrite";
constexpr char const kIgnoredWriteDescription[] =
    "Register write in reserved area.\nDISPLAY %{NSECURE:(S|NS)} write of %{DATA} to %{OFFSET} attempted, ignored: "
    "reserved area.";
constexpr char const kWriteToReadOnly[] = "Ravlen.Info.WriteToReadOnlyRegister";
constexpr char const kWriteToReadOnlyDescription[] =
    "Register write of read only register.\nDISPLAY %{NSECURE:(S|NS)} write of %{DATA} to %{OFFSET} attempted, "
    "ignored: read-only register.";
constexpr char const kUnalignedAccess[] = "Ravlen.Info.UnalignedAccessRegister";
constexpr char const kUnalignedAccessDescription[] =
    "Unaligned access to register.\nDISPLAY unaligned %{WRITE:(W|R)} access to  %{NSECURE:(S|NS)} %{OFFSET} "
    "attempted.";
constexpr char const kInitialised[] = "Ravlen.Info.Initialised";
constexpr char const kInitialisedDescription[] = "Initialised.\nDISPLAY Initialised.";
constexpr char const kResetting[] = "Ravlen.Info.Resetting";
constexpr char const kResettingDescription[] = "Resetting.\nDISPLAY Resetting.";

constexpr char const kFieldOffset[] = "OFFSET";
constexpr char const kFieldOffsetRegister[] = "Register access offset";
constexpr char const kFieldOffsetAccess[] = "Access offset";
constexpr char const kFieldNsecure[] = "NSECURE";
constexpr char const kFieldNsecureDescription[] = "True when the access is not a secure access";
constexpr char const kFieldData[] = "DATA";
constexpr char const kFieldDataReturned[] = "The data returned by the component";
constexpr char const kFieldDataWritten[] = "The data written to the register";
constexpr char const kFieldDataAddress[] = "The data written to the address";
constexpr char const kFieldWrite[] = "WRITE";
constexpr char const kFieldWriteDescription[] = "Write access";

// Debug view register groups: "Register FW" and the firewall component number.
constexpr char const kRegisterGroupPrefix[] = "Register FW";

}  // namespace msg
}  // namespace Firewall_ns

#endif
