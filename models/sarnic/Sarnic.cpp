/*
 * Builds the accelerator component around its core and carries control between the two. The
 * constructor feeds the parameters to the core, puts a slave or master child behind each bus port,
 * publishes the signals and installs the core's callbacks. Reset inputs are traced and passed to
 * the core, while the core's outputs come back through the callbacks into the set methods, which
 * trace and drive the ports. The flag disableDevice_, fixed during construction, gates both
 * directions. Trace sources are registered only later, in init.
 */
#include "models/sarnic/Sarnic.h"

#include "Framework/pv/masters/BusMasterFactory.h"
#include "Framework/pv/masters/TransactionMasterControl.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/SignalDrive.h"
#include "models/sarnic/Messages.h"
#include "models/sarnic/SarnicParameters.h"
#include "models/sarnic/core/SarnicCore.h"

#include <utility>

namespace ns_Sarnic {

namespace sarnic_component_detail {

/// The widest access the bus slaves hand on: 8 bytes (log2); the paths decide
/// what they take.
constexpr std::int32_t kSlaveAccessWidth = 3;

zg::Signal::State stateOf(bool level)
{
    return level ? zg::Signal::Set : zg::Signal::Clear;
}

}  // namespace sarnic_component_detail

using namespace sarnic_component_detail;

Sarnic::Sarnic(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : Sarnic(instanceName, context, params, SarnicCore::create())
{
}

Sarnic::Sarnic(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
               std::unique_ptr<SarnicCore> core)
    : zg::Component(instanceName, context), wendra_s_(0), wendra_code_(0), wendra_m_(0), wendra_nvm_(0),
      core_(std::move(core))
{
    // A null context is accepted here and gives the view a null execution component. The component
    // is still under construction, so the view's constructor must not rely on its ports or
    // parameters.
    view_ =
        std::make_unique<SarnicVOKA>(getName(), context != nullptr ? context->getExecutionComponent() : nullptr, *this);
    // Runs before the output callbacks are installed, so disableDevice_ is already valid if the
    // core drives an output as soon as it receives its callback.
    readParameters(params);

    attachSlave(wendra_s_, slaveDevice_, msg::kPortSlave, msg::kSlaveSuffix, context);
    slaveDevice_.read.bindMember<&Sarnic::slaveRead>(this);
    slaveDevice_.write.bindMember<&Sarnic::slaveWrite>(this);
    slaveDevice_.debugRead.bindMember<&Sarnic::slaveDebugRead>(this);
    slaveDevice_.debugWrite.bindMember<&Sarnic::slaveDebugWrite>(this);
    attachSlave(wendra_code_, codeDevice_, msg::kPortCode, msg::kCodeSlaveSuffix, context);
    codeDevice_.read.bindMember<&Sarnic::codeRead>(this);
    codeDevice_.write.bindMember<&Sarnic::codeWrite>(this);
    codeDevice_.debugRead.bindMember<&Sarnic::codeDebugRead>(this);
    codeDevice_.debugWrite.bindMember<&Sarnic::codeDebugWrite>(this);

    // dmaAccess dereferences dmaGenerator_ without a test, so the generator must exist before the
    // core gets the callback; the NVM pair below keeps the same order.
    dmaGenerator_ = attachMaster(wendra_m_, msg::kPortDma, msg::kDmaMasterSuffix, context);
    core_->dmaAccess = [this](bool read, std::uint64_t address, std::uint8_t* data, std::uint32_t length) {
        return dmaAccess(read, address, data, length);
    };
    nvmGenerator_ = attachMaster(wendra_nvm_, msg::kPortNvm, msg::kNvmMasterSuffix, context);
    core_->setNvmAccess([this](bool read, std::uint64_t address, std::uint8_t* data, std::uint32_t length) {
        return nvmAccess(read, address, data, length);
    });
    publishSignals();

    zg::ZGControlProtocol& control = getControlPort();
    control.init.bindMember<&Sarnic::init>(this);
    control.reset.bindMember<&Sarnic::reset>(this);
    std::uint32_t revision = 0;
    registerVOKAInterface("", view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
    core_->setRunLog([this](bool type, char const* message) { runLog(type, message); });
    // Lets the core ask whether RunLog has a listener before it spends time on composing a
    // message.
    core_->setRunLogArmed([this] { return traces_.runlog.isArmed(); });
}

Sarnic::~Sarnic()
{
    // The core goes first because its callbacks capture this component. traces_ and view_ are
    // declared after core_ and would otherwise be destroyed before it, so a callback from the
    // core's destructor would reach dead members.
    core_.reset();
    // The registered interface belongs to view_, so it is withdrawn before the view is deleted.
    unregisterVOKAInterface("");
    view_.reset();
}

void Sarnic::readParameters(zg::Params const& params)
{
    // Table-driven: a row holds the parameter's name and a pointer to a core setter, and kind
    // selects both the type to read and which of the three pointers to call.
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        ParameterRow const& row = kParameterRows[i];
        zg::Params::ConstEntry const entry(params, row.name);
        switch (row.kind) {
        case ParameterRow::Text: {
            std::string value;
            entry.getString(value);
            (core_.get()->*row.text)(std::move(value));
            break;
        }
        case ParameterRow::Flag: {
            bool value = false;
            entry.getBool(value);
            (core_.get()->*row.flag)(value);
            break;
        }
        case ParameterRow::Number: {
            std::uint32_t value = 0;
            entry.getUint32(value);
            (core_.get()->*row.number)(value);
            break;
        }
        }
    }
    // Read back after the loop, once the core has taken in the whole table. This is a copy, so a
    // later change in the core's configuration would not reach it.
    disableDevice_ = core_->configuration().DISABLE_DEVICE;
}

void Sarnic::attachSlave(pv::Bus& port, pv::Device& device, char const* name, char const* suffix,
                         zg::SimulationContext* context)
{
    // Forms the chain from published port to slave to device. A width of 3 allows beats of up to 1
    // << 3 = 8 bytes, so the register path has to reject other widths itself.
    pv::BusSlave* const slave = pv::createBusSlave(makeChildName(suffix), context, 0, kSlaveAccessWidth);
    addBusSlave(slave);
    publishPort(name, &port);
    zg::Port::connectToWithResult(&port, &slave->wendra_s);
    zg::Port::connectToWithResult(&slave->device, &device);
}

pv::TransactionGenerator* Sarnic::attachMaster(pv::Bus& port, char const* name, char const* suffix,
                                               zg::SimulationContext* context)
{
    pv::BusMasterFactory* const factory = pv::BusMasterFactory::create();
    zg::ComponentBase* const master = factory->instantiate(makeChildName(suffix), context, zg::Params());
    // Gives back the reference obtained from create; the factory is not needed once the master
    // exists.
    factory->dereference();
    addBusSlave(master);
    publishPort(name, &port);
    // The initiating end comes first: here the child master, in attachSlave the published port.
    zg::Port::connectToWithResult(master->getPort(msg::kChildMasterBus), &port);
    pv::TransactionMasterControl control;
    zg::Port::connectToWithResult(&control, master->getPort(msg::kChildMasterControl));
    // The component keeps the generator as a raw pointer and does not delete it.
    return control.createTransactionGenerator();
}

void Sarnic::publishSignals()
{
    publishPort(msg::kPortIrq, &irq_);
    core_->setIrqOutput([this](bool level) { setIrq(level); });
    publishPort(msg::kPortIsIdle, &is_idle_);
    core_->setIdleOutput([this](bool level) { setIdle(level); });
    // No behaviour is bound to the clock, so its ticks have no effect here.
    publishPort(msg::kPortCoreClk, &core_clk_);
    publishPort(msg::kPortSysRstN, &sys_rst_n_);
    sys_rst_n_.setValue.bindMember<&Sarnic::onSysRstN>(this);
    publishPort(msg::kPortPoResetN, &po_reset_n_);
    po_reset_n_.setValue.bindMember<&Sarnic::onPoResetN>(this);
    zg::publishPortArray(this, msg::kPortDcuEn, dcu_en_, kDcuEnCount);
    core_->setDcuEnableOutput([this](std::uint32_t index, bool level) { setDcuEnable(index, level); });
    publishPort(msg::kPortLcs, &lcs_);
    core_->setLcsOutput([this](std::uint32_t value) { setLcs(value); });
}

void Sarnic::init()
{
    if (disableDevice_)
        return;
    view_->setupRegisters();
    traces_.registerSources(view_->getComponentTrace());
}

void Sarnic::reset(int level)
{
    if (!disableDevice_)
        core_->resetCore(level);
}

void Sarnic::onSysRstN(zg::Signal::State state)
{
    if (disableDevice_)
        return;
    // Set counts as asserted, without inversion, in both reset handlers.
    bool const asserted = state == zg::Signal::Set;
    // Fired before the core is told, so the reset event precedes those that the core's reaction
    // causes.
    traces_.interface_sys_rst_n.fire(asserted);
    core_->onSystemReset(asserted);
}

void Sarnic::onPoResetN(zg::Signal::State state)
{
    if (disableDevice_)
        return;
    bool const asserted = state == zg::Signal::Set;
    traces_.interface_po_reset_n.fire(asserted);
    core_->onPowerOnReset(asserted);
}

void Sarnic::setIrq(bool level)
{
    // An unconnected port gets neither event nor value, and nothing here replays the level when a
    // connection is made later.
    if (disableDevice_ || !zg::isConnected(irq_))
        return;
    traces_.interface_irq.fire(level);
    irq_.setValue(stateOf(level));
}

void Sarnic::setIdle(bool level)
{
    if (disableDevice_ || !zg::isConnected(is_idle_))
        return;
    traces_.interface_is_idle.fire(level);
    is_idle_.setValue(stateOf(level));
}

void Sarnic::setDcuEnable(std::uint32_t index, bool level)
{
    // The range test must stand before the array access: index 127 is the last line, and 128 is
    // dropped silently.
    if (disableDevice_ || index >= kDcuEnCount || !zg::isConnected(dcu_en_[index]))
        return;
    traces_.interface_dcu_en.fire(index, level);
    dcu_en_[index].setValue(stateOf(level));
}

void Sarnic::setLcs(std::uint32_t value)
{
    // For this value port, an empty peer list of setValue is the test for being unconnected.
    if (disableDevice_ || lcs_.setValue.getPeers().empty())
        return;
    traces_.interface_lcs.fire(value);
    lcs_.setValue(value);
}

void Sarnic::runLog(bool type, char const* message)
{
    traces_.runlog.fire(type, message);
}

}  // namespace ns_Sarnic
