#include "models/firewall/Firewall.h"

#include "Framework/pv/mapper/WendraLoggerFactory.h"
#include "Framework/pv/mapper/WendraMapperFactory.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/SignalDrive.h"
#include "models/firewall/Firewall_VOKA.h"
#include "models/firewall/Messages.h"
#include "models/registers/RegisterWindow.h"

#include <cstring>

namespace Firewall_ns {

namespace firewall_detail {

using FirewallComponent_ns::FirewallComponent;
using FirewallComponent_ns::kComponentCount;

pv::Tx_Result ok()
{
    return pv::Tx_Result(1);
}
pv::Tx_Result abortResult()
{
    return pv::Tx_Result(2);
}

/// The offset within its window: what the register trace events report.
std::uint64_t windowOffset(std::uint32_t offset)
{
    return offset & (FirewallComponent::kWindowSize - 1);
}

bool isSecure(std::uint32_t attributeWord)
{
    return (attributeWord & pv::TransactionAttributes::kNonSecure) == 0;
}

}  // namespace firewall_detail

using namespace firewall_detail;

Firewall::Firewall(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : zg::Component(instanceName, context), wendra_program_iface_(0)
{
    for (auto& component : components_)
        component = std::make_unique<FirewallComponent>();
    interrupts_.attachOutputs(&irq_signal_, &irq_signal_tamper_);
    zg::driveIfConnected(irq_signal_, zg::Signal::Clear);
    zg::driveIfConnected(irq_signal_tamper_, zg::Signal::Clear);

    publishPort(msg::kPortReset, &reset_signal_);
    reset_signal_.setValue.bindMember<&Firewall::onReset>(this);
    publishPort(msg::kPortIrq, &irq_signal_);
    publishPort(msg::kPortIrqTamper, &irq_signal_tamper_);
    publishPort(msg::kPortLockdown, &lockdown_);
    lockdown_.setValue.bindMember<&Firewall::onLockdown>(this);
    for (std::uint32_t i = 0; i < kComponentCount; ++i)
        publishIndexedPeerPort(msg::kPortComponentS, i, &wendra_component_s_[i]);
    for (std::uint32_t i = 0; i < kComponentCount; ++i)
        publishIndexedPeerPort(msg::kPortComponentM, i, &wendra_component_m_[i]);

    publishPort(msg::kPortProgram, &wendra_program_iface_);
    ZimpaNS::attachRegisterWindow<&Firewall::programRead, &Firewall::programWrite>(
        *this, this, wendra_program_iface_, device_, msg::kBusSlaveName, context, kProgramSize);

    for (std::uint32_t i = 0; i < kComponentCount; ++i)
        buildPath(i, context, params);

    view_ = std::make_unique<Firewall_VOKA>(getName(), context != nullptr ? context->getExecutionComponent() : nullptr,
                                            *this);
    std::uint32_t revision = 0;
    registerVOKAInterface("", view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
    traces_.registerWith(view_->getComponentTrace());
    traces_.initialised.fire();
}

Firewall::~Firewall()
{
    unregisterVOKAInterface("");
    view_.reset();
}

void Firewall::buildPath(std::uint32_t index, zg::SimulationContext* context, zg::Params const& params)
{
    std::string const number = std::to_string(index);
    std::string const loggerName = msg::kLoggerPrefix + number;
    std::string const mapperName = msg::kMapperPrefix + number;
    pv::WendraLoggerFactory* const loggerFactory = pv::WendraLoggerFactory::create();
    zg::ComponentBase* const logger =
        loggerFactory->instantiate(makeChildName(loggerName), context, zg::Params::childParams(params, loggerName));
    loggerFactory->dereference();
    addBusSlave(logger);
    pv::WendraMapperFactory* const mapperFactory = pv::WendraMapperFactory::create();
    zg::ComponentBase* const mapper =
        mapperFactory->instantiate(makeChildName(mapperName), context, zg::Params::childParams(params, mapperName));
    mapperFactory->dereference();
    addBusSlave(mapper);

    FirewallComponent& component = *components_[index];
    FirewallComponent_ns::FirewallComponentConfig const config =
        FirewallComponent_ns::readFirewallComponentConfig(index, params, *this);
    if (index == 0) {
        config_ = config;
        block_.setUp(&config_, &interrupts_, &lockdownControl_);
    }
    component.setUp(config, interrupts_, lockdownControl_);

    publishPort(msg::kPortAliasM + number, &wendra_component_m_[index]);
    publishPort(msg::kPortAliasS + number, &wendra_component_s_[index]);
    zg::Port::connectToWithResult(&wendra_component_s_[index], logger->getPort(msg::kChildBusIn));
    zg::Port::connectToWithResult(logger->getPort(msg::kChildBusOut), mapper->getPort(msg::kChildBusIn));
    zg::Port::connectToWithResult(mapper->getPort(msg::kMapperOutput0), &wendra_component_m_[index]);
    zg::Port::connectToWithResult(mapper->getPort(msg::kChildControl), &component.mapperControl());
    component.mapperControl().remap.bindMember<&FirewallComponent::remap>(&component);
}

Firewall::Bank Firewall::bankOnComponent0(bool secure) const
{
    return config_.SE_LVL == 2 && !secure ? FirewallComponent_ns::NonSecureBank : FirewallComponent_ns::SecureBank;
}

std::uint32_t Firewall::windowRead(std::uint32_t offset, bool secure, bool& took)
{
    took = offset < kProgramSize;
    if (!took)
        return 0;
    std::uint32_t const index = offset / FirewallComponent::kWindowSize;
    std::uint32_t const local = static_cast<std::uint32_t>(windowOffset(offset));
    if (index != 0)
        return components_[index]->read(local, secure);
    // Window 0: the firewall's block and FC 0 share it without overlap.
    if (FirewallComponent_ns::FirewallRegisterBlock::decodes(local))
        return block_.read(local, bankOnComponent0(secure));
    return components_[0]->read(local, secure);
}

bool Firewall::windowWrite(std::uint32_t offset, std::uint32_t data, bool secure, bool& took)
{
    took = offset < kProgramSize;
    if (!took)
        return false;
    std::uint32_t const index = offset / FirewallComponent::kWindowSize;
    std::uint32_t const local = static_cast<std::uint32_t>(windowOffset(offset));
    if (index != 0)
        return components_[index]->write(local, data, secure);
    if (block_.write(local, data, bankOnComponent0(secure)))
        return true;
    return components_[0]->write(local, data, secure);
}

bool Firewall::misaligned(std::uint64_t address, std::uint32_t widthLog2, bool write, bool secure)
{
    if (widthLog2 == 2 && (address & 3) == 0)
        return false;
    traces_.unalignedAccessRegister.fire(address, write, !secure);
    interrupts_.accessError(0, bankOnComponent0(secure));
    return true;
}

pv::Tx_Result Firewall::programRead(pv::ReadTransaction transaction)
{
    bool const secure = isSecure(transaction.attributeWord());
    std::uint32_t const offset = static_cast<std::uint32_t>(transaction.address);
    if (misaligned(transaction.address, transaction.widthLog2, false, secure))
        return abortResult();
    bool took = false;
    std::uint32_t const value = transaction.address < kProgramSize ? windowRead(offset, secure, took) : 0;
    if (!took) {
        interrupts_.accessError(0, bankOnComponent0(secure));
        if (block_.errorResponse())
            return abortResult();
        return transaction.setReturnData32(0);
    }
    traces_.registerRead.fire(windowOffset(offset), !secure, value);
    return transaction.setReturnData32(value);
}

pv::Tx_Result Firewall::programWrite(pv::WriteTransaction transaction)
{
    bool const secure = isSecure(transaction.attributeWord());
    std::uint32_t const offset = static_cast<std::uint32_t>(transaction.address);
    if (misaligned(transaction.address, transaction.widthLog2, true, secure))
        return abortResult();
    std::uint32_t data = 0;
    if (transaction.data != nullptr)
        std::memcpy(&data, transaction.data, sizeof data);
    bool const held = transaction.address < kProgramSize;
    if (held)
        traces_.registerWrite.fire(windowOffset(offset), !secure, data);
    bool took = false;
    if (held && windowWrite(offset, data, secure, took))
        return ok();
    interrupts_.accessError(0, bankOnComponent0(secure));
    return block_.errorResponse() ? abortResult() : ok();
}

bool Firewall::debugRead(std::uint32_t offset, bool secure, std::uint32_t& value)
{
    bool took = false;
    value = windowRead(offset, secure, took);
    if (took)
        traces_.registerRead.fire(windowOffset(offset), !secure, value);
    return took;
}

bool Firewall::debugWrite(std::uint32_t offset, bool secure, std::uint32_t value)
{
    if (offset < kProgramSize)
        traces_.registerWrite.fire(windowOffset(offset), !secure, value);
    bool took = false;
    return windowWrite(offset, value, secure, took);
}

void Firewall::onReset(zg::Signal::State state)
{
    if (state != zg::Signal::Set)
        return;
    traces_.resetting.fire();
    for (auto& component : components_)
        component->reset();
    block_.reset();
    zg::driveIfConnected(irq_signal_, zg::Signal::Clear);
    zg::driveIfConnected(irq_signal_tamper_, zg::Signal::Clear);
}

void Firewall::onLockdown(zg::Signal::State state)
{
    lockdownControl_.locked = state == zg::Signal::Set;
}

}  // namespace Firewall_ns
