#include "Framework/zg/serialization/JSONValue.h"

#include "Framework/zg/serialization/Messages.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <cmath>
#include <limits>

namespace zg {

namespace {

// 2^64 and -2^63 as doubles: the bounds of the integer kinds.
constexpr double kTwoPow64 = 18446744073709551616.0;
constexpr double kMinusTwoPow63 = -9223372036854775808.0;

}  // namespace

JSONValue::SerializationException::~SerializationException() = default;
JSONValue::OutOfRange::~OutOfRange() = default;
JSONValue::Overflow::~Overflow() = default;
JSONValue::Underflow::~Underflow() = default;
JSONValue::WrongType::~WrongType() = default;

JSONValue::WrongType::WrongType(uint32_t requested, uint32_t actual)
    : SerializationException(tq::formatString(msg::kJsonWrongType, typeName(actual), typeName(requested))),
      m_requested(requested), m_actual(actual)
{
}

char const* JSONValue::WrongType::typeName(uint32_t code)
{
    switch (code) {
    case TypeString:
        return "string";
    case TypeUint:
    case TypeInt:
        return "integer";
    case TypeDouble:
        return "floating point";
    case TypeObject:
        return "object";
    case TypeArray:
        return "array";
    case TypeTrue:
        return "true";
    case TypeFalse:
        return "false";
    case TypeNull:
        return "null";
    default:
        return "invalid";
    }
}

JSONValue::JSONValue(char const* text) : m_type(TypeString)
{
    m_payload.s = new std::string(text);
}

JSONValue::JSONValue(std::string const& text) : m_type(TypeString)
{
    m_payload.s = new std::string(text);
}

JSONValue::JSONValue(std::string&& text) : m_type(TypeString)
{
    m_payload.s = new std::string(std::move(text));
}

JSONValue::JSONValue(int64_t value)
{
    if (value >= 0) {
        m_type = TypeUint;
        m_payload.u = static_cast<uint64_t>(value);
    } else {
        m_type = TypeInt;
        m_payload.i = value;
    }
}

JSONValue::JSONValue(double value)
{
    double integral = 0.0;
    double fraction = std::modf(value, &integral);
    // NaN gives a NaN fraction, infinities a zero fraction but an integral part
    // outside both ranges; both stay floating point.
    if (fraction == 0.0 && integral >= 0.0 && integral < kTwoPow64) {
        m_type = TypeUint;
        m_payload.u = static_cast<uint64_t>(integral);
    } else if (fraction == 0.0 && integral >= kMinusTwoPow63 && integral < 0.0) {
        m_type = TypeInt;
        m_payload.i = static_cast<int64_t>(integral);
    } else {
        m_type = TypeDouble;
        m_payload.d = value;
    }
}

JSONValue::JSONValue(JSONValue const& other) : m_type(TypeNull)
{
    m_payload.u = 0;
    copyFrom(other);
}

JSONValue& JSONValue::operator=(JSONValue const& other)
{
    if (this != &other) {
        // Copy first: `other` may live inside this value.
        JSONValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

JSONValue& JSONValue::operator=(JSONValue&& other) noexcept
{
    if (this != &other) {
        // Detach first: `other` may live inside this value.
        uint32_t type = other.m_type;
        auto payload = other.m_payload;
        other.m_type = TypeNull;
        other.m_payload.u = 0;
        release();
        m_type = type;
        m_payload = payload;
    }
    return *this;
}

void JSONValue::release()
{
    switch (m_type) {
    case TypeString:
        delete m_payload.s;
        break;
    case TypeObject:
        delete m_payload.o;
        break;
    case TypeArray:
        delete m_payload.a;
        break;
    default:
        break;
    }
    m_type = TypeNull;
    m_payload.u = 0;
}

void JSONValue::copyFrom(JSONValue const& other)
{
    switch (other.m_type) {
    case TypeString:
        m_payload.s = new std::string(*other.m_payload.s);
        break;
    case TypeObject:
        m_payload.o = new Object(*other.m_payload.o);
        break;
    case TypeArray:
        m_payload.a = new Array(*other.m_payload.a);
        break;
    default:
        m_payload = other.m_payload;
        break;
    }
    m_type = other.m_type;
}

JSONValue JSONValue::makeObject()
{
    JSONValue value;
    value.m_payload.o = new Object();
    value.m_type = TypeObject;
    return value;
}

JSONValue JSONValue::makeArray(size_t count)
{
    JSONValue value;
    value.m_payload.a = new Array(count);
    value.m_type = TypeArray;
    return value;
}

void JSONValue::requireType(uint32_t requested) const
{
    if (m_type != requested)
        throw WrongType(requested, m_type);
}

std::string const& JSONValue::asString() const
{
    requireType(TypeString);
    return *m_payload.s;
}

bool JSONValue::asBool() const
{
    if (m_type == TypeTrue)
        return true;
    if (m_type == TypeFalse)
        return false;
    throw WrongType(TypeTrue, m_type);
}

double JSONValue::asDouble() const
{
    switch (m_type) {
    case TypeDouble:
        return m_payload.d;
    case TypeUint: {
        double d = static_cast<double>(m_payload.u);
        // 2^64 itself is not a uint64_t: the largest values round up to it.
        if (d < kTwoPow64 && static_cast<uint64_t>(d) == m_payload.u)
            return d;
        break;
    }
    case TypeInt: {
        double d = static_cast<double>(m_payload.i);
        if (static_cast<int64_t>(d) == m_payload.i)
            return d;
        break;
    }
    default:
        break;
    }
    throw WrongType(TypeDouble, m_type);
}

int64_t JSONValue::checkedSigned(int64_t min, int64_t max, char const* typeName) const
{
    if (m_type == TypeUint) {
        if (m_payload.u > static_cast<uint64_t>(max))
            throw Overflow(
                tq::formatString(msg::kJsonTooLarge, static_cast<unsigned long long>(m_payload.u), typeName));
        return static_cast<int64_t>(m_payload.u);
    }
    if (m_type == TypeInt) {
        if (m_payload.i < min)
            throw Underflow(tq::formatString(msg::kJsonTooSmall, static_cast<long long>(m_payload.i), typeName));
        return m_payload.i;
    }
    throw WrongType(TypeUint, m_type);
}

uint64_t JSONValue::checkedUnsigned(uint64_t max, char const* typeName) const
{
    if (m_type == TypeUint) {
        if (m_payload.u > max)
            throw Overflow(
                tq::formatString(msg::kJsonTooLarge, static_cast<unsigned long long>(m_payload.u), typeName));
        return m_payload.u;
    }
    if (m_type == TypeInt)
        throw Underflow(tq::formatString(msg::kJsonTooSmall, static_cast<long long>(m_payload.i), typeName));
    throw WrongType(TypeUint, m_type);
}

int8_t JSONValue::asInt8() const
{
    return static_cast<int8_t>(checkedSigned(INT8_MIN, INT8_MAX, "int8"));
}

int16_t JSONValue::asInt16() const
{
    return static_cast<int16_t>(checkedSigned(INT16_MIN, INT16_MAX, "int16"));
}

int32_t JSONValue::asInt32() const
{
    return static_cast<int32_t>(checkedSigned(INT32_MIN, INT32_MAX, "int32"));
}

int64_t JSONValue::asInt64() const
{
    return checkedSigned(INT64_MIN, INT64_MAX, "int64");
}

uint8_t JSONValue::asUint8() const
{
    return static_cast<uint8_t>(checkedUnsigned(UINT8_MAX, "uint8"));
}

uint16_t JSONValue::asUint16() const
{
    return static_cast<uint16_t>(checkedUnsigned(UINT16_MAX, "uint16"));
}

uint32_t JSONValue::asUint32() const
{
    return static_cast<uint32_t>(checkedUnsigned(UINT32_MAX, "uint32"));
}

uint64_t JSONValue::asUint64() const
{
    return checkedUnsigned(UINT64_MAX, "uint64");
}

JSONValue::Array& JSONValue::asArray()
{
    requireType(TypeArray);
    return *m_payload.a;
}

JSONValue::Array const& JSONValue::asArray() const
{
    requireType(TypeArray);
    return *m_payload.a;
}

size_t JSONValue::arraySize() const
{
    return asArray().size();
}

JSONValue& JSONValue::at(size_t index)
{
    return const_cast<JSONValue&>(static_cast<JSONValue const&>(*this).at(index));
}

JSONValue const& JSONValue::at(size_t index) const
{
    Array const& array = asArray();
    if (index >= array.size())
        throw OutOfRange(tq::formatString(msg::kJsonIndexOutOfRange, static_cast<unsigned long long>(index),
                                          static_cast<unsigned long long>(array.size())));
    return array[index];
}

JSONValue::Array::iterator JSONValue::elementsBegin()
{
    return asArray().begin();
}
JSONValue::Array::iterator JSONValue::elementsEnd()
{
    return asArray().end();
}
JSONValue::Array::const_iterator JSONValue::elementsBegin() const
{
    return asArray().begin();
}
JSONValue::Array::const_iterator JSONValue::elementsEnd() const
{
    return asArray().end();
}

void JSONValue::append(JSONValue const& value)
{
    Array& array = asArray();
    // `value` may be an element of this array; copy before the vector grows.
    JSONValue copy(value);
    array.push_back(std::move(copy));
}

void JSONValue::append(JSONValue&& value)
{
    asArray().push_back(std::move(value));
}

JSONValue& JSONValue::member(std::string const& name)
{
    requireType(TypeObject);
    return (*m_payload.o)[name];
}

JSONValue& JSONValue::getMember(std::string const& name)
{
    return const_cast<JSONValue&>(static_cast<JSONValue const&>(*this).getMember(name));
}

JSONValue const& JSONValue::getMember(std::string const& name) const
{
    requireType(TypeObject);
    auto it = m_payload.o->find(name);
    if (it == m_payload.o->end())
        throw OutOfRange(tq::formatString(msg::kJsonNoKey, name.c_str()));
    return it->second;
}

bool JSONValue::hasMember(std::string const& name) const
{
    requireType(TypeObject);
    return m_payload.o->count(name) != 0;
}

std::pair<JSONValue::Object::iterator, bool> JSONValue::insert(std::string const& name, JSONValue const& value)
{
    requireType(TypeObject);
    auto it = m_payload.o->find(name);
    if (it != m_payload.o->end())
        return {it, false};
    // `value` may live inside this object; the map does not move its nodes.
    return m_payload.o->emplace(name, value);
}

size_t JSONValue::memberCount() const
{
    requireType(TypeObject);
    return m_payload.o->size();
}

JSONValue::Object::iterator JSONValue::membersBegin()
{
    requireType(TypeObject);
    return m_payload.o->begin();
}

JSONValue::Object::iterator JSONValue::membersEnd()
{
    requireType(TypeObject);
    return m_payload.o->end();
}

JSONValue::Object::const_iterator JSONValue::membersBegin() const
{
    requireType(TypeObject);
    return m_payload.o->cbegin();
}

JSONValue::Object::const_iterator JSONValue::membersEnd() const
{
    requireType(TypeObject);
    return m_payload.o->cend();
}

std::string JSONValue::keyOf(JSONValue const& value) const
{
    requireType(TypeObject);
    for (auto const& entry : *m_payload.o) {
        if (&entry.second == &value)
            return entry.first;
    }
    return msg::kJsonInvalidKey;
}

bool JSONValue::operator==(JSONValue const& other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case TypeString:
        return *m_payload.s == *other.m_payload.s;
    case TypeUint:
        return m_payload.u == other.m_payload.u;
    case TypeInt:
        return m_payload.i == other.m_payload.i;
    case TypeDouble:
        return m_payload.d == other.m_payload.d;
    case TypeObject:
        return *m_payload.o == *other.m_payload.o;
    case TypeArray:
        return *m_payload.a == *other.m_payload.a;
    default:
        return true;
    }
}

}  // namespace zg
