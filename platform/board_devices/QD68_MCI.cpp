#include "platform/board_devices/QD68_MCI.h"

#include "platform/host_blocks/HostBlockSupport.h"

#include <algorithm>
#include <iterator>

namespace mci_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("QD68_MCI", "SystemIP", "Orvan Plenar Multimedia Card Interface (QD68)", "11.23.25");

// Register offsets.
constexpr std::uint32_t kPower = 0x000;
constexpr std::uint32_t kClock = 0x004;
constexpr std::uint32_t kArgument = 0x008;
constexpr std::uint32_t kCommand = 0x00C;
constexpr std::uint32_t kRespCmd = 0x010;
constexpr std::uint32_t kResponse0 = 0x014;
constexpr std::uint32_t kDataTimer = 0x024;
constexpr std::uint32_t kDataLength = 0x028;
constexpr std::uint32_t kDataCtrl = 0x02C;
constexpr std::uint32_t kDataCnt = 0x030;
constexpr std::uint32_t kStatus = 0x034;
constexpr std::uint32_t kClear = 0x038;
constexpr std::uint32_t kMask0 = 0x03C;
constexpr std::uint32_t kMask1 = 0x040;
constexpr std::uint32_t kFifoCnt = 0x048;
constexpr std::uint32_t kFifo = 0x080;
constexpr std::uint32_t kPeriphId0 = 0xFE0;
constexpr std::uint32_t kCellId0 = 0xFF0;

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {kPower,          "MCIPower",     "Default", 8,  "Power control register",     0, DebugWrite::ReadWrite},
    {kClock,          "MCIClock",     "Default", 16, "Clock control register",     0, DebugWrite::ReadWrite},
    {kArgument,       "MCIArgument",  "Default", 32, "Argument register",          0, DebugWrite::ReadWrite},
    {kCommand,        "MCICommand",   "Default", 16, "Command register",           0, DebugWrite::ReadWrite},
    {kRespCmd,        "MCIRespCmd",   "Default", 8,  "Response command register",  0, DebugWrite::ReadWrite},
    {kResponse0,      "MCIResponse0", "Default", 32, "Response register",          0, DebugWrite::ReadWrite},
    {kResponse0 + 4,  "MCIResponse1", "Default", 32, "Response register",          0, DebugWrite::ReadWrite},
    {kResponse0 + 8,  "MCIResponse2", "Default", 32, "Response register",          0, DebugWrite::ReadWrite},
    {kResponse0 + 12, "MCIResponse3", "Default", 32, "Response register",          0, DebugWrite::ReadWrite},
    {kDataTimer,      "MCIDataTimer", "Default", 32, "Data timer",                 0, DebugWrite::ReadWrite},
    {kDataLength,     "MCIDataLength","Default", 16, "Data length register",       0, DebugWrite::ReadWrite},
    {kDataCtrl,       "MCIDataCtrl",  "Default", 8,  "Data control register",      0, DebugWrite::ReadWrite},
    {kDataCnt,        "MCIDataCnt",   "Default", 16, "Data counter",               0, DebugWrite::ReadWrite},
    {kStatus,         "MCIStatus",    "Default", 32, "Status register",            0, DebugWrite::ReadWrite},
    {kClear,          "MCIClear",     "Default", 16, "Clear register",             0, DebugWrite::ReadWrite},
    {kMask0,          "MCIMask0",     "Default", 32, "Interrupt 0 mask register",  0, DebugWrite::ReadWrite},
    {kMask1,          "MCIMask1",     "Default", 32, "Interrupt 1 mask register",  0, DebugWrite::ReadWrite},
    {0x044,           "MCISelect",    "Default", 8,  "SD card select register",    0, DebugWrite::ReadWrite},
    {kFifoCnt,        "MCIFifoCnt",   "Default", 16, "FIFO counter",               0, DebugWrite::ReadWrite},
    {kFifo,           "MCIFIFO",      "Default", 32, "Data FIFO register",         0, DebugWrite::ReadWrite},
    {0xFE0,           "MCIPeriphID0", "Default", 8,  "Peripheral ID bits 7:0",     0, DebugWrite::ReadWrite},
    {0xFE4,           "MCIPeriphID1", "Default", 8,  "Peripheral ID bits 8:15",    0, DebugWrite::ReadWrite},
    {0xFE8,           "MCIPeriphID2", "Default", 8,  "Peripheral ID bits 23:16",   0, DebugWrite::ReadWrite},
    {0xFEC,           "MCIPeriphID3", "Default", 8,  "Peripheral ID bits 31:24",   0, DebugWrite::ReadWrite},
    {0xFF0,           "MCIPCellID0",  "Default", 8,  "Plenar ID bits 7:0",         0, DebugWrite::ReadWrite},
    {0xFF4,           "MCIPCellID1",  "Default", 8,  "Plenar ID bits 8:15",        0, DebugWrite::ReadWrite},
    {0xFF8,           "MCIPCellID2",  "Default", 8,  "Plenar ID bits 23:16",       0, DebugWrite::ReadWrite},
    {0xFFC,           "MCIPCellID3",  "Default", 8,  "Plenar ID bits 31:24",       0, DebugWrite::ReadWrite},
};
// clang-format on

