// The stand-in's trace sources as a text tracer binds them: every source and
// field of the attach tables on every component of its kind, paths and kinds
// through a trace manager, the cores' state dumps, and the cores' own
// instruction events slice by slice.

#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/trace/sources/ZGTraceManager.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/objects/ComponentBase.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "stand-ins/zentra/ModelFactory.h"
#include "stand-ins/zentra/TraceSources.h"
#include "stand-ins/zentra/TraceTables.h"
#include "stand-ins/zentra/ZentraCore.h"
#include "stand-ins/zentra/ZentraModel.h"

#include "tests/stand-ins/zentra/CountingHost.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/SettableClock.h"
#include "tests/support/TestSimulationContext.h"
#include "tests/support/TraceEventRecorder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zentra_standin::ZentraCore;
using zentra_standin::ZentraModel;

// One model of the platform under its platform path.
struct Model
{
    std::unique_ptr<zentra::CpuFactory> factory;
    std::unique_ptr<zg::ComponentBase> component;

    Model(char const* type, char const* path, zg::SimulationContext* context)
    {
        zentra::CpuFactory* made = nullptr;
        std::string error;
        EXPECT_EQ(zentra_standin::makeModelFactory(type, &made, &error), 0) << error;
        factory.reset(made);
        zg::ComponentBase* result = nullptr;
        if (factory) {
            EXPECT_EQ(factory->instantiate(&result, path, context, zg::Params(), &error), 0) << error;
        }
        component.reset(result);
    }
    ZentraModel& model() { return *static_cast<ZentraModel*>(component.get()); }
};

// The four models as the platform names them, and a trace manager over
// their debug views as the engine builds it.
class Platform
{
public:
    Platform()
        : cluster_("ORVAN_Vantel-H52x4", "Meridan.host.cluster0", &context_),
          gic_("QD74", "Meridan.host.gic", &context_), enclave_("ORVAN_Vantel-L11", "Meridan.se.cpu", &context_),
          external_("ORVAN_Vantel-L13", "Meridan.extsys0.cpu", &context_)
    {
        std::map<std::string, vexal::Plexon*> views;
        views["Meridan.host.cluster0"] = &cluster_.model().view();
        for (std::size_t i = 0; i < cluster_.model().cores().size(); ++i)
            views["Meridan.host.cluster0.cpu" + std::to_string(i)] = cluster_.model().cores()[i].get();
        views["Meridan.host.gic"] = &gic_.model().view();
        views["Meridan.se.cpu"] = &enclave_.model().view();
        views["Meridan.extsys0.cpu"] = &external_.model().view();
        manager_ = std::make_unique<ZGTraceManager>(views);
    }
    ~Platform() { manager_.reset(); }

    ZGTraceManager& manager() { return *manager_; }
    RUVO::v1::ComponentTraceInterface& trace(std::string const& path)
    {
        RUVO::v1::ComponentTraceInterface* const found = manager_->GetComponentTraceByPath(path.c_str());
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }

private:
    zg_test::TestSimulationContext context_;
    Model cluster_;
    Model gic_;
    Model enclave_;
    Model external_;
    std::unique_ptr<ZGTraceManager> manager_;
};

// The components of each kind, as the platform lists them.
enum Kind : unsigned
{
    A64 = 1u << 0,
    M = 1u << 1,
    Cache = 1u << 2,
    Tlb = 1u << 3,
    Walk = 1u << 4,
    PV = 1u << 5,
    Gicd = 1u << 6,
    Gicr = 1u << 7,
    Gicri = 1u << 8,
    Gicc = 1u << 9,
    Its = 1u << 10,
    Cores = A64 | M,
};

struct ComponentRow
{
    std::string path;
    char const* type;  // null: a core, whose type is its target name
    unsigned kind;
};

std::vector<ComponentRow> platformComponents()
{
    std::vector<ComponentRow> rows = {
        {"Meridan.se.cpu", nullptr, M},
        {"Meridan.extsys0.cpu", nullptr, M},
        {"Meridan.host.cluster0.l2", "PVCache", PV},
        {"Meridan.host.gic.gicd", "GICv3Distributor", Gicd},
        {"Meridan.host.gic.gicr0", "GICv3Redistributor", Gicr},
        {"Meridan.host.gic.gicr1", "GICv4Redistributor", Gicr},
        {"Meridan.host.gic.gicr0.internal", "GICv3RedistributorInternal", Gicri},
        {"Meridan.host.gic.gicr1.internal", "GICv4RedistributorInternal", Gicri},
        {"Meridan.host.gic.gicc0", "GICv3CPUInterface", Gicc},
        {"Meridan.host.gic.its", "GICv3InterruptTranslationService", Its},
        {"Meridan.host.gic.its4", "GICv4InterruptTranslationService", Its},
    };
    for (int core = 0; core < 4; ++core) {
        std::string const cpu = "Meridan.host.cluster0.cpu" + std::to_string(core);
        rows.push_back({cpu, nullptr, A64});
        rows.push_back({cpu + ".l1icache", "PIPTCache", Cache});
        rows.push_back({cpu + ".l1dcache", "PIPTCache", Cache});
        rows.push_back({cpu + ".tlb", "TLB", Tlb});
        rows.push_back({cpu + ".walkcache", "WALKCACHE", Walk});
    }
    return rows;
}

// A row of the attach tables: the kinds that have the source, its name, and
// its fields as "NAME:type", "?" after an optional field's name. Types:
// u8 u16 u32 u64 u128 s8 (integers of that size; s8 signed), flag (boolean
// byte), enum (enumeration of up to 4 bytes), text, bytes (a byte array),
// int (an integer the tables leave the size of open).
struct AttachRow
{
    unsigned kinds;
    char const* source;
    char const* fields;
};

