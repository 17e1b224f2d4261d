// Every trace source the stand-in's models publish, by component kind: the
// names, fields, value sizes and enumerations a trace plug-in looks up, and
// enumeration names of our own where nothing outside decides them.

#include "stand-ins/zentra/TraceTables.h"

#include <iterator>

namespace zentra_standin {

namespace {

using namespace rows;

// Builds a row from a field array, taking the field count from the array's type: for kInstM, N is
// deduced as 15. Adding a field to an array therefore updates the count by itself. The array has
// to be a real array here; a pointer would not match this overload, because N could not be deduced
// from it.
template <std::size_t N>
constexpr TraceSourceRow source(char const* name, std::uint32_t kinds, TraceFieldRow const (&fields)[N])
{
    // The row keeps a pointer to the field array, not a copy, so the array has to outlive the row.
    // The arrays below are constexpr at namespace scope and so live as long as the program does.
    return {name, kinds, fields, N};
}
// The form for events that carry no data, such as INST_START or SYNC. A null pointer with a count
// of 0 makes any loop over the fields run zero times, and a TableSource built from such a row may
// be fired with null values.
constexpr TraceSourceRow source(char const* name, std::uint32_t kinds)
{
    return {name, kinds, nullptr, 0};
}

// Turns a kind into its place in a row's kinds mask, so that one row can serve several kinds: a
// kind numbered 3 gives 1u << 3 = 8. The mask has 32 bits, so kind numbers must stay below 32; a
// larger shift would be undefined, and the compiler rejects it in the constexpr masks below.
constexpr std::uint32_t bit(TraceKind kind)
{
    return 1u << kind;
}
// The two core kinds have separate bits because several events have a 64-bit address on one and a
// 32-bit address on the other. Such an event needs two rows of the same name, one under kA64 and
// one under kM, while kCores serves the events whose fields agree.
constexpr std::uint32_t kA64 = bit(kTraceCoreA64);
constexpr std::uint32_t kM = bit(kTraceCoreM);
constexpr std::uint32_t kCores = kA64 | kM;
constexpr std::uint32_t kGicd = bit(kTraceGicDistributor);
// The v3 and v4 kinds are always paired in these masks, so both get the same sources under the
// same names. That is why source names that begin with GICv3 also appear on the v4 components.
constexpr std::uint32_t kGicr = bit(kTraceGicv3Redistributor) | bit(kTraceGicv4Redistributor);
constexpr std::uint32_t kGicri = bit(kTraceGicv3RedistributorInternal) | bit(kTraceGicv4RedistributorInternal);
constexpr std::uint32_t kGicc = bit(kTraceGicCpuInterface);
constexpr std::uint32_t kIts = bit(kTraceGicv3Its) | bit(kTraceGicv4Its);
// The union of all interrupt-controller masks above. Only the two GICv3_RegUpdated sources use it;
// a new interrupt-controller mask has to be added here as well to receive them.
constexpr std::uint32_t kGic = kGicd | kGicr | kGicri | kGicc | kIts;

// Enumerations.

constexpr TraceEnumElement kArchProfile[] = {{0, "AR"}, {kArchProfileM, "M"}, {kArchProfileA64, "A64"}};
// A single element, used by a 4-byte field, so further feature values can be added without
// changing the record's layout.
constexpr TraceEnumElement kCoreFeatures[] = {{kFeatureHasRme, "HAS_RME"}};
// Covers 0 to 15 without a gap. Entry 13 names the supervisor stack pointer and 14 and 15 carry no
// mode suffix, so the suffix is no reliable guide to the register bank for those three.
constexpr TraceEnumElement kPhysId[] = {{0, "R0_usr"},   {1, "R1_usr"},  {2, "R2_usr"},   {3, "R3_usr"},
                                        {4, "R4_usr"},   {5, "R5_usr"},  {6, "R6_usr"},   {7, "R7_usr"},
                                        {8, "R8_usr"},   {9, "R9_usr"},  {10, "R10_usr"}, {11, "R11_usr"},
                                        {12, "R12_usr"}, {13, "SP_svc"}, {14, "LR"},      {15, "PC"}};
// The values are the AArch32 mode encodings as they stand in the low five bits of a status
// register, which is why they start at 0x10 and have gaps. They are matched by value, so the gaps
// must not be closed by renumbering.
constexpr TraceEnumElement kMode[] = {{0x10, "usr"}, {0x11, "fiq"}, {0x12, "irq"}, {0x13, "svc"}, {0x16, "mon"},
                                      {0x17, "abt"}, {0x1a, "hyp"}, {0x1b, "und"}, {0x1f, "sys"}};
// Value 5 is left out on purpose of the numbering: the numbers are AArch32 vector slots of four
// bytes each, so IRQ is 6 (6 * 4 = 0x18) and FIQ is 7 (0x1c). Moving IRQ down to 5 would name the
// wrong vector.
constexpr TraceEnumElement kVector[] = {{0, "Reset"},
                                        {1, "UndefinedInstruction"},
                                        {2, "SupervisorCall"},
                                        {3, "PrefetchAbort"},
                                        {4, "DataAbort"},
                                        {6, "IRQ"},
                                        {7, "FIQ"}};
constexpr TraceEnumElement kMemType[] = {
    {0, "Normal"}, {1, "Device-nGnRnE"}, {2, "Device-nGnRE"}, {3, "Device-nGRE"}, {4, "Device-GRE"}};
constexpr TraceEnumElement kCacheType[] = {{0, "NonCacheable"}, {1, "WriteThrough"}, {2, "WriteBack"}};
// Uses the architecture's two-bit shareability encoding, in which 1 is reserved. The list
// therefore goes from 0 to 2, and an element's position is not its value.
constexpr TraceEnumElement kShareability[] = {{0, "NonShareable"}, {2, "OuterShareable"}, {3, "InnerShareable"}};
constexpr TraceEnumElement kSide[] = {{0, "Instruction"}, {1, "Data"}};
constexpr TraceEnumElement kFunction[] = {{0, "Invalidate"}, {1, "Clean"}, {2, "CleanInvalidate"}, {3, "Zero"}};
// Used together with kFunction in CACHE_MAINTENANCE_OP: one event gives the operation in one field
// and its extent in another, so a clean by address is FUNCTION 1 with SCOPE 1.
constexpr TraceEnumElement kScope[] = {{0, "All"}, {1, "ByAddress"}, {2, "BySetWay"}, {3, "ByASID"}};
constexpr TraceEnumElement kDebugEvent[] = {
    {0, "Breakpoint"}, {1, "Watchpoint"}, {2, "HaltRequest"}, {3, "SoftwareStep"}};
constexpr TraceEnumElement kEtePacketType[] = {{0, "TraceInfo"}, {1, "Address"}, {2, "Atom"}, {3, "Exception"}};
constexpr TraceEnumElement kGptType[] = {{0, "Block"}, {1, "Table"}, {2, "Contiguous"}, {3, "Granules"}};
constexpr TraceEnumElement kCounterGroup[] = {{0, "CycleCounter"}, {1, "InstructionCounter"}, {2, "EventCounter"}};
// Names for the sources whose registers can be wider than 32 bits. SYSREG_UPDATE128 uses it for
// REG, and SYSREG_WRITE64 and SYSREG_WRITE128 use it for REGNUM, so a register added here gets its
// name in all three.
constexpr TraceEnumElement kSysregWide[] = {
    {0x4000, "TTBR0_EL1"}, {0x4001, "TTBR1_EL1"}, {0x6100, "TTBR0_EL2"}, {0x7100, "TTBR0_EL3"}, {0x4602, "PAR_EL1"}};
// Shared by SYSREG_UPDATE32 and SYSREG_UPDATE64. It is separate from kSysregWide, so a register
// reported by both the 64-bit and the 128-bit update sources needs an element in each table. The
// elements are not sorted by value, which rules out a binary search over them.
constexpr TraceEnumElement kSysregUpdate[] = {
    {0x4080, "SCTLR_EL1"}, {0x4600, "VBAR_EL1"}, {0x5a10, "CNTFRQ_EL0"}, {0x4210, "ESR_EL1"}, {0x4300, "FAR_EL1"}};
// Number 31 is named SP. In A64 instruction encodings 31 can mean either the stack pointer or the
// zero register; events of CORE_REGS64 use it for the stack pointer only as far as this name goes.
constexpr TraceEnumElement kCoreRegs64Id[] = {
    {0, "X0"},   {1, "X1"},   {2, "X2"},   {3, "X3"},   {4, "X4"},   {5, "X5"},   {6, "X6"},   {7, "X7"},
    {8, "X8"},   {9, "X9"},   {10, "X10"}, {11, "X11"}, {12, "X12"}, {13, "X13"}, {14, "X14"}, {15, "X15"},
    {16, "X16"}, {17, "X17"}, {18, "X18"}, {19, "X19"}, {20, "X20"}, {21, "X21"}, {22, "X22"}, {23, "X23"},
    {24, "X24"}, {25, "X25"}, {26, "X26"}, {27, "X27"}, {28, "X28"}, {29, "X29"}, {30, "X30"}, {31, "SP"}};
// Register groups are kept apart by the bits above the low byte: Z registers start at 0, P
// registers at 0x100, and FFR is 0x200. P1 is thus 0x100 + 1 = 0x101. The ids do not fit one byte,
// so the field that uses them must be at least two bytes wide; kVectorReg gives it four.
constexpr TraceEnumElement kVectorRegId[] = {{0, "Z0"},     {1, "Z1"},     {2, "Z2"},     {3, "Z3"},
                                             {0x100, "P0"}, {0x101, "P1"}, {0x200, "FFR"}};
// Split like the vector ids: horizontal slices from 0, vertical ones from 0x100, and ZT0 at 0x200.
// ZA1V is 0x101, which one byte would cut down to 1, the value of ZA1H; kMatrixReg therefore uses
// a 2-byte id.
constexpr TraceEnumElement kMatrixRegId[] = {
    {0, "ZA0H"}, {1, "ZA1H"}, {0x100, "ZA0V"}, {0x101, "ZA1V"}, {0x200, "ZT0"}};
constexpr TraceEnumElement kExceptionKind[] = {{0, "Synchronous"}, {1, "IRQ"}, {2, "FIQ"}, {3, "SError"}};
constexpr TraceEnumElement kSignalName[] = {{0, "nIRQ"}, {1, "nFIQ"}, {2, "nVIRQ"}, {3, "nVFIQ"}, {4, "nSEI"}};
// Takes its values from the same constants that fill the last member of the component rows near
// the end, so the type given for a component there can be looked up by name here.
constexpr TraceEnumElement kCacheInfoType[] = {
    {kCacheInstruction, "InstructionCache"}, {kCacheData, "DataCache"}, {kCacheUnified, "UnifiedCache"}};
// One numbering for messages in both directions and for all parts of the interrupt controller,
// since the four Comms sources share kComms. The numbers run from 0 to 9 without a gap.
constexpr TraceEnumElement kCommand[] = {{0, "SET"},     {1, "CLEAR"},      {2, "ACTIVATE"},   {3, "DEACTIVATE"},
                                         {4, "RELEASE"}, {5, "UPSTREAM"},   {6, "DOWNSTREAM"}, {7, "GENERATE_SGI"},
                                         {8, "QUIESCE"}, {9, "QUIESCE_ACK"}};
// The values are the command numbers of the interrupt translation service, so they have gaps and
// must not be renumbered. The virtual form of a command is its physical number plus 0x20: MAPTI is
// 0x0a and VMAPTI 0x2a. VMOVP, 0x22, has no physical counterpart at 0x02. The CommandStart sources
// below spell MAPVI and VMAPVI where this table has MAPTI and VMAPTI, so a name cannot be carried
// over from one to the other by text alone.
constexpr TraceEnumElement kCommandType[] = {
    {0x01, "KIND_MOVI"},   {0x03, "KIND_INT"},     {0x04, "KIND_CLEAR"}, {0x05, "KIND_SYNC"},   {0x08, "KIND_MAPD"},
    {0x09, "KIND_MAPC"},   {0x0a, "KIND_MAPTI"},   {0x0b, "KIND_MAPI"},  {0x0c, "KIND_INV"},    {0x0d, "KIND_INVALL"},
    {0x0e, "KIND_MOVALL"}, {0x0f, "KIND_DISCARD"}, {0x21, "KIND_VMOVI"}, {0x22, "KIND_VMOVP"},  {0x25, "KIND_VSYNC"},
    {0x29, "KIND_VMAPP"},  {0x2a, "KIND_VMAPTI"},  {0x2b, "KIND_VMAPI"}, {0x2d, "KIND_VINVALL"}};
// Value 0 means no error, so a zero-initialised TraceValue in the ERROR field reads as ERR_NONE.
constexpr TraceEnumElement kItsError[] = {{0, "ERR_NONE"},           {1, "ERR_DEVICE_OOR"}, {2, "ERR_ID_OOR"},
                                          {3, "ERR_COLLECTION_OOR"}, {4, "ERR_UNMAPPED"},   {5, "ERR_TIMEOUT"}};

// Core sources.

constexpr TraceFieldRow kCoreInfo[] = {named("ARCH_PROFILE", 1, kArchProfile), u8("MEM_ARCH"), u64("QUANTUM_SIZE"),
                                       named("DETAILED_CORE_FEATURES", 4, kCoreFeatures)};
// The order of these rows is the order of the values passed to TableSource::fire: PC is values[0],
// INST_COUNT values[7], DISASS values[9] and NSDESC2 values[14]. Inserting a field shifts the
// index of each one after it, so the code that fills the values has to change with it. The second
// address pair, PADDR2 and NSDESC2, has places of its own at the end.
constexpr TraceFieldRow kInstA64[] = {u64("PC"),
                                      u32("OPCODE"),
                                      named("MODE", 1, kMode),
                                      u8("ISET"),
                                      flag("NS"),
                                      u8("SECURITY_STATE"),
                                      u8("ITSTATE"),
                                      u64("INST_COUNT"),
                                      u64("LOCAL_TIME"),
                                      text("DISASS", kTextRoom),
                                      u8("SIZE"),
                                      u64("PADDR"),
                                      flag("NSDESC"),
                                      u64("PADDR2"),
                                      flag("NSDESC2")};
// The same 15 fields in the same order as kInstA64, with PC, PADDR and PADDR2 narrowed to 32 bits.
// The value indexes agree, so code that fills values by index can serve both kinds; keep the two
// arrays in step when adding a field.
constexpr TraceFieldRow kInstM[] = {u32("PC"),
                                    u32("OPCODE"),
                                    named("MODE", 1, kMode),
                                    u8("ISET"),
                                    flag("NS"),
                                    u8("SECURITY_STATE"),
                                    u8("ITSTATE"),
                                    u64("INST_COUNT"),
                                    u64("LOCAL_TIME"),
                                    text("DISASS", kTextRoom),
                                    u8("SIZE"),
                                    u32("PADDR"),
                                    flag("NSDESC"),
                                    u32("PADDR2"),
                                    flag("NSDESC2")};
constexpr TraceFieldRow kCoreRegs[] = {named("PHYS_ID", 1, kPhysId), u32("VALUE")};
// Shared by CPSR and XPSR, so XPSR is also reported in 64 bits. The upper half of the value is
// copied like the rest and has to be zero if it is unused.
constexpr TraceFieldRow kStatusRegister[] = {u64("VALUE")};
constexpr TraceFieldRow kSpsr[] = {u32("VALUE"), named("MODE", 1, kMode)};
// ID is one byte and VALUE four, yet the planned writer copies eight bytes for each integer. What
// a copy writes beyond its own field is replaced by the fields after it, and this works only
// because the integers are written in record order.
constexpr TraceFieldRow kVfpS[] = {u8("ID"), u32("VALUE"), u8("ALIASING"), u32("MASK")};
constexpr TraceFieldRow kVfpD[] = {u8("ID"), u64("VALUE"), u8("ALIASING")};
// The 16-byte VALUE still takes one entry in the values: its low 64 bits come from integer and its
// upper 64 bits from high. ALIASING is therefore values[2], as in kVfpD.
constexpr TraceFieldRow kVfpQ[] = {u8("ID"), u128("VALUE"), u8("ALIASING")};
constexpr TraceFieldRow kVfpSys[] = {u8("ID"), u32("VALUE")};
// Shared by CP15_WRITE and CP14_WRITE. VALUE and UPDATED_VALUE are separate because a register may
// keep something other than what was written, for example when some of its bits are read-only.
constexpr TraceFieldRow kCoprocessorWrite[] = {
    u8("CRn"),    u8("opc1"),           u8("CRm"),     u8("opc2"),      flag("NS"),
    u32("VALUE"), u32("UPDATED_VALUE"), flag("UNDEF"), text("REG_NAME")};
constexpr TraceFieldRow kMemmapDebugWrite[] = {u64("ADDR"), u8("EXT"), u32("VALUE"), flag("UNDEF"), text("REG_NAME")};
// The layout of eight A64 sources: the loads and stores of the CORE, NV2_CORE, NV2_CORE_128 and
// SVE families. Changing it changes the records of all eight. The source's name tells loads from
// stores, as no field does. DATA is a byte array, so its value carries a pointer and a length
// rather than an integer, and SIZE has to be filled separately.
constexpr TraceFieldRow kCoreAccessA64[] = {u64("VADDR"),       u8("RESPONSE"),     u8("LOCK"),       u8("TRANS"),
                                            u16("SIZE"),        u8("ELEMENT_SIZE"), bytes("DATA"),    u8("TAG_CHECKED"),
                                            u8("TAG_CHECKED2"), u8("PADDR_TAG"),    u8("ACCESS_TYPE")};
// kCoreAccessA64 with a 32-bit VADDR; the other ten fields and their indexes are equal. It serves
// the same eight source names on the M kind.
constexpr TraceFieldRow kCoreAccessM[] = {u32("VADDR"),       u8("RESPONSE"),     u8("LOCK"),       u8("TRANS"),
                                          u16("SIZE"),        u8("ELEMENT_SIZE"), bytes("DATA"),    u8("TAG_CHECKED"),
                                          u8("TAG_CHECKED2"), u8("PADDR_TAG"),    u8("ACCESS_TYPE")};
// Reports only the address and the size of the zeroed range; there is no DATA field, since the
// contents follow from the operation.
constexpr TraceFieldRow kCacheZero[] = {u64("VADDR"), u8("RESPONSE"), u16("SIZE"), u8("TAG_CHECKED"), u8("PADDR_TAG")};
constexpr TraceFieldRow kSetAllocTags[] = {u64("VADDR"), u8("RESPONSE"), u16("SIZE"), u8("TAG")};
// One layout for tag loads and stores. TAGS states its room explicitly instead of taking the
// default that DATA uses elsewhere, so longer tag lists need this number raised.
constexpr TraceFieldRow kMemtag[] = {u64("VADDR"), u8("RESPONSE"), u8("NUM_GRANULES"), bytes("TAGS", 64)};
constexpr TraceFieldRow kCoreEndian[] = {u8("BE8")};
// VECTOR is two bytes wide although the numbers in kVector fit one. kExceptionM differs only in
// the width of PC, and both use the same vector names.
constexpr TraceFieldRow kExceptionA64[] = {u64("PC"), named("VECTOR", 2, kVector)};
constexpr TraceFieldRow kExceptionM[] = {u32("PC"), named("VECTOR", 2, kVector)};
constexpr TraceFieldRow kModeChange[] = {named("MODE", 1, kMode)};
// BRA_DIR and BRA_INDIR share this layout, so only the source's name tells a direct branch from an
// indirect one. The originating instruction set is not included here; kExceptionReturnA64 does
// carry it, as ISET in values[1], which moves TARGET_PC to values[2].
constexpr TraceFieldRow kBranchA64[] = {u64("PC"), u64("TARGET_PC"), u8("TARGET_ISET"), u64("INST_COUNT")};
constexpr TraceFieldRow kBranchM[] = {u32("PC"), u32("TARGET_PC"), u8("TARGET_ISET"), u64("INST_COUNT")};
constexpr TraceFieldRow kExceptionReturnA64[] = {u64("PC"), u8("ISET"), u64("TARGET_PC"), u8("TARGET_ISET"),
                                                 u64("INST_COUNT")};
constexpr TraceFieldRow kExceptionReturnM[] = {u32("PC"), u8("ISET"), u32("TARGET_PC"), u8("TARGET_ISET"),
                                               u64("INST_COUNT")};
// Keep this to one integer field. A record of one word and no text or byte array is what
// TableSource::fireInline copies directly; a class whose record also held a second field would
// take the longer path through fire at each slice.
constexpr TraceFieldRow kPeriodic[] = {u64("INST_COUNT")};
constexpr TraceFieldRow kSyscall[] = {u32("IMM")};
// The text is passed as a pointer to a zero-terminated string in the value's data member; null
// data gives an empty message.
constexpr TraceFieldRow kGenericEvent[] = {text("MESSAGE", kTextRoom)};

// Memory-system sources of a core.

constexpr TraceFieldRow kTtbRead[] = {
    named("SIDE", 1, kSide), u8("DESC_KIND"), u8("STAGE"),    s8("LEVEL"), u64("PADDR"), u64("DATA"),
    u8("ABORTED"),           u64("OUTADDR"),  u8("REGIME_EL")};
constexpr TraceFieldRow kTtbWrite[] = {
    named("SIDE", 1, kSide), u8("DESC_KIND"), u8("STAGE"), s8("LEVEL"), u64("PADDR"), u64("DATA"),
    u64("OUTADDR"),          u8("REGIME_EL")};
// The 128-bit descriptor is given as two 64-bit fields with the high half first, so it takes two
// entries: values[4].integer is the high half and values[5].integer the low one. This differs from
// a u128 field, which takes one entry and puts its upper half in high. DESC_KIND of the 64-bit
// form is absent, so LEVEL moves from index 3 to 2.
constexpr TraceFieldRow kD128TtbRead[] = {named("SIDE", 1, kSide), u8("STAGE"),     s8("LEVEL"),   u64("PADDR"),
                                          u64("DATA_HIGH"),        u64("DATA_LOW"), u8("ABORTED"), u64("OUTADDR"),
                                          u8("REGIME_EL")};
// Without ABORTED, like kTtbWrite: OUTADDR is values[6] and REGIME_EL values[7], each one lower
// than in kD128TtbRead.
constexpr TraceFieldRow kD128TtbWrite[] = {named("SIDE", 1, kSide), u8("STAGE"),     s8("LEVEL"),    u64("PADDR"),
                                           u64("DATA_HIGH"),        u64("DATA_LOW"), u64("OUTADDR"), u8("REGIME_EL")};
constexpr TraceFieldRow kControlBits[] = {flag("AIE_ENABLED")};
// Outer and inner attributes use the same kCacheType names but separate fields, each followed by
// its read-allocate and write-allocate flags. The outer group starts at values[10] and the inner
// one at values[13], so swapping them would still give well-formed records with wrong contents.
constexpr TraceFieldRow kMmuTrans[] = {named("SIDE", 1, kSide),
                                       u8("PAGESIZE"),
                                       u64("VADDR"),
                                       u64("PADDR"),
                                       u16("ASID"),
                                       u16("VMID"),
                                       flag("Hyp"),
                                       flag("nG"),
                                       flag("NSDESC"),
                                       named("MEMTYPE", 1, kMemType),
                                       named("OUTERCACHE_TYPE", 1, kCacheType),
                                       flag("OUTERCACHE_RA"),
                                       flag("OUTERCACHE_WA"),
                                       named("INNERCACHE_TYPE", 1, kCacheType),
                                       flag("INNERCACHE_RA"),
                                       flag("INNERCACHE_WA"),
                                       named("SH", 1, kShareability),
                                       u8("PAS")};
constexpr TraceFieldRow kCacheMaintenance[] = {named("SIDE", 1, kSide), named("FUNCTION", 1, kFunction),
                                               named("SCOPE", 1, kScope), u64("DATA")};
// TYPE uses kGptType and comes last, after ABORTED. LEVEL is signed, as in the translation table
// sources, and is values[1] here because there is no STAGE before it.
constexpr TraceFieldRow kGptLookup[] = {named("SIDE", 1, kSide), s8("LEVEL"),   u64("PADDR"),
                                        u64("DESTADDR"),         u64("DATA"),   u8("GPI"),
                                        u8("PAGEBITS"),          u8("ABORTED"), named("TYPE", 1, kGptType)};
constexpr TraceFieldRow kHdbss[] = {u64("ENTRY_INDEX"), u64("ENTRY_ADDR"), u64("ENTRY_DATA"), u64("IPA"),
                                    flag("NSIPA"),      u8("TTWL"),        flag("VALID"),     flag("WAS_ABORTED")};
// A 64-bit coprocessor access is encoded with CRm and one opcode only, so CRn and the second
// opcode of kCoprocessorWrite have no place here. VALUE is therefore values[3] instead of
// values[5].
constexpr TraceFieldRow kCp15Write64[] = {
    u8("CRm"), u8("opc"), flag("NS"), u64("VALUE"), u64("UPDATED_VALUE"), flag("UNDEF"), text("REG_NAME")};
// The three update sources share the shape of a 4-byte REG and a VALUE and differ in the value's
// width. The 128-bit one also takes its names from kSysregWide rather than kSysregUpdate, so the
// same REG number can have a name in one source and none in another.
constexpr TraceFieldRow kSysregUpdate32[] = {named("REG", 4, kSysregUpdate), u32("VALUE")};
constexpr TraceFieldRow kSysregUpdate64[] = {named("REG", 4, kSysregUpdate), u64("VALUE")};
constexpr TraceFieldRow kSysregUpdate128[] = {named("REG", 4, kSysregWide), u128("VALUE")};
constexpr TraceFieldRow kDebugEventFields[] = {named("EVENT", 1, kDebugEvent), u64("VALUE")};
constexpr TraceFieldRow kPmuOverflow[] = {u8("INDEX"), u16("EVENT_ID"), named("COUNTER_GROUP", 1, kCounterGroup)};
// Recorded and discarded samples have equal field widths and differ only in the name of the first
// field. The names are what a consumer looks up, so the two arrays cannot be merged.
constexpr TraceFieldRow kSpeRecorded[] = {u64("BUFFER_ADDRESS"), u16("SIZE"), bytes("DATA")};
constexpr TraceFieldRow kSpeDiscarded[] = {u64("BUFFER_POINTER"), u16("SIZE"), bytes("DATA")};
constexpr TraceFieldRow kBte[] = {u64("PC"), u32("OPCODE"), u8("BTYPE")};
// The packet's size travels in the length of the byte array, so there is no size field beside it
// as there is for the memory accesses.
constexpr TraceFieldRow kEtePackets[] = {named("TYPE", 1, kEtePacketType), bytes("PACKET")};
// Serves MEMORY_READ_ACCESS and MEMORY_WRITE_ACCESS on both core kinds. ADDR is 64 bits wide even
// for M cores, so one row per source is enough here, unlike CORE_LOADS and CORE_STORES.
constexpr TraceFieldRow kMemoryAccess[] = {u8("CORE"), u8("SIZE"),  u64("ADDR"), flag("NSDESC"), bytes("DATA"),
                                           u8("LOCK"), u8("TRANS"), u8("PRIV"),  u8("RESPONSE")};

// 64-bit, vector, matrix, system-register and generic sources.

constexpr TraceFieldRow kCoreRegs64[] = {named("ID", 1, kCoreRegs64Id), u64("VALUE")};
// The id is four bytes wide to hold values such as 0x101, and VALUE is a byte array because the
// length of a vector or predicate register varies. The same layout serves SVE_REG_WRITE and
// SVE_REG_UPDATE.
constexpr TraceFieldRow kVectorReg[] = {named("ID", 4, kVectorRegId), bytes("VALUE")};
constexpr TraceFieldRow kMatrixReg[] = {named("ID", 2, kMatrixRegId), bytes("VALUE")};
constexpr TraceFieldRow kSysregWrite64[] = {named("REGNUM", 4, kSysregWide), u64("VALUE"), u64("UPDATED_VALUE")};
// Both values are 16 bytes, so each of the entries values[1] and values[2] needs integer and high
// set. A high left at its default of 0 reports a value whose upper half is zero.
constexpr TraceFieldRow kSysregWrite128[] = {named("REGNUM", 4, kSysregWide), u128("VALUE"), u128("UPDATED_VALUE")};
// The integers come first, followed by a text and a byte array. TableSource writes the integers
// before it fills these two areas, so the areas may sit at the end or, as in the register sources,
// between integers.
constexpr TraceFieldRow kExceptionReason[] = {u32("CODE"), flag("TAKEN"), named("KIND", 1, kExceptionKind),
                                              text("REASON", kTextRoom), bytes("SYNDROME", 64)};
constexpr TraceFieldRow kSignal[] = {u32("NUMBER"), flag("ASSERTED"), named("SIGNAL", 1, kSignalName),
                                     text("DESCRIPTION", kTextRoom), bytes("PAYLOAD", 64)};

// Components below the cluster.

constexpr TraceFieldRow kCacheInfo[] = {named("CACHE_TYPE", 1, kCacheInfoType)};
// Shared by the fill, eviction, clean and invalidate sources of a cache. The line is identified
// both by address and security state and by its set and way.
constexpr TraceFieldRow kCacheLine[] = {u64("PADDR"), flag("NS"), u32("SET"), u32("WAY")};
// The largest layout of the table, with 27 fields. MMU_TLB_EVICT keeps 12 of them in the same
// relative order but starts without SIDE, so VBASE is values[2] here and values[1] there; one set
// of values cannot serve both sources. The spelling NSDesc differs from NSDESC in kMmuTrans, and a
// lookup by field name has to use the right one.
constexpr TraceFieldRow kTlbFill[] = {named("SIDE", 1, kSide),
                                      u8("PAGESIZE"),
                                      u64("VBASE"),
                                      u64("PBASE"),
                                      u16("ASID"),
                                      u16("VMID"),
                                      flag("NS"),
                                      flag("Hyp"),
                                      u8("REGIME_EL"),
                                      flag("nG"),
                                      flag("NSDesc"),
                                      named("MEMTYPE", 1, kMemType),
                                      named("OUTERCACHE_TYPE", 1, kCacheType),
                                      flag("OUTERCACHE_RA"),
                                      flag("OUTERCACHE_WA"),
                                      named("INNERCACHE_TYPE", 1, kCacheType),
                                      flag("INNERCACHE_RA"),
                                      flag("INNERCACHE_WA"),
                                      named("SH", 1, kShareability),
                                      flag("XN"),
                                      flag("PXN"),
                                      flag("X16HINT"),
                                      flag("XS"),
                                      u8("PAS"),
                                      u8("SECURITY_STATE"),
                                      flag("ASSURED"),
                                      flag("AMEC")};
constexpr TraceFieldRow kTlbEvict[] = {u8("PAGESIZE"), u64("VBASE"), u64("PBASE"),         u16("ASID"),
                                       u16("VMID"),    flag("NS"),   flag("Hyp"),          u8("REGIME_EL"),
                                       flag("nG"),     u8("PAS"),    u8("SECURITY_STATE"), flag("AMEC")};
// REGIME_EL comes before Hyp here, at values[7] and values[8]. kWalkCacheEvict has them the other
// way round, so its values cannot be filled as a mere prefix of these, although the first seven
// fields agree.
constexpr TraceFieldRow kWalkCacheFill[] = {
    u8("PAGESIZE"),  u64("VBASE"), s8("LEVEL"),     u64("PADDR"),  u16("ASID"),     u16("VMID"),      flag("NS"),
    u8("REGIME_EL"), flag("Hyp"),  flag("NSTable"), u8("APTable"), flag("XNTable"), flag("PXNTable"), flag("ASSURED")};
constexpr TraceFieldRow kWalkCacheEvict[] = {u8("PAGESIZE"), u64("VBASE"), s8("LEVEL"), u64("PADDR"),   u16("ASID"),
                                             u16("VMID"),    flag("NS"),   flag("Hyp"), u8("REGIME_EL")};
// Used for both kinds of allocation, ALLOC_LINEFILL and ALLOC_WRITE. ENTRY_INDEX is also the field
// by which ENTRY_BECOMES_INVALID and ENTRY_SET_DIRTY name their entry, which lets a consumer
// relate the events to each other.
constexpr TraceFieldRow kPVCacheAlloc[] = {u64("NS_ADDR"), u32("ENTRY_INDEX"), u32("MEMORY_ATTRIBUTES"), u8("PAS")};
constexpr TraceFieldRow kPVCacheInvalid[] = {u32("ENTRY_INDEX")};
constexpr TraceFieldRow kPVCacheDirty[] = {u32("ENTRY_INDEX"), u8("STATUS")};
constexpr TraceFieldRow kAtomicSlaveAccess[] = {u32("MASTER"),        u64("PADDR"),        flag("NS"),
                                                u8("OPERATION"),      u8("ACCESS_RESULT"), u64("OPERAND_VALUE"),
                                                u64("COMPARE_VALUE"), u64("LOAD_VALUE"),   u64("STORE_VALUE")};
// Field names are lower case here, unlike those of the other sources. They are data for consumers
// to look up, so changing their case to match the rest would change what is published.
constexpr TraceFieldRow kFarAtomic[] = {
    u32("master_id"),     u64("trans_begin_address"), flag("ns"), u8("atomic_operation"),
    u64("incoming_data"), u64("prior_data"),          u64("data")};

// Interrupt-controller sources.

constexpr TraceFieldRow kRegisterRead32[] = {u32("VALUE"), text("REG_NAME"), u8("BANKED"), u8("A3"),
                                             u8("A2"),     u8("A1"),         u8("A0")};
constexpr TraceFieldRow kRegisterRead64[] = {u64("VALUE"), text("REG_NAME"), u8("BANKED"), u8("A3"),
                                             u8("A2"),     u8("A1"),         u8("A0")};
// Adds UPDATED_VALUE after VALUE, so REG_NAME is values[2] rather than values[1] and BANKED to A0
// are values[3] to values[7]. The 64-bit form keeps these indexes and only widens the two values.
constexpr TraceFieldRow kRegisterWrite32[] = {
    u32("VALUE"), u32("UPDATED_VALUE"), text("REG_NAME"), u8("BANKED"), u8("A3"), u8("A2"), u8("A1"), u8("A0")};
constexpr TraceFieldRow kRegisterWrite64[] = {
    u64("VALUE"), u64("UPDATED_VALUE"), text("REG_NAME"), u8("BANKED"), u8("A3"), u8("A2"), u8("A1"), u8("A0")};
constexpr TraceFieldRow kRegUpdated32[] = {u32("VALUE"), text("REG_NAME")};
constexpr TraceFieldRow kRegUpdated64[] = {u64("VALUE"), text("REG_NAME")};
// DATA_LENGTH is a field of its own beside the length that the byte array's value carries.
// TableSource derives neither from the other, so whoever fires the event has to set both.
// DATA_LENGTH is one byte and can state at most 255.
constexpr TraceFieldRow kComms[] = {named("COMMAND", 1, kCommand), u8("DATA_LENGTH"), bytes("DATA")};

// Serves MOVI and MAPI. MAPI names no separate physical interrupt id, which is why it can share
// this layout while MAPVI needs PHYSICAL_ID in kMapvi.
constexpr TraceFieldRow kMovi[] = {u32("DEVICE"), u32("ID"), u16("COLLECTION")};
// The layout of the commands that name just one event of one device: INT, CLEAR, INV and DISCARD.
// A field added for one of them would appear in all four.
constexpr TraceFieldRow kDeviceId[] = {u32("DEVICE"), u32("ID")};
constexpr TraceFieldRow kSyncCommand[] = {u64("TARGET")};
// VALID comes first, as in kMapc and kVmapp, because these commands also remove a mapping when it
// is clear.
constexpr TraceFieldRow kMapd[] = {flag("VALID"), u32("DEVICE"), u64("ITT_ADDRESS"), u8("SIZE")};
constexpr TraceFieldRow kMapc[] = {flag("VALID"), u16("COLLECTION"), u64("TARGET")};
constexpr TraceFieldRow kMapvi[] = {u32("DEVICE"), u32("ID"), u32("PHYSICAL_ID"), u16("COLLECTION")};
constexpr TraceFieldRow kInvall[] = {u16("COLLECTION")};
constexpr TraceFieldRow kMovall[] = {u64("SOURCE"), u64("TARGET")};
constexpr TraceFieldRow kVmapp[] = {flag("VALID"), u16("VCPU"), u64("TARGET_ADDRESS"), u64("VPT_ADDRESS"), u8("SIZE")};
// Shared by VMAPI and VMOVI. DEVICE is 16 bits wide here and in kVmapvi, but 32 bits in the
// physical commands, so the record offsets of the following fields differ between the two
// families.
constexpr TraceFieldRow kVmapi[] = {u16("DEVICE"), u16("VCPU"), u32("ID"), u32("PHYSICAL_ID")};
constexpr TraceFieldRow kVmapvi[] = {u16("DEVICE"), u16("VCPU"), u32("ID"), u32("VIRTUAL_ID"), u32("PHYSICAL_ID")};
constexpr TraceFieldRow kVmovp[] = {u16("VCPU"), u64("TARGET_ADDRESS"), u16("SEQUENCE_NUM"), u16("ITS_LIST")};
// Used by VINVALL and VSYNC and also by GICv3_VMAPP_Unmap, each of which needs only the virtual
// processor's number.
constexpr TraceFieldRow kVcpu[] = {u16("VCPU")};
// Both enumerations are four bytes wide although their numbers fit one. SUCCESS is a separate
// value from ERROR, so the firing code has to keep the two consistent.
constexpr TraceFieldRow kCommandComplete[] = {named("COMMAND_TYPE", 4, kCommandType), named("ERROR", 4, kItsError),
                                              flag("SUCCESS")};
// Used by GICv3_TableWalk_Device and by GICv3_MAPDMap, so the mapping event and a later walk that
// finds it report the same three fields.
constexpr TraceFieldRow kWalkDevice[] = {u32("DEVICE_ID"), u64("ITT_ADDRESS"), u8("INTERRUPT_BITS")};
constexpr TraceFieldRow kWalkVcpu[] = {u16("VCPU"), u64("TARGET"), u64("VPT_ADDRESS"), u8("VINTERRUPT_BITS")};
// A table entry for a physical interrupt ends with its collection; kWalkIttVlpi, the virtual case,
// ends with VCPU instead. The first three indexes agree and both last fields are 16 bits wide, but
// they are separate sources because the last number means different things.
constexpr TraceFieldRow kWalkItt[] = {u64("ITT_ADDRESS"), u32("ID"), u32("PHYSICAL_ID"), u16("COLLECTION_ID")};
constexpr TraceFieldRow kWalkIttVlpi[] = {u64("ITT_ADDRESS"), u32("ID"), u32("PHYSICAL_ID"), u16("VCPU")};
constexpr TraceFieldRow kWalkCollection[] = {u64("ID"), u64("TARGET")};
constexpr TraceFieldRow kInvalidTarget[] = {u64("PROCESSOR_NUM")};
constexpr TraceFieldRow kDeviceIdOnly[] = {u32("DEVICE_ID")};
constexpr TraceFieldRow kIttInvalid[] = {u64("ITT_ADDRESS"), u32("ID")};
constexpr TraceFieldRow kCollectionInvalid[] = {u16("ID")};
// The four data fields together hold one whole command of the translation service, which is 4 * 8
// = 32 bytes long. OFFSET comes before them and the decoded name after VALID.
constexpr TraceFieldRow kCommandDecode[] = {u32("OFFSET"), u64("DATA_0"), u64("DATA_1"),       u64("DATA_2"),
                                            u64("DATA_3"), flag("VALID"), text("COMMAND_NAME")};
constexpr TraceFieldRow kVmappMap[] = {u16("VCPU"), u64("TARGET_ADDRESS"), u64("VPT_ADDRESS")};
constexpr TraceFieldRow kMapcMap[] = {u16("COLLECTION_ID"), u64("ADDRESS")};
constexpr TraceFieldRow kMapcMonolithic[] = {u16("COLLECTION_ID"), u32("PROC_NUM")};
constexpr TraceFieldRow kCollectionId[] = {u16("COLLECTION_ID")};
constexpr TraceFieldRow kVmapiMapping[] = {u32("DEVICE_ID"),   u64("ITT_ADDRESS"), u32("ID"),
                                           u32("PHYSICAL_ID"), u32("VIRTUAL_ID"),  u16("VCPU")};
// Gives both the old and the new virtual processor. MOVE_REQUIRED tells whether a move was needed,
// so a command that changes nothing can still be reported. kMoviMapping does the same for
// collections.
constexpr TraceFieldRow kVmoviMapping[] = {u32("DEVICE_ID"), u32("ID"),       u32("VIRTUAL_ID"),    u32("PHYSICAL_ID"),
                                           u16("OLD_VCPU"),  u16("NEW_VCPU"), flag("MOVE_REQUIRED")};
constexpr TraceFieldRow kMapiMapping[] = {u32("DEVICE_ID"), u64("ITT_ADDRESS"), u32("ID"), u32("PHYSICAL_ID"),
                                          u16("COLLECTION_ID")};
constexpr TraceFieldRow kDiscardMapping[] = {u32("DEVICE_ID"), u64("ITT_ADDRESS"), u32("ID")};
constexpr TraceFieldRow kMoviMapping[] = {u32("DEVICE_ID"),     u64("ITT_ADDRESS"),       u32("ID"),
                                          u32("PHYSICAL_ID"),   u16("OLD_COLLECTION_ID"), u16("NEW_COLLECTION_ID"),
                                          flag("MOVE_REQUIRED")};
// The start and the status event share the DEVICE_ID and EVENT_ID pair, by which a consumer can
// match the two; only the last flag differs in name.
constexpr TraceFieldRow kTranslationStart[] = {u32("DEVICE_ID"), u32("EVENT_ID"), flag("START")};
constexpr TraceFieldRow kTranslationStatus[] = {u32("DEVICE_ID"), u32("EVENT_ID"), flag("SUCCESS")};
// One flag covers both directions: 1 for an interrupt that becomes pending and 0 for one whose
// pending state is cleared. The virtual form puts VPTADDR before the flag, which moves it from
// values[1] to values[2].
constexpr TraceFieldRow kLpiPending[] = {u32("INTERRUPT_ID"), flag("SETnCLEAR")};
constexpr TraceFieldRow kVlpiPending[] = {u32("INTERRUPT_ID"), u64("VPTADDR"), flag("SETnCLEAR")};

// Rows are picked by mask, and ComponentSources lists them in this order, so moving a row changes
// its place in a component's list. A name may occur twice only if the masks share no bit: INST
// appears under kA64 and kM, so either core kind gets exactly one. If they overlapped, a component
// would list two sources of that name and a lookup by name could not tell them apart. TableSource
// keeps a reference to its row, which is valid throughout because the table has static storage.
constexpr TraceSourceRow kSources[] = {
    // Every core.
    source("CORE_INFO", kCores, kCoreInfo),
    source("INST", kA64, kInstA64),
    source("INST", kM, kInstM),
    source("INST_START", kCores),
    source("INST_END", kCores),
    source("CCFAIL", kCores),
    source("CORE_REGS", kCores, kCoreRegs),
    source("CPSR", kA64, kStatusRegister),
    source("XPSR", kM, kStatusRegister),
    source("SPSR", kA64, kSpsr),
    source("VFP_S_REGS", kCores, kVfpS),
    source("VFP_D_REGS", kCores, kVfpD),
    source("VFP_Q_REGS", kCores, kVfpQ),
    source("VFP_SYS_REGS", kCores, kVfpSys),
    source("CP15_WRITE", kA64, kCoprocessorWrite),
    source("CP14_WRITE", kA64, kCoprocessorWrite),
    source("MEMMAP_DEBUG_WRITE", kA64, kMemmapDebugWrite),
    source("CORE_STORES", kA64, kCoreAccessA64),
    source("CORE_STORES", kM, kCoreAccessM),
    source("CORE_LOADS", kA64, kCoreAccessA64),
    source("CORE_LOADS", kM, kCoreAccessM),
    source("NV2_CORE_STORES", kA64, kCoreAccessA64),
    source("NV2_CORE_STORES", kM, kCoreAccessM),
    source("NV2_CORE_LOADS", kA64, kCoreAccessA64),
    source("NV2_CORE_LOADS", kM, kCoreAccessM),
    source("NV2_CORE_128_STORES", kA64, kCoreAccessA64),
    source("NV2_CORE_128_STORES", kM, kCoreAccessM),
    source("NV2_CORE_128_LOADS", kA64, kCoreAccessA64),
    source("NV2_CORE_128_LOADS", kM, kCoreAccessM),
    source("SVE_STORES", kA64, kCoreAccessA64),
    source("SVE_STORES", kM, kCoreAccessM),
    source("SVE_LOADS", kA64, kCoreAccessA64),
    source("SVE_LOADS", kM, kCoreAccessM),
    source("DATA_CACHE_ZERO", kCores, kCacheZero),
    source("DATA_CACHE_SET_ALLOC_TAGS", kCores, kSetAllocTags),
    source("MEMTAG_STORES", kCores, kMemtag),
    source("MEMTAG_LOADS", kCores, kMemtag),
    source("CORE_ENDIAN", kCores, kCoreEndian),
    source("EXCEPTION", kA64, kExceptionA64),
    source("EXCEPTION", kM, kExceptionM),
    source("EXCEPTION_END", kCores),
    source("MODE_CHANGE", kCores, kModeChange),
    source("BRA_DIR", kA64, kBranchA64),
    source("BRA_DIR", kM, kBranchM),
    source("BRA_INDIR", kA64, kBranchA64),
    source("BRA_INDIR", kM, kBranchM),
    source("EXCEPTION_RETURN", kA64, kExceptionReturnA64),
    source("EXCEPTION_RETURN", kM, kExceptionReturnM),
    source("PERIODIC", kCores, kPeriodic),
    source("SYNC", kCores),
    source("SYSCALL", kCores, kSyscall),
    source("EVENT", kCores, kGenericEvent),
    // Memory-system sources of the cores.
    source("MMU_TTB_READ", kA64, kTtbRead),
    source("MMU_TTB_WRITE", kA64, kTtbWrite),
    source("MMU_D128_TTB_READ", kA64, kD128TtbRead),
    source("MMU_UPDATE_CONTROL_BITS", kA64, kControlBits),
    source("MMU_D128_TTB_WRITE", kA64, kD128TtbWrite),
    source("MMU_TRANS", kA64, kMmuTrans),
    source("FLUSHALLMAPPINGS_END", kA64),
    source("CACHE_MAINTENANCE_OP", kA64, kCacheMaintenance),
    source("GPT_LOOKUP", kA64, kGptLookup),
    source("HDBSS", kA64, kHdbss),
    source("CP15_WRITE64", kA64, kCp15Write64),
    source("SYSREG_UPDATE32", kCores, kSysregUpdate32),
    source("SYSREG_UPDATE64", kA64, kSysregUpdate64),
    source("SYSREG_UPDATE128", kA64, kSysregUpdate128),
    source("DEBUG_EVENT", kCores, kDebugEventFields),
    source("PMU_COUNTER_OVERFLOW", kA64, kPmuOverflow),
    source("PMU_SNAPSHOT", kA64),
    source("WFI_END", kCores),
    source("WFE_END", kCores),
    source("SBP_SAMPLE_RECORDED", kA64, kSpeRecorded),
    source("SBP_SAMPLE_DISCARDED", kA64, kSpeDiscarded),
    source("Ravlen.Why.why_branch_target_exception", kA64, kBte),
    source("ETE_PACKETS", kA64, kEtePackets),
    source("MEMORY_READ_ACCESS", kCores, kMemoryAccess),
    source("MEMORY_WRITE_ACCESS", kCores, kMemoryAccess),
    // 64-bit, vector, matrix, system-register and generic sources.
    source("CORE_REGS64", kA64, kCoreRegs64),
    source("SVE_REG_WRITE", kA64, kVectorReg),
    source("SVE_REG_UPDATE", kA64, kVectorReg),
    source("SME_REG_WRITE", kA64, kMatrixReg),
    source("SYSREG_WRITE64", kA64, kSysregWrite64),
    source("SYSREG_WRITE128", kA64, kSysregWrite128),
    source("INFO_EXCEPTION_REASON", kA64, kExceptionReason),
    source("SIGNAL", kA64, kSignal),
    // Caches, TLBs and walk caches of each core; the cluster's shared cache.
    source("CACHE_INFO", bit(kTraceCache), kCacheInfo),
    source("CACHE_LINE_FILL", bit(kTraceCache), kCacheLine),
    source("CACHE_LINE_EVICTION", bit(kTraceCache), kCacheLine),
    source("CACHE_LINE_CLEAN", bit(kTraceCache), kCacheLine),
    source("CACHE_LINE_INVALIDATE", bit(kTraceCache), kCacheLine),
    source("MMU_TLB_FILL", bit(kTraceTlb), kTlbFill),
    source("MMU_TLB_EVICT", bit(kTraceTlb), kTlbEvict),
    source("WALK_CACHE_FILL", bit(kTraceWalkCache), kWalkCacheFill),
    source("WALK_CACHE_EVICT", bit(kTraceWalkCache), kWalkCacheEvict),
    source("ALLOC_LINEFILL", bit(kTracePVCache), kPVCacheAlloc),
    source("ALLOC_WRITE", bit(kTracePVCache), kPVCacheAlloc),
    source("ENTRY_BECOMES_INVALID", bit(kTracePVCache), kPVCacheInvalid),
    source("ENTRY_SET_DIRTY", bit(kTracePVCache), kPVCacheDirty),
    source("ATOMIC_SLAVE_ACCESS", bit(kTracePVCache), kAtomicSlaveAccess),
    source("entry_after_far_atomic", bit(kTracePVCache), kFarAtomic),
    // Register accesses of the interrupt controller, by component.
    source("GICv3_Distributor.MemoryMapped_Read", kGicd, kRegisterRead32),
    source("GICv3_Distributor.MemoryMapped_Read64", kGicd, kRegisterRead64),
    source("GICv3_Distributor.MemoryMapped_Write", kGicd, kRegisterWrite32),
    source("GICv3_Distributor.MemoryMapped_Write64", kGicd, kRegisterWrite64),
    source("GICv3_Redistributor.MemoryMapped_Read", kGicr, kRegisterRead32),
    source("GICv3_Redistributor.MemoryMapped_Read64", kGicr, kRegisterRead64),
    source("GICv3_Redistributor.MemoryMapped_Write", kGicr, kRegisterWrite32),
    source("GICv3_Redistributor.MemoryMapped_Write64", kGicr, kRegisterWrite64),
    source("GICv3_CPUInterface.cpu.MemoryMapped_Read", kGicc, kRegisterRead32),
    source("GICv3_CPUInterface.cpu.MemoryMapped_Read64", kGicc, kRegisterRead64),
    source("GICv3_CPUInterface.cpu.MemoryMapped_Write", kGicc, kRegisterWrite32),
    source("GICv3_CPUInterface.cpu.MemoryMapped_Write64", kGicc, kRegisterWrite64),
    source("GICv3_CPUInterface.hyp.MemoryMapped_Read", kGicc, kRegisterRead32),
    source("GICv3_CPUInterface.hyp.MemoryMapped_Read64", kGicc, kRegisterRead64),
    source("GICv3_CPUInterface.hyp.MemoryMapped_Write", kGicc, kRegisterWrite32),
    source("GICv3_CPUInterface.hyp.MemoryMapped_Write64", kGicc, kRegisterWrite64),
    source("GICv3_CPUInterface.virtual.MemoryMapped_Read", kGicc, kRegisterRead32),
    source("GICv3_CPUInterface.virtual.MemoryMapped_Read64", kGicc, kRegisterRead64),
    source("GICv3_CPUInterface.virtual.MemoryMapped_Write", kGicc, kRegisterWrite32),
    source("GICv3_CPUInterface.virtual.MemoryMapped_Write64", kGicc, kRegisterWrite64),
    source("GICv3_ITS.MemoryMapped_Read", kIts, kRegisterRead32),
    source("GICv3_ITS.MemoryMapped_Read64", kIts, kRegisterRead64),
    source("GICv3_ITS.MemoryMapped_Write", kIts, kRegisterWrite32),
    source("GICv3_ITS.MemoryMapped_Write64", kIts, kRegisterWrite64),
    source("GICv3_MemoryMapped_Read", kGicri, kRegisterRead32),
    source("GICv3_MemoryMapped_Read64", kGicri, kRegisterRead64),
    source("GICv3_MemoryMapped_Write", kGicri, kRegisterWrite32),
    source("GICv3_MemoryMapped_Write64", kGicri, kRegisterWrite64),
    source("GICv3_RegUpdated32", kGic, kRegUpdated32),
    source("GICv3_RegUpdated64", kGic, kRegUpdated64),
    // Communication between the interrupt controller's parts.
    source("GICv3_CPUInterface_Comms_Send", kGicc, kComms),
    source("GICv3_CPUInterface_Comms_Receive", kGicc, kComms),
    source("GICv3_Redistributor_Comms_SendBelow", kGicr | kGicri | kGicd, kComms),
    source("GICv3_Redistributor_Comms_ReceiveBelow", kGicr | kGicri | kGicd, kComms),
    // The translation services' commands, table walks and mappings.
    source("GICv3_CommandStart_MOVI", kIts, kMovi),
    source("GICv3_CommandStart_INT", kIts, kDeviceId),
    source("GICv3_CommandStart_CLEAR", kIts, kDeviceId),
    source("GICv3_CommandStart_SYNC", kIts, kSyncCommand),
    source("GICv3_CommandStart_MAPD", kIts, kMapd),
    source("GICv3_CommandStart_MAPC", kIts, kMapc),
    source("GICv3_CommandStart_MAPI", kIts, kMovi),
    source("GICv3_CommandStart_MAPVI", kIts, kMapvi),
    source("GICv3_CommandStart_INV", kIts, kDeviceId),
    source("GICv3_CommandStart_INVALL", kIts, kInvall),
    source("GICv3_CommandStart_MOVALL", kIts, kMovall),
    source("GICv3_CommandStart_DISCARD", kIts, kDeviceId),
    source("GICv3_CommandStart_VMAPP", kIts, kVmapp),
    source("GICv3_CommandStart_VMAPI", kIts, kVmapi),
    source("GICv3_CommandStart_VMAPVI", kIts, kVmapvi),
    source("GICv3_CommandStart_VMOVI", kIts, kVmapi),
    source("GICv3_CommandStart_VMOVP", kIts, kVmovp),
    source("GICv3_CommandStart_VINVALL", kIts, kVcpu),
    source("GICv3_CommandStart_VSYNC", kIts, kVcpu),
    source("GICv3_CommandComplete", kIts, kCommandComplete),
    source("GICv3_TableWalk_Device", kIts, kWalkDevice),
    source("GICv3_TableWalk_VCPU", kIts, kWalkVcpu),
    source("GICv3_TableWalk_ITT", kIts, kWalkItt),
    source("GICv3_TableWalk_ITT_VLPI", kIts, kWalkIttVlpi),
    source("GICv3_TableWalk_Collection", kIts, kWalkCollection),
    source("Ravlen.Warning.GICv3_InvalidTargetAddress", kIts, kInvalidTarget),
    source("GICv3_TableWalk_DeviceInvalid", kIts, kDeviceIdOnly),
    source("GICv3_TableWalk_ITTInvalid", kIts, kIttInvalid),
    source("GICv3_TableWalk_CollectionInvalid", kIts, kCollectionInvalid),
    source("GICv3_CommandDecode", kIts, kCommandDecode),
    source("GICv3_MAPDMap", kIts, kWalkDevice),
    source("GICv3_VMAPP_Map", kIts, kVmappMap),
    source("GICv3_VMAPP_Unmap", kIts, kVcpu),
    source("GICv3_MAPDUnmap", kIts, kDeviceIdOnly),
    source("GICv3_MAPCMap", kIts, kMapcMap),
    source("GICv3_MAPCMapMonolithic", kIts, kMapcMonolithic),
    source("GICv3_MAPCUnmap", kIts, kCollectionId),
    source("GICv3_VMAPI", kIts, kVmapiMapping),
    source("GICv3_VMOVI", kIts, kVmoviMapping),
    source("GICv3_MAPI", kIts, kMapiMapping),
    source("GICv3_DISCARD", kIts, kDiscardMapping),
    source("GICv3_MOVI", kIts, kMoviMapping),
    source("GICv3_ITS_TranslationStart", kIts, kTranslationStart),
    source("GICv3_ITS_TranslationStatus", kIts, kTranslationStatus),
    // Pending changes of locality-specific interrupts, on the redistributors.
    source("GICv3_LPI_PendingUpdate", kGicr, kLpiPending),
    source("GICv3_VLPI_PendingUpdate", kGicr, kVlpiPending),
};

// Indexed by the kind's number and filled by position, so the entries must follow the order of the
// TraceKind enumerators; a kind inserted in the middle needs its name inserted at the same place.
// Kinds 0 and 1 have no name here. An entry missing at the end would be null without a compile
// error, since the array's size is fixed by kTraceKindCount.
char const* const kKindNames[kTraceKindCount] = {nullptr,
                                                 nullptr,
                                                 "PIPTCache",
                                                 "TLB",
                                                 "WALKCACHE",
                                                 "PVCache",
                                                 "GICv3Distributor",
                                                 "GICv3Redistributor",
                                                 "GICv4Redistributor",
                                                 "GICv3RedistributorInternal",
                                                 "GICv4RedistributorInternal",
                                                 "GICv3CPUInterface",
                                                 "GICv3InterruptTranslationService",
                                                 "GICv4InterruptTranslationService"};

// The third member is true for the four components that each core has and false for the shared l2.
// The last one is a cache type and is 0 for the TLB and the walk cache, whose kinds have no
// CACHE_INFO source. Both first-level caches are of the same kind, so only this type and the name
// tell them apart.
constexpr TraceComponentRow kClusterComponents[] = {{"l1icache", kTraceCache, true, kCacheInstruction},
                                                    {"l1dcache", kTraceCache, true, kCacheData},
                                                    {"tlb", kTraceTlb, true, 0},
                                                    {"walkcache", kTraceWalkCache, true, 0},
                                                    {"l2", kTracePVCache, false, kCacheUnified}};

// One component for each of the eight interrupt-controller kinds, so that each source of those
// kinds is published somewhere. The digits do not count instances of one kind: gicr0 is the v3
// redistributor and gicr1 the v4 one. A name may contain a dot, as in gicr0.internal.
constexpr TraceComponentRow kInterruptControllerComponents[] = {
    {"gicd", kTraceGicDistributor, false, 0},
    {"gicr0", kTraceGicv3Redistributor, false, 0},
    {"gicr1", kTraceGicv4Redistributor, false, 0},
    {"gicr0.internal", kTraceGicv3RedistributorInternal, false, 0},
    {"gicr1.internal", kTraceGicv4RedistributorInternal, false, 0},
    {"gicc0", kTraceGicCpuInterface, false, 0},
    {"its", kTraceGicv3Its, false, 0},
    {"its4", kTraceGicv4Its, false, 0}};

}  // namespace

// Gives the table's first row; the caller must bound its loop with traceSourceCount, as there is
// no end marker. It returns rows of all kinds, so the caller also has to test each row's mask
// against its own kind.
TraceSourceRow const* traceSources()
{
    // The table is constant-initialised, so it can be read even from constructors of static
    // objects in other translation units.
    return kSources;
}

std::size_t traceSourceCount()
{
    // Taken from the array's type, so a row added to the table is counted without a change here.
    // This works only where the full array is visible, which is why the count is a function and
    // not left to callers.
    return std::size(kSources);
}

// Returns null in two cases: for a number at or above kTraceKindCount, where the check prevents a
// read past the array, and for the kinds whose entry is null. A caller that builds a string from
// the result has to test it first. The text is static and must not be freed.
char const* traceKindName(TraceKind kind)
{
    return kind < kTraceKindCount ? kKindNames[kind] : nullptr;
}

// Returns the rows and stores their number, currently 5, through count. The pointer is written
// without a test, so it must not be null.
TraceComponentRow const* clusterComponents(std::size_t* count)
{
    *count = std::size(kClusterComponents);
    // The rows stay owned by the table; callers may keep the pointer for the life of the program.
    return kClusterComponents;
}

// Works like clusterComponents, with 8 rows at present. The two lists are separate, so a caller
// that wants all components has to call both.
TraceComponentRow const* interruptControllerComponents(std::size_t* count)
{
    *count = std::size(kInterruptControllerComponents);
    return kInterruptControllerComponents;
}

}  // namespace zentra_standin