constexpr std::uint8_t kPeriphId[4] = {0x80, 0x11, 0x04, 0x00};
constexpr std::uint8_t kCellId[4] = {0x0D, 0xF0, 0x05, 0xB1};

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"busslave", &host_blocks::makeBusSlaveFactory, &host_blocks::makeSlaveSizeFilter, nullptr,
     host_blocks::kWindowSize},
};

constexpr std::uint32_t kAbort = 2;

/// 8-, 16- and 32-bit reads and 32-bit writes, each at a multiple of its
/// width; every other access aborts without a report.
Meridan_NMS::RegisterDevicePolicy const kPolicy = {
    {(1u << 0) | (1u << 1) | (1u << 2), true}, {1u << 2, true}, pv::Tx_Result(kAbort), false};

constexpr std::uint32_t kDeadDead = 0xDEADDEADu;

// Status bits.
constexpr std::uint32_t kTimeoutBit = 1u << 2;
constexpr std::uint32_t kRespondedBit = 1u << 6;
constexpr std::uint32_t kSentBit = 1u << 7;
constexpr std::uint32_t kDataEndBit = 1u << 8;
constexpr std::uint32_t kBlockEndBit = 1u << 10;

/// Whether command `index` makes the card restart or end its data path
/// (go idle, stop, the block reads and writes), abandoning any block it
/// handed over.
constexpr bool movesTheCardOn(std::uint32_t index)
{
    return index == 0 || index == 12 || index == 17 || index == 18 || index == 24 || index == 25;
}

/// The words of a block of `bytes` bytes.
std::uint32_t wordsOf(unsigned bytes)
{
    return static_cast<std::uint32_t>((std::uint64_t{bytes} + 3) / 4);
}

}  // namespace mci_detail

namespace Meridan_NMS {

GeneratedParameterRow const kQD68MCIParameters[] = {
    {0x10000018u, "qd68_fifo_depth", "QD68 FIFO Depth", 16, 512, 16, "16", false,
     &generatedParameterField<&Component__QD68_MCI::qd68_fifo_depth>},
};

GeneratedRegisterTable const Component__QD68_MCI::kRegisterTable = {
    mci_detail::kRegisters, sizeof mci_detail::kRegisters / sizeof mci_detail::kRegisters[0]};

GeneratedTypeDescription const Component__QD68_MCI::kType = {
    ComponentType::QD68_MCI,
    "11.23.25",
    "Orvan Plenar Multimedia Card Interface (QD68)",
    "SystemIP",
    mci_detail::kProperties.entries,
    kQD68MCIParameters,
    1,
    mci_detail::kChildren,
    1,
    &generatedRegisterTable<Component__QD68_MCI>,
};

Component__QD68_MCI::Component__QD68_MCI(std::string const& instancePath, zg::SimulationContext* context,
                                         zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, mci_detail::kChildren), device_(*this, mci_detail::kPolicy, kNoDiagnostics)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__QD68_MCI::configure>(this);
    controlPort().init.bindMember<&Component__QD68_MCI::init>(this);
    controlPort().reset.bindMember<&Component__QD68_MCI::reset>(this);
    children_.bindLifecycle();
    mmc_m.Rx.bindMember<&Component__QD68_MCI::onRx>(this);
    mmc_m.Tx.bindMember<&Component__QD68_MCI::onTx>(this);