// clang-format off
std::vector<AttachRow> const kAttachRows = {
    // Core sources.
    {Cores, "CORE_INFO", "ARCH_PROFILE?:enum MEM_ARCH:u8 QUANTUM_SIZE?:u64 DETAILED_CORE_FEATURES?:enum"},
    {A64, "INST", "PC:u64 OPCODE:u32 MODE?:int ISET:u8 NS?:int SECURITY_STATE?:u8 ITSTATE?:u8 INST_COUNT:u64 "
                  "LOCAL_TIME?:u64 DISASS:text SIZE?:u8 PADDR:u64 NSDESC:int PADDR2:int NSDESC2:int"},
    {M, "INST", "PC:u32 OPCODE:u32 MODE?:int ISET:u8 NS?:int SECURITY_STATE?:u8 ITSTATE?:u8 INST_COUNT:u64 "
                "LOCAL_TIME?:u64 DISASS:text SIZE?:u8 PADDR:int NSDESC:int PADDR2:int NSDESC2:int"},
    {Cores, "INST_START", ""},
    {Cores, "INST_END", ""},
    {Cores, "CCFAIL", ""},
    {Cores, "CORE_REGS", "PHYS_ID:enum VALUE:u32"},
    {A64, "CPSR", "VALUE:u64"},
    {M, "XPSR", "VALUE:u64"},
    {A64, "SPSR", "VALUE:u32 MODE:enum"},
    {Cores, "VFP_S_REGS", "ID:u8 VALUE:u32 ALIASING:u8 MASK:u32"},
    {Cores, "VFP_D_REGS", "ID:u8 VALUE:u64 ALIASING:u8"},
    {Cores, "VFP_Q_REGS", "ID:u8 VALUE:u128 ALIASING:u8"},
    {Cores, "VFP_SYS_REGS", "ID:u8 VALUE:u32"},
    {A64, "CP15_WRITE", "CRn?:int opc1?:int CRm?:int opc2?:int NS?:int VALUE:u32 UPDATED_VALUE:u32 UNDEF?:int "
                        "REG_NAME:text"},
    {A64, "CP14_WRITE", "CRn:int opc1:int CRm:int opc2:int NS?:int VALUE:u32 UPDATED_VALUE:u32 UNDEF:int "
                        "REG_NAME:text"},
    {A64, "MEMMAP_DEBUG_WRITE", "ADDR:u64 EXT:u8 VALUE:u32 UNDEF:int REG_NAME:text"},
    {A64, "CORE_STORES", "VADDR:u64 RESPONSE:u8 LOCK:u8 TRANS:u8 SIZE:u16 ELEMENT_SIZE:u8 DATA:bytes "
                         "TAG_CHECKED?:u8 TAG_CHECKED2?:u8 PADDR_TAG?:u8 ACCESS_TYPE?:u8"},
    {A64, "CORE_LOADS", "VADDR:u64 RESPONSE:u8 LOCK:u8 TRANS:u8 SIZE:u16 ELEMENT_SIZE:u8 DATA:bytes "
                        "TAG_CHECKED?:u8 TAG_CHECKED2?:u8 PADDR_TAG?:u8 ACCESS_TYPE?:u8"},
    {M, "CORE_STORES", "VADDR:int RESPONSE:u8 LOCK:u8 TRANS:u8 SIZE:u16 ELEMENT_SIZE:u8 DATA:bytes "
                       "TAG_CHECKED?:u8 TAG_CHECKED2?:u8 PADDR_TAG?:u8 ACCESS_TYPE?:u8"},
    {M, "CORE_LOADS", "VADDR:int RESPONSE:u8 LOCK:u8 TRANS:u8 SIZE:u16 ELEMENT_SIZE:u8 DATA:bytes "
                      "TAG_CHECKED?:u8 TAG_CHECKED2?:u8 PADDR_TAG?:u8 ACCESS_TYPE?:u8"},
    {Cores, "NV2_CORE_STORES", "VADDR:int RESPONSE:u8 LOCK:u8 TRANS:u8 SIZE:u16 ELEMENT_SIZE:u8 DATA:bytes"},
    {Cores, "NV2_CORE_LOADS", "VADDR:int RESPONSE:u8 LOCK:u8 TRANS:u8 SIZE:u16 ELEMENT_SIZE:u8 DATA:bytes"},
    {Cores, "NV2_CORE_128_STORES", "VADDR:int RESPONSE:u8 LOCK:u8 TRANS:u8 SIZE:u16 ELEMENT_SIZE:u8 DATA:bytes"},
    {Cores, "NV2_CORE_128_LOADS", "VADDR:int RESPONSE:u8 LOCK:u8 TRANS:u8 SIZE:u16 ELEMENT_SIZE:u8 DATA:bytes"},
    {Cores, "SVE_STORES", "VADDR:int RESPONSE:u8 LOCK:u8 TRANS:u8 SIZE:u16 ELEMENT_SIZE:u8 DATA:bytes"},
    {Cores, "SVE_LOADS", "VADDR:int RESPONSE:u8 LOCK:u8 TRANS:u8 SIZE:u16 ELEMENT_SIZE:u8 DATA:bytes"},
    {Cores, "DATA_CACHE_ZERO", "VADDR:int RESPONSE:u8 SIZE:int TAG_CHECKED?:u8 PADDR_TAG?:u8"},
    {Cores, "DATA_CACHE_SET_ALLOC_TAGS", "VADDR:int RESPONSE:u8 SIZE:int TAG:u8"},
    {Cores, "MEMTAG_STORES", "VADDR:int RESPONSE:u8 NUM_GRANULES:u8 TAGS:bytes"},
    {Cores, "MEMTAG_LOADS", "VADDR:int RESPONSE:u8 NUM_GRANULES:u8 TAGS:bytes"},
    {Cores, "CORE_ENDIAN", "BE8:u8"},
    {A64, "EXCEPTION", "PC:u64 VECTOR:enum"},
    {M, "EXCEPTION", "PC:u32 VECTOR:enum"},
    {Cores, "EXCEPTION_END", ""},
    {Cores, "MODE_CHANGE", "MODE:enum"},
    {A64, "BRA_DIR", "PC:u64 TARGET_PC:u64 TARGET_ISET:u8 INST_COUNT:u64"},
    {A64, "BRA_INDIR", "PC:u64 TARGET_PC:u64 TARGET_ISET:u8 INST_COUNT:u64"},
    {A64, "EXCEPTION_RETURN", "PC:u64 ISET?:u8 TARGET_PC?:u64 TARGET_ISET?:u8 INST_COUNT:u64"},
    {M, "BRA_DIR", "PC:u32 TARGET_PC:u32 TARGET_ISET:u8 INST_COUNT:u64"},
    {M, "BRA_INDIR", "PC:u32 TARGET_PC:u32 TARGET_ISET:u8 INST_COUNT:u64"},
    {M, "EXCEPTION_RETURN", "PC:u32 ISET?:u8 TARGET_PC?:u32 TARGET_ISET?:u8 INST_COUNT:u64"},
    {Cores, "PERIODIC", "INST_COUNT:u64"},
    {Cores, "SYNC", ""},
    {Cores, "SYSCALL", "IMM:u32"},
    {Cores, "EVENT", "MESSAGE:text"},
    // Memory-system sources of the cores.
    {A64, "MMU_TTB_READ", "SIDE:enum DESC_KIND:u8 STAGE:u8 LEVEL:s8 PADDR:u64 DATA:u64 ABORTED:u8 OUTADDR:u64 "
                          "REGIME_EL:u8"},
    {A64, "MMU_TTB_WRITE", "SIDE:enum DESC_KIND:u8 STAGE:u8 LEVEL:s8 PADDR:u64 DATA:u64 OUTADDR:u64 REGIME_EL:u8"},
    {A64, "MMU_D128_TTB_READ", "SIDE:enum STAGE:u8 LEVEL:s8 PADDR:u64 DATA_HIGH:u64 DATA_LOW:u64 ABORTED:u8 "
                               "OUTADDR:u64 REGIME_EL:u8"},
    {A64, "MMU_UPDATE_CONTROL_BITS", "AIE_ENABLED:int"},
    {A64, "MMU_D128_TTB_WRITE", "SIDE:enum STAGE:u8 LEVEL:s8 PADDR:u64 DATA_HIGH:u64 DATA_LOW:u64 OUTADDR:u64 "
                                "REGIME_EL:u8"},
    {A64, "MMU_TRANS", "SIDE:enum PAGESIZE:u8 VADDR:u64 PADDR:u64 ASID:int VMID:int Hyp:int nG:int NSDESC:flag "
                       "MEMTYPE:enum OUTERCACHE_TYPE:enum OUTERCACHE_RA:flag OUTERCACHE_WA:flag INNERCACHE_TYPE:enum "
                       "INNERCACHE_RA:flag INNERCACHE_WA:flag SH:enum PAS?:u8"},
    {A64, "FLUSHALLMAPPINGS_END", ""},
    {A64, "CACHE_MAINTENANCE_OP", "SIDE:enum FUNCTION:enum SCOPE:enum DATA:int"},
    {A64, "GPT_LOOKUP", "SIDE:enum LEVEL:s8 PADDR:u64 DESTADDR:u64 DATA:u64 GPI:u8 PAGEBITS:u8 ABORTED:u8 TYPE:enum"},
    {A64, "HDBSS", "ENTRY_INDEX:int ENTRY_ADDR:int ENTRY_DATA:int IPA:int NSIPA:int TTWL:int VALID:int "
                   "WAS_ABORTED:int"},
    {A64, "CP15_WRITE64", "CRm?:u8 opc?:u8 NS?:int VALUE:u64 UPDATED_VALUE:u64 UNDEF?:int REG_NAME:text"},
    {Cores, "SYSREG_UPDATE32", "REG:enum VALUE:u32"},
    {A64, "SYSREG_UPDATE64", "REG:enum VALUE:u64"},
    {A64, "SYSREG_UPDATE128", "REG:enum VALUE:u128"},
    {Cores, "DEBUG_EVENT", "EVENT:enum VALUE:int"},
    {A64, "PMU_COUNTER_OVERFLOW", "INDEX:int EVENT_ID:int COUNTER_GROUP:enum"},
    {A64, "PMU_SNAPSHOT", ""},
    {Cores, "WFI_END", ""},
    {Cores, "WFE_END", ""},
    {A64, "SBP_SAMPLE_RECORDED", "BUFFER_ADDRESS:int SIZE:int DATA:bytes"},
    {A64, "SBP_SAMPLE_DISCARDED", "BUFFER_POINTER:int SIZE:int DATA:bytes"},
    {A64, "Ravlen.Why.why_branch_target_exception", "PC:u64 OPCODE:u32 BTYPE:int"},
    {A64, "ETE_PACKETS", "TYPE:enum PACKET:bytes"},
    {Cores, "MEMORY_READ_ACCESS", "CORE:int SIZE:u8 ADDR:int NSDESC:int DATA:bytes LOCK:u8 TRANS:u8 PRIV:int "
                                  "RESPONSE:u8"},
    {Cores, "MEMORY_WRITE_ACCESS", "CORE:int SIZE:u8 ADDR:int NSDESC:int DATA:bytes LOCK:u8 TRANS:u8 PRIV:int "
                                   "RESPONSE:u8"},
    // 64-bit, vector, matrix, system-register and generic sources.
    {A64, "CORE_REGS64", "ID:enum VALUE:u64"},
    {A64, "SVE_REG_WRITE", "ID:enum VALUE:bytes"},
    {A64, "SVE_REG_UPDATE", "ID:enum VALUE:bytes"},
    {A64, "SME_REG_WRITE", "ID:enum VALUE:bytes"},
    {A64, "SYSREG_WRITE64", "REGNUM:enum VALUE:u64 UPDATED_VALUE:u64"},
    {A64, "SYSREG_WRITE128", "REGNUM:enum VALUE:u128 UPDATED_VALUE:u128"},
    {A64, "INFO_EXCEPTION_REASON", ""},
    {A64, "SIGNAL", ""},
    // Caches, TLBs, walk caches and the shared cache.
    {Cache, "CACHE_INFO", "CACHE_TYPE:enum"},
    {Cache, "CACHE_LINE_FILL", "PADDR:u64 NS:int SET:int WAY:int"},
    {Cache, "CACHE_LINE_EVICTION", "PADDR:u64 NS:int SET:int WAY:int"},
    {Cache, "CACHE_LINE_CLEAN", "PADDR:u64 NS:int SET:int WAY:int"},
    {Cache, "CACHE_LINE_INVALIDATE", "PADDR:u64 NS:int SET:int WAY:int"},
    {Tlb, "MMU_TLB_FILL", "SIDE:int PAGESIZE:int VBASE:u64 PBASE:int ASID:int VMID:int NS:int Hyp:int "
                          "REGIME_EL?:int nG:int NSDesc:int MEMTYPE:enum OUTERCACHE_TYPE:enum OUTERCACHE_RA:int "
                          "OUTERCACHE_WA:int INNERCACHE_TYPE:enum INNERCACHE_RA:int INNERCACHE_WA:int SH:enum "
                          "XN:int PXN:int X16HINT:int XS:int PAS:int SECURITY_STATE:int ASSURED:int AMEC:int"},
    {Tlb, "MMU_TLB_EVICT", "PAGESIZE:int VBASE:u64 PBASE:int ASID:int VMID:int NS:int Hyp:int REGIME_EL?:int "
                           "nG:int PAS:int SECURITY_STATE:int AMEC:int"},
    {Walk, "WALK_CACHE_FILL", "PAGESIZE:int VBASE:int LEVEL:int PADDR:int ASID:int VMID:int NS:int REGIME_EL?:int "
                              "Hyp:int NSTable:int APTable:int XNTable:int PXNTable:int ASSURED:int"},
    {Walk, "WALK_CACHE_EVICT", "PAGESIZE:int VBASE:int LEVEL:int PADDR:int ASID:int VMID:int NS:int Hyp:int "
                               "REGIME_EL?:int"},
    {PV, "ALLOC_LINEFILL", "NS_ADDR:int ENTRY_INDEX:int MEMORY_ATTRIBUTES:int PAS:int"},
    {PV, "ALLOC_WRITE", "NS_ADDR:int ENTRY_INDEX:int MEMORY_ATTRIBUTES:int PAS:int"},
    {PV, "ENTRY_BECOMES_INVALID", "ENTRY_INDEX:int"},
    {PV, "ENTRY_SET_DIRTY", "ENTRY_INDEX:int STATUS:int"},
    {PV, "ATOMIC_SLAVE_ACCESS", "MASTER:int PADDR:int NS:int OPERATION:int ACCESS_RESULT:int OPERAND_VALUE:int "
                                "COMPARE_VALUE:int LOAD_VALUE:int STORE_VALUE:int"},
    {PV, "entry_after_far_atomic", "master_id:int trans_begin_address:int ns:int atomic_operation:int "
                                   "incoming_data:int prior_data:int data:int"},
    // Register accesses of the interrupt controller.
    {Gicd, "GICv3_Distributor.MemoryMapped_Read", "VALUE:u32 REG_NAME:text BANKED:u8 A3:u8 A2:u8 A1:u8 A0:u8"},
    {Gicd, "GICv3_Distributor.MemoryMapped_Read64", "VALUE:u64 REG_NAME:text BANKED:u8 A3:u8 A2:u8 A1:u8 A0:u8"},
    {Gicd, "GICv3_Distributor.MemoryMapped_Write", "VALUE:u32 UPDATED_VALUE:u32 REG_NAME:text BANKED:u8 A3:u8 "
                                                   "A2:u8 A1:u8 A0:u8"},
    {Gicd, "GICv3_Distributor.MemoryMapped_Write64", "VALUE:u64 UPDATED_VALUE:u64 REG_NAME:text BANKED:u8 A3:u8 "
                                                     "A2:u8 A1:u8 A0:u8"},
    {Gicr, "GICv3_Redistributor.MemoryMapped_Read", "VALUE:u32 REG_NAME:text BANKED:u8 A3:u8 A2:u8 A1:u8 A0:u8"},
    {Gicr, "GICv3_Redistributor.MemoryMapped_Write64", "VALUE:u64 UPDATED_VALUE:u64 REG_NAME:text BANKED:u8 "
                                                       "A3:u8 A2:u8 A1:u8 A0:u8"},
    {Gicc, "GICv3_CPUInterface.cpu.MemoryMapped_Read", "VALUE:u32 REG_NAME:text BANKED:u8 A3:u8 A2:u8 A1:u8 A0:u8"},
    {Gicc, "GICv3_CPUInterface.hyp.MemoryMapped_Write", "VALUE:u32 UPDATED_VALUE:u32 REG_NAME:text BANKED:u8 "
                                                        "A3:u8 A2:u8 A1:u8 A0:u8"},
    {Gicc, "GICv3_CPUInterface.virtual.MemoryMapped_Read64", "VALUE:u64 REG_NAME:text BANKED:u8 A3:u8 A2:u8 A1:u8 "
                                                             "A0:u8"},
    {Its, "GICv3_ITS.MemoryMapped_Write", "VALUE:u32 UPDATED_VALUE:u32 REG_NAME:text BANKED:u8 A3:u8 A2:u8 A1:u8 "
                                          "A0:u8"},
    {Its, "GICv3_ITS.MemoryMapped_Read64", "VALUE:u64 REG_NAME:text BANKED:u8 A3:u8 A2:u8 A1:u8 A0:u8"},
    {Gicri, "GICv3_MemoryMapped_Read", "VALUE:u32 REG_NAME:text BANKED:u8 A3:u8 A2:u8 A1:u8 A0:u8"},
    {Gicri, "GICv3_MemoryMapped_Write64", "VALUE:u64 UPDATED_VALUE:u64 REG_NAME:text BANKED:u8 A3:u8 A2:u8 A1:u8 "
                                          "A0:u8"},
    {Gicd | Gicr | Gicri | Gicc | Its, "GICv3_RegUpdated32", "VALUE:u32 REG_NAME:text"},
    {Gicd | Gicr | Gicri | Gicc | Its, "GICv3_RegUpdated64", "VALUE:u64 REG_NAME:text"},
    // Communication between the parts.
    {Gicc, "GICv3_CPUInterface_Comms_Send", "COMMAND:enum DATA_LENGTH:u8 DATA:bytes"},
    {Gicc, "GICv3_CPUInterface_Comms_Receive", "COMMAND:enum DATA_LENGTH:u8 DATA:bytes"},
    {Gicr | Gicri | Gicd, "GICv3_Redistributor_Comms_SendBelow", "COMMAND:enum DATA_LENGTH:u8 DATA:bytes"},
    {Gicr | Gicri | Gicd, "GICv3_Redistributor_Comms_ReceiveBelow", "COMMAND:enum DATA_LENGTH:u8 DATA:bytes"},
    // The translation services and the pending changes.
    {Its, "GICv3_CommandStart_MOVI", "DEVICE:u32 ID:u32 COLLECTION:u16"},
    {Its, "GICv3_CommandStart_INT", "DEVICE:u32 ID:u32"},
    {Its, "GICv3_CommandStart_CLEAR", "DEVICE:u32 ID:u32"},
    {Its, "GICv3_CommandStart_SYNC", "TARGET:u64"},
    {Its, "GICv3_CommandStart_MAPD", "VALID:flag DEVICE:u32 ITT_ADDRESS:u64 SIZE:u8"},
    {Its, "GICv3_CommandStart_MAPC", "VALID:flag COLLECTION:u16 TARGET:u64"},
    {Its, "GICv3_CommandStart_MAPI", "DEVICE:u32 ID:u32 COLLECTION:u16"},
    {Its, "GICv3_CommandStart_MAPVI", "DEVICE:u32 ID:u32 PHYSICAL_ID:u32 COLLECTION:u16"},
    {Its, "GICv3_CommandStart_INV", "DEVICE:u32 ID:u32"},
    {Its, "GICv3_CommandStart_INVALL", "COLLECTION:u16"},
    {Its, "GICv3_CommandStart_MOVALL", "SOURCE:u64 TARGET:u64"},
    {Its, "GICv3_CommandStart_DISCARD", "DEVICE:u32 ID:u32"},
    {Its, "GICv3_CommandStart_VMAPP", "VALID:flag VCPU:u16 TARGET_ADDRESS:u64 VPT_ADDRESS:u64 SIZE:u8"},
    {Its, "GICv3_CommandStart_VMAPI", "DEVICE:u16 VCPU:u16 ID:u32 PHYSICAL_ID:u32"},
    {Its, "GICv3_CommandStart_VMAPVI", "DEVICE:u16 VCPU:u16 ID:u32 VIRTUAL_ID:u32 PHYSICAL_ID:u32"},
    {Its, "GICv3_CommandStart_VMOVI", "DEVICE:u16 VCPU:u16 ID:u32 PHYSICAL_ID:u32"},
    {Its, "GICv3_CommandStart_VMOVP", "VCPU:u16 TARGET_ADDRESS:u64 SEQUENCE_NUM:u16 ITS_LIST:u16"},
    {Its, "GICv3_CommandStart_VINVALL", "VCPU:u16"},
    {Its, "GICv3_CommandStart_VSYNC", "VCPU:u16"},
    {Its, "GICv3_CommandComplete", "COMMAND_TYPE:enum ERROR:enum SUCCESS:flag"},
    {Its, "GICv3_TableWalk_Device", "DEVICE_ID:u32 ITT_ADDRESS:u64 INTERRUPT_BITS:u8"},
    {Its, "GICv3_TableWalk_VCPU", "VCPU:u16 TARGET:u64 VPT_ADDRESS:u64 VINTERRUPT_BITS:u8"},
    {Its, "GICv3_TableWalk_ITT", "ITT_ADDRESS:u64 ID:u32 PHYSICAL_ID:u32 COLLECTION_ID:u16"},
    {Its, "GICv3_TableWalk_ITT_VLPI", "ITT_ADDRESS:u64 ID:u32 PHYSICAL_ID:u32 VCPU:u16"},
    {Its, "GICv3_TableWalk_Collection", "ID:u64 TARGET:u64"},
    {Its, "Ravlen.Warning.GICv3_InvalidTargetAddress", "PROCESSOR_NUM:u64"},
    {Its, "GICv3_TableWalk_DeviceInvalid", "DEVICE_ID:u32"},
    {Its, "GICv3_TableWalk_ITTInvalid", "ITT_ADDRESS:u64 ID:u32"},
    {Its, "GICv3_TableWalk_CollectionInvalid", "ID:u16"},
    {Its, "GICv3_CommandDecode", "OFFSET:u32 DATA_0:u64 DATA_1:u64 DATA_2:u64 DATA_3:u64 VALID:flag "
                                 "COMMAND_NAME:text"},
    {Its, "GICv3_MAPDMap", "DEVICE_ID:u32 ITT_ADDRESS:u64 INTERRUPT_BITS:u8"},
    {Its, "GICv3_VMAPP_Map", "VCPU:u16 TARGET_ADDRESS:u64 VPT_ADDRESS:u64"},
    {Its, "GICv3_VMAPP_Unmap", "VCPU:u16"},
    {Its, "GICv3_MAPDUnmap", "DEVICE_ID:u32"},
    {Its, "GICv3_MAPCMap", "COLLECTION_ID:u16 ADDRESS:u64"},
    {Its, "GICv3_MAPCMapMonolithic", "COLLECTION_ID:u16 PROC_NUM:u32"},
    {Its, "GICv3_MAPCUnmap", "COLLECTION_ID:u16"},
    {Its, "GICv3_VMAPI", "DEVICE_ID:u32 ITT_ADDRESS:u64 ID:u32 PHYSICAL_ID:u32 VIRTUAL_ID:u32 VCPU:u16"},
    {Its, "GICv3_VMOVI", "DEVICE_ID:u32 ID:u32 VIRTUAL_ID:u32 PHYSICAL_ID:u32 OLD_VCPU:u16 NEW_VCPU:u16 "
                         "MOVE_REQUIRED:flag"},
    {Its, "GICv3_MAPI", "DEVICE_ID:u32 ITT_ADDRESS:u64 ID:u32 PHYSICAL_ID:u32 COLLECTION_ID:u16"},
    {Its, "GICv3_DISCARD", "DEVICE_ID:u32 ITT_ADDRESS:u64 ID:u32"},
    {Its, "GICv3_MOVI", "DEVICE_ID:u32 ITT_ADDRESS:u64 ID:u32 PHYSICAL_ID:u32 OLD_COLLECTION_ID:u16 "
                        "NEW_COLLECTION_ID:u16 MOVE_REQUIRED:flag"},
    {Its, "GICv3_ITS_TranslationStart", "DEVICE_ID:u32 EVENT_ID:u32 START:flag"},
    {Its, "GICv3_ITS_TranslationStatus", "DEVICE_ID:u32 EVENT_ID:u32 SUCCESS:flag"},
    {Gicr, "GICv3_LPI_PendingUpdate", "INTERRUPT_ID:u32 SETnCLEAR:flag"},
    {Gicr, "GICv3_VLPI_PendingUpdate", "INTERRUPT_ID:u32 VPTADDR:u64 SETnCLEAR:flag"},
};
// clang-format on

