/*
 * Describes one field of a trace source and keeps the names of its enumeration values. The pairs
 * stay sorted by value, each value once, because addEnumElement inserts where its binary search
 * ends. LookupEnum relies on that order for its own search, and GetEnumElement exposes it by
 * index.
 */
#include "Framework/trace/sources/ZGEventFieldType.h"

#include "Framework/trace/sources/EventSourceBase.h"
#include "Framework/trace/sources/Messages.h"

#include <algorithm>

namespace zg {

// Size 8 with maximum 0 stores 8 and 8, while size 0 with maximum 64 keeps both, the 0 marking a
// variable-size value.
ZGEventFieldType::ZGEventFieldType(EventSourceBase* source, uint32_t index, std::string name, std::string description,
                                   uint32_t type, uint16_t size, uint16_t maxSize)
    : source_(source), index_(index), name_(std::move(name)), description_(std::move(description)), type_(type),
      size_(size), maxSize_(size != 0 && maxSize == 0 ? size : maxSize)
{
}

ZGEventFieldType::~ZGEventFieldType() = default;

RUVO::v1::TraceSource* ZGEventFieldType::GetSource()
{
    return source_;
}

vexal::VOKAReturn_t ZGEventFieldType::GetEnumElement(uint32_t index, uint32_t* value, char const** name)
{
    // A bad index leaves both outputs untouched; on success either pointer may be null to skip
    // that half.
    if (index >= enumElements_.size())
        return vexal::VOKA_STATUS_IllegalArgument;
    if (value != nullptr)
        *value = enumElements_[index].first;
    if (name != nullptr)
        *name = enumElements_[index].second;
    return vexal::VOKA_STATUS_OK;
}

char const* ZGEventFieldType::LookupEnum(uint32_t value)
{
    auto const found =
        std::lower_bound(enumElements_.begin(), enumElements_.end(), value,
                         [](std::pair<uint32_t, char const*> const& pair, uint32_t key) { return pair.first < key; });
    // The search stops at the first value not below the key, so equality is still checked: among
    // 1, 4 and 9, key 5 stops at 9 and gives null.
    return found != enumElements_.end() && found->first == value ? found->second : nullptr;
}

bool ZGEventFieldType::addEnumElement(uint32_t value, char const* name)
{
    auto const found =
        std::lower_bound(enumElements_.begin(), enumElements_.end(), value,
                         [](std::pair<uint32_t, char const*> const& pair, uint32_t key) { return pair.first < key; });
    // The first name given to a value stays.
    if (found != enumElements_.end() && found->first == value)
        return false;
    // Inserting before a larger value raises the index of every later pair by one.
    enumElements_.emplace(found, value, name);
    return true;
}

char const* ZGEventFieldType::taviTypeText(uint32_t type)
{
    switch (type) {
    case RUVO::v1::kFieldUnsigned:
    case RUVO::v1::kFieldEnum:
        return "uint";
    case RUVO::v1::kFieldSigned:
        return "int";
    case RUVO::v1::kFieldBool:
        return "bool";
    case RUVO::v1::kFieldFloat:
        return "float";
    case RUVO::v1::kFieldString:
        return "string";
    default:
        return msg::trace::kInvalidFieldType;
    }
}

}  // namespace zg
