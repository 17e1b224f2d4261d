#include "Framework/components/VOKAInterface.h"

#include <cstring>
#include <new>

namespace tq {

VOKAInterface::VOKAInterface(std::string const& instanceName, zg::ComponentBase* engine)
    : zg::VOKABase(instanceName, engine), defaultRead_{this, &VOKAInterface::invokeRegisterReadHook},
      defaultWrite_{this, &VOKAInterface::invokeRegisterWriteHook}
{
}

VOKAInterface::~VOKAInterface() = default;

void VOKAInterface::setRegisterDefaults(char const* group, ReadCallback read, WriteCallback write, bool pseudo)
{
    group_ = group != nullptr ? group : "";
    if (read.object != nullptr || read.function != nullptr)
        defaultRead_ = read;
    if (write.object != nullptr || write.function != nullptr)
        defaultWrite_ = write;
    pseudo_ = pseudo;
}

void VOKAInterface::setRegisterDefaultsStr(std::string const& group, ReadCallback read, WriteCallback write,
                                           bool pseudo)
{
    setRegisterDefaults(group.c_str(), read, write, pseudo);
}

VOKAInterface::RegisterRecord& VOKAInterface::newRegisterRecord(char const* name, char const* description)
{
    auto record = std::make_unique<RegisterRecord>();
    record->group = group_;
    record->name = name != nullptr ? name : "";
    record->description = description != nullptr ? description : "";
    record->id = static_cast<uint32_t>(records_.size());
    records_.push_back(std::move(record));
    return *records_.back();
}

uint32_t VOKAInterface::addRegisterRecord(char const* name, uint32_t value, uint32_t bitWidth, char const* description,
                                          uint32_t attribute, bool sideEffects, uint32_t display, int32_t dwarfIndex)
{
    RegisterRecord& record = newRegisterRecord(name, description);
    record.read = defaultRead_;
    record.write = defaultWrite_;
    record.value = value;
    record.bitWidth = bitWidth;
    current_ = &record;

    // No storage and no functions: the view reaches the record through
    // RegisterRead / RegisterReadString and their write counterparts by id.
    zg::VOKARegisterTableEntry entry;
    entry.name = record.name.c_str();
    entry.groups = record.group.c_str();
    entry.registerId = record.id;
    entry.bitWidth = bitWidth;
    entry.display = display;
    entry.description = record.description.c_str();
    entry.attribute = attribute;
    entry.hasSideEffects = sideEffects ? 1 : 0;
    entry.isPseudo = pseudo_ ? 1 : 0;
    entry.dwarfIndex = static_cast<uint32_t>(dwarfIndex);
    AddRegister(entry, nullptr);
    return record.id;
}

uint32_t VOKAInterface::addRegister(char const* name, uint32_t value, uint32_t bitWidth, char const* description,
                                    uint32_t attribute, bool sideEffects, uint32_t display, int32_t dwarfIndex)
{
    return addRegisterRecord(name, value, bitWidth, description, attribute, sideEffects, display, dwarfIndex);
}

uint32_t VOKAInterface::addRegisterStr(std::string const& name, uint32_t value, uint32_t bitWidth,
                                       std::string const& description, uint32_t attribute, bool sideEffects,
                                       uint32_t display, int32_t dwarfIndex)
{
    return addRegisterRecord(name.c_str(), value, bitWidth, description.c_str(), attribute, sideEffects, display,
                             dwarfIndex);
}

uint32_t VOKAInterface::addStringRegister(char const* name, uint32_t value, uint32_t bitWidth, char const* description,
                                          uint32_t attribute, bool sideEffects)
{
    return addRegisterRecord(name, value, bitWidth, description, attribute, sideEffects, vexal::VOKA_REGTYPE_STRING,
                             -1);
}

void VOKAInterface::addField(RegisterRecord& record, uint32_t lsb, uint32_t bitWidth, bool sideEffects,
                             uint32_t display)
{
    if (current_ == nullptr)
        return;
    record.read = current_->read;
    record.write = current_->write;
    record.value = current_->value;
    record.bitWidth = bitWidth;
    zg::VOKABase::addRegisterField(record.name.c_str(), current_->id, bitWidth, display, record.description.c_str(),
                                   lsb, sideEffects, nullptr, static_cast<uint32_t>(record.symbolTexts.size()),
                                   record.symbolTexts.empty() ? nullptr : record.symbolTexts.data());
}

void VOKAInterface::addRegisterField(std::string const& name, uint32_t lsb, uint32_t bitWidth,
                                     std::string const& description, bool sideEffects, uint32_t display)
{
    addField(newRegisterRecord(name.c_str(), description.c_str()), lsb, bitWidth, sideEffects, display);
}

void VOKAInterface::addRegisterFieldWithSymbols(std::string const& name, uint32_t lsb, uint32_t bitWidth,
                                                std::string const& description, std::string const& symbols,
                                                bool sideEffects)
{
    RegisterRecord& record = newRegisterRecord(name.c_str(), description.c_str());
    record.symbols = parseSymbols(symbols);
    for (std::string const& symbol : record.symbols)
        record.symbolTexts.push_back(symbol.c_str());
    addField(record, lsb, bitWidth, sideEffects, vexal::VOKA_REGTYPE_SYMBOL);
}

std::vector<std::string> VOKAInterface::parseSymbols(std::string const& text)
{
    std::vector<std::string> names;
    if (text.empty())
        return names;
    std::size_t start = 0;
    for (;;) {
        std::size_t const comma = text.find(',', start);
        names.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return names;
        start = comma + 1;
    }
}

uint32_t VOKAInterface::invokeRegisterReadHook(void* view, uint32_t value, void* data, uint32_t capacity,
                                               bool sideEffects)
{
    return static_cast<VOKAInterface*>(view)->registerReadHook(value, data, capacity, sideEffects);
}

uint32_t VOKAInterface::invokeRegisterWriteHook(void* view, uint32_t value, void const* data, bool sideEffects)
{
    return static_cast<VOKAInterface*>(view)->registerWriteHook(value, data, sideEffects);
}

void VOKAInterface::destroyInPlace(VOKAInterface* view)
{
    view->~VOKAInterface();
}

uint32_t VOKAInterface::registerReadHook(uint32_t, void*, uint32_t, bool)
{
    return 0;
}

uint32_t VOKAInterface::registerWriteHook(uint32_t, void const*, bool)
{
    return 0;
}

zg::AccessFuncResult VOKAInterface::RegisterRead(uint32_t registerId, uint64_t* words, bool doSideEffects)
{
    if (registerId < records_.size()) {
        RegisterRecord const& record = *records_[registerId];
        // The view holds whole 64-bit words for the register's width.
        uint32_t const capacity = (record.bitWidth + 63) / 64 * 8;
        if (record.read.function != nullptr)
            record.read.function(record.read.object, record.value, words, capacity, doSideEffects);
    }
    return 0;
}

zg::AccessFuncResult VOKAInterface::writeRecord(uint32_t registerId, void const* data, bool doSideEffects)
{
    if (registerId >= records_.size())
        return vexal::VOKA_STATUS_IllegalArgument;
    RegisterRecord const& record = *records_[registerId];
    if (record.write.function == nullptr)
        return 0;
    return record.write.function(record.write.object, record.value, data, doSideEffects);
}

zg::AccessFuncResult VOKAInterface::RegisterWrite(uint32_t registerId, uint64_t* words, bool doSideEffects)
{
    return writeRecord(registerId, words, doSideEffects);
}

zg::AccessFuncResult VOKAInterface::RegisterReadString(uint32_t registerId, std::string& text, bool doSideEffects)
{
    if (registerId >= records_.size())
        return vexal::VOKA_STATUS_IllegalArgument;
    RegisterRecord const& record = *records_[registerId];
    if (record.read.function == nullptr)
        return 0;
    // Zero-filled, and only the first capacity - 1 characters are taken, so a
    // callback that fills the whole buffer cannot make the text run past it.
    char buffer[kStringBufferSize] = {};
    uint32_t const status =
        record.read.function(record.read.object, record.value, buffer, kStringBufferSize, doSideEffects);
    text.assign(buffer, ::strnlen(buffer, kStringBufferSize - 1));
    return status;
}

zg::AccessFuncResult VOKAInterface::RegisterWriteString(uint32_t registerId, std::string const& text,
                                                        bool doSideEffects)
{
    return writeRecord(registerId, text.c_str(), doSideEffects);
}

}  // namespace tq