// Checks one field against its expected type; empty when it matches.
std::string checkField(RUVO::v1::EventFieldType& field, std::string const& type)
{
    std::uint32_t const code = field.GetType();
    std::uint16_t const size = field.GetSize();
    auto integer = [&](std::uint32_t wanted, std::uint16_t bytes) { return code == wanted && size == bytes; };
    bool ok = false;
    if (type == "u8" || type == "u16" || type == "u32" || type == "u64" || type == "u128")
        ok = integer(RUVO::v1::kFieldUnsigned, static_cast<std::uint16_t>(std::stoi(type.substr(1)) / 8));
    else if (type == "s8")
        ok = integer(RUVO::v1::kFieldSigned, 1);
    else if (type == "flag")
        ok = (code == RUVO::v1::kFieldBool || code == RUVO::v1::kFieldUnsigned) && size == 1;
    else if (type == "enum")
        ok = code == RUVO::v1::kFieldEnum && size >= 1 && size <= 4 && field.GetNumEnumElements() > 0;
    else if (type == "text")
        ok = code == RUVO::v1::kFieldString && size == 0 && field.GetMaxSize() > 0;
    else if (type == "bytes")
        ok = code == RUVO::v1::kFieldUnsigned && size == 0 && field.GetMaxSize() > 0;
    else if (type == "int")
        ok = code <= RUVO::v1::kFieldEnum && size >= 1 && size <= 16;
    if (ok)
        return "";
    return "field " + std::string(field.GetName()) + ": type " + std::to_string(code) + " size " +
           std::to_string(size) + ", expected " + type;
}

