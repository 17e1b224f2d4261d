#include "Framework/tavi/TaviValue.h"

#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TextUtils.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tavi {
namespace q0lyn {

namespace {

char const* const kTypeNames[] = {"Null",      "Boolean",  "NumberU64", "NumberS64", "NumberDouble", "String",
                                  "ByteArray", "U64Array", "Array",     "Object",    "Message"};

[[noreturn]] void notConverting(TaviValue const& value, char const* tail)
{
    throw TaviErrorTypeMismatch(std::string(msg::kNotImplicitlyConverting) + value.getTypeName() + tail);
}

// floor(x + 0.5) as an unsigned number; false when it does not fit in 64 bits.
bool roundToU64(double x, uint64_t& out)
{
    return impl::doubleToU64(std::floor(x + 0.5), out);
}

bool isTrailingSpace(char const* p)
{
    while (*p != '\0') {
        if (!std::isspace(static_cast<unsigned char>(*p)))
            return false;
        ++p;
    }
    return true;
}

bool stringAsU64(std::string const& text, uint64_t& out)
{
    if (text.empty() || text.find('\0') != std::string::npos)
        return false;
    char const* s = text.c_str();
    char* stop = nullptr;
    errno = 0;
    unsigned long long const value = std::strtoull(s, &stop, 0);
    if (stop != s && *stop != '\0' && std::strchr(".eEpP", *stop) != nullptr) {
        errno = 0;
        double const x = std::strtod(s, &stop);
        if (stop == s || errno == ERANGE || !isTrailingSpace(stop))
            return false;
        return roundToU64(x, out);
    }
    if (stop == s || errno == ERANGE || !isTrailingSpace(stop))
        return false;
    out = value;
    return true;
}

bool stringAsBool(std::string const& text, bool& out)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static char const* const kTrue[] = {"true", "t", "yes", "y", "enable", "enabled"};
    static char const* const kFalse[] = {"false", "f", "no", "n", "disable", "disabled"};
    for (char const* word : kTrue) {
        if (lower == word)
            return out = true, true;
    }
    for (char const* word : kFalse) {
        if (lower == word)
            return out = false, true;
    }
    if (text.empty() || text.find('\0') != std::string::npos)
        return false;
    char const* s = text.c_str();
    char* stop = nullptr;
    long long const integer = std::strtoll(s, &stop, 0);
    if (stop != s && *stop == '\0')
        return out = integer != 0, true;
    double const x = std::strtod(s, &stop);
    if (stop != s && *stop == '\0')
        return out = x != 0.0, true;
    return false;
}

std::string bytesOfWords(std::vector<uint64_t> const& words)
{
    std::string bytes(words.size() * 8, '\0');
    for (size_t i = 0; i < words.size(); ++i) {
        for (size_t b = 0; b < 8; ++b)
            bytes[i * 8 + b] = static_cast<char>((words[i] >> (8 * b)) & 0xFF);
    }
    return bytes;
}

std::vector<uint64_t> wordsOfBytes(std::string const& bytes)
{
    std::vector<uint64_t> words((bytes.size() + 7) / 8, 0);
    for (size_t i = 0; i < bytes.size(); ++i) {
        words[i / 8] |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * (i % 8));
    }
    return words;
}

}  // namespace

char const* getTaviValueTypeName(int32_t type)
{
    if (type < 0 || type > TaviValue::Message)
        return msg::kInvalidType;
    return kTypeNames[type];
}

TaviValue::TaviValue(char const* text) : type_(String), bytes_(text ? text : "") {}

TaviValue TaviValue::makeBool(bool value)
{
    TaviValue v;
    v.type_ = Boolean;
    v.number_ = value ? 1 : 0;
    return v;
}

TaviValue TaviValue::makeU64(uint64_t value)
{
    TaviValue v;
    v.type_ = NumberU64;
    v.number_ = value;
    return v;
}

TaviValue TaviValue::makeS64(int64_t value)
{
    TaviValue v;
    v.type_ = NumberS64;
    v.number_ = static_cast<uint64_t>(value);
    return v;
}

TaviValue TaviValue::makeDouble(double value)
{
    TaviValue v;
    v.type_ = NumberDouble;
    std::memcpy(&v.number_, &value, sizeof value);
    return v;
}

TaviValue TaviValue::makeString(std::string const& text)
{
    TaviValue v;
    v.type_ = String;
    v.bytes_ = text;
    return v;
}

TaviValue TaviValue::makeByteArray(uint8_t const* bytes, size_t count)
{
    TaviValue v;
    v.type_ = ByteArray;
    if (count != 0)
        v.bytes_.assign(reinterpret_cast<char const*>(bytes), count);
    return v;
}

TaviValue TaviValue::makeU64Array(uint64_t const* words, size_t count)
{
    TaviValue v;
    v.type_ = U64Array;
    if (count != 0)
        v.words_.assign(words, words + count);
    return v;
}

TaviValue TaviValue::makeU64Json(Type type, uint64_t const* words, size_t count)
{
    TaviValue v;
    v.type_ = type;
    if (count != 0)
        v.words_.assign(words, words + count);
    return v;
}

char const* TaviValue::getTypeName() const
{
    return getTaviValueTypeName(type_);
}

std::string TaviValue::getAsString() const
{
    if (type_ != String)
        notConverting(*this, msg::kToString);
    return bytes_;
}

