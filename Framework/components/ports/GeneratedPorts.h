#ifndef FRAMEWORK_COMPONENTS_PORTS_GENERATEDPORTS_H
#define FRAMEWORK_COMPONENTS_PORTS_GENERATEDPORTS_H

// The port classes of the generated components, one per protocol of
// ProtocolTable.def, each with its protocol interface and protocol object:
//   protocol_<Stem>: one pure operation per behaviour, in protocol order;
//   Meridan_NMS::protocol_<Stem>__Implementation: forwards each operation to
//     the connector of the same name of the port that holds it;
//   Meridan_NMS::<Stem>_63: a zg::Port with one connector per behaviour, named
//     after it, then the protocol object `protocolObject`.
// A component binds its implementations to the connectors of the ports it
// holds (bind, bindMember) and calls the behaviours that its peers implement
// either on the connector (port.setValue(...)) or on the protocol object; both
// are the same call. Ports are built, bound and connected on the thread that
// builds the platform and called on the simulation thread; nothing locks.

#include "Framework/components/ports/Messages.h"
#include "Framework/components/ports/PortExpansion.h"
#include "Framework/components/ports/ProtocolTypes.h"
#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Messages.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/Messages.h"
#include "Framework/zg/ports/PVTypes.h"
#include "Framework/zg/ports/Signal.h"

#include <iosfwd>
#include <string>
#include <vector>

// The protocol interfaces.
#define MERIDAN_PROTOCOL(Stem, ProtocolName, Defaults)                                                                 \
    class protocol_##Stem                                                                                              \
    {                                                                                                                  \
    public:                                                                                                            \
        protocol_##Stem() = default;                                                                                   \
        protocol_##Stem(protocol_##Stem const&) = delete;                                                              \
        protocol_##Stem& operator=(protocol_##Stem const&) = delete;                                                   \
        virtual ~protocol_##Stem();
#define MERIDAN_BEHAVIOUR(Stem, Kind, name, Result, Arity, Types) virtual Result name(MERIDAN_PARAMS(Arity, Types)) = 0;
#define MERIDAN_PROTOCOL_END(Stem)                                                                                     \
    }                                                                                                                  \
    ;
#include "Framework/components/ports/ProtocolTable.def"
#undef MERIDAN_PROTOCOL
#undef MERIDAN_BEHAVIOUR
#undef MERIDAN_PROTOCOL_END

namespace Meridan_NMS {

// The protocol objects, declared before the ports that hold them.
#define MERIDAN_PROTOCOL(Stem, ProtocolName, Defaults)                                                                 \
    class Stem##_63;                                                                                                   \
    class protocol_##Stem##__Implementation : public ::protocol_##Stem                                                 \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit protocol_##Stem##__Implementation(Stem##_63* port) : port_(port) {}                                   \
        ~protocol_##Stem##__Implementation() override;
#define MERIDAN_BEHAVIOUR(Stem, Kind, name, Result, Arity, Types) Result name(MERIDAN_PARAMS(Arity, Types)) override;
#define MERIDAN_PROTOCOL_END(Stem)                                                                                     \
private:                                                                                                               \
    Stem##_63* port_;                                                                                                  \
    }                                                                                                                  \
    ;
#include "Framework/components/ports/ProtocolTable.def"
#undef MERIDAN_PROTOCOL
#undef MERIDAN_BEHAVIOUR
#undef MERIDAN_PROTOCOL_END

// The ports.
#define MERIDAN_PROTOCOL(Stem, ProtocolName, Defaults)                                                                 \
    class Stem##_63 : public zg::Port                                                                                  \
    {                                                                                                                  \
    public:                                                                                                            \
        Stem##_63();                                                                                                   \
        ~Stem##_63() override;
#define MERIDAN_BEHAVIOUR(Stem, Kind, name, Result, Arity, Types) MERIDAN_CONNECTOR_MEMBER(Kind, name, Result, Types)
#define MERIDAN_PROTOCOL_END(Stem)                                                                                     \
    protocol_##Stem##__Implementation protocolObject;                                                                  \
                                                                                                                       \
private:                                                                                                               \
    void enterBehaviours();                                                                                            \
    }                                                                                                                  \
    ;
#include "Framework/components/ports/ProtocolTable.def"
#undef MERIDAN_PROTOCOL
#undef MERIDAN_BEHAVIOUR
#undef MERIDAN_PROTOCOL_END

// The operations of the protocol objects: one call of the port's connector.
#define MERIDAN_PROTOCOL(Stem, ProtocolName, Defaults)
#define MERIDAN_BEHAVIOUR(Stem, Kind, name, Result, Arity, Types)                                                      \
    inline Result protocol_##Stem##__Implementation::name(MERIDAN_PARAMS(Arity, Types))                                \
    {                                                                                                                  \
        return port_->name(MERIDAN_ARGS_##Arity);                                                                      \
    }
#define MERIDAN_PROTOCOL_END(Stem)
#include "Framework/components/ports/ProtocolTable.def"
#undef MERIDAN_PROTOCOL
#undef MERIDAN_BEHAVIOUR
#undef MERIDAN_PROTOCOL_END

}  // namespace Meridan_NMS

#endif
