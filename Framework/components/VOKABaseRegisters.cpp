#include "Framework/components/Messages.h"
#include "Framework/components/VOKABase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zg {

namespace cmsg = msg::components;
using namespace vexal;

namespace {

constexpr uint32_t kNoCompound = 0xFFFFFFFFu;
// Registers whose value fits this many words are read and written without
// touching the heap; wider ones (rare) use a temporary vector.
constexpr uint32_t kInlineWords = 16;

// Default byte functions over a register's storage (the handle); they never fail.
AccessFuncResult readBit(void*, void* handle, uint8_t* bytes, bool)
{
    bytes[0] = *static_cast<uint8_t const*>(handle) != 0 ? 1 : 0;
    return 0;
}
AccessFuncResult writeBit(void*, void* handle, uint8_t* bytes, bool)
{
    *static_cast<uint8_t*>(handle) = bytes[0] != 0 ? 1 : 0;
    return 0;
}
template <class T>
AccessFuncResult readStorage(void*, void* handle, uint8_t* bytes, bool)
{
    T value;
    std::memcpy(&value, handle, sizeof value);
    for (size_t i = 0; i < sizeof value; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    return 0;
}
template <class T>
AccessFuncResult writeStorage(void*, void* handle, uint8_t* bytes, bool)
{
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    T const stored = static_cast<T>(value);
    std::memcpy(handle, &stored, sizeof stored);
    return 0;
}

RegisterByteFunction* defaultByteRead(uint32_t bitWidth)
{
    switch (bitWidth) {
    case 1:
        return &readBit;
    case 8:
        return &readStorage<uint8_t>;
    case 16:
        return &readStorage<uint16_t>;
    case 32:
        return &readStorage<uint32_t>;
    case 64:
        return &readStorage<uint64_t>;
    default:
        return nullptr;
    }
}

RegisterByteFunction* defaultByteWrite(uint32_t bitWidth)
{
    switch (bitWidth) {
    case 1:
        return &writeBit;
    case 8:
        return &writeStorage<uint8_t>;
    case 16:
        return &writeStorage<uint16_t>;
    case 32:
        return &writeStorage<uint32_t>;
    case 64:
        return &writeStorage<uint64_t>;
    default:
        return nullptr;
    }
}

// The 64 bits of `words` (`count` words) from bit `position` on; bits past the
// end read as 0.
uint64_t extract64(uint64_t const* words, uint32_t count, uint64_t position)
{
    uint64_t const word = position / 64;
    unsigned const shift = static_cast<unsigned>(position % 64);
    uint64_t value = 0;
    if (word < count)
        value = words[word] >> shift;
    if (shift != 0 && word + 1 < count)
        value |= words[word + 1] << (64 - shift);
    return value;
}

// The 8 bytes at `bytes` as a value, least significant byte first.
uint64_t loadLittleEndian64(uint8_t const* bytes)
{
    uint64_t value = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(&value, bytes, sizeof value);
#else
    for (unsigned i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
#endif
    return value;
}

uint64_t lowMask(uint32_t bits)
{
    return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

// Replaces `bits` bits of `words` from bit `position` on by the low bits of
// `value`; bits past the end of the buffer are dropped.
void deposit64(uint64_t* words, uint32_t count, uint64_t position, uint64_t value, uint32_t bits)
{
    uint64_t const mask = lowMask(bits);
    value &= mask;
    uint64_t const word = position / 64;
    unsigned const shift = static_cast<unsigned>(position % 64);
    if (word < count)
        words[word] = (words[word] & ~(mask << shift)) | (value << shift);
    if (shift != 0 && word + 1 < count) {
        unsigned const back = 64 - shift;
        words[word + 1] = (words[word + 1] & ~(mask >> back)) | (value >> back);
    }
}

AccessFuncResult registerReadThunk(void* view, uint32_t id, uint64_t* words, bool sideEffects)
{
    return static_cast<VOKABase*>(view)->RegisterRead(id, words, sideEffects);
}
AccessFuncResult registerWriteThunk(void* view, uint32_t id, uint64_t* words, bool sideEffects)
{
    return static_cast<VOKABase*>(view)->RegisterWrite(id, words, sideEffects);
}
AccessFuncResult registerReadStringThunk(void* view, uint32_t id, std::string& text, bool sideEffects)
{
    return static_cast<VOKABase*>(view)->RegisterReadString(id, text, sideEffects);
}
AccessFuncResult registerWriteStringThunk(void* view, uint32_t id, std::string const& text, bool sideEffects)
{
    return static_cast<VOKABase*>(view)->RegisterWriteString(id, text, sideEffects);
}

std::string trim(std::string const& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// A write function's answer as the view passes it on: 0 took the write, any
// other value is the status of a write the component refused.
VOKAReturn_t writeStatus(AccessFuncResult result)
{
    return static_cast<VOKAReturn_t>(result);
}

// Prints `format` (one %s, the instance name) for a view that declared an
// access function it does not serve.
AccessFuncResult accessNotImplemented(char const* format, std::string const& instanceName)
{
    std::printf(format, instanceName.empty() ? cmsg::kUnknownComponent : instanceName.c_str());
    return VOKA_STATUS_CmdNotSupported;
}

// `count` zeroed elements: on the stack up to N, on the heap beyond (rare).
template <class T, uint32_t N>
class InlineBuffer
{
public:
    explicit InlineBuffer(uint32_t count) : count_(count)
    {
        if (count > N) {
            heap_.reset(new T[count]());
            data_ = heap_.get();
        } else {
            std::fill(inline_, inline_ + count, T{});
            data_ = inline_;
        }
    }
    InlineBuffer(InlineBuffer const&) = delete;
    InlineBuffer& operator=(InlineBuffer const&) = delete;
    T* data() { return data_; }
    uint32_t count() const { return count_; }

private:
    uint32_t count_;
    T inline_[N];
    std::unique_ptr<T[]> heap_;
    T* data_;
};

// A register's value words.
using WordBuffer = InlineBuffer<uint64_t, kInlineWords>;

// What a register's byte function exchanges with its value words: its bytes
// start at the word that holds lsbOffset and cover the value, as far as the
// words reach. The function gets a buffer larger than that, in `bytes`.
struct ByteWindow
{
    ByteWindow(VOKARegisterTableEntry const& entry, uint32_t wordCount)
        : firstWord(entry.lsbOffset / 64),
          count(std::min((static_cast<uint64_t>(entry.lsbOffset % 64) + entry.bitWidth + 7) / 8,
                         static_cast<uint64_t>(wordCount - std::min(firstWord, wordCount)) * 8)),
          bytes(wordCount * 8 + 16)
    {
    }

    uint32_t const firstWord;
    uint64_t const count;
    InlineBuffer<uint8_t, kInlineWords * 8 + 16> bytes;
};

}  // namespace

bool VOKABase::addRegisterWithFunctions(
    char const* name, char const* groups, uint32_t registerId, uint32_t bitWidth, uint32_t display,
    char const* description, uint32_t attribute, VOKAFunction<RegisterByteFunction> byteRead,
    VOKAFunction<RegisterByteFunction> byteWrite, void* handle, bool hasSideEffects, bool isPipeStageField,
    char const* fpFormat, uint32_t numSymbols, char const** symbols, bool isPseudo, bool hasAccessFunctions,
    VOKAFunction<RegisterWideFunction> wideRead, VOKAFunction<RegisterStringReadFunction> stringRead,
    VOKAFunction<RegisterWideFunction> wideWrite, VOKAFunction<RegisterStringWriteFunction> stringWrite,
    uint32_t dwarfIndex, uint32_t reserved1, uint32_t reserved2, uint8_t reserved3, bool canBreakOnRead,
    bool canBreakOnWrite)
{
    VOKARegisterTableEntry entry;
    entry.name = name;
    entry.groups = groups;
    entry.registerId = registerId;
    entry.bitWidth = bitWidth;
    entry.display = display;
    entry.description = description;
    entry.attribute = attribute;
    entry.byteRead = byteRead;
    entry.byteWrite = byteWrite;
    entry.handle = handle;
    entry.hasSideEffects = hasSideEffects;
    entry.lsbOffset = 0;
    entry.isPipeStageField = isPipeStageField;
    entry.fpFormat = fpFormat;
    entry.numSymbols = numSymbols;
    entry.symbols = symbols;
    entry.isPseudo = isPseudo;
    entry.hasAccessFunctions = hasAccessFunctions;
    entry.compoundId = kNoCompound;
    entry.wideRead = wideRead;
    entry.stringRead = stringRead;
    entry.wideWrite = wideWrite;
    entry.stringWrite = stringWrite;
    entry.dwarfIndex = dwarfIndex;
    entry.reserved1 = reserved1;
    entry.reserved2 = reserved2;
    entry.reserved3 = reserved3;
    entry.canBreakOnRead = canBreakOnRead;
    entry.canBreakOnWrite = canBreakOnWrite;
    return AddRegister(entry, nullptr);
}

bool VOKABase::addRegisterField(char const* name, uint32_t compoundRegisterId, uint32_t bitWidth, uint32_t display,
                                char const* description, uint32_t lsbOffset, bool hasSideEffects, char const* fpFormat,
                                uint32_t numSymbols, char const** symbols)
{
    VOKARegisterTableEntry entry;
    entry.name = name;
    entry.groups = "";
    entry.registerId = compoundRegisterId;
    entry.bitWidth = bitWidth;
    entry.display = display;
    entry.description = description;
    entry.attribute = VOKA_REG_READ_WRITE;
    entry.lsbOffset = lsbOffset;
    entry.hasSideEffects = hasSideEffects;
    entry.fpFormat = fpFormat;
    entry.numSymbols = numSymbols;
    entry.symbols = symbols;
    entry.compoundId = compoundRegisterId;
    entry.dwarfIndex = 0xFFFFFFFFu;
    return AddRegister(entry, nullptr);
}

void VOKABase::setupView(VOKARegisterTableEntry const* table, uint32_t count,
                         VOKARegisterAccessFunctions const* functions, VOKAParameterAccessor const* accessors,
                         uint32_t accessorCount, VOKAParameterInfo_t const* infos, uint32_t infoCount)
{
    {
        std::lock_guard<std::recursive_mutex> guard(mergeLock_);
        if (setupFinished_)
            return;
    }
    finishSetup();
    uint32_t nextFunctions = 0;
    for (uint32_t i = 0; i < count; ++i) {
        VOKARegisterAccessFunctions const* set = nullptr;
        if (table[i].hasAccessFunctions && functions != nullptr)
            set = &functions[nextFunctions++];
        AddRegister(table[i], set);
    }
    registerParameterAccessors(accessors, accessorCount, infos, infoCount);
}

bool VOKABase::AddRegister(VOKARegisterTableEntry const& source, VOKARegisterAccessFunctions const* functions)
{
    VOKARegisterTableEntry entry = source;
    if (functions != nullptr) {
        entry.handle = functions->handle;
        entry.byteRead = functions->byteRead;
        entry.byteWrite = functions->byteWrite;
        entry.wideRead = functions->wideRead;
        entry.stringRead = functions->stringRead;
        entry.wideWrite = functions->wideWrite;
        entry.stringWrite = functions->stringWrite;
    }
    uint32_t const number = static_cast<uint32_t>(registerEntries_.size());

    if (entry.compoundId == kNoCompound) {
        compoundMap_[entry.registerId].push_back(number);
    } else {
        auto const compound = compoundMap_.find(entry.compoundId);
        if (compound == compoundMap_.end() || compound->second.empty()) {
            std::printf(cmsg::kNoCompoundRegister, instanceName_.c_str(), entry.name != nullptr ? entry.name : "",
                        static_cast<int>(entry.compoundId));
            return false;
        }
        uint32_t const head = compound->second.front();
        registerInfos_[head].details.type = VOKA_REGTYPE_Compound;
        ++registerInfos_[head].details.count;
        compound->second.push_back(number);
        entry.groups = registerEntries_[head].groups;
        entry.isPipeStageField = registerEntries_[head].isPipeStageField;
    }

    VOKARegInfo_t info;
    copyVOKAText(info.name, entry.name);
    copyVOKAText(info.description, entry.description);
    info.regNumber = number;
    info.bitsWide = entry.bitWidth;
    info.hasSideEffects = entry.hasSideEffects;
    info.details.type = VOKA_REGTYPE_Simple;
    info.details.count = 0;
    info.display = entry.display;
    if (entry.display == VOKA_REGTYPE_FLOAT && entry.fpFormat != nullptr)
        copyVOKAText(info.fpFormat, entry.fpFormat);
    if (entry.display == VOKA_REGTYPE_SYMBOL) {
        info.symbols.numSymbols = entry.numSymbols;
        info.symbols.symbols = entry.symbols;
    }
    info.lsbOffset = entry.lsbOffset;
    info.dwarfIndex = static_cast<int32_t>(entry.dwarfIndex);
    info.isProfiled = 0;
    info.isPipeStageField = entry.isPipeStageField;
    info.threadID = 0;
    info.attribute = entry.attribute;
    info.canonicalRegisterNumber = 0;

    bool const isString = entry.display == VOKA_REGTYPE_STRING;
    if (!entry.byteRead) {
        if (entry.handle == nullptr) {
            if (isString && !entry.stringRead)
                entry.stringRead = {this, &registerReadStringThunk};
            else if (!entry.wideRead)
                entry.wideRead = {this, &registerReadThunk};
        } else if (!isString) {
            if (entry.lsbOffset != 0)
                std::fprintf(stderr, cmsg::kNoDefaultReadLsb, static_cast<int>(number),
                             static_cast<int>(entry.lsbOffset));
            else if (RegisterByteFunction* function = defaultByteRead(entry.bitWidth))
                entry.byteRead = {nullptr, function};
            else
                std::fprintf(stderr, cmsg::kNoDefaultReadWidth, static_cast<int>(number),
                             static_cast<int>(entry.bitWidth));
        }
    }
    if (!entry.byteWrite) {
        if (entry.handle == nullptr) {
            if (isString && !entry.stringWrite)
                entry.stringWrite = {this, &registerWriteStringThunk};
            else if (!entry.wideWrite)
                entry.wideWrite = {this, &registerWriteThunk};
        } else if (!isString) {
            if (entry.lsbOffset != 0)
                std::fprintf(stderr, cmsg::kNoDefaultWriteLsb, static_cast<int>(number),
                             static_cast<int>(entry.lsbOffset));
            else if (RegisterByteFunction* function = defaultByteWrite(entry.bitWidth))
                entry.byteWrite = {nullptr, function};
            else
                std::fprintf(stderr, cmsg::kNoDefaultWriteWidth, static_cast<int>(number),
                             static_cast<int>(entry.bitWidth));
        }
    }

    // The exchanged value must hold the register's bits from lsbOffset on, and
    // a field's functions exchange the whole compound register.
    uint64_t bits = static_cast<uint64_t>(entry.lsbOffset) + entry.bitWidth;
    if (entry.compoundId != kNoCompound)
        bits = std::max<uint64_t>(bits, registerEntries_[compoundMap_[entry.compoundId].front()].bitWidth);
    registerWords_.push_back(static_cast<uint32_t>(std::max<uint64_t>(1, (bits + 63) / 64)));
    DirectRead direct;
    if (!isString && bits <= 64 && entry.bitWidth != 0) {
        if (entry.wideRead)
            direct.wideRead = entry.wideRead;
        else
            direct.byteRead = entry.byteRead;
        direct.handle = entry.handle;
        direct.byteMask = lowMask(static_cast<uint32_t>(
            8 * std::min<uint64_t>((entry.lsbOffset % 64 + uint64_t{entry.bitWidth} + 7) / 8, 8)));
        direct.valueMask = lowMask(entry.bitWidth);
        direct.registerId = entry.registerId;
        direct.lsbOffset = entry.lsbOffset;
    }
    directReads_.push_back(direct);

    registerInfos_.push_back(info);
    entry.description = "";
    registerEntries_.push_back(entry);
    stringCaches_.emplace_back();
    addRegisterToGroups(entry, number);
    return true;
}

void VOKABase::addRegisterToGroups(VOKARegisterTableEntry const& entry, uint32_t number)
{
    if (entry.groups == nullptr)
        return;
    std::string const groups(entry.groups);
    size_t start = 0;
    while (start <= groups.size()) {
        size_t comma = groups.find(',', start);
        if (comma == std::string::npos)
            comma = groups.size();
        std::string const name = trim(groups.substr(start, comma - start));
        start = comma + 1;
        if (name.empty())
            continue;
        auto found = registerGroups_.find(name);
        if (found == registerGroups_.end()) {
            RegisterGroup group;
            group.info = VOKARegGroup_t(static_cast<uint32_t>(groupsById_.size()), name.c_str(), 1, name.c_str(),
                                        entry.isPseudo != 0);
            found = registerGroups_.emplace(name, std::move(group)).first;
            groupsById_.push_back(&found->second);
            std::lock_guard<std::recursive_mutex> guard(mergeLock_);
            ++features_.nrRegisterGroups;
        } else {
            ++found->second.info.numRegsInGroup;
        }
        found->second.registers.push_back(number);
    }
}

// Register queries.

VOKAReturn_t VOKABase::VOKARegGetGroups(uint32_t groupIndex, uint32_t desiredNumOfRegGroups,
                                        uint32_t* actualNumOfRegGroups, VOKARegGroup_t* reg)
{
    if (actualNumOfRegGroups == nullptr || reg == nullptr)
        return VOKA_STATUS_IllegalArgument;
    *actualNumOfRegGroups = 0;
    runPendingMerge();
    finishSetup();
    uint32_t const ownCount = static_cast<uint32_t>(groupsById_.size());
    uint32_t const total = ownCount + static_cast<uint32_t>(mergedGroups_.size());
    if (groupIndex >= total)
        return VOKA_STATUS_OK;
    uint32_t count = 0;
    uint32_t id = groupIndex;
    for (; count < desiredNumOfRegGroups && id < ownCount; ++id)
        reg[count++] = groupsById_[id]->info;
    while (count < desiredNumOfRegGroups && id < total) {
        uint32_t const first = id - ownCount;
        MergedGroup const& merged = mergedGroups_[first];
        // The run of merged records of the same subview from this one on.
        uint32_t run = 0;
        while (first + run < mergedGroups_.size() && mergedGroups_[first + run].view == merged.view &&
               mergedGroups_[first + run].groupIndex == merged.groupIndex + run)
            ++run;
        uint32_t const wanted = std::min(desiredNumOfRegGroups - count, run);
        uint32_t got = 0;
        if (merged.view->VOKARegGetGroups(merged.groupIndex, wanted, &got, reg + count) != VOKA_STATUS_OK || got == 0)
            break;
        got = std::min(got, wanted);
        for (uint32_t k = 0; k < got; ++k) {
            VOKARegGroup_t& group = reg[count + k];
            std::string const text = mergedGroups_[first + k].prefix + group.description;
            group.groupID = id + k;
            copyVOKAText(group.name, text.c_str());
            copyVOKAText(group.description, text.c_str());
        }
        count += got;
        id += got;
    }
    *actualNumOfRegGroups = count;
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKARegGetMap(uint32_t groupID, uint32_t startRegisterIndex, uint32_t desiredNumOfRegisters,
                                     uint32_t* actualNumOfRegisters, VOKARegInfo_t* reg)
{
    if (actualNumOfRegisters == nullptr || reg == nullptr)
        return VOKA_STATUS_IllegalArgument;
    *actualNumOfRegisters = 0;
    runPendingMerge();
    finishSetup();
    uint32_t const ownCount = static_cast<uint32_t>(groupsById_.size());
    uint32_t const total = ownCount + static_cast<uint32_t>(mergedGroups_.size());

    if (groupID == 0xFFFFFFFFu) {
        std::vector<VOKARegGroup_t> groups(total);
        uint32_t groupCount = 0;
        if (total != 0) {
            VOKAReturn_t const status = VOKARegGetGroups(0, total, &groupCount, groups.data());
            if (status != VOKA_STATUS_OK)
                return status;
        }
        uint64_t const windowStart = startRegisterIndex;
        uint64_t const windowEnd = windowStart + desiredNumOfRegisters;
        uint64_t position = 0;
        uint32_t written = 0;
        for (uint32_t g = 0; g < groupCount; ++g) {
            uint64_t const size = groups[g].numRegsInGroup;
            if (position >= windowEnd)
                break;
            if (position + size > windowStart) {
                uint64_t const from = std::max(windowStart, position);
                uint64_t const to = std::min(windowEnd, position + size);
                uint32_t got = 0;
                VOKAReturn_t const status = VOKARegGetMap(groups[g].groupID, static_cast<uint32_t>(from - position),
                                                          static_cast<uint32_t>(to - from), &got, reg + written);
                if (status != VOKA_STATUS_OK)
                    return status;
                written += std::min<uint32_t>(got, static_cast<uint32_t>(to - from));
            }
            position += size;
        }
        *actualNumOfRegisters = written;
        return VOKA_STATUS_OK;
    }

    if (groupID < ownCount) {
        std::vector<uint32_t> const& members = groupsById_[groupID]->registers;
        uint32_t count = 0;
        for (size_t i = startRegisterIndex; i < members.size() && count < desiredNumOfRegisters; ++i)
            reg[count++] = registerInfos_[members[i]];
        *actualNumOfRegisters = count;
        return VOKA_STATUS_OK;
    }
    if (groupID < total) {
        uint32_t const index = groupID - ownCount;
        MergedGroup const& merged = mergedGroups_[index];
        uint32_t got = 0;
        VOKAReturn_t const status =
            merged.view->VOKARegGetMap(merged.groupIndex, startRegisterIndex, desiredNumOfRegisters, &got, reg);
        if (status != VOKA_STATUS_OK)
            return status;
        got = std::min(got, desiredNumOfRegisters);
        for (uint32_t k = 0; k < got; ++k)
            reg[k].regNumber = groupFirstRegister_[index] + startRegisterIndex + k;
        *actualNumOfRegisters = got;
        return VOKA_STATUS_OK;
    }
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKARegGetCompound(uint32_t regNumber, uint32_t componentIndex, uint32_t desiredNumOfComponents,
                                          uint32_t* actualNumOfcomponents, uint32_t* components)
{
    if (actualNumOfcomponents == nullptr || components == nullptr)
        return VOKA_STATUS_IllegalArgument;
    *actualNumOfcomponents = 0;
    runPendingMerge();
    finishSetup();
    uint32_t const ownCount = getRegisterCount();
    if (regNumber < ownCount) {
        auto const list = compoundMap_.find(registerEntries_[regNumber].registerId);
        if (list == compoundMap_.end())
            return VOKA_STATUS_OK;
        uint32_t count = 0;
        for (size_t i = static_cast<size_t>(componentIndex) + 1;
             i < list->second.size() && count < desiredNumOfComponents; ++i)
            components[count++] = list->second[i];
        *actualNumOfcomponents = count;
        return VOKA_STATUS_OK;
    }
    if (regNumber - ownCount < registerMappings_.size()) {
        RegisterMapping const& mapping = registerMappings_[regNumber - ownCount];
        uint32_t got = 0;
        VOKAReturn_t const status = mapping.view->VOKARegGetCompound(mapping.subNumber, componentIndex,
                                                                     desiredNumOfComponents, &got, components);
        if (status != VOKA_STATUS_OK)
            return status;
        got = std::min(got, desiredNumOfComponents);
        for (uint32_t k = 0; k < got; ++k)
            components[k] = components[k] - mapping.subNumber + regNumber;
        *actualNumOfcomponents = got;
    }
    return VOKA_STATUS_OK;
}

// Register access: workers on the simulation thread.

void VOKABase::readRegisterWords(uint32_t number, uint64_t* words, uint32_t wordCount, bool doSideEffects)
{
    VOKARegisterTableEntry const& entry = registerEntries_[number];
    if (entry.wideRead) {
        entry.wideRead.function(entry.wideRead.object, entry.registerId, words, doSideEffects);
        return;
    }
    if (!entry.byteRead)
        return;
    if (wordCount == 1) {
        // At most the first 8 bytes count; the function may use the rest.
        uint8_t bytes[24] = {};
        entry.byteRead.function(entry.byteRead.object, entry.handle, bytes, doSideEffects);
        uint64_t const count = std::min<uint64_t>((entry.lsbOffset % 64 + uint64_t{entry.bitWidth} + 7) / 8, 8);
        words[0] |= loadLittleEndian64(bytes) & lowMask(static_cast<uint32_t>(8 * count));
        return;
    }
    ByteWindow window(entry, wordCount);
    uint8_t* const bytes = window.bytes.data();
    entry.byteRead.function(entry.byteRead.object, entry.handle, bytes, doSideEffects);
    for (uint64_t i = 0; i < window.count; ++i)
        words[window.firstWord + i / 8] |= static_cast<uint64_t>(bytes[i]) << (8 * (i % 8));
}

void VOKABase::refillStringCache(uint32_t number, bool doSideEffects, VOKAReturn_t& status)
{
    VOKARegisterTableEntry const& entry = registerEntries_[number];
    std::string& cache = stringCaches_[number];
    cache.clear();
    if (entry.stringRead) {
        entry.stringRead.function(entry.stringRead.object, entry.registerId, cache, doSideEffects);
        return;
    }
    if (entry.byteRead) {
        // 16 bytes for the function and one more that always holds a terminator.
        uint8_t buffer[17] = {};
        entry.byteRead.function(entry.byteRead.object, entry.handle, buffer, doSideEffects);
        buffer[16] = 0;
        size_t const first = strnlen(reinterpret_cast<char const*>(buffer), 16);
        if (first != 15) {
            cache.assign(reinterpret_cast<char const*>(buffer), first);
            return;
        }
        // Chunk protocol: byte 15 carries the chunk number in and back.
        for (unsigned chunk = 0; chunk <= 255; ++chunk) {
            std::memset(buffer, 0, sizeof buffer);
            buffer[15] = static_cast<uint8_t>(chunk);
            entry.byteRead.function(entry.byteRead.object, entry.handle, buffer, doSideEffects);
            if (buffer[15] != chunk)
                break;
            buffer[15] = 0;
            size_t const length = strnlen(reinterpret_cast<char const*>(buffer), 15);
            cache.append(reinterpret_cast<char const*>(buffer), length);
            if (length < 15)
                break;
        }
        return;
    }
    if (entry.handle != nullptr) {
        cache = *static_cast<std::string const*>(entry.handle);
        return;
    }
    status = VOKA_STATUS_GeneralError;
}

VOKAReturn_t VOKABase::readOwnRegister(uint32_t number, VOKAReg_t& record, bool doSideEffects)
{
    VOKARegisterTableEntry const& entry = registerEntries_[number];
    if (entry.display == VOKA_REGTYPE_STRING) {
        std::lock_guard<std::mutex> guard(stringCacheLock_);
        VOKAReturn_t status = VOKA_STATUS_OK;
        if (record.offset128 == 0)
            refillStringCache(number, doSideEffects, status);
        if (status != VOKA_STATUS_OK)
            return status;
        std::string const& cache = stringCaches_[number];
        size_t const from = static_cast<size_t>(record.offset128) * 16;
        for (size_t i = 0; i < 16; ++i)
            record.bytes[i] = from + i < cache.size() ? static_cast<uint8_t>(cache[from + i]) : 0;
        return VOKA_STATUS_OK;
    }
    WordBuffer words(registerWords_[number]);
    readRegisterWords(number, words.data(), words.count(), doSideEffects);
    uint64_t const sliceStart = static_cast<uint64_t>(record.offset128) * 128;
    for (unsigned half = 0; half < 2; ++half) {
        uint64_t const valueBit = sliceStart + uint64_t{64} * half;
        uint64_t part = 0;
        if (valueBit < entry.bitWidth) {
            uint32_t const bits = static_cast<uint32_t>(std::min<uint64_t>(64, entry.bitWidth - valueBit));
            part = extract64(words.data(), words.count(), entry.lsbOffset + valueBit) & lowMask(bits);
        }
        for (unsigned i = 0; i < 8; ++i)
            record.bytes[8 * half + i] = static_cast<uint8_t>(part >> (8 * i));
    }
    return VOKA_STATUS_OK;
}

// A write function that refuses (non-zero answer) ends the debugger's write
// with its status, as a read-only register does.
VOKAReturn_t VOKABase::writeOwnRegister(uint32_t number, VOKAReg_t const& record, bool doSideEffects)
{
    VOKARegisterTableEntry const& entry = registerEntries_[number];
    if (entry.attribute == VOKA_REG_READ_ONLY || entry.attribute == VOKA_REG_READ_ONLY_RESTRICTED)
        return VOKA_STATUS_PermissionDenied;
    if (entry.display == VOKA_REGTYPE_STRING) {
        std::lock_guard<std::mutex> guard(stringCacheLock_);
        std::string& cache = stringCaches_[number];
        size_t const length = strnlen(reinterpret_cast<char const*>(record.bytes), 16);
        if (record.offset128 == 0)
            cache.clear();
        cache.append(reinterpret_cast<char const*>(record.bytes), length);
        if (length == 16)
            return VOKA_STATUS_OK;
        VOKAReturn_t status = VOKA_STATUS_OK;
        if (entry.stringWrite) {
            status = writeStatus(
                entry.stringWrite.function(entry.stringWrite.object, entry.registerId, cache, doSideEffects));
        } else if (entry.byteWrite) {
            uint8_t buffer[16];
            if (cache.size() > 15) {
                size_t piece = 0;
                for (size_t at = 0; at < cache.size() && status == VOKA_STATUS_OK; at += 14, ++piece) {
                    std::memset(buffer, 0, sizeof buffer);
                    size_t const n = std::min<size_t>(14, cache.size() - at);
                    std::memcpy(buffer, cache.data() + at, n);
                    buffer[14] = 0;
                    buffer[15] = static_cast<uint8_t>(piece);
                    status = writeStatus(
                        entry.byteWrite.function(entry.byteWrite.object, entry.handle, buffer, doSideEffects));
                }
            } else {
                std::memset(buffer, 0, sizeof buffer);
                std::memcpy(buffer, cache.data(), cache.size());
                status =
                    writeStatus(entry.byteWrite.function(entry.byteWrite.object, entry.handle, buffer, doSideEffects));
            }
        } else if (entry.handle != nullptr) {
            *static_cast<std::string*>(entry.handle) = cache;
        } else {
            return VOKA_STATUS_GeneralError;
        }
        return status;
    }

    // A slice must lie within the register: the offset comes from the debugger.
    uint64_t const sliceStart = static_cast<uint64_t>(record.offset128) * 128;
    if (sliceStart >= entry.bitWidth)
        return VOKA_STATUS_IllegalArgument;
    uint32_t const newBits = static_cast<uint32_t>(std::min<uint64_t>(128, entry.bitWidth - sliceStart));

    WordBuffer words(registerWords_[number]);
    readRegisterWords(number, words.data(), words.count(), false);
    for (unsigned half = 0; half < 2 && 64 * half < newBits; ++half) {
        uint64_t part = 0;
        for (unsigned i = 0; i < 8; ++i)
            part |= static_cast<uint64_t>(record.bytes[8 * half + i]) << (8 * i);
        deposit64(words.data(), words.count(), entry.lsbOffset + sliceStart + uint64_t{64} * half, part,
                  std::min<uint32_t>(64, newBits - 64 * half));
    }
    if (entry.wideWrite)
        return writeStatus(
            entry.wideWrite.function(entry.wideWrite.object, entry.registerId, words.data(), doSideEffects));
    if (entry.byteWrite) {
        ByteWindow window(entry, words.count());
        uint8_t* const bytes = window.bytes.data();
        for (uint64_t i = 0; i < window.count; ++i)
            bytes[i] = static_cast<uint8_t>(words.data()[window.firstWord + i / 8] >> (8 * (i % 8)));
        return writeStatus(entry.byteWrite.function(entry.byteWrite.object, entry.handle, bytes, doSideEffects));
    }
    return VOKA_STATUS_OK;
}

bool VOKABase::isMergedRegister(uint32_t number) const
{
    uint32_t const ownCount = static_cast<uint32_t>(registerEntries_.size());
    return number >= ownCount && number - ownCount < registerMappings_.size();
}

VOKAReturn_t VOKABase::passMergedRegisters(uint32_t regCount, VOKAReg_t const* in, VOKAReg_t* out, uint32_t index,
                                           uint32_t* taken, uint32_t* done, bool doSideEffects)
{
    // The run of records from `index` on that map to the same subview in
    // order, at most what the first mapping record counts; passed in chunks
    // with the subview's numbers and given back with the caller's.
    constexpr uint32_t kChunk = 32;
    uint32_t const ownCount = getRegisterCount();
    RegisterMapping const& first = registerMappings_[in[index].regNumber - ownCount];
    uint32_t run = 1;
    while (index + run < regCount && run < first.remaining && isMergedRegister(in[index + run].regNumber) &&
           registerMappings_[in[index + run].regNumber - ownCount].view == first.view)
        ++run;
    *taken = run;
    *done = 0;
    VOKAReg_t chunk[kChunk];
    for (uint32_t at = 0; at < run; at += kChunk) {
        uint32_t const n = std::min(kChunk, run - at);
        for (uint32_t k = 0; k < n; ++k) {
            chunk[k] = in[index + at + k];
            chunk[k].regNumber = registerMappings_[in[index + at + k].regNumber - ownCount].subNumber;
        }
        uint32_t got = 0;
        VOKAReturn_t const status = out != nullptr ? first.view->VOKARegRead(n, chunk, &got, doSideEffects)
                                                   : first.view->VOKARegWrite(n, chunk, &got, doSideEffects);
        got = std::min(got, n);
        if (out != nullptr) {
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t const number = in[index + at + k].regNumber;
                out[index + at + k] = chunk[k];
                out[index + at + k].regNumber = number;
            }
        }
        *done += got;
        if (status != VOKA_STATUS_OK || got < n)
            return status;
    }
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::transferRegisters(uint32_t regCount, VOKAReg_t const* in, VOKAReg_t* out, uint32_t& done,
                                         bool doSideEffects)
{
    uint32_t const ownCount = getRegisterCount();
    for (uint32_t i = 0; i < regCount;) {
        VOKAReg_t const& record = in[i];
        if (out != nullptr &&
            (record.attribute == VOKA_REG_WRITE_ONLY || record.attribute == VOKA_REG_WRITE_ONLY_RESTRICTED))
            return VOKA_STATUS_PermissionDenied;
        if (record.regNumber < ownCount) {
            VOKAReturn_t const status = out != nullptr ? readOwnRegister(record.regNumber, out[i], doSideEffects)
                                                       : writeOwnRegister(record.regNumber, record, doSideEffects);
            if (status != VOKA_STATUS_OK)
                return status;
            ++done;
            ++i;
        } else if (isMergedRegister(record.regNumber)) {
            uint32_t taken = 0;
            uint32_t got = 0;
            VOKAReturn_t const status = passMergedRegisters(regCount, in, out, i, &taken, &got, doSideEffects);
            done += got;
            if (status != VOKA_STATUS_OK || got < taken)
                return status;
            i += taken;
        } else {
            break;
        }
    }
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::readRegisters(uint32_t regCount, VOKAReg_t* reg, uint32_t* numRegsRead, bool doSideEffects)
{
    return readOwnRegisters(regCount, reg, numRegsRead, doSideEffects);
}

bool VOKABase::readDirectBytes(DirectRead const& direct, VOKAReg_t& record, bool doSideEffects)
{
    uint8_t bytes[24] = {};
    direct.byteRead.function(direct.byteRead.object, direct.handle, bytes, doSideEffects);
    storeDirectValue(direct, loadLittleEndian64(bytes) & direct.byteMask, record);
    return true;
}

VOKAReturn_t VOKABase::readRemainingRegisters(uint32_t regCount, VOKAReg_t* reg, uint32_t* numRegsRead, uint32_t done,
                                              bool doSideEffects)
{
    VOKAReturn_t const status = transferRegisters(regCount - done, reg + done, reg + done, done, doSideEffects);
    *numRegsRead = done;
    return status;
}

VOKAReturn_t VOKABase::writeRegisters(uint32_t regCount, VOKAReg_t const* reg, uint32_t* numOfRegsWritten,
                                      bool doSideEffects)
{
    if (reg == nullptr || numOfRegsWritten == nullptr)
        return VOKA_STATUS_IllegalArgument;
    uint32_t done = 0;
    VOKAReturn_t const status = transferRegisters(regCount, reg, nullptr, done, doSideEffects);
    *numOfRegsWritten = done;
    // Debuggers refresh their views only after a write that went through whole.
    if (status == VOKA_STATUS_OK && done == regCount)
        callbackObj_.refresh(VOKA_REFRESH_RegisterWritten);
    return status;
}

uint64_t VOKABase::VOKAGetPC_bool()
{
    VOKATargetFeatures_t features;
    if (VOKAXfaceGetFeatures(&features) != VOKA_STATUS_OK)
        return 0;
    VOKAReg_t record{};
    record.regNumber = features.nPCRegNum;
    uint32_t read = 0;
    if (VOKARegRead(1, &record, &read, false) != VOKA_STATUS_OK || read != 1)
        return 0;
    uint64_t value = 0;
    for (unsigned i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(record.bytes[i]) << (8 * i);
    return value;
}

uint64_t VOKABase::VOKAGetPC(bool& is_virtual)
{
    is_virtual = true;
    return VOKAGetPC_bool();
}

// Default access functions, replaced by views that serve registers without storage.

AccessFuncResult VOKABase::RegisterRead(uint32_t, uint64_t*, bool)
{
    return accessNotImplemented(cmsg::kRegisterReadNotImplemented, instanceName_);
}

AccessFuncResult VOKABase::RegisterReadString(uint32_t, std::string&, bool)
{
    return accessNotImplemented(cmsg::kRegisterReadStringNotImplemented, instanceName_);
}

AccessFuncResult VOKABase::RegisterWrite(uint32_t, uint64_t*, bool)
{
    return accessNotImplemented(cmsg::kRegisterWriteNotImplemented, instanceName_);
}

AccessFuncResult VOKABase::RegisterWriteString(uint32_t, std::string const&, bool)
{
    return accessNotImplemented(cmsg::kRegisterWriteStringNotImplemented, instanceName_);
}

}  // namespace zg
