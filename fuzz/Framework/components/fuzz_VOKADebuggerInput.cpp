// What a debugger hands a debug view: bypass command buffers, register
// records and memory requests. Byte 0 chooses the request, byte 1 is the
// response length of a bypass; the rest is the command buffer (exactly that
// many bytes, so that a read past it is caught), or register records, or a
// memory request (space, address, units, unit size, write flag). Bypass
// commands go to the plain view and to a generated view, which answers
// "GetFeatures" itself.

#include "Framework/components/generated/GeneratedViews.h"

#include "tests/support/TestTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Component
{
    vexal::VOKAReturn_t property(std::string const& name, std::string& value)
    {
        value = name + name;
        return vexal::VOKA_STATUS_OK;
    }
    void load(std::string const&) {}
};

uint64_t take(uint8_t const*& data, size_t& size, size_t bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < bytes && size > 0; ++i, ++data, --size)
        value |= static_cast<uint64_t>(*data) << (8 * i);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static TestTarget target;
    static Component component;
    static zg::VOKAProtocol generatedPort;
    static Meridan_NMS::Component__QD62_Uart_VOKA generatedView(nullptr, nullptr);
    static bool bound = false;
    if (!bound) {
        for (zg::VOKAProtocol* port : {&target.port, &generatedPort}) {
            port->GetProperty.bindMember<&Component::property>(&component);
            port->LoadApplicationFile.bindMember<&Component::load>(&component);
        }
        zg::Port::connectToWithResult(&generatedView.vokaProtocolPort(), &generatedPort);
        bound = true;
    }
    if (size < 2)
        return 0;
    uint8_t const kind = data[0] % 3;
    uint32_t const responseLength = data[1];
    data += 2;
    size -= 2;

    if (kind == 0) {
        std::vector<char> command(data, data + size);
        std::vector<char> response(responseLength + 1);
        target.view->VOKAXfaceBypass(static_cast<uint32_t>(size), command.empty() ? nullptr : command.data(),
                                     responseLength, response.data());
        std::vector<char> generatedResponse(responseLength + 1);
        generatedView.VOKAXfaceBypass(static_cast<uint32_t>(size), command.empty() ? nullptr : command.data(),
                                      responseLength, generatedResponse.data());
        std::string rest;
        zg::VOKABase::matchCommand(static_cast<uint32_t>(size), command.empty() ? nullptr : command.data(), "Get",
                                   &rest);
        return 0;
    }
    if (kind == 1) {
        size_t const count = size / sizeof(vexal::VOKAReg_t);
        std::vector<vexal::VOKAReg_t> records(count);
        if (count != 0)
            std::memcpy(records.data(), data, count * sizeof(vexal::VOKAReg_t));
        for (auto& record : records)
            record.regNumber %= reg::Count + 2;
        uint32_t done = 0;
        if (responseLength & 1)
            target.view->VOKARegWrite(static_cast<uint32_t>(count), records.data(), &done, false);
        else
            target.view->VOKARegRead(static_cast<uint32_t>(count), records.data(), &done, false);
        return 0;
    }
    uint32_t const spacePosition = static_cast<uint32_t>(take(data, size, 1) % 4);
    uint64_t const address = take(data, size, 4);
    uint32_t const units = static_cast<uint32_t>(take(data, size, 2) % 512);
    uint32_t const unitSize = static_cast<uint32_t>(take(data, size, 2) % 64);
    std::vector<uint8_t> buffer(static_cast<size_t>(units) * unitSize);
    uint32_t done = 0;
    vexal::VOKAAddrComplete_t const at{0, {spacePosition, address}};
    if (responseLength & 1)
        target.view->VOKAMemWrite(at, units, unitSize, buffer.data(), &done, false);
    else
        target.view->VOKAMemRead(at, units, unitSize, buffer.data(), &done, false);
    return 0;
}
