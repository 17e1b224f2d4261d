#include "Framework/tavi/adapter/Messages.h"
#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"
#include "Framework/tavi/adapter/VOKAText.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"

#include <algorithm>
#include <cstring>

using tavi::adapter::vokaText;
using tavi::q0lyn::TaviErrorCode;
using tavi::q0lyn::TaviResourceEntry;
using tavi::q0lyn::TaviResourceReadResult;
using tavi::q0lyn::TaviResourceWriteValue;

namespace {
namespace resources {

constexpr size_t kChunkBytes = sizeof(vexal::VOKAReg_t::bytes);
/// A chunk index is 16 bits wide: no register value or text can be carried
/// in more chunks than this.
constexpr uint64_t kMaxChunks = uint64_t{1} << 16;
/// Chunk records of one access kept on the stack: every register up to 1,024
/// bits and every text up to 127 characters costs no allocation.
constexpr size_t kInlineChunks = 8;

using ReadDelegate = tavi::q0lyn::TaviResourceReadDelegate;
using WriteDelegate = tavi::q0lyn::TaviResourceWriteDelegate;

/// Words of a value of `bitWidth` bits.
uint64_t valueWords(uint64_t bitWidth)
{
    return bitWidth / 64 + (bitWidth % 64 != 0 ? 1 : 0);
}

/// Chunks that carry `words` words.
uint64_t chunksFor(uint64_t words)
{
    return words / 2 + words % 2;
}

/// The VOKA register records of one access to register `regNumber`: record
/// i asks for chunk i; every value byte starts zero.
class ChunkRecords
{
public:
    /// `count` is at most kMaxChunks.
    ChunkRecords(uint64_t regNumber, uint64_t count) : count_(static_cast<size_t>(count))
    {
        if (count_ > kInlineChunks)
            heap_.resize(count_);
        vexal::VOKAReg_t* records = data();
        for (size_t i = 0; i < count_; ++i) {
            records[i] = vexal::VOKAReg_t{};
            records[i].regNumber = static_cast<uint32_t>(regNumber);
            records[i].offset128 = static_cast<uint16_t>(i);
        }
    }

