#ifndef TESTS_SUPPORT_TESTETHERNETBRIDGE_H
#define TESTS_SUPPORT_TESTETHERNETBRIDGE_H

// Stands for the host bridge that owns an ethernet back end: a component with
// the "eth" port, a recording device behind its sendToMaster, and its
// messages kept as text. Simulation thread only.

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/VirtualEthernet.h"
#include "models/ethernet_backend/EthernetFrame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zg_test {

class TestEthernetBridge : public zg::Component
{
public:
    /// instancePath as components take it ("board:bridge"); messages then
    /// carry the prefix "bridge: ".
    TestEthernetBridge(std::string const& instancePath, zg::SimulationContext* context)
        : zg::Component(instancePath, context)
    {
        publishPort("eth", &eth);
        getControlPort().message.bind(this, &TestEthernetBridge::recordMessage);
    }

    /// Binds the recording device to sendToMaster.
    void attachDevice() { eth.sendToMaster.bind(this, &TestEthernetBridge::receiveFrame); }

    VirtualEthernet eth;
    /// Frames the device received, copied, in order.
    std::vector<std::vector<std::uint8_t>> frames;
    /// "<severity> <text>" per message.
    std::vector<std::string> messages;

private:
    static void recordMessage(void* self, std::string const& text, int severity)
    {
        static_cast<TestEthernetBridge*>(self)->messages.push_back(std::to_string(severity) + " " + text);
    }
    static void receiveFrame(void* self, EthernetFrame* frame)
    {
        static_cast<TestEthernetBridge*>(self)->frames.emplace_back(frame->data, frame->data + frame->length);
    }
};

}  // namespace zg_test

#endif
