#ifndef FRAMEWORK_PV_CORE_ROUTINGSUPPORT_H
#define FRAMEWORK_PV_CORE_ROUTINGSUPPORT_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/zg/ports/Bus.h"

#include <cstdint>

namespace zg {
class Component;
}

namespace pv {

/// Behaviour bits of connectSelected.
enum BusBehaviourMask : std::uint32_t
{
    BusRead = 0x1,
    BusWrite = 0x2,
    BusDebugRead = 0x4,
    BusDebugWrite = 0x8,
    BusBusMapChanged = 0x80,
    BusDiscoverDownstreamChildDVMNodes = 0x100,
    BusDiscoverUpstreamParentDVMNodes = 0x200,
    BusAceSnoopRequest = 0x400,
    BusDebugACESnoopRequest = 0x800,
    BusDoReadAccess = 0x1000,
    BusDoWriteAccess = 0x2000,
};

/// Connects each behaviour of `self` selected by `mask` to the same
/// behaviour of `other` (or disconnects it from everything when `other` is
/// null). Other bits are ignored. Elaboration thread.
void connectSelected(Bus& self, Bus* other, std::uint32_t mask);

/// Base of the handlers that end requests locally (slave pages, aborting
/// endpoints, single-value slaves): complete() attaches the request to this
/// endpoint and runs it.
template <class Access>
class DownstreamRequestEndpoint : public Channel<Access>::Handler
{
public:
    Tx_Result complete(DownstreamRequest<Access>& request) { return request.completeAtEndpoint(*this); }
};

/// The endpoint that answers abort (2): every beat counted done and, with a
/// status array, every beat's status 2. Stateless; one may serve any number
/// of channels. Virtual slot order: destructor, handle.
template <class Access>
class AbortingDownStreamRequestEndpoint : public Channel<Access>::Handler
{
public:
    Tx_Result handle(DownstreamRequest<Access>& request) override;
};

class LegacyAccessAdapterImpl;

/// Serves the legacy behaviours ("read", "write", "debugRead",
/// "debugWrite") of a decoder's, mapper's or slave's input port by replaying
/// each legacy transaction as a request on the port's own "doReadAccess" or
/// "doWriteAccess", so that it is routed like any other request. One per
/// input port; simulation thread only.
class LegacyAccessAdapter
{
public:
    LegacyAccessAdapter();
    ~LegacyAccessAdapter();
    LegacyAccessAdapter(LegacyAccessAdapter const&) = delete;
    LegacyAccessAdapter& operator=(LegacyAccessAdapter const&) = delete;

    /// Serves `port`'s legacy behaviours from now on. `name` is the owning
    /// component's instance name; `owner` the owning component (not owned,
    /// may be null). Binds the four behaviours to this adapter, which must
    /// outlive the binding.
    void attach(Bus& port, char const* name, zg::Component* owner);

    /// The replay: the transaction's attribute block (or zeros with master id
    /// all ones) with bit 19 cleared and bit 18 set for the debug forms and
    /// cleared otherwise; beats, data and status array as given. The
    /// transaction's done count becomes its beat count whatever the result.
    Tx_Result read(ReadTransaction transaction);
    Tx_Result write(WriteTransaction transaction);
    Tx_Result debugRead(ReadTransaction transaction);
    Tx_Result debugWrite(WriteTransaction transaction);

    Bus* port() const { return port_; }
    char const* name() const;
    zg::Component* owner() const { return owner_; }

private:
    Bus* port_ = nullptr;
    LegacyAccessAdapterImpl* impl_ = nullptr;
    zg::Component* owner_ = nullptr;
};

extern template class AbortingDownStreamRequestEndpoint<AccessRead>;
extern template class AbortingDownStreamRequestEndpoint<AccessWrite>;

}  // namespace pv

#endif