    publishPorts(*this,
                 {{"wendra", &wendra}, {"mmc_m", &mmc_m}, {"MCIINTR", &MCIINTR[0], 0}, {"MCIINTR", &MCIINTR[1], 1}});
    host_blocks::connectFrameSlave(children_, 0, wendra, device_.port);
    bindGeneratedBehaviours(this);
}

Component__QD68_MCI::~Component__QD68_MCI() = default;

void Component__QD68_MCI::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__QD68_MCI::init()
{
    children_.init();
    std::copy(std::begin(mci_detail::kPeriphId), std::end(mci_detail::kPeriphId), periphId_);
    std::copy(std::begin(mci_detail::kCellId), std::end(mci_detail::kCellId), cellId_);
    status_ = 0;
    resetRegisters();
}

void Component__QD68_MCI::reset(int level)
{
    children_.reset(level);
    clearRegisters();
    resetRegisters();
}

void Component__QD68_MCI::clearRegisters()
{
    power_ = 0;
    clock_ = 0;
    argument_ = 0;
    command_ = 0;
    respCmd_ = 0;
    std::fill(std::begin(response_), std::end(response_), 0u);
    dataTimer_ = 0;
    dataLength_ = 0;
    dataCtrl_ = 0;
    dataCnt_ = 0;
    status_ = 0;
    mask_[0] = 0;
    mask_[1] = 0;
    fifoCnt_ = 0;
}

void Component__QD68_MCI::resetRegisters()
{
    clearRegisters();
    std::copy(std::begin(mci_detail::kPeriphId), std::end(mci_detail::kPeriphId), periphId_);
    std::copy(std::begin(mci_detail::kCellId), std::end(mci_detail::kCellId), cellId_);
    timeout_ = false;
    responded_ = false;
    sent_ = false;
    dataEnd_ = false;
    blockEnd_ = false;
    rxActive_ = false;
    txActive_ = false;
    dropRxBlock();
    dropTxBlock();
    fullThreshold_ = qd68_fifo_depth;
    halfThreshold_ = qd68_fifo_depth >> 1;
    level_[0] = zg::Signal::Clear;
    level_[1] = zg::Signal::Clear;
    updateStatus();
}

void Component__QD68_MCI::updateStatus()
{
    using namespace mci_detail;
    status_ = (timeout_ ? kTimeoutBit : 0) | (responded_ ? kRespondedBit : 0) | (sent_ ? kSentBit : 0) |
              (dataEnd_ ? kDataEndBit : 0) | (blockEnd_ ? kBlockEndBit : 0);
    if ((dataCtrl_ & 1u) != 0) {
        status_ |= (txActive_ ? 1u << 12 : 0) | (rxActive_ ? 1u << 13 : 0);
        // Receive bits from 15 up, transmit bits from 14 up, each counting
        // the words left in its own block.
        unsigned base = 0;
        Block const* block = nullptr;
        if ((dataCtrl_ & 2u) != 0 && rxActive_) {
            base = 15;
            block = &rx_;
        } else if ((dataCtrl_ & 2u) == 0 && txActive_) {
            base = 14;
            block = &tx_;
        }
        if (block != nullptr) {
            std::int64_t const remaining = std::int64_t{block->words} - std::int64_t{block->moved};
            if (remaining >= halfThreshold_)
                status_ |= 1u << base;
            if (remaining >= fullThreshold_)
                status_ |= 1u << (base + 2);
            if (remaining > 0)
                status_ |= 1u << (base + 6);
            if (remaining == 0)
                status_ |= 1u << (base + 4);
        }
    }
    for (int i = 0; i < 2; ++i) {
        zg::Signal::State const level = (status_ & mask_[i]) != 0 ? zg::Signal::Set : zg::Signal::Clear;
        if (level != level_[i]) {
            level_[i] = level;
            host_blocks::drive(MCIINTR[i], level);
        }
    }
}

