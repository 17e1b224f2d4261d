#ifndef FRAMEWORK_PV_MAPPER_WENDRASLAVE_H
#define FRAMEWORK_PV_MAPPER_WENDRASLAVE_H

#include "Framework/components/ports/BusSlaveControl.h"
#include "Framework/components/ports/WendraMapperControl.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>
#include <string>

namespace zg {
class Component;
class ComponentBase;
class SimulationContext;
}  // namespace zg

namespace pv {

class BusSlave;
class RemapRequest;
struct slave_config_t;

/// A bus port for hand-written components that serve a register window:
/// the owner publishes the wrapper as its bus port, implements device_if and
/// calls buildInnerComponents once while it is constructed, before its ports
/// are connected. Behind the port sit a generic bus slave whose device
/// accesses go to the interface and, when routing is asked for, a bus mapper
/// "<name>[<index>]_router" whose remap decisions go to the interface too.
/// Every call into the interface carries the wrapper's index, which tells
/// several wrappers of one owner apart.
///
/// Ownership: with an owner component, the owner owns the inner slave and
/// the router (zg::Component::addBusSlave); without one the wrapper owns both
/// and deletes them with itself. The wrapper never owns the interface.
/// Simulation thread only.
class wendraslave_t : public Bus
{
public:
    /// What the owner implements. Accesses see the slave's view of the
    /// window (addresses relative to the window, reduced modulo its size).
    class device_if
    {
    public:
        virtual ~device_if();
        virtual Tx_Result read(std::uint32_t index, ReadTransaction transaction) = 0;
        virtual Tx_Result write(std::uint32_t index, WriteTransaction transaction) = 0;
        virtual Tx_Result debugRead(std::uint32_t index, ReadTransaction transaction) = 0;
        virtual Tx_Result debugWrite(std::uint32_t index, WriteTransaction transaction) = 0;
        /// The route for an access to the 4 KiB page at pageBase (only asked
        /// with routing): 0 reaches the slave, 0xFFFFFFFE completes the access
        /// without effect, anything else aborts it. attributes is the
        /// transaction's own block; changes to it travel on with the access.
        virtual unsigned remapPage(std::uint32_t index, TransactionAttributes* attributes, std::uint64_t pageBase,
                                   bool isRead) = 0;
        /// The route for a remap request; by default remapPage with the
        /// request's live attributes, page base and direction.
        virtual unsigned remap(std::uint32_t index, RemapRequest& request);
    };

    wendraslave_t();
    ~wendraslave_t() override;
    wendraslave_t(wendraslave_t const&) = delete;
    wendraslave_t& operator=(wendraslave_t const&) = delete;

    /// Builds the inner slave ("<name>[<index>]", made into owner's child
    /// name when owner is given) of `size` bytes and, with `routing`, the
    /// 64-output router "<name>[<index>]_router" in front of it, built
    /// without a simulation context; passes a copy of `config` to the slave.
    /// Only the router's output 0 leads to the slave: a route above 0 ends
    /// with status 2. Runs once; `interface` must outlive the wrapper.
    void buildInnerComponents(zg::SimulationContext* context, std::uint32_t index, std::string const& name,
                              std::uint64_t size, device_if* interface, zg::Component* owner,
                              slave_config_t const& config, bool routing);

    /// The inner slave (null before buildInnerComponents).
    BusSlave* slave() const { return slave_; }
    /// The router, or null without routing.
    zg::ComponentBase* router() const { return router_; }

private:
    void build(zg::SimulationContext* context, std::uint32_t index, std::string const& name, std::uint64_t size,
               device_if* interface, zg::Component* owner, slave_config_t const& config, std::uint32_t routes);

    Tx_Result deviceRead(ReadTransaction transaction);
    Tx_Result deviceWrite(WriteTransaction transaction);
    Tx_Result deviceDebugRead(ReadTransaction transaction);
    Tx_Result deviceDebugWrite(WriteTransaction transaction);
    unsigned routerRemap(RemapRequest& request);

    Device device_;
    BusSlaveControl slaveControl_;
    WendraMapperControl mapperControl_;
    zg::ComponentBase* router_ = nullptr;
    BusSlave* ownedSlave_ = nullptr;
    zg::ComponentBase* ownedRouter_ = nullptr;
    std::uint32_t index_ = 0;
    device_if* interface_ = nullptr;
    BusSlave* slave_ = nullptr;
};

}  // namespace pv

#endif
