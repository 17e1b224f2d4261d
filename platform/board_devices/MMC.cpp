#include "platform/board_devices/MMC.h"

#include "Framework/scheduler/components/ClockTimerThread.h"
#include "platform/board_devices/CardMessages.h"
#include "platform/board_devices/MMCBackingStore.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>

namespace mmc_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("MMC", "SystemIP", "Generic Multimedia Card", "11.23.25");

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"timer", &Meridan_NMS::makeFactory<Meridan_NMS::ClockTimerThread_ComponentFactoryClass>, nullptr, nullptr,
     nullptr},
};

// Register ids of the debug view.
constexpr std::uint32_t kOCR = 0;
constexpr std::uint32_t kCID0 = 4;
constexpr std::uint32_t kCSD0 = 8;
constexpr std::uint32_t kRCA = 12;
constexpr std::uint32_t kDSR = 13;
constexpr std::uint32_t kBLOCKLEN = 14;
constexpr std::uint32_t kSTATUS = 15;
constexpr std::uint32_t kBLOCK_COUNT = 16;

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {kOCR,         "OCR_REG",         "Default", 32, "Operating Conditions Register",   0, DebugWrite::ReadWrite},
    {kCID0,        "CID_REG0",        "Default", 32, "Card ID bits 127:96",             0, DebugWrite::ReadWrite},
    {kCID0 + 1,    "CID_REG1",        "Default", 32, "Card ID bits 95:64",              0, DebugWrite::ReadWrite},
    {kCID0 + 2,    "CID_REG2",        "Default", 32, "Card ID bits 63:32",              0, DebugWrite::ReadWrite},
    {kCID0 + 3,    "CID_REG3",        "Default", 32, "Card ID bits 31:0",               0, DebugWrite::ReadWrite},
    {kCSD0,        "CSD_REG0",        "Default", 32, "Card Specific Data bits 127:96",  0, DebugWrite::ReadWrite},
    {kCSD0 + 1,    "CSD_REG1",        "Default", 32, "Card Specific Data bits 95:64",   0, DebugWrite::ReadWrite},
    {kCSD0 + 2,    "CSD_REG2",        "Default", 32, "Card Specific Data bits 63:32",   0, DebugWrite::ReadWrite},
    {kCSD0 + 3,    "CSD_REG3",        "Default", 32, "Card Specific Data bits 31:0",    0, DebugWrite::ReadWrite},
    {kRCA,         "RCA_REG",         "Default", 16, "Relative Card Address Register",  0, DebugWrite::ReadWrite},
    {kDSR,         "DSR_REG",         "Default", 16, "Driver Stage Register",           0, DebugWrite::ReadWrite},
    {kBLOCKLEN,    "BLOCKLEN_REG",    "Default", 32, "Block length",                    0, DebugWrite::ReadWrite},
    {kSTATUS,      "STATUS_REG",      "Default", 32, "Card Status",                     0, DebugWrite::ReadWrite},
    {kBLOCK_COUNT, "BLOCK_COUNT_REG", "Default", 32, "Block Count",                     0, DebugWrite::ReadWrite},
};
// clang-format on

constexpr char const* kStateNames[] = {"IDLE",    "READY",    "ID",    "STANDBY", "TRANSFER", "DATA",   "RECEIVE",
                                       "PROGRAM", "DISABLED", "BTEST", "SLEEP",   "INACTIVE", "IRQWAIT"};

