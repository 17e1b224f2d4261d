#ifndef FRAMEWORK_PV_MAPPER_LEGACYMASTERADAPTER_H
#define FRAMEWORK_PV_MAPPER_LEGACYMASTERADAPTER_H

#include "Framework/zg/ports/Bus.h"

#include <memory>
#include <string>

namespace zg {
class Component;
}

namespace pv {

class wendramaster_t;

/// Serves the legacy behaviours ("read", "write", "debugRead",
/// "debugWrite") of a bus mapper's input port: on the first legacy access it
/// makes a bus-master wrapper (index 0, the adapter's name and component, no
/// snoop owner, no logger), connects it to the port, and from then on sends
/// each legacy access as one random-context read or write through it, so
/// that it enters the port like any request of a bus master.
///
/// Ownership: the mapper owns the adapter (a member); the adapter owns the
/// wrapper; the wrapper's inner bus master belongs to the adapter's
/// component (the mapper), or to the wrapper when no component was given.
/// The wrapper is never given a logger, so a logger that contains a mapper
/// is never owned by anything below that mapper.
///
/// Simulation thread for accesses; attach and destruction on the
/// elaborating thread. The port and the component must outlive the adapter.
class LegacyMasterAdapter
{
public:
    LegacyMasterAdapter();
    ~LegacyMasterAdapter();
    LegacyMasterAdapter(LegacyMasterAdapter const&) = delete;
    LegacyMasterAdapter& operator=(LegacyMasterAdapter const&) = delete;

    /// Serves `port`'s legacy behaviours from now on (binds the four to this
    /// adapter). `name` names the wrapper and its inner master; `owner` (may
    /// be null) adopts the inner master.
    void attach(Bus& port, char const* name, zg::Component* owner);

    /// The access with the transaction's attribute block (or zeros with
    /// master id all ones), bit 18 set for the debug forms and cleared
    /// otherwise; beats, data and beat status as given. The transaction's
    /// done count becomes its beat count whatever the result.
    Tx_Result read(ReadTransaction transaction);
    Tx_Result write(WriteTransaction transaction);
    Tx_Result debugRead(ReadTransaction transaction);
    Tx_Result debugWrite(WriteTransaction transaction);

    Bus* port() const { return port_; }
    char const* name() const { return name_.c_str(); }
    zg::Component* owner() const { return owner_; }
    /// Null until the first legacy access.
    wendramaster_t* master() const { return master_.get(); }

private:
    wendramaster_t& wrapper();
    template <class Transaction>
    Tx_Result send(Transaction& transaction, bool debug);

    Bus* port_ = nullptr;
    zg::Component* owner_ = nullptr;
    std::string name_;
    std::unique_ptr<wendramaster_t> master_;
};

}  // namespace pv

#endif
