#ifndef FRAMEWORK_ZG_SERIALIZATION_JSONSERIALIZATION_H
#define FRAMEWORK_ZG_SERIALIZATION_JSONSERIALIZATION_H

#include "Framework/zg/interfaces/SerializationInterface.h"
#include "Framework/zg/serialization/JSONValue.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cp {

/// The JSON serializers of checkpoint streams:
/// - `JSONSerialization<0>` builds a document from the component's values,
/// - `JSONSerialization<1>` stores the values of a parsed document into the
///   component,
/// - `JSONSerialization<2>` compares a parsed document with the component's
///   values and reports each difference through the callback as
///   "<path> is inconsistent: Expected <stored>, found <current>".
///
/// Reading and comparing take array elements in order, whatever their name.
/// The callback is not owned and may be null. Not copyable: the current
/// container points into the owned document.
template <int Mode>
class JSONSerialization : public SerializationInterface
{
    static_assert(Mode >= 0 && Mode <= 2, "0 writes, 1 reads, 2 compares");

public:
    /// The writer: starts from an empty object.
    explicit JSONSerialization(Callback* callback);
    /// The reader and the comparer: work on `document`.
    JSONSerialization(zg::JSONValue document, Callback* callback);
    JSONSerialization(JSONSerialization const&) = delete;
    JSONSerialization& operator=(JSONSerialization const&) = delete;

    void reportMessage(char const* text) override;
    void field(char const* name, std::string* value) override;
    void field(char const* name, bool* value) override;
    void field(char const* name, double* value) override;
    void field(char const* name, int64_t* value) override;
    void field(char const* name, int32_t* value) override;
    void field(char const* name, int16_t* value) override;
    void field(char const* name, int8_t* value) override;
    void field(char const* name, uint64_t* value) override;
    void field(char const* name, uint32_t* value) override;
    void field(char const* name, uint16_t* value) override;
    void field(char const* name, uint8_t* value) override;
    void start_object(char const* name) override;
    void end_object(char const* name) override;
    void start_array(char const* name, uint64_t* count) override;
    void end_array(char const* name) override;
    bool isSaving() override { return Mode != 1; }
    ~JSONSerialization() override;

    /// The document. Moving it out leaves the serializer unusable.
    zg::JSONValue& root() { return m_root; }
    /// False once the comparer has found a difference.
    bool isConsistent() const { return m_consistent; }

private:
    enum class Operation
    {
        Field,
        Object,
        Array
    };

    template <typename T>
    void moveField(char const* name, T* value);
    void addMember(char const* name, zg::JSONValue value, Operation op);
    zg::JSONValue& nextStored(char const* name, Operation op);
    void enter(char const* name, Operation op, uint64_t* count);
    void leave(char const* name, Operation op);
    std::string pathOf(char const* name) const;

    zg::JSONValue m_root;
    std::vector<std::pair<zg::JSONValue*, uint64_t>> m_scopes;
    zg::JSONValue* m_current;
    uint64_t m_index = 0;
    bool m_consistent = true;
    Callback* m_callback;
};

extern template class JSONSerialization<0>;
extern template class JSONSerialization<1>;
extern template class JSONSerialization<2>;

}  // namespace cp

#endif
