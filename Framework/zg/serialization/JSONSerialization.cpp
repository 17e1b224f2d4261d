/*
 * Moves a component's fields to or from a JSON document, or compares the two, with the template
 * argument choosing the direction at compile time. Field calls go through moveField, which adds to
 * the document by addMember or fetches from it by nextStored. Start and end calls go through enter
 * and leave, which keep a stack of open containers in m_scopes beside the current container and
 * its position. Calls must nest properly, and a reader or comparer has to repeat the structure the
 * document was written with. Misuse is thrown as an exception, whereas a differing value is only
 * reported and remembered.
 */
#include "Framework/zg/serialization/JSONSerialization.h"

#include "Framework/zg/serialization/JSONText.h"
#include "Framework/zg/serialization/Messages.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <type_traits>

namespace cp {

using zg::JSONValue;
namespace msg = zg::msg;

namespace {

// The name in double quotes, or nothing for an unnamed element.
std::string quoted(char const* name)
{
    return name != nullptr ? "\"" + std::string(name) + "\"" : std::string();
}

// Builds the exception for the caller to throw; the format takes the quoted name as its one
// argument.
JSONValue::SerializationException failure(char const* fmt, char const* name)
{
    return JSONValue::SerializationException(tq::formatString(fmt, quoted(name).c_str()));
}

// The narrow integers all fit in int32_t, even the uint16_t value 65535, so widening loses
// nothing.
template <typename T>
JSONValue toJSON(const T& value)
{
    if constexpr (std::is_same_v<T, int8_t> || std::is_same_v<T, int16_t> || std::is_same_v<T, uint8_t> ||
                  std::is_same_v<T, uint16_t>)
        return JSONValue(static_cast<int32_t>(value));
    else
        return JSONValue(value);
}

// The component's type, not the stored one, selects the accessor. The last branch stands for
// uint8_t, so a new field type needs its own branch before it.
template <typename T>
T fromJSON(JSONValue const& value)
{
    if constexpr (std::is_same_v<T, std::string>)
        return value.asString();
    else if constexpr (std::is_same_v<T, bool>)
        return value.asBool();
    else if constexpr (std::is_same_v<T, double>)
        return value.asDouble();
    else if constexpr (std::is_same_v<T, int64_t>)
        return value.asInt64();
    else if constexpr (std::is_same_v<T, int32_t>)
        return value.asInt32();
    else if constexpr (std::is_same_v<T, int16_t>)
        return value.asInt16();
    else if constexpr (std::is_same_v<T, int8_t>)
        return value.asInt8();
    else if constexpr (std::is_same_v<T, uint64_t>)
        return value.asUint64();
    else if constexpr (std::is_same_v<T, uint32_t>)
        return value.asUint32();
    else if constexpr (std::is_same_v<T, uint16_t>)
        return value.asUint16();
    else
        return value.asUint8();
}

// Text for the mismatch message only. Casting to the widest type prints int8_t and uint8_t as
// numbers.
template <typename T>
std::string toText(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "1" : "0";
    } else if constexpr (std::is_same_v<T, double>) {
        char text[zg::kJSONDoubleChars];
        return std::string(text, zg::formatJSONDouble(text, value));
    } else if constexpr (std::is_signed_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else {
        return std::to_string(static_cast<unsigned long long>(value));
    }
}

// Messages by operation: field, start_object, start_array.
char const* const kNamedInArray[] = {msg::kCpFieldNamedInArray, msg::kCpStartObjectNamedInArray,
                                     msg::kCpStartArrayNamedInArray};
// Indexed by the numeric value of Operation, as is the table above, so both must keep the order
// Field, Object, Array. These texts are thrown without formatting, since there is no name to
// insert.
char const* const kUnnamedInObject[] = {msg::kCpFieldUnnamedInObject, msg::kCpStartObjectUnnamedInObject,
                                        msg::kCpStartArrayUnnamedInObject};

}  // namespace

// m_current points into this object from the start, so the serializer must stay where it was
// constructed.
template <int Mode>
JSONSerialization<Mode>::JSONSerialization(Callback* callback)
    : m_root(JSONValue::makeObject()), m_current(&m_root), m_callback(callback)
{
}

// The document may also be an array; its top-level fields are then taken by position instead of by
// name.
template <int Mode>
JSONSerialization<Mode>::JSONSerialization(JSONValue document, Callback* callback)
    : m_root(std::move(document)), m_current(&m_root), m_callback(callback)
{
}

template <int Mode>
JSONSerialization<Mode>::~JSONSerialization() = default;

template <int Mode>
void JSONSerialization<Mode>::reportMessage(char const* text)
{
    // Without a callback the text is dropped, but a difference still shows in isConsistent.
    if (m_callback != nullptr)
        m_callback->reportMessage(text);
}

// Writer: adds a value or an empty container to the current container, and
// enters a container.
template <int Mode>
void JSONSerialization<Mode>::addMember(char const* name, JSONValue value, Operation op)
{
    int const which = static_cast<int>(op);
    JSONValue* added = nullptr;
    if (m_current->type() == JSONValue::TypeArray) {
        if (name != nullptr)
            throw failure(kNamedInArray[which], name);
        m_current->append(std::move(value));
        // Points at the stored element, not at the argument, because a container is entered
        // through this pointer. It stays usable while the element is open, since only the
        // innermost container receives additions.
        added = &m_current->asArray().back();
        ++m_index;
    } else {
        if (name == nullptr)
            throw JSONValue::SerializationException(kUnnamedInObject[which]);
        // A repeated name is refused here, unlike in the JSON parser, where the later member
        // replaces the earlier one.
        if (m_current->hasMember(name))
            throw failure(op == Operation::Field ? msg::kCpFieldExists : msg::kCpMemberExists, name);
        added = &m_current->member(name);
        *added = std::move(value);
    }
    if (op != Operation::Field) {
        // The saved index already counts the container being entered: opening the second element
        // of an array saves 2. leave restores it to continue with the third element, and pathOf
        // subtracts one to name the open one.
        m_scopes.emplace_back(m_current, m_index);
        m_current = added;
        m_index = 0;
    }
}

// Reader and comparer: the next element of an array, or the named member.
template <int Mode>
JSONValue& JSONSerialization<Mode>::nextStored(char const* name, Operation op)
{
    if (m_current->type() == JSONValue::TypeArray) {
        JSONValue& element = m_current->at(m_index);
        // Advances past the element as soon as it is handed out, so a path for it has to be built
        // beforehand.
        ++m_index;
        return element;
    }
    if (name == nullptr)
        throw JSONValue::SerializationException(kUnnamedInObject[static_cast<int>(op)]);
    return m_current->getMember(name);
}

// The writer puts an empty container into the document and enters it, ignoring count; the array's
// size follows from the elements added later. The other modes enter the stored container and set
// count to its stored size.
template <int Mode>
void JSONSerialization<Mode>::enter(char const* name, Operation op, uint64_t* count)
{
    const uint32_t type = op == Operation::Object ? JSONValue::TypeObject : JSONValue::TypeArray;
    if constexpr (Mode == 0) {
        (void)count;
        addMember(name, op == Operation::Object ? JSONValue::makeObject() : JSONValue::makeArray(), op);
    } else {
        JSONValue& entered = nextStored(name, op);
        // A stored value of another kind comes from the stream, not from the
        // caller: refuse it here rather than misread it later.
        if (entered.type() != type)
            throw JSONValue::WrongType(type, entered.type());
        // Reached only after the type check, so the size is asked of a real array. start_object
        // passes null and skips it.
        if (count != nullptr)
            *count = entered.arraySize();
        m_scopes.emplace_back(m_current, m_index);
        m_current = &entered;
        m_index = 0;
    }
}

// Closes the current container and checks the name it was closed with.
template <int Mode>
void JSONSerialization<Mode>::leave(char const* name, Operation op)
{
    bool const array = op == Operation::Array;
    // An empty stack means that only the document itself is open, and that is never closed.
    if (m_scopes.empty())
        throw failure(array ? msg::kCpEndArrayNoStart : msg::kCpEndObjectNoStart, name);
    if constexpr (Mode != 0) {
        // Must come before the scope is popped, while m_index still belongs to the array being
        // closed. With three stored elements and two taken, 2 differs from 3 and it throws. The
        // type test leaves an object closed by end_array to the wrong-kind check below.
        if (array && m_current->type() == JSONValue::TypeArray && m_index != m_current->arraySize())
            throw JSONValue::SerializationException(tq::formatString(
                msg::kCpEndArrayUnconsumed, quoted(name).c_str(), static_cast<unsigned long long>(m_index),
                static_cast<unsigned long long>(m_current->arraySize())));
    }
    JSONValue* closed = m_current;
    // From here on m_current is the parent, and its type decides whether a name is required or
    // forbidden.
    m_current = m_scopes.back().first;
    m_index = m_scopes.back().second;
    m_scopes.pop_back();

    const uint32_t kind = array ? JSONValue::TypeArray : JSONValue::TypeObject;
    char const* wrongKind = array ? msg::kCpEndArrayOnObject : msg::kCpEndObjectOnArray;
    if (m_current->type() == JSONValue::TypeObject) {
        if (name == nullptr)
            throw JSONValue::SerializationException(array ? msg::kCpEndArrayUnnamedInObject
                                                          : msg::kCpEndObjectUnnamedInObject);
        if (closed->type() != kind)
            throw failure(wrongKind, name);
        // Compares addresses, not contents: opening "a" and closing "b" fails even if both hold
        // equal objects. hasMember comes first so that getMember is asked only for a name that
        // exists.
        if (!m_current->hasMember(name) || &m_current->getMember(name) != closed)
            throw failure(array ? msg::kCpEndArrayMismatch : msg::kCpEndObjectMismatch, name);
    } else {
        if (name != nullptr)
            throw failure(array ? msg::kCpEndArrayNamedInArray : msg::kCpEndObjectNamedInArray, name);
        if (closed->type() != kind)
            throw failure(wrongKind, name);
    }
}

// The path of the field `name` (the next element when the current container
// is an array): enclosing member names joined by ".", array elements as "[i]".
template <int Mode>
std::string JSONSerialization<Mode>::pathOf(char const* name) const
{
    std::string path;
    // Adds the part of the path that leads from a container to its child. The index matters for
    // arrays only; for objects the name is looked up from the child.
    auto step = [&path](JSONValue const* container, JSONValue const* child, uint64_t index) {
        if (container->type() == JSONValue::TypeArray) {
            path += "[" + std::to_string(index) + "]";
        } else {
            if (!path.empty())
                path += ".";
            path += container->type() == JSONValue::TypeObject ? container->keyOf(*child) : msg::kJsonInvalidKey;
        }
    };
    for (size_t i = 0; i < m_scopes.size(); ++i) {
        // The child of each scope is the container of the next scope, and the innermost scope
        // leads to m_current.
        JSONValue const* child = i + 1 < m_scopes.size() ? m_scopes[i + 1].first : m_current;
        // For field "x" in the second element of array "a", the scopes hold the root with 0 and
        // the array with 2, which gives "a", then "[1]", then ".x". For an object entered first
        // the subtraction wraps around, but the object branch does not use the index.
        step(m_scopes[i].first, child, m_scopes[i].second - 1);
    }
    if (m_current->type() == JSONValue::TypeArray)
        path += "[" + std::to_string(m_index) + "]";
    if (name != nullptr) {
        if (!path.empty())
            path += ".";
        path += name;
    }
    return path;
}

// Shared by the field overloads, with the mode settled at compile time. The reader assigns only
// after the conversion has returned, so a throwing conversion leaves the component's value as it
// was.
template <int Mode>
template <typename T>
void JSONSerialization<Mode>::moveField(char const* name, T* value)
{
    if constexpr (Mode == 0) {
        addMember(name, toJSON(*value), Operation::Field);
    } else if constexpr (Mode == 1) {
        *value = fromJSON<T>(nextStored(name, Operation::Field));
    } else {
        // Has to precede nextStored, which moves m_index on: taken afterwards, the path of element
        // [2] would read [3].
        std::string path = pathOf(name);
        T stored = fromJSON<T>(nextStored(name, Operation::Field));
        // Doubles compare numerically, so a NaN never matches.
        if (!(stored == *value)) {
            // Never set back to true. The comparison goes on with the next field, so one pass can
            // report several differences.
            m_consistent = false;
            reportMessage(
                tq::formatString(msg::kCpInconsistent, path.c_str(), toText(stored).c_str(), toText(*value).c_str())
                    .c_str());
        }
    }
}

// The overloads differ only in the pointer type, which becomes T in moveField and thereby fixes
// the conversion.
template <int Mode>
void JSONSerialization<Mode>::field(char const* name, std::string* value)
{
    moveField(name, value);
}
template <int Mode>
void JSONSerialization<Mode>::field(char const* name, bool* value)
{
    moveField(name, value);
}
template <int Mode>
void JSONSerialization<Mode>::field(char const* name, double* value)
{
    moveField(name, value);
}
template <int Mode>
void JSONSerialization<Mode>::field(char const* name, int64_t* value)
{
    moveField(name, value);
}
template <int Mode>
void JSONSerialization<Mode>::field(char const* name, int32_t* value)
{
    moveField(name, value);
}
template <int Mode>
void JSONSerialization<Mode>::field(char const* name, int16_t* value)
{
    moveField(name, value);
}
template <int Mode>
void JSONSerialization<Mode>::field(char const* name, int8_t* value)
{
    moveField(name, value);
}
template <int Mode>
void JSONSerialization<Mode>::field(char const* name, uint64_t* value)
{
    moveField(name, value);
}
template <int Mode>
void JSONSerialization<Mode>::field(char const* name, uint32_t* value)
{
    moveField(name, value);
}
template <int Mode>
void JSONSerialization<Mode>::field(char const* name, uint16_t* value)
{
    moveField(name, value);
}
template <int Mode>
void JSONSerialization<Mode>::field(char const* name, uint8_t* value)
{
    moveField(name, value);
}

template <int Mode>
void JSONSerialization<Mode>::start_object(char const* name)
{
    enter(name, Operation::Object, nullptr);
}

template <int Mode>
void JSONSerialization<Mode>::end_object(char const* name)
{
    leave(name, Operation::Object);
}

// In reading and comparing, count is an output: it tells the component how many elements it must
// take before end_array.
template <int Mode>
void JSONSerialization<Mode>::start_array(char const* name, uint64_t* count)
{
    enter(name, Operation::Array, count);
}

template <int Mode>
void JSONSerialization<Mode>::end_array(char const* name)
{
    leave(name, Operation::Array);
}

// The member templates are defined in this source file and declared extern in the header, so other
// sources link against these three instantiations. A further mode would need an entry in both
// places and a wider static_assert.
template class JSONSerialization<0>;
template class JSONSerialization<1>;
template class JSONSerialization<2>;

}  // namespace cp