    vexal::VOKAReg_t* data() { return count_ > kInlineChunks ? heap_.data() : inline_; }
    uint32_t count() const { return static_cast<uint32_t>(count_); }

private:
    size_t count_;
    vexal::VOKAReg_t inline_[kInlineChunks];
    std::vector<vexal::VOKAReg_t> heap_;
};

// Chunk i holds value bits 128i to 128i+127, least significant byte first:
// word j lies in the bytes 8(j mod 2) to 8(j mod 2)+7 of chunk j/2.

void chunksToWords(vexal::VOKAReg_t const* chunks, uint64_t* words, size_t wordCount)
{
    for (size_t i = 0; i < wordCount; ++i) {
        uint8_t const* bytes = chunks[i / 2].bytes + 8 * (i % 2);
        uint64_t word = 0;
        for (unsigned b = 0; b < 8; ++b)
            word |= static_cast<uint64_t>(bytes[b]) << (8 * b);
        words[i] = word;
    }
}

void wordsToChunks(uint64_t const* words, size_t wordCount, vexal::VOKAReg_t* chunks)
{
    for (size_t i = 0; i < wordCount; ++i) {
        uint8_t* bytes = chunks[i / 2].bytes + 8 * (i % 2);
        for (unsigned b = 0; b < 8; ++b)
            bytes[b] = static_cast<uint8_t>(words[i] >> (8 * b));
    }
}

/// The word list of a value of `bitWidth` bits holding `value`: unused high
/// bits zero.
void setResourceWords(std::vector<uint64_t>& words, uint64_t value, uint64_t bitWidth)
{
    words.assign(1, value);
    words.resize(static_cast<size_t>(valueWords(bitWidth)), 0);
    if (bitWidth % 64 != 0)
        words.back() &= (uint64_t{1} << (bitWidth % 64)) - 1;
}

char const* rwModeOf(uint32_t accessMode)
{
    switch (accessMode) {
    case vexal::VOKA_REG_READ_ONLY:
    case vexal::VOKA_REG_READ_ONLY_RESTRICTED:
        return tavi::msg::adapter::kReadOnly;
    case vexal::VOKA_REG_WRITE_ONLY:
    case vexal::VOKA_REG_WRITE_ONLY_RESTRICTED:
        return tavi::msg::adapter::kWriteOnly;
    default:
        return "";
    }
}

char const* numericTypeOf(uint32_t display)
{
    switch (display) {
    case vexal::VOKA_REGTYPE_INT:
        return tavi::msg::adapter::kTypeNumericSigned;
    case vexal::VOKA_REGTYPE_FLOAT:
        return tavi::msg::adapter::kTypeNumericFp;
    default:
        return "";
    }
}

/// The symbol texts of a register; a null list or entry counts as empty.
template <class Visit>
void forEachSymbol(vexal::VOKARegInfo_t const& info, Visit visit)
{
    if (info.symbols.symbols == nullptr)
        return;
    for (uint32_t k = 0; k < info.symbols.numSymbols; ++k) {
        char const* symbol = info.symbols.symbols[k];
        visit(k, std::string(symbol != nullptr ? symbol : ""));
    }
}

void markInitOnly(TaviResourceEntry& entry, vexal::VOKAParameterInfo_t const& info)
{
    entry.parameterInfo.initOnly = info.isRunTime == 0;
    entry.rwMode = entry.parameterInfo.initOnly ? tavi::msg::adapter::kReadOnly : "";
}

vexal::VOKAParamType_t numericParameterType(TaviResourceEntry const& resource)
{
    return resource.bitWidth == 1 ? vexal::VOKA_PARAM_BOOL : vexal::VOKA_PARAM_INT;
}

/// The error record of a parameter change: only the head is set and read,
/// the 16 KiB message buffer stays as the callee fills it.
struct ParameterWriteError : vexal::VOKAFactoryErrorMessage_t
{
    ParameterWriteError()
    {
        errorCode = 0;
        erroneousParameterId = 0xFFFFFFFFu;
        errorMessage[0] = '\0';
        severity = 0;
    }
};

/// The answer to a parameter write the component refused: a file the value
/// names that it could not open, a value it does not take, or any other
/// failure. Only for a status other than VOKA_STATUS_OK.
TaviErrorCode parameterWriteFailure(vexal::VOKAReturn_t status, ParameterWriteError const& error)
{
    if (error.errorCode == vexal::VOKAFACT_ERROR_FileNotOpened)
        return tavi::q0lyn::E_error_opening_file;
    if (status == vexal::VOKA_STATUS_IllegalArgument || status == vexal::VOKA_STATUS_ArgNotSupported)
        return tavi::q0lyn::E_unsupported_argument_value;
    return tavi::q0lyn::E_error_writing_resource;
}

}  // namespace resources
}  // namespace

void VOKATaviComponentAdapter::publishRegisters()
{
    using namespace resources;
    tavi::q0lyn::TaviInstanceAddOns& addOns = *instance_->getAddOns();
    addOns.defaultRead = ReadDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::readRegister>(this);
    addOns.defaultWrite = WriteDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::writeRegister>(this);

    for (vexal::VOKARegGroup_t const& group : readAllRegisterGroups()) {
        std::string const groupName = vokaText(group.name);
        std::string const groupDescription = vokaText(group.description);
        for (vexal::VOKARegInfo_t const& info : readAllRegisters(group.groupID)) {
            char const* rwMode = rwModeOf(info.attribute);
            addOns.beginResourceGroup(groupName, groupDescription, ~0ull, std::string());
            if (info.display == vexal::VOKA_REGTYPE_STRING) {
                tavi::q0lyn::TaviResourceHandle reg =
                    addOns.addStringRegister(vokaText(info.name), vokaText(info.description));
                reg->rwMode = rwMode;
                reg->subRscId = info.regNumber;
                reg->readDelegate =
                    ReadDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::readStringRegister>(this);
                reg->writeDelegate =
                    WriteDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::writeStringRegister>(this);
                forEachSymbol(info, [&](uint32_t, std::string const& symbol) {
                    reg->enums.push_back({tavi::q0lyn::TaviValue::makeString(symbol), symbol, std::string()});
                });
                // A stated width bounds the text; the text may fill every
                // chunk of it, and one more read then finds its end. A
                // register without a stated width has the whole index range.
                stringChunkLimits_[reg->rscId] =
                    info.bitsWide == 0 ? kMaxChunks : std::min(kMaxChunks, chunksFor(valueWords(info.bitsWide)) + 1);
                continue;
            }
            tavi::q0lyn::TaviResourceHandle reg =
                addOns.addRegister(vokaText(info.name), info.bitsWide, vokaText(info.description));
            reg->rwMode = rwMode;
            reg->type = numericTypeOf(info.display);
            reg->registerInfo.lsbOffset = info.lsbOffset;
            reg->subRscId = info.regNumber;
            forEachSymbol(info, [&](uint32_t k, std::string const& symbol) {
                reg->enums.push_back({tavi::q0lyn::TaviValue::makeU64(k), symbol, std::string()});
            });
            if (info.bitsWide == 0) {
                reg->readDelegate =
                    ReadDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::readZeroWidthRegister>(
                        this);
            } else if (info.bitsWide > 128) {
                reg->readDelegate =
                    ReadDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::readWideRegister>(this);
                reg->writeDelegate =
                    WriteDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::writeWideRegister>(this);
            }
        }
    }
}

