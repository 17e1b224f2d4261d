#ifndef FRAMEWORK_ZG_INTERFACES_SERIALIZABLE_H
#define FRAMEWORK_ZG_INTERFACES_SERIALIZABLE_H

namespace cp {

class SerializationInterface;

/// Base of objects whose state is checkpointed (generated components, clock
/// timers, the bus library's exclusive monitor). Owns nothing.
class Serializable
{
public:
    virtual ~Serializable();
    /// Moves the object's state through `serializer`, in either direction, as
    /// the member or element `name` of the serializer's current container.
    virtual void serialize(char const* name, SerializationInterface* serializer) = 0;
};

}  // namespace cp

#endif
