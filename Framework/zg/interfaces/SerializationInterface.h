#ifndef FRAMEWORK_ZG_INTERFACES_SERIALIZATIONINTERFACE_H
#define FRAMEWORK_ZG_INTERFACES_SERIALIZATIONINTERFACE_H

#include <cstdint>
#include <string>

namespace cp {

/// One open checkpoint stream, through which a component moves its fields.
///
/// The component makes the same sequence of calls whether saving, restoring
/// or comparing: `isSaving` tells whether the serializer takes the values
/// behind the pointers (saving, comparing) or stores into them (restoring).
/// Inside an object every field, object and array is named; inside an array
/// they are unnamed (null). Every start is matched by an end with the same
/// name. Failures throw `zg::JSONValue::SerializationException` or one of its
/// subclasses. Used by one thread at a time.
class SerializationInterface
{
public:
    /// Receives the messages of a serializer (inconsistencies found when
    /// comparing).
    class Callback
    {
    public:
        virtual void reportMessage(char const* text) = 0;
        virtual ~Callback();
    };

    virtual void reportMessage(char const* text) = 0;
    virtual void field(char const* name, std::string* value) = 0;
    virtual void field(char const* name, bool* value) = 0;
    virtual void field(char const* name, double* value) = 0;
    virtual void field(char const* name, int64_t* value) = 0;
    virtual void field(char const* name, int32_t* value) = 0;
    virtual void field(char const* name, int16_t* value) = 0;
    virtual void field(char const* name, int8_t* value) = 0;
    virtual void field(char const* name, uint64_t* value) = 0;
    virtual void field(char const* name, uint32_t* value) = 0;
    virtual void field(char const* name, uint16_t* value) = 0;
    virtual void field(char const* name, uint8_t* value) = 0;
    virtual void start_object(char const* name) = 0;
    virtual void end_object(char const* name) = 0;
    /// When restoring, the element count of the array is stored through `count`
    /// (when not null); when saving, `count` is not used.
    virtual void start_array(char const* name, uint64_t* count) = 0;
    virtual void end_array(char const* name) = 0;
    virtual bool isSaving() = 0;
    virtual ~SerializationInterface();
};

}  // namespace cp

#endif