void VOKATaviComponentAdapter::publishParameters()
{
    using namespace resources;
    std::vector<vexal::VOKAParameterInfo_t> const parameters = readAllParameters();
    if (parameters.empty())
        return;
    tavi::q0lyn::TaviInstanceAddOns& addOns = *instance_->getAddOns();
    addOns.defaultRead = ReadDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::readParameter>(this);
    addOns.defaultWrite =
        WriteDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::writeParameter>(this);
    addOns.beginResourceGroup(tavi::msg::adapter::kParametersGroup, tavi::msg::adapter::kParametersGroupDescription,
                              ~0ull, std::string());

    for (vexal::VOKAParameterInfo_t const& info : parameters) {
        std::string const description = vokaText(info.description);
        if (description == tavi::msg::adapter::kHiddenParameterDescription)
            continue;
        std::string const name = vokaText(info.name);
        if (info.dataType == vexal::VOKA_PARAM_STRING) {
            TaviResourceEntry& entry = addOns.addStringParameter(name, description);
            entry.subRscId = info.id;
            markInitOnly(entry, info);
            entry.parameterInfo.defaultString = vokaText(info.defaultString);
            entry.readDelegate =
                ReadDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::readStringParameter>(this);
            entry.writeDelegate =
                WriteDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::writeStringParameter>(this);
        } else if (info.dataType == vexal::VOKA_PARAM_BOOL) {
            TaviResourceEntry& entry = addOns.addParameter(name, 1, description);
            entry.subRscId = info.id;
            markInitOnly(entry, info);
            setResourceWords(entry.parameterInfo.defaultData, info.defaultValue != 0 ? 1 : 0, entry.bitWidth);
        } else {
            bool const isSigned = info.minValue < info.maxValue && info.minValue < 0;
            TaviResourceEntry& entry = addOns.addParameter(name, 64, description);
            entry.subRscId = info.id;
            markInitOnly(entry, info);
            entry.type = isSigned ? tavi::msg::adapter::kTypeNumericSigned : "";
            tavi::q0lyn::TaviParameterInfo& part = entry.parameterInfo;
            setResourceWords(part.defaultData, static_cast<uint64_t>(info.defaultValue), entry.bitWidth);
            setResourceWords(part.min, static_cast<uint64_t>(info.minValue), entry.bitWidth);
            setResourceWords(part.max, static_cast<uint64_t>(info.maxValue), entry.bitWidth);
        }
    }
}

TaviErrorCode VOKATaviComponentAdapter::readParameter(TaviResourceEntry const& resource, TaviResourceReadResult& result)
{
    vexal::VOKAParameterValue_t value(static_cast<uint32_t>(resource.subRscId),
                                      resources::numericParameterType(resource), 0, "");
    uint32_t delivered = 0;
    if (target_->VOKAGetParameterValues(1, &delivered, &value) != vexal::VOKA_STATUS_OK)
        return tavi::q0lyn::E_error_reading_resource;
    result.data.push_back(static_cast<uint64_t>(value.intValue));
    return tavi::q0lyn::E_ok;
}

TaviErrorCode VOKATaviComponentAdapter::readStringParameter(TaviResourceEntry const& resource,
                                                            TaviResourceReadResult& result)
{
    vexal::VOKAParameterValue_t value(static_cast<uint32_t>(resource.subRscId), vexal::VOKA_PARAM_STRING, 0, "");
    uint32_t delivered = 0;
    if (target_->VOKAGetParameterValues(1, &delivered, &value) != vexal::VOKA_STATUS_OK)
        return tavi::q0lyn::E_error_reading_resource;
    result.strings.push_back(vokaText(value.stringValue));
    return tavi::q0lyn::E_ok;
}

