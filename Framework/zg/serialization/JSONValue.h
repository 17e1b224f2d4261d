#ifndef FRAMEWORK_ZG_SERIALIZATION_JSONVALUE_H
#define FRAMEWORK_ZG_SERIALIZATION_JSONVALUE_H

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zg {

/// A dynamically typed JSON value: checkpoint state, configuration files and
/// parameter values written as JSON.
///
/// Integers keep 64 bits exactly and are split by sign (every non-negative
/// integer is `TypeUint`, every negative one `TypeInt`); a double that holds an
/// integral number in range becomes an integer. Objects keep their members in
/// byte-wise name order. A value owns everything below it; copies are deep.
/// Typed accessors check kind and range and throw the exceptions below.
///
/// Not locked: a value is used by one thread at a time.
class JSONValue
{
public:
    /// Type codes; they appear in `WrongType` and, by display name, in messages.
    enum Type : uint32_t
    {
        TypeString = 0,
        TypeUint = 1,  ///< non-negative integer
        TypeInt = 2,   ///< negative integer
        TypeDouble = 3,
        TypeObject = 4,
        TypeArray = 5,
        TypeTrue = 6,
        TypeFalse = 7,
        TypeNull = 8,
    };

    using Object = std::map<std::string, JSONValue>;
    using Array = std::vector<JSONValue>;

    class SerializationException : public std::exception
    {
    public:
        explicit SerializationException(std::string message) : m_message(std::move(message)) {}
        ~SerializationException() override;
        char const* what() const noexcept override { return m_message.c_str(); }

    private:
        std::string m_message;
    };

    /// An accessor was used on a value of another kind.
    class WrongType : public SerializationException
    {
    public:
        WrongType(uint32_t requested, uint32_t actual);
        ~WrongType() override;
        uint32_t requested() const { return m_requested; }
        uint32_t actual() const { return m_actual; }
        /// Display name of a type code; "invalid" for codes outside the table.
        static char const* typeName(uint32_t code);

    private:
        uint32_t m_requested;
        uint32_t m_actual;
    };

    /// An absent object member or an array index past the end.
    class OutOfRange : public SerializationException
    {
    public:
        using SerializationException::SerializationException;
        ~OutOfRange() override;
    };

    /// An integer above the range of the requested type.
    class Overflow : public SerializationException
    {
    public:
        using SerializationException::SerializationException;
        ~Overflow() override;
    };

    /// An integer below the range of the requested type.
    class Underflow : public SerializationException
    {
    public:
        using SerializationException::SerializationException;
        ~Underflow() override;
    };

    JSONValue() : m_type(TypeNull) { m_payload.u = 0; }
    JSONValue(char const* text);
    JSONValue(std::string const& text);
    JSONValue(std::string&& text);
    JSONValue(bool value) : m_type(value ? TypeTrue : TypeFalse) { m_payload.u = 0; }
    JSONValue(int32_t value) : JSONValue(static_cast<int64_t>(value)) {}
    JSONValue(uint32_t value) : JSONValue(static_cast<uint64_t>(value)) {}
    JSONValue(int64_t value);
    JSONValue(uint64_t value) : m_type(TypeUint) { m_payload.u = value; }
    JSONValue(double value);
    // The remaining integer spellings of the platform map onto the 64-bit ones.
    JSONValue(long long value) : JSONValue(static_cast<int64_t>(value)) {}
    JSONValue(unsigned long long value) : JSONValue(static_cast<uint64_t>(value)) {}

    JSONValue(JSONValue const& other);
    JSONValue(JSONValue&& other) noexcept : m_type(other.m_type), m_payload(other.m_payload)
    {
        other.m_type = TypeNull;
        other.m_payload.u = 0;
    }
    JSONValue& operator=(JSONValue const& other);
    JSONValue& operator=(JSONValue&& other) noexcept;
    ~JSONValue() { release(); }

    static JSONValue makeObject();
    static JSONValue makeArray(size_t count = 0);

    uint32_t type() const { return m_type; }

    std::string const& asString() const;
    bool asBool() const;
    double asDouble() const;
    int8_t asInt8() const;
    int16_t asInt16() const;
    int32_t asInt32() const;
    int64_t asInt64() const;
    uint8_t asUint8() const;
    uint16_t asUint16() const;
    uint32_t asUint32() const;
    uint64_t asUint64() const;

    Array& asArray();
    Array const& asArray() const;
    size_t arraySize() const;
    JSONValue& at(size_t index);
    JSONValue const& at(size_t index) const;
    Array::iterator elementsBegin();
    Array::iterator elementsEnd();
    Array::const_iterator elementsBegin() const;
    Array::const_iterator elementsEnd() const;
    void append(JSONValue const& value);
    void append(JSONValue&& value);

    /// The member `name`, inserted as null when absent.
    JSONValue& member(std::string const& name);
    JSONValue& member(char const* name) { return member(std::string(name)); }
    /// The member `name`; OutOfRange when absent. Never inserts.
    JSONValue& getMember(std::string const& name);
    JSONValue const& getMember(std::string const& name) const;
    JSONValue& getMember(char const* name) { return getMember(std::string(name)); }
    JSONValue const& getMember(char const* name) const { return getMember(std::string(name)); }
    bool hasMember(std::string const& name) const;
    bool hasMember(char const* name) const { return hasMember(std::string(name)); }
    /// Inserts a copy of `value` unless the name exists; an existing member is
    /// left unchanged and `second` is false.
    std::pair<Object::iterator, bool> insert(std::string const& name, JSONValue const& value);
    std::pair<Object::iterator, bool> insert(char const* name, JSONValue const& value)
    {
        return insert(std::string(name), value);
    }
    size_t memberCount() const;
    Object::iterator membersBegin();
    Object::iterator membersEnd();
    Object::const_iterator membersBegin() const;
    Object::const_iterator membersEnd() const;
    /// The name of the member that is `value` itself (identity, not equality),
    /// or "<invalid>" when no member is.
    std::string keyOf(JSONValue const& value) const;

    /// Structural equality; object members compare in name order.
    bool operator==(JSONValue const& other) const;
    bool operator!=(JSONValue const& other) const { return !(*this == other); }

private:
    void release();
    void copyFrom(JSONValue const& other);
    void requireType(uint32_t requested) const;
    int64_t checkedSigned(int64_t min, int64_t max, char const* typeName) const;
    uint64_t checkedUnsigned(uint64_t max, char const* typeName) const;

    uint32_t m_type;
    union
    {
        uint64_t u;
        int64_t i;
        double d;
        std::string* s;
        Object* o;
        Array* a;
    } m_payload;
};

}  // namespace zg

#endif
