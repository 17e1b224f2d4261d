#ifndef TESTS_PLATFORM_EXTERNAL_SYSTEM_UARTRIG_H
#define TESTS_PLATFORM_EXTERNAL_SYSTEM_UARTRIG_H

// A serial port as a composition holds it: built through its factory under
// "top:uart" (HostBlockRig), a bus master on "wendra", a recording terminal
// on "serial_out", the interrupt recorded, the engine's stop and shutdown
// requests logged, and a trace recorder on its three sources. Everything the
// port drives lands in one log, in order.

#include "Framework/components/VOKABase.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/zg/ports/SimExecutionControlProtocolFennick.h"
#include "platform/external_system/QD62_Uart.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TraceEventRecorder.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace uart_test {

using host_blocks_test::Log;
using Component = Meridan_NMS::Component__QD62_Uart;
using Factory = Meridan_NMS::QD62_Uart_ComponentFactoryClass;

constexpr std::uint32_t DR = 0x000, RSR = 0x004, FR = 0x018, IBRD = 0x024, FBRD = 0x028, LCR_H = 0x02C, CR = 0x030,
                        IFLS = 0x034, IMSC = 0x038, RIS = 0x03C, MIS = 0x040, ICR = 0x044;

/// The far end of "serial_out": logs "tx=<hex>" per transmitted word and
/// "sig=<hex>" per modem write, answers dataReceive from `input` (0x1000
/// when empty) and signalsGet with `modem`.
class SerialPeer
{
public:
    explicit SerialPeer(Log& log) : log_(log)
    {
        port.dataTransmit.bind(this, [](void* self, unsigned short word) {
            auto* peer = static_cast<SerialPeer*>(self);
            peer->transmitted.push_back(static_cast<char>(word));
            peer->log_.push_back("tx=" + hex(word));
        });
        port.dataReceive.bind(this, [](void* self) -> unsigned short {
            auto* peer = static_cast<SerialPeer*>(self);
            if (peer->input.empty())
                return 0x1000;
            unsigned short const word = peer->input.front();
            peer->input.pop_front();
            return word;
        });
        port.signalsSet.bind(this, [](void* self, unsigned char value) {
            static_cast<SerialPeer*>(self)->log_.push_back("sig=" + hex(value));
        });
        port.signalsGet.bind(this, [](void* self) -> unsigned char { return static_cast<SerialPeer*>(self)->modem; });
    }
    SerialPeer(SerialPeer const&) = delete;
    SerialPeer& operator=(SerialPeer const&) = delete;

    static std::string hex(unsigned value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%02x", value);
        return text;
    }

    Meridan_NMS::SerialData_63 port;
    std::deque<unsigned short> input;
    std::uint8_t modem = 0x02;
    /// Every transmitted word's low byte, in order.
    std::string transmitted;

private:
    Log& log_;
};

/// The port, started (configure, init, reset 0) with `params`.
class UartRig
{
public:
    /// `beforeConfigure` may register services (the debug protocol) in the
    /// rig's context before the port makes its view and protocol instance.
    explicit UartRig(zg::Params const& params = zg::Params(), bool withTerminal = true,
                     std::function<void(zg_test::TestSimulationContext&)> const& beforeConfigure = {})
        : rig(params, "top:uart", &scheduler), peer(rig.outputs.log)
    {
        if (beforeConfigure)
            beforeConfigure(rig.context);
        rig.outputs.signal(rig.block->getPort("intr"), "intr");
        if (withTerminal)
            zg::Port::connectToWithResult(&peer.port, rig.block->getPort("serial_out"));
        rig.connectMaster("wendra");
        rig.block->controlPort().configure(zg::Params());
        engine.stop.bind(&rig.outputs.log, [](void* log) { static_cast<Log*>(log)->push_back("halt"); });
        engine.simShutdown.bind(&rig.outputs.log, [](void* log) { static_cast<Log*>(log)->push_back("shutdown"); });
        zg::Port::connectToWithResult(&uart().getDebugView()->simulationControlPort(), &engine);
        uart().controlPort().init();
        trace = std::make_unique<zg_test::TraceEventRecorder>(uart().getDebugView()->getComponentTrace());
        trace->attachAll();
        uart().controlPort().reset(0);
    }

    Component& uart() { return *rig.block; }
    std::uint32_t read(std::uint32_t offset) { return rig.read(offset); }
    void write(std::uint32_t offset, std::uint32_t value) { rig.write(offset, value); }
    Log take() { return rig.outputs.take(); }
    /// Software sends `text`, one data register write per character.
    void send(std::string const& text)
    {
        for (char c : text)
            write(DR, static_cast<unsigned char>(c));
    }
    std::vector<std::string> takeTrace() { return std::exchange(trace->events, {}); }

    zg_test::ManualScheduler scheduler;
    host_blocks_test::HostBlockRig<Component, Factory> rig;
    SerialPeer peer;
    zg::SimExecutionControlProtocolFennick engine;
    std::unique_ptr<zg_test::TraceEventRecorder> trace;
};

}  // namespace uart_test

#endif