TaviErrorCode VOKATaviComponentAdapter::writeParameter(TaviResourceEntry const& resource,
                                                       TaviResourceWriteValue const& value)
{
    // A component takes an init-time parameter only while it is built; one
    // set afterwards would show in its debug view without taking effect.
    if (resource.parameterInfo.initOnly)
        return tavi::q0lyn::E_writing_init_time_parameter;
    int64_t const newValue = value.data != nullptr ? static_cast<int64_t>(value.data[0]) : 0;
    vexal::VOKAParameterValue_t parameter(static_cast<uint32_t>(resource.subRscId),
                                          resources::numericParameterType(resource), newValue, "");
    resources::ParameterWriteError error;
    vexal::VOKAReturn_t const status = target_->VOKASetParameters(1, &parameter, &error);
    return status == vexal::VOKA_STATUS_OK ? tavi::q0lyn::E_ok : resources::parameterWriteFailure(status, error);
}

TaviErrorCode VOKATaviComponentAdapter::writeStringParameter(TaviResourceEntry const& resource,
                                                             TaviResourceWriteValue const& value)
{
    if (resource.parameterInfo.initOnly)
        return tavi::q0lyn::E_writing_init_time_parameter;
    // The record keeps at most 1,023 characters and zero-fills the rest.
    vexal::VOKAParameterValue_t parameter(static_cast<uint32_t>(resource.subRscId), vexal::VOKA_PARAM_STRING, 0,
                                          value.text != nullptr ? value.text->c_str() : "");
    resources::ParameterWriteError error;
    vexal::VOKAReturn_t const status = target_->VOKASetParameters(1, &parameter, &error);
    return status == vexal::VOKA_STATUS_OK ? tavi::q0lyn::E_ok : resources::parameterWriteFailure(status, error);
}

TaviErrorCode VOKATaviComponentAdapter::readRegisterChunks(TaviResourceEntry const& resource,
                                                           TaviResourceReadResult& result, uint64_t chunkCount)
{
    if (chunkCount > resources::kMaxChunks)
        return tavi::q0lyn::E_error_reading_resource;
    resources::ChunkRecords chunks(resource.subRscId, chunkCount);
    uint32_t delivered = 0;
    vexal::VOKAReturn_t const status = target_->VOKARegRead(chunks.count(), chunks.data(), &delivered, true);
    // The words are appended even when the call failed; the resource add-on
    // decides what a failed read leaves in the result.
    size_t const words = static_cast<size_t>(std::min(resources::valueWords(resource.bitWidth), 2 * chunkCount));
    size_t const first = result.data.size();
    result.data.resize(first + words);
    resources::chunksToWords(chunks.data(), result.data.data() + first, words);
    return status == vexal::VOKA_STATUS_OK ? tavi::q0lyn::E_ok : tavi::q0lyn::E_error_reading_resource;
}

TaviErrorCode VOKATaviComponentAdapter::writeRegisterChunks(TaviResourceEntry const& resource,
                                                            TaviResourceWriteValue const& value, uint64_t chunkCount)
{
    if (chunkCount > resources::kMaxChunks)
        return tavi::q0lyn::E_error_writing_resource;
    resources::ChunkRecords chunks(resource.subRscId, chunkCount);
    if (value.data != nullptr) {
        size_t const words = static_cast<size_t>(std::min(resources::valueWords(resource.bitWidth), 2 * chunkCount));
        resources::wordsToChunks(value.data, words, chunks.data());
    }
    uint32_t written = 0;
    if (target_->VOKARegWrite(chunks.count(), chunks.data(), &written, true) != vexal::VOKA_STATUS_OK)
        return tavi::q0lyn::E_error_writing_resource;
    return tavi::q0lyn::E_ok;
}

TaviErrorCode VOKATaviComponentAdapter::readRegister(TaviResourceEntry const& resource, TaviResourceReadResult& result)
{
    return readRegisterChunks(resource, result, 1);
}

TaviErrorCode VOKATaviComponentAdapter::readWideRegister(TaviResourceEntry const& resource,
                                                         TaviResourceReadResult& result)
{
    return readRegisterChunks(resource, result, resources::chunksFor(resources::valueWords(resource.bitWidth)));
}

TaviErrorCode VOKATaviComponentAdapter::readZeroWidthRegister(TaviResourceEntry const& resource,
                                                              TaviResourceReadResult&)
{
    resources::ChunkRecords none(resource.subRscId, 1);
    uint32_t delivered = 0;
    if (target_->VOKARegRead(0, none.data(), &delivered, true) != vexal::VOKA_STATUS_OK)
        return tavi::q0lyn::E_error_reading_resource;
    return tavi::q0lyn::E_ok;
}