// Binds the row as a tracer does (fields by name, one class for the mask)
// and checks each field; empty when all is well.
std::string checkRow(RUVO::v1::ComponentTraceInterface& trace, AttachRow const& row)
{
    RUVO::v1::TraceSource* const source = trace.GetTraceSource(row.source);
    if (source == nullptr)
        return "no source";
    std::uint32_t mask = 0;
    std::istringstream fields(row.fields);
    std::string item;
    while (fields >> item) {
        std::size_t const colon = item.find(':');
        std::string name = item.substr(0, colon);
        bool const optional = name.back() == '?';
        if (optional)
            name.pop_back();
        RUVO::v1::EventFieldType* const field = source->GetField(name.c_str());
        if (field == nullptr) {
            if (optional)
                continue;
            return "no field " + name;
        }
        std::string const problem = checkField(*field, item.substr(colon + 1));
        if (!problem.empty())
            return problem;
        mask |= 1u << (field->GetIndex() % 32);
    }
    if (source->CreateEventClass(mask) == nullptr)
        return "no event class";
    return "";
}

TEST(ZentraTraceSources, EveryComponentAnswersEachAttachRowOfItsKind)
{
    Platform platform;
    for (ComponentRow const& component : platformComponents()) {
        RUVO::v1::ComponentTraceInterface& trace = platform.trace(component.path);
        for (AttachRow const& row : kAttachRows) {
            if ((row.kinds & component.kind) == 0)
                continue;
            SCOPED_TRACE(component.path + " " + row.source);
            EXPECT_EQ(checkRow(trace, row), "");
        }
    }
}

TEST(ZentraTraceSources, ThePathsAndKindsThroughTheTraceManager)
{
    Platform platform;
    std::vector<ComponentRow> const components = platformComponents();
    std::set<std::string> expected = {"Meridan.host.cluster0", "Meridan.host.gic"};
    for (ComponentRow const& component : components)
        expected.insert(component.path);
    std::set<std::string> listed;
    for (std::uint32_t i = 0; i < platform.manager().GetNumOfTraceComponents(); ++i)
        listed.insert(platform.manager().GetComponentTracePath(i));
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(platform.manager().GetNumOfTraceComponents(), expected.size());

    for (ComponentRow const& component : components) {
        SCOPED_TRACE(component.path);
        RUVO::v1::ComponentTraceInterface& trace = platform.trace(component.path);
        // A core is what has INST.
        bool const core = (component.kind & Cores) != 0;
        EXPECT_EQ(trace.GetTraceSource("INST") != nullptr, core);
        if (component.type != nullptr) {
            EXPECT_STREQ(trace.GetComponentType(), component.type);
        }
        std::uint32_t revision = 0;
        EXPECT_EQ(trace.ObtainInterface("ComponentTraceInterface1", 2, &revision), &trace);
    }
    // The instruction cache's type element begins with "I", the data cache's
    // does not.
    for (char const* path : {"Meridan.host.cluster0.cpu2.l1icache", "Meridan.host.cluster0.cpu2.l1dcache"}) {
        RUVO::v1::EventFieldType* const field =
            platform.trace(path).GetTraceSource("CACHE_INFO")->GetField("CACHE_TYPE");
        ASSERT_NE(field, nullptr);
        bool instructionElement = false;
        for (std::uint32_t i = 0; i < field->GetNumEnumElements(); ++i) {
            std::uint32_t value = 0;
            char const* name = nullptr;
            ASSERT_EQ(field->GetEnumElement(i, &value, &name), vexal::VOKA_STATUS_OK);
            instructionElement = instructionElement || name[0] == 'I';
        }
        EXPECT_TRUE(instructionElement) << path;
    }
}

