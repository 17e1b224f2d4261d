// Fuzz target of the controller core: a driver's register accesses, MMU
// commands and MII bit sequences, with frames arriving from the bridge in
// between. Each step is an operation byte, an offset byte and up to four
// value bytes: bus read or write (sizes 1, 2, 4 and others), debug read or
// write by register index, or a frame of the given length. Under the
// sanitizers nothing may touch memory outside the register file, packet
// memory or page tables; the free-page count never exceeds the memory.
#include "Framework/zg/ports/VirtualEthernet.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/smsc/HSIF.h"
#include "models/smsc/SMSCcore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Driver : SMSCcoreOwner, PktInterface::Listener
{
    Driver() : hsif(*this), core(*this, hsif, 8192)
    {
        zg::Port::connectToWithResult(&eth, &bridge);
        bridge.sendToSlave.bind(this, [](void*, EthernetFrame*) {});
        hsif.selectInterface("vep", "", true);
        core.softReset();
        hsif.reset();
        core.resetRegisters();
        core.resetInterruptAndBank();
    }
    void setInterruptLine(bool) override {}
    void coreCommand(int command, int) override { core.performCommand(command); }
    void endEepromBusy() override {}
    void retryPendingReceive() override { core.deliverReceivedPackets(hsif.synchronousDelivery()); }
    void message(std::string const&) override {}
    void packetAvailable() override { core.deliverReceivedPackets(true); }
    VirtualEthernet& getEthernetPort() override { return eth; }

    VirtualEthernet eth;
    VirtualEthernet bridge;
    HSIF hsif;
    SMSCcore core;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Driver driver;
    std::vector<std::uint8_t> frame;
    for (std::size_t at = 0; at + 6 <= size; at += 6) {
        std::uint8_t const op = data[at];
        std::uint32_t const offset = data[at + 1];
        std::uint32_t const value = static_cast<std::uint32_t>(data[at + 2]) | data[at + 3] << 8 |
                                    static_cast<std::uint32_t>(data[at + 4]) << 16 |
                                    static_cast<std::uint32_t>(data[at + 5]) << 24;
        std::uint32_t const width = (op >> 3) & 7;
        std::uint32_t read = 0;
        switch (op & 7) {
        case 0:
        case 1:
            driver.core.busWrite(offset & 0x5F, value, width);
            driver.core.updateInterrupt();
            break;
        case 2:
            driver.core.busRead(offset & 0x5F, &read, width);
            driver.core.updateInterrupt();
            break;
        case 3:
            driver.core.debugWrite(offset, value, width);
            break;
        case 4:
            driver.core.debugRead(offset, &read, width);
            break;
        case 5: {
            frame.assign(value & 0x0FFF, static_cast<std::uint8_t>(offset));
            EthernetFrame view(frame.data(), static_cast<std::uint32_t>(frame.size()));
            driver.bridge.sendToMaster(&view);
            break;
        }
        default:
            // One MII clock with the data bit from the offset.
            driver.core.busWrite(14, 3, 2);
            driver.core.busWrite(8, 0x08 | (offset & 1), 1);
            driver.core.busWrite(8, 0x0C | (offset & 1), 1);
            break;
        }
        if (driver.core.mmu().freePages() * MMU::kPageSize > driver.core.mmu().memorySize())
            std::abort();
    }
    return 0;
}
