#ifndef TESTS_MODELS_SMSC_PEER_SMSCDRIVER_H
#define TESTS_MODELS_SMSC_PEER_SMSCDRIVER_H

// A controller on a board as a driver sees it: the component made by its
// factory, optionally joined to a host bridge with user-mode networking, and
// a bus master through which frames are sent and received register by
// register (allocate, DATA with auto-increment, enqueue, receive FIFO).
// Simulation thread only: the caller drains the scheduler.

#include "Framework/zg/parameters/Params.h"
#include "models/hostbridge/HostBridgeComponent.h"
#include "models/hostbridge/HostBridgeComponentFactory.h"
#include "models/smsc/SMSC.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"
#include "tests/support/TestBusMaster.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace smsc_test {

class SMSCDriver
{
public:
    using Bytes = std::vector<std::uint8_t>;

    struct Received
    {
        std::uint16_t status;
        Bytes frame;
    };

    /// withBridge: a host bridge with user-mode networking on "eth" and "state".
    explicit SMSCDriver(bool withBridge, std::string const& mac = "52:54:00:12:34:56")
    {
        zg::Params params;
        zg::Params::set(params, "enabled", "true");
        zg::Params::set(params, "mac_address", mac);
        auto* const factory = new SMSC_Factory();
        nic_.reset(static_cast<SMSC*>(factory->instantiate("board:nic", &sim_.context, params)));
        factory->dereference();
        if (withBridge) {
            zg::Params bridgeParams;
            zg::Params::set(bridgeParams, "userNetworking", "true");
            auto* const bridgeFactory = HostBridgeComponentFactory::create();
            bridge_.reset(static_cast<HostBridgeComponent*>(
                bridgeFactory->instantiate("board:bridge", &sim_.context, bridgeParams)));
            bridgeFactory->dereference();
            zg::Port::connectToWithResult(nic_->getPort("eth"), bridge_->getPort("eth"));
            zg::Port::connectToWithResult(nic_->getPort("state"), bridge_->getPort("state"));
            bridge_->getControlPort().configure(bridgeParams);
            bridge_->getControlPort().init();
        }
        cpu_.connect(nic_->getPort("wendra"));
        nic_->getControlPort().interconnect();
        nic_->getControlPort().reset(0);
        write(14, 0);
        write(0, 0x0001);  // TXENA
        write(4, 0x0100);  // RXEN
    }
    ~SMSCDriver()
    {
        nic_->getControlPort().disconnect();
        if (bridge_ != nullptr)
            bridge_->getControlPort().terminate();
        nic_.reset();
        bridge_.reset();
    }

    /// Sends one frame; false when no packet could be allocated.
    bool send(Bytes const& frame)
    {
        write(14, 2);
        write(0, 0x0020);
        std::uint32_t const packet = read(3, 0);
        if (packet & 0x80)
            return false;
        write(2, packet, 0);
        write(6, 0x4000);
        auto const length = static_cast<std::uint32_t>(frame.size());
        write(8, 0);
        write(8, (length + 6) & ~1u);
        std::uint32_t i = 0;
        for (; i + 1 < length; i += 2)
            write(8, frame[i] | frame[i + 1] << 8);
        if (i < length)
            write(8, frame[i] | 0x2000);  // the last byte, then the odd-length control byte
        else
            write(8, 0x4000);  // pad, then the control byte
        write(0, 0x00C0);
        write(12, 0x02, 0);  // acknowledge TX_INT
        return true;
    }

    /// The frame at the head of the receive FIFO, released after reading.
    std::optional<Received> receive()
    {
        write(14, 2);
        if (read(5, 0) & 0x80)
            return std::nullopt;
        write(6, 0xC000);  // RCV, AUTO_INCR
        Received r;
        r.status = static_cast<std::uint16_t>(read(8));
        std::uint32_t const byteCount = read(8) & 0x7FF;
        Bytes bytes;
        for (std::uint32_t i = 4; i < byteCount; i += 2) {
            std::uint32_t const word = read(8);
            bytes.push_back(static_cast<std::uint8_t>(word));
            bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        }
        std::size_t const length = byteCount - 6 + ((r.status & 0x1000) != 0 ? 1 : 0);
        bytes.resize(length);
        r.frame = bytes;
        write(0, 0x0080);  // remove and release
        return r;
    }

    /// Waits, running the simulation thread's callbacks, for a received frame.
    std::optional<Received> await(std::chrono::milliseconds limit)
    {
        zg_test::drainUntil(
            sim_.scheduler, [this] { return nic_->core().mmu().rxHead() != 0x80; }, limit);
        return receive();
    }

    SMSC& nic() { return *nic_; }

private:
    std::uint32_t read(std::uint32_t offset, std::int32_t log2Size = 1)
    {
        std::uint64_t value = 0;
        cpu_.read(offset, value, log2Size);
        return static_cast<std::uint32_t>(value);
    }
    void write(std::uint32_t offset, std::uint32_t value, std::int32_t log2Size = 1)
    {
        cpu_.write(offset, value, log2Size);
    }

    zg_test::ManualSchedulerContext sim_;
    std::unique_ptr<HostBridgeComponent> bridge_;
    std::unique_ptr<SMSC> nic_;
    zg_test::TestBusMaster cpu_;
};

}  // namespace smsc_test

#endif