TEST(ZentraTraceSources, TheMicrocontrollerCoresLackExactlyTheRowsTheirProfileLeavesOut)
{
    Platform platform;
    auto names = [&platform](char const* path) {
        std::set<std::string> found;
        RUVO::v1::ComponentTraceInterface& trace = platform.trace(path);
        for (std::uint32_t i = 0; i < trace.GetNumOfTraceSources(); ++i)
            found.insert(trace.GetTraceSourceByIndex(i)->GetName());
        return found;
    };
    std::set<std::string> const a64 = names("Meridan.host.cluster0.cpu3");
    for (char const* path : {"Meridan.se.cpu", "Meridan.extsys0.cpu"}) {
        SCOPED_TRACE(path);
        std::set<std::string> const m = names(path);
        std::set<std::string> missing;
        std::set_difference(a64.begin(), a64.end(), m.begin(), m.end(), std::inserter(missing, missing.end()));
        std::set<std::string> extra;
        std::set_difference(m.begin(), m.end(), a64.begin(), a64.end(), std::inserter(extra, extra.end()));
        EXPECT_EQ(extra, std::set<std::string>{"XPSR"});
        std::set<std::string> const left = {"CPSR",
                                            "SPSR",
                                            "CP15_WRITE",
                                            "CP14_WRITE",
                                            "MEMMAP_DEBUG_WRITE",
                                            "MMU_TTB_READ",
                                            "MMU_TTB_WRITE",
                                            "MMU_D128_TTB_READ",
                                            "MMU_UPDATE_CONTROL_BITS",
                                            "MMU_D128_TTB_WRITE",
                                            "MMU_TRANS",
                                            "FLUSHALLMAPPINGS_END",
                                            "CACHE_MAINTENANCE_OP",
                                            "GPT_LOOKUP",
                                            "HDBSS",
                                            "CP15_WRITE64",
                                            "SYSREG_UPDATE64",
                                            "SYSREG_UPDATE128",
                                            "PMU_COUNTER_OVERFLOW",
                                            "PMU_SNAPSHOT",
                                            "SBP_SAMPLE_RECORDED",
                                            "SBP_SAMPLE_DISCARDED",
                                            "Ravlen.Why.why_branch_target_exception",
                                            "ETE_PACKETS",
                                            "CORE_REGS64",
                                            "SVE_REG_WRITE",
                                            "SVE_REG_UPDATE",
                                            "SME_REG_WRITE",
                                            "SYSREG_WRITE64",
                                            "SYSREG_WRITE128",
                                            "INFO_EXCEPTION_REASON",
                                            "SIGNAL"};
        EXPECT_EQ(missing, left);
    }
}

TEST(ZentraTraceSources, TheGenericSourcesHaveOneFieldOfEachKind)
{
    Platform platform;
    RUVO::v1::ComponentTraceInterface& trace = platform.trace("Meridan.host.cluster0.cpu0");
    for (char const* name : {"INFO_EXCEPTION_REASON", "SIGNAL"}) {
        SCOPED_TRACE(name);
        RUVO::v1::TraceSource* const source = trace.GetTraceSource(name);
        ASSERT_NE(source, nullptr);
        std::multiset<std::string> kinds;
        for (std::uint32_t i = 0; i < source->GetNumFields(); ++i) {
            RUVO::v1::EventFieldType* const field = source->GetFieldByIndex(i);
            std::uint32_t const type = field->GetType();
            if (type == RUVO::v1::kFieldString)
                kinds.insert("text");
            else if (type == RUVO::v1::kFieldEnum)
                kinds.insert("enum");
            else if (type == RUVO::v1::kFieldBool)
                kinds.insert("bool");
            else if (field->GetSize() == 0)
                kinds.insert("bytes");
            else
                kinds.insert("integer");
        }
        EXPECT_EQ(kinds, (std::multiset<std::string>{"bool", "bytes", "enum", "integer", "text"}));
    }
}

// The state dump of a source's every field, read back by field name through
// the class's offsets, as a tracer reads it.
class StateDump
{
public:
    StateDump(RUVO::v1::ComponentTraceInterface& trace, char const* name) : source_(trace.GetTraceSource(name))
    {
        EXPECT_NE(source_, nullptr) << name;
        if (source_ == nullptr)
            return;
        std::uint32_t const fields = source_->GetNumFields();
        eventClass_ = source_->CreateEventClass(fields >= 32 ? 0xFFFFFFFFu : (1u << fields) - 1);
        result_ = eventClass_->DumpState(&StateDump::keep, this);
    }
    vexal::VOKAReturn_t result() const { return result_; }
    std::uint64_t value(char const* field) const
    {
        int32_t const index = eventClass_->GetValueIndex(field);
        EXPECT_GE(index, 0) << field;
        if (index < 0 || record_.empty())
            return ~0ull;
        auto const offset = static_cast<std::size_t>(eventClass_->GetValueOffset(static_cast<std::uint32_t>(index)));
        std::uint64_t value = 0;
        std::memcpy(&value, record_.data() + offset, eventClass_->GetFieldType(index)->GetSize());
        return value;
    }
    char const* name(char const* field) const
    {
        RUVO::v1::EventFieldType* const type = source_->GetField(field);
        std::uint64_t const wanted = value(field);
        for (std::uint32_t i = 0; type != nullptr && i < type->GetNumEnumElements(); ++i) {
            std::uint32_t element = 0;
            char const* text = nullptr;
            if (type->GetEnumElement(i, &element, &text) == vexal::VOKA_STATUS_OK && element == wanted)
                return text;
        }
        return "";
    }
    std::size_t calls() const { return calls_; }

private:
    static void keep(void* self, RUVO::v1::EventClass* eventClass, void const* record)
    {
        auto* const dump = static_cast<StateDump*>(self);
        auto const* const bytes = static_cast<std::uint8_t const*>(record);
        dump->record_.assign(bytes, bytes + eventClass->GetRecordSize());
        ++dump->calls_;
    }

    RUVO::v1::TraceSource* source_;
    RUVO::v1::EventClass* eventClass_ = nullptr;
    vexal::VOKAReturn_t result_ = vexal::VOKA_STATUS_GeneralError;
    std::vector<std::uint8_t> record_;
    std::size_t calls_ = 0;
};

