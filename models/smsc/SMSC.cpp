#include "models/smsc/SMSC.h"

#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ValueParsers.h"
#include "models/smsc/Messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

namespace {

pv::Tx_Result ok()
{
    return pv::Tx_Result(1);
}

pv::Tx_Result abortResult()
{
    return pv::Tx_Result(2);
}

/// Bytes of an access the controller takes: 1, 2 or 4; 0 for others.
std::uint32_t accessBytes(std::uint32_t widthLog2)
{
    return widthLog2 <= 2 ? 1u << widthLog2 : 0;
}

// The probe of another controller family reads these two offsets.
constexpr std::uint32_t kProbeIdOffset = 0x64;
constexpr std::uint32_t kProbeZeroOffset = 0x84;

constexpr std::uint32_t kEepromWords = 64;

}  // namespace

SMSC_91C111::SMSC_91C111(std::string const& instanceName, zg::SimulationContext* context)
    : zg::Component(instanceName, context)
{
}

SMSC_91C111::~SMSC_91C111() = default;

std::array<std::uint8_t, 6> SMSC::defaultMacAddress()
{
    std::array<std::uint8_t, 6> mac = {0x00, 0x02, 0xF7, 0xEF, 0x00, 0x02};
    std::uint8_t host[1][6] = {};
    if (getHostMACAddresses(host, 1)) {
        mac[4] = host[0][4];
        mac[5] = host[0][5];
    }
    return mac;
}

