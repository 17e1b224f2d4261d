#include "stand-ins/zentra/ZentraCore.h"

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "stand-ins/zentra/ElfImage.h"
#include "stand-ins/zentra/FileBytes.h"
#include "stand-ins/zentra/Messages.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zentra_standin {

namespace {

constexpr std::uint8_t kStatusOk = 1;
/// The bus's page: no router splits one, no burst leaves one.
constexpr std::uint64_t kBurstPage = 4096;

// Moves `beats` aligned units of 1 << `log2Size` bytes, all in one 4 KiB
// page, as one debug burst through `bus`; the units moved before the first
// refused one.
std::uint64_t burstUnits(pv::TransactionGenerator& bus, bool write, std::uint64_t address, std::int32_t log2Size,
                         std::uint8_t* bytes, std::uint64_t beats)
{
    if (beats == 0)
        return 0;
    // A beat whose status the bus left unwritten counts as refused.
    std::uint8_t statuses[kBurstPage];
    std::uint32_t const count = static_cast<std::uint32_t>(beats);
    std::memset(statuses, 0, count);
    bool const done = write ? bus.writeBurst(address, bytes, log2Size, count, true, statuses)
                            : bus.readBurst(address, bytes, log2Size, count, true, statuses);
    if (done)
        return beats;
    // The beats before the first refused one count; the caller stops there,
    // so the refused beat reached the bus once, as a unit of its own would.
    return static_cast<std::uint64_t>(
        std::find_if(statuses, statuses + count, [](std::uint8_t status) { return status != kStatusOk; }) - statuses);
}

constexpr char kInstSource[] = "INST";
constexpr char kInstStartSource[] = "INST_START";
constexpr char kInstEndSource[] = "INST_END";
constexpr char kPeriodicSource[] = "PERIODIC";
constexpr char kSyncSource[] = "SYNC";
constexpr char kCoreInfoSource[] = "CORE_INFO";
constexpr char kCoreEndianSource[] = "CORE_ENDIAN";
constexpr char kPcField[] = "PC";
constexpr char kInstCountField[] = "INST_COUNT";
constexpr char kLocalTimeField[] = "LOCAL_TIME";
constexpr char kIsetField[] = "ISET";
// Instruction-set codes of INST: the cluster's cores run A64, the
// microcontrollers T32.
constexpr std::uint64_t kIsetThumb = 1;
constexpr std::uint64_t kIsetA64 = 4;
// Beyond any address the cores' buses reach.
constexpr std::uint64_t kMaxAddress = 0xFFFFFFFFFFFFull;

}  // namespace

