#ifndef PLATFORM_BOARD_DEVICES_INTELSTRATAFLASHJ3_H
#define PLATFORM_BOARD_DEVICES_INTELSTRATAFLASHJ3_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/pv/mapper/RemapDecisionGroup.h"

#include <cstdint>
#include <string>
#include <vector>

class FlashLoader;

namespace pv {
class RemapRequest;
}

namespace Meridan_NMS {

/// A NOR flash of `size` bytes in 256 KiB blocks, 32 bits wide as two 16-bit
/// devices side by side: status, identifier and query answers appear on both
/// halves of a word, commands come from the low byte written. The child bus
/// slave "mbs" holds the storage and serves array reads (so processors may
/// read and fetch through direct memory); every write, and the reads of the
/// block last given a command, reach the command logic through `mem_port`.
/// With `enable_read_status_logic` the mapper "map" sends every read to
/// "rmbs" (all device mode) while a status, identifier or query mode is
/// selected. Commands complete at once; the status always shows ready. The
/// loader's transfers move raw bytes past the command logic. Built on the
/// elaborating thread, driven on the simulation thread.
class Component__IntelStrataFlashJ3 : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    static constexpr std::uint32_t kBlockShift = 18;
    static constexpr std::uint64_t kBlockSize = std::uint64_t{1} << kBlockShift;

    Component__IntelStrataFlashJ3(std::string const& instancePath, zg::SimulationContext* context,
                                  zg::Params const& params);
    ~Component__IntelStrataFlashJ3() override;

    // Parameters.
    std::uint64_t size = 0;
    std::uint32_t diagnostics = 0;
    bool trapwrite = false;
    bool model_blocklock = false;
    bool unphysical_writes = true;
    bool enable_read_status_logic = false;

    Wendra_63 wendra;
    PVDevice_63 mem_port;
    FlashLoaderPort_63 flashloader;

    pv::Tx_Result busRead(pv::ReadTransaction tx);
    pv::Tx_Result busWrite(pv::WriteTransaction tx);
    pv::Tx_Result busDebugWrite(pv::WriteTransaction tx);
    unsigned remapRead(pv::RemapRequest& request);
    unsigned loadFromLoader(FlashLoader* loader);
    unsigned saveToLoader(FlashLoader* loader);

    /// The debug view's raw access of one unit: from `offset` modulo `size`,
    /// wrapping to offset 0; storage only.
    zg::AccessFuncResult debugReadMemory(std::uint64_t handle, std::uint64_t offset, std::uint64_t startAddr,
                                         std::uint8_t* data, std::uint32_t unitSize, bool sideEffects);
    zg::AccessFuncResult debugWriteMemory(std::uint64_t handle, std::uint64_t offset, std::uint64_t startAddr,
                                          std::uint8_t const* data, std::uint32_t unitSize, bool sideEffects);

    /// The name of an edit state (by its low byte) and of a lock state.
    static std::string editStateName(std::uint32_t state);
    static char const* lockStateName(std::uint32_t state);

    std::uint32_t editState() const { return editState_; }
    std::uint32_t statusRegister() const { return status_; }

private:
    void configure(zg::Params const& params);
    void initFlash();
    void onInit();
    void onReset(int level);

    std::uint32_t readWord(std::uint64_t address, unsigned n);
    void writeWord(std::uint64_t address, unsigned n, std::uint32_t data);
    void genericWrite(std::uint64_t address, std::uint32_t block, std::uint32_t data);
    void setEditState(std::uint32_t value);
    void lockBlockCommand(std::uint64_t address, std::uint32_t block, std::uint32_t command);
    void programData(std::uint64_t address, unsigned n, std::uint32_t data);
    void eraseBlock(std::uint32_t block);
    /// Reads of [block's first byte, its end within the flash) in `mode`.
    void setBlockReads(std::uint32_t block, std::uint32_t mode);
    /// The n (1 to 4) bytes at the address, little-endian, straight from storage.
    std::uint32_t loadStorage(std::uint64_t address, unsigned n);
    void storeStorage(std::uint64_t address, unsigned n, std::uint32_t value);
    bool traced(std::uint32_t level) const { return diagnostics >= level; }
    std::string const& path();

    CompositionChildren children_;
    WendraSlaveControl_63 slaveControl_;
    WendraMapperControl_63 mapperControl_;
    pv::RemapDecisionGroup group_;
    std::string path_;

    std::uint8_t query_[64] = {};
    std::uint32_t blockCount_ = 0;
    std::uint32_t currentBlock_ = 0xFFFFFFFFu;
    std::uint32_t editState_ = 0x00FF00FFu;
    std::uint32_t halfBlock_ = 0x20000;
    std::uint32_t bufferPhase_ = 0;
    std::uint32_t bufferStart_ = 0;
    std::int32_t bufferRemaining_ = 0;
    bool blockInDeviceMode_ = false;
    bool statusRouting_ = false;
    std::uint32_t status_ = 0x80;
    /// One entry per block, a partial last block included.
    std::vector<std::uint32_t> lockStates_;
};

/// Makes NOR flashes; describes the type and then its children "mbs",
/// "rmbs" (their "size" hidden) and "map".
class IntelStrataFlashJ3_ComponentFactoryClass final : public GeneratedComponentFactory<Component__IntelStrataFlashJ3>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new IntelStrataFlashJ3_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
