#include "Framework/components/ports/GeneratedPorts.h"

namespace generated_ports_detail {

void nameProtocol(zg::Port& port, char const* name)
{
    if (name != nullptr)
        port.setProtocolName(name);
}

template <class Port>
void NoDefaults(Port&)
{
}

template <class Signature>
struct Ignore;

template <class... Args>
struct Ignore<void(Args...)>
{
    static void call(void*, Args...) {}
};

// A value sent on an unconnected value port is dropped without a message.
template <class Port>
void DropUnconnectedValue(Port& port)
{
    using Connector = decltype(port.setValue);
    port.setValue.bindDefault(&port, &Ignore<typename Connector::Signature>::call);
}

// Each provide*Storage call goes through the port's own Ex connector, so it
// reaches whatever implements the Ex behaviour, with zero latencies.
void StorageToEx(Meridan_NMS::WendraSlaveControl_63& port)
{
    using Port = Meridan_NMS::WendraSlaveControl_63;
    port.provideReadStorage.bindDefault(
        &port, [](void* self, unsigned long long start, unsigned long long end, unsigned char const* storage) {
            static_cast<Port*>(self)->provideReadStorageEx(start, end, storage, 0.0);
        });
    port.provideWriteStorage.bindDefault(
        &port, [](void* self, unsigned long long start, unsigned long long end, unsigned char* storage) {
            static_cast<Port*>(self)->provideWriteStorageEx(start, end, storage, 0.0);
        });
    port.provideReadWriteStorage.bindDefault(
        &port, [](void* self, unsigned long long start, unsigned long long end, unsigned char* storage) {
            static_cast<Port*>(self)->provideReadWriteStorageEx(start, end, storage, 0.0, 0.0);
        });
}

}  // namespace generated_ports_detail

#define MERIDAN_PROTOCOL(Stem, ProtocolName, Defaults)                                                                 \
    protocol_##Stem::~protocol_##Stem() = default;                                                                     \
    Meridan_NMS::protocol_##Stem##__Implementation::~protocol_##Stem##__Implementation() = default;                    \
    Meridan_NMS::Stem##_63::Stem##_63() : protocolObject(this)                                                         \
    {                                                                                                                  \
        enterBehaviours();                                                                                             \
        generated_ports_detail::nameProtocol(*this, ProtocolName);                                                     \
        generated_ports_detail::Defaults(*this);                                                                       \
    }                                                                                                                  \
    Meridan_NMS::Stem##_63::~Stem##_63() = default;                                                                    \
    void Meridan_NMS::Stem##_63::enterBehaviours()                                                                     \
    {
#define MERIDAN_BEHAVIOUR(Stem, Kind, name, Result, Arity, Types) addBehaviour(#name, &(name));
#define MERIDAN_PROTOCOL_END(Stem) }
#include "Framework/components/ports/ProtocolTable.def"
#undef MERIDAN_PROTOCOL
#undef MERIDAN_BEHAVIOUR
#undef MERIDAN_PROTOCOL_END
