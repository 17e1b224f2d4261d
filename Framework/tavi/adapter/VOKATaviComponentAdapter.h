#ifndef FRAMEWORK_TAVI_ADAPTER_VOKATAVICOMPONENTADAPTER_H
#define FRAMEWORK_TAVI_ADAPTER_VOKATAVICOMPONENTADAPTER_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace RUVO {
namespace v1 {
class ComponentTraceInterface;
}
}  // namespace RUVO
namespace cp {
class CheckpointInterface;
class StreamInterface;
}  // namespace cp
namespace zg {
namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}
}  // namespace zg
namespace vexal {
class VOKASimulation;
}

namespace tavi {
namespace q0lyn {
class EventStream;
class TaviInstance;
struct TaviEventSourceRecord;
struct TaviMemoryReadResult;
struct TaviMemorySpaceInfo;
struct TaviResourceEntry;
struct TaviResourceReadResult;
struct TaviResourceWriteValue;
}  // namespace q0lyn
}  // namespace tavi

/// Publishes one component on one Tavi instance: its registers and
/// parameters as resources, its memory spaces, its trace sources as event
/// sources, its checkpoint, its description as instance properties and two
/// host pointers. Afterwards answers the protocol calls that reach those
/// resources with one VOKA call each.
///
/// Built on the thread that initialises the simulation; the delegates run on
/// the thread that delivers requests to the instance (the VOKA calls hand
/// themselves over to the simulation thread). Does not own the instance, the
/// component or the scheduler; the instance must not outlive the adapter
/// while requests can reach it.
class VOKATaviComponentAdapter
{
public:
    /// `object` is the component's Plexon: its VOKA interface for a target,
    /// its trace interface for a component that is only traced. `targetInfo`
    /// and `scheduler` may be null.
    VOKATaviComponentAdapter(tavi::q0lyn::TaviInstance* instance, vexal::Plexon* object,
                             zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler,
                             vexal::VOKATargetInfo_t const* targetInfo);
    VOKATaviComponentAdapter(VOKATaviComponentAdapter const&) = delete;
    VOKATaviComponentAdapter& operator=(VOKATaviComponentAdapter const&) = delete;
    ~VOKATaviComponentAdapter();

    // Listings, read 100 records per VOKA call until a call fails or delivers
    // fewer. Records delivered by a failing call are kept.
    static std::vector<vexal::VOKATargetInfo_t> readAllTargetInfos(vexal::VOKASimulation* simulation);
    std::vector<vexal::VOKAParameterInfo_t> readAllParameters();
    std::vector<vexal::VOKARegGroup_t> readAllRegisterGroups();
    std::vector<vexal::VOKARegInfo_t> readAllRegisters(uint32_t groupId);
    std::vector<vexal::VOKAMemSpaceInfo_t> readAllMemorySpaces();
    std::vector<vexal::VOKAMemBlockInfo_t> readAllMemoryBlocks(uint32_t spaceId);

    // Description and checkpoint.
    void publishInstanceProperties(vexal::VOKATargetInfo_t const& info);
    /// Through the installed runner (tavi::adapter::CheckpointRunner), which
    /// names the files as the engine's save at the end does. A failure
    /// answers the function's declared error with the files and reasons in
    /// `reason`.
    tavi::q0lyn::TaviErrorCode saveCheckpoint(std::string const& directory, std::string& reason);
    tavi::q0lyn::TaviErrorCode restoreCheckpoint(std::string const& directory, std::string& reason);
    /// The component's checkpoint interface; null without one.
    cp::CheckpointInterface* getCheckpointInterface() const { return checkpoint_; }

    // Registers and parameters as resources.
    void publishRegisters();
    void publishParameters();
    tavi::q0lyn::TaviErrorCode readParameter(tavi::q0lyn::TaviResourceEntry const& resource,
                                             tavi::q0lyn::TaviResourceReadResult& result);
    tavi::q0lyn::TaviErrorCode readStringParameter(tavi::q0lyn::TaviResourceEntry const& resource,
                                                   tavi::q0lyn::TaviResourceReadResult& result);
    /// The parameter writes refuse an init-time parameter (initOnly) with
    /// E_writing_init_time_parameter without calling the component. A write
    /// the component refuses answers E_error_opening_file when its error
    /// record says the file the value names could not be opened,
    /// E_unsupported_argument_value for VOKA_STATUS_IllegalArgument or
    /// VOKA_STATUS_ArgNotSupported, else E_error_writing_resource; E_ok only
    /// when the component took the value.
    tavi::q0lyn::TaviErrorCode writeParameter(tavi::q0lyn::TaviResourceEntry const& resource,
                                              tavi::q0lyn::TaviResourceWriteValue const& value);
    tavi::q0lyn::TaviErrorCode writeStringParameter(tavi::q0lyn::TaviResourceEntry const& resource,
                                                    tavi::q0lyn::TaviResourceWriteValue const& value);
    tavi::q0lyn::TaviErrorCode readRegister(tavi::q0lyn::TaviResourceEntry const& resource,
                                            tavi::q0lyn::TaviResourceReadResult& result);
    tavi::q0lyn::TaviErrorCode readWideRegister(tavi::q0lyn::TaviResourceEntry const& resource,
                                                tavi::q0lyn::TaviResourceReadResult& result);
    tavi::q0lyn::TaviErrorCode readZeroWidthRegister(tavi::q0lyn::TaviResourceEntry const& resource,
                                                     tavi::q0lyn::TaviResourceReadResult& result);
    tavi::q0lyn::TaviErrorCode readStringRegister(tavi::q0lyn::TaviResourceEntry const& resource,
                                                  tavi::q0lyn::TaviResourceReadResult& result);
    tavi::q0lyn::TaviErrorCode writeRegister(tavi::q0lyn::TaviResourceEntry const& resource,
                                             tavi::q0lyn::TaviResourceWriteValue const& value);
    tavi::q0lyn::TaviErrorCode writeWideRegister(tavi::q0lyn::TaviResourceEntry const& resource,
                                                 tavi::q0lyn::TaviResourceWriteValue const& value);
    tavi::q0lyn::TaviErrorCode writeStringRegister(tavi::q0lyn::TaviResourceEntry const& resource,
                                                   tavi::q0lyn::TaviResourceWriteValue const& value);

