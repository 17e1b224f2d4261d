#ifndef PLATFORM_BOARD_DEVICES_QD68_MCI_H
#define PLATFORM_BOARD_DEVICES_QD68_MCI_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/ports/Signal.h"
#include "platform/board_devices/MMCTypes.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The board's memory card interface: a 4 KiB register window on "wendra"
/// through which software sends commands to the card on "mmc_m" and moves
/// block data one 32-bit word per access of MCIFIFO, straight from or into
/// the block the card hands over with Rx or Tx. A command completes inside
/// the write that issues it. MCIINTR[0] and MCIINTR[1] carry MCIStatus under
/// MCIMask0 and MCIMask1. No clock, timers or direct memory access; nothing
/// is copied or allocated per transfer.
///
/// Each direction keeps its own block, length and count, and a FIFO access
/// stays inside its block. A block is used only while the card still stands
/// by it: a block handed over in one direction drops the other's, and a
/// command that restarts or ends the card's data path (0, 12, 17, 18, 24,
/// 25) drops both before the card sees it.
///
/// Built on the elaborating thread; bus and debugger accesses, card calls and
/// the lifecycle run on the simulation thread.
class Component__QD68_MCI : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    Component__QD68_MCI(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__QD68_MCI() override;

    /// FIFO depth in 32-bit words, 16 to 512; read at every register reset.
    std::uint32_t qd68_fifo_depth = 16;

    Wendra_63 wendra;
    MMC_Protocol_63 mmc_m;
    Signal_63 MCIINTR[2];

    /// The register at a word offset of the window, with its side effects
    /// (a read of MCIFIFO takes a word, one of MCIFifoCnt may count down).
    std::uint32_t readRegister(std::uint32_t offset);
    void writeRegister(std::uint32_t offset, std::uint32_t value);
    /// The debug view's accessors: the bus's, side effects included.
    std::uint32_t debugReadRegister(std::uint32_t offset) { return readRegister(offset); }
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value) { writeRegister(offset, value); }

    // The card's calls: a block to read, a block to fill. Always true.
    bool onRx(unsigned char const* data, unsigned length);
    bool onTx(unsigned char* data, unsigned length);

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);

    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    void clearRegisters();
    void resetRegisters();
    void issueCommand(std::uint32_t value);
    void writeDataControl(std::uint32_t value);
    std::uint32_t readFifo();
    void writeFifo(std::uint32_t value);
    void updateStatus();
    bool cardConnected() { return mmc_m.cmd.reachesImplementation(); }

    /// The register device's diagnostics: the interface reports no refused
    /// access.
    static constexpr std::uint32_t kNoDiagnostics = 0;

    CompositionChildren children_;
    RegisterDevice device_;

    std::uint8_t power_ = 0;
    std::uint16_t clock_ = 0;
    std::uint32_t argument_ = 0;
    std::uint16_t command_ = 0;
    std::uint8_t respCmd_ = 0;
    std::uint32_t response_[4] = {};
    std::uint32_t dataTimer_ = 0;
    std::uint16_t dataLength_ = 0;
    std::uint8_t dataCtrl_ = 0;
    std::uint16_t dataCnt_ = 0;
    std::uint32_t status_ = 0;
    std::uint32_t mask_[2] = {};
    std::uint16_t fifoCnt_ = 0;
    std::uint8_t periphId_[4] = {};
    std::uint8_t cellId_[4] = {};

    bool timeout_ = false;
    bool responded_ = false;
    bool sent_ = false;
    bool dataEnd_ = false;
    bool blockEnd_ = false;

    /// A block the card handed over, one per direction: its bytes, its words
    /// ((bytes + 3) / 4; 0 when there is none) and the words moved so far.
    /// A FIFO access never reaches past `bytes` of its own block.
    struct Block
    {
        std::uint32_t words = 0;
        std::uint32_t bytes = 0;
        std::uint32_t moved = 0;
    };

    /// Counts one word of `block` through the FIFO; true at its end.
    bool countWord(Block& block);
    /// Forgets the receive block (reception stays armed when it was) or the
    /// transmit one (transmission ends): the card has moved on from it, and
    /// its memory may be gone.
    void dropRxBlock();
    void dropTxBlock();

    bool rxActive_ = false;
    bool txActive_ = false;
    unsigned char const* rxData_ = nullptr;
    unsigned char* txData_ = nullptr;
    Block rx_;
    Block tx_;
    std::uint32_t halfThreshold_ = 0;
    std::uint32_t fullThreshold_ = 0;
    zg::Signal::State level_[2] = {zg::Signal::Clear, zg::Signal::Clear};
};

/// Makes card interfaces; describes the interface and then its bus slave
/// "busslave", whose "size" is hidden.
class QD68_MCI_ComponentFactoryClass final : public GeneratedComponentFactory<Component__QD68_MCI>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new QD68_MCI_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
