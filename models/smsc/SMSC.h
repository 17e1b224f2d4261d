#ifndef MODELS_SMSC_SMSC_H
#define MODELS_SMSC_SMSC_H

#include "Framework/components/VOKAInterface.h"
#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"
#include "Framework/scheduler/clocks/AsyncSignal.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/Signal.h"
#include "Framework/zg/ports/ValueStatePort64.h"
#include "Framework/zg/ports/VirtualEthernet.h"
#include "models/smsc/HSIF.h"
#include "models/smsc/SMSCcore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace zg {
class Params;
}

/// The ethernet controller's component part: the interrupt output "intr"
/// and the clock input "clock" (no timing is taken from it).
class SMSC_91C111 : public zg::Component
{
public:
    SMSC_91C111(std::string const& instanceName, zg::SimulationContext* context);
    ~SMSC_91C111() override;

    virtual void setMacAddress(std::string const& text) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setPromiscuous(int promiscuous) = 0;

protected:
    zg::ClockSignal clock_;
    zg::Signal intr_;
};

class SMSC;

/// The controller's debug view: the register banks, by id bank * 16 + offset.
class SMSC_VOKA : public tq::VOKAInterface
{
public:
    SMSC_VOKA(SMSC& component, zg::ComponentBase* engine);
    ~SMSC_VOKA() override;

protected:
    std::uint32_t registerReadHook(std::uint32_t id, void* data, std::uint32_t capacity, bool sideEffects) override;
    std::uint32_t registerWriteHook(std::uint32_t id, void const* data, bool sideEffects) override;

private:
    SMSC& component_;
};

/// The board's ethernet controller: a 4 KB register window on "wendra", the
/// interrupt output, and frames to and from the host through one packet back
/// end ("vep": the "eth" port to a host bridge; "pipe": a packet server;
/// "none"). All model work runs on the simulation thread; the pipe's thread
/// only raises the asynchronous signal "SMSC::packet_received".
class SMSC : public SMSC_91C111, public PktInterface::Listener, public SMSCcoreOwner
{
public:
    static constexpr std::uint32_t kWindowSize = 0x1000;

    /// sink: where the packet back ends report; a discarding one when null.
    SMSC(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
         std::unique_ptr<MsgInterface> sink = nullptr);
    ~SMSC() override;

    void setMacAddress(std::string const& text) override;
    void setEnabled(bool enabled) override;
    void setPromiscuous(int promiscuous) override;

    pv::Tx_Result busRead(pv::ReadTransaction transaction);
    pv::Tx_Result busWrite(pv::WriteTransaction transaction);
    void interconnect();
    void reset(int level);
    void disconnect();
    void resetDevice(bool powerOn);

    // PktInterface::Listener
    void packetAvailable() override;
    VirtualEthernet& getEthernetPort() override { return eth_; }

    // SMSCcoreOwner
    void setInterruptLine(bool level) override;
    void coreCommand(int command, int flags) override;
    void endEepromBusy() override;
    void retryPendingReceive() override;
    /// Diagnostics of the core and the packet memory: discarded.
    void message(std::string const& text) override;

    void deliverReceivedPackets();

    std::array<std::uint8_t, 6> const& macAddress() const { return mac_; }
    bool enabled() const { return enabled_; }
    int promiscuous() const { return promiscuous_; }
    std::uint32_t cacheSize() const { return cacheSize_; }
    bool notLan911x() const { return notLan911x_; }
    SMSCcore& core() { return *core_; }
    HSIF& hsif() { return *hsif_; }
    SMSC_VOKA& view() { return *view_; }

    /// The default address: 00:02:f7:ef then bytes 4 and 5 of the host's
    /// first adapter that is not loopback (00 02 without one).
    static std::array<std::uint8_t, 6> defaultMacAddress();

private:
    void readParameters(zg::Params const& params);

    pv::Bus bus_{0};
    pv::Device device_;
    VirtualEthernet eth_;
    zg::ValueStatePort64 state_;
    zg::AsyncSignal packetReceived_;
    bool enabled_ = false;
    std::array<std::uint8_t, 6> mac_{};
    int promiscuous_ = 1;
    std::uint32_t cacheSize_ = MMU::kDefaultMemorySize;
    bool notLan911x_ = false;
    int coreCommand_ = 0;
    std::unique_ptr<HSIF> hsif_;
    std::unique_ptr<SMSCcore> core_;
    std::unique_ptr<std::uint16_t[]> eeprom_;
    std::unique_ptr<SMSC_VOKA> view_;
};

/// Makes controllers ("SMSC_91C111"). Released with dereference.
class SMSC_Factory : public zg::TQComponentFactory
{
public:
    class TargetInfo : public BasicTargetInfo
    {
    public:
        static TargetInfo& instance();

    protected:
        void describe() override;

    private:
        std::string macText_;
    };

    SMSC_Factory();

    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    ~SMSC_Factory() override;
};

#endif
