#ifndef PLATFORM_BOARD_DEVICES_MMC_H
#define PLATFORM_BOARD_DEVICES_MMC_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "platform/board_devices/MMCBackingStore.h"
#include "platform/board_devices/MMCTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Meridan_NMS {

/// A removable SD card (standard capacity "SD" or high capacity "SDHC")
/// whose contents are a card-image file on the host, mapped by an
/// MMCBackingStore. It answers the card command set on `mmc`, keeps the card
/// registers and state, and hands the controller 512-byte blocks in place in
/// the mapped image: `Rx` with a block to read, `Tx` with a block for the
/// controller to fill. The child "timer" paces blocks at one `clk_in` tick
/// per bit unless `p_fast_access`. `card_present` says whether an image is
/// attached. Built on the elaborating thread; commands, block handshakes,
/// timer steps and the lifecycle run on the simulation thread.
class Component__MMC : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    enum State : std::uint32_t
    {
        IDLE,
        READY,
        ID,
        STANDBY,
        TRANSFER,
        DATA,
        RECEIVE,
        PROGRAM,
        DISABLED,
        BTEST,
        SLEEP,
        INACTIVE,
        IRQWAIT
    };

    enum TransferMode : std::int32_t
    {
        Reading,
        Writing,
        Idle
    };

    // Status bits of STATUS_REG.
    static constexpr std::uint32_t OUT_OF_RANGE = 1u << 31;
    static constexpr std::uint32_t ADDRESS_ERROR = 1u << 30;
    static constexpr std::uint32_t BLOCK_LEN_ERROR = 1u << 29;
    static constexpr std::uint32_t WP_VIOLATION = 1u << 26;
    static constexpr std::uint32_t ILLEGAL_COMMAND = 1u << 22;
    static constexpr std::uint32_t WP_ERASE_SKIP = 1u << 15;
    static constexpr std::uint32_t READY_FOR_DATA = 1u << 8;

    Component__MMC(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__MMC() override;

    // Parameters; read at construction, acting at init and reset.
    std::uint32_t diagnostics = 0;
    std::string p_mmc_file;
    std::string p_prodName;
    std::uint32_t p_prodRev = 0;
    std::uint32_t p_manid = 0;
    std::uint32_t p_OEMid = 0;
    std::uint32_t p_sernum = 0;
    bool p_fast_access = true;
    bool force_sector_addressing = false;
    std::string card_type;
    std::uint32_t p_max_block_count = 0;
    bool support_unpadded_images = false;

    /// The mapping limits of the image store made at init; not a parameter.
    MMCStoreLimits storeLimits;

    MMC_Protocol_63 mmc;
    StateSignal_63 card_present;
    ClockSignal_63 clk_in;

    // The card's side of the card bus.
    mmc_resp_t onCommand(mmc_cmd_t index, unsigned argument, void* response);
    static char const* commandName(mmc_cmd_t index);
    void onRxReady();
    void onTxDone();
    /// A step of the block timer; 0, so that the timer does not repeat.
    unsigned onTimer();
    zg::Signal::State presence();

    /// The debug view's register access, by register id; fields directly.
    std::uint32_t debugReadRegister(std::uint32_t id);
    void debugWriteRegister(std::uint32_t id, std::uint32_t value);

    /// "IDLE" to "IRQWAIT"; "UNKNOWN (<n>)" for any other value.
    static std::string stateName(std::uint32_t state);

    std::uint32_t state() const { return state_; }
    TransferMode transferMode() const { return mode_; }
    bool imageAttached() const { return attached_; }
    std::uint64_t imageSize() const { return imageSize_; }
    bool sectorAddressing() const { return sectorAddressing_; }
    MMCBackingStore* store() const { return store_.get(); }

private:
    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    void terminate();

    void attachImage();
    void commonReset();
    void buildCSD();
    bool isWriteProtected() const;
    void reportBackingStoreError();
    mmc_resp_t executeCommand(std::uint32_t index, std::uint32_t argument, std::uint32_t* words);
    void statusResponse(std::uint32_t* words);
    mmc_resp_t illegal();
    void setState(std::uint32_t state);
    bool checkedTransition(std::uint32_t expected, std::uint32_t next, std::uint32_t index);

    // The data path.
    std::uint64_t byteAddress(std::uint32_t argument) const;
    bool checkBlockAddress(std::uint64_t address);
    void resetTransfer();
    mmc_resp_t startReadBlock(std::uint32_t index, std::uint32_t argument, std::uint32_t* words);
    mmc_resp_t startBlockWrite(std::uint32_t index, std::uint32_t argument, std::uint32_t* words);
    void startTimer(std::uint32_t ticks);
    void stopTimer();
    void advanceReadState();
    void advanceWriteToCardState();
    void sendBuffer(std::uint8_t const* data, std::uint32_t length);
    void flushBlock();
    /// The image block at the current address, or null after reporting the
    /// store's failure, setting OUT_OF_RANGE and ending the transfer.
    std::uint8_t* mapCurrentBlock();
    void endTransfer();
    /// Drops the block handed out last: the store may evict its window.
    void releaseBlock();
    void dumpBlock(std::uint64_t offset, std::uint32_t length, std::uint8_t const* data);
    bool traced(std::uint32_t level) const { return diagnostics >= level; }
    std::string const& path();

    CompositionChildren children_;
    TimerCallback_63 timerCallback_;
    TimerControl_63 timerControl_;
    std::unique_ptr<MMCBackingStore> store_;
    std::string path_;

    // Card registers.
    std::uint32_t OCR_REG = 0;
    std::uint32_t CID_REG[4] = {};
    std::uint32_t CSD_REG[4] = {};
    std::uint16_t RCA_REG = 0;
    std::uint16_t DSR_REG = 0;
    std::uint32_t BLOCKLEN_REG = 0;
    std::uint32_t STATUS_REG = 0;
    std::uint32_t BLOCK_COUNT_REG = 0;

    bool sdhc_ = true;
    std::uint32_t readBlockLength_ = 9;
    bool sectorAddressing_ = false;
    bool attached_ = false;
    std::uint64_t imageSize_ = 0;
    std::uint64_t usableSize_ = 0;
    std::uint32_t state_ = IDLE;
    std::uint32_t startState_ = IDLE;
    bool appCommand_ = false;

    TransferMode mode_ = Idle;
    std::int32_t blocksRemaining_ = 0;
    std::uint64_t address_ = 0;
    std::uint8_t* dataPointer_ = nullptr;
    bool bufferSend_ = false;
    std::uint8_t const* buffer_ = nullptr;
    std::uint32_t bufferLength_ = 0;
    /// Handed to the controller by CMD51 without an application command;
    /// the controller reads it through its FIFO after the command returns.
    std::uint8_t zeroSCR_[8] = {};
};

/// Makes memory cards; describes the card and then its child "timer".
class MMC_ComponentFactoryClass final : public GeneratedComponentFactory<Component__MMC>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new MMC_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
