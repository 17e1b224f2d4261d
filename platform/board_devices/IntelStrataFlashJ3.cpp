/*
 * Models a NOR flash as a command state machine laid over ordinary bus storage. Bus writes are cut
 * into words of at most 32 bits, which writeWord takes as data or as commands according to
 * editState_. Array reads are left to the storage slave until a command puts its block into device
 * mode; busRead then answers from editState_ with status, query data or array bytes. With
 * enable_read_status_logic the mapper also steers reads to a second slave while status or query
 * data is selected. The debug view and the flash loader work on the storage directly, past the
 * command state.
 */
#include "platform/board_devices/IntelStrataFlashJ3.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/components/generated/ViewCallables.h"
#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/mapper/WendraMapperFactory.h"
#include "Framework/pv/memory/AccessModes.h"
#include "models/flash_loader/FlashLoader.h"
#include "platform/board_devices/BoardDeviceSupport.h"
#include "platform/board_devices/Messages.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace strata_flash_detail {

using Flash = Meridan_NMS::Component__IntelStrataFlashJ3;

constexpr host_blocks::PropertyTable kProperties = host_blocks::makeProperties(
    "IntelStrataFlashJ3", "Peripheral", "Intel Strata Flash J3 Quenta+ model.", "unreleased");

zg::ComponentFactory* makeMapperFactory()
{
    return pv::WendraMapperFactory::create();
}

// The constructor fetches these children by position, 0 to 2, and kType gives their number as 3,
// so a moved or added row needs changes in both places.
Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"mbs", &host_blocks::makeBusSlaveFactory, &host_blocks::makeSlaveSizeFilter, nullptr, nullptr},
    {"rmbs", &host_blocks::makeBusSlaveFactory, &host_blocks::makeSlaveSizeFilter, nullptr, nullptr},
    {"map", &makeMapperFactory, nullptr, nullptr, nullptr},
};

constexpr std::int64_t kMinSize = 0x40000;
constexpr std::int64_t kMaxSize = 0x100000000ll;
constexpr std::uint32_t kFill1 = 0xE7FF0010u;
constexpr std::uint32_t kFill2 = 0xE800E800u;
constexpr std::uint32_t kReady = 0x80;
constexpr std::uint32_t kProgramRefused = 0x02;
constexpr std::uint32_t kLockRefused = 0x10;
// Edit states the device enters by itself, shaped like a command written to both 16-bit halves.
// The decoding looks at the low byte alone, so 0x00D000D0 acts as 0xD0.
constexpr std::uint32_t kProgramVerify = 0x00D000D0u;
constexpr std::uint32_t kReadArray = 0x00FF00FFu;
constexpr std::uint32_t kReadStatusAfterLock = 0x70707070u;
constexpr std::uint32_t kDeadDead = 0xdeaddeadu;
constexpr std::uint32_t kBufferWindow = 128;
constexpr pv::Tx_Result kOK(1);
constexpr pv::Tx_Result kAbort(2);

// Fixed part of the query data, one byte for each 32-bit word of the address read. initFlash
// copies it into query_ and then patches the entries that depend on the size, so this table stays
// constant.
constexpr std::uint8_t kQueryTable[64] = {
    0x89, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x51, 0x52, 0x59, 0x01, 0x00, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x27, 0x36, 0x00, 0x00, 0x07,
    0x07, 0x0A, 0x00, 0x04, 0x04, 0x04, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x50, 0x52, 0x49, 0x31, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0x50, 0x00,
};
// Entries of query_ filled in at run time: the lock state on reads in state 0x90, the other three
// by initFlash. Block count and half-block size each take two bytes, low byte first, so the next
// index belongs to them too.
constexpr unsigned kLockStateIndex = 0x02;
constexpr unsigned kDeviceSizeIndex = 0x27;
constexpr unsigned kBlockCountIndex = 0x2D;
constexpr unsigned kHalfBlockIndex = 0x2F;

struct EditStateRow
{
    std::uint8_t command;
    char const* name;
};

// Serves the traces and the unknown-command warning only. A new command also needs its handling in
// readWord, setEditState and the write functions, since none of them consults this table.
constexpr EditStateRow kEditStates[] = {
    {0x10, "NOR_FLASH_PROGRAM_COMMAND"},  {0x20, "NOR_FLASH_BLOCK_ERASE"},       {0x40, "NOR_FLASH_BYTE_WORD_PROGRAM"},
    {0x50, "NOR_FLASH_CLEAR_STATUS"},     {0x60, "NOR_FLASH_BLOCK_LOCK"},        {0x70, "NOR_FLASH_READ_STATUS"},
    {0x90, "NOR_FLASH_ID_MODE"},          {0x98, "NOR_FLASH_CFI_QUERY_COMMAND"}, {0xD0, "NOR_FLASH_PROGRAM_VERIFY"},
    {0xE8, "NOR_FLASH_BLOCK_WRITE_MODE"}, {0xFF, "NOR_FLASH_READ_ARRAY"},
};

