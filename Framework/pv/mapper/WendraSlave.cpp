#include "Framework/pv/mapper/WendraSlave.h"

#include "Framework/pv/mapper/Messages.h"
#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/mapper/WendraMapperFactory.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/memory/SlaveConfig.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/parameters/Params.h"

namespace pv {

namespace {

// The widest access of the inner slave: 8 bytes.
constexpr std::int32_t kInnerSlaveWidth = 3;
// Outputs of the router beyond output 0 stay unconnected.
constexpr std::uint32_t kRouterRoutes = 63;

// The router's parameters: none. The component part of the router may keep
// a pointer to them for as long as it lives, which can be past the wrapper.
zg::Params const& noParameters()
{
    static zg::Params const none;
    return none;
}

}  // namespace

wendraslave_t::device_if::~device_if() = default;

unsigned wendraslave_t::device_if::remap(std::uint32_t index, RemapRequest& request)
{
    return remapPage(index, request.liveAttributes, request.address & ~std::uint64_t{0xFFF}, request.isRead != 0);
}

wendraslave_t::wendraslave_t() = default;

wendraslave_t::~wendraslave_t()
{
    device_.read.unbindMember<&wendraslave_t::deviceRead>(this);
    device_.write.unbindMember<&wendraslave_t::deviceWrite>(this);
    device_.debugRead.unbindMember<&wendraslave_t::deviceDebugRead>(this);
    device_.debugWrite.unbindMember<&wendraslave_t::deviceDebugWrite>(this);
    mapperControl_.remap.unbindMember<&wendraslave_t::routerRemap>(this);
    // The router leads to the slave: it goes first.
    delete ownedRouter_;
    delete ownedSlave_;
}

void wendraslave_t::buildInnerComponents(zg::SimulationContext* context, std::uint32_t index, std::string const& name,
                                         std::uint64_t size, device_if* interface, zg::Component* owner,
                                         slave_config_t const& config, bool routing)
{
    build(context, index, name, size, interface, owner, config, routing ? kRouterRoutes : 0);
}

void wendraslave_t::build(zg::SimulationContext* context, std::uint32_t index, std::string const& name,
                          std::uint64_t size, device_if* interface, zg::Component* owner, slave_config_t const& config,
                          std::uint32_t routes)
{
    index_ = index;
    interface_ = interface;
    std::string const text = name + "[" + std::to_string(index) + "]";

    slave_ = createBusSlave(owner != nullptr ? owner->makeChildName(text) : text, context, size, kInnerSlaveWidth);
    if (owner != nullptr)
        owner->addBusSlave(slave_);
    else
        ownedSlave_ = slave_;

    zg::Port::connectToWithResult(&slave_->device, &device_);
    device_.read.bindMember<&wendraslave_t::deviceRead>(this);
    device_.write.bindMember<&wendraslave_t::deviceWrite>(this);
    device_.debugRead.bindMember<&wendraslave_t::deviceDebugRead>(this);
    device_.debugWrite.bindMember<&wendraslave_t::deviceDebugWrite>(this);
    zg::Port::connectToWithResult(&slaveControl_, &slave_->control);

    if (routes != 0) {
        zg::BasicComponentFactory* const factory =
            routes + 1 > 128  ? WendraMapper256Factory::create()
            : routes + 1 > 64 ? WendraMapper128Factory::create()
                              : static_cast<zg::BasicComponentFactory*>(WendraMapperFactory::create());
        std::string const routerText = text + msg::slavewrap::kRouterSuffix;
        router_ = factory->instantiate(owner != nullptr ? owner->makeChildName(routerText) : routerText, nullptr,
                                       noParameters());
        factory->dereference();
        if (owner != nullptr)
            owner->addBusSlave(router_);
        else
            ownedRouter_ = router_;
        zg::Port::connectToWithResult(router_->getPort(msg::mapper::kControlPort), &mapperControl_);
        mapperControl_.remap.bindMember<&wendraslave_t::routerRemap>(this);
        zg::Port::connectToWithResult(this, router_->getPort(msg::mapper::kInputPort));
        zg::Port::connectToWithResult(router_->getIndexedPort(msg::mapper::kOutputPort, 0), &slave_->wendra_s);
    } else {
        zg::Port::connectToWithResult(this, &slave_->wendra_s);
    }

    if (!slaveControl_.configure.getBindingSet()->empty()) {
        slave_config_t copy = config;
        slaveControl_.configure(&copy);
    }
}

Tx_Result wendraslave_t::deviceRead(ReadTransaction transaction)
{
    return interface_->read(index_, transaction);
}

Tx_Result wendraslave_t::deviceWrite(WriteTransaction transaction)
{
    return interface_->write(index_, transaction);
}

Tx_Result wendraslave_t::deviceDebugRead(ReadTransaction transaction)
{
    return interface_->debugRead(index_, transaction);
}

Tx_Result wendraslave_t::deviceDebugWrite(WriteTransaction transaction)
{
    return interface_->debugWrite(index_, transaction);
}

unsigned wendraslave_t::routerRemap(RemapRequest& request)
{
    return interface_->remap(index_, request);
}

}  // namespace pv
