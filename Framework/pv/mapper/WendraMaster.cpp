#include "Framework/pv/mapper/WendraMaster.h"

#include "Framework/pv/mapper/Messages.h"
#include "Framework/pv/mapper/WendraLoggerFactory.h"
#include "Framework/pv/masters/BusMasterFactory.h"
#include "Framework/pv/masters/Messages.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/parameters/Params.h"

#include <cassert>

namespace pv {

namespace {

namespace text = msg::logger;

zg::ComponentBase* makeComponent(zg::BasicComponentFactory* factory, std::string const& instanceName,
                                 zg::SimulationContext* context, zg::Params const& params)
{
    zg::ComponentBase* const made = factory->instantiate(instanceName, context, params);
    factory->dereference();
    return made;
}

}  // namespace

wendramaster_t::wendramaster_t() = default;

wendramaster_t::~wendramaster_t()
{
    delete generator_;
    generator_ = nullptr;
    if (owner_ != nullptr) {
        aceSnoopRequest.unbindMember<&wendramaster_t::onSnoop>(this);
        debugACESnoopRequest.unbindMember<&wendramaster_t::onDebugSnoop>(this);
        owner_ = nullptr;
    }
    if (ownsInner_) {
        delete master_;
        delete logger_;
    }
    delete loggerPort_;
}

void wendramaster_t::init(std::uint32_t index, std::string const& name, zg::Component* component,
                          zg::SimulationContext* loggerContext, snoop_owner_t* owner, bool withLogger)
{
    assert(generator_ == nullptr && "a bus-master wrapper is initialised once");
    owner_ = owner;
    index_ = index;
    std::string const innerName = name + "[" + std::to_string(index) + text::kWrapperNameSuffix;
    std::string const instanceName = component != nullptr ? component->makeChildName(innerName) : innerName;

    // The inner master has no simulation context, so no trace stub, and reads
    // no parameters; components do not copy their parameter map, hence the
    // one that outlives them all.
    static zg::Params const noParameters;
    master_ = makeComponent(BusMasterFactory::create(), instanceName, nullptr, noParameters);
    if (withLogger)
        logger_ = makeComponent(WendraLoggerFactory::create(), instanceName, loggerContext, noParameters);

    if (component != nullptr) {
        component->addBusSlave(master_);
        if (logger_ != nullptr)
            component->addBusSlave(logger_);
    } else {
        ownsInner_ = true;
    }

    zg::Port::connectToWithResult(&control, master_->getPort(msg::masters::kControlPort));
    zg::Port* const masterBus = master_->getPort(msg::masters::kBusPort);
    if (logger_ == nullptr) {
        zg::Port::connectToWithResult(masterBus, this);
    } else {
        zg::Port* const loggerInput = logger_->getPort(msg::mapper::kInputPort);
        loggerPort_ = new Bus;
        zg::Port::connectToWithResult(loggerPort_, loggerInput);
        zg::Port::connectToWithResult(masterBus, loggerInput);
        zg::Port::connectToWithResult(logger_->getPort(msg::mapper::kOutputPort), this);
    }

    if (owner != nullptr) {
        aceSnoopRequest.bindMember<&wendramaster_t::onSnoop>(this);
        debugACESnoopRequest.bindMember<&wendramaster_t::onDebugSnoop>(this);
    }

    generator_ = control.createRandomContextTransactionGenerator();
    if (generator_ != nullptr)
        generator_->setAccessHint(1000);
}

void wendramaster_t::init(std::uint32_t index, std::string const& name, zg::Component* component, snoop_owner_t* owner)
{
    init(index, name, component, nullptr, owner, false);
}

void wendramaster_t::setAccessHint(std::uint32_t hint)
{
    if (generator_ != nullptr)
        generator_->setAccessHint(hint);
}

Tx_Result wendramaster_t::read(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                               RandomContextAccess& access)
{
    if (generator_ == nullptr)
        return Tx_Result();
    return generator_->read(attributes, head, address, access);
}

Tx_Result wendramaster_t::write(TransactionAttributes const& attributes, RequestHead& head, std::uint64_t address,
                                RandomContextAccess access)
{
    if (generator_ == nullptr)
        return Tx_Result();
    return generator_->write(attributes, head, address, access);
}

void wendramaster_t::onSnoop(ACE::SnoopRequest* request)
{
    owner_->aceSnoopRequest(index_, request);
}

void wendramaster_t::onDebugSnoop(ACE::SnoopRequest* request)
{
    owner_->debugACESnoopRequest(index_, request);
}

}  // namespace pv
