#include "Framework/zg/parameters/Params.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <strings.h>

namespace zg {

namespace {

bool isTrueWord(std::string const& text)
{
    return strcasecmp(text.c_str(), "true") == 0;
}

// The C library's unsigned long conversion of base 0 with a 32-bit unsigned
// long: a magnitude above 0xFFFFFFFF saturates, a "-" negates modulo 2^32.
uint32_t convertUnsigned32(char const* text)
{
    char const* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
        if (*p == '-' || *p == '+' || std::isspace(static_cast<unsigned char>(*p)))
            return 0;
    }
    errno = 0;
    unsigned long long magnitude = std::strtoull(p, nullptr, 0);
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

template <typename T>
std::string streamed(T value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

std::string const* Params::ConstEntry::find() const
{
    auto it = m_params.find(m_key);
    return it == m_params.end() ? nullptr : &it->second;
}

bool Params::ConstEntry::getString(std::string& out) const
{
    std::string const* value = find();
    if (value)
        out = *value;
    return value != nullptr;
}

bool Params::ConstEntry::getBool(bool& out) const
{
    std::string const* value = find();
    if (value)
        out = !(value->empty() || *value == "0" || strcasecmp(value->c_str(), "false") == 0);
    return value != nullptr;
}

bool Params::ConstEntry::getUint32(uint32_t& out) const
{
    std::string const* value = find();
    if (!value)
        return false;
    if (isTrueWord(*value)) {
        out = 1;
    } else {
        out = convertUnsigned32(value->c_str());
    }
    return true;
}

bool Params::ConstEntry::getInt64(int64_t& out) const
{
    std::string const* value = find();
    if (value)
        out = isTrueWord(*value) ? 1 : static_cast<int64_t>(std::strtoll(value->c_str(), nullptr, 0));
    return value != nullptr;
}

bool Params::ConstEntry::getUint64(uint64_t& out) const
{
    std::string const* value = find();
    if (value)
        out = isTrueWord(*value) ? 1 : static_cast<uint64_t>(std::strtoull(value->c_str(), nullptr, 0));
    return value != nullptr;
}

bool Params::ConstEntry::getUint64Field(uint64_t& out) const
{
    return getUint64(out);
}

uint64_t Params::ConstEntry::getUint64OrZero() const
{
    uint64_t value = 0;
    getUint64(value);
    return value;
}

Params::Entry& Params::Entry::setString(std::string const& value)
{
    m_writable[m_key] = value;
    return *this;
}

Params::Entry& Params::Entry::setCString(char const* value)
{
    return setString(value ? value : "");
}
Params::Entry& Params::Entry::setInt(int32_t value)
{
    return setString(streamed(value));
}
Params::Entry& Params::Entry::setUint(uint32_t value)
{
    return setString(streamed(value));
}
Params::Entry& Params::Entry::setInt64(int64_t value)
{
    return setString(streamed(value));
}
Params::Entry& Params::Entry::setUint64(uint64_t value)
{
    return setString(streamed(value));
}
Params::Entry& Params::Entry::setBool(bool value)
{
    return setString(value ? "1" : "0");
}

bool Params::getString(Params const& params, std::string const& key, std::string& out)
{
    return ConstEntry(params, key).getString(out);
}

std::string const& Params::getStringOrEmpty(Params const& params, std::string const& key)
{
    static const std::string empty;
    auto it = params.find(key);
    return it == params.end() ? empty : it->second;
}

std::string Params::getStringOr(Params const& params, std::string const& key, std::string defaultValue)
{
    auto it = params.find(key);
    if (it == params.end())
        return defaultValue;
    return it->second;
}

uint32_t Params::getUint32Or(Params const& params, std::string const& key, uint32_t defaultValue)
{
    ConstEntry(params, key).getUint32(defaultValue);
    return defaultValue;
}

bool Params::getBoolOr(Params const& params, std::string const& key, bool defaultValue)
{
    ConstEntry(params, key).getBool(defaultValue);
    return defaultValue;
}

bool Params::readBool(Params const& params, std::string const& key, bool& out)
{
    return ConstEntry(params, key).getBool(out);
}

void Params::set(Params& params, std::string const& key, std::string const& value)
{
    Entry(params, key).setString(value);
}

void Params::setInt64(Params& params, std::string const& key, int64_t value)
{
    Entry(params, key).setInt64(value);
}

Params Params::childParams(Params const& params, std::string const& child)
{
    Params result;
    for (auto const& item : params) {
        std::string const& key = item.first;
        size_t point = key.find('.');
        if (point == std::string::npos || point == 0)
            continue;
        if (key.compare(0, point, child) == 0 && point == child.size())
            result.emplace_hint(result.end(), key.substr(point + 1), item.second);
    }
    return result;
}

}  // namespace zg