    /// The read-only resource "InstructionCount" in group "Simulation",
    /// tagged "isInstructionCounter", through which the instruction-count
    /// total (readInstructionCounters) finds a target that executes software.
    void publishInstructionCounter();
    tavi::q0lyn::TaviErrorCode readInstructionCount(tavi::q0lyn::TaviResourceEntry const& resource,
                                                    tavi::q0lyn::TaviResourceReadResult& result);
    /// Refuses the write of a read-only resource.
    tavi::q0lyn::TaviErrorCode refuseWrite(tavi::q0lyn::TaviResourceEntry const& resource,
                                           tavi::q0lyn::TaviResourceWriteValue const& value);

    // Memory spaces.
    void publishMemorySpaces();
    tavi::q0lyn::TaviErrorCode readMemory(tavi::q0lyn::TaviMemorySpaceInfo const& space, uint64_t address,
                                          uint64_t byteWidth, uint64_t count,
                                          tavi::q0lyn::TaviValueMap const& attributes,
                                          tavi::q0lyn::TaviMemoryReadResult& result);
    tavi::q0lyn::TaviErrorCode writeMemory(tavi::q0lyn::TaviMemorySpaceInfo const& space, uint64_t address,
                                           uint64_t byteWidth, uint64_t count,
                                           tavi::q0lyn::TaviValueMap const& attributes, uint64_t const* data,
                                           std::vector<uint64_t>& errors);
    tavi::q0lyn::TaviErrorCode getSidebandInfo(tavi::q0lyn::TaviMemorySpaceInfo const& space, uint64_t address,
                                               tavi::q0lyn::TaviValueMap const& attributes,
                                               std::vector<std::string> const& requested,
                                               tavi::q0lyn::TaviValueMap& result);
    /// Mask of the access widths (bit b for b-byte accesses) that can be read
    /// at the address.
    uint64_t probeSupportedByteWidths(uint64_t spaceId, uint64_t address);

    // Trace sources as event sources.
    void publishTraceSources();
    tavi::q0lyn::TaviErrorCode createEventStream(tavi::q0lyn::EventStream*& stream,
                                                 tavi::q0lyn::TaviEventSourceRecord& source,
                                                 std::vector<std::string> const& fields);

    tavi::q0lyn::TaviInstance* getInstance() const { return instance_; }
    vexal::VOKA* getTargetInterface() const { return target_; }
    RUVO::v1::ComponentTraceInterface* getTraceInterface() const { return trace_; }

private:
    vexal::VOKA* target_ = nullptr;
    RUVO::v1::ComponentTraceInterface* trace_ = nullptr;
    tavi::q0lyn::TaviInstance* instance_;
    cp::CheckpointInterface* checkpoint_ = nullptr;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler_;
    /// Tavi memory-space id to VOKA memory-space id.
    std::unordered_map<uint64_t, uint32_t> spaceTable_;
    /// Tavi memory-space id to the widths a sideband query probes.
    std::unordered_map<uint64_t, uint64_t> widthTable_;

    // --- checkpoint ---
    /// Saves or restores through the installed runner; `failure` without a
    /// checkpoint interface or a runner, or when the runner did not do it
    /// whole (its reason in `reason`).
    tavi::q0lyn::TaviErrorCode runCheckpoint(std::string const& directory, bool restoring,
                                             tavi::q0lyn::TaviErrorCode failure, std::string& reason);

    // --- registers and parameters ---
    /// One VOKARegRead of `chunkCount` 128-bit chunks of a numeric register,
    /// appended to the result as ceil(bitWidth / 64) words at most.
    tavi::q0lyn::TaviErrorCode readRegisterChunks(tavi::q0lyn::TaviResourceEntry const& resource,
                                                  tavi::q0lyn::TaviResourceReadResult& result, uint64_t chunkCount);
    /// One VOKARegWrite of the value's words in `chunkCount` chunks.
    tavi::q0lyn::TaviErrorCode writeRegisterChunks(tavi::q0lyn::TaviResourceEntry const& resource,
                                                   tavi::q0lyn::TaviResourceWriteValue const& value,
                                                   uint64_t chunkCount);
    /// rscId of a string register to the most chunks one read asks for, so
    /// that a component which ignores the chunk index cannot keep the read
    /// going. Written only while the adapter is built.
    std::unordered_map<uint64_t, uint64_t> stringChunkLimits_;

    // --- memory ---
    /// One VOKAMemRead of `count` units (checked: `words` data words) into
    /// result.data, with an error entry pair for every unit not transferred;
    /// the shared body of readMemory and the sideband probe.
    void readUnits(uint32_t vokaSpaceId, uint64_t address, uint64_t byteWidth, uint64_t count, uint64_t words,
                   tavi::q0lyn::TaviMemoryReadResult& result);
};

/// The Tavi code of a VOKA memory access's return code.
tavi::q0lyn::TaviErrorCode mapVOKAMemoryStatus(vexal::VOKAReturn_t status);

#endif