std::uint32_t Component__QD68_MCI::readRegister(std::uint32_t offset)
{
    using namespace mci_detail;
    switch (offset) {
    case kPower:
        return power_;
    case kClock:
        return clock_;
    case kArgument:
        return argument_;
    case kCommand:
        return command_;
    case kRespCmd:
        return respCmd_;
    case kResponse0:
    case kResponse0 + 4:
    case kResponse0 + 8:
    case kResponse0 + 12:
        return response_[(offset - kResponse0) / 4];
    case kDataTimer:
        return dataTimer_;
    case kDataLength:
        return dataLength_;
    case kDataCtrl:
        return dataCtrl_;
    case kDataCnt:
        return dataCnt_;
    case kStatus:
        return status_;
    case kMask0:
        return mask_[0];
    case kMask1:
        return mask_[1];
    case kFifoCnt:
        if (fifoCnt_ == (dataLength_ + 3) / 4)
            fifoCnt_ = static_cast<std::uint16_t>(fifoCnt_ - 1);
        return fifoCnt_;
    case kFifo:
        return readFifo();
    default:
        if (offset >= kPeriphId0 && offset < kPeriphId0 + 16 && offset % 4 == 0)
            return periphId_[(offset - kPeriphId0) / 4];
        if (offset >= kCellId0 && offset < kCellId0 + 16 && offset % 4 == 0)
            return cellId_[(offset - kCellId0) / 4];
        return 0;
    }
}

void Component__QD68_MCI::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    using namespace mci_detail;
    switch (offset) {
    case kPower:
        power_ = static_cast<std::uint8_t>((value & 3u) == 2u ? (value | 3u) : value);
        break;
    case kClock:
        clock_ = static_cast<std::uint16_t>(value & 0xFFFu);
        break;
    case kArgument:
        argument_ = value;
        break;
    case kCommand:
        issueCommand(value);
        break;
    case kDataTimer:
        dataTimer_ = value;
        break;
    case kDataLength:
        dataLength_ = static_cast<std::uint16_t>(value);
        break;
    case kDataCtrl:
        writeDataControl(value);
        break;
    case kClear:
        timeout_ = timeout_ && (value & kTimeoutBit) == 0;
        responded_ = responded_ && (value & kRespondedBit) == 0;
        sent_ = sent_ && (value & kSentBit) == 0;
        dataEnd_ = dataEnd_ && (value & kDataEndBit) == 0;
        blockEnd_ = blockEnd_ && (value & kBlockEndBit) == 0;
        updateStatus();
        break;
    case kMask0:
    case kMask1:
        mask_[offset == kMask1 ? 1 : 0] = value & 0x3FFFFFu;
        updateStatus();
        break;
    case kFifo:
        writeFifo(value);
        break;
    default:
        break;
    }
}

void Component__QD68_MCI::issueCommand(std::uint32_t value)
{
    command_ = static_cast<std::uint16_t>(value & 0x7FFu);
    if ((value & 0x400u) == 0)
        return;
    std::uint32_t const index = value & 0x3Fu;
    if (index == MMC_STOP_TRANSMISSION)
        rxActive_ = false;
    if (mci_detail::movesTheCardOn(index)) {
        // The card abandons the blocks it handed over (their window may be
        // unmapped by the next one it maps): none is read or written again.
        dropRxBlock();
        dropTxBlock();
    }
    // Words the card does not answer with keep the registers' values.
    std::uint32_t words[4] = {response_[0], response_[1], response_[2], response_[3]};
    // A command on an unconnected card port is not answered.
    std::uint32_t const answer =
        cardConnected() ? mmc_m.cmd(static_cast<mmc_cmd_t>(index), argument_, words) : MMC_RESP_NONE;
    timeout_ = false;
    responded_ = false;
    sent_ = false;
    switch (value >> 6 & 3u) {
    case 1:
        if (answer != MMC_RESP_NONE && answer != MMC_RESP_FAILED) {
            respCmd_ = static_cast<std::uint8_t>(index);
            response_[0] = words[0];
            responded_ = true;
        } else {
            timeout_ = true;
        }
        break;
    case 3:
        if (answer == MMC_RESP_LONG) {
            std::copy(std::begin(words), std::end(words), response_);
            respCmd_ = static_cast<std::uint8_t>(index);
            responded_ = true;
        } else {
            timeout_ = true;
        }
        break;
    default:
        sent_ = true;
        break;
    }
    updateStatus();
}