bool parseCycleCount(std::string const& text, std::uint64_t* count)
{
    if (text.empty() || text.size() > 20)
        return false;
    std::uint64_t value = 0;
    for (char const c : text) {
        if (c < '0' || c > '9')
            return false;
        std::uint64_t const digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *count = value;
    return true;
}

std::uint64_t stepInterval(std::uint64_t count, double rateInHz, double unitInSeconds)
{
    // Whole hertz (1 to 10^30) and whole units per second (a power of ten, 1
    // to 10^18), so that the interval is exact in 128 bits: count times units
    // per second stays below 2^125. Rounded up, so that the stop comes after
    // the last cycle.
    auto whole = [](double value, double most) {
        double const kept = std::isnan(value) ? 1.0 : std::min(std::max(std::round(value), 1.0), most);
        return static_cast<unsigned __int128>(kept);
    };
    unsigned __int128 const hertz = whole(rateInHz, 1e30);
    unsigned __int128 const perSecond = whole(1.0 / unitInSeconds, 1e18);
    unsigned __int128 const units = (static_cast<unsigned __int128>(count) * perSecond + hertz - 1) / hertz;
    return units > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(units);
}
// A register a core does not write is read-only to debuggers too.
ZentraCore::RegisterRow const ZentraCore::kCoreRegisters[] = {
    {zentra_msg::kPcName, zentra_msg::kPcDescription, 0, &ZentraCore::pc, &ZentraCore::setPc},
    {zentra_msg::kInstructionCountName, zentra_msg::kInstructionCountDescription, 64, &ZentraCore::instructionCount,
     nullptr},
};

ZentraCore::RegisterGroup const ZentraCore::kRegisterGroups[] = {
    {zentra_msg::kCoreGroup, kCoreRegisters, std::size(kCoreRegisters)},
};

ZentraCore::ZentraCore(std::string const& instanceName, zg::ComponentBase* engine, CoreHost& host,
                       char const* targetName, std::uint32_t addressBits,
                       zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler, TraceKind kind,
                       std::uint32_t features)
    : tq::VOKAInterface(instanceName, engine), host_(host), timerName_(instanceName + "." + zentra_msg::kStepTimer),
      scheduler_(scheduler), addressBits_(addressBits),
      sources_(std::make_unique<ComponentSources>(getComponentTrace(), kind)), inst_(source(kInstSource)),
      instStart_(source(kInstStartSource)), instEnd_(source(kInstEndSource)), periodic_(source(kPeriodicSource)),
      sync_(source(kSyncSource)), instValues_(inst_.row().fieldCount), instPc_(fieldIndex(inst_, kPcField)),
      instCount_(fieldIndex(inst_, kInstCountField)), instLocalTime_(fieldIndex(inst_, kLocalTimeField))
{
    bool const a64 = kind == kTraceCoreA64;
    instValues_[fieldIndex(inst_, kIsetField)].integer = a64 ? kIsetA64 : kIsetThumb;
    coreInfo_[0].integer = a64 ? kArchProfileA64 : kArchProfileM;
    coreInfo_[1].integer = a64 ? 0 : 1;
    coreInfo_[2].integer = kQuantumSize;
    coreInfo_[3].integer = features;
    source(kCoreInfoSource).setState(coreInfo_);
    source(kCoreEndianSource).setState(coreEndian_);

    namespace msg = zentra_msg;
    vexal::copyVOKAText(targetFeatures().targetName, targetName);
    vexal::copyVOKAText(targetFeatures().targetVersion, msg::kVersion);
    // Each register carries its row's index to the two hooks.
    for (RegisterGroup const& group : kRegisterGroups) {
        setRegisterDefaults(group.name, {}, {}, false);
        for (std::size_t i = 0; i < group.count; ++i) {
            RegisterRow const& row = group.rows[i];
            std::uint32_t const id = addRegister(
                row.name, static_cast<std::uint32_t>(registerRows_.size()), row.bits != 0 ? row.bits : addressBits_,
                row.description, row.write != nullptr ? vexal::VOKA_REG_READ_WRITE : vexal::VOKA_REG_READ_ONLY, false,
                0, -1);
            registerRows_.push_back(&row);
            if (row.read == &ZentraCore::pc)
                targetFeatures().nPCRegNum = id;
        }
    }
    targetFeatures().nrBreakpointsAvailable = 0x7FFFFFFF;
    targetFeatures().handledBreakpoints = vexal::VOKA_TARGET_FEATURE_BPT_PROGRAM;
    AddMemorySpace(msg::kMemorySpace, msg::kMemorySpaceDescription, 0, 8, kMaxAddress, true, 0, 0, 0, 0);
    std::uint32_t multiples[32] = {1, 2, 4, 8};
    addMemoryBlock(0, msg::kMemorySpace, msg::kMemorySpaceDescription, 0xFFFF, 0, kMaxAddress + 1, 0,
                   vexal::VOKA_MEM_ReadWrite, multiples, 0, 0, 0);
    if (scheduler_ != nullptr)
        stepTimer_.reset(scheduler_->createTimer(timerName_.c_str(), this));
    for (TableSource* slice : {&inst_, &instStart_, &instEnd_, &periodic_, &sync_})
        slice->enabledListeners().add(this);
}

ZentraCore::~ZentraCore()
{
    for (TableSource* slice : {&inst_, &instStart_, &instEnd_, &periodic_, &sync_})
        slice->enabledListeners().remove(this);
    if (stepTimer_)
        stepTimer_->cancel();
}

void ZentraCore::valueChanged(uint8_t enabled)
{
    if (enabled != 0)
        host_.sliceConsumersChanged();
}

TableSource& ZentraCore::source(char const* name) const
{
    TableSource* const found = sources_->find(name);
    assert(found != nullptr && "the core kinds' table rows lack a source every core has");
    return *found;
}

std::size_t ZentraCore::fieldIndex(TableSource const& source, char const* name)
{
    TraceSourceRow const& row = source.row();
    std::size_t index = 0;
    while (index < row.fieldCount && std::strcmp(row.fields[index].name, name) != 0)
        ++index;
    assert(index < row.fieldCount && "the core kinds' table rows lack a field every core has");
    return index;
}

void ZentraCore::reportSlice(std::uint64_t now)
{
    // A count that went back (a restored checkpoint) starts the slices again.
    std::uint64_t const first = now >= reported_ ? reported_ + 1 : now + 1;
    reported_ = now;
    sync_.fire(nullptr);
    // PERIODIC may not fire for many slices: its bypass output is decided
    // here, as for the sources fired every slice.
    periodic_.settleBypass();
    if (first > now)
        return;
    if (inst_.isArmed() || instStart_.isArmed() || instEnd_.isArmed()) {
        reportInstructions(first, now);
        return;
    }
    // Recorded events are handed over before the first slice and only taken
    // away later: when none is due before PERIODIC's consumers run, none is
    // after, and PERIODIC ends the slice.
    if (nextScripted_ >= scripted_.size()) {
        if (periodic_.isArmed())
            reportPeriodic(first, now);
        return;
    }
    if (periodic_.isArmed())
        reportPeriodic(first, now);
    fireScripted(now);
}

void ZentraCore::setScriptedEvents(std::vector<ScriptEvent const*> events)
{
    scripted_ = std::move(events);
    nextScripted_ = 0;
    if (!scripted_.empty())
        host_.sliceConsumersChanged();
}

void ZentraCore::reportPeriodic(std::uint64_t first, std::uint64_t now)
{
    // The multiples of kPeriodicInstructions in [first, now]: a slice holds
    // one at most unless it reports more than kPeriodicInstructions
    // instructions, so the common case is the last one alone.
    std::uint64_t const last = now - now % kPeriodicInstructions;
    if (last - first >= kPeriodicInstructions) {
        // More than one, or none (the difference wrapped).
        if (last >= first)
            reportPeriodics(first, last);
        return;
    }
    periodicValue_.integer = last;
    periodic_.fireInline(&periodicValue_);
}

void ZentraCore::reportPeriodics(std::uint64_t first, std::uint64_t last)
{
    // Counted up to `last`, not past it: the last multiple may lie within
    // kPeriodicInstructions of the largest count.
    std::uint64_t count = last - (last - first) / kPeriodicInstructions * kPeriodicInstructions;
    for (;;) {
        periodicValue_.integer = count;
        periodic_.fire(&periodicValue_);
        if (count == last)
            return;
        count += kPeriodicInstructions;
    }
}

void ZentraCore::reportInstructions(std::uint64_t first, std::uint64_t last)
{
    instValues_[instPc_].integer = pc_;
    for (std::uint64_t count = first; count <= last && count >= first; ++count) {
        instStart_.fire(nullptr);
        instValues_[instCount_].integer = count;
        instValues_[instLocalTime_].integer = count - first;
        inst_.fire(instValues_.data());
        if (nextScripted_ < scripted_.size())
            fireScripted(count);
        instEnd_.fire(nullptr);
        if (count % kPeriodicInstructions == 0) {
            periodicValue_.integer = count;
            periodic_.fire(&periodicValue_);
        }
    }
}

char const* ZentraCore::getName()
{
    return timerName_.c_str();
}

std::uint64_t ZentraCore::signal()
{
    stopSimulation();
    return 0;
}

vexal::VOKAReturn_t ZentraCore::step(std::uint64_t count)
{
    double const rate = host_.rateInHz();
    if (!stepTimer_ || rate <= 0)
        return vexal::VOKA_STATUS_CmdNotSupported;
    if (count == 0)
        return vexal::VOKA_STATUS_IllegalArgument;
    stepTimer_->set(stepInterval(count, rate, scheduler_->getSchedulerTimeUnit()));
    zg::VOKAExecutionControlProtocolFennick& exec = executionControlPort();
    if (exec.run.reachesImplementation())
        return exec.run();
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t ZentraCore::singleStep(uint32_t instructionCount, bool, bool stepOver)
{
    if (stepOver)
        return vexal::VOKA_STATUS_ArgNotSupported;
    return step(instructionCount);
}

std::uint64_t ZentraCore::instructionCount() const
{
    return host_.cycles();
}

vexal::VOKAReturn_t ZentraCore::readInstructionCount(uint64_t& instructionCount)
{
    instructionCount = this->instructionCount();
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t ZentraCore::readCycleCount(uint64_t& cycleCount, bool)
{
    return readInstructionCount(cycleCount);
}

vexal::VOKAReturn_t ZentraCore::handleBypassCommand(uint32_t commandLength, char const* command,
                                                    uint32_t maxResponseLength, char* response)
{
    std::string count;
    if (matchCommand(commandLength, command, zentra_msg::kStepCommand, &count)) {
        std::uint64_t cycles = 0;
        if (!parseCycleCount(count, &cycles))
            return vexal::VOKA_STATUS_IllegalArgument;
        return step(cycles);
    }
    return tq::VOKAInterface::handleBypassCommand(commandLength, command, maxResponseLength, response);
}

vexal::VOKAReturn_t ZentraCore::loadApplication(char const* filename, bool loadData, bool, char const* parameters)
{
    if (filename == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    if (!loadData || parameters != nullptr)
        return vexal::VOKA_STATUS_ArgNotSupported;
    return loadElfFile(filename);
}

vexal::VOKAReturn_t ZentraCore::loadElfFile(std::string const& fileName)
{
    namespace msg = zentra_msg;
    std::string bytes;
    if (!readFileBytes(fileName, &bytes)) {
        reportError(msg::kLoadFailed, fileName.c_str(), msg::kCannotRead);
        return vexal::VOKA_STATUS_GeneralError;
    }
    ElfImage image;
    std::string const problem = readElfImage(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size(), &image);
    if (!problem.empty()) {
        reportError(msg::kLoadFailed, fileName.c_str(), problem.c_str());
        return vexal::VOKA_STATUS_GeneralError;
    }
    if (addressBits_ < 64 && (image.entry >> addressBits_) != 0) {
        char entry[96];
        std::snprintf(entry, sizeof entry, msg::kEntryTooWide, static_cast<unsigned long long>(image.entry),
                      addressBits_);
        reportError(msg::kLoadFailed, fileName.c_str(), entry);
        return vexal::VOKA_STATUS_GeneralError;
    }
    for (ElfSegment& segment : image.segments) {
        segment.bytes.resize(segment.memorySize, 0);
        std::uint64_t const done = transfer(true, segment.address, segment.bytes.data(), segment.bytes.size());
        if (done != segment.bytes.size()) {
            char where[64];
            unsigned long long const refused = segment.address + done;
            std::snprintf(where, sizeof where, msg::kWriteFailed, refused);
            reportError(msg::kLoadFailed, fileName.c_str(), where);
            return vexal::VOKA_STATUS_GeneralError;
        }
    }
    pc_ = image.entry;
    return vexal::VOKA_STATUS_OK;
}

std::uint64_t ZentraCore::transfer(bool write, std::uint64_t address, std::uint8_t* bytes, std::uint64_t count)
{
    pv::TransactionGenerator* const bus = host_.bus();
    if (bus == nullptr)
        return 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint8_t status = 0;
        bool const done = write ? bus->write(address + i, 0, &bytes[i], true, &status)
                                : bus->read(address + i, 0, &bytes[i], true, &status);
        if (!done || status != kStatusOk)
            return i;
    }
    return count;
}

std::uint64_t ZentraCore::transferUnits(bool write, std::uint64_t address, std::uint8_t* bytes, std::uint64_t units,
                                        std::uint32_t unitBytes)
{
    pv::TransactionGenerator* const bus = host_.bus();
    if (bus == nullptr)
        return 0;
    std::int32_t log2Size = -1;
    for (std::int32_t i = 0; i <= 3; ++i)
        if (unitBytes == 1u << i)
            log2Size = i;
    for (std::uint64_t unit = 0; unit < units; ++unit) {
        std::uint64_t const moved = unit * unitBytes;
        std::uint64_t const at = address + moved;
        std::uint8_t* const data = bytes + moved;
        if (log2Size < 0 || at % unitBytes != 0) {
            std::uint64_t const done = transfer(write, at, data, unitBytes);
            if (done != unitBytes)
                return moved + done;
            continue;
        }
        std::uint8_t status = 0;
        bool const done =
            write ? bus->write(at, log2Size, data, true, &status) : bus->read(at, log2Size, data, true, &status);
        if (!done || status != kStatusOk)
            return moved;
        if (!bus->wasFlagged(write))
            continue;
        // Plain memory: every router maps whole 4 KiB pages, and the
        // generator refuses a burst that leaves its page, so the rest of the
        // page takes the path of this unit, as one burst.
        std::uint64_t const next = at + unitBytes;
        std::uint64_t const beats = std::min(units - unit - 1, (kBurstPage - (next & (kBurstPage - 1))) >> log2Size);
        std::uint64_t const burst = burstUnits(*bus, write, next, log2Size, data + unitBytes, beats);
        if (burst < beats)
            return moved + (1 + burst) * unitBytes;
        unit += burst;
    }
    return units * unitBytes;
}

vexal::VOKAReturn_t ZentraCore::readMemory(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToRead,
                                           uint32_t unitSizeInBytes, uint8_t* data, uint32_t* actualNumOfUnitsRead,
                                           bool)
{
    if (data == nullptr || actualNumOfUnitsRead == nullptr || unitSizeInBytes == 0)
        return vexal::VOKA_STATUS_IllegalArgument;
    std::uint64_t const bytes = static_cast<std::uint64_t>(unitsToRead) * unitSizeInBytes;
    std::uint64_t const done = transferUnits(false, startAddress.location.addr, data, unitsToRead, unitSizeInBytes);
    *actualNumOfUnitsRead = static_cast<uint32_t>(done / unitSizeInBytes);
    return done == bytes ? vexal::VOKA_STATUS_OK : vexal::VOKA_STATUS_GeneralError;
}

vexal::VOKAReturn_t ZentraCore::writeMemory(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToWrite,
                                            uint32_t unitSizeInBytes, uint8_t const* data,
                                            uint32_t* actualNumOfUnitsWritten, bool)
{
    if (data == nullptr || actualNumOfUnitsWritten == nullptr || unitSizeInBytes == 0)
        return vexal::VOKA_STATUS_IllegalArgument;
    std::uint64_t const bytes = static_cast<std::uint64_t>(unitsToWrite) * unitSizeInBytes;
    std::vector<std::uint8_t> copy(data, data + bytes);
    std::uint64_t const done =
        transferUnits(true, startAddress.location.addr, copy.data(), unitsToWrite, unitSizeInBytes);
    *actualNumOfUnitsWritten = static_cast<uint32_t>(done / unitSizeInBytes);
    return done == bytes ? vexal::VOKA_STATUS_OK : vexal::VOKA_STATUS_GeneralError;
}

uint32_t ZentraCore::registerReadHook(uint32_t row, void* data, uint32_t capacity, bool)
{
    // Every register fits one 64-bit word, which the view offers.
    if (row >= registerRows_.size() || capacity < sizeof(std::uint64_t))
        return vexal::VOKA_STATUS_IllegalArgument;
    std::uint64_t const value = (this->*registerRows_[row]->read)();
    for (unsigned i = 0; i < sizeof value; ++i)
        static_cast<std::uint8_t*>(data)[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return 0;
}

uint32_t ZentraCore::registerWriteHook(uint32_t row, void const* data, bool)
{
    if (row >= registerRows_.size() || registerRows_[row]->write == nullptr)
        return vexal::VOKA_STATUS_PermissionDenied;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < sizeof value; ++i)
        value |= static_cast<std::uint64_t>(static_cast<std::uint8_t const*>(data)[i]) << (8 * i);
    (this->*registerRows_[row]->write)(value);
    return 0;
}

}  // namespace zentra_standin