bool isCommand(std::uint32_t command)
{
    return std::any_of(std::begin(kEditStates), std::end(kEditStates),
                       [command](EditStateRow const& row) { return row.command == command; });
}

/// The device size entry: log2 of one device's bytes, that is of half the
/// array, rounded up for a size that is not a power of two.
std::uint8_t deviceSizeCode(std::uint64_t size)
{
    // For 0x40000 the loop stops at 18 and the result is 17, as half the array is 2^17 bytes;
    // 0x60000 stops at 19 and gives 18. Testing bits < 64 first keeps the shift defined.
    unsigned bits = 0;
    while (bits < 64 && (std::uint64_t{1} << bits) < size)
        ++bits;
    return static_cast<std::uint8_t>(bits == 0 ? 0 : bits - 1);
}

}  // namespace strata_flash_detail

namespace Meridan_NMS {

// The default of "size" equals the kMinSize that withStorageSizes falls back on, so the size field
// and the storage agree when the parameter is absent. Change both together.
GeneratedParameterRow const kIntelStrataFlashJ3Parameters[] = {
    {0x1000000Fu, "size", "Memory Size", strata_flash_detail::kMinSize, strata_flash_detail::kMaxSize, 0x40000,
     "0x40000", false, &generatedParameterField<&Component__IntelStrataFlashJ3::size>},
    {0x10000000u, "diagnostics", "Diagnostic level", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__IntelStrataFlashJ3::diagnostics>},
    {0x10000015u, "trapwrite", "Generate abort on write", 0, 1, 0, "false", false,
     &generatedParameterField<&Component__IntelStrataFlashJ3::trapwrite>},
    {0x10000016u, "model_blocklock", "Model per-block locking and set all the blocks to locked state on reset", 0, 1, 0,
     "false", false, &generatedParameterField<&Component__IntelStrataFlashJ3::model_blocklock>},
    {0x10000017u, "unphysical_writes", "Writes to flash are overwrite not AND", 0, 1, 1, "true", false,
     &generatedParameterField<&Component__IntelStrataFlashJ3::unphysical_writes>},
    {0x1000000Eu, "enable_read_status_logic",
     "Enables logic to handle the status register reads as per the '3 Volt Intel StrataFlash Memory' specification", 0,
     1, 0, "false", false, &generatedParameterField<&Component__IntelStrataFlashJ3::enable_read_status_logic>},
};

GeneratedTypeDescription const Component__IntelStrataFlashJ3::kType = {
    ComponentType::IntelStrataFlashJ3,
    "unreleased",
    "Intel Strata Flash J3 Quenta+ model.",
    "Peripheral",
    strata_flash_detail::kProperties.entries,
    kIntelStrataFlashJ3Parameters,
    sizeof kIntelStrataFlashJ3Parameters / sizeof kIntelStrataFlashJ3Parameters[0],
    strata_flash_detail::kChildren,
    3,
    nullptr,
};

namespace {

// Gives both slaves the same size, so that an address means the same whichever of them the mapper
// picks. The calls nest because withChildSize returns a changed copy and leaves its argument
// alone.
zg::Params withStorageSizes(zg::Params const& params)
{
    using namespace strata_flash_detail;
    return board_devices::withChildSize(board_devices::withChildSize(params, "mbs", kMinSize, kMinSize, kMaxSize),
                                        "rmbs", kMinSize, kMinSize, kMaxSize);
}

}  // namespace

Component__IntelStrataFlashJ3::Component__IntelStrataFlashJ3(std::string const& instancePath,
                                                             zg::SimulationContext* context, zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, withStorageSizes(params), kType.properties),
      children_(*this, strata_flash_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__IntelStrataFlashJ3::configure>(this);
    controlPort().init.bindMember<&Component__IntelStrataFlashJ3::onInit>(this);
    controlPort().reset.bindMember<&Component__IntelStrataFlashJ3::onReset>(this);
    children_.bindLifecycle();
    // Debug reads share the bus read handler: they see status or query data while such a state is
    // active, and can end a block's device mode. Debug writes have a handler of their own that
    // skips the command decoding.
    mem_port.read.bindMember<&Component__IntelStrataFlashJ3::busRead>(this);
    mem_port.write.bindMember<&Component__IntelStrataFlashJ3::busWrite>(this);
    mem_port.debugRead.bindMember<&Component__IntelStrataFlashJ3::busRead>(this);
    mem_port.debugWrite.bindMember<&Component__IntelStrataFlashJ3::busDebugWrite>(this);
    mapperControl_.remap.bindMember<&Component__IntelStrataFlashJ3::remapRead>(this);
    flashloader.loadFlashFile.bindMember<&Component__IntelStrataFlashJ3::loadFromLoader>(this);
    flashloader.saveFlashFile.bindMember<&Component__IntelStrataFlashJ3::saveToLoader>(this);
    publishPorts(*this, {{"wendra", &wendra}, {"mem_port", &mem_port}, {"flashloader", &flashloader}});

    zg::ComponentBase* mbs = children_.child(0);
    zg::ComponentBase* rmbs = children_.child(1);
    zg::ComponentBase* map = children_.child(2);
    // The mapper stands between the bus and the slaves. Its output 0 leads to mbs and output 1 to
    // rmbs, the numbers remapRead returns, and both slaves bring their device accesses to the one
    // mem_port.
    zg::Port::connectToWithResult(&wendra, map->getPort("wendra_s"));
    zg::Port::connectToWithResult(map->getPort("wendra_m[0]"), mbs->getPort("wendra_s"));
    zg::Port::connectToWithResult(map->getPort("wendra_m[1]"), rmbs->getPort("wendra_s"));
    zg::Port::connectToWithResult(mbs->getPort("device"), &mem_port);
    zg::Port::connectToWithResult(rmbs->getPort("device"), &mem_port);
    // Control is wired to mbs alone, so each setAccess and storage call in this class acts on mbs
    // and leaves the access modes of rmbs untouched.
    zg::Port::connectToWithResult(&slaveControl_, mbs->getPort("control"));
    zg::Port::connectToWithResult(map->getPort("control"), &mapperControl_);
    bindGeneratedBehaviours(this);
}

Component__IntelStrataFlashJ3::~Component__IntelStrataFlashJ3() = default;

std::string const& Component__IntelStrataFlashJ3::path()
{
    // Worked out at the first message and kept, since the traces ask for it again and again.
    if (path_.empty())
        path_ = zg::instancePathBelowRoot(this);
    return path_;
}

void Component__IntelStrataFlashJ3::configure(zg::Params const& params)
{
    children_.configure(params);
    createDebugView(this, kComponentTypes[static_cast<std::size_t>(kType.type)].make, nullptr,
                    bindMemoryAccess<&Component__IntelStrataFlashJ3::debugReadMemory,
                                     &Component__IntelStrataFlashJ3::debugWriteMemory>(this, size));
}

void Component__IntelStrataFlashJ3::onInit()
{
    // The children go first because initFlash sets access modes and the fill pattern in mbs
    // through slaveControl_.
    children_.init();
    initFlash();
}

void Component__IntelStrataFlashJ3::onReset(int level)
{
    children_.reset(level);
    if (traced(1))
        printMessage(kSeverityInfo, board_devices::msg::kFlashReset, path().c_str());
    initFlash();
}

// Puts the command state back to read-array, both at start-up and on each reset. bufferPhase_
// needs no reset here: state 0xE8 is entered only through genericWrite, which clears the phase at
// that moment.
void Component__IntelStrataFlashJ3::initFlash()
{
    using namespace strata_flash_detail;
    namespace msg = board_devices::msg;
    if (traced(3))
        printMessage(kSeverityInfo, msg::kFlashInit, path().c_str());
    if (size % kBlockSize != 0)
        printMessage(kSeverityFatal, msg::kFlashSize, path().c_str(), static_cast<unsigned long long>(size),
                     static_cast<unsigned>(kBlockSize));
    blockCount_ = static_cast<std::uint32_t>(size >> kBlockShift);
    // A partial last block gets a lock entry too, so that no access to it
    // indexes past the array when the size error did not stop the platform.
    lockStates_.assign(static_cast<std::size_t>((size + kBlockSize - 1) >> kBlockShift), model_blocklock ? 1u : 0u);
    // No block is current yet. The value is used as a block number only while blockInDeviceMode_
    // is true, and genericWrite stores a real block before setting that flag.
    currentBlock_ = 0xFFFFFFFFu;
    editState_ = kReadArray;
    halfBlock_ = 0x20000;
    blockInDeviceMode_ = false;
    statusRouting_ = false;
    slaveControl_.setFillPattern(kFill1, kFill2);
    // Each write can be a command, so writes stay in device mode over the whole array for good.
    // Only the read mode changes later, block by block, in setBlockReads.
    slaveControl_.setAccess(0, size, pv::ACCESSTYPE_WRITE, pv::ACCESSMODE_DEVICE);
    slaveControl_.setAccess(0, size, pv::ACCESSTYPE_READ, pv::ACCESSMODE_MEMORY);
    std::memcpy(query_, kQueryTable, sizeof query_);
    // Patches must follow the copy above, which would overwrite them. With 0x300 blocks, the count
    // less one is 0x2FF and is stored as 0xFF, 0x02.
    query_[kDeviceSizeIndex] = deviceSizeCode(size);
    query_[kBlockCountIndex] = static_cast<std::uint8_t>(blockCount_ - 1);
    query_[kBlockCountIndex + 1] = static_cast<std::uint8_t>((blockCount_ - 1) >> 8);
    // The half-block size is stored in units of 256 bytes: 0x20000 becomes 0x200, that is the
    // bytes 0x00 and 0x02.
    query_[kHalfBlockIndex] = static_cast<std::uint8_t>(halfBlock_ >> 8);
    query_[kHalfBlockIndex + 1] = static_cast<std::uint8_t>(halfBlock_ >> 16);
    status_ = kReady;
    // statusRouting_ was cleared above, so routing decisions taken before a reset must be made
    // again.
    if (enable_read_status_logic)
        group_.invalidate();
}

std::string Component__IntelStrataFlashJ3::editStateName(std::uint32_t state)
{
    // The low byte selects the name, so 0x00FF00FF and 0xFF both give NOR_FLASH_READ_ARRAY. The
    // text for an unknown state shows the whole value.
    for (auto const& row : strata_flash_detail::kEditStates)
        if (row.command == (state & 0xFF))
            return row.name;
    char text[32];
    std::snprintf(text, sizeof text, board_devices::msg::kFlashUnknownCommandName, state);
    return text;
}

char const* Component__IntelStrataFlashJ3::lockStateName(std::uint32_t state)
{
    switch (state) {
    case 0:
        return "unlocked";
    case 1:
        return "locked";
    case 2:
        return "locked down";
    default:
        return "invalid";
    }
}

// Reads n bytes, at most 4, as a little-endian number: 78 56 34 12 gives 0x12345678. Bytes not
// read stay 0, so short reads need no mask. The top byte is widened to unsigned before its shift,
// which could otherwise reach the sign bit of an int.
std::uint32_t Component__IntelStrataFlashJ3::loadStorage(std::uint64_t address, unsigned n)
{
    std::uint8_t bytes[4] = {};
    board_devices::readStorage(slaveControl_, size, address, bytes, n);
    return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) | static_cast<std::uint32_t>(bytes[3])
                                                                                       << 24;
}