constexpr char const* kCommandNames[64] = {
    "MMC_GO_IDLE_STATE",
    "MMC_SEND_OP_COND",
    "MMC_ALL_SEND_CID",
    "MMC_SET_RELATIVE_ADDR",
    "MMC_SET_DSR",
    "MMC_SLEEP_AWAKE",
    "MMC_SWITCH",
    "MMC_SELDESL_CARD",
    "MMC_SEND_EXT_CSD",
    "MMC_SEND_CSD",
    "MMC_SEND_CID",
    "MMC_READ_DAT_UNTIL_STOP",
    "MMC_STOP_TRANSMISSION",
    "MMC_SEND_STATUS",
    "MMC_BUSTEST_R",
    "MMC_GO_INACTIVE_STATE",
    "MMC_SET_BLOCKLEN",
    "MMC_READ_SINGLE_BLOCK",
    "MMC_READ_MULTIPLE_BLOCK",
    "MMC_BUSTEST_W",
    "MMC_WRITE_DAT_UNTIL_STOP",
    "MMC_CMD21",
    "MMC_CMD22",
    "MMC_SET_BLOCK_COUNT",
    "MMC_WRITE_BLOCK",
    "MMC_WRITE_MULTIPLE_BLOCK",
    "MMC_PROGRAM_CID",
    "MMC_PROGRAM_CSD",
    "MMC_SET_WRITE_PROT",
    "MMC_CLR_WRITE_PROT",
    "MMC_SEND_WRITE_PROT",
    "MMC_CMD31",
    "MMC_CMD32",
    "MMC_CMD33",
    "MMC_CMD34",
    "MMC_ERASE_GROUP_START",
    "MMC_ERASE_GROUP_END",
    "MMC_CMD37",
    "MMC_ERASE",
    "MMC_FAST_IO",
    "MMC_GO_IRQ_STATE",
    "MMC_CMD41",
    "MMC_LOCK_UNLOCK",
    "MMC_CMD43",
    "MMC_CMD44",
    "MMC_CMD45",
    "MMC_CMD46",
    "MMC_CMD47",
    "MMC_CMD48",
    "MMC_CMD49",
    "MMC_CMD50",
    "MMC_CMD51",
    "MMC_CMD52",
    "MMC_CMD53",
    "MMC_CMD54",
    "MMC_APP_CMD",
    "MMC_GEN_CMD",
    "MMC_CMD57",
    "MMC_CMD58",
    "MMC_CMD59",
    "MMC_CMD60",
    "MMC_CMD61",
    "MMC_CMD62",
    "MMC_CMD63",
};

constexpr std::uint32_t kStatusKept = 0x02805FDFu;
constexpr std::uint32_t kOCRBytes = 0x00FFFF80u;
constexpr std::uint32_t kOCRSectors = 0x40FFFF80u;
constexpr std::uint64_t kSectorLimit = 0x80000000ull;
constexpr std::uint64_t kSDHCUnit = 0x80000;
constexpr std::uint32_t kAppCommandAnswer = 0x20;

/// The SD status a CMD13 after CMD55 sends (all zero) and the SCR of CMD51.
constexpr std::uint8_t kSDStatus[64] = {};
constexpr std::uint8_t kSCR[8] = {0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

}  // namespace mmc_detail