TaviErrorCode VOKATaviComponentAdapter::readStringRegister(TaviResourceEntry const& resource,
                                                           TaviResourceReadResult& result)
{
    auto const limit = stringChunkLimits_.find(resource.rscId);
    uint64_t const maxChunks = limit != stringChunkLimits_.end() ? limit->second : resources::kMaxChunks;
    std::string text;
    vexal::VOKAReturn_t status = vexal::VOKA_STATUS_OK;
    for (uint64_t chunk = 0; chunk < maxChunks; ++chunk) {
        vexal::VOKAReg_t record{};
        record.regNumber = static_cast<uint32_t>(resource.subRscId);
        record.offset128 = static_cast<uint16_t>(chunk);
        uint32_t delivered = 0;
        status = target_->VOKARegRead(1, &record, &delivered, true);
        char const* bytes = reinterpret_cast<char const*>(record.bytes);
        size_t const length = strnlen(bytes, resources::kChunkBytes);
        text.append(bytes, length);
        if (status != vexal::VOKA_STATUS_OK || length < resources::kChunkBytes)
            break;
    }
    result.strings.push_back(std::move(text));
    return status == vexal::VOKA_STATUS_OK ? tavi::q0lyn::E_ok : tavi::q0lyn::E_error_reading_resource;
}

TaviErrorCode VOKATaviComponentAdapter::writeRegister(TaviResourceEntry const& resource,
                                                      TaviResourceWriteValue const& value)
{
    return writeRegisterChunks(resource, value, 1);
}

TaviErrorCode VOKATaviComponentAdapter::writeWideRegister(TaviResourceEntry const& resource,
                                                          TaviResourceWriteValue const& value)
{
    return writeRegisterChunks(resource, value, resources::chunksFor(resources::valueWords(resource.bitWidth)));
}

TaviErrorCode VOKATaviComponentAdapter::writeStringRegister(TaviResourceEntry const& resource,
                                                            TaviResourceWriteValue const& value)
{
    static std::string const empty;
    std::string const& text = value.text != nullptr ? *value.text : empty;
    // The text with its terminating zero: full chunks, then one holding the rest.
    uint64_t const chunkCount = text.size() / resources::kChunkBytes + 1;
    if (chunkCount > resources::kMaxChunks)
        return tavi::q0lyn::E_data_size_error;
    resources::ChunkRecords chunks(resource.subRscId, chunkCount);
    size_t const bytes = text.size() + 1;
    for (size_t i = 0; i < chunkCount; ++i) {
        size_t const from = i * resources::kChunkBytes;
        std::memcpy(chunks.data()[i].bytes, text.c_str() + from, std::min(resources::kChunkBytes, bytes - from));
    }
    uint32_t written = 0;
    if (target_->VOKARegWrite(chunks.count(), chunks.data(), &written, true) != vexal::VOKA_STATUS_OK)
        return tavi::q0lyn::E_error_writing_resource;
    return tavi::q0lyn::E_ok;
}

void VOKATaviComponentAdapter::publishInstructionCounter()
{
    using namespace resources;
    namespace text = tavi::msg::adapter;
    tavi::q0lyn::TaviInstanceAddOns& addOns = *instance_->getAddOns();
    addOns.beginResourceGroup(text::kSimulationGroup, text::kSimulationGroupDescription);
    TaviResourceEntry& entry = addOns.getResourceAddOn()->addResource(std::string(), text::kInstructionCountName,
                                                                      text::kInstructionCountDescription);
    entry.bitWidth = 64;
    entry.rwMode = text::kReadOnly;
    entry.tags[text::kInstructionCounterTag] = tavi::q0lyn::TaviValue::makeBool(true);
    entry.readDelegate =
        ReadDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::readInstructionCount>(this);
    entry.writeDelegate = WriteDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::refuseWrite>(this);
}

TaviErrorCode VOKATaviComponentAdapter::readInstructionCount(TaviResourceEntry const&, TaviResourceReadResult& result)
{
    uint64_t count = 0;
    if (target_->VOKAGetInstructionCount(&count) != vexal::VOKA_STATUS_OK)
        return tavi::q0lyn::E_error_reading_resource;
    result.data.push_back(count);
    return tavi::q0lyn::E_ok;
}

TaviErrorCode VOKATaviComponentAdapter::refuseWrite(TaviResourceEntry const&, TaviResourceWriteValue const&)
{
    return tavi::q0lyn::E_error_writing_read_only_resource;
}