void Component__IntelStrataFlashJ3::storeStorage(std::uint64_t address, unsigned n, std::uint32_t value)
{
    std::uint8_t const bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    board_devices::writeStorage(slaveControl_, size, address, bytes, n);
}

// Switches who answers reads of one block: the slave from its memory, or busRead. The end is cut
// at size for a partial last block.
void Component__IntelStrataFlashJ3::setBlockReads(std::uint32_t block, std::uint32_t mode)
{
    std::uint64_t const base = std::uint64_t{block} << kBlockShift;
    slaveControl_.setAccess(base, std::min(base + kBlockSize, size), pv::ACCESSTYPE_READ, pv::accessMode(mode));
}

pv::Tx_Result Component__IntelStrataFlashJ3::busRead(pv::ReadTransaction tx)
{
    namespace msg = board_devices::msg;
    // The width is capped at 63 to keep the shift defined for any request. A width of 2 means 4
    // bytes, so address 0x102 leaves remainder 2 and the access is aborted.
    std::uint64_t const bytes = std::uint64_t{1} << std::min<std::uint32_t>(tx.widthLog2, 63);
    if (tx.address % bytes != 0) {
        if (traced(1))
            printMessage(kSeverityWarning, msg::kFlashUnalignedRead, path().c_str());
        return strata_flash_detail::kAbort;
    }
    // Comes after the alignment test, so a misaligned wide access aborts, while an aligned one
    // reports success and leaves tx.data as it was.
    if (tx.widthLog2 > 3) {
        if (traced(2))
            printMessage(kSeverityWarning, msg::kFlashWideRead, path().c_str());
        return strata_flash_detail::kOK;
    }
    std::uint64_t value = 0;
    // readWord handles at most 4 bytes, so an 8-byte read is two reads, lower address first. In
    // read-array state the first of them already returns the block to memory mode.
    if (tx.widthLog2 == 3) {
        value = readWord(tx.address, 4);
        value |= std::uint64_t{readWord(tx.address + 4, 4)} << 32;
    } else {
        value = readWord(tx.address, static_cast<unsigned>(bytes));
    }
    if (tx.data != nullptr)
        for (std::uint64_t i = 0; i < bytes; ++i)
            tx.data[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return strata_flash_detail::kOK;
}

// Answers one read of 1, 2 or 4 bytes according to the low byte of editState_. Status and query
// reads leave the state alone; a read-array read may also hand the block back to the slave.
std::uint32_t Component__IntelStrataFlashJ3::readWord(std::uint64_t address, unsigned n)
{
    namespace msg = board_devices::msg;
    if (traced(4))
        printMessage(kSeverityInfo, msg::kFlashReadTrace, path().c_str(), static_cast<unsigned long long>(address),
                     editStateName(editState_).c_str(), editState_);
    std::uint32_t value = 0;
    switch (editState_ & 0xFF) {
    case 0x70:
    case 0xD0:
    case 0xE8:
        // Both 16-bit halves carry the same status, as two devices side by side would: 0x80 reads
        // as 0x00800080, and a 2-byte read of either half gets 0x0080.
        value = (status_ & 0xFFFF) | (status_ & 0xFFFF) << 16;
        break;
    case 0x90:
    case 0x98: {
        // The lock entry depends on the block being read, so it is refreshed for each read in this
        // state. State 0x98 returns whatever the entry last held.
        if ((editState_ & 0xFF) == 0x90) {
            auto const block = static_cast<std::size_t>(address >> kBlockShift);
            query_[strata_flash_detail::kLockStateIndex] =
                static_cast<std::uint8_t>(block < lockStates_.size() ? lockStates_[block] : 0);
        }
        // Every block shows the same table from its start. Offset 0x40 selects entry 0x10, whose
        // 0x51 is returned as 0x00510051; words past the table read as 0.
        std::uint64_t const index = (address % kBlockSize) / 4;
        value = index < sizeof query_ ? query_[index] * 0x10001u : 0;
        break;
    }
    case 0xFF:
        value = loadStorage(address, n);
        // Array data no longer needs the device, so after this first read the slave serves the
        // block itself. currentBlock_ is kept, and the next command to that block turns device
        // mode on again in genericWrite.
        if (blockInDeviceMode_) {
            setBlockReads(currentBlock_, pv::ACCESSMODE_MEMORY);
            blockInDeviceMode_ = false;
        }
        return value;
    // Also reached by known commands that have no read data here, such as 0x20 or 0x60 before
    // their second cycle.
    default:
        if (traced(1))
            printMessage(kSeverityWarning, msg::kFlashUnknownReadMode, path().c_str(), editState_, editState_);
        value = strata_flash_detail::kDeadDead;
        break;
    }
    // Cuts the 32-bit pattern to the bytes asked for. Four bytes are excluded because shifting a
    // 32-bit value by 32 is undefined.
    if (n < 4)
        value &= (std::uint32_t{1} << (8 * n)) - 1;
    if (traced(4))
        printMessage(kSeverityInfo, msg::kFlashReadData, path().c_str(), static_cast<unsigned long long>(value));
    return value;
}

pv::Tx_Result Component__IntelStrataFlashJ3::busWrite(pv::WriteTransaction tx)
{
    namespace msg = board_devices::msg;
    std::uint64_t const bytes = std::uint64_t{1} << std::min<std::uint32_t>(tx.widthLog2, 63);
    if (tx.address % bytes != 0) {
        if (traced(1))
            printMessage(kSeverityWarning, msg::kFlashUnalignedWrite, path().c_str());
        return strata_flash_detail::kAbort;
    }
    // Tested before the data is looked at, so a trapped write changes neither storage nor command
    // state. The message is printed at any diagnostic level.
    if (trapwrite) {
        printMessage(kSeverityWarning, msg::kFlashTrapped, path().c_str());
        return strata_flash_detail::kAbort;
    }
    if (tx.widthLog2 > 3) {
        if (traced(2))
            printMessage(kSeverityWarning, msg::kFlashWideWrite, path().c_str());
        return strata_flash_detail::kOK;
    }
    std::uint64_t value = 0;
    if (tx.data != nullptr)
        for (std::uint64_t i = 0; i < bytes; ++i)
            value |= std::uint64_t{tx.data[i]} << (8 * i);
    // The order matters, as the first word can set the state the second is read in. From
    // read-array state, a low word of 0x40 becomes the program command, and the high word is then
    // programmed at address + 4.
    if (tx.widthLog2 == 3) {
        writeWord(tx.address, 4, static_cast<std::uint32_t>(value));
        writeWord(tx.address + 4, 4, static_cast<std::uint32_t>(value >> 32));
    } else {
        writeWord(tx.address, static_cast<unsigned>(bytes), static_cast<std::uint32_t>(value));
    }
    return strata_flash_detail::kOK;
}

// Stores bytes directly, without regard to edit state, block locks or trapwrite. It aborts rather
// than writing part of the data when the contiguous storage ends before the last byte.
pv::Tx_Result Component__IntelStrataFlashJ3::busDebugWrite(pv::WriteTransaction tx)
{
    if (tx.widthLog2 > 3 || tx.data == nullptr)
        return strata_flash_detail::kAbort;
    std::uint64_t const bytes = std::uint64_t{1} << tx.widthLog2;
    unsigned long long end = 0;
    unsigned char* storage = slaveControl_.getWriteStorage(tx.address, &end);
    if (storage == nullptr || tx.address >= size || end < tx.address + bytes)
        return strata_flash_detail::kAbort;
    std::memcpy(storage, tx.data, bytes);
    return strata_flash_detail::kOK;
}

// Main place where editState_ changes after initFlash. With the status logic on, it also decides
// whether reads go to rmbs; the group is invalidated after the flag is set, so that new decisions
// see the new value.
void Component__IntelStrataFlashJ3::setEditState(std::uint32_t value)
{
    editState_ = value;
    if (!enable_read_status_logic)
        return;
    switch (value & 0xFF) {
    case 0x10:
    case 0x20:
    case 0x40:
    case 0x50:
    case 0x60:
    case 0xE8:
    case 0xFF:
        statusRouting_ = false;
        break;
    case 0x70:
    case 0x90:
    case 0x98:
    case 0xD0:
        statusRouting_ = true;
        break;
    // An unknown command becomes the edit state but keeps the routing chosen before, so there is
    // nothing to invalidate.
    default:
        return;
    }
    group_.invalidate();
}

// Interprets one write by the state left by the previous one. Second and later cycles of a lock,
// program or buffered write are taken here; a write that fits no running sequence falls through to
// genericWrite as a new command.
void Component__IntelStrataFlashJ3::writeWord(std::uint64_t address, unsigned n, std::uint32_t data)
{
    using namespace strata_flash_detail;
    namespace msg = board_devices::msg;
    auto const block = static_cast<std::uint32_t>(address >> kBlockShift);
    std::uint32_t const state = editState_ & 0xFF;
    std::uint32_t const command = data & 0xFF;
    bool const locked = block < lockStates_.size() && lockStates_[block] != 0;
    if (traced(4))
        printMessage(kSeverityInfo, msg::kFlashWriteTrace, path().c_str(), data,
                     static_cast<unsigned long long>(address), editStateName(editState_).c_str(), editState_);

    // Comes before any comparison with currentBlock_: the second cycle's own address names the
    // block to lock.
    if (state == 0x60) {
        lockBlockCommand(address, block, command);
        return;
    }
    // Data must go to the block that received the command; a write to another block is treated as
    // a new command. A locked block keeps its bytes and sets a status bit that stays until command
    // 0x50 or initFlash. Either way the next reads return status.
    if (block == currentBlock_ && (state == 0x10 || state == 0x40)) {
        if (locked) {
            if (traced(1))
                printMessage(kSeverityWarning, msg::kFlashLockedWrite, path().c_str(),
                             static_cast<unsigned long long>(address));
            status_ |= kProgramRefused;
        } else {
            programData(address, n, data);
        }
        if (traced(3))
            printMessage(kSeverityInfo, msg::kFlashSingleWrite, path().c_str(), n, data,
                         static_cast<unsigned long long>(address));
        setEditState(kProgramVerify);
        return;
    }
    if (state == 0xE8) {
        // Phase 0 expects the count, given as words less one: 0x0F makes 15 * 4 + 4 = 64 bytes. In
        // another block the write matches no phase and goes to genericWrite.
        if (bufferPhase_ == 0 && block == currentBlock_) {
            bufferRemaining_ = static_cast<std::int32_t>(command * 4 + 4);
            bufferPhase_ = 1;
            return;
        }
        // The first data write fixes the start of the window and goes on into phase 2 within the
        // same call, so its own data is programmed too.
        if (bufferPhase_ == 1) {
            bufferStart_ = static_cast<std::uint32_t>(address);
            bufferPhase_ = 2;
        }
        if (bufferPhase_ == 2) {
            // The whole write must lie within 128 bytes of the start. From 0x1000, a 4-byte write
            // at 0x107C still fits, while one at 0x1080 is dropped and ends the sequence.
            if (bufferStart_ <= address && address + n <= std::uint64_t{bufferStart_} + kBufferWindow) {
                if (locked) {
                    if (traced(1))
                        printMessage(kSeverityWarning, msg::kFlashLockedWrite, path().c_str(),
                                     static_cast<unsigned long long>(address));
                } else {
                    programData(address, n, data);
                }
                // Compared before the subtraction: the write that uses up the last bytes closes
                // the sequence. Writes to a locked block are counted as well, so the sequence
                // still ends there.
                bool const complete = bufferRemaining_ == static_cast<std::int32_t>(n);
                bufferRemaining_ -= static_cast<std::int32_t>(n);
                if (complete) {
                    if (traced(2))
                        printMessage(kSeverityInfo, msg::kFlashBlockWriteDone, path().c_str());
                    setEditState(kProgramVerify);
                }
            } else {
                if (traced(1))
                    printMessage(kSeverityInfo, msg::kFlashBlockWriteOverrun, path().c_str());
                setEditState(kProgramVerify);
            }
            return;
        }
    }
    genericWrite(address, block, data);
}

// Takes a write as the first cycle of a command: carries out its immediate effect, makes its block
// the current one with reads in device mode, and stores the whole word as the new edit state.
void Component__IntelStrataFlashJ3::genericWrite(std::uint64_t address, std::uint32_t block, std::uint32_t data)
{
    using namespace strata_flash_detail;
    namespace msg = board_devices::msg;
    std::uint32_t const command = data & 0xFF;
    // Erasing happens on this write, when it hits the first four bytes of a block; a following
    // 0xD0 only changes the state. Command 0x50 drops the error bits gathered in status_.
    if (command == 0x20 && address % kBlockSize < 4)
        eraseBlock(block);
    else if (command == 0x50)
        status_ = kReady;
    else if (command == 0xE8)
        bufferPhase_ = 0;
    if (traced(3))
        printMessage(kSeverityInfo, msg::kFlashGenericWrite, path().c_str(), data, editStateName(data).c_str());
    if (traced(1) && !isCommand(command))
        printMessage(kSeverityWarning, msg::kFlashUnknownState, path().c_str(), data);
    // At most one block has its reads in device mode, so the old one is handed back before
    // currentBlock_ is overwritten; afterwards its number would be lost. This applies to command
    // 0xFF too, and the first array read then undoes it.
    if (block != currentBlock_) {
        if (blockInDeviceMode_)
            setBlockReads(currentBlock_, pv::ACCESSMODE_MEMORY);
        currentBlock_ = block;
        setBlockReads(block, pv::ACCESSMODE_DEVICE);
        blockInDeviceMode_ = true;
    } else if (!blockInDeviceMode_) {
        setBlockReads(block, pv::ACCESSMODE_DEVICE);
        blockInDeviceMode_ = true;
    }
    setEditState(data);
}

// Second cycle after 0x60: 0x01 locks, 0x2F locks down and 0xD0 unlocks the addressed block. An
// unknown code changes no lock.
void Component__IntelStrataFlashJ3::lockBlockCommand(std::uint64_t address, std::uint32_t block, std::uint32_t command)
{
    namespace msg = board_devices::msg;
    char const* const instruction = command == 0x01   ? "lock"
                                    : command == 0x2F ? "lockdown"
                                    : command == 0xD0 ? "unlock"
                                                      : "unknown";
    if (traced(3))
        printMessage(kSeverityInfo, msg::kFlashLockSecondCycle, path().c_str(), instruction, command);
    std::uint32_t next = 0;
    bool known = true;
    switch (command) {
    case 0x01:
        next = 1;
        break;
    case 0x2F:
        next = 2;
        break;
    case 0xD0:
        next = 0;
        break;
    default:
        known = false;
        if (traced(1))
            printMessage(kSeverityWarning, msg::kFlashLockUnknown, path().c_str(), command);
        break;
    }
    // State 2 is final until initFlash: any known request is refused with a status bit, even
    // another lockdown. Without model_blocklock all entries stay 0, so that branch cannot be
    // reached and the request has no effect.
    if (known && block < lockStates_.size()) {
        if (lockStates_[block] == 2) {
            if (traced(1))
                printMessage(kSeverityWarning, msg::kFlashLockedDown, path().c_str(),
                             static_cast<unsigned long long>(address));
            status_ |= strata_flash_detail::kLockRefused;
        } else if (model_blocklock) {
            lockStates_[block] = next;
            if (traced(3))
                printMessage(kSeverityInfo, msg::kFlashLockChanged, path().c_str(),
                             static_cast<unsigned long long>(address), lockStateName(next));
        }
    }
    // Done for unknown codes as well, so the sequence always ends and the next device read returns
    // status.
    setEditState(strata_flash_detail::kReadStatusAfterLock);
}

// With unphysical_writes the data replaces the stored bytes; otherwise bits can only go from 1 to
// 0. Stored 0xF0F0 and data 0xFF00 give 0xFF00 in the first case and 0xF000 in the second.
void Component__IntelStrataFlashJ3::programData(std::uint64_t address, unsigned n, std::uint32_t data)
{
    std::uint32_t const stored = loadStorage(address, n);
    if (traced(3) && (data & ~stored) != 0)
        printMessage(kSeverityInfo, board_devices::msg::kFlashOverwrite, path().c_str(), stored, data);
    storeStorage(address, n, unphysical_writes ? data : stored & data);
}

void Component__IntelStrataFlashJ3::eraseBlock(std::uint32_t block)
{
    if (traced(3))
        printMessage(kSeverityInfo, board_devices::msg::kFlashErase, path().c_str());
    std::uint64_t const base = std::uint64_t{block} << kBlockShift;
    if (base >= size)
        return;
    // The length is cut at size because walkStorage wraps: a partial last block would otherwise
    // erase bytes at the start of the array.
    board_devices::walkStorage(
        size, base, std::min(kBlockSize, size - base),
        [this](std::uint64_t at, unsigned long long* end) { return slaveControl_.getWriteStorage(at, end); },
        [](unsigned char* bytes, std::uint64_t, std::uint64_t count) { std::memset(bytes, 0xFF, count); });
}

unsigned Component__IntelStrataFlashJ3::remapRead(pv::RemapRequest& request)
{
    // Registered whatever the answer is, so that a later change of statusRouting_ reaches reads
    // now sent to mbs as well as those sent to rmbs.
    request.addDecisionGroup(group_);
    // Routing covers reads at any address, not just in the current block. Without the status logic
    // each request goes to output 0, and only the block in device mode shows status.
    return enable_read_status_logic && request.isRead != 0 && statusRouting_ ? 1 : 0;
}

// Fills the array from byte 0 and returns the number of bytes loaded. It keeps a loop of its own
// because walkStorage ignores what its copy callback returns and so could not stop at a short
// read.
unsigned Component__IntelStrataFlashJ3::loadFromLoader(FlashLoader* loader)
{
    if (size == 0 || loader == nullptr)
        return 0;
    std::uint64_t position = 0;
    while (position < size) {
        unsigned long long end = 0;
        unsigned char* storage = slaveControl_.getWriteStorage(position, &end);
        if (storage == nullptr || end <= position)
            break;
        std::uint64_t const want = std::min<std::uint64_t>(end, size) - position;
        // A negative result counts as 0 bytes, and so ends the loop as any short read does. The
        // min below keeps position within the piece offered.
        auto const got = static_cast<std::uint64_t>(std::max<std::int64_t>(loader->readImage(storage, want), 0));
        position += std::min(got, want);
        if (got < want)
            break;
    }
    return static_cast<unsigned>(position);
}

// Mirror of loadFromLoader: writes the array out from byte 0, whatever the edit state, and stops
// at the first piece the loader does not take in full.
unsigned Component__IntelStrataFlashJ3::saveToLoader(FlashLoader* loader)
{
    if (loader == nullptr)
        return 0;
    std::uint64_t position = 0;
    while (position < size) {
        unsigned long long end = 0;
        unsigned char const* storage = slaveControl_.getReadStorage(position, &end);
        if (storage == nullptr || end <= position)
            break;
        std::uint64_t const n = std::min<std::uint64_t>(end, size) - position;
        auto const put = static_cast<std::uint64_t>(std::max<std::int64_t>(loader->writeImage(storage, n), 0));
        position += std::min(put, n);
        if (put < n)
            break;
    }
    return static_cast<unsigned>(position);
}

// Uses only the offset within the memory, and reads storage rather than busRead, so the debug view
// shows array contents even while the bus sees status or query data.
zg::AccessFuncResult Component__IntelStrataFlashJ3::debugReadMemory(std::uint64_t /*handle*/, std::uint64_t offset,
                                                                    std::uint64_t /*startAddr*/, std::uint8_t* data,
                                                                    std::uint32_t unitSize, bool /*sideEffects*/)
{
    return board_devices::readStorage(slaveControl_, size, offset, data, unitSize);
}

zg::AccessFuncResult Component__IntelStrataFlashJ3::debugWriteMemory(std::uint64_t /*handle*/, std::uint64_t offset,
                                                                     std::uint64_t /*startAddr*/,
                                                                     std::uint8_t const* data, std::uint32_t unitSize,
                                                                     bool /*sideEffects*/)
{
    return board_devices::writeStorage(slaveControl_, size, offset, data, unitSize);
}

}  // namespace Meridan_NMS