void Component__QD68_MCI::writeDataControl(std::uint32_t value)
{
    dataCtrl_ = static_cast<std::uint8_t>(value);
    if ((value & 1u) != 0) {
        dataCnt_ = dataLength_;
        fifoCnt_ = static_cast<std::uint16_t>((dataLength_ + 3) / 4);
        if ((value & 2u) != 0) {
            rxActive_ = true;
            dropRxBlock();
        }
    } else if ((value & 2u) != 0) {
        rxActive_ = false;
        dropRxBlock();
    }
    updateStatus();
}

void Component__QD68_MCI::dropRxBlock()
{
    rxData_ = nullptr;
    rx_ = Block();
}

void Component__QD68_MCI::dropTxBlock()
{
    txActive_ = false;
    txData_ = nullptr;
    tx_ = Block();
}

bool Component__QD68_MCI::countWord(Block& block)
{
    dataCnt_ = static_cast<std::uint16_t>(dataCnt_ - 4);
    if (dataCnt_ == 0)
        dataEnd_ = true;
    ++block.moved;
    if (fifoCnt_ != 0)
        --fifoCnt_;
    if (block.moved < block.words)
        return false;
    blockEnd_ = true;
    return true;
}

std::uint32_t Component__QD68_MCI::readFifo()
{
    if (!rxActive_ || rx_.words == 0)
        return mci_detail::kDeadDead;
    blockEnd_ = false;
    // Bytes past the end of the block read 0.
    std::uint32_t word = 0;
    std::uint64_t const first = std::uint64_t{rx_.moved} * 4;
    for (unsigned i = 0; i < 4 && first + i < rx_.bytes; ++i)
        word |= static_cast<std::uint32_t>(rxData_[first + i]) << (8 * i);
    if (countWord(rx_)) {
        rxActive_ = false;
        dropRxBlock();
        if (cardConnected())
            mmc_m.Rx_rdy();
    }
    updateStatus();
    return word;
}

void Component__QD68_MCI::writeFifo(std::uint32_t value)
{
    if (!txActive_ || tx_.words == 0)
        return;
    blockEnd_ = false;
    // Bytes past the end of the block are dropped.
    std::uint64_t const first = std::uint64_t{tx_.moved} * 4;
    for (unsigned i = 0; i < 4 && first + i < tx_.bytes; ++i)
        txData_[first + i] = static_cast<unsigned char>(value >> (8 * i));
    if (countWord(tx_)) {
        dropTxBlock();
        if (cardConnected())
            mmc_m.Tx_done();
    }
    updateStatus();
}

bool Component__QD68_MCI::onRx(unsigned char const* data, unsigned length)
{
    // The card moved on to this block: a transmit block still pending is
    // abandoned.
    dropTxBlock();
    rxData_ = data;
    rx_.words = data != nullptr ? mci_detail::wordsOf(length) : 0;
    rx_.bytes = data != nullptr ? length : 0;
    rx_.moved = 0;
    rxActive_ = true;
    updateStatus();
    return true;
}

bool Component__QD68_MCI::onTx(unsigned char* data, unsigned length)
{
    rxActive_ = false;
    dropRxBlock();
    txData_ = data;
    tx_.words = data != nullptr ? mci_detail::wordsOf(length) : 0;
    tx_.bytes = data != nullptr ? length : 0;
    tx_.moved = 0;
    txActive_ = true;
    updateStatus();
    return true;
}

pv::Tx_Result Component__QD68_MCI::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/, std::uint64_t& value,
                                              bool /*debug*/)
{
    value = readRegister(static_cast<std::uint32_t>(offset & ~std::uint64_t{3}));
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__QD68_MCI::writeAccess(std::uint64_t offset, std::uint32_t value,
                                               pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    writeRegister(static_cast<std::uint32_t>(offset), value);
    return pv::Tx_Result(1);
}

}  // namespace Meridan_NMS