TEST(ZentraTraceSources, StateDumpsReadBackFieldByField)
{
    Platform platform;
    struct Case
    {
        char const* path;
        char const* profile;
        std::uint64_t memArch;
        std::uint64_t features;
    } const cases[] = {{"Meridan.host.cluster0.cpu0", "A64", 0, 0},
                       {"Meridan.host.cluster0.cpu1", "A64", 0, 1},
                       {"Meridan.host.cluster0.cpu2", "A64", 0, 0},
                       {"Meridan.host.cluster0.cpu3", "A64", 0, 0},
                       {"Meridan.se.cpu", "M", 1, 0},
                       {"Meridan.extsys0.cpu", "M", 1, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        RUVO::v1::ComponentTraceInterface& trace = platform.trace(c.path);
        StateDump const info(trace, "CORE_INFO");
        ASSERT_EQ(info.result(), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(info.calls(), 1u);
        EXPECT_STREQ(info.name("ARCH_PROFILE"), c.profile);
        EXPECT_EQ(info.value("MEM_ARCH"), c.memArch);
        EXPECT_EQ(info.value("QUANTUM_SIZE"), 10000u);
        EXPECT_EQ(info.value("DETAILED_CORE_FEATURES"), c.features);
        // The realm flag as a tracer computes it: the element named HAS_RME.
        EXPECT_EQ(std::string(info.name("DETAILED_CORE_FEATURES")) == "HAS_RME", c.features != 0);
        StateDump const endian(trace, "CORE_ENDIAN");
        ASSERT_EQ(endian.result(), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(endian.value("BE8"), 0u);
    }
    for (char const* path : {"Meridan.host.cluster0.cpu0.l1icache", "Meridan.host.cluster0.cpu3.l1dcache"}) {
        SCOPED_TRACE(path);
        StateDump const cache(platform.trace(path), "CACHE_INFO");
        ASSERT_EQ(cache.result(), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(std::string(cache.name("CACHE_TYPE")).substr(0, 1),
                  std::strstr(path, "icache") != nullptr ? "I" : "D");
    }
    // A source without a state refuses a dump.
    StateDump const inst(platform.trace("Meridan.host.cluster0.cpu0"), "INST");
    EXPECT_NE(inst.result(), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(inst.calls(), 0u);
}

// Records of every source row as fire builds them, class by class, beside
// the state dump of the same values, which writes them value by value
// through the base's field writers: the two must agree byte for byte over
// the whole record, for any selection of fields.
class RecordsOfOneSource
{
public:
    using Records = std::map<RUVO::v1::EventClass*, std::vector<std::uint8_t>>;

    explicit RecordsOfOneSource(zentra_standin::TraceSourceRow const& row) : source_(row) {}

    // Selects `mask`, unless a class of the same fields is listed already.
    void select(std::uint32_t mask)
    {
        RUVO::v1::EventClass* const eventClass = source_.CreateEventClass(mask);
        ASSERT_NE(eventClass, nullptr);
        if (std::find(classes_.begin(), classes_.end(), eventClass) != classes_.end())
            return;
        classes_.push_back(eventClass);
        ASSERT_EQ(eventClass->RegisterCallback(&RecordsOfOneSource::keep, this), vexal::VOKA_STATUS_OK);
    }
    // Fires `values` and compares each class's record with its dump.
    void check(std::vector<zentra_standin::TraceValue> const& values)
    {
        fired_.clear();
        into_ = &fired_;
        source_.fire(values.data());
        ASSERT_EQ(fired_.size(), classes_.size());
        Records dumped;
        into_ = &dumped;
        source_.setState(values.data());
        for (RUVO::v1::EventClass* eventClass : classes_) {
            SCOPED_TRACE(testing::Message() << "mask " << std::hex << eventClass->GetMask());
            ASSERT_EQ(eventClass->DumpState(&RecordsOfOneSource::keep, this), vexal::VOKA_STATUS_OK);
            EXPECT_EQ(fired_.at(eventClass), dumped.at(eventClass));
        }
        source_.setState(nullptr);
    }
    std::vector<RUVO::v1::EventClass*> const& classes() const { return classes_; }
    std::vector<std::uint8_t> const& fired(RUVO::v1::EventClass* eventClass) const { return fired_.at(eventClass); }

    // Called once per record fired, after it was kept.
    std::function<void()> onFired;

private:
    static void keep(void* self, RUVO::v1::EventClass* eventClass, void const* record)
    {
        auto* const records = static_cast<RecordsOfOneSource*>(self);
        auto const* const bytes = static_cast<std::uint8_t const*>(record);
        (*records->into_)[eventClass].assign(bytes, bytes + eventClass->GetRecordSize());
        if (records->into_ == &records->fired_ && records->onFired)
            records->onFired();
    }

    zentra_standin::TableSource source_;
    std::vector<RUVO::v1::EventClass*> classes_;
    Records fired_;
    Records* into_ = &fired_;
};

// One value per field of `row`: distinct integers in both halves, `text`
// as every text and byte array.
std::vector<zentra_standin::TraceValue> valuesFor(zentra_standin::TraceSourceRow const& row, std::string const& text)
{
    std::vector<zentra_standin::TraceValue> values(row.fieldCount);
    for (std::size_t i = 0; i < row.fieldCount; ++i) {
        values[i].integer = 0x0807060504030201ull * (i + 1) + text.size();
        values[i].high = ~values[i].integer;
        values[i].data = text.c_str();
        values[i].length = static_cast<std::uint16_t>(text.size());
    }
    return values;
}

TEST(ZentraTraceSources, FiredRecordsEqualTheStateDumpOfTheSameValuesForEverySourceAndSelection)
{
    // Longer than any field's room, then short.
    std::string const longText(300, 'x');
    std::string const shortText = "ab";
    for (std::size_t r = 0; r < zentra_standin::traceSourceCount(); ++r) {
        zentra_standin::TraceSourceRow const& row = zentra_standin::traceSources()[r];
        if (row.fieldCount == 0)
            continue;
        SCOPED_TRACE(row.name);
        RecordsOfOneSource records(row);
        std::size_t const fields = std::min<std::size_t>(row.fieldCount, 32);
        std::uint32_t const all = fields == 32 ? ~0u : (1u << fields) - 1;
        std::uint32_t const last = 1u << (fields - 1);
        for (std::uint32_t mask : {all, 0x55555555u, 0xaaaaaaaau, last, 0u})
            records.select(mask);
        // Nothing of the long value may show in the short one's records.
        for (std::string const* text : {&longText, &shortText, &longText})
            records.check(valuesFor(row, *text));
    }
}

TEST(ZentraTraceSources, AClassMadeByACallbackGetsTheSameEventWithItsOwnSelection)
{
    zentra_standin::TraceSourceRow const* row = nullptr;
    // The first row of that name: the A64 cores' (an 8-byte VADDR).
    for (std::size_t r = 0; r < zentra_standin::traceSourceCount() && row == nullptr; ++r)
        if (std::strcmp(zentra_standin::traceSources()[r].name, "CORE_LOADS") == 0)
            row = &zentra_standin::traceSources()[r];
    ASSERT_NE(row, nullptr);
    RecordsOfOneSource records(*row);
    records.select(0x1);
    // VADDR and DATA, selected while the first class's record is dispatched.
    records.onFired = [&records] {
        records.onFired = nullptr;
        records.select(0x41);
    };
    records.check(valuesFor(*row, "abcdefgh"));
    ASSERT_EQ(records.classes().size(), 2u);
    std::vector<std::uint8_t> const& record = records.fired(records.classes()[1]);
    ASSERT_EQ(record.size(), 2u + 8u + 2u + 256u);
    std::vector<std::uint8_t> const head(record.begin() + 2, record.begin() + 20);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0x09, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 8, 0, 'a', 'b', 'c', 'd',
                                               'e', 'f', 'g', 'h'}));
    EXPECT_TRUE(std::all_of(record.begin() + 20, record.end(), [](std::uint8_t byte) { return byte == 0; }));
}

// A consumer alone on its source is called directly with records built
// over and over in the same buffer. Each must equal the state dump of the
// same values on another source of the row, whatever the records before it
// left there: a longer text or byte array, a word of a narrow field that
// runs into the area behind it, a state dump of other values.
TEST(ZentraTraceSources, ALoneConsumersRecordsKeepNothingOfTheRecordsBefore)
{
    std::string const longText(300, 'x');
    std::string const shortText = "ab";
    std::string const empty;
    struct Step
    {
        bool dump;                // a state dump on the consumer's source instead
        std::string const* text;  // null: values without data
    };
    Step const steps[] = {{false, &longText},  {false, &shortText}, {false, &shortText}, {false, nullptr},
                          {false, &shortText}, {true, &longText},   {false, &shortText}, {false, &empty}};
    struct Kept
    {
        std::vector<std::uint8_t> bytes;
        static void keep(void* self, RUVO::v1::EventClass* eventClass, void const* record)
        {
            auto const* const from = static_cast<std::uint8_t const*>(record);
            static_cast<Kept*>(self)->bytes.assign(from, from + eventClass->GetRecordSize());
        }
    };
    for (std::size_t r = 0; r < zentra_standin::traceSourceCount(); ++r) {
        zentra_standin::TraceSourceRow const& row = zentra_standin::traceSources()[r];
        if (row.fieldCount == 0)
            continue;
        SCOPED_TRACE(row.name);
        for (std::uint32_t const mask : {~0u, 0x55555555u, 0xaaaaaaaau}) {
            SCOPED_TRACE(testing::Message() << "mask " << std::hex << mask);
            zentra_standin::TableSource fired(row);
            zentra_standin::TableSource reference(row);
            fired.settleBypass();
            RUVO::v1::EventClass* const firedClass = fired.CreateEventClass(mask);
            RUVO::v1::EventClass* const referenceClass = reference.CreateEventClass(mask);
            ASSERT_NE(firedClass, nullptr);
            ASSERT_NE(referenceClass, nullptr);
            Kept record;
            ASSERT_EQ(firedClass->RegisterCallback(&Kept::keep, &record), vexal::VOKA_STATUS_OK);
            for (std::size_t s = 0; s < sizeof steps / sizeof steps[0]; ++s) {
                SCOPED_TRACE(testing::Message() << "step " << s);
                std::vector<zentra_standin::TraceValue> values = valuesFor(row, steps[s].text ? *steps[s].text : empty);
                if (steps[s].text == nullptr) {
                    for (zentra_standin::TraceValue& value : values)
                        value.data = nullptr;
                }
                if (steps[s].dump) {
                    Kept dumped;
                    fired.setState(values.data());
                    ASSERT_EQ(firedClass->DumpState(&Kept::keep, &dumped), vexal::VOKA_STATUS_OK);
                    fired.setState(nullptr);
                    continue;
                }
                record.bytes.clear();
                fired.fire(values.data());
                Kept expected;
                reference.setState(values.data());
                ASSERT_EQ(referenceClass->DumpState(&Kept::keep, &expected), vexal::VOKA_STATUS_OK);
                reference.setState(nullptr);
                // The class ids differ.
                ASSERT_EQ(record.bytes.size(), expected.bytes.size());
                EXPECT_TRUE(std::equal(record.bytes.begin() + 2, record.bytes.end(), expected.bytes.begin() + 2));
            }
        }
    }
}

class ZentraSlices : public testing::Test
{
protected:
    ZentraSlices() : core_("top.cpu", nullptr, host_, "TestCore", 64, nullptr) {}

    // Runs slices of `step` cycles up to `cycles`.
    void runTo(std::uint64_t cycles, std::uint64_t step = 100)
    {
        while (host_.cycles_ < cycles) {
            host_.cycles_ = std::min(cycles, host_.cycles_ + step);
            core_.reportSlice(host_.cycles_);
        }
    }
    RUVO::v1::ComponentTraceInterface& trace() { return core_.getComponentTrace(); }
    void setPc(std::uint64_t pc)
    {
        vexal::VOKATargetFeatures_t features{};
        ASSERT_EQ(core_.VOKAXfaceGetFeatures(&features), vexal::VOKA_STATUS_OK);
        vexal::VOKAReg_t reg{};
        reg.regNumber = features.nPCRegNum;
        std::memcpy(reg.bytes, &pc, sizeof pc);
        std::uint32_t done = 0;
        ASSERT_EQ(core_.VOKARegWrite(1, &reg, &done, false), vexal::VOKA_STATUS_OK);
    }

    zentra_test::CountingHost host_;
    ZentraCore core_;
};

TEST_F(ZentraSlices, EachCycleIsOneInstructionReportedInOrderAfterTheSlicesSync)
{
    zg_test::TraceEventRecorder recorder(trace());
    for (char const* name : {"INST", "INST_START", "INST_END", "PERIODIC", "SYNC"})
        ASSERT_TRUE(recorder.attach(name)) << name;
    setPc(0x80001000);
    runTo(300);
    std::vector<std::string> expected;
    for (std::uint64_t count = 1; count <= 300; ++count) {
        if (count % 100 == 1)
            expected.emplace_back("SYNC");
        char inst[256];
        std::snprintf(inst, sizeof inst,
                      "INST PC=0x80001000 OPCODE=0x0 MODE=0x0 ISET=0x4 NS=0 SECURITY_STATE=0x0 ITSTATE=0x0 "
                      "INST_COUNT=0x%llx LOCAL_TIME=0x%llx DISASS= SIZE=0x0 PADDR=0x0 NSDESC=0 PADDR2=0x0 NSDESC2=0",
                      static_cast<unsigned long long>(count), static_cast<unsigned long long>((count - 1) % 100));
        expected.emplace_back("INST_START");
        expected.emplace_back(inst);
        expected.emplace_back("INST_END");
    }
    EXPECT_EQ(recorder.events, expected);
}

TEST_F(ZentraSlices, PeriodicComesEveryTenThousandInstructionsWithOrWithoutInst)
{
    struct Case
    {
        char const* title;
        bool withInst;
        std::uint64_t step;
    };
    Case const cases[] = {
        {"with INST", true, 100},
        {"PERIODIC alone", false, 7000},
        {"PERIODIC alone, one slice over both", false, 25000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.title);
        // A count that goes back starts the slices again from there.
        host_.cycles_ = 0;
        core_.reportSlice(host_.cycles_);
        zg_test::TraceEventRecorder recorder(trace());
        ASSERT_TRUE(recorder.attach("PERIODIC"));
        if (c.withInst) {
            ASSERT_TRUE(recorder.attach("INST_END"));
        }
        runTo(25000, c.step);
        // Each PERIODIC with the number of instructions ended before it.
        std::vector<std::string> periodic;
        std::size_t ends = 0;
        for (std::string const& event : recorder.events) {
            if (event == "INST_END")
                ++ends;
            else
                periodic.push_back(event + (c.withInst ? " after " + std::to_string(ends) : ""));
        }
        if (c.withInst) {
            EXPECT_EQ(periodic, (std::vector<std::string>{"PERIODIC INST_COUNT=0x2710 after 10000",
                                                          "PERIODIC INST_COUNT=0x4e20 after 20000"}));
        } else {
            EXPECT_EQ(periodic, (std::vector<std::string>{"PERIODIC INST_COUNT=0x2710", "PERIODIC INST_COUNT=0x4e20"}));
        }
    }
}

// PERIODIC's one consumer is called directly; what it changes during the
// call takes effect as for any source: a callback or class it adds gets the
// same event, one it removes no further event.
TEST_F(ZentraSlices, PeriodicReachesItsConsumersAsTheirRegistrationsChange)
{
    // Logs "<name><count>", or "<name>-" for a record without INST_COUNT.
    struct Consumers
    {
        struct Entry
        {
            Consumers* owner;
            char name;
        };
        RUVO::v1::TraceSource* source = nullptr;
        std::string log;
        std::function<void(Consumers&, char)> onCall;
        Entry entries[2] = {{this, 'A'}, {this, 'B'}};

        static void callback(void* user, RUVO::v1::EventClass* eventClass, void const* record)
        {
            Entry& entry = *static_cast<Entry*>(user);
            std::string& log = entry.owner->log;
            log += entry.name;
            if (eventClass->GetRecordSize() >= 10) {
                std::uint64_t count = 0;
                std::memcpy(&count, static_cast<std::uint8_t const*>(record) + 2, sizeof count);
                log += std::to_string(count);
            } else {
                log += "-";
            }
            log += ' ';
            if (entry.owner->onCall)
                entry.owner->onCall(*entry.owner, entry.name);
        }
        void add(std::uint32_t mask, char name)
        {
            ASSERT_EQ(source->CreateEventClass(mask)->RegisterCallback(&callback, &entries[name - 'A']),
                      vexal::VOKA_STATUS_OK);
        }
        void remove(std::uint32_t mask, char name)
        {
            ASSERT_EQ(source->CreateEventClass(mask)->UnregisterCallback(&callback, &entries[name - 'A']),
                      vexal::VOKA_STATUS_OK);
        }
    };
    struct Case
    {
        char const* title;
        std::uint32_t mask;
        std::function<void(Consumers&, char)> onCall;
        char const* log;
    };
    Case const cases[] = {
        {"alone", 1, nullptr, "A10000 A20000 "},
        {"a class without fields", 0, nullptr, "A- A- "},
        {"a second callback on its class", 1,
         [](Consumers& c, char) {
             if (c.log == "A10000 ")
                 c.add(1, 'B');
         },
         "A10000 B10000 A20000 B20000 "},
        {"a class without fields made", 1,
         [](Consumers& c, char) {
             if (c.log == "A10000 ")
                 c.add(0, 'B');
         },
         "A10000 B- A20000 B- "},
        {"gone", 1, [](Consumers& c, char) { c.remove(1, 'A'); }, "A10000 "},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.title);
        ZentraCore core("top.cpu", nullptr, host_, "TestCore", 64, nullptr);
        Consumers consumers;
        consumers.source = core.getComponentTrace().GetTraceSource("PERIODIC");
        ASSERT_NE(consumers.source, nullptr);
        consumers.add(c.mask, 'A');
        consumers.onCall = c.onCall;
        for (std::uint64_t count = 5000; count <= 25000; count += 5000)
            core.reportSlice(count);
        EXPECT_EQ(consumers.log, c.log);
    }
}

// Counts INST callbacks and the holder's value at each.
struct CounterProbe
{
    std::uint64_t counter = 41;
    std::vector<std::uint64_t> seen;
    static void callback(void* self, RUVO::v1::EventClass*, void const*)
    {
        auto* const probe = static_cast<CounterProbe*>(self);
        probe->seen.push_back(probe->counter);
    }
};

TEST_F(ZentraSlices, ASecondaryCounterAdvancesBeforeEachInstCallback)
{
    RUVO::v1::TraceSource* const inst = trace().GetTraceSource("INST");
    CounterProbe probe;
    ASSERT_EQ(inst->AddSecondaryEnableHolder(&probe.counter), vexal::VOKA_STATUS_OK);
    runTo(100);
    // The holder alone makes the core report its instructions.
    EXPECT_EQ(probe.counter, 141u);
    RUVO::v1::EventClass* const eventClass = inst->CreateEventClass(1);
    ASSERT_EQ(eventClass->RegisterCallback(&CounterProbe::callback, &probe), vexal::VOKA_STATUS_OK);
    runTo(103, 3);
    EXPECT_EQ(probe.seen, (std::vector<std::uint64_t>{142, 143, 144}));
    EXPECT_EQ(eventClass->UnregisterCallback(&CounterProbe::callback, &probe), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(inst->RemoveSecondaryEnableHolder(&probe.counter), vexal::VOKA_STATUS_OK);
}

TEST_F(ZentraSlices, RemovingEveryConsumerStopsTheReportsNotTime)
{
    {
        zg_test::TraceEventRecorder recorder(trace());
        ASSERT_TRUE(recorder.attach("INST"));
        runTo(100);
        EXPECT_EQ(recorder.events.size(), 100u);
    }
    runTo(200);
    std::uint64_t count = 0;
    ASSERT_EQ(core_.VOKAGetInstructionCount(&count), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(count, 200u);
    zg_test::TraceEventRecorder recorder(trace());
    ASSERT_TRUE(recorder.attach("INST"));
    ASSERT_TRUE(recorder.attach("SYNC"));
    runTo(300);
    ASSERT_EQ(recorder.events.size(), 101u);
    EXPECT_EQ(recorder.events[0], "SYNC");
    EXPECT_NE(recorder.events[1].find(" INST_COUNT=0xc9 "), std::string::npos) << recorder.events[1];
    EXPECT_NE(recorder.events[100].find(" INST_COUNT=0x12c "), std::string::npos) << recorder.events[100];
}

// A model on the manual scheduler with a clock the test drives, 1 MHz: one
// cycle per microsecond of scheduler time, counted from `ahead`.
class ZentraSliceTimer : public testing::Test
{
protected:
    static constexpr std::uint64_t kCycle = 1000000;

    ZentraSliceTimer()
    {
        context.components().registerComponent("scheduler", &scheduler);
        made = std::make_unique<Model>("ORVAN_Vantel-L11", "Meridan.se.cpu", &context);
        producer.currentTicks.bind(this, [](void* self) -> unsigned long long {
            auto* const test = static_cast<ZentraSliceTimer*>(self);
            return test->ahead + test->scheduler.now() / kCycle;
        });
        producer.rateInHz.bind(this,
                               [](void* self) { return static_cast<ZentraSliceTimer*>(self)->clock->getFrequency(); });
        EXPECT_TRUE(zg::Port::connectToWithResult(&producer, made->component->getPort("clk_in")));
        producer.setClock(clock);
    }
    ~ZentraSliceTimer() override { made->component.reset(); }

    ZentraModel& model() { return made->model(); }

    zg_test::TestSimulationContext context;
    zg_test::ManualScheduler scheduler;
    zg_test::TestClock firstClock{1e6};
    zg_test::TestClock secondClock{1e6};
    zg_test::TestClock* clock = &firstClock;
    std::uint64_t ahead = 0;
    std::unique_ptr<Model> made;
    zg::ClockSignal producer;
};

// Its one clock timer reports each core's slices every 100 cycles while the
// clock runs.
TEST_F(ZentraSliceTimer, TheModelsClockTimerReportsEveryHundredCyclesWhileTheClockRuns)
{
    zg_test::TraceEventRecorder recorder(model().view().getComponentTrace());
    ASSERT_TRUE(recorder.attach("SYNC"));
    ASSERT_TRUE(recorder.attach("INST_END"));
    scheduler.advanceTo(350 * kCycle);
    std::vector<std::string> expected;
    for (int slice = 0; slice < 3; ++slice) {
        expected.emplace_back("SYNC");
        expected.insert(expected.end(), 100, "INST_END");
    }
    EXPECT_EQ(recorder.events, expected);
    recorder.events.clear();
    // A stopped clock has no slices.
    firstClock.setFrequency(0);
    scheduler.advanceTo(10000 * kCycle);
    EXPECT_TRUE(recorder.events.empty());
}

// Nobody consumes what the slices report: after the first slice the model
// rests, one expiry at each multiple of 10,000 cycles. A consumer that comes
// later sees the slices of the same grid, each reporting what it reports with
// a slice every 100 cycles; when the consumer goes, the model rests again.
TEST_F(ZentraSliceTimer, TheTimerRestsWhileNobodyConsumesAndConsumersSeeTheSameSlices)
{
    // The first slice settles whether anybody consumes; the next expiries
    // are at 10,000, 20,000 and 30,000 cycles.
    scheduler.advanceTo(150 * kCycle);
    std::uint64_t const fired = scheduler.timersFired();
    EXPECT_TRUE(model().slicesResting());
    scheduler.advanceTo(9950 * kCycle);
    EXPECT_EQ(scheduler.timersFired(), fired);
    scheduler.advanceTo(30050 * kCycle);
    EXPECT_EQ(scheduler.timersFired(), fired + 3);
    // Time went on for a debugger all the same.
    std::uint64_t count = 0;
    ASSERT_EQ(model().cores().front()->VOKAGetInstructionCount(&count), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(count, 30050u);

    {
        // Between two slices of the grid (30000 and 30100): the next one
        // reports instructions 30001 to 30100.
        zg_test::TraceEventRecorder recorder(model().view().getComponentTrace());
        ASSERT_TRUE(recorder.attach("SYNC"));
        ASSERT_TRUE(recorder.attach("INST"));
        EXPECT_FALSE(model().slicesResting());
        scheduler.advanceTo(30250 * kCycle);
        ASSERT_EQ(recorder.events.size(), 202u);
        EXPECT_EQ(recorder.events[0], "SYNC");
        EXPECT_NE(recorder.events[1].find(" INST_COUNT=0x7531 "), std::string::npos) << recorder.events[1];
        EXPECT_NE(recorder.events[100].find(" INST_COUNT=0x7594 "), std::string::npos) << recorder.events[100];
        EXPECT_EQ(recorder.events[101], "SYNC");
        EXPECT_NE(recorder.events[201].find(" INST_COUNT=0x75f8 "), std::string::npos) << recorder.events[201];
    }
    // The consumer went: one more slice finds nobody, then the model rests.
    scheduler.advanceTo(30350 * kCycle);
    EXPECT_TRUE(model().slicesResting());
}

// PERIODIC and SYNC alone leave the model resting: PERIODIC comes at the same
// cycle as with a slice every 100 cycles (at each multiple of 10,000
// instructions), SYNC with each resting slice.
TEST_F(ZentraSliceTimer, PeriodicAndSyncAloneComeOnTheRestingSlices)
{
    zg_test::TraceEventRecorder recorder(model().view().getComponentTrace());
    ASSERT_TRUE(recorder.attach("PERIODIC"));
    ASSERT_TRUE(recorder.attach("SYNC"));
    scheduler.advanceTo(150 * kCycle);
    EXPECT_TRUE(model().slicesResting());
    std::uint64_t const fired = scheduler.timersFired();
    // What each stretch of time brings: nothing before a multiple of 10,000.
    struct Stretch
    {
        std::uint64_t to;
        std::vector<std::string> events;
    };
    Stretch const stretches[] = {
        {9999, {}},  {10000, {"SYNC", "PERIODIC INST_COUNT=0x2710"}},
        {19999, {}}, {20000, {"SYNC", "PERIODIC INST_COUNT=0x4e20"}},
        {25000, {}},
    };
    recorder.events.clear();
    for (Stretch const& stretch : stretches) {
        SCOPED_TRACE(stretch.to);
        scheduler.advanceTo(stretch.to * kCycle);
        EXPECT_EQ(recorder.events, stretch.events);
        recorder.events.clear();
    }
    EXPECT_TRUE(model().slicesResting());
    EXPECT_EQ(scheduler.timersFired(), fired + 2);
}

// The slices count on by the cycles their timer counted; a core that is
// given another clock (a clock switch upstream) counts that clock's cycles
// from its next slice on.
TEST_F(ZentraSliceTimer, AfterTheClockChangesTheNextSliceCountsTheNewClock)
{
    zg_test::TraceEventRecorder recorder(model().view().getComponentTrace());
    ASSERT_TRUE(recorder.attach("INST"));
    scheduler.advanceTo(250 * kCycle);
    ASSERT_EQ(recorder.events.size(), 200u);
    recorder.events.clear();

    // The same rate, 50 cycles ahead of the first clock.
    clock = &secondClock;
    ahead = 50;
    producer.setClock(&secondClock);
    scheduler.advanceTo(450 * kCycle);
    // The slice at 300 us reports instructions 201 to 350, the next one up to
    // 450.
    ASSERT_EQ(recorder.events.size(), 250u);
    EXPECT_NE(recorder.events[149].find(" INST_COUNT=0x15e "), std::string::npos) << recorder.events[149];
    EXPECT_NE(recorder.events[249].find(" INST_COUNT=0x1c2 "), std::string::npos) << recorder.events[249];
    std::uint64_t count = 0;
    ASSERT_EQ(model().cores().front()->VOKAGetInstructionCount(&count), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(count, 500u);
}

}  // namespace
