// The four models of the platform: their ports and parameters as the
// compositions connect and filter them. Parameter ids are the generated
// components' numbering with the two hide bits clear.

#include "Framework/engine/shim/ZentraInterface.h"
#include "stand-ins/zentra/ModelDescription.h"

#include <cstring>
#include <iterator>

namespace zentra_standin {

namespace {

using vexal::VOKA_PARAM_BOOL;
using vexal::VOKA_PARAM_INT;

constexpr char const kWicDescription[] = "Include support for WIC-mode deep sleep";
constexpr std::int64_t kU32Max = 0xFFFFFFFFll;

PortRow const kExternalSystemCorePorts[] = {
    {"clk_in", PortKind::ClockSignal, 0}, {"stclk", PortKind::ClockSignal, 0}, {"ticks", PortKind::InstructionCount, 0},
    {"poreset", PortKind::Signal, 0},     {"sysreset", PortKind::Signal, 0},   {"event", PortKind::Signal, 0},
    {"intnmi", PortKind::Signal, 0},      {"intisr", PortKind::Signal, 240},   {"wendra_m", PortKind::WendraMaster, 0},
};

ParameterRow const kExternalSystemCoreParameters[] = {
    {0x10000029, "WIC", VOKA_PARAM_BOOL, 0, 1, 1, "true", false, kWicDescription},
};

PortRow const kEnclaveCorePorts[] = {
    {"clk_in", PortKind::ClockSignal, 0},     {"stclk", PortKind::ClockSignal, 0},
    {"ticks", PortKind::InstructionCount, 0}, {"poreset", PortKind::Signal, 0},
    {"sysreset", PortKind::Signal, 0},        {"intnmi", PortKind::Signal, 0},
    {"intisr", PortKind::Signal, 32},         {"stcalib", PortKind::Value, 0},
    {"sysresetreq", PortKind::Signal, 0},     {"io_port_in", PortKind::Signal, 0},
    {"io_port_out", PortKind::Signal, 0},     {"wendra_m", PortKind::WendraMaster, 0},
};

ParameterRow const kEnclaveCoreParameters[] = {
    {0x100000B0, "NUM_MPU_REGION", VOKA_PARAM_INT, 0, 8, 0, "0x0", false, "Number of MPU regions"},
    {0x100000B1, "VTOR", VOKA_PARAM_BOOL, 0, 1, 1, "true", false, ""},
    {0x10000029, "WIC", VOKA_PARAM_BOOL, 0, 1, 1, "true", false, kWicDescription},
};

PortRow const kHostClusterPorts[] = {
    {"wendra_m0", PortKind::WendraMaster, 0},
    {"clk_in", PortKind::ClockSignal, 0},
    {"cntvalueb", PortKind::CounterInterface, 0},
    {"event", PortKind::Signal, 0},
    {"presetdbg", PortKind::Signal, 0},
    {"l2reset", PortKind::Signal, 0},
    {"ticks", PortKind::InstructionCount, 4},
    {"rvbaraddr", PortKind::Value64, 4},
    {"reset", PortKind::Signal, 4},
    {"cpuporeset", PortKind::Signal, 4},
    {"cryptodisable", PortKind::Signal, 4},
    {"cfgend", PortKind::Signal, 4},
    {"vinithi", PortKind::Signal, 4},
    {"aa64naa32", PortKind::Signal, 4},
    {"cfgte", PortKind::Signal, 4},
    {"cp15sdisable", PortKind::Signal, 4},
    {"irq", PortKind::Signal, 4},
    {"fiq", PortKind::Signal, 4},
    {"virq", PortKind::Signal, 4},
    {"vfiq", PortKind::Signal, 4},
    {"CNTPNSIRQ", PortKind::Signal, 4},
    {"CNTPSIRQ", PortKind::Signal, 4},
    {"CNTVIRQ", PortKind::Signal, 4},
    {"CNTHPIRQ", PortKind::Signal, 4},
};

// Each core N has a 4 MiB window from 0x80000000 + N * 0x400000.
#define ZENTRA_CORE_PARAMETERS(N, base, heapBase, heapLimit, stackBase, stackLimit)                                    \
    {(base), "cpu" #N ".RVBARADDR", VOKA_PARAM_INT, 0, 0xFFFFFFFFFFll, 0, "0", false, ""},                             \
        {(base) + 1, "cpu" #N ".semihosting-heap_base", VOKA_PARAM_INT, 0, kU32Max, (heapBase), #heapBase, false, ""}, \
        {(base) + 2, "cpu" #N ".semihosting-heap_limit", VOKA_PARAM_INT, 0, kU32Max, (heapLimit), #heapLimit, false,   \
         ""},                                                                                                          \
        {(base) + 3, "cpu" #N ".semihosting-stack_base", VOKA_PARAM_INT, 0, kU32Max, (stackBase), #stackBase, false,   \
         ""},                                                                                                          \
    {                                                                                                                  \
        (base) + 4, "cpu" #N ".semihosting-stack_limit", VOKA_PARAM_INT, 0, kU32Max, (stackLimit), #stackLimit, false, \
            ""                                                                                                         \
    }

ParameterRow const kHostClusterParameters[] = {
    {0x10000041, "CLUSTER_ID", VOKA_PARAM_INT, 0, 65535, 0, "0", false, ""},
    {0x10000042, "GICDISABLE", VOKA_PARAM_BOOL, 0, 1, 1, "true", false, ""},
    ZENTRA_CORE_PARAMETERS(0, 0x10000043, 0x80080000, 0x80180000, 0x80380000, 0x80280000),
    ZENTRA_CORE_PARAMETERS(1, 0x10000048, 0x80480000, 0x80580000, 0x80780000, 0x80680000),
    ZENTRA_CORE_PARAMETERS(2, 0x1000004D, 0x80880000, 0x80980000, 0x80b80000, 0x80a80000),
    ZENTRA_CORE_PARAMETERS(3, 0x10000052, 0x80c80000, 0x80d80000, 0x80f80000, 0x80e80000),
    {0x10000057, "dcache-state_modelled", VOKA_PARAM_BOOL, 0, 1, 0, "false", true, ""},
    {0x10000058, "icache-state_modelled", VOKA_PARAM_BOOL, 0, 1, 0, "false", true, ""},
};

#undef ZENTRA_CORE_PARAMETERS

PortRow const kInterruptControllerPorts[] = {
    {"wendra_s", PortKind::WendraSlave, 0}, {"irqs", PortKind::Signal, 224},    {"cfgsdisable", PortKind::Signal, 0},
    {"reset_signal", PortKind::Signal, 0},  {"cntpnsirq", PortKind::Signal, 4}, {"cntpsirq", PortKind::Signal, 4},
    {"cntvirq", PortKind::Signal, 4},       {"cnthpirq", PortKind::Signal, 4},  {"irqcpu", PortKind::Signal, 4},
    {"fiqcpu", PortKind::Signal, 4},        {"virqcpu", PortKind::Signal, 4},   {"vfiqcpu", PortKind::Signal, 4},
};

constexpr char const kPortNumberDescription[] = "Which ppiN port is used for this interface.";

ParameterRow const kInterruptControllerParameters[] = {
    {0x10000059, "NUM_CPUS", VOKA_PARAM_INT, 1, 8, 1, "1", false, "number of interfaces to support"},
    {0x1000005A, "NUM_SPIS", VOKA_PARAM_INT, 0, 480, 224, "224", false, "number of interrupt pins"},
    {0x1000005B, "interface0.core_id", VOKA_PARAM_INT, 0, 15, 0, "0", false,
     "The core id of interface0 in the cluster"},
    {0x1000005C, "interface0.inout_port_number_to_use", VOKA_PARAM_INT, 0, 7, 0, "0", false, kPortNumberDescription},
    {0x1000005D, "interface1.cluster_id", VOKA_PARAM_INT, 0, 15, 0, "0", false,
     "The CLUSTERID of the core you want to appear as interface1 in the VGIC."},
    {0x1000005E, "interface1.core_id", VOKA_PARAM_INT, 0, 15, 0, "0", false,
     "The core id of interface1 in the cluster"},
    {0x1000005F, "interface1.inout_port_number_to_use", VOKA_PARAM_INT, 0, 7, 1, "1", false, kPortNumberDescription},
    {0x10000060, "interface2.cluster_id", VOKA_PARAM_INT, 0, 15, 0, "0", false,
     "The CLUSTERID of the interface you want to appear as 'core0' in the VGIC."},
    {0x10000061, "interface2.core_id", VOKA_PARAM_INT, 0, 15, 0, "0", false, "The core id of 'core0' in the cluster"},
    {0x10000062, "interface2.inout_port_number_to_use", VOKA_PARAM_INT, 0, 7, 2, "2", false, kPortNumberDescription},
    {0x10000063, "interface3.cluster_id", VOKA_PARAM_INT, 0, 15, 0, "0", false,
     "The CLUSTERID of the interface you want to appear as interface3 in the VGIC."},
    {0x10000064, "interface3.core_id", VOKA_PARAM_INT, 0, 15, 0, "0", false,
     "The core id of interface3 in the cluster"},
    {0x10000065, "interface3.inout_port_number_to_use", VOKA_PARAM_INT, 0, 7, 3, "3", false, kPortNumberDescription},
};

ModelDescription const kModels[] = {
    {zentra::kHostClusterModel, "ORVAN_Vantel-H52x4", "Four-core application processor cluster", kHostClusterPorts,
     std::size(kHostClusterPorts), kHostClusterParameters, std::size(kHostClusterParameters), 4, 64},
    {zentra::kEnclaveCoreModel, "ORVAN_Vantel-L11", "Microcontroller core", kEnclaveCorePorts,
     std::size(kEnclaveCorePorts), kEnclaveCoreParameters, std::size(kEnclaveCoreParameters), 1, 32},
    {zentra::kExternalSystemCoreModel, "ORVAN_Vantel-L13", "Microcontroller core", kExternalSystemCorePorts,
     std::size(kExternalSystemCorePorts), kExternalSystemCoreParameters, std::size(kExternalSystemCoreParameters), 1,
     32},
    {zentra::kInterruptControllerModel, "QD74", "Interrupt controller", kInterruptControllerPorts,
     std::size(kInterruptControllerPorts), kInterruptControllerParameters, std::size(kInterruptControllerParameters), 0,
     0},
};

}  // namespace

ModelDescription const* findModel(char const* modelName)
{
    for (ModelDescription const& model : kModels) {
        if (modelName != nullptr && std::strcmp(model.modelName, modelName) == 0)
            return &model;
    }
    return nullptr;
}

}  // namespace zentra_standin