namespace Meridan_NMS {

namespace msg = board_devices::msg;

GeneratedParameterRow const kMMCParameters[] = {
    {0x10000019u, "diagnostics", "Diagnostics level", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__MMC::diagnostics>},
    {0x1000001Au, "p_mmc_file", "MMCard filename", 0, 0, 0, "mmc.dat", false,
     &generatedParameterField<&Component__MMC::p_mmc_file>},
    {0x1000001Bu, "p_prodName", "Card ID Product Name (6 chars)", 0, 0, 0, "Orvanmmc", false,
     &generatedParameterField<&Component__MMC::p_prodName>},
    {0x1000001Cu, "p_prodRev", "Card ID Product Revision", mmc_detail::kMin, mmc_detail::kMax, 1, "0x01", false,
     &generatedParameterField<&Component__MMC::p_prodRev>},
    {0x1000001Du, "p_manid", "Card ID Manufacturer ID", mmc_detail::kMin, mmc_detail::kMax, 2, "0x02", false,
     &generatedParameterField<&Component__MMC::p_manid>},
    {0x1000001Eu, "p_OEMid", "Card ID OEM ID", mmc_detail::kMin, mmc_detail::kMax, 0, "0x0000", false,
     &generatedParameterField<&Component__MMC::p_OEMid>},
    {0x1000001Fu, "p_sernum", "Card Serial Number", mmc_detail::kMin, mmc_detail::kMax, 0xCA4D0001ll, "0xca4d0001",
     false, &generatedParameterField<&Component__MMC::p_sernum>},
    {0x10000020u, "p_fast_access", "Don't simulate MMC block access delays", 0, 1, 1, "true", false,
     &generatedParameterField<&Component__MMC::p_fast_access>},
    {0x10000021u, "force_sector_addressing", "Use sector addressing even on small cards", 0, 1, 0, "false", false,
     &generatedParameterField<&Component__MMC::force_sector_addressing>},
    {0x10000022u, "card_type", "Card type ('SD' or 'SDHC')", 0, 0, 0, "SDHC", false,
     &generatedParameterField<&Component__MMC::card_type>},
    {0x10000023u, "p_max_block_count", "Default maximum block count reg. Default 0x80", mmc_detail::kMin,
     mmc_detail::kMax, 0x80, "0x80", false, &generatedParameterField<&Component__MMC::p_max_block_count>},
    {0x10000024u, "support_unpadded_images",
     "Support images that are not a multiple of 512k by padding them to the needed size (SDHC cards only)", 0, 1, 0,
     "false", false, &generatedParameterField<&Component__MMC::support_unpadded_images>},
};

GeneratedRegisterTable const Component__MMC::kRegisterTable = {
    mmc_detail::kRegisters, sizeof mmc_detail::kRegisters / sizeof mmc_detail::kRegisters[0]};

GeneratedTypeDescription const Component__MMC::kType = {
    ComponentType::MMC,
    "11.23.25",
    "Generic Multimedia Card",
    "SystemIP",
    mmc_detail::kProperties.entries,
    kMMCParameters,
    sizeof kMMCParameters / sizeof kMMCParameters[0],
    mmc_detail::kChildren,
    1,
    &generatedRegisterTable<Component__MMC>,
};

Component__MMC::Component__MMC(std::string const& instancePath, zg::SimulationContext* context,
                               zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties), children_(*this, mmc_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__MMC::configure>(this);
    controlPort().init.bindMember<&Component__MMC::init>(this);
    controlPort().reset.bindMember<&Component__MMC::reset>(this);
    controlPort().terminate.bindMember<&Component__MMC::terminate>(this);
    children_.bindLifecycle();
    mmc.cmd.bindMember<&Component__MMC::onCommand>(this);
    mmc.cmd_name.bind(this, [](void*, mmc_cmd_t index) { return Component__MMC::commandName(index); });
    mmc.Rx_rdy.bindMember<&Component__MMC::onRxReady>(this);
    mmc.Tx_done.bindMember<&Component__MMC::onTxDone>(this);
    card_present.getValue.bindMember<&Component__MMC::presence>(this);
    timerCallback_.signal.bindMember<&Component__MMC::onTimer>(this);

    publishPorts(*this, {{"mmc", &mmc}, {"card_present", &card_present}, {"clk_in", &clk_in}});
    zg::ComponentBase* timer = children_.child(0);
    zg::Port::connectToWithResult(&clk_in, timer->getPort("clk_in"));
    zg::Port::connectToWithResult(timer->getPort("timer_callback"), &timerCallback_);
    zg::Port::connectToWithResult(&timerControl_, timer->getPort("timer_control"));
    bindGeneratedBehaviours(this);
}

Component__MMC::~Component__MMC() = default;

std::string const& Component__MMC::path()
{
    if (path_.empty())
        path_ = zg::instancePathBelowRoot(this);
    return path_;
}

std::string Component__MMC::stateName(std::uint32_t state)
{
    if (state < sizeof mmc_detail::kStateNames / sizeof mmc_detail::kStateNames[0])
        return mmc_detail::kStateNames[state];
    char text[32];
    std::snprintf(text, sizeof text, msg::kUnknownState, static_cast<int>(state));
    return text;
}

char const* Component__MMC::commandName(mmc_cmd_t index)
{
    return mmc_detail::kCommandNames[index & 63u];
}

void Component__MMC::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__MMC::init()
{
    children_.init();
    attachImage();
}

void Component__MMC::reset(int level)
{
    children_.reset(level);
    OCR_REG = 0;
    std::fill(std::begin(CID_REG), std::end(CID_REG), 0u);
    std::fill(std::begin(CSD_REG), std::end(CSD_REG), 0u);
    RCA_REG = 0;
    DSR_REG = 0;
    BLOCKLEN_REG = 0;
    STATUS_REG = 0;
    BLOCK_COUNT_REG = 0;
    commonReset();
    if (host_blocks::connected(card_present)) {
        if (traced(1))
            printMessage(kSeverityInfo, msg::kCardPresence, path().c_str(), attached_ ? "present" : "absent");
        card_present.setValue(presence());
    }
}

void Component__MMC::terminate()
{
    children_.terminate();
    store_.reset();
}

zg::Signal::State Component__MMC::presence()
{
    return attached_ ? zg::Signal::Set : zg::Signal::Clear;
}

void Component__MMC::reportBackingStoreError()
{
    if (store_ == nullptr || store_->errorCode() == 0)
        return;
    printMessage(store_->errorCode() > 0 ? kSeverityInfo : kSeverityWarning, msg::kStoreError, path().c_str(),
                 p_mmc_file.c_str(), store_->errorText().c_str());
}

void Component__MMC::attachImage()
{
    readBlockLength_ = 11;
    if (card_type == "SD") {
        sdhc_ = false;
    } else if (card_type == "SDHC") {
        sdhc_ = true;
        readBlockLength_ = 9;
    } else {
        printMessage(kSeverityFatal, msg::kCardTypeUnknown, path().c_str(), card_type.c_str());
    }

    store_ = std::make_unique<MMCBackingStore>(p_mmc_file, storeLimits);
    attached_ = store_->hasFile() && store_->fileSize() != 0;
    if (attached_ && sdhc_ && support_unpadded_images && store_->fileSize() % mmc_detail::kSDHCUnit != 0) {
        if (store_->readOnly()) {
            // A read-only image cannot grow: it is used as it is.
            printMessage(kSeverityFatal, msg::kPadReadOnly, path().c_str());
        } else {
            std::uint64_t const padding = mmc_detail::kSDHCUnit - store_->fileSize() % mmc_detail::kSDHCUnit;
            store_.reset();
            std::string error;
            if (!MMCBackingStore::padImageFile(p_mmc_file, padding, error))
                printMessage(kSeverityFatal, msg::kPadFailed, path().c_str(), error.c_str());
            store_ = std::make_unique<MMCBackingStore>(p_mmc_file, storeLimits);
            attached_ = store_->hasFile() && store_->fileSize() != 0;
        }
    }
    if (!attached_) {
        if (diagnostics != 0)
            reportBackingStoreError();
        store_.reset();
    }

    imageSize_ = attached_ ? store_->fileSize() : 0;
    usableSize_ = imageSize_ & ~std::uint64_t{0x1FF};
    if (attached_) {
        std::uint64_t const minimum = std::uint64_t{4} << readBlockLength_;
        if (imageSize_ < minimum)
            printMessage(kSeverityFatal, msg::kImageTooSmall, path().c_str(),
                         static_cast<unsigned long long>(imageSize_), static_cast<unsigned long long>(minimum));
        if (!sdhc_ && imageSize_ > mmc_detail::kSectorLimit)
            printMessage(kSeverityFatal, msg::kImageTooBig, path().c_str(),
                         static_cast<double>(imageSize_) / static_cast<double>(1ull << 30));
    }

    commonReset();
    if (isWriteProtected())
        printMessage(kSeverityInfo, msg::kWriteProtectedCard, getName().c_str());
    appCommand_ = false;
}

void Component__MMC::commonReset()
{
    setState(IDLE);
    OCR_REG = mmc_detail::kOCRBytes;
    sectorAddressing_ = imageSize_ > mmc_detail::kSectorLimit || sdhc_ || force_sector_addressing;
    if (sectorAddressing_)
        OCR_REG = mmc_detail::kOCRSectors;
    if (traced(2))
        printMessage(kSeverityInfo, msg::kAddressing, path().c_str(), sectorAddressing_ ? "sector" : "byte",
                     static_cast<unsigned long long>(imageSize_));
    BLOCKLEN_REG = 512;
    BLOCK_COUNT_REG = p_max_block_count;
    buildCSD();

    // Six name characters; a shorter name is padded with zero bytes.
    std::uint32_t name[6] = {};
    for (std::size_t i = 0; i < 6 && i < p_prodName.size(); ++i)
        name[i] = static_cast<std::uint8_t>(p_prodName[i]);
    CID_REG[0] = (p_manid & 0xFFu) << 24 | (p_OEMid & 0xFFFFu) << 8 | name[0];
    CID_REG[1] = name[1] << 24 | name[2] << 16 | name[3] << 8 | name[4];
    CID_REG[2] = name[5] << 24 | (p_prodRev & 0xFFu) << 16 | p_sernum >> 16;
    CID_REG[3] = (p_sernum & 0xFFFFu) << 16 | 0x1Bu << 8;

    resetTransfer();
    if (traced(3))
        printMessage(kSeverityInfo, msg::kCommonReset, path().c_str());
}

void Component__MMC::buildCSD()
{
    std::uint32_t const r = readBlockLength_;
    bool const readOnly = store_ != nullptr && store_->readOnly();
    if (sdhc_) {
        std::uint32_t const cSize = static_cast<std::uint32_t>((usableSize_ / mmc_detail::kSDHCUnit - 1) & 0x3FFFFF);
        CSD_REG[0] = 0x4C78013Au;
        CSD_REG[1] = 0x13590000u | (cSize >> 16 & 0x3Fu);
        CSD_REG[2] = (cSize & 0xFFFFu) << 16;
    } else {
        std::uint32_t cSize = 0;
        std::uint32_t multiplier = 0;
        if (attached_) {
            auto const size = static_cast<std::uint32_t>(usableSize_);
            std::uint32_t const blocks = size >> r;
            std::uint32_t c = blocks - 1;
            while (c >= 4096)
                c >>= 1;
            std::uint32_t const m = blocks / (c + 1);
            int const k = m <= 1 ? -2 : 30 - __builtin_clz(m - 1);
            if (k < 0) {
                c >>= -k;
            } else {
                multiplier = static_cast<std::uint32_t>(k > 7 ? 7 : k);
            }
            cSize = c;
            std::uint32_t const reported = (c + 1) << (r + 2 + multiplier);
            if (reported != usableSize_)
                printMessage(kSeverityWarning, msg::kSizeAdjusted, getName().c_str(),
                             static_cast<unsigned long long>(usableSize_), static_cast<unsigned long long>(reported));
        }
        CSD_REG[0] = 0x4C780109u;
        CSD_REG[1] = (0x1350u | r) << 16 | (cSize >> 2 & 0x3FFu);
        CSD_REG[2] = (cSize & 3u) << 30 | multiplier << 15;
    }
    CSD_REG[3] = (0x20u | r) << 22 | (readOnly ? 1u << 13 : 0u);
}

bool Component__MMC::isWriteProtected() const
{
    return (CSD_REG[3] & 0x3000u) != 0 || (store_ != nullptr && store_->readOnly());
}

std::uint32_t Component__MMC::debugReadRegister(std::uint32_t id)
{
    using namespace mmc_detail;
    switch (id) {
    case kOCR:
        return OCR_REG;
    case kRCA:
        return RCA_REG;
    case kDSR:
        return DSR_REG;
    case kBLOCKLEN:
        return BLOCKLEN_REG;
    case kSTATUS:
        return STATUS_REG;
    case kBLOCK_COUNT:
        return BLOCK_COUNT_REG;
    default:
        if (id >= kCID0 && id < kCID0 + 4)
            return CID_REG[id - kCID0];
        if (id >= kCSD0 && id < kCSD0 + 4)
            return CSD_REG[id - kCSD0];
        return 0;
    }
}

void Component__MMC::debugWriteRegister(std::uint32_t id, std::uint32_t value)
{
    using namespace mmc_detail;
    switch (id) {
    case kOCR:
        OCR_REG = value;
        break;
    case kRCA:
        RCA_REG = static_cast<std::uint16_t>(value);
        break;
    case kDSR:
        DSR_REG = static_cast<std::uint16_t>(value);
        break;
    case kBLOCKLEN:
        BLOCKLEN_REG = value;
        break;
    case kSTATUS:
        STATUS_REG = value;
        break;
    case kBLOCK_COUNT:
        BLOCK_COUNT_REG = value;
        break;
    default:
        if (id >= kCID0 && id < kCID0 + 4)
            CID_REG[id - kCID0] = value;
        else if (id >= kCSD0 && id < kCSD0 + 4)
            CSD_REG[id - kCSD0] = value;
        break;
    }
}

mmc_resp_t Component__MMC::onCommand(mmc_cmd_t index, unsigned argument, void* response)
{
    if (!attached_) {
        printMessage(kSeverityWarning, msg::kNoCard, path().c_str());
        return MMC_RESP_FAILED;
    }
    if (traced(2) && index < 64)
        printMessage(kSeverityInfo, msg::kCommandTrace, path().c_str(), static_cast<unsigned>(index),
                     commandName(index), argument, argument);
    return executeCommand(index, argument, static_cast<std::uint32_t*>(response));
}

void Component__MMC::statusResponse(std::uint32_t* words)
{
    STATUS_REG |= READY_FOR_DATA;
    words[0] = startState_ << 9 | STATUS_REG;
    STATUS_REG &= mmc_detail::kStatusKept;
}

mmc_resp_t Component__MMC::illegal()
{
    STATUS_REG |= ILLEGAL_COMMAND;
    return MMC_RESP_FAILED;
}

mmc_resp_t Component__MMC::executeCommand(std::uint32_t index, std::uint32_t argument, std::uint32_t* words)
{
    startState_ = state_;
    std::uint32_t const upper = argument >> 16;
    std::uint32_t const lower = argument & 0xFFFFu;
    char const* const where = path().c_str();
    switch (index) {
    case 0:
        resetTransfer();
        setState(IDLE);
        return MMC_RESP_NONE;
    case 1:
        setState(READY);
        words[0] = OCR_REG | 0x80000000u;
        return MMC_RESP_SHORT;
    case 2:
        setState(ID);
        std::copy(std::begin(CID_REG), std::end(CID_REG), words);
        return MMC_RESP_LONG;
    case 3:
        RCA_REG = static_cast<std::uint16_t>(upper);
        setState(STANDBY);
        statusResponse(words);
        words[0] = static_cast<std::uint32_t>(RCA_REG) << 16;
        return MMC_RESP_SHORT;
    case 4:
        DSR_REG = static_cast<std::uint16_t>(upper);
        return MMC_RESP_NONE;
    case 5:
        if (traced(1))
            printMessage(kSeverityWarning, msg::kSleepWake, where);
        return illegal();
    case 6:
        words[0] = 0;
        return MMC_RESP_SHORT;
    case 7:
        if (upper == RCA_REG) {
            if (traced(2))
                printMessage(kSeverityInfo, msg::kCardSelected, where);
            setState(TRANSFER);
            statusResponse(words);
            return MMC_RESP_SHORT;
        }
        if (traced(2))
            printMessage(kSeverityInfo, msg::kCardDeselected, where);
        setState(STANDBY);
        return MMC_RESP_NONE;
    case 8:
        if (sdhc_) {
            words[0] = argument;
            return MMC_RESP_SHORT;
        }
        if (traced(1))
            printMessage(kSeverityWarning, msg::kExtCsd, where);
        return illegal();
    case 9:
        setState(STANDBY);
        std::copy(std::begin(CSD_REG), std::end(CSD_REG), words);
        return MMC_RESP_LONG;
    case 10:
        setState(STANDBY);
        std::copy(std::begin(CID_REG), std::end(CID_REG), words);
        return MMC_RESP_LONG;
    case 11:
    case 20:
        printMessage(kSeverityWarning, msg::kStreaming, where);
        return illegal();
    case 12:
        if ((startState_ == DATA || startState_ == RECEIVE) && (argument & 1u) == 0) {
            stopTimer();
            mode_ = Idle;
            blocksRemaining_ = 0;
            statusResponse(words);
            setState(TRANSFER);
            return MMC_RESP_SHORT;
        }
        if (traced(1))
            printMessage(kSeverityInfo, msg::kStopForbidden, where, stateName(startState_).c_str(), argument & 1u);
        return illegal();
    case 13:
        if (appCommand_) {
            appCommand_ = false;
            sendBuffer(mmc_detail::kSDStatus, sizeof mmc_detail::kSDStatus);
            statusResponse(words);
            return MMC_RESP_SHORT;
        }
        if (upper != RCA_REG) {
            printMessage(kSeverityWarning, msg::kStatusRca, where, upper, static_cast<unsigned>(RCA_REG));
            return MMC_RESP_NONE;
        }
        statusResponse(words);
        if (traced(3))
            printMessage(kSeverityInfo, msg::kSendingStatus, where, words[0]);
        return MMC_RESP_SHORT;
    case 14:
    case 19:
        printMessage(kSeverityWarning, msg::kBusTest, where);
        return illegal();
    case 15:
        setState(DISABLED);
        return MMC_RESP_NONE;
    case 16:
        if (lower != BLOCKLEN_REG) {
            printMessage(kSeverityWarning, msg::kBlockLenChange, getName().c_str(), BLOCKLEN_REG, lower);
            STATUS_REG |= BLOCK_LEN_ERROR;
        }
        statusResponse(words);
        return MMC_RESP_SHORT;
    case 17:
        resetTransfer();
        blocksRemaining_ = 0;
        return startReadBlock(index, argument, words);
    case 18:
        resetTransfer();
        blocksRemaining_ = static_cast<std::int32_t>(BLOCK_COUNT_REG);
        if (traced(3))
            printMessage(kSeverityInfo, msg::kReadMultiple, static_cast<int>(BLOCK_COUNT_REG + 1));
        return startReadBlock(index, argument, words);
    case 23:
        if (traced(3))
            printMessage(kSeverityInfo, msg::kSetBlockCount, where, argument);
        BLOCK_COUNT_REG = lower == 0 ? 0 : lower - 1;
        statusResponse(words);
        return MMC_RESP_SHORT;
    case 24:
        resetTransfer();
        blocksRemaining_ = 0;
        return startBlockWrite(index, argument, words);
    case 25:
        resetTransfer();
        blocksRemaining_ = static_cast<std::int32_t>(BLOCK_COUNT_REG);
        if (traced(3))
            printMessage(kSeverityInfo, msg::kWriteMultiple, where, blocksRemaining_);
        return startBlockWrite(index, argument, words);
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
        printMessage(kSeverityWarning, msg::kWriteProtCommand, where, index, argument);
        return illegal();
    case 32:
    case 33:
    case 42:
        return MMC_RESP_SHORT;
    case 34:
    case 37:
        printMessage(kSeverityWarning, msg::kClass5, where, index, argument);
        return illegal();
    case 35:
    case 36:
        statusResponse(words);
        return MMC_RESP_SHORT;
    case 38:
        if (isWriteProtected()) {
            printMessage(kSeverityWarning, msg::kEraseProtected, where);
            STATUS_REG |= WP_ERASE_SKIP;
        }
        statusResponse(words);
        return MMC_RESP_SHORT;
    case 39:
    case 40:
        printMessage(kSeverityWarning, msg::kUnsupported, where, commandName(static_cast<mmc_cmd_t>(index)), argument);
        return illegal();
    case 41:
        if (sdhc_) {
            appCommand_ = false;
            words[0] = OCR_REG | 0xC0000000u;
        } else {
            words[0] = 0x80000000u;
        }
        return MMC_RESP_SHORT;
    case 51:
        if (appCommand_) {
            appCommand_ = false;
            sendBuffer(mmc_detail::kSCR, sizeof mmc_detail::kSCR);
        } else {
            mmc.Rx(zeroSCR_, sizeof zeroSCR_);
        }
        words[0] = 0;
        return MMC_RESP_SHORT;
    case 55:
        words[0] = mmc_detail::kAppCommandAnswer;
        appCommand_ = true;
        return MMC_RESP_SHORT;
    case 56:
        printMessage(kSeverityWarning, msg::kGenCmd, where, argument);
        return illegal();
    case 60:
    case 61:
    case 62:
    case 63:
        printMessage(kSeverityWarning, msg::kManufacturer, where, index, argument);
        return illegal();
    default:
        if (index < 64) {
            if (traced(1))
                printMessage(kSeverityWarning, msg::kReserved, where, index, argument);
        } else {
            printMessage(kSeverityWarning, msg::kUnhandled, where, index, argument);
        }
        return illegal();
    }
}

void Component__MMC::setState(std::uint32_t state)
{
    if (traced(2))
        printMessage(kSeverityInfo, msg::kSetState, path().c_str(), stateName(state).c_str(),
                     stateName(state_).c_str());
    state_ = state;
}

bool Component__MMC::checkedTransition(std::uint32_t expected, std::uint32_t next, std::uint32_t index)
{
    char const* const name = commandName(static_cast<mmc_cmd_t>(index));
    if (state_ == expected) {
        if (traced(2))
            printMessage(kSeverityInfo, msg::kTransition, path().c_str(), name, stateName(state_).c_str(),
                         stateName(next).c_str());
        state_ = next;
        return true;
    }
    printMessage(kSeverityWarning, msg::kTransitionBlocked, path().c_str(), name, stateName(state_).c_str(),
                 stateName(next).c_str(), stateName(expected).c_str());
    return false;
}

}  // namespace Meridan_NMS