SMSC::SMSC(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
           std::unique_ptr<MsgInterface> sink)
    : SMSC_91C111(instanceName, context), packetReceived_(smsc::msg::kAsyncSignalName, context),
      mac_(defaultMacAddress())
{
    readParameters(params);
    hsif_ = std::make_unique<HSIF>(*this, std::move(sink));
    core_ = std::make_unique<SMSCcore>(*this, *hsif_, cacheSize_);
    eeprom_ = std::make_unique<std::uint16_t[]>(kEepromWords);

    pv::BusSlave* const slave = pv::createBusSlave(makeChildName(smsc::msg::kSlaveSuffix), context, kWindowSize, 3);
    addBusSlave(slave);
    publishPeerPort(smsc::msg::kPortBus, &bus_);
    publishPeerPort(smsc::msg::kPortClock, &clock_);
    publishPeerPort(smsc::msg::kPortInterrupt, &intr_);
    publishPeerPort(smsc::msg::kPortEth, &eth_);
    publishPeerPort(smsc::msg::kPortState, &state_);

    device_.read.bindMember<&SMSC::busRead>(this);
    device_.debugRead.bindMember<&SMSC::busRead>(this);
    device_.write.bindMember<&SMSC::busWrite>(this);
    device_.debugWrite.bindMember<&SMSC::busWrite>(this);
    packetReceived_.async_callback.signal.bindMember<&SMSC::deliverReceivedPackets>(this);
    zg::ZGControlProtocol& control = getControlPort();
    control.interconnect.bindMember<&SMSC::interconnect>(this);
    control.reset.bindMember<&SMSC::reset>(this);
    control.disconnect.bindMember<&SMSC::disconnect>(this);

    zg::Port::connectToWithResult(&bus_, &slave->wendra_s);
    zg::Port::connectToWithResult(&slave->device, &device_);

    view_ = std::make_unique<SMSC_VOKA>(*this, context != nullptr ? context->getExecutionComponent() : nullptr);
    std::uint32_t revision = 0;
    registerVOKAInterface("", view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
    zg::TargetInfoEntry const& entry = SMSC_Factory::TargetInfo::instance().getTargetInfoEntry();
    view_->setupParameters(entry.parameterInfos, entry.parameterCount, params);
}

SMSC::~SMSC()
{
    eeprom_.reset();
    // The back end's thread ends with the host interface, before the core it
    // notifies about goes.
    hsif_.reset();
    core_.reset();
    unregisterVOKAInterface("");
    view_.reset();
}

void SMSC::readParameters(zg::Params const& params)
{
    bool enabled = false;
    zg::Params::readBool(params, smsc::msg::kParamEnabled, enabled);
    setEnabled(enabled);
    if (!enabled)
        return;
    std::string mac;
    if (zg::Params::getString(params, smsc::msg::kParamMacAddress, mac) ||
        zg::Params::getString(params, smsc::msg::kParamEthernetMac, mac))
        setMacAddress(mac);
    std::uint32_t promiscuous = 0;
    if (zg::Params::ConstEntry(params, smsc::msg::kParamPromiscuous).getUint32(promiscuous))
        setPromiscuous(static_cast<int>(promiscuous));
    zg::Params::ConstEntry(params, smsc::msg::kParamCacheSize).getUint32(cacheSize_);
    zg::Params::readBool(params, smsc::msg::kParamNotLan911x, notLan911x_);
}

void SMSC::setMacAddress(std::string const& text)
{
    if (text == smsc::msg::kMacAuto || text == smsc::msg::kMacAutomatic) {
        // A generator of its own: the process-wide one is the program's.
        std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
        for (std::uint8_t& byte : mac_)
            byte = static_cast<std::uint8_t>(generator());
        mac_[0] = static_cast<std::uint8_t>((mac_[0] | 0x02) & ~0x01);
        return;
    }
    std::size_t at = 0;
    for (std::uint8_t& byte : mac_) {
        unsigned value = 0;
        for (int digits = 0; digits < 2 && at < text.size() && zg::hexDigitValue(text[at]) >= 0; ++digits)
            value = value * 16 + static_cast<unsigned>(zg::hexDigitValue(text[at++]));
        byte = static_cast<std::uint8_t>(value);
        if (at >= text.size())
            return;
        if (zg::hexDigitValue(text[at]) < 0)
            ++at;
    }
}

void SMSC::setEnabled(bool enabled)
{
    enabled_ = enabled;
}

void SMSC::setPromiscuous(int promiscuous)
{
    promiscuous_ = promiscuous;
}

pv::Tx_Result SMSC::busRead(pv::ReadTransaction transaction)
{
    std::uint32_t const bytes = accessBytes(transaction.widthLog2);
    if (bytes == 0)
        return abortResult();
    if (!enabled_)
        return transaction.setReturnData32(0);
    auto const offset = static_cast<std::uint32_t>(transaction.address);
    std::uint32_t value = 0;
    bool const done = transaction.address < kWindowSize && core_->busRead(offset, &value, bytes);
    core_->updateInterrupt();
    if (!done) {
        if (!notLan911x_)
            return abortResult();
        if (transaction.address == kProbeIdOffset)
            value = 0xFFFFFFFF;
        else if (transaction.address == kProbeZeroOffset)
            value = 0;
        else
            return abortResult();
    }
    std::uint32_t const lane = offset & 3;
    return transaction.setReturnData32(bytes == 4 ? value : value << (8 * lane));
}

pv::Tx_Result SMSC::busWrite(pv::WriteTransaction transaction)
{
    std::uint32_t const bytes = accessBytes(transaction.widthLog2);
    if (bytes == 0)
        return abortResult();
    if (!enabled_)
        return ok();
    std::uint32_t value = 0;
    if (transaction.data != nullptr) {
        for (std::uint32_t i = 0; i < bytes; ++i)
            value |= static_cast<std::uint32_t>(transaction.data[i]) << (8 * i);
    }
    bool const done = transaction.address < kWindowSize &&
                      core_->busWrite(static_cast<std::uint32_t>(transaction.address), value, bytes);
    core_->updateInterrupt();
    return done ? ok() : abortResult();
}

void SMSC::interconnect()
{
    std::string kind = enabled_ ? smsc::msg::kKindVep : smsc::msg::kKindNone;
    std::string argument;
    std::string value;
    if (VLMEnvironmentVariables::get_env_if_present(smsc::msg::kInterfaceVariable, value, true)) {
        std::size_t const colon = value.find(':');
        kind = value.substr(0, colon);
        argument = colon == std::string::npos ? value : value.substr(colon + 1);
    }
    hsif_->selectInterface(kind, argument, promiscuous_ != 0);
}

void SMSC::reset(int /*level*/)
{
    resetDevice(true);
}

void SMSC::disconnect()
{
    if (hsif_->backend() != nullptr)
        hsif_->backend()->stop();
}

void SMSC::resetDevice(bool powerOn)
{
    core_->softReset();
    hsif_->reset();
    if (powerOn) {
        core_->resetRegisters();
        core_->resetInterruptAndBank();
        if (hsif_->synchronousDelivery() && state_.getValue.reachesImplementation()) {
            state_.setValue(4);
            std::uint64_t const proposed = state_.getValue();
            if (proposed != 0) {
                for (std::size_t i = 0; i < mac_.size(); ++i)
                    mac_[i] = static_cast<std::uint8_t>(proposed >> (8 * i));
            }
            state_.setValue(1);
            state_.setValue(2);
        }
    } else {
        core_->resetInterruptAndBank();
    }
    for (std::size_t i = 0; i < 3; ++i)
        core_->write16(0, static_cast<std::uint32_t>(SMSCcore::kIA0 + 2 * i), mac_[2 * i] | mac_[2 * i + 1] << 8);
    hsif_->setMacAddress(mac_.data());
}

void SMSC::packetAvailable()
{
    if (hsif_->synchronousDelivery())
        deliverReceivedPackets();
    else
        packetReceived_.addSchedulerCallback();
}

void SMSC::deliverReceivedPackets()
{
    core_->deliverReceivedPackets(hsif_->synchronousDelivery());
}

void SMSC::setInterruptLine(bool level)
{
    intr_.setValue(level ? zg::Signal::Set : zg::Signal::Clear);
}

void SMSC::coreCommand(int command, int /*flags*/)
{
    coreCommand_ = command;
    core_->performCommand(command);
    coreCommand_ = 0;
}

void SMSC::endEepromBusy() {}

void SMSC::retryPendingReceive()
{
    deliverReceivedPackets();
}

void SMSC::message(std::string const& /*text*/) {}

namespace {

struct RegisterRow
{
    char const* group;
    char const* name;
    std::uint32_t id;
    std::uint32_t bits;
    char const* description;
};

constexpr RegisterRow kRegisters[] = {
    {"Bank0", "TCR", 0, 16, "Transmit control"},
    {"Bank0", "EPH", 2, 16, "Status of last transmitted frame"},
    {"Bank0", "RCR", 4, 16, "Receive control"},
    {"Bank0", "COUNTER", 6, 16, "Counts of MAC statistics"},
    {"Bank0", "MIR", 8, 16, "Memory information"},
    {"Bank0", "RPCR", 10, 16, "Receive/Phy control"},
    {"Bank1", "CONFIG", 16, 16, "Configuration"},
    {"Bank1", "BASE", 18, 16, "Base address"},
    {"Bank1", "IA0_1", 20, 16, "MAC address 0,1"},
    {"Bank1", "IA2_3", 22, 16, "MAC address 2,3"},
    {"Bank1", "IA4_5", 24, 16, "MAC address 4,5"},
    {"Bank1", "GP", 26, 16, "General purpose"},
    {"Bank1", "CONTROL", 28, 16, "Control"},
    {"Bank2", "MMU_COMMAND", 32, 16, "MMU commands"},
    {"Bank2", "PNR", 34, 8, "Packet number"},
    {"Bank2", "ALLOCATED", 35, 8, "Allocated packet number"},
    {"Bank2", "FIFO_PORTS", 36, 16, "TX/RX fifo packet number"},
    {"Bank2", "POINTER", 38, 16, "Address to access in tx/rx"},
    {"Bank2", "DATA", 40, 16, "Data register"},
    {"Bank2", "INTERRUPT", 44, 8, "Interrupt status"},
    {"Bank2", "INTERRUPT_MASK", 45, 8, "Interrupt masks"},
    {"Bank3", "MT0_1", 48, 16, "Multicast table 0,1"},
    {"Bank3", "MT2_3", 50, 16, "Multicast table 2,3"},
    {"Bank3", "MT4_5", 52, 16, "Multicast table 4,5"},
    {"Bank3", "MT6_7", 54, 16, "Multicast table 6,7"},
    {"Bank3", "MGMT", 56, 16, "Management interface"},
    {"Bank3", "REVISION", 58, 16, "chip revision id"},
    {"Bank3", "ERCV", 60, 16, "Early receive"},
    {"Bank3", "BANK", 14, 16, "Bank select"},
};

}  // namespace

SMSC_VOKA::SMSC_VOKA(SMSC& component, zg::ComponentBase* engine)
    : tq::VOKAInterface(component.getName(), engine), component_(component)
{
    vexal::copyVOKAText(targetFeatures().targetName, smsc::msg::kTargetName);
    vexal::copyVOKAText(targetFeatures().targetVersion, smsc::msg::kTargetVersion);
    char const* group = nullptr;
    for (RegisterRow const& row : kRegisters) {
        if (group == nullptr || std::strcmp(group, row.group) != 0) {
            group = row.group;
            setRegisterDefaults(group, {this, &VOKAInterface::invokeRegisterReadHook},
                                {this, &VOKAInterface::invokeRegisterWriteHook}, false);
        }
        bool const eph = row.id == 2;
        bool const revision = row.id == SMSCcore::kRevision;
        addRegister(row.name, row.id, row.bits, row.description,
                    eph || revision ? vexal::VOKA_REG_READ_ONLY : vexal::VOKA_REG_READ_WRITE, !revision,
                    vexal::VOKA_REGTYPE_HEX, -1);
    }
}

SMSC_VOKA::~SMSC_VOKA() = default;

std::uint32_t SMSC_VOKA::registerReadHook(std::uint32_t id, void* data, std::uint32_t capacity, bool sideEffects)
{
    std::uint32_t value = 0;
    if (component_.enabled()) {
        SMSCcore& core = component_.core();
        if (!sideEffects) {
            core.debugRead(id, &value, 2);
        } else {
            std::uint8_t const saved = core.peek8(SMSCcore::kBank);
            core.writeRegister(SMSCcore::kBank, static_cast<std::uint8_t>(id / 16));
            core.busRead(id % 16, &value, 2);
            core.writeRegister(SMSCcore::kBank, saved);
        }
    }
    std::memset(data, 0, capacity);
    std::memcpy(data, &value, std::min<std::uint32_t>(capacity, sizeof value));
    return 0;
}

std::uint32_t SMSC_VOKA::registerWriteHook(std::uint32_t id, void const* data, bool sideEffects)
{
    if (!component_.enabled())
        return 0;
    std::uint32_t value = 0;
    std::memcpy(&value, data, sizeof(std::uint16_t));
    SMSCcore& core = component_.core();
    if (!sideEffects) {
        core.debugWrite(id, value & 0xFFFF, 2);
    } else {
        std::uint8_t const saved = core.peek8(SMSCcore::kBank);
        core.writeRegister(SMSCcore::kBank, static_cast<std::uint8_t>(id / 16));
        core.busWrite(id % 16, value & 0xFFFF, 2);
        core.writeRegister(SMSCcore::kBank, saved);
    }
    return 0;
}

SMSC_Factory::TargetInfo& SMSC_Factory::TargetInfo::instance()
{
    static TargetInfo info;
    return info;
}

void SMSC_Factory::TargetInfo::describe()
{
    namespace msg = smsc::msg;
    std::array<std::uint8_t, 6> const mac = SMSC::defaultMacAddress();
    char text[32];
    std::snprintf(text, sizeof text, msg::kMacFormat, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    macText_ = text;
    setTargetInfo(msg::kTargetName, msg::kTargetDescription, nullptr);
    setVersion(msg::kTargetVersion);
    setClassification(msg::kTargetClass);
    addBoolParameter(msg::kParamEnabled, false, false, msg::kParamEnabledDescription);
    addStringParameter(msg::kParamMacAddress, macText_.c_str(), false, msg::kParamMacAddressDescription);
    addBoolParameter(msg::kParamPromiscuous, true, false, msg::kParamPromiscuousDescription);
    addIntParameter(msg::kParamCacheSize, 0x2000, 0x20000, MMU::kDefaultMemorySize, false,
                    msg::kParamCacheSizeDescription);
    addBoolParameter(msg::kParamNotLan911x, false, false, msg::kParamNotLan911xDescription);
}

SMSC_Factory::SMSC_Factory()
{
    addTargetInfo(TargetInfo::instance().getTargetInfoEntry(), "");
}

SMSC_Factory::~SMSC_Factory() = default;

zg::ComponentBase* SMSC_Factory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                             zg::Params const& params)
{
    return new SMSC(instanceName, context, params);
}
