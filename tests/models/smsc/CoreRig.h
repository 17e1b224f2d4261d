#ifndef TESTS_MODELS_SMSC_CORERIG_H
#define TESTS_MODELS_SMSC_CORERIG_H

// A register core with the host interface it feeds, driven as a driver
// drives it: through bus reads and writes. The owner's part is played the
// way the component plays it; a bridge port keeps the frames sent.

#include "Framework/zg/ports/VirtualEthernet.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/smsc/HSIF.h"
#include "models/smsc/SMSCcore.h"

#include "tests/models/smsc/PipeServer.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace smsc_test {

using Frame = std::vector<std::uint8_t>;

// MMU commands as MMU_COMMAND takes them.
constexpr std::uint32_t kAllocate = 0x20;
constexpr std::uint32_t kResetMMU = 0x40;
constexpr std::uint32_t kRemoveRx = 0x60;
constexpr std::uint32_t kReleaseRx = 0x80;
constexpr std::uint32_t kReleasePNR = 0xA0;
constexpr std::uint32_t kEnqueue = 0xC0;
constexpr std::uint32_t kResetTx = 0xE0;

// POINTER bits.
constexpr std::uint32_t kPtrRcv = 0x8000;
constexpr std::uint32_t kPtrAutoIncr = 0x4000;

struct CoreRig : SMSCcoreOwner, PktInterface::Listener
{
    explicit CoreRig(std::string const& kind = "vep", std::string const& argument = "", std::uint32_t cacheSize = 8192)
        : hsif(*this), core(*this, hsif, cacheSize)
    {
        zg::Port::connectToWithResult(&eth, &bridge);
        bridge.sendToSlave.bind(this, [](void* self, EthernetFrame* frame) {
            auto* const rig = static_cast<CoreRig*>(self);
            ++rig->sentCount;
            if (rig->keepSent)
                rig->sent.emplace_back(frame->data, frame->data + frame->length);
        });
        hsif.selectInterface(kind, argument, true);
        core.softReset();
        hsif.reset();
        core.resetRegisters();
        core.resetInterruptAndBank();
        lines.clear();
    }

    void setInterruptLine(bool level) override { lines.push_back(level); }
    void coreCommand(int command, int /*flags*/) override
    {
        commands.push_back(command);
        core.performCommand(command);
    }
    void endEepromBusy() override { ++eepromOps; }
    void retryPendingReceive() override { core.deliverReceivedPackets(hsif.synchronousDelivery()); }
    void message(std::string const& text) override { messages.push_back(text); }
    void packetAvailable() override
    {
        if (hsif.synchronousDelivery())
            core.deliverReceivedPackets(true);
    }
    VirtualEthernet& getEthernetPort() override { return eth; }

    // Bus accesses as the component makes them: each followed by an
    // interrupt update.
    std::uint32_t read(std::uint32_t offset, std::uint32_t size = 2)
    {
        std::uint32_t value = 0;
        EXPECT_TRUE(core.busRead(offset, &value, size)) << "read at " << offset;
        core.updateInterrupt();
        return value;
    }
    void write(std::uint32_t offset, std::uint32_t value, std::uint32_t size = 2)
    {
        EXPECT_TRUE(core.busWrite(offset, value, size)) << "write at " << offset;
        core.updateInterrupt();
    }
    void bank(std::uint32_t b) { write(14, b); }
    std::uint32_t reg(std::uint32_t b, std::uint32_t offset, std::uint32_t size = 2)
    {
        bank(b);
        return read(offset, size);
    }
    void setReg(std::uint32_t b, std::uint32_t offset, std::uint32_t value, std::uint32_t size = 2)
    {
        bank(b);
        write(offset, value, size);
    }
    void mmu(std::uint32_t command) { setReg(2, 0, command); }

    /// Allocates a packet and writes status, byte count, the frame and the
    /// control byte through the data port; returns the packet number.
    std::uint32_t load(Frame const& frame, std::uint8_t control = 0)
    {
        mmu(kAllocate);
        std::uint32_t const packet = reg(2, 3, 1);
        write(2, packet, 1);
        write(6, kPtrAutoIncr);
        std::uint32_t const byteCount = (static_cast<std::uint32_t>(frame.size()) + 6) & ~1u;
        write(8, 0);
        write(8, byteCount);
        for (std::uint8_t b : frame)
            write(8, b, 1);
        if ((frame.size() & 1) == 0)
            write(8, 0, 1);
        write(8, control | ((frame.size() & 1) != 0 ? 0x20 : 0), 1);
        return packet;
    }
    /// The bytes of the receive FIFO's head packet, read through the data port.
    Frame readReceived(std::uint32_t count)
    {
        setReg(2, 6, kPtrRcv | kPtrAutoIncr);
        Frame bytes;
        for (std::uint32_t i = 0; i < count; ++i)
            bytes.push_back(static_cast<std::uint8_t>(read(8, 1)));
        return bytes;
    }
    /// A frame from the host through the bridge.
    void deliver(Frame const& frame)
    {
        // The controller only reads the frame during the call.
        EthernetFrame view(const_cast<std::uint8_t*>(frame.data()), static_cast<std::uint32_t>(frame.size()));
        bridge.sendToMaster(&view);
    }

    VirtualEthernet eth;
    VirtualEthernet bridge;
    HSIF hsif;
    SMSCcore core;
    std::vector<Frame> sent;
    /// Frames the bridge received; kept in `sent` while keepSent is set.
    int sentCount = 0;
    bool keepSent = true;
    std::vector<bool> lines;
    std::vector<int> commands;
    std::vector<std::string> messages;
    int eepromOps = 0;
};

}  // namespace smsc_test

#endif