double TaviValue::getAsDouble() const
{
    switch (type_) {
    case Boolean:
    case NumberS64:
        return static_cast<double>(static_cast<int64_t>(number_));
    case NumberU64:
        return static_cast<double>(number_);
    case NumberDouble: {
        double x;
        std::memcpy(&x, &number_, sizeof x);
        return x;
    }
    default:
        notConverting(*this, msg::kToNumberDouble);
    }
}

std::vector<uint64_t> TaviValue::getAsU64Array() const
{
    if (type_ == U64Array)
        return words_;
    if (type_ == ByteArray) {
        if (bytes_.size() % 8 != 0)
            notConverting(*this, msg::kNotMultipleOf8ToU64Array);
        return wordsOfBytes(bytes_);
    }
    notConverting(*this, msg::kToU64Array);
}

std::vector<uint8_t> TaviValue::getAsByteArray(size_t maxLength) const
{
    std::string bytes;
    if (type_ == ByteArray) {
        bytes = bytes_;
    } else if (type_ == U64Array) {
        bytes = bytesOfWords(words_);
    } else {
        notConverting(*this, msg::kToByteArray);
    }
    if (bytes.size() > maxLength)
        bytes.resize(maxLength);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void TaviValue::getU64JsonDataForObjectOrArray(uint64_t const*& words, size_t& count) const
{
    if (type_ != Array && type_ != Object && type_ != Message)
        throw TaviErrorTypeMismatch(msg::kObjectOrArrayOnly);
    words = words_.data();
    count = words_.size();
}

bool TaviValue::getAsBool(bool defaultValue) const
{
    switch (type_) {
    case Null:
        return false;
    case Boolean:
    case NumberU64:
    case NumberS64:
        return number_ != 0;
    case NumberDouble:
        return getAsDouble() != 0.0;  // a NaN is true
    case String: {
        bool value = false;
        return stringAsBool(bytes_, value) ? value : defaultValue;
    }
    case ByteArray:
        return !bytes_.empty();
    case U64Array:
        return !words_.empty();
    case Array:
    case Object:
    case Message: {
        if (words_.empty())
            return false;
        const uint64_t w = words_[0];
        unsigned const nibble = static_cast<unsigned>(w >> 60);
        unsigned const top = static_cast<unsigned>(w >> 56);
        if (nibble == 0x8)
            return (w & 0x00FFFFFFFFFFFFFFull) != 0;
        if (nibble == 0xA || nibble == 0xB)
            return (w & 0x00FFFFFFFFFFFFFFull) != 2;
        if (top == 0xE0 || top == 0xE1)
            return (w & 0x0000FFFFFFFFFFFFull) != 3;
        if (top == 0xE2)
            return (w & 0x0000FFFFFFFFFFFFull) != 4;
        return true;
    }
    default:
        return true;
    }
}

uint64_t TaviValue::convertToU64(uint64_t defaultValue) const
{
    switch (type_) {
    case Null:
        return 0;
    case Boolean:
    case NumberU64:
    case NumberS64:
        return number_;
    case NumberDouble: {
        uint64_t out = 0;
        return roundToU64(getAsDouble(), out) ? out : defaultValue;
    }
    case String: {
        uint64_t out = 0;
        return stringAsU64(bytes_, out) ? out : defaultValue;
    }
    case ByteArray:
    case U64Array: {
        const std::string bytes = type_ == ByteArray ? bytes_ : bytesOfWords(words_);
        if (bytes.size() > 8)
            return defaultValue;
        uint64_t out = 0;
        for (size_t i = 0; i < bytes.size(); ++i)
            out |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
        return out;
    }
    default:
        return defaultValue;
    }
}

std::string TaviValue::toString() const
{
    switch (type_) {
    case Null:
        return "null";
    case Boolean:
        return number_ != 0 ? "true" : "false";
    case NumberU64:
        return formatU64(number_, "0x%llx");
    case NumberS64:
        if (static_cast<int64_t>(number_) < 0)
            return formatU64(0 - number_, "-0x%llx");
        return formatU64(number_, "0x%llx");
    case NumberDouble: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", getAsDouble());
        return buffer;
    }
    case String:
        return bytes_;
    case ByteArray:
        return byteArrayToString(reinterpret_cast<uint8_t const*>(bytes_.data()), bytes_.size(), " ", true);
    case U64Array:
        return u64ArrayToString(words_, " ", true);
    case Array:
    case Object:
    case Message: {
        std::string text;
        if (!words_.empty())
            appendU64JsonWordsAsJsonText(3, words_.data(), words_.size(), text);
        return text;
    }
    default:
        return std::string();
    }
}

std::vector<uint64_t> TaviValue::toU64Words() const
{
    switch (type_) {
    case Boolean:
    case NumberU64:
    case NumberS64:
    case NumberDouble:
        return std::vector<uint64_t>(1, number_);
    case String:
    case ByteArray:
        return wordsOfBytes(bytes_);
    case U64Array:
        return words_;
    default:
        return std::vector<uint64_t>();
    }
}

bool TaviValue::operator==(TaviValue const& other) const
{
    return type_ == other.type_ && number_ == other.number_ && bytes_ == other.bytes_ && words_ == other.words_;
}

int32_t convertEntryToU64Array(TaviNameValueEntry const& entry, std::vector<uint64_t>& words)
{
    if (entry.second.getType() == TaviValue::String)
        return E_type_mismatch;
    try {
        words = entry.second.getAsU64Array();
    } catch (TaviErrorException const&) {
        return E_type_mismatch;
    }
    return E_ok;
}

}  // namespace q0lyn
}  // namespace tavi
